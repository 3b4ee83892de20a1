#include <gtest/gtest.h>

#include <cmath>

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

// The idle that a blocked step queues never holds the walking status back: once the space clears the
// follower is given the walking status again while that idle still runs, and only a walking status still
// queued or running keeps it from being queued twice.
TEST_F(ReactTrace, AFollowerBlockedForOneStepWalksAgainWhenTheSpaceClears) {
    target.Place(0, 0, 0, 0);
    owner.Place(0, 0, -4, 0);
    body.commandState = 1;  // every command the module holds stays running
    body.rayHits = true;
    Follow(EntityVec4{0, 0, -1, 0}, 1, 0);
    body.statuses.clear();
    body.queued.clear();
    Step();
    ASSERT_EQ(body.statuses.size(), 1u);  // the first step's walking status
    ASSERT_EQ(body.queued.size(), 1u);
    EXPECT_TRUE(body.queued[0].idle);
    body.rayHits = false;
    Step();
    ASSERT_EQ(body.statuses.size(), 2u);
    EXPECT_EQ(body.statuses[1], 0);
    EXPECT_EQ(body.steerSpeeds.size(), 1u);
    Step();
    EXPECT_EQ(body.statuses.size(), 2u);  // that status still runs
    EXPECT_EQ(body.steerSpeeds.size(), 2u);
}

// The three rays: target to follow point at 0.5 above both, then 1.0 ahead and 1.0 along the third heading
// vector from 0.3 above the target's feet, all against mask 147; any one of them alone stops the follower.
TEST_F(ReactTrace, EachOfTheThreeSpaceRaysAloneMakesTheFollowerStand) {
    target.Place(2, 1, 3, 0x4000);
    const EntityVec4 ahead = target.GetHeadingDir0(), side = target.GetHeadingDir2();
    for (int32_t hit : {-1, 0, 1, 2}) {
        owner.Place(2, 1, 9, 0);
        body.hitRay = hit;
        body.rays.clear();
        body.queued.clear();
        body.steerSpeeds.clear();
        AIChip_Trace* chip = Follow(EntityVec4{0, 0, 1, 0}, 1, 0);
        Step();
        const EntityVec4 follow = chip->m_followPoint;
        // The follow point stands 1 (or, stepped around, 2) from the target at the target's height.
        const float fx = follow.x - 2, fz = follow.z - 3, reach = std::sqrt(fx * fx + fz * fz);
        EXPECT_TRUE(std::fabs(reach - 1) < 1e-4f || std::fabs(reach - 2) < 1e-4f) << reach;
        const ReactRecordingBody::Ray kWant[3] = {
            {EntityVec4{2, 1.5f, 3, 1}, EntityVec4{follow.x, follow.y + 0.5f, follow.z, 1}, 147},
            {EntityVec4{2, 1.3f, 3, 1}, EntityVec4{2 + ahead.x, 1.3f + ahead.y, 3 + ahead.z, 1}, 147},
            {EntityVec4{2, 1.3f, 3, 1}, EntityVec4{2 + side.x, 1.3f + side.y, 3 + side.z, 1}, 147},
        };
        // Rays after the first hit are not cast.
        ASSERT_EQ(body.rays.size(), hit < 0 ? 3u : size_t(hit + 1)) << hit;
        for (size_t i = 0; i < body.rays.size(); ++i) {
            const ReactRecordingBody::Ray& got = body.rays[i];
            const ReactRecordingBody::Ray& want = kWant[i];
            const float g[6] = {got.from.x, got.from.y, got.from.z, got.to.x, got.to.y, got.to.z};
            const float w[6] = {want.from.x, want.from.y, want.from.z, want.to.x, want.to.y, want.to.z};
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(g[k], w[k], 1e-4f) << hit << " ray " << i << " coordinate " << k;
            EXPECT_EQ(got.mask, want.mask) << hit << " ray " << i;
        }
        EXPECT_EQ(body.queued.size() == 1 && body.queued[0].idle, hit >= 0) << hit;
        EXPECT_EQ(body.steerSpeeds.empty(), hit >= 0) << hit;
    }
    body.hitRay = -1;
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
