// The human motion's pose solvers: which solver each slot gets for the motion's skeleton, their update with
// the motion and their application on the built pose.
#include <new>

#include "src/motion/bank_skeleton.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"
#include "src/motion/jump_solver.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/solver_math.h"

namespace {
namespace human_motion_solvers {

constexpr float kChestYawLimit = 1.5707964f;
constexpr float kHeadYawLimit = 1.1693707f;
constexpr float kNarrowHeadYawLimit = 0.7016224f;
constexpr int32_t kNarrowHeadActionSet = 74;
constexpr uint16_t kLookChain = 2;

const Motion::Skeleton* SkeletonOf(int32_t bank) {
    const MotionManager* m = MotionManager::Get();
    const Motion::BankRecord* b = m != nullptr ? m->GetBank(bank) : nullptr;
    return b != nullptr && b->skeleton != nullptr ? b->skeleton->Get() : nullptr;
}

// The first candidate bone the skeleton has gets a look solver; none of them: the stand-by solver.
Motion::ILookSolver* MakeLookSolver(const Motion::Skeleton* skeleton, const char* const* candidates, uint32_t count, int32_t mode,
                            float yawLimit) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t bone = Motion::FindSkeletonBone(skeleton, candidates[i]);
        if (bone == Motion::kNoBone) continue;
        auto* s = new (std::nothrow) Motion::LookSolver(skeleton, bone, kLookChain, Motion::LookSolver::kMaxChain,
                                                mode, false);
        if (s == nullptr) break;
        s->SetYawLimits(-yawLimit, yawLimit);
        return s;
    }
    return new (std::nothrow) Motion::ILookSolver;
}

}  // namespace human_motion_solvers
}  // namespace

namespace Motion {

void HumanMotion::CreateLookSolvers() {
    using namespace human_motion_solvers;
    static constexpr const char* kChest[3] = {"mune_n", "mune3_n", "mune2_n"};
    static constexpr const char* kHead[2] = {"face", "atama_n"};
    const Skeleton* skeleton = SkeletonOf(bank);
    lookSolvers[0] = MakeLookSolver(skeleton, kChest, 3, 1, kChestYawLimit);
    lookSolvers[1] = MakeLookSolver(skeleton, kHead, 2, 0, kHeadYawLimit);
    if (actionSet == kNarrowHeadActionSet && lookSolvers[1] != nullptr)
        lookSolvers[1]->SetYawLimits(-kNarrowHeadYawLimit, kNarrowHeadYawLimit);
}

void HumanMotion::CreateJumpSolver() { jumpSolver = new (std::nothrow) IJumpSolver(this); }

void HumanMotion::CreateSolvers() {
    using namespace human_motion_solvers;
    DestroySolvers();
    const Skeleton* skeleton = SkeletonOf(bank);
    CreateLookSolvers();
    armSolvers[0] = new (std::nothrow) ArmReachSolver(skeleton, true);
    armSolvers[1] = new (std::nothrow) ArmReachSolver(skeleton, false);
    const MotionManager* m = MotionManager::Get();
    const BankRecord* b = m != nullptr ? m->GetBank(bank) : nullptr;
    if (b != nullptr && b->supportsSolving && skeleton != nullptr)
        footSolver = new (std::nothrow) FootSolver(skeleton);
    else
        footSolver = new (std::nothrow) IFootSolver;
    CreateJumpSolver();
}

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

void HumanMotion::ApplyLookSolvers(bool final) {
    for (ILookSolver* s : lookSolvers) {
        if (s == nullptr) continue;
        if (!final) {
            s->Update();
        } else if (pose != nullptr) {
            s->Apply(*pose, GetWorldMatrix());
        }
    }
}

void HumanMotion::ApplyArmSolvers() {
    if (pose == nullptr || (eventFlags & kEventNoArmSolvers) != 0) return;
    for (ArmReachSolver* s : armSolvers)
        if (s != nullptr && s->active != 0) s->Solve(*pose, GetWorldMatrix());
}

bool HumanMotion::GetPoseBoneWorldPosition(uint32_t bone, float* out) {
    if (pose == nullptr || bone >= pose->Count()) return false;
    const float* m = pose->GetMatrix(bone);
    if (m == nullptr) return false;
    solver_math::TransformPoint(out, GetWorldMatrix(), m + 12);
    out[3] = 0.0f;
    return true;
}

void HumanMotion::SolveFeet(const float* world) {
    if (pose == nullptr || footSolver == nullptr || (optionFlags & kOptionGroundAdjust) == 0) return;
    footSolver->Solve(*pose, world);
}

void HumanMotion::UpdateSolvers() {
    ApplyLookSolvers(false);
    if (jumpSolver != nullptr) jumpSolver->Update();
}

}  // namespace Motion
