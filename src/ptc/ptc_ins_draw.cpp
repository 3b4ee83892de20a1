// The pass draws of an instance: which bodies and which emitter class each place draws, the common
// per-instance sequence (spawn histories and trails in the main pass, the cut-in bracket, the body matrix
// on the stack, fades and depth shifts), the instance's own draw nodes and the placement from effect-file
// elements.
#include <cmath>
#include <cstring>

#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/gs_render.h"
#include "src/action/cutin_view_filter.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_waterface.h"
#include "src/entity/entity_registry.h"
#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_ins.h"
#include "src/ptc/ptc_manager.h"
#include "src/render_target/render_target.h"
#include "src/stage/stage_wind.h"
#include "src/util/collision_query.h"

namespace {

// Layer mask and vertical reach of the downward query in GroundBelow.
constexpr uint32_t kPtcGroundMask = 8;
constexpr float kPtcGroundLift = 0.1f;
constexpr float kPtcGroundDrop = 10.0f;

// Computes a times b for row vectors, so a acts first and b second. The product is built in a
// local array, which lets out be the same array as a or b; DrawPass relies on this when it
// multiplies m in place.
void PtcMulRows(float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

// Main, Entity and Late have no case of their own and all draw the Normal class. What separates
// those three is the choice of instances and bodies made in DrawPass.
PtcEmitClass PtcPassClass(PtcPass pass) {
    switch (pass) {
    case PtcPass::WaterMaskA: return PtcEmitClass::WaterMaskA;
    case PtcPass::WaterMaskB: return PtcEmitClass::WaterMaskB;
    case PtcPass::Glare: return PtcEmitClass::Glare;
    case PtcPass::Refraction: return PtcEmitClass::Refraction;
    default: return PtcEmitClass::Normal;
    }
}

// Returns null when the action is not registered, is of another type or has no current camera, so
// callers need one null check only.
const CCameraBase* PtcCurrentCamera() {
    const auto* cameras = dynamic_cast<const CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    return cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
}

}  // namespace

// Returns the key of the binding it replaces, for PtcRestoreBinding. All bits set stands for no
// current context, and must stay distinct from a real key.
uint64_t PtcBindOwnTarget(int32_t texture) {
    const vqd::render_context* c = vqd::gs_current_render_context();
    const uint64_t previous = c != nullptr ? c->bound_target_key : ~uint64_t{0};
    vqd::gs_bind_render_target(texture, 0);
    return previous;
}

// Undoes PtcBindOwnTarget. The key holds the first bind argument in its upper 32 bits and the
// second in its lower 32; a key of 0x0000000500000002 binds (5, 2).
void PtcRestoreBinding(uint64_t binding) {
    // A context that had bound nothing draws to the back buffer (target 0).
    if (binding == ~uint64_t{0})
        vqd::gs_bind_render_target(0, 0);
    else
        vqd::gs_bind_render_target(int32_t(binding >> 32), int32_t(binding & 0xFFFFFFFFu));
}

// Gives an emitter exactly one class, so it draws in one kind of pass even when several flags are
// set. The order of the tests is the priority: glare together with refraction yields Glare.
// Offscreen and composite-scene count as Refraction only when both are set.
PtcEmitClass PtcClassOf(uint32_t f) {
    if (f & kPtcEmitWaterMaskA) return PtcEmitClass::WaterMaskA;
    if (f & kPtcEmitWaterMaskB) return PtcEmitClass::WaterMaskB;
    if (f & kPtcEmitGlare) return PtcEmitClass::Glare;
    if ((f & kPtcEmitRefraction) != 0 ||
        (f & (kPtcEmitOffscreen | kPtcEmitCompositeScene)) == (kPtcEmitOffscreen | kPtcEmitCompositeScene))
        return PtcEmitClass::Refraction;
    return PtcEmitClass::Normal;
}

// The force flag wins over the never flag, and both win over the bodies. Without either, a single
// body marked for the late pass makes the whole instance late.
bool CPtcIns::IsLate() const {
    if (m_insFlags & kPtcInsForceLate) return true;
    if (m_insFlags & kPtcInsNeverLate) return false;
    for (int32_t i = 0; i < m_bodyCount; ++i)
        if (m_bodies[i] != nullptr && (m_bodies[i]->flags & kPtcBodyLatePass) != 0) return true;
    return false;
}

void CPtcIns::ComputeFades(const float cameraPosition[3]) {
    for (int32_t b = 0; b < m_bodyCount; ++b) m_fade[b] = ComputeFade(b, cameraPosition);
}

// Redirects drawing to the cut-in texture with the cut-in's own matrices, after saving the current
// view, projection and target. The saved target also marks the bracket as open: EndCutinBracket
// does nothing while it is kPtcNoTarget. It has no effect on an instance that is no cut-in or has
// no texture.
void CPtcIns::BeginCutinBracket(bool clear) {
    if (!IsCutin() || m_cutinTexture == nullptr) return;
    if (vqd::render_context* c = vqd::gs_current_render_context()) {
        std::memcpy(m_savedView, c->transform.view.m, sizeof m_savedView);
        std::memcpy(m_savedProjection, c->transform.projection.m, sizeof m_savedProjection);
    }
    // The cut-in texture is no entry of the render-target table: it is bound by its own texture id, and
    // whatever was bound comes back afterwards.
    m_savedTarget = CRenderTarget::GetCurrent();
    m_savedBinding = PtcBindOwnTarget(m_cutinTexture->m_colourId);
    // Only the main pass asks for the clear; the other passes add to what the texture already
    // holds.
    if (clear) vqd::gs_clear(1 | 2 | 4, 0);
    vqd::gs_set_blend_mode(1);
    vqd::gs_set_view_matrix(m_cutinView);
    vqd::gs_set_projection_matrix(m_cutinProjection);
}

void CPtcIns::EndCutinBracket() {
    if (m_savedTarget == kPtcNoTarget) return;
    PtcRestoreBinding(m_savedBinding);
    m_savedTarget = kPtcNoTarget;
    vqd::gs_set_view_matrix(m_savedView);
    vqd::gs_set_projection_matrix(m_savedProjection);
}

// Draws the emitters of one body that belong to emitClass, and tells whether at least one got past
// culling. DrawPass must have set the world matrix, fade and body index first. A missing or
// suppressed body draws nothing.
bool CPtcIns::DrawBodyClass(int32_t b, PtcEmitClass emitClass, PtcViewParams* view) {
    CPtcBody* body = GetBody(b);
    if (body == nullptr || view == nullptr || body->IsSuppressed()) return false;
    // The sum with the phase offset is formed in double and truncated once at the end, and both
    // times take the same offset, so their difference remains the step of the local time.
    view->currentTime = PtcTruncate(double(m_localTime[b]) + body->phaseOffset);
    view->previousTime = PtcTruncate(double(m_previousLocalTime[b]) + body->phaseOffset);
    bool drew = false;
    for (int32_t e = 0; e < body->emitterCount; ++e) {
        CPtcEmit* emitter = body->emitters[e];
        if (PtcClassOf(emitter->flags) != emitClass) continue;
        // The flag on the instance or on the body is enough to skip the box test for the emitter.
        const bool unculled = (m_insFlags & kPtcInsNeverCulled) != 0 || (body->flags & kPtcBodyNeverCulled) != 0;
        if (!unculled && !emitter->IsBoxVisible(m_world)) continue;
        emitter->Draw(e, this, body, view);
        m_insFlags |= kPtcInsDrawnNow;
        drew = true;
    }
    return drew;
}

// Runs one pass for this instance. State passes between the calls: the main pass refreshes fades,
// depth shifts and suppression and clears the drawn flag, the passes after it reuse these and set
// the flag, and the late pass copies it to kPtcInsDrawnLast. The main pass therefore has to come
// first and the late pass last.
void CPtcIns::DrawPass(PtcPass pass, PtcViewParams* view) {
    const bool main = pass == PtcPass::Main;
    const bool late = pass == PtcPass::Late;
    // Every way out goes through here, so the late pass ends a skipped advance even when the
    // instance is hidden or draws nothing.
    const auto finish = [&] {
        if (late) m_insFlags &= ~kPtcInsSkipAdvance;
    };
    if (view == nullptr || !AreBodiesLoaded()) return finish();
    if (main) {
        // Hidden and finished instances keep their histories and trails moving, so they show no jump later.
        for (int32_t b = 0; b < m_bodyCount; ++b) UpdateSpawnHistory(b, *view);
        // Stage-wind trails follow the stage's wind: its direction and its strength at the effect.
        const float* windDirection = g_pStageWind != nullptr ? g_pStageWind->GetDirection() : nullptr;
        const float at[3] = {m_world[12], m_world[13], m_world[14]};
        const float windStrength = g_pStageWind != nullptr ? g_pStageWind->power.GetSwayAt(at) : 0.0f;
        for (int32_t b = 0; b < m_bodyCount; ++b)
            if (m_bodies[b]->flags & (kPtcBodyOwnWind | kPtcBodyStageWind)) UpdateTrails(b, windDirection, windStrength);
    }
    if ((m_insFlags & (kPtcInsHidden | kPtcInsFinished)) != 0) return finish();
    // The entity node leaves late instances to the late draw, which draws only those; the late draw still
    // keeps every instance's drawn-this-frame answer for the next frame.
    if (pass == PtcPass::Entity && IsLate()) return finish();
    if (late && !IsLate()) {
        m_insFlags = (m_insFlags & ~kPtcInsDrawnLast) | ((m_insFlags & kPtcInsDrawnNow) != 0 ? kPtcInsDrawnLast : 0u);
        return finish();
    }

    // Opened after the last early return, so each opened bracket reaches EndCutinBracket at the
    // bottom.
    BeginCutinBracket(main);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // Remembers whether the push worked. Without a stack, or when the push fails, the matrices are
    // set directly and nothing is popped.
    const bool pushed = stack != nullptr && stack->top != nullptr && stack->push();
    if (main) {
        // Cleared once here, so the flag gathers the draws of all later passes until the late pass
        // reads it.
        m_insFlags &= ~kPtcInsDrawnNow;
        const CCameraBase* camera = PtcCurrentCamera();
        if (camera != nullptr) {
            float vp[16];
            // View first, then projection, in keeping with row vectors.
            PtcMulRows(vp, camera->m_view, camera->m_projection);
            float forward[3] = {camera->m_target[0] - camera->m_eye[0], camera->m_target[1] - camera->m_eye[1],
                                camera->m_target[2] - camera->m_eye[2]};
            const float n = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
            // An eye that coincides with its target leaves a zero vector instead of dividing by
            // zero.
            if (n > 0.0f)
                for (float& f : forward) f /= n;
            ComputeDepthShifts(reinterpret_cast<const float(*)[4]>(vp), forward);
        } else {
            ComputeDepthShifts(nullptr, nullptr);
        }
    }
    // The view parameters come from the caller and may still carry the bits of an earlier draw, so
    // both are cleared before this instance sets its own.
    view->flags &= ~(kPtcViewInstanceOverride | kPtcViewStopping);
    if (IsStopping()) view->flags |= kPtcViewStopping;
    if (m_insFlags & kPtcInsOverride) {
        view->flags |= kPtcViewInstanceOverride;
        view->instanceOverride[0] = m_override[0];
        view->instanceOverride[1] = m_override[1];
    }
    std::memcpy(view->colour, m_insColour, sizeof view->colour);
    view->lightSample = GetLightSample();
    view->lightSampleCount = m_lightSampleCount;

    const PtcEmitClass emitClass = PtcPassClass(pass);
    bool maskDrawn = false;
    for (int32_t b = 0; b < m_bodyCount; ++b) {
        CPtcBody* body = m_bodies[b];
        // A body waits until its raw time reaches its delay: with a delay of 30 it is skipped at
        // 29 and drawn at 30. The test precedes the fade update, so a waiting body keeps its old
        // fade.
        if (m_rawTime[b] < m_startDelay[b]) continue;
        // The main pass draws the bodies marked for it, the entity node the others; the rest draw all. The
        // main pass still fades and screens every body: the other draws of the frame reuse what it found.
        const bool mainBody = (body->flags & kPtcBodyMainPass) != 0;
        if (main) {
            m_fade[b] = ComputeFade(b, view->cameraPosition);
            body->UpdateSuppression();
        }
        if (main && !mainBody) continue;
        if (pass == PtcPass::Entity && mainBody) continue;
        view->bodyIndex = b;
        view->fade = m_fade[b];
        float m[16];
        // A vertex goes through the body's own matrix, then this instance's matrix for that body,
        // then the world placement. Swapping the factors would change the result.
        PtcMulRows(m, body->bodyMatrix, m_bodyMatrix[b]);
        PtcMulRows(m, m, m_world);
        if (pushed) {
            stack->load(m);
            vqd::gs_set_world_from_stack();
        } else {
            vqd::gs_set_world_matrix(m);
        }
        ComputeBodyScale(b, view);
        const bool shifted = m_depthShift[b] != 0.0f;
        // The bias is global render state, so it is set back to zero after the body and cannot
        // shift the next one.
        if (shifted) vqd::gs_set_depth_bias(m_depthShift[b], 0.0f);
        const bool drew = DrawBodyClass(b, emitClass, view);
        // Counts only masks really drawn; if culling drops every mask emitter, the water surface
        // is not told of a mask.
        maskDrawn = maskDrawn || (drew && (emitClass == PtcEmitClass::WaterMaskA || emitClass == PtcEmitClass::WaterMaskB));
        if (shifted) vqd::gs_set_depth_bias(0.0f, 0.0f);
    }
    if (maskDrawn)
        if (EffectWaterface* water = EffectWaterface::GetInstance()) water->maskDrawn = 1;
    if (late) m_insFlags = (m_insFlags & ~kPtcInsDrawnLast) | ((m_insFlags & kPtcInsDrawnNow) != 0 ? kPtcInsDrawnLast : 0u);
    if (pushed) stack->pop();
    EndCutinBracket();
    finish();
}

// ---- the instance's own nodes

int32_t CPtcIns::CPtcInsGeometry::IsVisible(int32_t cameraIndex) {
    const CActionPtcMan* manager = GetPtcManager();
    if (m_instance == nullptr || manager == nullptr || !manager->IsGroupShown(m_instance)) return 0;
    float depth = kPtcFarSortDepth;
    // Far-sorted instances keep the constant depth. Others use the view-space z of their origin,
    // the row vector times the third view column: with an unrotated view, v[14] = 3 and an origin
    // at z = 4 the depth is 7. Without a camera it is 0.
    if (!m_instance->IsFarSorted()) {
        depth = 0.0f;
        if (const CCameraBase* camera = PtcCurrentCamera()) {
            const float* w = m_instance->GetWorldMatrix();
            const float* v = camera->m_view;
            depth = w[12] * v[2] + w[13] * v[6] + w[14] * v[10] + v[14];
        }
    }
    WriteDrawNodeDepth(cameraIndex, depth);
    return 1;
}

void CPtcIns::CPtcInsRender::Register() { Setup(GetEntityRegistryAction(), GetGeometry(), kPtcInsRenderPassMask, 1); }

void CPtcIns::CPtcInsRender::DrawBody() {
    if (m_instance == nullptr) return;
    // Only the combination of both flags stops the draw here; an instance with just one of them
    // still draws.
    if ((m_instance->m_insFlags & (kPtcInsCutin | kPtcInsUpdatesInPause)) == (kPtcInsCutin | kPtcInsUpdatesInPause)) return;
    CActionPtcMan* manager = GetPtcManager();
    if (manager == nullptr) return;
    vqd::gs_set_blend_mode(1);
    m_instance->DrawEntity(manager->GetViewParamsForDraw());
}

void CPtcIns::CPtcInsRenderCutin::DrawBody() {
    if (!CutinViewFilterPasses(m_viewTag)) return;
    CPtcInsRender::DrawBody();
}

// Replaces the instance's present nodes by a single one that draws only when the view filter
// accepts viewTag. Renderers go before geometries because a renderer refers to its geometry, and
// Register comes last because it hands that geometry on.
void CPtcIns::AddCutinRenderNode(uint32_t viewTag) {
    DestroyRenderers();
    DestroyGeometries();
    auto* g = new CPtcInsGeometry(this);
    AddGeometry(g);
    auto* r = new CPtcInsRenderCutin(this, g, viewTag);
    AddRenderer(r);
    r->Register();
}

// ---- placement from effect-file elements

bool CPtcIns::GroundBelow(const float p[3], float hit[3]) {
    // The segment starts slightly above the point so that a point resting on the ground still
    // finds it. For a height of 5 it runs from 5.1 down to -4.9.
    const Brix::vec4 from{p[0], p[1] + kPtcGroundLift, p[2], 1.0f};
    const Brix::vec4 to{p[0], p[1] + kPtcGroundLift - kPtcGroundDrop, p[2], 1.0f};
    uint8_t flag = 0;
    const Brix::vec4 at = CheckLineCollision(&flag, from, to, kPtcGroundMask, nullptr);
    // On a miss hit stays unwritten, so callers read it only after true.
    if (flag == 0) return false;
    hit[0] = at.x;
    hit[1] = at.y;
    hit[2] = at.z;
    return true;
}

namespace {
const float kPtcIdentityRows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The stack top, or the identity without a stack.
void PtcStackTop(float out[16]) {
    const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    std::memcpy(out, stack != nullptr && stack->top != nullptr ? stack->top : kPtcIdentityRows, 16 * sizeof(float));
}

// v (w = 0) turned by the rotation rows of m.
void PtcTurn(float out[3], const float v[3], const float m[16]) {
    // out must not overlap v, since out[0] is written before v[0] is read for the next component.
    for (int k = 0; k < 3; ++k) out[k] = v[0] * m[k] + v[1] * m[4 + k] + v[2] * m[8 + k];
}

// The world rotation rows: the element's three rows times the rotation of m.
void PtcRotationFrom(float world[16], const PtcEffectElement& e, const float m[16]) {
    // Fills the three rotation rows only; the caller writes the translation row and the final 1.
    for (int r = 0; r < 3; ++r) {
        PtcTurn(&world[4 * r], e.rows[r], m);
        world[4 * r + 3] = 0.0f;
    }
}
}  // namespace

// Places the instance from the matrix on top of the stack. It also stores m_base and
// m_placementOffset, which FollowParent falls back on for whatever does not follow the parent, so
// it has to run before FollowParent. Cut-ins are left alone.
void CPtcIns::PlaceFromRecord(const PtcEffectElement& e) {
    if (IsCutin()) return;
    float current[16];
    PtcStackTop(current);
    float offset[3] = {e.offset[0], e.offset[1], e.offset[2]};
    // Turned while current still holds the stack's rotation; the step below may replace that
    // rotation by the identity, but the offset keeps its turn.
    if (e.flags & kPtcElemTurnOffset) PtcTurn(offset, e.offset, current);
    m_placementOffset[0] = offset[0];
    m_placementOffset[1] = offset[1];
    m_placementOffset[2] = offset[2];
    m_placementOffset[3] = 0.0f;
    SetScale(e.scale[0], e.scale[1], e.scale[2]);
    // Without the flag only the translation of the stack top survives, and the element's own rows
    // alone orient the instance.
    if ((e.flags & kPtcElemKeepRotation) == 0) {
        float t[3] = {current[12], current[13], current[14]};
        std::memcpy(current, kPtcIdentityRows, sizeof current);
        current[12] = t[0];
        current[13] = t[1];
        current[14] = t[2];
    }
    std::memcpy(m_base, current, sizeof m_base);
    PtcRotationFrom(m_world, e, current);
    m_world[12] = current[12] + offset[0];
    m_world[13] = current[13] + offset[1];
    m_world[14] = current[14] + offset[2];
    m_world[15] = 1.0f;
    if (e.flags & kPtcElemFixedHeight) {
        m_world[13] = e.height;
    } else if (e.flags & kPtcElemSnapGround) {
        float hit[3];
        const float p[3] = {m_world[12], m_world[13], m_world[14]};
        // A hit replaces the whole position, and the element's height is added on top: ground at 2
        // with a height of 0.5 gives 2.5. A miss leaves the position as placed.
        if (GroundBelow(p, hit)) {
            m_world[12] = hit[0];
            m_world[13] = hit[1] + e.height;
            m_world[14] = hit[2];
            // Kept only for instances whose position does not follow the parent; FollowParent
            // reuses this height rather than searching again. The element's height is already in
            // it.
            if ((e.flags & kPtcElemFollowPosition) == 0) {
                m_rememberedGroundHeight = m_world[13];
                m_hasGroundHeight = true;
            }
        }
    }
    Refresh(true);
    // Holds until the late pass or a FollowParent call clears it.
    m_insFlags |= kPtcInsSkipAdvance;
}

// Rebuilds the world matrix from the present stack top, taking rotation and position from the
// parent or from the stored placement as the flags say. The offset is worked out before the
// parent's rows are replaced, so it uses the parent's current rotation even if the instance does
// not follow that rotation.
void CPtcIns::FollowParent(const PtcEffectElement& e) {
    if (IsCutin()) return;
    float parent[16];
    PtcStackTop(parent);
    const uint32_t f = e.flags;
    float offset[3] = {e.offset[0], e.offset[1], e.offset[2]};
    // The two flags together have a meaning of their own: the element's offset is ignored and the
    // instance sits at distance along the parent's third row. A distance of 2 with the row (0, 0,
    // 1) gives (0, 0, 2). The row is not normalised, so a scaled parent stretches the distance.
    if ((f & (kPtcElemNegateOffset | kPtcElemAlongZ)) == (kPtcElemNegateOffset | kPtcElemAlongZ)) {
        for (int k = 0; k < 3; ++k) offset[k] = e.distance * parent[8 + k];
    } else {
        if (f & kPtcElemNegateOffset)
            for (float& c : offset) c = -c;
        if (f & kPtcElemTurnOffset) {
            // PtcTurn cannot work in place, hence the copy.
            const float o[3] = {offset[0], offset[1], offset[2]};
            PtcTurn(offset, o, parent);
        }
    }
    if ((f & (kPtcElemNegateOffset | kPtcElemFollowPosition)) == 0) {
        // Only the rotation follows the parent.
        parent[12] = m_base[12];
        parent[13] = m_base[13];
        parent[14] = m_base[14];
        // The stored offset was already turned at placement if the element asked for it, so it is
        // taken as it is.
        for (int k = 0; k < 3; ++k) offset[k] = m_placementOffset[k];
    }
    // Restores the three rotation rows and leaves the translation row, so the position chosen
    // above stays.
    if ((f & kPtcElemFollowRotation) == 0)
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) parent[4 * r + k] = m_base[4 * r + k];
    PtcRotationFrom(m_world, e, parent);
    m_world[12] = parent[12] + offset[0];
    m_world[13] = parent[13] + offset[1];
    m_world[14] = parent[14] + offset[2];
    m_world[15] = 1.0f;
    if (f & kPtcElemFixedHeight) {
        m_world[13] = e.height;
    } else if (f & kPtcElemSnapGround) {
        // A moving instance searches the ground anew on each call, and keeps its computed height
        // when nothing is hit.
        if (f & kPtcElemFollowPosition) {
            float hit[3];
            const float p[3] = {m_world[12], m_world[13], m_world[14]};
            if (GroundBelow(p, hit)) {
                m_world[12] = hit[0];
                m_world[13] = hit[1] + e.height;
                m_world[14] = hit[2];
            }
        } else if (m_hasGroundHeight) {
            // Only a ground the placement found gives a height to keep.
            m_world[13] = m_rememberedGroundHeight;
        }
    }
    Refresh(true);
    m_insFlags &= ~kPtcInsSkipAdvance;
}
