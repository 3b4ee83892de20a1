/*
 * Draws the rain as one full-screen quad whose shader constants are worked out afresh in each
 * pass. A stage load, a direct set or a timeline override supplies the parameter words, so a
 * changed record shows at the next draw. IsActive steps the fade from the suppression count, and
 * RunPass reads that fade. Suppressions raised while no filter exists wait in a file-level count,
 * which creation hands to the new instance.
 */
#include "src/effect/effect_rain_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/render_context.h"
#include "engine/gs/vb_draw.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_event_players_weather.h"
#include "src/effect/effect_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/render_target/render_target.h"
#include "src/stage/effect_update.h"

namespace {
namespace effect_rain_filter {

int32_t g_pendingSuppression = 0;

uint32_t FloatBits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

}  // namespace effect_rain_filter
}  // namespace

using namespace effect_rain_filter;

// Word 1 is 0, so a stage that falls back to these defaults does not get a filter made for it.
const RainFilterParams kRainFilterDefaults = {
    {0, 0, FloatBits(0.994f), FloatBits(0.003f), FloatBits(0.003f), FloatBits(0.004f), 8u, 1u}};

float RainFilterParams::Float(int i) const {
    float f;
    std::memcpy(&f, &words[i], 4);
    return f;
}

RainFilterParams& GlobalRainFilterParams() {
    static RainFilterParams params = kRainFilterDefaults;
    return params;
}

const RainFilterParams& EffectiveRainFilterParams() {
    // The timeline overrides keep the element's record (8 words from the element data) at the front.
    if (const void* top = EffectOverrideFront(g_EffectRainFilterOverrides)) {
        // Callers share this one static copy, and the next call under an override overwrites it:
        // read the result at once and do not keep the reference.
        static RainFilterParams copy;
        std::memcpy(copy.words, top, sizeof copy.words);
        return copy;
    }
    return GlobalRainFilterParams();
}

// On false, out is left untouched. The fade acts through the base alone: the factors are
// multiplied by k while s grows by 1 / k, so the two cancel. With b 0.994, a factor of 0.003 and
// fade 0.5, b' is about 0.997, s doubles from 166 to 332 and the scaled factor stays near 0.4985.
bool ComputeRainFilterConstants(const RainFilterParams& p, float fade, const float* view, RainFilterConstants* out) {
    const float k = 1.0f - fade;
    float b = p.Float(2);
    float f[3] = {p.Float(3), p.Float(4), p.Float(5)};
    if (fade > 0.0f) {
        b = vqd::math_pow(b, k);
        for (float& v : f) v *= k;
    }
    // s = -1 / ln b' needs 0 < b' < 1.
    if (!(b > 0.0f && b < 1.0f)) return false;
    // 0.4342945 stands above and below the division and cancels, apart from rounding. The check
    // that follows catches a logarithm that comes out as 0 for a base just under 1.
    const float s = -0.4342945f / (0.4342945f * vqd::math_log(b));
    if (!std::isfinite(s)) return false;
    out->base = b;
    for (int i = 0; i < 3; ++i) out->factors[i] = s * f[i];
    // The world up axis in view space: the view matrix's row 1.
    const float n[3] = {view[4], view[5], view[6]};
    const float h = p.Float(6);
    const float* t = view + 12;
    out->plane[0] = n[0], out->plane[1] = n[1], out->plane[2] = n[2];
    // This is the plane equation's value at the camera, the origin of view space. For h 8 and a
    // camera at height 10, n dot t is -10, so the value is -(8 - 10) = 2; a positive value means
    // the camera is above the plane.
    out->plane[3] = p.words[7] == 0 ? -(h + n[0] * t[0] + n[1] * t[1] + n[2] * t[2]) : -h;
    return true;
}

EffectRainFilter::~EffectRainFilter() {
    if (m_quad != nullptr) vqd::gs_release_vertex_buffer(m_quad);
    m_quad = nullptr;
}

bool EffectRainFilter::CreateQuad() {
    m_quad = vqd::gs_create_vertex_buffer(3, 4);
    if (m_quad == nullptr) return false;
    if (auto* v = static_cast<float*>(vqd::gs_vb_update_begin(m_quad))) {
        const float quad[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        std::memcpy(v, quad, sizeof quad);
        vqd::gs_vb_update_end(m_quad);
    }
    // Clearing the pending count keeps a later instance from taking the same suppressions again.
    // The fade still starts at 0, so a filter made under cover fades out instead of starting
    // hidden.
    m_suppression = g_pendingSuppression;
    g_pendingSuppression = 0;
    return true;
}

int32_t EffectRainFilter::Setup() {
    MoveEffectUpdaterToGroup(this, kRainFilterDrawGroup, &m_drawLink);
    return 1;
}

int32_t EffectRainFilter::IsActive() {
    // The fade carries on from where it stands when the count changes: from 0.5 it takes 30 calls
    // to reach either end.
    if (m_suppression > 0) m_fade = std::min(1.0f, m_fade + 1.0f / 60.0f);
    else m_fade = std::max(0.0f, m_fade - 1.0f / 60.0f);
    return 1;
}

void EffectRainFilter::RunPass(int32_t) {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr || m_fade >= 1.0f || m_quad == nullptr) return;
    RainFilterConstants k;
    if (!ComputeRainFilterConstants(EffectiveRainFilterParams(), m_fade, &c->transform.view.m[0][0], &k)) return;
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(8);
    effect_draw::SetDepthMode(3);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(3));
    const float w = CRenderTarget::GetWidth(3), h = CRenderTarget::GetHeight(3);
    const float texel[4] = {w > 0.0f ? 0.5f / w : 0.0f, h > 0.0f ? 0.5f / h : 0.0f, 0.0f, 0.0f};
    vqd::gs_write_vs_registers(c, 224, texel, 1);
    float light[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    if (const CActLightManager* lights = GetLightManager()) {
        float second[4];
        lights->GetDirLightDir(1, 0, light, second);
    }
    float lv[4] = {};
    // Only the rotation rows are used, since a direction must not pick up the view matrix's
    // translation.
    for (int j = 0; j < 3; ++j)
        lv[j] = light[0] * c->transform.view.m[0][j] + light[1] * c->transform.view.m[1][j] +
                light[2] * c->transform.view.m[2][j];
    const float ps[4][4] = {{k.base, 0, 0, 0},
                            {k.factors[0], k.factors[1], k.factors[2], 0},
                            {k.plane[0], k.plane[1], k.plane[2], k.plane[3]},
                            {lv[0], lv[1], lv[2], 0}};
    effect_draw::SetEffectConstants(ps, 4);
    effect_draw::SetShaderPair(k.plane[3] > 0.0f ? "fx_rain_filter_op" : "fx_rain_filter_up");
    vqd::gs_draw_vb_quads(m_quad, 4, 0);
}

EffectRainFilter* CreateEffectRainFilter() {
    if (EffectRainFilter* existing = EffectRainFilter::GetInstance()) return existing;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    EffectRainFilter* filter = new (std::nothrow) EffectRainFilter();
    if (filter != nullptr) {
        EffectRainFilter::SetInstance(filter);
        if (!filter->CreateQuad() || RegisterEffectUpdater(filter, 1) == 0) {
            delete filter;  // clears the instance
            filter = nullptr;
        }
    }
    vqd::heap_pop_category();
    return filter;
}

bool EnsureEffectRainFilter() { return CreateEffectRainFilter() != nullptr; }

void ReleaseEffectRainFilter() {
    if (EffectRainFilter* f = EffectRainFilter::GetInstance()) f->Release();
}

bool SetRainFilterParamsFromStage(const void* record, uint32_t bytes) {
    RainFilterParams& p = GlobalRainFilterParams();
    // Extra bytes are ignored. A null record gives true and 16 bytes give false, yet both put the
    // defaults in force.
    const bool usable = record != nullptr && bytes >= sizeof p.words;
    if (usable) {
        std::memcpy(p.words, record, sizeof p.words);
        for (uint32_t& w : p.words) w = __builtin_bswap32(w);
    } else {
        p = kRainFilterDefaults;
    }
    if (p.words[1] != 0 && EffectRainFilter::GetInstance() == nullptr) CreateEffectRainFilter();
    return usable || record == nullptr;
}

// The words are already in native order, so nothing is swapped. No filter is made here, and an
// active timeline override still wins over the new values.
void SetRainFilterParams(const uint32_t words[8]) {
    if (words != nullptr) std::memcpy(GlobalRainFilterParams().words, words, sizeof GlobalRainFilterParams().words);
}

// Suppressions nest: after two of them, two releases are needed before the fade turns back.
void SuppressRainFilter() {
    if (EffectRainFilter* f = EffectRainFilter::GetInstance()) ++f->m_suppression;
    else ++g_pendingSuppression;
}

void UnsuppressRainFilter() {
    // Both counts stop at 0: an unmatched leave must not keep the filter on through the next cover.
    if (EffectRainFilter* f = EffectRainFilter::GetInstance()) f->m_suppression = std::max(0, f->m_suppression - 1);
    else g_pendingSuppression = std::max(0, g_pendingSuppression - 1);
}

void GetRainFilterParams(uint32_t out[8]) { std::memcpy(out, EffectiveRainFilterParams().words, 32); }

int32_t PendingRainFilterSuppression() { return g_pendingSuppression; }
