// The stage water surface seen from the camera: the under-water band of the near rectangle and the surface
// seen from beneath.
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/collision/hit_result.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_startup_data.h"
#include "src/effect/effect_waterface.h"
#include "src/hact/hact_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/water.h"
#include "src/stage/effect_update.h"
#include "src/stage/water_map.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

namespace {
namespace water_surface {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr int32_t kTargetMain = 40, kTargetWorkL = 11, kTargetShadow = 3;

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct QuadVertex {
    float x, y, z;
};

void DrawQuad(const float (*corners)[3]) {
    auto* v = static_cast<QuadVertex*>(vqd::gs_begin_quads(4, sizeof(QuadVertex)));
    if (v == nullptr) return;
    for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], corners[i][2]};
    vqd::gs_end_quads();
}

}  // namespace water_surface
}  // namespace

// Traces straight down from the water level at the point's x and z; the point's own height plays
// no part. A null point, or a trace that hits nothing within 100 units, gives null.
const float (*FindWaterKind(const float* point, float waterLevel))[4] {
    if (point == nullptr) return nullptr;
    const Brix::vec4 from{point[0], waterLevel, point[2], 1.0f};
    const Brix::vec4 to{point[0], waterLevel - 100.0f, point[2], 1.0f};
    uint8_t hitFlag = 0;
    ct::hit_result hit{};
    CheckLineCollision(&hitFlag, from, to, 8, &hit);
    if (hitFlag == 0) return nullptr;
    // The shift binds tighter than the mask, so this takes bits 8 to 15: attribute 0x1234 gives
    // 0x12, which is 18.
    const uint32_t material = hit.attribute >> 8 & 0xFF;
    return WaterSurfaceColours(int32_t(material));
}

EffectWaterface::EffectWaterface() = default;

EffectWaterface::~EffectWaterface() {
    if (waterMap != nullptr) waterMap->Release();
    waterMap = nullptr;
    groupLink.unlink();
}

EffectWaterface* CreateEffectWaterface() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* w = new (std::nothrow) EffectWaterface;
    vqd::heap_pop_category();
    if (w == nullptr) return nullptr;
    const float r1 = float(Random15()), r2 = float(Random15()), r3 = float(Random15()), r4 = float(Random15()),
                r5 = float(Random15());
    w->flowOffset[0] = r2 / 32767.0f;
    w->flowOffset[2] = r1 / 32767.0f;
    float d[3] = {r4 / 32767.0f - 0.5f, 0.0f, r3 / 32767.0f - 0.5f};
    // A direction too short to normalise is replaced by +x, which avoids dividing by nearly zero.
    const float l = std::sqrt(water_surface::Dot3(d, d));
    if (l <= water_surface::kEpsilon) {
        d[0] = 1.0f, d[2] = 0.0f;
    } else {
        d[0] /= l, d[2] /= l;
    }
    // The factor is 1/600: r5 = 0 gives a drift of about 0.00167 per unit of frame step, and r5 =
    // 32767 gives twice that.
    const float s = (1.0f + r5 / 32767.0f) * 0.0016666667f;
    w->drift[0] = s * d[0];
    w->drift[2] = s * d[2];
    EffectWaterface::SetInstance(w);
    // The masks of passes 16 and 17 are kept also where no update manager can be had (a scene without an
    // action manager): the effect then exists without being updated or drawn.
    if (g_pActionManager != nullptr && RegisterEffectUpdater(w, kWaterfaceUpdateKind) == 0) {
        delete w;
        return nullptr;
    }
    return w;
}

int32_t EffectWaterface::Setup() {
    MoveEffectUpdaterToGroup(this, kWaterfaceDrawGroup, &groupLink);
    return 1;
}

// RunPass renews keepAlive while there is water to draw, and this countdown frees the water map
// once it stops doing so. Starting from 3, the first two calls leave 2 and 1, and the third
// releases the map.
int32_t EffectWaterface::IsActive() {
    if (keepAlive <= 1) {
        keepAlive = 0;
        if (waterMap != nullptr) waterMap->Release();
        waterMap = nullptr;
    } else {
        --keepAlive;
    }
    // The stage's water flow (per frame; zero for still water) and this stage's own drift move the water map.
    const float step = EffectFrameStep();
    const float* flow = WaterState::GetWaveScroll();
    for (int i = 0; i < 3; ++i) flowOffset[i] -= step * ((flow != nullptr ? flow[i] : 0.0f) + drift[i]);
    return 1;
}

// Writes the part of the near rectangle that lies under the plane, in world space, and returns its
// corner count, 0 or 4; on 0, out is not written. Both matrices use row vectors, with the
// translation in row 3, and the plane's normal must have unit length.
int32_t EffectWaterface::ComputeUnderwaterBand(const float (*v)[4], const float (*p)[4], const float* pl,
                                               float out[4][3]) {
    // For a perspective projection with depth 0 at the near plane this is n*f/(f-n), slightly
    // beyond that plane: near 0.1 and far 1000 give about 0.10001. With reversed depth the value
    // would be negative and rejected below, which is why RunPass flips the range first.
    const float nearD = -p[3][2];
    if (!(nearD > water_surface::kEpsilon)) return 0;
    float right[3], up[3], forward[3], eye[3];
    // The camera axes are the columns of the view rotation, and the camera looks along its
    // negative z, hence the sign of forward.
    for (int i = 0; i < 3; ++i) right[i] = v[i][0], up[i] = v[i][1], forward[i] = -v[i][2];
    // Undoes the view's translation with the transposed rotation, which holds as long as the view
    // matrix carries no scale.
    for (int i = 0; i < 3; ++i) eye[i] = -(v[3][0] * v[i][0] + v[3][1] * v[i][1] + v[3][2] * v[i][2]);
    const float hx = nearD / p[0][0], hy = nearD / p[1][1];
    // Corners 0 (-, -), 1 (+, -), 2 (+, +), 3 (-, +): a loop around the rectangle.
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    float c[4][3], dist[4];
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 3; ++i)
            c[k][i] = eye[i] + forward[i] * nearD + right[i] * signs[k][0] * hx + up[i] * signs[k][1] * hy;
        dist[k] = water_surface::Dot3(pl, c[k]) + pl[3];
    }
    bool allAbove = true, allBelow = true;
    // A corner exactly on the plane counts as under water.
    for (float d : dist) allAbove = allAbove && d > 0.0f, allBelow = allBelow && d <= 0.0f;
    if (allAbove) return 0;
    if (allBelow) {
        std::memcpy(out, c, sizeof c);
        return 4;
    }
    // The pair of opposite edges along which the distance changes more: (0-3, 1-2) vertical, (0-1, 3-2).
    const float vertical = std::fabs(dist[3] - dist[0]) + std::fabs(dist[2] - dist[1]);
    const float horizontal = std::fabs(dist[1] - dist[0]) + std::fabs(dist[2] - dist[3]);
    const int edges[2][2] = {{0, vertical >= horizontal ? 3 : 1}, {vertical >= horizontal ? 1 : 3, 2}};
    // t is not clamped, so a point may lie beyond the edge, yet it stays in the rectangle's plane.
    // With distances -0.1 and 0.1, level 0 gives t = 0.5 and level -1 gives t = -4.5.
    auto at = [&](int a, int b, float level, float* o) {
        const float span = dist[b] - dist[a];
        const float t = std::fabs(span) > water_surface::kEpsilon ? (level - dist[a]) / span : 0.0f;
        for (int i = 0; i < 3; ++i) o[i] = c[a][i] + (c[b][i] - c[a][i]) * t;
    };
    // Water line on the first edge, one unit of depth on both edges, then the water line on the
    // second: this order keeps the quad a loop.
    at(edges[0][0], edges[0][1], 0.0f, out[0]);
    at(edges[0][0], edges[0][1], -1.0f, out[1]);
    at(edges[1][0], edges[1][1], -1.0f, out[2]);
    at(edges[1][0], edges[1][1], 0.0f, out[3]);
    return 4;
}

void EffectWaterface::RunPass(int32_t) {
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float level = WaterState::GetWaterLevel();
    plane[0] = 0.0f, plane[1] = 1.0f, plane[2] = 0.0f, plane[3] = -level;
    const float (*V)[4] = ctx->transform.view.m;
    float P[4][4];
    std::memcpy(P, ctx->transform.projection.m, sizeof P);
    // The depth range flipped (z becomes 1 - z).
    if (P[3][3] == 0.0f) {
        // In a perspective projection w is -z, so w - z brings the extra -1 into this term.
        P[2][2] = -P[2][2] - 1.0f;
        P[3][2] = -P[3][2];
    } else {
        // An orthographic w is 1, so the one goes into the translation row instead.
        P[2][2] = -P[2][2];
        P[3][2] = 1.0f - P[3][2];
    }
    float band[4][3];
    if (ComputeUnderwaterBand(V, P, plane, band) == 0) return;
    float eye[3];
    for (int i = 0; i < 3; ++i) eye[i] = -(V[3][0] * V[i][0] + V[3][1] * V[i][1] + V[3][2] * V[i][2]);
    waterKind = FindWaterKind(eye, level);
    if (waterKind == nullptr && IsHActActive()) {
        if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)))
            if (CCameraBase* first = cameras->GetCurrentCamera(0)) waterKind = FindWaterKind(first->m_eye, level);
    }
    if (waterKind == nullptr) return;
    if (waterMap == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
        waterMap = CreateWaterMapRenderDefault();
        vqd::heap_pop_category();
        if (waterMap == nullptr) return;
    }
    // Renewed before the map id is checked, so a map that has no id yet is kept rather than
    // counted down.
    keepAlive = kWaterfaceKeepAlive;
    if (waterMap->GetMapId() < 0) return;
    effect_draw::SetDepthMode(0);
    CRenderTarget::Copy(water_surface::kTargetMain, water_surface::kTargetWorkL, 0, 0);
    float constants[7][4] = {};
    // The plane in view space.
    float n[4], p0[4];
    for (int j = 0; j < 3; ++j) n[j] = plane[0] * V[0][j] + plane[1] * V[1][j] + plane[2] * V[2][j];
    const float point[3] = {0.0f, level, 0.0f};
    for (int j = 0; j < 3; ++j) p0[j] = point[0] * V[0][j] + point[1] * V[1][j] + point[2] * V[2][j] + V[3][j];
    constants[0][0] = n[0], constants[0][1] = n[1], constants[0][2] = n[2];
    // With this fourth term, the dot product of the constant and (x, y, z, 1) is a view-space
    // point's signed distance from the water.
    constants[0][3] = -water_surface::Dot3(n, p0);
    // The view matrix transposed into three rows, so that one dot product with (x, y, z, 1) gives
    // one view-space coordinate.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) constants[1 + r][k] = k < 3 ? V[k][r] : V[3][r];
    std::memcpy(constants[4], flowOffset, sizeof flowOffset);
    std::memcpy(constants[5], waterKind, 2 * sizeof waterKind[0]);
    effect_draw::SetEffectConstants(constants, 7);
    effect_draw::SetShaderPair("fx_waterface_under");
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(3);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(water_surface::kTargetWorkL));
    effect_draw::SetTexture(1, CRenderTarget::GetTextureId(water_surface::kTargetShadow));
    effect_draw::SetTexture(2, waterMap->GetMapId());
    water_surface::DrawQuad(band);
    ++draws;
    // The surface from beneath needs the eye itself under water; when just part of the near
    // rectangle dips in, the band alone is drawn.
    if (water_surface::Dot3(plane, eye) + plane[3] < 0.0f) {
        effect_draw::SetShaderPair("fx_waterface");
        effect_draw::SetBlendPreset(0);
        // The copy was taken before the band was drawn, so this shader samples the scene without
        // the band.
        effect_draw::SetTexture(0, CRenderTarget::GetTextureId(water_surface::kTargetWorkL));
        effect_draw::SetTexture(1, waterMap->GetMapId());
        const float square[4][3] = {{eye[0] - 512.0f, level, eye[2] - 512.0f},
                                    {eye[0] + 512.0f, level, eye[2] - 512.0f},
                                    {eye[0] + 512.0f, level, eye[2] + 512.0f},
                                    {eye[0] - 512.0f, level, eye[2] + 512.0f}};
        water_surface::DrawQuad(square);
    }
}

namespace {
namespace water_mask {

constexpr int32_t kTargetWork3d = 42;

struct MaskVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

}  // namespace water_mask
}  // namespace

// Works once per drawn mask: maskDrawn must be set on entry and is cleared at the end. A value of
// which other than 0 or 1 returns early and leaves the flag set.
void EffectWaterface::ApplyWaterMask(int32_t which) {
    if (maskDrawn == 0 || (which != 0 && which != 1)) return;
    // The entry: three floats and one that is not read, then three rows of four floats.
    const float (*m)[4] = WaterSurfaceShading()[which];
    CRenderTarget::Select(water_surface::kTargetMain);
    effect_draw::SetDepthMode(0);
    CRenderTarget::Copy(water_surface::kTargetMain, water_surface::kTargetWorkL, 0, 0);
    const float registers[5][4] = {{m[0][0], m[0][1], 0.0f, 0.0f},
                                   {0.0029296875f, 0.0029296875f, m[0][2], 0.0f},
                                   {m[1][0], m[1][1], m[1][2], m[1][3]},
                                   {m[2][0], m[2][1], m[2][2], 0.0f},
                                   {m[3][0], m[3][1], m[3][2], 0.0f}};
    effect_draw::SetEffectConstants(registers, 5);
    effect_draw::SetScreenCopyPixelProgram("ps_watermask");
    const int32_t mask = CRenderTarget::GetTextureId(water_mask::kTargetWork3d);
    const int32_t copy = CRenderTarget::GetTextureId(water_surface::kTargetWorkL);
    // Filter 0 is meant for this draw alone; it is set to 1 again after the quad.
    if (mask >= 0) vqd::gs_set_texture_filter(mask, 0);
    effect_draw::SetTexture(0, mask);
    effect_draw::SetTexture(1, copy);
    effect_draw::SetTexture(2, copy);
    effect_draw::SetBlendPreset(3);
    effect_draw::SetDepthMode(7);
    effect_draw::SetCullMode(2);
    float w = 1280.0f, h = 720.0f;
    if (const vqd::render_context* ctx = vqd::gs_current_render_context()) {
        if (ctx->transform.viewport_size.v[0] > 0.0f) w = ctx->transform.viewport_size.v[0];
        if (ctx->transform.viewport_size.v[1] > 0.0f) h = ctx->transform.viewport_size.v[1];
    }
    // Shifts the texture coordinates by half a pixel: at width 1280, u runs from about -0.00039 to
    // 0.99961, still spanning exactly 1.
    const float u0 = -0.5f / w, v0 = -0.5f / h, u1 = 1.0f - 0.5f / w, v1 = 1.0f - 0.5f / h;
    if (auto* v = static_cast<water_mask::MaskVertex*>(vqd::gs_begin_quads(4, sizeof(water_mask::MaskVertex)))) {
        v[0] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, u0, v0};
        v[1] = {w, 0.0f, 0.0f, 0xFFFFFFFFu, u1, v0};
        v[2] = {w, h, 0.0f, 0xFFFFFFFFu, u1, v1};
        v[3] = {0.0f, h, 0.0f, 0xFFFFFFFFu, u0, v1};
        vqd::gs_end_quads();
    }
    if (mask >= 0) vqd::gs_set_texture_filter(mask, 1);
    // Cleared even when no vertices could be had, so a failed draw is not tried again with the
    // same mask.
    maskDrawn = 0;
}
