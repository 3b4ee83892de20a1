/*
 * Draws a sphere in the sky by shading only a rectangle that encloses it. Create makes the record
 * and its square texture, and RenderSurfaceOnce fills that texture as soon as the resource's water
 * map exists. UpdateScreenRect then projects the sphere into m_rect and m_visible, and Draw hands
 * the shader the sphere in view space and emits m_rect. Draw does not test m_visible, so the
 * rectangle must first be updated for the same view. The view only rotates the moon's direction,
 * so camera movement never shifts it in the sky.
 */
#include "src/minigame/31Shooting2/shooting2_moon.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/minigame/31Shooting2/shooting2_random.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/render_target/render_target.h"

namespace MGShooting {

namespace {
constexpr float kMoonEpsilon = 1.1920929e-7f;
constexpr float kMoonSpinRate = 0.0034906587f;
constexpr const char* kMoonEffect = "fx_mgstg2_moon";
constexpr const char* kMoonSurfaceProgram = "ps_mgstg2_moon_surface";

struct MoonSurfaceVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The size is passed as the vertex stride: 12 bytes of position, 4 of colour and 8 of texture
// coordinates.
static_assert(sizeof(MoonSurfaceVertex) == 24);

float MoonDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A vector no longer than the epsilon is left as it is, which avoids a division by zero.
void MoonNormalise(float* v) {
    const float l = std::sqrt(MoonDot(v, v));
    if (l > kMoonEpsilon)
        for (int32_t i = 0; i < 3; ++i) v[i] /= l;
}

// v turned by the view's rotation (no translation).
void MoonRotate(const vqd::matrix4& view, const float* v, float* out) {
    for (int32_t c = 0; c < 3; ++c) out[c] = v[0] * view.m[0][c] + v[1] * view.m[1][c] + v[2] * view.m[2][c];
}

// The screen extent of one tangent point (a, 0, z) or (0, a, z) through the projection, as clip a / w.
float MoonTangentExtent(const vqd::matrix4& p, int32_t axis, float a, float z) {
    const float clip = a * p.m[axis][axis] + z * p.m[2][axis] + p.m[3][axis];
    const float w = a * p.m[axis][3] + z * p.m[2][3] + p.m[3][3];
    // At or behind the eye plane the quotient means nothing, so the extent goes to the far end on
    // the side that the sign of clip gives.
    if (w > kMoonEpsilon) return clip / w;
    return clip < 0.0f ? -MGShooting2Moon::kNoExtent : MGShooting2Moon::kNoExtent;
}

// The extent of a sphere of radius `size` in the plane of one screen axis and the view's z: min and max.
void MoonExtent(const vqd::matrix4& p, int32_t axis, float a, float z, float size, float* lo, float* hi) {
    const float o = std::sqrt(a * a + z * z);
    // The eye lies within the circle in this plane, so no tangent exists and the extent is
    // unbounded.
    if (size >= o) {
        *lo = -MGShooting2Moon::kNoExtent, *hi = MGShooting2Moon::kNoExtent;
        return;
    }
    // s and k are the sine and cosine of the angle between the centre and a tangent. Turning (a,
    // z) by that angle both ways gives the two tangent directions. With a = 0, z = -2 and size 1,
    // s is 0.5 and k 0.866, so the points are (1, -1.732) and (-1, -1.732).
    const float s = size / o, k = std::sqrt(1.0f - s * s);
    const float e0 = MoonTangentExtent(p, axis, a * k - z * s, z * k + a * s);
    const float e1 = MoonTangentExtent(p, axis, a * k + z * s, z * k - a * s);
    *lo = e0 < e1 ? e0 : e1;
    *hi = e0 < e1 ? e1 : e0;
}

// Recentres the draw on zero and halves it: 0.5 gives 0 and 1 gives 0.25.
float MoonRandomOffset() { return (Shooting2Random15Unit() - 0.5f) / 2.0f; }
}  // namespace

MGShooting2Moon* MGShooting2Moon::Create(const MGShooting2MoonDesc& desc) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    auto* moon = new (std::nothrow) MGShooting2Moon;
    // Popped before the null test, so the category stack stays balanced on the failing path too.
    vqd::heap_pop_category();
    if (moon == nullptr) return nullptr;
    moon->m_size = desc.size;
    for (int32_t i = 0; i < 4; ++i) {
        moon->m_lightDirection[i] = desc.lightDirection[i];
        moon->m_positionDirection[i] = desc.positionDirection[i];
        for (int32_t r = 0; r < 3; ++r) moon->m_axes[r][i] = desc.axes[r][i];
    }
    moon->m_texture = vqd::gs_create_render_texture(kTextureSize, kTextureSize, nullptr, kTextureFormat, 1, nullptr);
    // Deleting here is harmless to the texture state: the destructor's Release skips a handle of
    // -1.
    if (moon->m_texture == -1) {
        delete moon;
        return nullptr;
    }
    vqd::gs_set_texture_filter(moon->m_texture, 1);
    vqd::gs_set_texture_address(moon->m_texture, 1, -1, -1);
    return moon;
}

void MGShooting2Moon::Release() {
    if (m_texture != -1) vqd::gs_release_texture(m_texture);
    // Resetting the handle lets the destructor run after an explicit Release without releasing the
    // texture twice.
    m_texture = -1;
}

void MGShooting2Moon::RenderSurfaceOnce() {
    if (m_surfaceReady == 0 && RenderSurface() == 1) m_surfaceReady = 1;
}

void MGShooting2Moon::Spin(float dt) {
    const float t = dt * kMoonSpinRate;
    const float s = std::sin(t), c = std::cos(t);
    for (int32_t i = 0; i < 4; ++i) {
        // Both new values are worked out before either is stored, since each needs the old pair. A
        // dt of 450 is a quarter turn: axis 0 becomes the old axis 1, and axis 1 the old axis 0
        // negated.
        const float a = s * m_axes[1][i] + c * m_axes[0][i];
        const float b = c * m_axes[1][i] - s * m_axes[0][i];
        m_axes[0][i] = a, m_axes[1][i] = b;
    }
}

void MGShooting2Moon::UpdateScreenRect() {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    // Cleared first, so that each early return below leaves the moon hidden; m_rect then keeps its
    // former values.
    m_visible = 0;
    if (ctx == nullptr) return;
    const vqd::matrix4& p = ctx->transform.projection;
    float c[3];
    MoonRotate(ctx->transform.view, m_positionDirection, c);
    const float l = std::sqrt(MoonDot(c, c));
    // Rejects a direction too short to use and a sphere that would contain the eye.
    if (l <= kMoonEpsilon || m_size >= l) return;
    float r[4];
    MoonExtent(p, 0, c[0], c[2], m_size, &r[0], &r[2]);
    MoonExtent(p, 1, c[1], c[2], m_size, &r[1], &r[3]);
    if (!(r[0] < 1.0f && r[2] > -1.0f && r[1] < 1.0f && r[3] > -1.0f)) return;
    // Dividing by the projection's scale takes the extents back to the view plane at distance 1:
    // with a scale of 2, an extent of 0.5 becomes 0.25.
    m_rect[0] = r[0] / p.m[0][0], m_rect[2] = r[2] / p.m[0][0];
    m_rect[1] = r[1] / p.m[1][1], m_rect[3] = r[3] / p.m[1][1];
    m_visible = 1;
}

void MGShooting2Moon::Draw(float scale) {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    effect_draw::SetShaderPair(kMoonEffect);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(2);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(0);
    effect_draw::SetTexture(0, m_texture);
    const vqd::matrix4& view = ctx->transform.view;
    float k[7][4] = {};
    // Rows 0 to 2 are the moon's axes in view space and row 3 is its centre there.
    for (int32_t r = 0; r < 3; ++r) MoonRotate(view, m_axes[r], k[r]);
    k[2][3] = 1.0f;
    MoonRotate(view, m_positionDirection, k[3]);
    // The squared distance less the squared radius is the constant term of the ray and sphere
    // equation for rays from the eye. Distance 1 and size 0.1 give 0.99.
    k[3][3] = MoonDot(k[3], k[3]) - m_size * m_size;
    // The light direction expressed in the moon's own axes, so it turns against the surface as
    // Spin moves them.
    for (int32_t r = 0; r < 3; ++r) k[4][r] = MoonDot(m_axes[r], m_lightDirection);
    float light[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (m_sunCycle != nullptr) m_sunCycle->AttenuateLight(light, m_positionDirection, kWhite);
    for (int32_t i = 0; i < 3; ++i) {
        // Sunlight attenuation affects only the direct colour; the ambient term below takes the
        // scale alone.
        k[5][i] = m_colour[i] * light[i] * scale;
        k[6][i] = m_ambient[i] * scale;
    }
    effect_draw::SetDrawConstants(k, 7);
    auto* v = static_cast<float*>(vqd::gs_begin_quads(4, 3 * sizeof(float)));
    if (v == nullptr) return;
    const float corners[4][2] = {{m_rect[0], m_rect[1]}, {m_rect[2], m_rect[1]}, {m_rect[2], m_rect[3]}, {m_rect[0], m_rect[3]}};
    for (int32_t i = 0; i < 4; ++i) v[3 * i] = corners[i][0], v[3 * i + 1] = corners[i][1], v[3 * i + 2] = -1.0f;
    vqd::gs_end_quads();
}

int32_t MGShooting2Moon::RenderSurface() {
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    const int32_t waterMap = res != nullptr ? res->GetWaterMapId() : -1;
    // Leaves before any target or draw state changes, so RenderSurfaceOnce can simply try again on
    // a later call.
    if (waterMap == -1) return 0;
    const int32_t previous = CRenderTarget::GetCurrent();
    vqd::gs_bind_render_target(m_texture, 0);
    effect_draw::SetScreenCopyPixelProgram(kMoonSurfaceProgram);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(0);
    effect_draw::SetTexture(0, waterMap);
    // Six frames, one about each half axis, each tilted at random; the x rows before the y rows.
    float k[13][4] = {};
    for (int32_t f = 0; f < 6; ++f) {
        const int32_t main = f / 2;
        float d[3], u[3] = {};
        d[main] = (f & 1) != 0 ? 1.0f : -1.0f;
        const float tilt = Shooting2Random15Unit() - 0.5f;
        // high and low are the two axes other than main. The tilt, the high offset and the low
        // offset are drawn in that order, and reordering them changes the surface a given random
        // sequence yields.
        const int32_t low = main == 0 ? 1 : 0, high = main == 2 ? 1 : 2;
        d[high] = MoonRandomOffset();
        d[low] = MoonRandomOffset();
        MoonNormalise(d);
        // u has no component along main while d has a large one, so they are never parallel and
        // the cross product below cannot vanish.
        if (main == 0) u[1] = 1.0f, u[2] = tilt;
        else if (main == 1) u[0] = tilt, u[2] = 1.0f;
        else u[0] = tilt, u[1] = 1.0f;
        float a[3] = {u[1] * d[2] - u[2] * d[1], u[2] * d[0] - u[0] * d[2], u[0] * d[1] - u[1] * d[0]};
        MoonNormalise(a);
        // No normalising is needed: d and a are already perpendicular unit vectors.
        const float b[3] = {d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]};
        const float s = m_frameScales[f];
        for (int32_t row = 0; row < 2; ++row) {
            k[2 * f + row][0] = s * a[row];
            k[2 * f + row][1] = s * b[row];
            k[2 * f + row][2] = s * d[row];
        }
    }
    // With the default parameters this row is 3, 5, 0.2. The first parameter must not be zero,
    // because it is inverted.
    k[12][0] = m_surfaceParams[2];
    k[12][1] = 1.0f / m_surfaceParams[0];
    k[12][2] = m_surfaceParams[1];
    effect_draw::SetEffectConstants(k, 13);
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    float w = ctx != nullptr ? ctx->transform.target_size.v[0] : 0.0f;
    float h = ctx != nullptr ? ctx->transform.target_size.v[1] : 0.0f;
    // Falls back to the texture's own size, which also keeps the half texel divisions below
    // finite.
    if (!(w > 0.0f) || !(h > 0.0f)) w = h = float(kTextureSize);
    if (auto* v = static_cast<MoonSurfaceVertex*>(vqd::gs_begin_triangle_strip(4, sizeof(MoonSurfaceVertex)))) {
        // Coordinates are moved back by half a texel: at 256 pixels they run from -0.00195 to
        // 0.99805 across the target.
        v[0] = {w, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f - 0.5f / w, -0.5f / h};
        v[1] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, -0.5f / w, -0.5f / h};
        v[2] = {w, h, 0.0f, 0xFFFFFFFFu, 1.0f - 0.5f / w, 1.0f - 0.5f / h};
        v[3] = {0.0f, h, 0.0f, 0xFFFFFFFFu, -0.5f / w, 1.0f - 0.5f / h};
        vqd::gs_end_triangle_strip();
    }
    CRenderTarget::Select(previous);
    return 1;
}

}  // namespace MGShooting
