// WandererMotion: the cheap human motion of the passers-by that fill the streets: no physics body, a ground
// probe asked for at the end of one frame and read at the start of the next (never blocking the queries in
// between), feet probed with one segment against the stage, and the ground adjustment skipped while both feet
// stand free.
#pragma once

#include <cstdint>

#include "src/motion/human_motion.h"

class WandererMotion : public Motion::HumanMotion {
public:
    static constexpr float kRadius = 0.15f;
    static constexpr uint32_t kQueryMask = 0xFDBF;
    static constexpr uint32_t kGroundAdjustOverride = 0x2000000;

    // withShape: the collision's shape flag is set (the second form leaves it clear).
    WandererMotion(Human* owner, int32_t bank, bool withShape = true);

    void Initialize() override;
    void FinishFrame() override;
    // The next frame's ground query is filed in list order (the cast ring is shared); the rest of the finish
    // is the human motion's own.
    void FinishFrameInOrder() override { RequestNextGround(); }
    void SetPosition(const float* p) override;
    void CreateJumpSolver() override;
    const Motion::GroundInfo& GetCollisionInfo() override;
    void BeginFrame() override;
    void StartMotion() override;
    void ApplyGroundAdjust() override;
    // A hand whose flag is set follows its foot while that foot holds its place (mode 1): it reaches to where it
    // is, raised by eight tenths of the foot's adjustment.
    void ApplyArmSolvers() override;

    void SetWarpHeight(float y) override;
    void RequestRestart() { restartRequest = 1; }
    void StoreWarpHeight(float y) { warpHeight = y; }
    // The restart asked for since the last start, taken once (the motion then restarts).
    bool TakeRestart();
    // Whether the ground adjustment runs this frame (a pinned foot, a fixed foot, a step snap or the override).
    bool WantsGroundAdjust();
    // True between the end of a frame and the next begin: a ground query waits to be read.
    bool IsGroundQueryPending() const { return queryPending_; }

    int32_t restartRequest = 0;

private:
    void RequestNextGround();
    // A placement's ground: the passer-by stands on it until its next query result.
    void StandOn(const float* ground);
    float queryTop_[4] = {};
    bool queryPending_ = false;
};
