/*
 * Draws a scattering sky over a screen-filling grid and computes the same kind of colour on the
 * CPU for a given direction. Parameters come from a data block or the defaults; Create passes them
 * through Init, which derives two phase terms and acquires the grid. From then on SetSun may
 * change the sun, and Draw or DrawToCube turns the current parameters into shader constants. One
 * object at a time is reachable through the static instance, which its constructor claims and its
 * destructor gives up.
 */
#include "src/effect/effect_sky_scatter.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/vb_draw.h"
#include "src/effect/effect_cloud.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/render_target/render_target.h"
#include "src/stage/cloud_sea.h"

namespace {
namespace effect_sky {

// Filled by position, so reordering the structure's fields would silently move these values.
constexpr EffectSkyScatterParams kDefaults = {
    6378.0f, 17.0f, {0.005f, 0.006f, 0.01f}, 6.0f, {0.14359945f, 0.16034858f, 0.18688625f}, 1.0f, -0.998f, 0.1f,
    -0.8f, {0.85f, 0.825f, 0.75f}, 64.0f, {-1.0f, 1.0f, 1.0f}, {1.172f, 1.114f, 1.019f}, 1.0f,
    {0.01f, 0.02f, 0.05f}, 96, 54, 0, 0};

// A zero vector gives zeros instead of a division by zero.
void Normalised(float* out3, const float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) out3[i] = l > 0.0f ? v[i] / l : 0.0f;
}

// The copy through memcpy allows any alignment. The swap assumes a little-endian host.
uint32_t LoadWord(const uint8_t* p, bool bigEndian) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return bigEndian ? __builtin_bswap32(w) : w;
}

}  // namespace effect_sky
}  // namespace

bool ReadSkyScatterParams(EffectSkyScatterParams* out, const void* data, size_t size, bool bigEndian) {
    if (out == nullptr || data == nullptr || size < sizeof(EffectSkyScatterParams)) return false;
    // Each word is swapped on its own before the whole is copied over the structure, which works
    // because integers and floats alike are four bytes wide.
    uint32_t words[kSkyScatterParamWords];
    for (size_t i = 0; i < kSkyScatterParamWords; ++i)
        words[i] = effect_sky::LoadWord(static_cast<const uint8_t*>(data) + 4 * i, bigEndian);
    EffectSkyScatterParams p;
    std::memcpy(&p, words, sizeof p);
    // Checked on a local copy, so a refused block leaves the caller's parameters unchanged.
    if (p.GridColumns < 1 || p.GridRows < 1 || p.GridColumns >= kSkyScatterMaxGridSide ||
        p.GridRows >= kSkyScatterMaxGridSide)
        return false;
    *out = p;
    return true;
}

// Prepares scale * (1 + g*g - 2*g*mu)^-1.5 so that only mu is left to insert. The factor in out[0]
// makes the result scale / k at mu = -k / 2, just off the sun. With g = -0.8 the base is 1.64 +
// 1.6 * mu: 0.04 at mu = -1, hence a sharp peak, and 3.24 at mu = 1.
void MakeSkyScatterPhase(float* out, float scale, float g) {
    constexpr float k = 1.9996954f;
    out[0] = scale * std::pow(1.0f + g * g + k * g, 1.5f) / k;
    out[1] = 1.0f + g * g;
    out[2] = -2.0f * g;
    out[3] = 0.0f;
}

// Returns a reference so that the constructor and destructor can assign the pointer itself.
EffectSkyScatter*& EffectSkyScatter::Instance() {
    static EffectSkyScatter* instance = nullptr;
    return instance;
}

EffectSkyScatter::EffectSkyScatter() : m_params(effect_sky::kDefaults) {
    // Only the first object becomes the instance: a second one must not leave the first unreachable.
    if (Instance() == nullptr) Instance() = this;
}

EffectSkyScatter::~EffectSkyScatter() {
    if (m_grid != nullptr) EffectScreenGrid::Release(m_grid);
    m_grid = nullptr;
    // An object that never became the instance must not clear the pointer of the one that did.
    if (Instance() == this) Instance() = nullptr;
}

const EffectSkyScatterParams& EffectSkyScatter::GetDefaultParams() { return effect_sky::kDefaults; }
void EffectSkyScatter::FillDefaultParams(EffectSkyScatterParams* params) {
    if (params != nullptr) *params = effect_sky::kDefaults;
}

// The phase terms depend on the parameters, so both are rebuilt with them. The grid is not: it
// keeps the size Init acquired.
void EffectSkyScatter::SetParams(const EffectSkyScatterParams& params) {
    m_params = params;
    MakeSkyScatterPhase(m_phase1, m_params.Phase1Scale, m_params.Phase1G);
    MakeSkyScatterPhase(m_phase2, m_params.Phase2Scale, m_params.Phase2G);
}

bool EffectSkyScatter::Init(const EffectSkyScatterParams& params) {
    SetParams(params);
    if (EnsureCloudAction() == 0) return false;
    // Repeated here because the parameters need not have come through ReadSkyScatterParams.
    if (m_params.GridColumns < 1 || m_params.GridRows < 1 || m_params.GridColumns >= kSkyScatterMaxGridSide ||
        m_params.GridRows >= kSkyScatterMaxGridSide)
        return false;
    // Vertices, not cells, hence one more per side: 96 by 54 cells need 97 by 55.
    m_grid = EffectScreenGrid::Acquire({uint32_t(m_params.GridColumns + 1), uint32_t(m_params.GridRows + 1)});
    return m_grid != nullptr;
}

EffectSkyScatter* EffectSkyScatter::Create(const EffectSkyScatterParams& params) {
    // A second object would take the instance from the first, which then could no longer be drawn or
    // destroyed through it.
    if (Instance() != nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* sky = new (std::nothrow) EffectSkyScatter();
    vqd::heap_pop_category();
    if (sky == nullptr) return nullptr;
    // The constructor has already registered the object; deleting it releases what it holds and
    // clears the instance, so Create can be tried again.
    if (!sky->Init(params)) {
        delete sky;
        return nullptr;
    }
    return sky;
}

void EffectSkyScatter::SetSun(const EffectSolarCycle& cycle) {
    float direction[4];
    // Day and hour go in as fractions of a year and a day: day 73 at hour 6 gives 0.2 and 0.25.
    cycle.SunDirection(direction, cycle.day / 365.0f, cycle.hour / 24.0f);
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float colour[4];
    cycle.AttenuateLight(colour, direction, white);
    effect_sky::Normalised(m_params.SunDirection, direction);
    for (int i = 0; i < 3; ++i) m_params.SunColour[i] = colour[i];
}

// All three outputs need room for four floats. The total is ambient plus sun colour times
// intensity: 0.01 + 0.8 * 2 = 1.61.
void EffectSkyScatter::GetLighting(float* sun, float* ambient, float* total) const {
    effect_sky::Normalised(sun, m_params.SunDirection);
    sun[3] = 0.0f;
    for (int i = 0; i < 3; ++i) {
        ambient[i] = m_params.AmbientColour[i];
        total[i] = m_params.AmbientColour[i] + m_params.SunColour[i] * m_params.SunIntensity;
    }
    ambient[3] = total[3] = 0.0f;
}

// The positive root of s*s + 2*y*R*s = (R + H)*H, where y is the upward part of a unit direction.
// With R = 6378 and H = 17 it is about 8.5 straight up and 329.7 at the horizon, so low rays pass
// through far more air.
float EffectSkyScatter::PathLength(float y) const {
    const float R = m_params.PlanetRadius, H = m_params.AtmosphereHeight;
    const float c = -(y * R);
    return std::sqrt((R + H) * H + c * c) + c;
}

void EffectSkyScatter::EvaluateColour(float* out, const float* r) const {
    const EffectSkyScatterParams& p = m_params;
    // The stored direction need not be unit length (the default is not); unnormalised, the phase base turns
    // negative near the sun.
    float sun[3];
    effect_sky::Normalised(sun, p.SunDirection);
    // The sign is flipped: -1 looks straight at the sun, 1 directly away. The direction r must be
    // of unit length for this range to hold.
    const float mu = -(r[0] * sun[0] + r[1] * sun[1] + r[2] * sun[2]);
    const float P1 = m_phase1[0] * std::pow(m_phase1[1] + m_phase1[2] * mu, -1.5f);
    const float P2 = m_phase2[0] * std::pow(m_phase2[1] + m_phase2[2] * mu, -1.5f);
    const float s = PathLength(r[1]);
    const float a = (1.0f + mu * mu) * s;
    for (int i = 0; i < 3; ++i) {
        // Transmittance is given per PathScale of length: 0.9 over two such lengths leaves 0.81.
        // It dims the scattered light but not the ambient colour added after it.
        const float T = std::pow(p.Transmittance[i], s / p.PathScale);
        const float S = p.SunColour[i];
        out[i] = (a * S * p.ScatterColour[i] + (P1 + P2) * a * S * p.PhaseColour[i]) * T + p.AmbientColour[i];
    }
    out[3] = 0.0f;
}

// Blend and depth are set here, not in DrawSkyPass, because DrawToCube runs the same pass with
// other values.
void EffectSkyScatter::Draw() {
    effect_draw::SetBlendPreset(2);
    effect_draw::SetDepthMode(1);
    DrawSkyPass();
}

void EffectSkyScatter::DrawInstance() {
    if (EffectSkyScatter* sky = Instance()) sky->Draw();
}

void EffectSkyScatter::DestroyInstance() {
    // The destructor clears the instance, so a second call finds null and does nothing.
    if (EffectSkyScatter* sky = Instance()) delete sky;
}

void EffectSkyScatter::DrawSkyPass() {
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const EffectSkyScatterParams& p = m_params;
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    const float ps[2][4] = {{p.AmbientColour[0], p.AmbientColour[1], p.AmbientColour[2], 0.0f},
                            {p.Transmittance[0], p.Transmittance[1], p.Transmittance[2], 0.0f}};
    effect_draw::SetEffectConstants(ps, 2);

    // Taken as copies: the context's view matrix is replaced further down and must be put back
    // from here.
    const vqd::matrix4 view = ctx->transform.view;
    const vqd::matrix4 proj = ctx->transform.projection;
    float sun[3];
    effect_sky::Normalised(sun, p.SunDirection);
    float vs[7][4] = {};
    // Only the rotation rows are used, since a direction must not pick up the camera's
    // translation.
    for (int i = 0; i < 3; ++i) vs[0][i] = sun[0] * view.m[0][i] + sun[1] * view.m[1][i] + sun[2] * view.m[2][i];
    for (int i = 0; i < 3; ++i) vs[1][i] = p.SunIntensity * p.SunColour[i];
    vs[1][3] = 1.0f / p.PathScale;
    const float eye[3] = {ctx->transform.eye.v[0], ctx->transform.eye.v[1], ctx->transform.eye.v[2]};
    // The planet's centre follows the eye in x and z, so the sky does not shift as the camera
    // travels. World height 0 lies on the surface; the factor 0.001 below undoes the 1000 after
    // the view transform.
    const float centre[3] = {eye[0], -1000.0f * p.PlanetRadius, eye[2]};
    for (int i = 0; i < 3; ++i)
        vs[2][i] = 0.001f * (centre[0] * view.m[0][i] + centre[1] * view.m[1][i] + centre[2] * view.m[2][i] +
                             view.m[3][i]);
    // The negative of the (R + H) * H term in PathLength: 6378 and 17 give -108715.
    vs[2][3] = -(p.AtmosphereHeight * p.PlanetRadius) - p.AtmosphereHeight * p.AtmosphereHeight;
    for (int i = 0; i < 3; ++i) vs[3][i] = p.ScatterColour[i];
    for (int i = 0; i < 3; ++i) vs[4][i] = p.PhaseColour[i];
    std::memcpy(vs[5], m_phase1, sizeof m_phase1);
    std::memcpy(vs[6], m_phase2, sizeof m_phase2);
    effect_draw::SetDrawConstants(vs, 7);
    effect_draw::SetShaderPair(p.ShaderVariant == 0 ? "fx_sky_scatter_vs" : "fx_sky_scatter_vs2");

    vqd::gs_set_world_default();
    const float p00 = proj.m[0][0] != 0.0f ? proj.m[0][0] : 1.0f;
    const float p11 = proj.m[1][1] != 0.0f ? proj.m[1][1] : 1.0f;
    // Used as the view matrix, this turns a grid point (x, y, 0) into (-128x / p00, -128y / p11,
    // -128). The projection then cancels p00 and p11, so x = 1 or -1 meets a screen edge at any
    // field of view.
    const float rays[16] = {-128.0f / p00, 0, 0, 0, 0, -128.0f / p11, 0, 0, 0, 0, 1, 0, 0, 0, -128.0f, 1};
    vqd::gs_set_view_matrix(rays);
    if (m_grid != nullptr && m_grid->vertices != nullptr)
        vqd::gs_draw_indexed_vb_triangle_strip(m_grid->vertices, m_grid->indices, 0, 0, 0);
    // Restored even when there was no grid to draw, as later draws rely on the real camera.
    vqd::gs_set_view_matrix(&view.m[0][0]);
}

void EffectSkyScatter::DrawToCube(int32_t target, int32_t argument) {
    const int32_t previous = CRenderTarget::GetCurrent();
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(3);
    // The captureless lambda gets the object back through the void pointer. It calls DrawSkyPass
    // directly, because Draw would overwrite the two states set above.
    DrawEffectCubeFaces(
        target, argument, [](void* self) { static_cast<EffectSkyScatter*>(self)->DrawSkyPass(); }, this);
    CRenderTarget::Select(previous);
}
