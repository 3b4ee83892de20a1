#include <gtest/gtest.h>

#include "src/wanderer/walk_entity_trace.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

class ReactTrace : public ReactChipTest {
protected:
    AIChip_Trace* Follow(const EntityVec4& offset, int32_t stepAround, int32_t endWhenStopped) {
        auto* chip = static_cast<AIChip_Trace*>(CreateAIChipTrace());
        chip->Begin(&target, offset, 1.0f, 0.5f, stepAround, 0, endWhenStopped);
        Start(chip);
        return chip;
    }
    ReactTestHuman target;
};

TEST_F(ReactTrace, WithAZeroOffsetTheOwnerWalksUpAndStopsShortOfTheTarget) {
    struct Case {
        float distance, speed;
        bool ends;
    };
    const Case kCases[] = {{3.0f, 0.5f, false}, {1.2f, 0.2f, false}, {1.04f, 0.0f, true}, {0.5f, 0.0f, true}};
    for (const Case& c : kCases) {
        target.Place(0, 0, 0, 0x1234);
        owner.Place(0, 0, c.distance, 0);
        body.steerSpeeds.clear();
        Follow(EntityVec4{}, 0, 1);
        Step();
        EXPECT_EQ(Root() == nullptr, c.ends) << c.distance;
        if (!c.ends) {
            ASSERT_EQ(body.steerSpeeds.size(), 1u);
            EXPECT_NEAR(body.steerSpeeds[0], c.speed, 1e-5f);
        }
    }
    // Without the end flag the follower only stands.
    owner.Place(0, 0, 0.5f, 0);
    body.steerSpeeds.clear();
    body.statuses.clear();
    Follow(EntityVec4{}, 0, 0);
    Step();
    Step();
    ASSERT_NE(Root(), nullptr);
    EXPECT_FLOAT_EQ(body.steerSpeeds.at(1), 0.0f);
    EXPECT_EQ(body.statuses.size(), 1u);  // the walking status once: the later step finds it still running
    body.commandState = 2;
    Step();
    EXPECT_EQ(body.statuses.size(), 2u);  // over: queued again
}

TEST_F(ReactTrace, TheFollowPointTurnsWithTheTargetAndIsSteppedAroundWhenBeyondIt) {
    target.Place(10, 0, 0, 0x4000);  // facing +x: its side (+x of its frame) is world -z
    owner.Place(10, 0, 5, 0);        // on the far side of the target from its point
    Follow(EntityVec4{2, 0, 0, 0}, 0, 0);
    Step();
    EXPECT_NEAR(body.steerPoint.x, 10.0f, 1e-4f);
    EXPECT_NEAR(body.steerPoint.z, -2.0f, 1e-4f);
    Follow(EntityVec4{2, 0, 0, 0}, 1, 0);
    Step();
    // Twice as far out, a quarter turn further on.
    EXPECT_NEAR(body.steerPoint.x, 6.0f, 1e-4f);
    EXPECT_NEAR(body.steerPoint.z, 0.0f, 1e-4f);
}

TEST_F(ReactTrace, BlockedSpaceAroundTheTargetMakesTheFollowerStandOnlyWithStepAround) {
    target.Place(0, 0, 0, 0);
    owner.Place(0, 0, -4, 0);
    body.rayHits = true;
    Follow(EntityVec4{0, 0, -1, 0}, 1, 0);
    body.queued.clear();
    Step();
    ASSERT_EQ(body.queued.size(), 1u);
    EXPECT_TRUE(body.queued[0].idle);
    EXPECT_TRUE(body.steerSpeeds.empty());
    Follow(EntityVec4{0, 0, -1, 0}, 0, 0);
    body.queued.clear();
    Step();
    EXPECT_TRUE(body.queued.empty());
    EXPECT_EQ(body.steerSpeeds.size(), 1u);
}

TEST_F(ReactTrace, ATargetDestroyedWhileFollowedEndsTheChip) {
    auto* gone = new ReactTestHuman;
    gone->Place(0, 0, 0, 0);
    owner.Place(0, 0, 5, 0);
    auto* chip = static_cast<AIChip_Trace*>(CreateAIChipTrace());
    chip->Begin(gone, EntityVec4{}, 1.0f, 0.5f, 1, 0, 0);
    Start(chip);
    Step();
    EXPECT_NE(Root(), nullptr);
    delete gone;
    Step();
    EXPECT_EQ(Root(), nullptr);
}

}  // namespace
