/*
 * Draws screen glare for searchlights that face the camera. Lights are owned by their callers and
 * linked into one manager, which is built when the first light is added. Each pass first works out
 * how strongly every light shines at the eye, then writes one small mask cell per shining light,
 * and finally draws flare quads that look their cell up in that mask. The mask step must come
 * before the flares, and both depend on the intensity and cell values stored in the light earlier
 * in the same pass.
 */
#include "src/effect/effect_searchlight.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/mission/mt_random.h"
#include "src/render_target/render_target.h"

namespace {
namespace effect_searchlight {

constexpr float kEpsilon = 1.1920929e-7f;

// Treats the point as a row vector, so row 3 of the matrix holds the translation, scaled by p[3].
void Point(float* out, const float* p, const float (*m)[4]) {
    for (int c = 0; c < 4; ++c) out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + p[3] * m[3][c];
}
// Leaves out row 3, so translation never affects a direction.
void Direction(float* out, const float* d, const float (*m)[4]) {
    for (int c = 0; c < 3; ++c) out[c] = d[0] * m[0][c] + d[1] * m[1][c] + d[2] * m[2][c];
    out[3] = 0.0f;
}
float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The view-space position of the light, through the projection.
bool Clip(float* clip, const float* position, const float (*view)[4], const float (*projection)[4]) {
    float p[4];
    Point(p, position, view);
    Point(clip, p, projection);
    // Rejects points at or behind the eye, which lets callers divide by clip[3] without a zero or
    // a sign flip.
    return clip[3] >= kEpsilon;
}

// x and y are pixels in the mask target, while u and v say where on the screen, from 0 to 1, the
// light itself appears.
struct MaskVertex {
    float x, y, depth, u, v;
};
// x and y are screen pixels. The corner pair runs from -1 to 1 across the quad, and the cell pair
// is the same at all four vertices, so the whole quad refers to one mask cell.
struct FlareVertex {
    float x, y, z, r, g, b, a, cornerU, cornerV, cellU, cellV;
};

// Built on first use and kept afterwards, so later calls continue the same sequence.
CMtRandom& FallbackRandom() {
    static CMtRandom random;
    return random;
}

}  // namespace effect_searchlight
}  // namespace

// Works in view space with the eye at the origin, and measures the eye against an inner and an
// outer cone around the light's axis. d must be unit length, because its dot product with p is
// used as a distance. With p = (3, 0, -4) and d = (0, 0, -1), the distance along the axis is 4 and
// the distance off it is 3.
float ComputeSearchlightIntensity(const float* p, const float* d, float s, const SearchlightDrawParams& params) {
    using effect_searchlight::kEpsilon;
    // The view looks down negative z, so this drops lights beside or behind the eye.
    if (p[2] > -kEpsilon) return 0.0f;
    const float c = effect_searchlight::Dot3(p, p);
    if (c <= kEpsilon) return 1.0f;
    const float length = std::sqrt(c);
    // Cosine between the axis and the ray from eye to light. It is positive when the axis points
    // away from the eye, so a visible light has its axis turned from the viewer.
    const float f = effect_searchlight::Dot3(d, p) / length;
    if (f <= 0.0f) return 0.0f;
    const float g = std::pow(params.attenuationBase, length);
    const float m = effect_searchlight::Dot3(d, p);
    // Radius of the inner cone at the light itself. The radii below grow linearly with m, and at m
    // = 1 they equal s plus the matching spread.
    const float o = s + params.innerOffset;
    const float r = o + (params.innerSpread - params.innerOffset) * m;
    const float R = (s + params.outerOffset) + (params.outerSpread - params.outerOffset) * m;
    // Distance of the eye from the axis, by Pythagoras. Rounding can push the difference slightly
    // below zero, hence the test before the root.
    const float t = c - m * m > kEpsilon ? std::sqrt(c - m * m) : 0.0f;
    if (R <= t) return 0.0f;
    // Brightness falls with the square of the cone's widening: if the radius doubles from o = 1 to
    // r = 2, a quarter remains.
    float I = r != 0.0f ? f * g * (o / r) * (o / r) : 0.0f;
    // Between the cones the light fades linearly, from full at r to nothing at R. With r = 2, R =
    // 4 and t = 3 the factor is 0.5.
    if (r < t && r != R) I *= (t - R) / (r - R);
    return I;
}

// Returns -1 on failure and leaves no texture behind. On success the caller owns the id and must
// release it.
int32_t CreateSearchlightNoiseTexture() {
    const int32_t id = vqd::gs_create_texture_2d(kSearchlightNoiseSize, kSearchlightNoiseSize, kSearchlightNoiseFormat, 1,
                                                 nullptr, 0, 1, nullptr);
    if (id == -1) return -1;
    vqd::gs_set_texture_filter(id, 1);
    vqd::gs_set_texture_address(id, 1, -1, -1);
    vqd::cgs_texture_map_record map = {};
    auto* out = static_cast<uint8_t*>(vqd::gs_texture_lock_level(&map, id, 0));
    if (out == nullptr) {
        vqd::gs_release_texture(id);
        return -1;
    }
    // Filling the texture advances the shared generator by one draw per texel when that generator
    // exists.
    CMtRandom& random = g_pMtRandom != nullptr ? *g_pMtRandom : effect_searchlight::FallbackRandom();
    // Rows start at the level's pitch, which may be wider than the 64 bytes of a row.
    const uint32_t pitch = map.row_pitch >= kSearchlightNoiseSize ? map.row_pitch : kSearchlightNoiseSize;
    for (uint32_t y = 0; y < kSearchlightNoiseSize; ++y)
        for (uint32_t x = 0; x < kSearchlightNoiseSize; ++x)
            out[size_t(y) * pitch + x] = uint8_t(double(random.Next()) * 2.3283064365386963e-10 * 255.0);
    vqd::gs_texture_unlock_level(id, 0);
    return id;
}

// ---- light

void EffectSearchlightElem::UpdateIntensity(const float (*view)[4], int32_t i) {
    float p[4], d[4];
    effect_searchlight::Point(p, position, view);
    effect_searchlight::Direction(d, axes[2], view);
    intensity = ComputeSearchlightIntensity(p, d, size, kSearchlightDrawParams);
    // Index i maps to a grid 32 cells wide, and the UV pair points at the cell's centre. Light 37
    // gets cell (5, 1) and UV (0.171875, 0.046875). The index is the light's place in the list, so
    // its cell can change when lights come or go.
    cellX = float(i & 31);
    cellY = float(i >> 5);
    cellU = cellX / 32.0f + 1.0f / 64.0f;
    cellV = cellY / 32.0f + 1.0f / 64.0f;
}

// Writes a line one pixel long into the light's cell. Both ends carry the same values, so nothing
// varies along it.
void EffectSearchlightElem::DrawMask(const float (*view)[4], const float (*projection)[4]) const {
    float p[4], clip[4];
    effect_searchlight::Point(p, position, view);
    effect_searchlight::Point(clip, p, projection);
    const float w = std::fabs(clip[3]) >= effect_searchlight::kEpsilon ? clip[3] : effect_searchlight::kEpsilon;
    const float z = -p[2];
    // This is (z - 64) squared plus 16.16, so the root stays above zero and k bends smoothly near
    // z = 64, where it is about 59.98. At z = 32 it is about 31.75.
    const float under = 4112.16f - 128.0f * z + z * z;
    const float k = 64.0f - std::sqrt(under > 0.0f ? under : 0.0f);
    const float u = (clip[0] / w + 1.0f) * 0.5f, v = (1.0f - clip[1] / w) * 0.5f;
    auto* out = static_cast<effect_searchlight::MaskVertex*>(vqd::gs_begin_lines(2, sizeof(effect_searchlight::MaskVertex)));
    if (out == nullptr) return;
    out[0] = {cellX, cellY, k, u, v};
    out[1] = {cellX + 1.0f, cellY, k, u, v};
    vqd::gs_end_lines();
}

void EffectSearchlightElem::DrawFlare(const float (*view)[4], const float (*projection)[4],
                                      const SearchlightDrawParams& params) const {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    float clip[4];
    if (!effect_searchlight::Clip(clip, position, view, projection)) return;
    const float W = ctx->transform.screen_size_2d.v[0], H = ctx->transform.screen_size_2d.v[1];
    if (H <= 0.0f) return;
    // Clip space has y up and the screen has y down, hence the flipped sign for cy.
    const float cx = (clip[0] / clip[3] + 1.0f) * W * 0.5f, cy = (1.0f - clip[1] / clip[3]) * H * 0.5f;
    // Half the quad's width in pixels: a part that shrinks with distance plus a fixed 128. With a
    // projection scale of 1, W = 1280, clip[3] = 10 and size 0.5, it is 64 + 128 = 192.
    const float e = projection[0][0] * (W / clip[3]) * size + 128.0f;
    const float ev = e * W / H;
    const float r = intensity * params.colour[0], g = intensity * params.colour[1], b = intensity * params.colour[2];
    auto* out = static_cast<effect_searchlight::FlareVertex*>(
        vqd::gs_begin_triangle_strip(4, sizeof(effect_searchlight::FlareVertex)));
    if (out == nullptr) return;
    out[0] = {cx + e, cy - ev, 0, r, g, b, 0, 1, 1, cellU, cellV};
    out[1] = {cx - e, cy - ev, 0, r, g, b, 0, -1, 1, cellU, cellV};
    out[2] = {cx + e, cy + ev, 0, r, g, b, 0, 1, -1, cellU, cellV};
    out[3] = {cx - e, cy + ev, 0, r, g, b, 0, -1, -1, cellU, cellV};
    vqd::gs_end_triangle_strip();
}

void EffectSearchlightElem::DrawGhosts(const float (*view)[4], const float (*projection)[4]) const {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    float clip[4];
    if (!effect_searchlight::Clip(clip, position, view, projection)) return;
    const float W = ctx->transform.screen_size_2d.v[0], H = ctx->transform.screen_size_2d.v[1];
    const float f[2] = {(clip[0] / clip[3] + 1.0f) * W * 0.5f, (1.0f - clip[1] / clip[3]) * H * 0.5f};
    // The light's position reflected through the screen centre. The ghosts lie on the line through
    // both points.
    const float mirror[2] = {W - f[0], H - f[1]};
    effect_draw::SetShaderPair("fx_sl_lens_ghost");
    effect_draw::SetBlendPreset(2);
    effect_draw::SetDepthMode(3);
    effect_draw::SetCullMode(2);
    CRenderTarget::BindPixelTexture(kSearchlightMaskTarget, 1);
    const float r = intensity * kSearchlightDrawParams.colour[0], g = intensity * kSearchlightDrawParams.colour[1],
                b = intensity * kSearchlightDrawParams.colour[2];
    for (int j = 0; j < 7; ++j) {
        // s runs from 2 down to 2/7, where 0 would be the light and 1 its mirror point. With W =
        // 1280 and the light at x = 320, the first ghost is centred at 1600, off screen, and the
        // last near 503.
        const float s = float(7 - j) * (2.0f / 7.0f);
        const float x = f[0] + s * (mirror[0] - f[0]), y = f[1] + s * (mirror[1] - f[1]);
        auto* out = static_cast<effect_searchlight::FlareVertex*>(
            vqd::gs_begin_triangle_strip(4, sizeof(effect_searchlight::FlareVertex)));
        if (out == nullptr) return;
        out[0] = {x + 32, y - 32, 0, r, g, b, 0, 1, 1, cellU, cellV};
        out[1] = {x - 32, y - 32, 0, r, g, b, 0, -1, 1, cellU, cellV};
        out[2] = {x + 32, y + 32, 0, r, g, b, 0, 1, -1, cellU, cellV};
        out[3] = {x - 32, y + 32, 0, r, g, b, 0, -1, -1, cellU, cellV};
        vqd::gs_end_triangle_strip();
    }
}

// ---- manager

EffectSearchlightMngr::EffectSearchlightMngr() = default;

// Lights are only detached, not deleted, since they belong to their creators. Detaching them keeps
// their links from pointing into a list head that is gone.
EffectSearchlightMngr::~EffectSearchlightMngr() {
    if (noiseTexture != -1) vqd::gs_release_texture(noiseTexture);
    noiseTexture = -1;
    drawLink.unlink();
    while (EffectSearchlightElem* l = lights.next_owner()) l->link.unlink();
    lights.unlink();
    m_registration.unlink();
}

// Joins the draw group through drawLink, a separate link from m_registration, so the destructor
// has to unlink both.
int32_t EffectSearchlightMngr::Setup() {
    MoveEffectUpdaterToGroup(this, kSearchlightDrawGroup, &drawLink);
    return 1;
}

// Returns the existing manager if there is one, otherwise builds it. A null result means the
// allocation, the noise texture or the registration failed.
EffectSearchlightMngr* EffectSearchlightMngr::Create() {
    if (EffectSearchlightMngr* existing = GetInstance()) return existing;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* manager = new (std::nothrow) EffectSearchlightMngr();
    vqd::heap_pop_category();
    if (manager == nullptr) return nullptr;
    SetInstance(manager);
    manager->noiseTexture = CreateSearchlightNoiseTexture();
    if (manager->noiseTexture == -1 || RegisterEffectUpdater(manager, kSearchlightUpdateGroup) == 0) {
        delete manager;
        return nullptr;
    }
    return manager;
}

bool EffectSearchlightMngr::AddLight(EffectSearchlightElem* light) {
    if (light == nullptr) return false;
    // Without a manager there is no list to join: the light would be drawn by nobody and never released.
    EffectSearchlightMngr* manager = Create();
    if (manager == nullptr) return false;
    light->link.insert_after(manager->lights);
    return true;
}

// Copies the description, so desc need not outlive the call. The caller owns the returned light
// and must pass it to DestroyLight before deleting it.
EffectSearchlightElem* EffectSearchlightMngr::CreateLight(const SearchlightDesc& desc) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* light = new (std::nothrow) EffectSearchlightElem();
    vqd::heap_pop_category();
    if (light == nullptr) return nullptr;
    light->size = desc.size;
    std::memcpy(light->axes, desc.axes, sizeof light->axes);
    std::memcpy(light->position, desc.position, sizeof light->position);
    if (!AddLight(light)) {
        delete light;
        return nullptr;
    }
    return light;
}

// Unlinks the light but does not free it; that stays with the caller. The unlink comes first so
// that the emptiness test no longer counts this light, and removing the last one releases the
// manager.
void EffectSearchlightMngr::DestroyLight(EffectSearchlightElem* light) {
    if (light == nullptr) return;
    light->link.unlink();
    EffectSearchlightMngr* manager = GetInstance();
    if (manager != nullptr && manager->lights.next_owner() == nullptr) manager->Release();
}

void EffectSearchlightMngr::RunPass(int32_t /*drawGroup*/) {
    if (lights.next_owner() == nullptr) return;
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float (*view)[4] = ctx->transform.view.m;
    const float (*projection)[4] = ctx->transform.projection.m;
    // Lights past the grid's 1,024 cells have no cell of their own: they are not drawn.
    int32_t i = 0, shining = 0;
    for (EffectSearchlightElem* l = lights.next_owner(); l != nullptr; l = l->link.next_owner(), ++i) {
        if (i >= kSearchlightMaxLights) {
            // A zero intensity makes the mask and flare loops below skip this light, so an old
            // value cannot bring it back.
            l->intensity = 0.0f;
            continue;
        }
        l->UpdateIntensity(view, i);
        if (l->intensity > 0.0f) ++shining;
    }
    // Leaves before any render target or draw state is touched when no light reaches the eye.
    if (shining == 0) return;

    const int32_t previous = CRenderTarget::Select(kSearchlightMaskTarget);
    effect_draw::SetShaderPair("fx_sl_light_mask");
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(3);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(0);
    CRenderTarget::BindPixelTexture(kSearchlightDepthTarget, 13);
    // Cells of dark lights are left unwritten; the flare loop skips the same lights, so it does
    // not refer to those cells.
    for (EffectSearchlightElem* l = lights.next_owner(); l != nullptr; l = l->link.next_owner())
        if (l->intensity > 0.0f) l->DrawMask(view, projection);

    // The mask has to stop being the output before it is bound as a texture for the flares.
    CRenderTarget::Select(previous);
    effect_draw::SetShaderPair("fx_sl_lens_flare");
    effect_draw::SetBlendPreset(2);
    effect_draw::SetDepthMode(3);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(0);
    effect_draw::SetTexture(0, noiseTexture);
    CRenderTarget::BindPixelTexture(kSearchlightMaskTarget, 1);
    for (EffectSearchlightElem* l = lights.next_owner(); l != nullptr; l = l->link.next_owner())
        if (l->intensity > 0.0f) l->DrawFlare(view, projection, kSearchlightDrawParams);
}

// ---- debug manager

EffectSearchlightDbgMngr::~EffectSearchlightDbgMngr() {
    // light is null when Create failed to make one. Otherwise it must leave the manager's list
    // before its memory is freed.
    if (light != nullptr) {
        EffectSearchlightMngr::DestroyLight(light);
        delete light;
    }
    light = nullptr;
}

// Returns true at once if the debug manager already exists. Its light goes through CreateLight, so
// the main manager is built too if needed.
bool EffectSearchlightDbgMngr::Create() {
    if (GetInstance() != nullptr) return true;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* manager = new (std::nothrow) EffectSearchlightDbgMngr();
    vqd::heap_pop_category();
    if (manager == nullptr) return false;
    SetInstance(manager);
    SearchlightDesc desc;
    desc.size = 1.0f;
    desc.axes[0][0] = desc.axes[1][1] = desc.axes[2][2] = 1.0f;
    manager->light = EffectSearchlightMngr::CreateLight(desc);
    // If only the registration fails, the light already exists, and deleting the manager detaches
    // and frees it through the destructor.
    if (manager->light == nullptr || RegisterEffectUpdater(manager, kSearchlightUpdateGroup) == 0) {
        delete manager;
        return false;
    }
    return true;
}
