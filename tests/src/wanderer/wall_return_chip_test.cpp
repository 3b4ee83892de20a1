#include "src/wanderer/wall_return_chip.h"

#include <gtest/gtest.h>

#include "src/wanderer/walk_point.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

class WallReturnTest : public WalkChipTest {
protected:
    AIChip_WallReturn* Make() {
        auto* chip = static_cast<AIChip_WallReturn*>(CreateAIChipWallReturn());
        EXPECT_NE(chip, nullptr);
        if (chip != nullptr) chip->SetTarget(&target);
        return chip;
    }
    size_t Queued95() const {
        size_t n = 0;
        for (const auto& q : body.queued) n += q.motion == kWallReturnEndMotion && !q.idle ? 1 : 0;
        return n;
    }
    // Ends the walk the chip queued (it never ran) and forgets the pending chips.
    static void DropWalk(AIChip* walk) {
        if (walk != nullptr) walk->Exit();
        AIChipRunner::DropPending();
    }
    ReactTestHuman target;
};

TEST(WallReturnGoal, StepsAheadOfTheTargetOrStraightOutInFrontOfItWhenBlocked) {
    struct Case {
        bool blocked;
        float z;
    };
    for (const Case& c : {Case{false, 2.6f}, Case{true, 3.5f}}) {
        const EntityVec4 g = WallReturnGoal({0, 0, 0, 1}, {0, 0, 1, 1}, 0, c.blocked);
        EXPECT_NEAR(g.x, 0.0f, 1e-6f);
        EXPECT_NEAR(g.y, 0.0f, 1e-6f);
        EXPECT_NEAR(g.z, c.z, 1e-5f) << c.blocked;
    }
}

TEST_F(WallReturnTest, TheWalkGoesToTheGoalAndTheChipGivesUpAfterNinetyFrames) {
    for (bool blocked : {false, true}) {
        owner.Place(0, 0, 0, 0);
        target.Place(0, 0, 1, 0);
        body.rayHits = blocked;
        body.queued.clear();
        AIChip_WallReturn* chip = Make();
        // Without any report the chip runs on its first 90 updates (the start frame included).
        for (int i = 0; i < 90; ++i) ASSERT_EQ(chip->Update(), kAIChipRunning) << i;
        ASSERT_NE(chip->m_walk.chip, nullptr);
        auto* walk = static_cast<AIChip_AimAtPos*>(chip->m_walk.chip);
        EXPECT_NEAR(walk->m_params.target[2], blocked ? 3.5f : 2.6f, 1e-5f);
        EXPECT_FLOAT_EQ(walk->m_params.arrivalRadius, 0.1f);
        EXPECT_FLOAT_EQ(walk->m_params.speed, 1.2f);
        EXPECT_EQ(walk->m_stopMotionOnExit, 1);
        EXPECT_EQ(walk->m_slowDownNear, 1);
        EXPECT_EQ(chip->State(), kWallReturnWaitState);
        EXPECT_EQ(Queued95(), 0u);
        EXPECT_EQ(chip->Update(), kAIChipDone);
        EXPECT_EQ(Queued95(), 1u);
        delete chip;
        DropWalk(walk);
    }
    body.rayHits = false;
}

TEST_F(WallReturnTest, AReportedEndStopsTheWaitAndAMissingMotionLeavesMinusOne) {
    for (bool missing : {false, true}) {
        body.missingMotion = missing ? kWallReturnEndMotion : -1;
        body.queued.clear();
        AIChip_WallReturn* chip = Make();
        EXPECT_EQ(chip->Update(), kAIChipRunning);
        chip->m_walk.result = kAIChipDone;  // the walk reported its end
        EXPECT_EQ(chip->Update(), kAIChipDone);
        EXPECT_EQ(Queued95(), missing ? 0u : 1u);
        if (missing) {
            EXPECT_EQ(chip->m_endResult, -1);
        }
        else EXPECT_NE(chip->m_endResult, -1);
        AIChip* walk = chip->m_walk.chip;
        delete chip;
        DropWalk(walk);
    }
    body.missingMotion = -1;
}

TEST_F(WallReturnTest, AChipDestroyedBeforeItsWalkLeavesTheWalkNoLinkBack) {
    AIChip_WallReturn* chip = Make();
    chip->Update();
    AIChip* walk = chip->m_walk.chip;
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->m_handle, &chip->m_walk);
    delete chip;
    EXPECT_EQ(walk->m_handle, nullptr);
    DropWalk(walk);  // the walk goes later, reporting to nobody
}

// Started as a talk starts it, on the player against the partner: the step back slows down on the way in to
// its goal, which is near, and the walk's end stops the player's motion before the chip ends on motion 95.
TEST_F(WallReturnTest, TheStepBackSlowsNearItsGoalAndStopsTheMotionWhenItArrives) {
    Street();                       // along +x
    owner.Place(0, 0, 0, 0);
    target.Place(1, 0, 0, 0x4000);  // facing +x: the goal is (2.6, 0, 0), within the slowing distance
    body.queued.clear();
    ASSERT_TRUE(StartWallReturn(&owner, &target));
    Step(3);
    ASSERT_FALSE(body.keepFull.empty()) << "the walk never stepped";
    for (int32_t keep : body.keepFull) EXPECT_EQ(keep, 0) << "the walk kept its full speed near the goal";
    EXPECT_EQ(Queued95(), 0u);
    const int32_t resets = body.moduleResets;
    owner.Place(2.6f, 0, 0, 0);  // arrived
    Step(3);
    EXPECT_GT(body.moduleResets, resets) << "the walk's end left the motion running";
    EXPECT_EQ(Queued95(), 1u);
}

}  // namespace

namespace {

TEST_F(WallReturnTest, ThePoolIsKeptWhileAChipStillHoldsABlock) {
    AIChip_WallReturn* chip = Make();
    const uint32_t capacity = AIChipPool::Capacity();
    EXPECT_FALSE(AIChipPool::Release());
    EXPECT_EQ(AIChipPool::Capacity(), capacity);
    EXPECT_TRUE(AIChipPool::Contains(chip));
    delete chip;
}

}  // namespace
