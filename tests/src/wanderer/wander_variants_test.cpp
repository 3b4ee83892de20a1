/*
 * Runs the drunk walk, the paired motion, the walk up to the player, the step away from a wall and
 * the timed wait, one step at a time. Each test sets the conditions a chip watches, such as the
 * partner's place, a stop request or a conversation, and steps the chip. It then reads the child
 * handles, the queued motions or Root(), which is null once a chip has ended with nothing after
 * it, or shows the chip now in front.
 */
#include <gtest/gtest.h>

#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/wander_variants.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

class WanderVariantTest : public WalkChipTest {
protected:
    // The translator is released before the base teardown, so a chip that a test left running ends
    // while the fixture it works on is still set up.
    void TearDown() override {
        EnsureWandererTranslator(&owner)->Release();
        WalkChipTest::TearDown();
    }
    void Hide(Entity* e, bool hidden) {
        // Changes the hidden bit alone and keeps the entity's other flags.
        e->SetFlags(hidden ? e->GetFlags() | kEntityFlagHidden : e->GetFlags() & ~kEntityFlagHidden);
    }
    ReactTestHuman partner;
};

// Hiding is tried right after the first step and again once the walk has been going for three, as
// both must lead to the same hand-over. The 0.3 offset given to Begin never reaches the staggering
// child, which gets 0. The chip that takes over is a plain wanderer, and the walker's kind is set
// exactly once, to 1.
TEST_F(WanderVariantTest, TheDrunkWalkEndsWhenThePartnerHidesAndWandersOnOrdinarily) {
    for (int32_t hideAtStep : {1, 3}) {
        Hide(&partner, false);
        owner.m_statusWord = 0;
        walk.kindSets.clear();
        auto* chip = static_cast<AIChip_WanderingBoozer*>(CreateAIChipWanderingBoozer());
        chip->Begin(0.3f, nullptr, &partner);
        Start(chip);
        Step(hideAtStep);
        ASSERT_NE(chip->m_walk.chip, nullptr);
        auto* walkChild = static_cast<AIChip_Wandering*>(chip->m_walk.chip);
        EXPECT_EQ(walkChild->m_staggering, 1);
        EXPECT_FLOAT_EQ(walkChild->m_lateralOffset, 0.0f);  // staggering walks the centre line
        Hide(&partner, true);
        Step();
        auto* after = dynamic_cast<AIChip_Wandering*>(Root());
        ASSERT_NE(after, nullptr) << hideAtStep;
        EXPECT_EQ(after->m_staggering, 0);
        EXPECT_LE(std::fabs(after->m_lateralOffset), 0.8f);
        EXPECT_EQ(walk.kindSets, std::vector<int32_t>{1});
    }
}

// The request removes the walk but not the drunk chip, which stays at the root, queues idle motion
// 0 and waits. That is why clearing the bit is enough for the next step to start a new walk.
TEST_F(WanderVariantTest, AStopRequestHaltsTheDrunkUntilItClears) {
    auto* chip = static_cast<AIChip_WanderingBoozer*>(CreateAIChipWanderingBoozer());
    chip->Begin(0.3f, nullptr, &partner);
    Start(chip);
    Step(2);
    owner.m_statusWord |= kWalkerStopRequest;
    Step();
    EXPECT_EQ(chip->m_walk.chip, nullptr);
    ASSERT_FALSE(body.queued.empty());
    EXPECT_TRUE(body.queued.back().idle);
    EXPECT_EQ(body.queued.back().motion, 0);
    Step(3);
    EXPECT_EQ(chip->m_walk.chip, nullptr);
    owner.m_statusWord &= ~kWalkerStopRequest;
    Step();
    EXPECT_NE(chip->m_walk.chip, nullptr);
    EXPECT_EQ(Root(), chip);
}

TEST_F(WanderVariantTest, APairedMotionRunsOnlyWhileThePartnerIsBesideAndEndsWithIt) {
    struct Case {
        int32_t weather;
        float side;  // the partner's distance along the walker's side
        bool beside;
    };
    // The distance that counts as beside depends on the weather: 0.65 is accepted in weather 0 but
    // is too close in weather 1, where 1.0 fits. In weather 0 the outer limit falls between 0.9
    // and 0.95.
    const Case kCases[] = {{0, 0.65f, true}, {0, 0.9f, true}, {0, 0.95f, false}, {1, 1.0f, true}, {1, 0.65f, false}};
    owner.m_statusWord = kWalkerPairLeader;  // its partner walks on its +x side when it faces +z
    for (const Case& c : kCases) {
        walk.weather = c.weather;
        partner.Place(c.side, 0, 0);
        auto* chip = static_cast<AIChip_WanderingPartsMot*>(CreateAIChipWanderingPartsMot());
        chip->BeginWithMotion(&partner, 1, 700, 2, 1);
        EXPECT_EQ(chip->PartnerBeside(), c.beside) << c.weather << " " << c.side;
        Start(chip);
    }
    walk.weather = 0;
    partner.Place(0.65f, 0, 0);
    auto* chip = static_cast<AIChip_WanderingPartsMot*>(CreateAIChipWanderingPartsMot());
    chip->BeginWithMotion(&partner, 1, 700, 2, 1);
    Start(chip);
    Step();
    ASSERT_NE(chip->m_parts.chip, nullptr);
    EXPECT_EQ(static_cast<AIChip_PartsMotion*>(chip->m_parts.chip)->m_partsMotion, 700);
    partner.Place(3, 0, 0);  // fell behind: the motion stops
    Step();
    EXPECT_EQ(chip->m_parts.chip, nullptr);
    // An abandoned motion leaves the chip running, which is what lets it restart the motion below.
    EXPECT_EQ(chip->m_parts.result, kAIChipAbandoned);
    partner.Place(0.65f, 0, 0);  // beside again: restarted
    Step();
    ASSERT_NE(chip->m_parts.chip, nullptr);
    // Only a parts motion that ends with 3 ends the chip.
    chip->m_parts.chip = nullptr;
    // Together with the cleared pointer this gives the handle the look of a child that has
    // finished by itself, without playing the motion through.
    chip->m_parts.result = kAIChipDone;
    Step();
    EXPECT_EQ(Root(), nullptr);
    owner.m_statusWord = 0;
}

// The three numbers given to Begin are the distance above which the chip walks up (3.0), the
// distance from home at which it gives up (12.0) and the view angle in degrees (30). The test
// takes them in turn: conversation, view, approach, giving up, then the walk and turn back to the
// starting place and heading.
TEST_F(WanderVariantTest, TheWalkUpNeverReactsDuringAConversationAndGoesBackWhenThePlayerLeaves) {
    ReactTestHuman player;
    body.player = &player;
    Street();  // the walk home plans over the street's path group
    body.commandState = 2;  // the turn home sees its facing played
    owner.Place(0, 0, 0, 0);  // looks along +z
    walk.headHeading = 0;
    player.Place(0, 0, 8);
    auto* chip = static_cast<AIChip_WalkUp*>(CreateAIChip(54));
    chip->Begin(3.0f, 12.0f, 30.0f);
    EXPECT_GE(chip->m_wait, 300);
    EXPECT_LE(chip->m_wait, 899);
    EXPECT_TRUE(body.collisionOn);
    Start(chip);
    // The player stands straight ahead at 8.0, in view and in reach, so the conversation is the
    // one thing holding the chip back.
    body.conversation = true;
    Step(5);
    EXPECT_EQ(chip->m_look.chip, nullptr);
    EXPECT_EQ(chip->m_trace.chip, nullptr);
    body.conversation = false;
    walk.headHeading = 0x4000;  // looking away: 90 degrees off a 30-degree view
    Step(2);
    EXPECT_EQ(chip->m_look.chip, nullptr);
    walk.headHeading = 0x1000;  // 22.5 degrees off
    Step();
    ASSERT_NE(chip->m_look.chip, nullptr);
    ASSERT_NE(chip->m_trace.chip, nullptr);  // 8.0 from home, above 3.0: walk up
    EXPECT_FLOAT_EQ(chip->m_lastDistance, 8.0f);
    player.Place(0, 0, 13);  // beyond 12.0 from home: give up and go back at once
    Step();
    EXPECT_EQ(chip->m_returning, 1);
    EXPECT_EQ(chip->m_trace.chip, nullptr);
    EXPECT_NE(dynamic_cast<AIChip_AimAtPos*>(Root()), nullptr);  // the walk home, pushed in front
    // The number of steps the walk home takes is not fixed here; the guard stops the loop after 40
    // if the turn never comes.
    int32_t guard = 0;
    while (dynamic_cast<AIChip_Turn*>(Root()) == nullptr && guard++ < 40) Step();
    ASSERT_NE(dynamic_cast<AIChip_Turn*>(Root()), nullptr);
    EXPECT_EQ(static_cast<AIChip_Turn*>(Root())->m_targetHeading, 0);
    EXPECT_EQ(static_cast<AIChip_Turn*>(Root())->m_turnStyle, 2);  // its exit snaps the rest of the turn
    Step(3);
    EXPECT_EQ(Root(), chip);
    EXPECT_EQ(chip->State(), 262u);
    EXPECT_EQ(chip->m_returning, 0);
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_FALSE(body.collisionOn);
    // player is a local, so the fixture must drop its pointer before the test returns.
    body.player = nullptr;
}

TEST_F(WanderVariantTest, TheWallReturnStepsOffTheWallOrStraightOutWhenTheWayIsBlocked) {
    ReactTestHuman wall;
    wall.Place(0, 0, -1, 0);  // faces +z
    struct Case {
        bool blocked;
        float x, z;
    };
    // With a free way the goal is 2.5 along the wall's facing from the owner, plus a tenth of the
    // offset from owner to wall. That offset is (-1, -1) in x and z, so the goal is (0.9, 2.4).
    // When blocked, the owner's place no longer counts: 2.5 out from the wall at z = -1 gives (0,
    // 1.5).
    const Case kCases[] = {{false, 1.0f - 0.1f, 2.5f - 0.1f}, {true, 0.0f, 1.5f}};
    for (const Case& c : kCases) {
        owner.Place(1, 0, 0, 0);
        body.rayHits = c.blocked;
        auto* chip = static_cast<AIChip_WallReturn*>(CreateAIChip(44));
        chip->Begin(&wall);
        Start(chip);
        Step();
        ASSERT_NE(chip->m_walk.chip, nullptr);
        auto* aim = static_cast<AIChip_AimAtPos*>(chip->m_walk.chip);
        EXPECT_NEAR(aim->m_params.target[0], c.x, 1e-5f) << c.blocked;
        EXPECT_NEAR(aim->m_params.target[2], c.z, 1e-5f) << c.blocked;
        EXPECT_FLOAT_EQ(aim->m_params.arrivalRadius, 0.1f);
        EXPECT_FLOAT_EQ(aim->m_params.speed, 1.2f);
    }
    body.rayHits = false;
    // Without a wall the chip ends at once; a wall named by id in data is looked up.
    auto* none = static_cast<AIChip_WallReturn*>(CreateAIChip(44));
    // The id "0" gives no wall, so this chip takes the same early end as one without a target.
    none->BeginFromData("0");
    EXPECT_EQ(none->m_wall.get(), nullptr);
    Start(none);
    Step();
    EXPECT_EQ(Root(), nullptr);
}

TEST_F(WanderVariantTest, TheWaitActionWaitsItsFramesOrForItsMotionToEnd) {
    struct Case {
        int32_t frames, until;
        int32_t steps;  // steps until the chip has ended
    };
    // A chip lasts one step more than its frame count, so 5 frames take 6 steps. A count of 0
    // behaves like 1 and also takes 2.
    const Case kCases[] = {{1, 0, 2}, {5, 0, 6}, {0, 0, 2}};
    for (const Case& c : kCases) {
        body.queued.clear();
        auto* chip = static_cast<AIChip_WaitAction*>(CreateAIChipWaitAction());
        chip->Begin(c.frames, 300, c.until);
        Start(chip);
        int32_t n = 0;
        // The limit of 50 turns a chip that never ends into a failed count instead of a hang.
        while (Root() != nullptr && n < 50) {
            Step();
            ++n;
        }
        EXPECT_EQ(n, c.steps) << c.frames;
        // One entry in total, however many steps the wait took: the motion is queued once, not on
        // each update.
        ASSERT_EQ(body.queued.size(), 1u);
        EXPECT_EQ(body.queued[0].motion, 300);
    }
    body.motionEnded = false;
    auto* chip = static_cast<AIChip_WaitAction*>(CreateAIChipWaitAction());
    // With the last argument set, the frame count no longer ends the chip: one frame is asked for,
    // yet it is still there after ten steps and leaves only once the motion has ended.
    chip->Begin(1, 300, 1);
    Start(chip);
    Step(10);
    EXPECT_EQ(Root(), chip);
    body.motionEnded = true;
    Step();
    EXPECT_EQ(Root(), nullptr);
}

}  // namespace
