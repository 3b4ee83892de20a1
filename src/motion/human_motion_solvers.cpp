// The human motion's pose solvers: which solver each slot gets for the motion's skeleton, their update with
// the motion and their application on the built pose.
#include <cstring>
#include <new>

#include "src/motion/bank_skeleton.h"
#include "src/motion/bone_mask_set.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_tables.h"
#include "src/motion/pose_slots.h"
#include "engine/model/motion_layer.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"
#include "src/motion/jump_solver.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/solver_math.h"

namespace {
namespace human_motion_solvers {

// Builds a human motion's pose solvers for the skeleton of its current bank and runs them on the
// pose. CreateSolvers drops the old set and makes look, arm, foot and jump solvers; a slot can
// stay null, so the code that uses one checks it first. ApplyLookSolvers takes two passes, one
// that updates the solvers and a final one that turns the pose. The head paths that mix a look
// with motion data sample into kSlotSecond and kSlotScratch of the controller, overwriting what
// those slots held, and invalidate the pose's matrices after changing its local rotations.
constexpr float kChestYawLimit = 1.5707964f;
constexpr float kHeadYawLimit = 1.1693707f;
constexpr float kNarrowHeadYawLimit = 0.7016224f;
constexpr int32_t kNarrowHeadActionSet = 74;
constexpr uint16_t kLookChain = 2;
constexpr uint32_t kEventLookFadeOut = 0x80000000;
constexpr uint32_t kEventHeadKeepsMotion = 0x40000000;
constexpr uint32_t kOptionLeanFromLook = 0x4000000;
constexpr float kFadeOutStiffness = 0.125f;

// Yields null when the manager, the bank record or its skeleton is absent.
const Motion::Skeleton* SkeletonOf(int32_t bank) {
    const MotionManager* m = MotionManager::Get();
    const Motion::BankRecord* b = m != nullptr ? m->GetBank(bank) : nullptr;
    return b != nullptr && b->skeleton != nullptr ? b->skeleton->Get() : nullptr;
}

// The first candidate bone the skeleton has gets a look solver; none of them: the stand-by solver.
Motion::ILookSolver* MakeLookSolver(const Motion::Skeleton* skeleton, const char* const* candidates, uint32_t count, int32_t mode,
                            float yawLimit) {
    // Order is preference: a skeleton with both "mune_n" and "mune2_n" gets its solver on
    // "mune_n", as that name comes first.
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t bone = Motion::FindSkeletonBone(skeleton, candidates[i]);
        if (bone == Motion::kNoBone) continue;
        auto* s = new (std::nothrow) Motion::LookSolver(skeleton, bone, kLookChain, Motion::LookSolver::kMaxChain,
                                                mode, false);
        // A failed allocation ends the search and falls through to the stand-by solver, just as
        // when no candidate was found.
        if (s == nullptr) break;
        s->SetYawLimits(-yawLimit, yawLimit);
        return s;
    }
    // This allocation can fail too, so the result may be null.
    return new (std::nothrow) Motion::ILookSolver;
}

}  // namespace human_motion_solvers
}  // namespace

namespace Motion {

// The slot numbers are fixed: ApplyLookSolvers takes slot 1 for the head and runs slot 0, the
// chest, before it.
void HumanMotion::CreateLookSolvers() {
    using namespace human_motion_solvers;
    static constexpr const char* kChest[3] = {"mune_n", "mune3_n", "mune2_n"};
    static constexpr const char* kHead[2] = {"face", "atama_n"};
    const Skeleton* skeleton = SkeletonOf(bank);
    lookSolvers[0] = MakeLookSolver(skeleton, kChest, 3, 1, kChestYawLimit);
    lookSolvers[1] = MakeLookSolver(skeleton, kHead, 2, 0, kHeadYawLimit);
    // Replaces the limits MakeLookSolver has just set; the bone and the chain stay the same.
    if (actionSet == kNarrowHeadActionSet && lookSolvers[1] != nullptr)
        lookSolvers[1]->SetYawLimits(-kNarrowHeadYawLimit, kNarrowHeadYawLimit);
}

void HumanMotion::CreateJumpSolver() { jumpSolver = new (std::nothrow) IJumpSolver(this); }

// Needs both the bank's flag and a skeleton, so a caller that gets true can use SkeletonOf(bank)
// without a null check of its own.
bool HumanMotion::SupportsSolving() const {
    const MotionManager* m = MotionManager::Get();
    const BankRecord* b = m != nullptr ? m->GetBank(bank) : nullptr;
    return b != nullptr && b->supportsSolving && human_motion_solvers::SkeletonOf(bank) != nullptr;
}

void HumanMotion::CreateArmSolvers() {
    // Arms reach only on a skeleton that has the limbs for it.
    if (!SupportsSolving()) return;
    const Skeleton* skeleton = human_motion_solvers::SkeletonOf(bank);
    armSolvers[0] = new (std::nothrow) ArmReachSolver(skeleton, true);
    armSolvers[1] = new (std::nothrow) ArmReachSolver(skeleton, false);
}

// Without support the slot gets the base solver instead of staying null, unlike the arm slots, so
// the foot calls still have an object to go to.
void HumanMotion::CreateFootSolver() {
    if (SupportsSolving())
        footSolver = new (std::nothrow) FootSolver(human_motion_solvers::SkeletonOf(bank));
    else
        footSolver = new (std::nothrow) IFootSolver;
}

// Destroying first lets this run again after a bank change: the Create functions overwrite their
// slots without deleting what was there.
void HumanMotion::CreateSolvers() {
    DestroySolvers();
    CreateLookSolvers();
    CreateArmSolvers();
    CreateFootSolver();
    CreateJumpSolver();
}

// Each pointer is nulled after its delete, so a second call does nothing and the arm slots read as
// empty when CreateArmSolvers returns early.
void HumanMotion::DestroySolvers() {
    for (ILookSolver*& s : lookSolvers) {
        delete s;
        s = nullptr;
    }
    for (ArmReachSolver*& s : armSolvers) {
        delete s;
        s = nullptr;
    }
    delete footSolver;
    footSolver = nullptr;
    delete jumpSolver;
    jumpSolver = nullptr;
}

// Call with false to advance the solvers and the lean target, then with true to change the pose.
// The chest comes first, so the head is solved on a pose that the chest has already turned.
void HumanMotion::ApplyLookSolvers(bool final) {
    using namespace human_motion_solvers;
    // Only the first sub-motion slot counts, and id 0 marks it as empty.
    const bool neckSubMotion = subMotions[0].id != 0 && subMotions[0].mask == int32_t(kMaskNeck);
    for (uint32_t i = 0; i < 2; ++i) {
        ILookSolver* s = lookSolvers[i];
        if (s == nullptr) continue;
        const bool head = i == 1;
        // Suppression comes before the activity test, so that test already sees the solver's
        // suppressed state in this pass.
        if ((eventFlags & kEventLookFadeOut) != 0) {
            s->SetStiffness(kFadeOutStiffness);
            s->Suppress();
        }
        if (!s->IsActive()) {
            // An idle chest is left alone; an idle head stops leaning and still adds a neck sub-motion.
            if (!head) continue;
            if ((optionFlags & kOptionLeanFromLook) != 0) leanTarget = 0.0f;
            if (final && neckSubMotion) ApplyNeckSubMotion();
            continue;
        }
        if (!final) {
            s->Update();
            if (head && (optionFlags & kOptionLeanFromLook) != 0) {
                // The lean is the clamped yaw as a share of the larger limit, times the solver's
                // weight. With limits of -0.7016224 and 0.7016224, weight 1 and a yaw of 0.9, the
                // yaw is cut to 0.7016224 and leanTarget becomes 1; a yaw of 0.3508112 gives 0.5.
                // A span of zero gives 0 instead of a division by zero.
                const float lo = s->GetMinYaw(), hi = s->GetMaxYaw();
                const float span = lo > hi ? lo : hi;
                const float yaw = s->GetYaw() < lo ? lo : s->GetYaw() > hi ? hi : s->GetYaw();
                leanTarget = span != 0.0f ? s->GetWeight() * yaw / span : 0.0f;
            }
            continue;
        }
        if (pose == nullptr) continue;
        if (!head) {
            s->Apply(*pose, GetWorldMatrix());
        } else if (neckSubMotion) {
            // A neck sub-motion wins over kEventHeadKeepsMotion. The look goes first, because the
            // sub-motion is added as a relative turn on top of it.
            s->Apply(*pose, GetWorldMatrix());
            ApplyNeckSubMotion();
        } else if ((eventFlags & kEventHeadKeepsMotion) != 0) {
            ApplyHeadKeepingMotion(*s);
        } else {
            s->Apply(*pose, GetWorldMatrix());
        }
    }
}

void HumanMotion::ApplyNeckSubMotion() {
    const BoneMaskSet* masks = GetBankMasks();
    const uint32_t* neck = masks != nullptr ? masks->GetMask(kMaskNeck) : nullptr;
    const int32_t index = IndexOf(subMotions[0].id);
    if (neck == nullptr || controller == nullptr || pose == nullptr || index == kNoData) return;
    // The sub-motion's own neck movement: its pose at its frame relative to its first frame.
    controller->set_layer(index, vqd::kMotionModeNoLoop, kSlotSecond);
    // The two layers hold the same motion at two times, the current frame here and frame 0 in
    // kSlotScratch, so that they can be subtracted.
    controller->layers[kSlotSecond].time = subMotions[0].frame;
    controller->set_layer(index, vqd::kMotionModeNoLoop, kSlotScratch);
    controller->layers[kSlotScratch].time = 0.0f;
    // On failure the pose is still untouched; only the two work slots may have changed.
    if (controller->SampleLayerToSlot(kSlotSecond, kSlotSecond) < 0 || controller->SampleLayerToSlot(kSlotScratch, kSlotScratch) < 0)
        return;
    pose->GetLocals();
    const PoseSlots slots = controller->Slots();
    // Weight -1 takes the first frame out of the current one, and the next call adds the remainder
    // to the evaluated pose. If the neck stands at 10 degrees in the first frame and at 25 about
    // the same axis now, the pose gains 15. The mask keeps other bones out.
    slots.AddRotationMasked(kSlotSecond, kSlotSecond, kSlotScratch, neck, -1.0f);
    slots.AddRotationMasked(kSlotEvaluated, kSlotEvaluated, kSlotSecond, neck, 1.0f);
    pose->InvalidateMatrices();
}

// Splits the motion's head movement from its first-frame stance: the chain is blended back to that
// stance, the look is applied, and the movement since then is put back. When the data for this is
// lacking, the plain look is applied.
void HumanMotion::ApplyHeadKeepingMotion(ILookSolver& s) {
    using namespace human_motion_solvers;
    const MotionRecord* r = RecordOf(current.id);
    const Skeleton* skeleton = SkeletonOf(bank);
    // The count is tested because entries[0] is read below.
    if (pose == nullptr || controller == nullptr || skeleton == nullptr || r == nullptr || r->alternatives.count == 0) {
        if (pose != nullptr) s.Apply(*pose, GetWorldMatrix());
        return;
    }
    // The chain: the solver's bone (i = 0) and its ancestors.
    uint16_t chain[LookSolver::kMaxChain];
    uint32_t n = 0;
    const uint32_t length = s.GetChainLength() < LookSolver::kMaxChain ? s.GetChainLength() : LookSolver::kMaxChain;
    // Each bone is checked against the skeleton and the controller's bone count before it enters
    // the chain, since it later indexes the pose and the slots. A root's kNoBone parent becomes -1
    // and ends the walk.
    for (int32_t b = s.GetBone(); n < length && b >= 0 && uint32_t(b) < skeleton->count && uint32_t(b) < controller->boneCount;
         b = skeleton->parent[b] == kNoBone ? -1 : int32_t(skeleton->parent[b]))
        chain[n++] = uint16_t(b);
    if (n == 0) {
        s.Apply(*pose, GetWorldMatrix());
        return;
    }
    // The motion now (slot 3) and at its first frame (slot 1).
    const bool loop = r->has_attributes && (r->attributes[0] & kAttrLoops) != 0;
    // The main entry as it plays, mirrored when it asks for it, like the pose it is laid over.
    const bool sampled = SetLayerFromEntry(kSlotSecond, r->alternatives.entries[0], current.frame, loop) &&
                         SetLayerFromEntry(kSlotScratch, r->alternatives.entries[0], 0.0f, loop);
    if (!sampled) {
        s.Apply(*pose, GetWorldMatrix());
        return;
    }
    const float weight = s.GetWeight();
    BoneTransform* now = pose->GetLocals();
    const PoseSlots slots = controller->Slots();
    BoneTransform* first = slots.Slot(kSlotScratch);
    BoneTransform* change = slots.Slot(kSlotSecond);
    // Look as if the chain stood as in the first frame ...
    for (uint32_t i = 0; i < n; ++i) {
        // The share falls along the chain from the solver's bone to its farthest ancestor: with n
        // = 4 and weight 1 the factors are 1, 0.75, 0.5 and 0.25.
        const float f = weight * float(n - i) / float(n);
        float* q = now[chain[i]].rotation;
        const float* t = first[chain[i]].rotation;
        // q and -q are the same rotation, so the target's sign is matched to q to blend along the
        // shorter way.
        const float sign = q[0] * t[0] + q[1] * t[1] + q[2] * t[2] + q[3] * t[3] < 0.0f ? -1.0f : 1.0f;
        for (int k = 0; k < 4; ++k) q[k] += (sign * t[k] - q[k]) * f;
        QuatNormalize(q);
    }
    pose->InvalidateMatrices();
    // The matrices are invalidated before this call, so that the look works from the blended
    // chain.
    s.Apply(*pose, GetWorldMatrix());
    // ... then add the motion's own turn since its first frame back with the same factor.
    now = pose->GetLocals();
    for (uint32_t i = 0; i < n; ++i) {
        const float f = weight * float(n - i) / float(n);
        // For a unit quaternion the conjugate is the inverse, so d below is the turn between the
        // first frame and now.
        float inverse[4] = {-first[chain[i]].rotation[0], -first[chain[i]].rotation[1], -first[chain[i]].rotation[2],
                            first[chain[i]].rotation[3]};
        float d[4];
        QuatMul(d, inverse, change[chain[i]].rotation);
        // With a non-negative w the scaling below follows the short way round.
        if (d[3] < 0.0f)
            for (float& v : d) v = -v;
        // Blends from the identity (0, 0, 0, 1) toward d: f = 0 gives no turn and f = 1 gives all
        // of d. Using the f of the first loop returns as much movement as was taken out.
        float p[4] = {d[0] * f, d[1] * f, d[2] * f, 1.0f + (d[3] - 1.0f) * f};
        QuatNormalize(p);
        float q[4];
        QuatMul(q, p, now[chain[i]].rotation);
        QuatNormalize(q);
        std::memcpy(now[chain[i]].rotation, q, sizeof q);
    }
    pose->InvalidateMatrices();
}

// The event flag stops both arms at once; otherwise each arm is solved only while its own solver
// is active.
void HumanMotion::ApplyArmSolvers() {
    if (pose == nullptr || (eventFlags & kEventNoArmSolvers) != 0) return;
    for (ArmReachSolver* s : armSolvers)
        if (s != nullptr && s->active != 0) s->Solve(*pose, GetWorldMatrix());
}

// out needs room for four floats and is left unwritten when the result is false.
bool HumanMotion::GetPoseBoneWorldPosition(uint32_t bone, float* out) {
    if (pose == nullptr || bone >= pose->Count()) return false;
    const float* m = pose->GetMatrix(bone);
    if (m == nullptr) return false;
    solver_math::TransformPoint(out, GetWorldMatrix(), m + 12);
    out[3] = 0.0f;
    return true;
}

// The ground height does not enter the answer; SnapToGround uses the result to avoid lifting a
// jumping character onto a high step.
bool HumanMotion::JumpKeepsInAir(float groundHeight) {
    (void)groundHeight;
    return jumpSolver != nullptr && jumpSolver->IsJumping();
}

float HumanMotion::FootLowestAdjust() { return footSolver != nullptr ? footSolver->GetLowestAdjust() : 0.0f; }

// Only the first component of the solver's offset is returned, and 0 means no correction.
float HumanMotion::FootBodyOffset(const float* world) {
    if (pose == nullptr || footSolver == nullptr) return 0.0f;
    float offset[4];
    footSolver->GetBodyOffset(offset, *pose, world);
    return offset[0];
}

// The matrix is a parameter so that ApplyGroundAdjust can pass one that is already raised by the
// height offset.
void HumanMotion::SolveFeet(const float* world) {
    if (pose == nullptr || footSolver == nullptr) return;
    footSolver->Solve(*pose, world);
}

// Only horizontal shifts are passed on; UpdateAfterPhysics gives the gap between the position
// reached and the one wanted.
void HumanMotion::ShiftFeet(float dx, float dz) {
    if (footSolver == nullptr) return;
    const float offset[4] = {dx, 0.0f, dz, 0.0f};
    footSolver->Shift(offset);
}

// Only the jump solver advances here; the look solvers advance in ApplyLookSolvers.
void HumanMotion::UpdateSolvers() {
    if (jumpSolver != nullptr) jumpSolver->Update();
}

}  // namespace Motion
