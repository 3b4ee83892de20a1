/*
 * Keeps a linked list of shadow casters and renders them from a light straight above the camera.
 * Each frame Fit has to come first: it places the light and fits its box around the active
 * casters, or marks the manager inactive. Render then draws those casters into the shadow target,
 * and GetTextureMatrix builds the lookup matrix from the same light matrices. The links live
 * inside the casters, so the list allocates nothing and each caster can be in only one list.
 */
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_model_sections.h"
#include "src/entity/model_meshes.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"

namespace MGShooting {

namespace {
void ShadowLoad(float (*out)[4], const float* m) { std::memcpy(out, m, 16 * sizeof(float)); }
}  // namespace

void MGShooting2Shadow::Unlink() {
    MGShooting2ShadowMngr* list = m_link.list;
    // An unlinked caster has no list, so a second call does nothing. A caster without a neighbour
    // on one side is at that end, and the list's own end pointer is updated in the neighbour's
    // place.
    if (list == nullptr) return;
    (m_link.prev != nullptr ? m_link.prev->next : list->m_first) = m_link.next;
    (m_link.next != nullptr ? m_link.next->prev : list->m_last) = m_link.prev;
    m_link.next = m_link.prev = nullptr;
    m_link.list = nullptr;
}

MGShooting2ShadowMngr::MGShooting2ShadowMngr() { s_instance = this; }

MGShooting2ShadowMngr::~MGShooting2ShadowMngr() {
    // Casters that outlive the manager no longer point into its list.
    while (m_first != nullptr) m_first->owner->Unlink();
    if (s_instance == this) s_instance = nullptr;
}

void MGShooting2ShadowMngr::Add(MGShooting2Shadow* caster) {
    if (caster == nullptr) return;
    // A caster that is already listed moves to the end instead of appearing twice, and one held by
    // another manager leaves that manager first.
    caster->Unlink();
    MGShooting2Shadow::Link& l = caster->m_link;
    l.list = this;
    l.prev = m_last;
    l.next = nullptr;
    (m_last != nullptr ? m_last->next : m_first) = &l;
    m_last = &l;
}

void MGShooting2ShadowMngr::Remove(MGShooting2Shadow* caster) {
    // A caster held by another manager is left there.
    if (caster != nullptr && caster->m_link.list == this) caster->Unlink();
}

int32_t MGShooting2ShadowMngr::CountCasters() const {
    int32_t n = 0;
    for (const MGShooting2Shadow::Link* l = m_first; l != nullptr; l = l->next) ++n;
    return n;
}

// Written for row vectors, with the translation in the last row. x runs from -1 at l to 1 at r, y
// from -1 at t to 1 at b, and depth from 0 at z = -n to 1 at z = -f. The two values of each pair
// must differ, as their difference is a divisor.
void MakeOrthoLightProjection(float* out, float l, float r, float t, float b, float n, float f) {
    const float m[16] = {2.0f / (r - l),    0.0f,              0.0f,          0.0f,
                         0.0f,              2.0f / (b - t),    0.0f,          0.0f,
                         0.0f,              0.0f,              1.0f / (n - f), 0.0f,
                         (l + r) / (l - r), (t + b) / (t - b), n / (n - f),   1.0f};
    std::memcpy(out, m, sizeof m);
}

void MGShooting2ShadowMngr::Fit() {
    if (m_first == nullptr) {
        m_active = 0;
        return;
    }
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) {
        m_active = 0;
        return;
    }
    FitFromView(&ctx->transform.view.m[0][0]);
}

// Expects a view matrix for row vectors with a pure rotation in its upper three rows and the
// translation in elements 12 to 14. The light shares the eye's x and z but sits at kLightHeight.
void MGShooting2ShadowMngr::FitFromView(const float* view) {
    if (m_first == nullptr) {
        m_active = 0;
        return;
    }
    const float* t = view + 12;
    auto row = [view](int32_t i) { return view + 4 * i; };
    // Rows r0..r2 of the rotation; the eye is -t rotated back.
    const float ex = -(row(0)[0] * t[0] + row(0)[1] * t[1] + row(0)[2] * t[2]);
    const float ez = -(row(2)[0] * t[0] + row(2)[1] * t[1] + row(2)[2] * t[2]);
    // The third column is the camera's z axis in world space.
    const float z[3] = {row(0)[2], row(1)[2], row(2)[2]};
    const float P[3] = {ex, kLightHeight, ez};
    // The light's z axis points up, so it looks down along -z, and a point's light-space z is its
    // height minus kLightHeight.
    const float w[3] = {0.0f, 1.0f, 0.0f};
    // u = normalize(z x w), v = w x u.
    float u[3] = {z[1] * w[2] - z[2] * w[1], z[2] * w[0] - z[0] * w[2], z[0] * w[1] - z[1] * w[0]};
    const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // A camera looking straight up or down has no horizontal third axis: the world x axis stands in.
    if (ul > 0.0141f) {
        for (float& c : u) c /= ul;
    } else {
        u[0] = 1.0f, u[1] = 0.0f, u[2] = 0.0f;
    }
    const float v[3] = {w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2], w[0] * u[1] - w[1] * u[0]};
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const float lv[16] = {u[0], v[0], w[0], 0.0f, u[1], v[1], w[1], 0.0f, u[2], v[2], w[2], 0.0f,
                          -dot(u, P), -dot(v, P), -dot(w, P), 1.0f};
    std::memcpy(m_lightView, lv, sizeof lv);

    // The box starts inverted so that the first bounds replace both ends. If no caster is active
    // it stays inverted, which the lo[0] > hi[0] test below detects.
    float lo[4] = {FLT_MAX, FLT_MAX, FLT_MAX, 0.0f}, hi[4] = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
    for (MGShooting2Shadow::Link* l = m_first; l != nullptr; l = l->next) {
        if (l->owner->IsActive() != 1) continue;
        // Reset for each caster, so one caster's bounds cannot leak into the next.
        float a[4] = {FLT_MAX, FLT_MAX, FLT_MAX, 0.0f}, b[4] = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
        l->owner->GetBounds(a, b, m_lightView);
        for (int32_t i = 0; i < 3; ++i) lo[i] = std::min(lo[i], a[i]), hi[i] = std::max(hi[i], b[i]);
    }
    if (lo[0] > hi[0]) {
        m_active = 0;
        return;
    }
    // Only x and y are fitted; the depth range is fixed, so casters must lie between 0.01 and 1024
    // below the light. The high y goes in as t, and the bias in GetTextureMatrix matches that
    // orientation.
    MakeOrthoLightProjection(m_lightProjection, lo[0], hi[0], hi[1], lo[1], 0.01f, 1024.0f);
    m_active = 1;
}

void MGShooting2ShadowMngr::Render() {
    if (m_active == 0) return;
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const int32_t previous = CRenderTarget::Select(kTarget);
    vqd::gs_clear(1, 0xFFFFFFFFu);
    // Taken as copies, because the light's matrices are about to replace the camera's and these
    // are what is put back at the end.
    const vqd::matrix4 view = ctx->transform.view;
    const vqd::matrix4 projection = ctx->transform.projection;
    vqd::gs_set_view_matrix(m_lightView);
    vqd::gs_set_projection_matrix(m_lightProjection);
    for (MGShooting2Shadow::Link* l = m_first; l != nullptr; l = l->next)
        if (l->owner->IsActive() == 1) l->owner->Draw();
    CRenderTarget::Select(previous);
    vqd::gs_set_view_matrix(&view.m[0][0]);
    vqd::gs_set_projection_matrix(&projection.m[0][0]);
}

// Chains base, light view, light projection and bias in row-vector order. The affine product is
// enough for the projection because an orthographic matrix keeps 0, 0, 0, 1 in its last column.
float MGShooting2ShadowMngr::GetTextureMatrix(float* out, const float* base) const {
    float a[4][4], b[4][4], r[4][4], s[4][4];
    ShadowLoad(a, base);
    ShadowLoad(b, m_lightView);
    vqd::MulMatrixAffine(r, a, b);
    ShadowLoad(b, m_lightProjection);
    vqd::MulMatrixAffine(s, r, b);
    // Maps x and y from -1..1 to 0..1 with y flipped, and leaves depth alone. For a fitted x range
    // of -10 to 30, a light-space x of 0 projects to -0.5 and lands at 0.25, a quarter of the way
    // across.
    static const float kBias[4][4] = {{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j) {
            float v = 0.0f;
            for (int32_t k = 0; k < 4; ++k) v += s[i][k] * kBias[k][j];
            out[4 * i + j] = v;
        }
    return 1.0f;
}

// Uses the inverse of the current view as base, so the result takes camera-space positions to
// shadow texture coordinates. The inverse is the transposed rotation with the translation rotated
// back, which holds only for a view without scaling.
float MGShooting2ShadowMngr::GetTextureMatrix(float* out) const {
    float base[16] = {};
    if (const vqd::render_context* ctx = vqd::gs_current_render_context()) {
        const auto& V = ctx->transform.view.m;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c) base[4 * r + c] = V[c][r];
        for (int32_t c = 0; c < 3; ++c) base[12 + c] = -(V[3][0] * V[c][0] + V[3][1] * V[c][1] + V[3][2] * V[c][2]);
    } else {
        // With no context the base is the identity, and the matrix then expects world-space
        // positions.
        base[0] = base[5] = base[10] = 1.0f;
    }
    base[15] = 1.0f;
    return GetTextureMatrix(out, base);
}

void MGShooting2ShadowMngr::SetDrawState() {
    effect_draw::SetDepthMode(3);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(0);
    CShadowMap::ApplyDepthState();
}

void DrawModelShadow(const vqd::cgs_model* model, const float* matrix) {
    if (model == nullptr || matrix == nullptr) return;
    // The node hierarchy is walked under the matrix pushed on the thread's stack, which is popped again.
    const auto* base = reinterpret_cast<const float(*)[4]>(matrix);
    // If no posed nodes come back, nothing is drawn.
    if (const auto* nodes = EffectPoseModelNodes(model, base)) DrawModelMeshes(model, nodes);
}

}  // namespace MGShooting
