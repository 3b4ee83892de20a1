/*
 * Fades a full-screen mask in and out and draws it as one quad. Show creates the single instance
 * or turns the existing one back on, Hide just clears its flag, and Update moves the level by 1/60
 * a call, so a whole fade takes about 60 updates. Draw subtracts a colour made from the level:
 * white leaves black.
 */
#include "src/minigame/31Shooting2/shooting2_bg_mask.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"

namespace MGShooting {

namespace {
MGShooting2BGMask* g_shooting2BGMask = nullptr;
constexpr float kMaskStep = 1.0f / 60.0f;
constexpr uint32_t kMaskBlendSubtract = 5;

struct MaskVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Limits the value before converting, since a float outside the integer's range has no defined
// conversion.
uint32_t MaskChannel(float level, float gain) {
    const float v = level * gain;
    return v >= 255.0f ? 255u : (v <= 0.0f ? 0u : uint32_t(v));
}
}  // namespace

MGShooting2BGMask::MGShooting2BGMask() { g_shooting2BGMask = this; }
MGShooting2BGMask::~MGShooting2BGMask() {
    if (g_shooting2BGMask == this) g_shooting2BGMask = nullptr;
}
MGShooting2BGMask* MGShooting2BGMask::Instance() { return g_shooting2BGMask; }

bool MGShooting2BGMask::Show() {
    if (g_shooting2BGMask != nullptr) {
        g_shooting2BGMask->m_on = 1;
        return true;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* mask = new (std::nothrow) MGShooting2BGMask;
    vqd::heap_pop_category();
    if (mask == nullptr) return false;
    mask->Rearm();
    return RegisterOrDestroy(mask) != nullptr;
}

void MGShooting2BGMask::Hide() {
    if (g_shooting2BGMask != nullptr) g_shooting2BGMask->m_on = 0;
}

// Having no mask counts as dark, so a wait for darkness is not held up by a failed Show; a mask
// being hidden is not dark, even at full level.
bool MGShooting2BGMask::IsDark() {
    const MGShooting2BGMask* m = g_shooting2BGMask;
    return m == nullptr || (m->m_on != 0 && m->m_level >= 1.0f);
}

void MGShooting2BGMask::Rearm() {
    m_on = 1;
    AddPass(kDrawLayer);
}

// Returns 0 only when hidden and fully faded; a Show during the fade-out continues from the
// current level.
int32_t MGShooting2BGMask::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    if (m_on != 0) {
        m_level += kMaskStep;
        if (m_level > 1.0f) m_level = 1.0f;
        return 1;
    }
    m_level -= kMaskStep;
    if (m_level < 0.0f) m_level = 0.0f;
    return m_level <= 0.0f ? 0 : 1;
}

// The channels grow at different speeds: level 0.5 gives 128, 140 and 153, that is 0xFF808C99, and
// the lowest byte is full from about 0.83 on.
uint32_t MGShooting2BGMask::Colour() const {
    if (m_level >= 1.0f) return 0xFFFFFFFFu;
    return 0xFF000000u | MaskChannel(m_level, 256.0f) << 16 | MaskChannel(m_level, 281.6f) << 8 |
           MaskChannel(m_level, 307.2f);
}

void MGShooting2BGMask::Draw(int32_t pass) {
    (void)pass;
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(kMaskBlendSubtract);
    // The plain material: the draw before may have left any other one set.
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetScreenColourShaders();
    vqd::gs_set_world_default();
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float w = ctx->transform.screen_size_2d.v[0], h = ctx->transform.screen_size_2d.v[1];
    const uint32_t c = Colour();
    auto* v = static_cast<MaskVertex*>(vqd::gs_begin_quads(4, sizeof(MaskVertex)));
    if (v == nullptr) return;
    v[0] = {0.0f, 0.0f, 0.0f, c, 0.0f, 0.0f};
    v[1] = {w, 0.0f, 0.0f, c, 1.0f, 0.0f};
    v[2] = {w, h, 0.0f, c, 1.0f, 1.0f};
    v[3] = {0.0f, h, 0.0f, c, 0.0f, 1.0f};
    vqd::gs_end_quads();
}

}  // namespace MGShooting
