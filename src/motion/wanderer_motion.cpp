#include "src/motion/wanderer_motion.h"

#include <new>

#include "src/motion/foot_solver.h"
#include "src/motion/jump_solver.h"

namespace {
namespace wanderer_motion_impl {

constexpr uint32_t kStepSnapContact = 0x20000000;

}  // namespace wanderer_motion_impl
}  // namespace

WandererMotion::WandererMotion(Human* owner, int32_t bank, bool withShape) : Motion::HumanMotion(owner, bank) {
    if (withShape) collision.SetShapeFlag(true);
    kindFlags |= Motion::kKindWanderer;
}

void WandererMotion::Initialize() {
    Motion::HumanMotion::Initialize();
    collision.SetEnabled(false);
    collision.SetNoGravity(true);  // bit 29: the ground record, not a body, holds the passer-by up
    collision.SetRadius(kRadius);
    if (footSolver != nullptr)
        for (uint32_t i = 0; i < 2; ++i) footSolver->GetFoot(i).directQuery = 1;
}

void WandererMotion::FinishFrame() {
    RequestNextGround();
    Motion::HumanMotion::FinishFrame();
}

void WandererMotion::RequestNextGround() {
    float offset[4];
    collision.GetProbeOffset(offset);
    for (int k = 0; k < 4; ++k) queryTop_[k] = position[k] + offset[k];
    // Filed as an asynchronous cast for the next frame; when none can be filed (no cast ring, or this
    // frame's half is full) the next frame probes at once from the same top.
    collision.RequestGroundQuery(position);
    queryPending_ = true;
}

void WandererMotion::BeginFrame() {
    if (queryPending_) {
        // The query of the last frame: its result becomes the ground record (a miss: 100.0 below, normal up).
        if (collision.IsGroundQueryPending()) {
            collision.CollectGroundQuery();
        } else {
            collision.MarkGroundDirty();
            collision.GetGround(queryTop_);
        }
        queryPending_ = false;
    }
    Motion::HumanMotion::BeginFrame();
}

void WandererMotion::SetPosition(const float* p) {
    Motion::HumanMotion::SetPosition(p);
    StandOn(p);
}

void WandererMotion::StandOn(const float* ground) {
    // The placed ground stands until the next query filed from here is read: the query filed from where the
    // passer-by stood before is dropped, and so is the probe that would have stood in for it.
    collision.SetGround(ground);
    queryPending_ = false;
}

void WandererMotion::CreateJumpSolver() {
    if (jumpSolver == nullptr) jumpSolver = new (std::nothrow) Motion::IJumpSolver(this);
    collision.SetKind(7);
    collision.SetRadius(Motion::kDefaultRadius);
    collision.SetGroup(0x8000);
    collision.SetCylinderFlag(true);
    collision.SetQueryMask(kQueryMask);
}

const Motion::GroundInfo& WandererMotion::GetCollisionInfo() { return collision.Ground(); }

void WandererMotion::SetWarpHeight(float y) {
    const float p[4] = {position[0], y, position[2], 0.0f};
    StandOn(p);
    warpHeight = y;
}

bool WandererMotion::TakeRestart() {
    if (restartRequest == 0) return false;
    restartRequest = 0;
    frameFlags |= Motion::kFrameRestarted;
    return true;
}

void WandererMotion::StartMotion() {
    TakeRestart();
    Motion::HumanMotion::StartMotion();
}

bool WandererMotion::WantsGroundAdjust() {
    if ((optionFlags & kGroundAdjustOverride) != 0) return true;
    if ((collision.PreviousContactFlags() & wanderer_motion_impl::kStepSnapContact) != 0) return true;
    if (footSolver == nullptr) return false;
    for (uint32_t i = 0; i < 2; ++i) {
        const Motion::FootRecord& f = footSolver->GetFoot(i);
        if (f.mode != 0 || f.active != 0) return true;
    }
    return false;
}

void WandererMotion::ApplyGroundAdjust() {
    if (WantsGroundAdjust()) Motion::HumanMotion::ApplyGroundAdjust();
}

void WandererMotion::ApplyArmSolvers() {
    // Foot records: 0 the right foot, 1 the left; arm solvers: 0 the right arm, 1 the left; hand flags: 0 the
    // left hand, 1 the right.
    struct Side {
        uint32_t foot, arm, hand;
    };
    static constexpr Side kSides[2] = {{1, 1, 0}, {0, 0, 1}};
    if (footSolver != nullptr)
        for (const Side& side : kSides) {
            const Motion::FootRecord& foot = footSolver->GetFoot(side.foot);
            Motion::ArmReachSolver* arm = armSolvers[side.arm];
            if (foot.mode != 1 || handFlags[side.hand] == 0 || arm == nullptr) continue;
            float p[4];
            if (!GetPoseBoneWorldPosition(arm->endBone, p)) continue;
            p[1] += foot.adjust * 0.8f;
            arm->SetTarget(p, 1.0f);
        }
    HumanMotion::ApplyArmSolvers();
}
