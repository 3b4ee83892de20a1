/*
 * Keeps a single pair of screen bars whose coverage runs from 0 to 1. Show and Hide merely set the
 * direction; Update then moves the coverage one step per call through ShootingMaskStep, and Draw
 * turns it into two quads. A reversal midway continues from the current coverage, so the bars do
 * not jump.
 */
#include "src/minigame/26Shooting/mg_shooting_mask.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"

namespace MGShooting {

namespace {
MGShootingMask* g_shootingMask = nullptr;
constexpr uint32_t kShootingMaskPass = 2;

struct ShootingMaskVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
}  // namespace

MGShootingMask::MGShootingMask() { g_shootingMask = this; }

MGShootingMask::~MGShootingMask() {
    // Leaves the pointer alone if another mask has taken it over since.
    if (g_shootingMask == this) g_shootingMask = nullptr;
}

MGShootingMask* MGShootingMask::Instance() { return g_shootingMask; }

int32_t MGShootingMask::Show() {
    if (g_shootingMask != nullptr) {
        g_shootingMask->m_hiding = 0;
        return 1;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* mask = new (std::nothrow) MGShootingMask;
    if (mask != nullptr) {
        mask->m_hiding = 0;
        mask->m_passMask |= 1u << kShootingMaskPass;
        // A null result means the mask was not kept, so the local pointer is cleared and Show
        // reports 0.
        if (MGShootingObj::RegisterOrDestroy(mask) == nullptr) mask = nullptr;
    }
    vqd::heap_pop_category();
    return mask != nullptr ? 1 : 0;
}

void MGShootingMask::Hide() {
    if (g_shootingMask != nullptr) g_shootingMask->m_hiding = 1;
}

float MGShootingMask::GetTopEdge() { return g_shootingMask != nullptr ? kBarHeight * g_shootingMask->m_coverage : 0.0f; }

float MGShootingMask::GetBottomEdge() {
    // At full coverage the edges are 0.2 and 0.8; without a mask they are 0 and 1, the whole
    // screen.
    return g_shootingMask != nullptr ? 1.0f - kBarHeight * g_shootingMask->m_coverage : 1.0f;
}

int32_t ShootingMaskStep(int32_t hiding, float& coverage) {
    if (hiding != 0) {
        if (coverage > 0.0f) {
            const float c = coverage - MGShootingMask::kOpenStep;
            // Clamped so that rounding in the steps cannot leave a negative coverage. From 0.5 the
            // bars are gone after about 6 frames.
            coverage = c > 0.0f ? c : 0.0f;
        }
        return coverage > 0.0f ? 1 : 0;
    }
    if (coverage < 1.0f) {
        const float c = coverage + MGShootingMask::kCloseStep;
        coverage = c < 1.0f ? c : 1.0f;
    }
    // A closing mask reports 1 even when fully closed, so it stays until Hide is called.
    return 1;
}

void ShootingMaskDraw(float coverage) {
    if (coverage <= 0.0f) return;
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float w = ctx->transform.target_size.v[0], h = ctx->transform.target_size.v[1];
    const float e = MGShootingMask::kBarHeight * coverage;
    const uint32_t colour = MGShootingMask::kBarColour;
    effect_draw::SetScreenColourShaders();
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    vqd::gs_set_world_default();
    auto* v = static_cast<ShootingMaskVertex*>(vqd::gs_begin_quads(8, sizeof(ShootingMaskVertex)));
    // Without vertex memory the batch was not begun, so gs_end_quads is skipped too.
    if (v == nullptr) return;
    // Fractions become target pixels: at full coverage on a target 1000 high, the top bar ends at
    // 200 and the bottom one starts at 800.
    const float top = e * h, bottom = (1.0f - e) * h;
    v[0] = {0.0f, 0.0f, 0.0f, colour, 0.0f, 0.0f};
    v[1] = {w, 0.0f, 0.0f, colour, 0.0f, 0.0f};
    v[2] = {w, top, 0.0f, colour, 0.0f, 0.0f};
    v[3] = {0.0f, top, 0.0f, colour, 0.0f, 0.0f};
    v[4] = {0.0f, bottom, 0.0f, colour, 0.0f, 0.0f};
    v[5] = {w, bottom, 0.0f, colour, 0.0f, 0.0f};
    v[6] = {w, h, 0.0f, colour, 0.0f, 0.0f};
    v[7] = {0.0f, h, 0.0f, colour, 0.0f, 0.0f};
    vqd::gs_end_quads();
}

int32_t MGShootingMask::Update(const MGShootingUpdateContext& context) {
    (void)context;
    return ShootingMaskStep(m_hiding, m_coverage);
}

void MGShootingMask::Draw(int32_t pass) {
    (void)pass;
    ShootingMaskDraw(m_coverage);
}

}  // namespace MGShooting
