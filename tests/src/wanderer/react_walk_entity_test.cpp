/*
 * Steps the chips that follow an entity one at a time and checks what they ask of the recording
 * body: speeds, steer points, statuses, queued motions and ground heights. A test places owner and
 * target, calls a chip's begin method, hands the chip to Start, then changes the scene between
 * steps to force the next decision. The chase is tested alone first, then as the child that the
 * walk, run and dash chips react to when it ends. A loss is staged by abandoning a child through
 * its parent's handle, or by deleting or resetting the target. Cases of one test share owner, body
 * and target, so recorded lists are cleared where their counts or first entries matter.
 */
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/msg/placement_set.h"
#include "src/onigokko/chase_event.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/walk_entity.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

class ReactWalkEntity : public ReactChipTest {
protected:
    // Puts the target at height 0 on the z axis and starts a chase with otherwise default
    // parameters. A test that needs another height must place the target again afterwards, and the
    // returned chip may be used only while the chase still runs.
    AIChip_ChaseAfter* Chase(float z, float radius = 0.5f, int32_t keepFull = 0) {
        target.Place(0, 0, z, 0);
        AimParams params;
        params.arrivalRadius = radius;
        params.keepFullSpeed = keepFull;
        auto* chip = static_cast<AIChip_ChaseAfter*>(CreateAIChipChaseAfter());
        chip->Begin(&target, params);
        Start(chip);
        return chip;
    }
    // The kind of the first child of the root (0xFFFF without one).
    uint32_t ChildKind() {
        // The value 0xFFFF covers both an ended tree and a root without children, so a test that
        // must tell them apart checks Root() as well.
        return Root() != nullptr && Root()->m_children != nullptr ? Root()->m_children->m_kind : 0xFFFF;
    }
    // Lives as long as the fixture; the tests that destroy a target mid-chase allocate their own.
    ReactTestHuman target;
};

TEST_F(ReactWalkEntity, AChaseBeyondItsSightFailsAtOnce) {
    // No sight distance is passed, so the two distances bracket the default one: 10.5 is already
    // too far and 9.5 is still inside.
    Chase(10.5f);
    Step();
    EXPECT_EQ(Root(), nullptr);
    Chase(9.5f);
    Step();
    EXPECT_NE(Root(), nullptr);
}

TEST_F(ReactWalkEntity, AnEndedChaseLeavesTheReachedHeightAsTheGround) {
    owner.Place(0, 2.25f, 0, 0);
    Chase(0.3f);
    // Chase() has just put the target at height 0, so it is raised to the owner's height before
    // the first step.
    target.Place(0, 2.25f, 0.3f, 0);
    // The target is 0.3 away, inside the 0.5 radius, yet the first step does not end the chase;
    // arrival is noticed at the second.
    Step();
    EXPECT_TRUE(body.groundHeights.empty());  // still chasing
    Step();
    ASSERT_EQ(Root(), nullptr);  // arrived
    ASSERT_EQ(body.groundHeights.size(), 1u);
    EXPECT_FLOAT_EQ(body.groundHeights[0], 2.25f);
}

TEST_F(ReactWalkEntity, TheChaseSlowsDownNearTheGoalAndArrivesInsideTheRadius) {
    struct Case {
        float z;
        int32_t keepFull;
        float speed;
        bool arrives;
    };
    // The expected speeds fit twice the distance left outside the 0.5 radius, held between 0.5 and
    // 2.0. At 1.2 there is 0.7 left, giving 1.4; at 0.7 there is 0.2 left, and 0.4 is raised to
    // 0.5; at 3.0 the result is capped at 2.0.
    const Case kCases[] = {{3.0f, 0, 2.0f, false},
                           {1.2f, 0, 1.4f, false},
                           {1.2f, 1, 2.0f, false},
                           {0.7f, 0, 0.5f, false},  // never below 0.5
                           {0.4f, 0, 0.5f, true}};  // the arriving step still brakes
    for (const Case& c : kCases) {
        owner.Place(0, 0, 0, 0);
        body.steerSpeeds.clear();
        body.forcedSpeeds.clear();
        // Each chase starts from 5.0 and the target jumps to the case's distance after the first
        // step, so the second step alone is measured. The first step records no steering speed,
        // which is why exactly one is expected below.
        Chase(5.0f, 0.5f, c.keepFull);
        EXPECT_NEAR(owner.m_steeringPoint.z, 5.0f, 1e-6f);  // the set-up aims the steering point at the target
        Step();
        target.Place(0, 0, c.z, 0);
        Step();
        EXPECT_EQ(Root() == nullptr, c.arrives) << c.z;
        if (!c.arrives) {
            ASSERT_EQ(body.steerSpeeds.size(), 1u);
            EXPECT_NEAR(body.steerSpeeds[0], c.speed, 1e-5f) << c.z;
            EXPECT_NEAR(body.steerPoint.z, c.z, 1e-6f);
            EXPECT_NEAR(owner.m_steeringPoint.z, c.z, 1e-6f);
            // Within 1.0 of the radius the speed is forced, not eased, unless full speed is kept.
            const bool forced = c.z - 0.5f < 1.0f && c.keepFull == 0;
            // At 3.0 there is 2.5 left and nothing is forced; at 1.2 there is 0.7 left, so one
            // forced speed is expected unless keepFull is 1.
            ASSERT_EQ(body.forcedSpeeds.size(), forced ? 1u : 0u) << c.z;
            if (forced) {
                EXPECT_NEAR(body.forcedSpeeds[0], c.speed, 1e-5f) << c.z;
            }
        } else {
            // The chip is gone by now, but the body still holds the speed recorded during its last
            // step.
            ASSERT_EQ(body.forcedSpeeds.size(), 1u) << c.z;
            EXPECT_NEAR(body.forcedSpeeds[0], c.speed, 1e-5f) << c.z;
        }
    }
}

// Steering around another walker, the chase heads for the passing point at full speed; around the target
// itself it keeps heading for the target.
TEST_F(ReactWalkEntity, TheChaseSteersForThePassingPointAroundSomebodyElse) {
    ReactTestHuman other;
    struct Case {
        Entity* partner;
        float wantZ;
        int32_t keepFull;
    };
    // The passing point lies at z 2.5 and the target at 5.0, so the steered z tells which was
    // chosen. A partner that is the target itself must give the same result as no partner.
    const Case kCases[] = {{nullptr, 5.0f, 0}, {&other, 2.5f, 1}, {&target, 5.0f, 0}};
    for (const Case& c : kCases) {
        owner.Place(0, 0, 0, 0);
        owner.avoidPartner.reset(c.partner);
        owner.passPoint = EntityVec4{1.0f, 0, 2.5f, 1};
        body.keepFull.clear();
        AIChip_ChaseAfter* chip = Chase(5.0f);
        Step();
        Step();
        ASSERT_FALSE(body.keepFull.empty());
        EXPECT_NEAR(body.steerPoint.z, c.wantZ, 1e-6f) << (c.partner != nullptr);
        EXPECT_EQ(body.keepFull.back(), c.keepFull) << (c.partner != nullptr);
        // The chosen aim is also written into the chip's own parameters, not just passed to the
        // body.
        EXPECT_NEAR(chip->m_params.target[2], c.wantZ, 1e-6f);
    }
    // The partner is cleared while the local walker still exists, because the owner belongs to the
    // fixture and outlives this body.
    owner.avoidPartner.reset(nullptr);
}

// While a collide, edge-action or turn chip drives the owner, the chase keeps only its aim up to date: the
// pace, the walk values and the walking status are left to that chip.
TEST_F(ReactWalkEntity, AHeldChaserKeepsItsAimButLeavesThePaceAlone) {
    struct Case {
        const char* what;
        uint32_t flags;
        bool paced;
    };
    const Case kCases[] = {{"free", 0, true}, {"held by a chip", 0x20000000u, false}, {"turning", 0x80000u, false}};
    for (const Case& c : kCases) {
        owner.Place(0, 0, 0, 0);
        owner.m_statusWord = 0;
        AIChip_ChaseAfter* chip = Chase(5.0f);
        // The first step runs with no flag set, so the hold begins in the middle of a chase and
        // not during its set-up.
        Step();
        // With no command remembered, a paced step has to queue the walking status again; its
        // absence in the held cases then shows that the chase left it alone.
        chip->m_motionCommand = -1;
        owner.m_statusWord = c.flags;
        body.steerSpeeds.clear();
        body.statuses.clear();
        body.keepFull.clear();
        body.walkValues = 0;
        // The old steer point is wiped and the target moved from 5 to 6, so a z of 6 can only come
        // from the step that follows.
        body.steerPoint = EntityVec4{};
        target.Place(0, 0, 6.0f, 0);
        Step();
        EXPECT_EQ(body.steerSpeeds.size(), c.paced ? 1u : 0u) << c.what;
        EXPECT_EQ(body.walkValues, c.paced ? 1 : 0) << c.what;
        EXPECT_EQ(body.statuses.size(), c.paced ? 1u : 0u) << c.what;
        // The aim is handed over once in the held cases too, which separates holding the pace from
        // stopping the chase.
        EXPECT_EQ(body.keepFull.size(), 1u) << c.what;
        EXPECT_NEAR(body.steerPoint.z, 6.0f, 1e-6f) << c.what;
    }
    owner.m_statusWord = 0;
}

TEST_F(ReactWalkEntity, TheChaseFailsWhenItsSightChildEndsOrTheTargetIsGone) {
    AIChip_ChaseAfter* chip = Chase(5.0f);
    Step();
    Step();
    EXPECT_EQ(ChildKind(), 67u);  // the out-of-sight watch runs
    // Ends the watch from outside through the handle its parent keeps; the chase must take the
    // missing child as a lost target on its next step.
    AIChip::Abandon(&chip->m_sightHandle);
    Step();
    EXPECT_EQ(Root(), nullptr);
    // Allocated on the heap so that it can be destroyed between two steps, while the chase still
    // refers to it.
    auto* gone = new ReactTestHuman;
    gone->Place(0, 0, 4, 0);
    auto* chase = static_cast<AIChip_ChaseAfter*>(CreateAIChipChaseAfter());
    chase->Begin(gone, AimParams{});
    Start(chase);
    Step();
    delete gone;
    Step();
    EXPECT_EQ(Root(), nullptr);
}

TEST_F(ReactWalkEntity, ANamedPathGroupWalksByPathFindingAndTheDefaultGroupChases) {
    struct Case {
        uint32_t group;
        uint32_t child;
    };
    ReactTestHuman player;
    player.Place(0, 0, 6, 0);
    body.player = &player;
    // Child kind 65 is the path-finding walk and 72 the direct chase.
    const Case kCases[] = {{0x1234, 65}, {kDefaultPathGroupId, 72}};
    for (const Case& c : kCases) {
        auto* walk = static_cast<AIChip_WalkToEntity*>(CreateAIChip(AIChip_WalkToEntity::kKind));
        // Id 0 is resolved to the body's player during this call, so the player must be set
        // beforehand.
        walk->BeginById(0, c.group, 1.0f, 1.2f, 10.0f);
        EXPECT_EQ(walk->m_target.get(), &player);
        EXPECT_NE(owner.GetFlags() & kEntityFlagPinned, 0u);  // engaged
        Start(walk);
        Step();
        Step();
        EXPECT_EQ(ChildKind(), c.child) << c.group;
    }
}

TEST_F(ReactWalkEntity, AfterLosingTheTargetEachKindSearchesItsOwnWay) {
    struct Case {
        uint16_t kind;
        bool ends;
        uint32_t next;  // the child running after the search walk arrived
    };
    const Case kCases[] = {{AIChip_WalkToEntity::kKind, true, 0xFFFF},
                           {AIChip_RunToEntity::kKind, false, 65},
                           {AIChip_DashToEntity::kKind, false, 72}};
    for (const Case& c : kCases) {
        owner.Place(0, 0, 0, 0);
        target.Place(0, 0, 5, 0);
        body.player = &target;
        auto* chip = static_cast<AIChipEntityWalker*>(CreateAIChip(c.kind));
        // The default group makes all three kinds begin with the direct chase, kind 72, whose
        // handle is abandoned below.
        const uint32_t group = kDefaultPathGroupId;
        if (c.kind == AIChip_WalkToEntity::kKind) static_cast<AIChip_WalkToEntity*>(chip)->BeginById(0, group, 1, 1.2f, 10);
        if (c.kind == AIChip_RunToEntity::kKind) static_cast<AIChip_RunToEntity*>(chip)->BeginById(0, group, 0, 1.2f, 10, 0);
        if (c.kind == AIChip_DashToEntity::kKind) static_cast<AIChip_DashToEntity*>(chip)->BeginById(0, group, 0, 1.2f, 10);
        Start(chip);
        Step();
        Step();
        ASSERT_EQ(ChildKind(), 72u);
        AIChip::Abandon(&chip->m_chaseHandle);  // lost
        Step();
        EXPECT_FLOAT_EQ(chip->m_lastSeenPoint.z, 5.0f);
        // Moved far beyond the sight distance of 10, so the target is not simply found again when
        // the search walk arrives.
        target.Place(0, 0, 50, 0);
        owner.Place(0, 0, 5, 0);  // at the last-seen point: the search walk arrives
        bool found = false;  // the kind's next move shows among the children on some step
        for (int i = 0; i < 4; ++i) {
            Step();
            AIChip* k = Root() != nullptr ? Root()->m_children : nullptr;
            // Looks at the head of each child queue; the link to the next queue hangs on the tail
            // of the current one.
            for (; k != nullptr; k = AIChipQueueTail(k)->m_follow) found |= k->m_kind == c.next;
        }
        EXPECT_EQ(Root() == nullptr, c.ends) << c.kind;
        // For the kind that ends, 0xFFFF is the mark for no child, so nothing may match it.
        EXPECT_EQ(found, !c.ends) << c.kind;
    }
}

TEST_F(ReactWalkEntity, ATargetGoneAfterAFailedChaseEndsTheChip) {
    auto* gone = new ReactTestHuman;
    gone->Place(0, 0, 5, 0);
    auto* chip = static_cast<AIChip_RunToEntity*>(CreateAIChip(AIChip_RunToEntity::kKind));
    chip->Begin(gone, kDefaultPathGroupId, 1.2f, 10, 0);
    Start(chip);
    Step();
    Step();
    delete gone;  // the chase fails for it
    // Several steps are allowed because the chase child has to fail before its parent can react to
    // the empty target.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(Root(), nullptr);
}

TEST_F(ReactWalkEntity, TroskWalkStandsThroughAConversationAndWalksOnAfterIt) {
    target.Place(0, 0, 6, 0);
    body.player = &target;
    auto* chip = static_cast<AIChip_TroskWalkToEntity*>(CreateAIChip(AIChip_TroskWalkToEntity::kKind));
    chip->Begin(0, kDefaultPathGroupId, 1.0f);
    Start(chip);
    Step();
    Step();
    EXPECT_EQ(ChildKind(), 11u);
    body.conversation = true;
    // Cleared after the walk has started, so the first entry is the motion queued for the
    // conversation.
    body.queued.clear();
    Step();
    Step();
    EXPECT_EQ(chip->m_pausedForTalk, 1);
    EXPECT_EQ(ChildKind(), 0xFFFFu);
    ASSERT_FALSE(body.queued.empty());
    EXPECT_EQ(body.queued[0].motion, 95);
    EXPECT_TRUE(body.queued[0].fromSet);  // the action set's standing entry, not motion id 95
    body.conversation = false;
    Step();
    Step();
    EXPECT_EQ(chip->m_pausedForTalk, 0);
    EXPECT_EQ(ChildKind(), 11u);
}

TEST_F(ReactWalkEntity, AnApproachWaitsTheRightTimeBeforeGoingHome) {
    struct Case {
        uint8_t byte9;
        int32_t steps;
    };
    uint8_t header[16] = {};
    PlacementRecord record;
    record.header = header;
    record.extent = sizeof header;
    // Bit 0x80 of header byte 9 selects the longer wait. The accepted ranges, 100 to 104 and 120
    // to 124 steps, do not overlap, so one wait cannot pass for the other.
    const Case kCases[] = {{0x00, 100}, {0x80, 120}};
    target.Place(0, 0, 30, 0);
    body.player = &target;
    for (const Case& c : kCases) {
        header[9] = c.byte9;
        owner.SetPlacementRecord(&record);
        // The record is attached before Begin, which reads the header byte and keeps the choice in
        // m_waitBeforeReturn.
        auto* chip = static_cast<AIChip_Approach*>(CreateAIChip(AIChip_Approach::kKind));
        chip->Begin(nullptr, 5.0f);
        EXPECT_EQ(chip->m_waitBeforeReturn, c.byte9 != 0 ? 1 : 0);
        Start(chip);
        Step();
        Step();
        AIChip::Abandon(&chip->m_run);  // the run gave up
        body.queued.clear();
        int32_t n = 0;
        // The limit lies far above both waits, so an approach that never ends fails the upper
        // bound instead of hanging the test.
        while (Root() != nullptr && n < 400) {
            Step();
            ++n;
        }
        // The stand (or delay), the push of the walk home, which fails for a record without a payload, and
        // the approach's own end.
        EXPECT_GE(n, c.steps) << int(c.byte9);
        EXPECT_LE(n, c.steps + 4) << int(c.byte9);
        // It stands in the action set's standing motion.
        ASSERT_FALSE(body.queued.empty());
        EXPECT_EQ(body.queued[0].motion, 95);
        EXPECT_TRUE(body.queued[0].fromSet);
        // The record and its header are locals, so the owner must let go of them before they go
        // out of scope.
        owner.SetPlacementRecord(nullptr);
    }
}

// The damage wrappers push their walker in front of themselves and end when it has ended.
TEST_F(ReactWalkEntity, TheDamageWrappersPushTheirWalkerAndEndAfterIt) {
    struct Case {
        uint16_t kind;
        uint16_t pushed;
        int32_t walkValueA;
    };
    const Case kCases[] = {{AIChip_DamageWalkToEntity::kKind, AIChip_WalkToEntity::kKind, 0},
                           {AIChip_DamageRunToEntity::kKind, AIChip_RunToEntity::kKind, 1}};
    for (const Case& c : kCases) {
        target.Place(0, 0, 6, 0);
        body.player = &target;
        AIChip* chip = CreateAIChip(c.kind);
        ASSERT_NE(chip, nullptr);
        if (c.kind == AIChip_DamageWalkToEntity::kKind)
            static_cast<AIChip_DamageWalkToEntity*>(chip)->Begin(0, kDefaultPathGroupId, 0.75f);
        else
            static_cast<AIChip_DamageRunToEntity*>(chip)->Begin(0, kDefaultPathGroupId, 5.0f);
        Start(chip);
        Step();
        ASSERT_NE(Root(), nullptr);
        // This must hold before the cast below, which relies on the root being one of the entity
        // walkers.
        ASSERT_EQ(Root()->m_kind, c.pushed) << c.kind;
        EXPECT_EQ(Root()->m_next, chip);  // the wrapper waits behind it
        auto* walker = static_cast<AIChipEntityWalker*>(Root());
        EXPECT_EQ(walker->m_target.get(), &target);
        // Neither the radius nor the sight distance was passed to Begin; the wrapper supplies
        // both.
        EXPECT_FLOAT_EQ(walker->m_params.arrivalRadius, 1.2f);
        EXPECT_FLOAT_EQ(walker->m_params.sightDistance, 10.0f);
        EXPECT_EQ(walker->m_params.walkValueA, c.walkValueA);
        if (c.kind == AIChip_DamageWalkToEntity::kKind) {
            EXPECT_FLOAT_EQ(walker->m_stepRate, 0.75f);
        }
        // The target gone, the walker ends and so does the wrapper.
        body.player = nullptr;
        // Player, distance and reference are all taken away, leaving the walker no target to go on
        // with.
        target.Place(0, 0, 500, 0);
        walker->m_target.reset(nullptr);
        for (int i = 0; i < 10 && Root() != nullptr; ++i) Step();
        EXPECT_EQ(Root(), nullptr) << c.kind;
    }
}

// A chase-scene runner (walker flag 0x40000000) that lost its target waits while the chase event runs and
// only then reads where the target went.
TEST_F(ReactWalkEntity, ALostChaseSceneRunnerWaitsForTheChaseEventBeforeItSearches) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    // Created after the global manager has been swapped, and later destroyed through that same
    // local manager.
    auto* chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    owner.Place(0, 0, 0, 0);
    target.Place(0, 0, 5, 0);
    body.player = &target;
    owner.m_statusWord |= kWalkerNoSeat;
    auto* chip = static_cast<AIChip_RunToEntity*>(CreateAIChip(AIChip_RunToEntity::kKind));
    chip->BeginById(0, kDefaultPathGroupId, 0, 1.2f, 10, 0);
    Start(chip);
    Step();
    Step();
    ASSERT_EQ(ChildKind(), 72u);
    AIChip::Abandon(&chip->m_chaseHandle);  // lost
    // The three positions tell the moments apart: 0 means the point has not been read yet, 5 would
    // be the place of the loss, and 7 is where the target stands when the wait ends.
    target.Place(0, 0, 7, 0);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(chip->m_sightHandle.chip, nullptr);  // no search while the chase event holds it
    EXPECT_EQ(chip->m_walkHandle.chip, nullptr);
    EXPECT_FLOAT_EQ(chip->m_lastSeenPoint.z, 0.0f);
    actions.DestroyAction(chase);
    Step();
    EXPECT_FLOAT_EQ(chip->m_lastSeenPoint.z, 7.0f);  // the target's position when the wait ended
    EXPECT_NE(chip->m_walkHandle.chip, nullptr);
    owner.m_statusWord &= ~kWalkerNoSeat;
    // The chips are released while the local manager is still installed; only then are its actions
    // destroyed and the global pointer restored, since it would otherwise point at a dead local.
    AIChipRunner::ReleaseTree(&EnsureWandererTranslator(&owner)->Root());
    actions.DestroyAll();
    g_pActionManager = saved;
}

}  // namespace
