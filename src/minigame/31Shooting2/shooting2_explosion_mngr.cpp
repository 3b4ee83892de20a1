/*
 * Culls the listed puffs against the current view and draws the marked ones as view-space quads in
 * batches. Cull has to run first in a frame: it sets the puffs' visible flags and their total, and
 * the drawing, the bounds and the shadow caster rely on both until the next Cull. The scene pass
 * and the shadow pass share DrawBatches and differ in shader, depth mode and quad scale.
 */
#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"

#include <algorithm>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_smoke_body.h"
#include "src/minigame/31Shooting2/shooting2_explosion.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/scene/culling.h"

namespace MGShooting {

namespace {
constexpr const char* kExplosionShadowEffect = "fx_mgstg2_smoke_shadow";
constexpr uint32_t kExplosionDepthTest = 1;
constexpr uint32_t kExplosionNoDepth = 3;
// The largest finite float, so the first visible puff replaces both ends of the box in GetBounds.
constexpr float kExplosionFarBox = 3.4028235e38f;

// Copies the render context's view into 16 floats, row by row; without a context the result is the
// identity.
void ExplosionCurrentView(float* view) {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            view[4 * r + c] = ctx != nullptr ? ctx->transform.view.m[r][c] : (r == c ? 1.0f : 0.0f);
}
// A batch that ran out of puffs (the list ended before the count of the last cull) draws only the
// vertices written; with none it records no draw at all.
void ExplosionTrimBatch(uint32_t vertices) {
    vqd::render_context* ctx = vqd::gs_current_render_context();
    // The count can shrink but not grow: a batch opened for 40 vertices with 8 quads written is
    // cut to 32, while a full one is left as it is.
    if (ctx == nullptr || ctx->up_vertices == nullptr || vertices >= ctx->up_count) return;
    ctx->up_count = vertices;
    if (vertices == 0) ctx->up_vertices = nullptr, ctx->up_stride = 0;
}
}  // namespace

void MGShooting2ExplosionMngr::Append(ShootingObjRing<MGShooting2Explosion>& link) {
    // The walk starts at the list head itself, so an empty list needs no special case: the first
    // puff's prev is then m_list. Adding at the tail keeps the oldest puff first.
    ShootingObjRing<MGShooting2Explosion>* last = &m_list;
    while (last->next != nullptr) last = last->next;
    link.prev = last;
    link.next = nullptr;
    last->next = &link;
}

void MGShooting2ExplosionMngr::Cull() {
    float view[16];
    ExplosionCurrentView(view);
    int32_t count = 0;
    for (MGShooting2Explosion* e = First(); e != nullptr; e = e->Next()) {
        const ShootingVec4& p = e->m_position;
        float q[3];
        // Row-vector transform with the translation in elements 12 to 14; the point's w is taken
        // as 1.
        for (int32_t i = 0; i < 3; ++i) q[i] = p.x * view[i] + p.y * view[4 + i] + p.z * view[8 + i] + view[12 + i];
        // Without a culling object every puff counts as in view, and the occlusion test alone
        // decides.
        const bool inView = g_pCullingFOV == nullptr || g_pCullingFOV->IsViewSphereVisible(nullptr, q, e->m_size) != 0;
        e->m_visible = inView && OcclusionTestSphere(q, e->m_size) != 0 ? 1 : 0;
        count += e->m_visible;
    }
    m_visibleCount = count;
}

void MGShooting2ExplosionMngr::Draw() { DrawBatches(kShootingSmokeEffect, kExplosionDepthTest, 1.0f); }

void MGShooting2ExplosionMngr::DrawShadow() { DrawBatches(kExplosionShadowEffect, kExplosionNoDepth, kShadowScale); }

void MGShooting2ExplosionMngr::DrawBatches(const char* effect, uint32_t depthMode, float scale) {
    float view[16];
    ExplosionCurrentView(view);
    if (m_visibleCount == 0) return;
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    effect_draw::SetShaderPair(effect);
    effect_draw::SetTexture(0, res != nullptr ? res->GetWaterMapId() : -1);
    effect_draw::SetDepthMode(depthMode);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // If the push fails, the local copy in view restores the matrix at the end, so either way the
    // caller gets its view back.
    const bool pushed = stack != nullptr && stack->push();
    if (pushed) stack->load(view);
    // The corners are written in view space.
    vqd::gs_set_world_default();
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_view_matrix(kIdentity);
    MGShooting2Explosion* e = First();
    // n counts down inside the body: 300 visible puffs give batches of 128, 128 and 44.
    for (int32_t n = m_visibleCount; n > 0;) {
        const int32_t b = std::min(n, kBatchQuads);
        n -= b;
        auto* out = static_cast<MGShootingSmokeVertex*>(vqd::gs_begin_quads(uint32_t(4 * b), sizeof(MGShootingSmokeVertex)));
        // A batch that cannot be opened uses up its share of n but leaves e in place. The next
        // batch takes the same puffs, and the ones at the end of the list go undrawn this time.
        if (out == nullptr) continue;
        // The batch stops at the list's end and closes with the quads written.
        int32_t written = 0;
        // e carries over from batch to batch, so a puff is written once at most. Testing written
        // first keeps a full batch from stepping past the next puff.
        for (; e != nullptr && written < b; e = e->Next()) {
            if (e->m_visible == 0) continue;
            e->WriteQuad(view, out + 4 * written, scale, true);
            ++written;
        }
        ExplosionTrimBatch(uint32_t(4 * written));
        vqd::gs_end_quads();
    }
    if (pushed) {
        vqd::gs_set_view_from_stack();
        stack->pop();
    } else {
        vqd::gs_set_view_matrix(view);
    }
}

void MGShooting2ExplosionMngr::GetBounds(float* min, float* max, const float* m) const {
    for (int32_t i = 0; i < 3; ++i) min[i] = kExplosionFarBox, max[i] = -kExplosionFarBox;
    min[3] = max[3] = 0.0f;
    for (const MGShooting2Explosion* e = First(); e != nullptr; e = e->Next()) {
        if (e->m_visible == 0) continue;
        const ShootingVec4& p = e->m_position;
        for (int32_t i = 0; i < 3; ++i) {
            // The box encloses the puffs' centres; m_size is not added.
            const float q = p.x * m[i] + p.y * m[4 + i] + p.z * m[8 + i] + m[12 + i];
            min[i] = std::min(min[i], q);
            max[i] = std::max(max[i], q);
        }
    }
}

}  // namespace MGShooting
