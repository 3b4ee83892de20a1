// The shock waves' drawing: each wave paints its offset into the path's offset map, the map is blurred, and
// the path's final pass displaces or blurs the scene copy by it.
#include <cmath>
#include <cstring>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/effect/effect_shock_wave.h"
#include "src/render_target/render_target.h"

namespace {
namespace effect_shock_wave_draw {

// Five packed floats, 20 bytes. FullQuad20 passes this size as the stride and writes straight into
// the returned buffer, so field order and size are part of the vertex format.
struct Vertex20 {
    float x, y, z, u, v;
};
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The fourth float only pads the ray to 16 bytes; CornerRays writes 0 there.
struct Vertex16 {
    float x, y, z, unused;
};
// A plane vertex carries the corner twice, once where it is and once where the displacement moves
// it, both in view space. The stride is 12 + 12 + 4 + 8 = 36 bytes.
struct Vertex36 {
    float position[3];
    float displaced[3];
    uint32_t colour;
    float u, v;
};

const vqd::render_context* Context() { return vqd::gs_current_render_context(); }

// Both sizes are 0 without a context, so callers that divide by them test for that first. The
// answer belongs to the target selected at the time of the call.
void TargetSize(float* w, float* h) {
    const vqd::render_context* c = Context();
    *w = c != nullptr ? c->transform.target_size.v[0] : 0.0f;
    *h = c != nullptr ? c->transform.target_size.v[1] : 0.0f;
}

// Covers the selected target with texture coordinates 0 to 1. States, textures, constants and
// shader pair have to be set before the call, because the quad is submitted here.
void FullQuad20() {
    float w, h;
    TargetSize(&w, &h);
    auto* v = static_cast<Vertex20*>(vqd::gs_begin_quads(4, sizeof(Vertex20)));
    if (v == nullptr) return;
    v[0] = {0, 0, 0, 0, 0};
    v[1] = {w, 0, 0, 1, 0};
    v[2] = {w, h, 0, 1, 1};
    v[3] = {0, h, 0, 0, 1};
    vqd::gs_end_quads();
}

// The shift (hx, hy) is added to all four corners, so the image slides without being scaled.
void Quad24(float w, float h, float hx, float hy) {
    auto* v = static_cast<Vertex24*>(vqd::gs_begin_quads(4, sizeof(Vertex24)));
    if (v == nullptr) return;
    v[0] = {0, 0, 0, 0xFFFFFFFFu, hx, hy};
    v[1] = {w, 0, 0, 0xFFFFFFFFu, 1 + hx, hy};
    v[2] = {w, h, 0, 0xFFFFFFFFu, 1 + hx, 1 + hy};
    v[3] = {0, h, 0, 0xFFFFFFFFu, hx, 1 + hy};
    vqd::gs_end_quads();
}

void PlainStates() {
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(3);
}

// Differs from PlainStates in shading type and blend preset. The blur passes therefore call
// PlainStates again after the waves have been painted.
void WaveStates() {
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetDepthMode(3);
}

void BindFiltered(uint32_t slot, int32_t texture) {
    vqd::gs_set_texture_filter(texture, 1);
    effect_draw::SetTexture(slot, texture);
}

// Point p (w = 1) through a row-vector matrix.
void TransformPoint(const float m[4][4], const float p[3], float out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
}

// The view-space rays of the four screen corners at depth -1.
void CornerRays() {
    const vqd::render_context* c = Context();
    if (c == nullptr) return;
    // At depth -1 the visible half width is 1 / p00: with p00 = 2 the corner lies at 0.5, which
    // projects back to 0.5 * 2 = 1, the screen edge. A zero scale gives a zero ray instead of a
    // division by zero.
    const float p00 = c->transform.projection.m[0][0], p11 = c->transform.projection.m[1][1];
    const float ix = p00 != 0.0f ? 1.0f / p00 : 0.0f, iy = p11 != 0.0f ? 1.0f / p11 : 0.0f;
    auto* v = static_cast<Vertex16*>(vqd::gs_begin_quads(4, sizeof(Vertex16)));
    if (v == nullptr) return;
    v[0] = {ix, iy, -1, 0};
    v[1] = {-ix, iy, -1, 0};
    v[2] = {-ix, -iy, -1, 0};
    v[3] = {ix, -iy, -1, 0};
    vqd::gs_end_quads();
}

void ViewCentre(const float centre[4], float out[4]) {
    const vqd::render_context* c = Context();
    // Set before the early return, since neither path below writes the fourth component.
    out[3] = 1.0f;
    if (c == nullptr) {
        std::memcpy(out, centre, 3 * sizeof(float));
        return;
    }
    TransformPoint(c->transform.view.m, centre, out);
}

// 4x4 inverse of a row-vector matrix by cofactors; false when singular.
bool Invert(const float m[4][4], float out[4][4]) {
    const float* a = &m[0][0];
    float inv[16];
    // The cofactors are stored already transposed (inv[4] belongs to a[1]), so dividing by the
    // determinant is all that remains at the end.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expansion along the first row, reusing the four cofactors that belong to it.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The finite test also turns away overflow and NaN. On failure the output is left untouched.
    if (det == 0.0f || !std::isfinite(det)) return false;
    for (int i = 0; i < 16; ++i) (&out[0][0])[i] = inv[i] / det;
    return true;
}

}  // namespace effect_shock_wave_draw
}  // namespace

// The ring itself is not geometry: four corner rays cover the whole screen and the constants
// describe the band. Row 0 holds the view-space centre, row 1 the band and the two values.
void EffectShockWaveRing::Draw() {
    using namespace effect_shock_wave_draw;
    // A band of width 0 would divide by zero: it covers nothing, so it is not drawn.
    const float band = (radius + width) - radius;
    // The band is taken from the rounded sum, so a width lost beside a huge radius counts as 0
    // too: radius 100000000 with width 1 gives 0 in float. The negated comparison also rejects
    // NaN.
    if (!(band > 0.0f) || !std::isfinite(band)) return;
    WaveStates();
    BindFiltered(0, CRenderTarget::GetTextureId(kShockWaveShadowTarget));
    float rows[2][4];
    ViewCentre(centre, rows[0]);
    const float k = 1.0f / band;
    // The first two constants are a line that maps a distance d to d * k - radius * k, 0 at the
    // inner edge and 1 at the outer. Radius 10 and width 2 give -5 and 0.5, so distance 12 becomes
    // 1.
    rows[1][0] = -radius * k, rows[1][1] = k, rows[1][2] = valueA, rows[1][3] = valueB;
    effect_draw::SetEffectConstants(rows, 2);
    effect_draw::SetShaderPair("fx_shockwave_depth_ofs");
    CornerRays();
}

void EffectShockWaveSphere::Draw() {
    using namespace effect_shock_wave_draw;
    // A sphere of radius 0 covers nothing.
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    WaveStates();
    BindFiltered(0, CRenderTarget::GetTextureId(kShockWaveShadowTarget));
    float rows[2][4];
    ViewCentre(centre, rows[0]);
    // The reciprocal makes a distance equal to the radius come out as 1; radius 4 gives 0.25. The
    // guard above keeps this division finite for ordinary radii.
    rows[1][0] = 1.0f / radius, rows[1][1] = valueA, rows[1][2] = valueB, rows[1][3] = strength;
    effect_draw::SetEffectConstants(rows, 2);
    effect_draw::SetShaderPair("fx_shockwave_sphere");
    CornerRays();
}

// Builds a screen-filling quad at the depth of the centre, takes its corners to world space,
// applies the wave's displacement there and brings the result back to view space. Each vertex then
// holds both the plain and the moved position.
void EffectShockWavePlane::Draw() {
    using namespace effect_shock_wave_draw;
    const vqd::render_context* c = Context();
    if (c == nullptr) return;
    float viewCentre[4];
    ViewCentre(centre, viewCentre);
    const float t = viewCentre[2];
    // View space looks down negative z, so -5 is drawn and -0.05 is not. Written as a negation,
    // the test also drops a NaN depth.
    if (!(t < -0.1f)) return;  // at the camera or behind it
    float inverseView[4][4];
    // Done before any state is changed, so a singular view matrix leaves the draw state as it was.
    if (!Invert(c->transform.view.m, inverseView)) return;
    WaveStates();
    effect_draw::SetShaderPair("fx_shockwave_plane");
    const float p00 = c->transform.projection.m[0][0], p11 = c->transform.projection.m[1][1];
    const float ix = p00 != 0.0f ? 1.0f / p00 : 0.0f, iy = p11 != 0.0f ? 1.0f / p11 : 0.0f;
    // Each row is a view-space position followed by its texture coordinates. The half width at
    // depth t is -t / p00: depth -5 with p00 = 2 gives 2.5, exactly the screen edge.
    const float corners[4][5] = {{-t * ix, -t * iy, t, 0, 0},
                                 {t * ix, -t * iy, t, 1, 0},
                                 {t * ix, t * iy, t, 1, 1},
                                 {-t * ix, t * iy, t, 0, 1}};
    float a = std::round(strength * 255.0f);
    // The clamp keeps the value within the eight alpha bits. Strength 0.5 rounds to 128, while 1.2
    // would give 306, whose top bit the shift would lose, leaving 50.
    a = a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a);
    const uint32_t colour = uint32_t(a) << 24;
    auto* v = static_cast<Vertex36*>(vqd::gs_begin_quads(4, sizeof(Vertex36)));
    if (v == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        float world[3], moved[3];
        TransformPoint(inverseView, corners[i], world);
        // The displacement is defined around the world-space centre, which is why the corner must
        // leave view space before it is applied.
        TransformPoint(displacement, world, moved);
        std::memcpy(v[i].position, corners[i], sizeof v[i].position);
        TransformPoint(c->transform.view.m, moved, v[i].displaced);
        v[i].colour = colour;
        v[i].u = corners[i][3];
        v[i].v = corners[i][4];
    }
    vqd::gs_end_quads();
}

// Two passes: vertical from the source into the intermediate target, then horizontal from there
// into the destination. The two targets must differ, since the second pass reads what the first
// wrote. The destination stays selected on return, so the caller has to select its own target
// again.
void EffectShockWaveDrawPath::BlurOffsetMap(int32_t destination, int32_t intermediate, int32_t sourceTexture) {
    using namespace effect_shock_wave_draw;
    float rows[3][4];
    InitEffectDrawParams(rows);
    CRenderTarget::Select(intermediate);
    PlainStates();
    BindFiltered(0, sourceTexture);
    float w, h;
    TargetSize(&w, &h);
    // Offsets of one target texel up and down: a height of 270 gives +1/270 and -1/270. Only row 0
    // is filled in here; InitEffectDrawParams supplies the other two.
    rows[0][0] = 0.0f, rows[0][1] = h > 0.0f ? 1.0f / h : 0.0f, rows[0][2] = 0.0f, rows[0][3] = -rows[0][1];
    SetBlurPassState(rows);
    // The half-texel shift is measured on the offset target, whichever source texture was passed
    // in: a width of 480 gives 0.5 / 480.
    const float sw = CRenderTarget::GetWidth(kShockWaveOffsetTarget), sh = CRenderTarget::GetHeight(kShockWaveOffsetTarget);
    Quad24(w, h, sw > 0.0f ? 0.5f / sw : 0.0f, sh > 0.0f ? 0.5f / sh : 0.0f);

    CRenderTarget::Select(destination);
    PlainStates();
    BindFiltered(0, CRenderTarget::GetTextureId(intermediate));
    // Read again because the destination may differ in size from the intermediate target.
    TargetSize(&w, &h);
    rows[0][0] = w > 0.0f ? 1.0f / w : 0.0f, rows[0][1] = 0.0f, rows[0][2] = -rows[0][0], rows[0][3] = 0.0f;
    SetBlurPassState(rows);
    Quad24(w, h, 0.0f, 0.0f);
}

int32_t EffectShockWaveDrawPath::DrawOffsetMap() {
    // Must be read before the first Select, or the caller could not get back to the target it was
    // drawing into.
    const int32_t previous = CRenderTarget::GetCurrent();
    CRenderTarget::Select(kShockWaveOffsetTarget);
    // All paths share this one target, so without the clear the offsets of the path drawn before
    // would remain in it.
    CRenderTarget::ClearColour(kShockWaveNeutralColour);
    // Follows the path links, not the live links, so only waves of this path's kind and vector are
    // painted. The link is read after Draw, so a wave must not unlink itself while drawing.
    for (EffectShockWave* w = waves.next_owner(); w != nullptr; w = w->pathLink.next_owner()) w->Draw();
    BlurOffsetMap(kShockWaveBlurredOffsetTarget, kShockWaveBlurTempTarget,
                  CRenderTarget::GetTextureId(kShockWaveOffsetTarget));
    return previous;
}

void EffectShockWaveDrawPathOfs::Draw() {
    using namespace effect_shock_wave_draw;
    // Has to come first: painting and blurring the map change the target, the states and the
    // textures that the lines below set for the final pass.
    const int32_t previous = DrawOffsetMap();
    CRenderTarget::Select(previous);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(3);
    BindFiltered(0, CRenderTarget::GetTextureId(kShockWaveSceneCopyTarget));
    BindFiltered(1, CRenderTarget::GetTextureId(kShockWaveBlurredOffsetTarget));
    // The path's vector reaches the shader once for the whole pass, which is why waves with
    // different vectors cannot share a map.
    const float rows[1][4] = {{vector[0], vector[1], vector[2], 0.0f}};
    effect_draw::SetEffectConstants(rows, 1);
    effect_draw::SetShaderPair("fx_shockwave_depth");
    FullQuad20();
}

// One full-target pass into whatever target is selected, reading the given texture and the blurred
// offset map. The texture must not be that of the selected target.
void EffectShockWaveDrawPathBlur::Composite(int32_t texture, float weight, const float colour[4]) {
    using namespace effect_shock_wave_draw;
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetDepthMode(3);
    BindFiltered(0, texture);
    BindFiltered(1, CRenderTarget::GetTextureId(kShockWaveBlurredOffsetTarget));
    // Four even steps up to the weight: 0.45 gives 0.1125, 0.225, 0.3375 and 0.45.
    const float rows[2][4] = {{weight * 0.25f, weight * 0.5f, weight * 0.75f, weight},
                              {colour[0], colour[1], colour[2], colour[3]}};
    effect_draw::SetEffectConstants(rows, 2);
    effect_draw::SetShaderPair("fx_shockwave_blur");
    FullQuad20();
}

void EffectShockWaveDrawPathBlur::Draw() {
    // The blur runs in two rounds over one offset map: the first filters the scene copy into the
    // blurred-scene target, the second filters that result into the caller's target with the
    // path's vector as tint.
    const int32_t previous = DrawOffsetMap();
    // The plain textured copy of the scene copy into the blurred-scene target (the copy reselects the
    // target it found, so the blurred-scene target is selected again for the composite).
    CRenderTarget::Copy(kShockWaveSceneCopyTarget, kShockWaveBlurredSceneTarget, 1, 0);
    CRenderTarget::Select(kShockWaveBlurredSceneTarget);
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    Composite(CRenderTarget::GetTextureId(kShockWaveSceneCopyTarget), 0.45f, white);
    // Also frees the blurred-scene target to be read as a texture by the second round.
    CRenderTarget::Select(previous);
    const float tint[4] = {vector[0], vector[1], vector[2], 1.0f};
    Composite(CRenderTarget::GetTextureId(kShockWaveBlurredSceneTarget), 1.0f, tint);
}
