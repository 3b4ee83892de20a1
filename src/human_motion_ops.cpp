// What a human asks of its motion directly: the head look's stiffness and release, starting a pending motion
// at once (one human or every active one), and the pose of a drawn human evaluated and finished; the
// placement it gives effect players, its sounds, and whether the camera looks through the player's eyes.
#include <cmath>
#include <cstring>

#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/cloth_human.h"
#include "src/effect/effect_play.h"
#include "src/effect/human_aura_effect.h"
#include "src/effect/human_particle_generators.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/ptc/ptc_manager.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/sound_category.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/path_search.h"

namespace {
namespace human_motion_ops {

constexpr int32_t kHeadLook = 1;  // the motion's look solvers: 0 chest, 1 head

Motion::ILookSolver* HeadLook(Motion::HumanMotion* motion) {
    return motion != nullptr ? motion->lookSolvers[kHeadLook] : nullptr;
}

// The test compares bytes and has no tolerance: it asks whether a field was written since the last
// sync, so even a change from 0.0 to -0.0 counts as a write.
bool SameVec(const EntityVec4& a, const EntityVec4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

EntityVec4 MotionPosition(const Motion::HumanMotion* motion) {
    float p[4];
    motion->GetPosition(p);
    return EntityVec4{p[0], p[1], p[2], p[3]};
}

// Keeps the low 16 bits, so a heading reads from 0 to 65535: a stored -16384 comes back as 49152.
int32_t MotionHeading(const Motion::HumanMotion* motion) { return motion->transform.heading & 0xFFFF; }

void ToFloats(const EntityVec4& v, float out[4]) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}

// Whether the motion holds the human's placement; until then the entity's own fields do.
bool MotionPlaces(const Human& human) { return human.m_motion != nullptr && human.m_placementMirrored; }

// Hands a position to the motion: a direct write of the entity fields reaches the motion first, and the
// fields take the motion's placement after the move.
template <class Move>
void MoveMotionTo(Human& human, const EntityVec4& position, Move move) {
    // Without this first sync, a field written directly would still differ from its mirror at the
    // closing sync, which would then push that old value into the motion and undo the move. A
    // pending heading is handed over here too.
    human.SyncPlacement();
    float p[4];
    ToFloats(position, p);
    move(*human.m_motion, p);
    // The fields take what the motion reports, which need not be the point that was asked for.
    human.SyncPlacement();
}

}  // namespace human_motion_ops
}  // namespace

void Human::SetHeadLookStiffness(int32_t kind, float x) {
    if (m_motion != nullptr) m_motion->SetLookRate(kind, x);
}

// Only the head's solver is released; the chest's, at index 0, is left as it is.
void Human::ReleaseHeadLook() {
    if (Motion::ILookSolver* head = human_motion_ops::HeadLook(m_motion)) head->Release();
}

// A pendingId of 0 means no motion is waiting, but the blend is reset either way, and the fade
// goes to 1 even for a human without a motion.
void Human::ApplyMotionNow() {
    if (m_motion != nullptr) {
        if (m_motion->pendingId != 0) m_motion->ApplyNow();
        m_motion->ResetBlend();
    }
    m_fade = 1.0f;
}

void ApplyAllHumanMotions() {
    if (g_pEntityManager == nullptr) return;
    // The count is read again on each pass, so the index stays within the list if ApplyMotionNow
    // changes its length.
    for (uint64_t i = 0; i < g_pEntityManager->UpdateCount(); ++i) {
        Entity* e = g_pEntityManager->UpdateAt(i);
        if (e == nullptr || (e->GetFlags() & kEntityFlagActive) == 0) continue;
        if (auto* human = dynamic_cast<Human*>(e)) human->ApplyMotionNow();
    }
}

void Human::ShowClothForFirstPose() {
    if (m_motion == nullptr || !IsDrawnInAnyPass()) return;
    // A pose not yet evaluated in this frame shows the cloth: it stays simulated while the draw reloads.
    if ((m_motion->frameFlags & Motion::kFrameEvaluated) == 0 && m_humanDraw != nullptr &&
        m_humanDraw->m_cloth != nullptr)
        m_humanDraw->m_cloth->m_state = kClothSetShown;
}

void Human::FinishPoseForDraw() {
    if (m_motion == nullptr || !IsDrawnInAnyPass()) return;
    // Has to come before EvaluatePose: it acts only while this frame's evaluated flag is clear,
    // and evaluating the pose is what that flag records.
    ShowClothForFirstPose();
    m_motion->EvaluatePose(0);
    m_motion->FinishFrame();
}

// Not a pure read: GetAngle syncs the placement, so a position or angle written directly to the
// fields reaches the motion here. The world matrix and the root point are asked for before that
// call.
void Human::FillEffectPlacement(EffectPlacement* record) {
    if (record == nullptr) return;
    GetWorldMatrix(record->world);
    GetRootPosition(record->root);
    record->heading = GetAngle();
    record->kind = 3;
    record->id = 0xFFFF;
    record->values[0] = 100;
    record->values[1] = 100;
    // Combined with or, so flag bits already in the record survive; the caller must have given
    // flags a known value first.
    record->flags |= kEffectPlacementHuman;
}

bool IsFirstPersonCamera() {
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    return camera != nullptr && camera->GetKind() == kCameraKindFirstPerson;
}

int32_t Human::PlaySound(uint32_t cue) {
    snd_cue::Emitter emitter{};
    GetRootPosition(emitter.position);
    return snd_cue::PlayWithEmitter(cue, &emitter, nullptr, 0, kSoundCategoryAuto);
}

// Plays the particle at the matrix on top of this thread's stack, not at the human's own position,
// so the caller must have the wanted matrix in place. Only its position and heading are kept; tilt
// and scale are dropped.
void Human::EmitParticleUpright(uint32_t particle, int32_t parameter) {
    (void)parameter;
    CActionPtcMan* particles = GetPtcManager();
    const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (particles == nullptr || stack == nullptr || stack->top == nullptr) return;
    const float* m = stack->top;
    // The forward row is flattened onto the ground and brought to length 1: (3, 2, 4) loses its y,
    // has length 5 and becomes (0.6, 0, 0.8), which makes the right row (0.8, 0, -0.6).
    float fx = m[8], fz = m[10];
    const float length = std::sqrt(fx * fx + fz * fz);
    // A forward row pointing straight up or down has no heading and would mean dividing by almost
    // zero, so +z is used and the result has no rotation.
    if (length > 1e-6f) {
        fx /= length;
        fz /= length;
    } else {
        fx = 0.0f;
        fz = 1.0f;
    }
    // Rows: right = up x forward, up, forward, then the matrix's own position.
    const float upright[16] = {fz, 0, -fx, 0, 0, 1, 0, 0, fx, 0, fz, 0, m[12], m[13], m[14], 1};
    if (CPtcInstance* instance = particles->Play(particle, this)) instance->SetMatrix(upright);
}

// ---- placement

void Human::SyncPlacement() {
    // The mirrors hold what fields and motion agreed on at the last sync. A field that differs
    // from its mirror was written directly and wins; otherwise the motion wins. With the mirror's
    // x at 10 and the motion walked on to 12, a field still at 10 becomes 12, but a field set to
    // 50 is sent to the motion.
    if (!human_motion_ops::MotionPlaces(*this)) return;
    using namespace human_motion_ops;
    if (!SameVec(m_position, m_placementMirror)) {
        float p[4];
        ToFloats(m_position, p);
        m_motion->SetPosition(p);
    }
    // Position and heading are tested apart, so a direct turn does not pull the motion back to an
    // old position.
    if (m_angle != m_headingMirror) m_motion->SetHeading(m_angle);
    // Field and mirror are set from one reading, so they match bit for bit and the next sync sees
    // no write. An angle written as a negative number is within 0 to 65535 after this.
    m_position = m_placementMirror = MotionPosition(m_motion);
    m_angle = m_headingMirror = MotionHeading(m_motion);
}

// Reads the position without syncing, so it works on a const human: a field written directly is
// returned as it stands, otherwise the motion is asked, and the mirrors stay untouched.
EntityVec4 Human::CurrentPosition() const {
    if (!human_motion_ops::MotionPlaces(*this) || !human_motion_ops::SameVec(m_position, m_placementMirror))
        return m_position;
    return human_motion_ops::MotionPosition(m_motion);
}

int32_t Human::CurrentHeading() const {
    if (!human_motion_ops::MotionPlaces(*this) || m_angle != m_headingMirror) return m_angle;
    return human_motion_ops::MotionHeading(m_motion);
}

// True when a sync would have nothing to carry in either direction: no field was written directly,
// and the motion has not moved or turned since the mirrors were taken.
bool Human::PlacementSettled() const {
    using namespace human_motion_ops;
    if (!MotionPlaces(*this)) return true;
    return SameVec(m_position, m_placementMirror) && m_angle == m_headingMirror && SameVec(m_position, MotionPosition(m_motion)) &&
           m_angle == MotionHeading(m_motion);
}

EntityVec4* Human::GetPosition(EntityVec4* out) {
    SyncPlacement();
    *out = m_position;
    return out;
}

// The two extra arguments matter only while the entity holds the placement; once the motion does,
// they are dropped.
void Human::SetPosition(const EntityVec4& position, int64_t arg1, int64_t arg2) {
    if (!human_motion_ops::MotionPlaces(*this)) {
        Entity::SetPosition(position, arg1, arg2);
        return;
    }
    human_motion_ops::MoveMotionTo(*this, position, [](Motion::HumanMotion& m, const float* p) { m.SetPosition(p); });
}

// A jump, not a step: the motion is warped and its move vector zeroed, so earlier movement does
// not carry on from the new place. The particle and aura generators are reset whichever side holds
// the placement.
void Human::SetPositionEx(const EntityVec4& position, int64_t arg1, int64_t arg2) {
    if (!human_motion_ops::MotionPlaces(*this)) {
        Entity::SetPositionEx(position, arg1, arg2);
    } else {
        human_motion_ops::MoveMotionTo(*this, position, [](Motion::HumanMotion& m, const float* p) {
            m.Warp(p);
            const float still[4] = {};
            m.SetMoveVector(still);
        });
    }
    RefreshMotionState();
}

void Human::SetPositionRaw(const EntityVec4& position) {
    if (!human_motion_ops::MotionPlaces(*this)) {
        Entity::SetPositionRaw(position);
        return;
    }
    human_motion_ops::MoveMotionTo(*this, position,
                                   [](Motion::HumanMotion& m, const float* p) { m.SetPositionDirect(p); });
}

int32_t Human::GetAngle() {
    SyncPlacement();
    return m_angle;
}

void Human::SetAngle(int32_t angle) {
    if (!human_motion_ops::MotionPlaces(*this)) {
        Entity::SetAngle(angle);
        return;
    }
    // The same pair of syncs as in MoveMotionTo: a heading still waiting in m_angle would
    // otherwise be pushed by the closing sync and replace the new one.
    SyncPlacement();
    m_motion->SetHeading(angle);
    SyncPlacement();
}

void Human::GetRootPosition(float* out) const {
    // A position written straight into the entity fields has not reached the motion's bones yet.
    if (human_motion_ops::MotionPlaces(*this) && human_motion_ops::SameVec(m_position, m_placementMirror)) {
        const float* r = m_motion->GetRootPosition();
        out[0] = r[0], out[1] = r[1], out[2] = r[2], out[3] = 1.0f;
        return;
    }
    // Here w is copied from the field, while the motion's root is given a w of 1.
    human_motion_ops::ToFloats(m_position, out);
}

EntityVec4* Human::GetRootPoint(EntityVec4* out) {
    // Once the motion holds the placement, this makes the field match its mirror, so
    // GetRootPosition answers with the motion's root and not with the field.
    SyncPlacement();
    float p[4];
    GetRootPosition(p);
    *out = EntityVec4{p[0], p[1], p[2], p[3]};
    return out;
}

void Human::RefreshMotionState() {
    ResetHumanWaterfacePtcGen(this);
    ResetHumanGroundPtcGen(this);
    RestartHumanAura2Generators(this);
}

// ---- collision and paths

void Human::GetCollisionPoint(float out[4]) const {
    // Asks only for a motion, not for a mirrored placement, so the motion's collision position is
    // used even while the entity's fields still hold the placement.
    if (m_motion == nullptr) {
        const EntityVec4 at = CurrentPosition();
        out[0] = at.x, out[1] = at.y, out[2] = at.z, out[3] = 1.0f;
        return;
    }
    std::memcpy(out, m_motion->collision.Position(), sizeof(float[4]));
}

// After the call, read the position back and do not rely on the point passed in, since collision
// may leave the motion elsewhere.
void Human::MoveWithCollision(const EntityVec4& point) {
    if (!human_motion_ops::MotionPlaces(*this)) {
        Entity::SetPosition(point);
        return;
    }
    human_motion_ops::MoveMotionTo(*this, point,
                                   [](Motion::HumanMotion& m, const float* p) { m.SetPositionWithCollision(p); });
}

// Returns nonzero only when the navigator heads straight for the goal and that line is blocked. A
// 0 does not prove a clear way: the routed cases and the default return it without a line test.
int32_t Human::FindPathPoint(EntityVec4* out, const EntityVec4& from, const EntityVec4& to, float radius) {
    constexpr float kLineLift = 0.5f;
    PathFindingNavigator navigator;
    navigator.SetDestination(from, to, radius, false, false);
    switch (navigator.m_status) {
        case 1:
            // Straight to the goal: say whether the way is blocked.
            *out = to;
            return IsLineBlocked(from, to, kSightCategory, kLineLift);
        case 3:
            // Still on the route's first edge: head for the route's next node.
            if (FoundPathCount >= 2) {
                // The route is read from the back: with 5 nodes the first is at index 4 and the
                // next at 3. The count test above keeps both indexes in range.
                PathNode* first = FoundPath[FoundPathCount - 1];
                PathNode* next = FoundPath[FoundPathCount - 2];
                PathEdge* edge = first != nullptr && next != nullptr ? first->FindEdgeTo(next) : nullptr;
                // Without a connecting edge, or once the start point has left it, the navigator's
                // own sub-target is used.
                if (edge != nullptr && edge->Contains(from)) {
                    *out = next->Position();
                    return 0;
                }
            }
            *out = navigator.m_subTarget;
            return 0;
        case 2:
        case 4:
            *out = navigator.m_subTarget;
            return 0;
        default:
            *out = to;
            return 0;
    }
}
