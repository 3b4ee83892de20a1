/*
 * Drives the path-walking chip over graphs built in code, one step at a time, and reads what it
 * asked of the recording bodies. The chip owns or borrows a navigator that picks the edge and the
 * sub-target; from these the chip springs its heading and sends heading, speed and steering point.
 * Suspending the navigator calls back into the chip at once, without a step, and sends it to its
 * beginning. In these tests State() gives 1 when starting over, 304 while waiting for a group, 385
 * in the retry wait, 347 standing in a cut area and 565 while walking.
 */
#include <gtest/gtest.h>

#include "src/entity/translator.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/react_chips.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

// The generator's draw as a fraction, from a given state.
float WalkPathDrawFrom(uint32_t state) { return float((state * 85u + 127u) & 0x7FFFu) / 32767.0f; }

class WalkPathTest : public WalkChipTest {
protected:
    // Starts a walk that has a navigator of its own. Group 0 stands for the default group and
    // speed 0 asks the chip to draw one; anything else is used as given. The chip belongs to the
    // owner's tree afterwards, so the returned pointer dies with it.
    AIChip_WalkOnPath* Walk(float speed = 0.0f, uint32_t group = 0) {
        auto* chip = static_cast<AIChip_WalkOnPath*>(CreateAIChip(1));
        chip->BeginInGroup(group, nullptr, 0.0f, nullptr, speed);
        Start(chip);
        return chip;
    }
};

// From state 777 the draw is (777 * 85 + 127) & 0x7FFF = 636, a fraction of about 0.0194. A plain
// walker then gets 0.9 + 0.6 * 0.0194, about 0.912, and one that carries something 0.9 + 0.3 *
// 0.0194, about 0.906. Carrying goes before pairing: a leader with the second carrying flag draws
// as well.
TEST_F(WalkPathTest, PairMembersKeepTheirSpeedOthersDrawOne) {
    struct Case {
        uint32_t flags;
        float base, span;  // 0 span: the given speed stays
    };
    const Case kCases[] = {
        {0, 0.9f, 0.6f},
        {kWalkerCarriesSecond, 0.9f, 0.3f},
        {kWalkerCarriesFirst, 0.9f, 0.3f},
        {kWalkerPairLeader | kWalkerCarriesSecond, 0.9f, 0.3f},
        {kWalkerPairLeader, 0.7f, 0.0f},
        {kWalkerPairFollower, 0.7f, 0.0f},
    };
    // Shared by the chips of the loop, and therefore declared outside it.
    WanderingNavigator navigator;
    for (const Case& c : kCases) {
        owner.m_statusWord = c.flags;
        // Set again for each row, so that the speed is drawn from the same known state.
        g_Random15State = 777;
        const float r = WalkPathDrawFrom(777);
        auto* chip = static_cast<AIChip_WalkOnPath*>(CreateAIChip(1));
        chip->Begin(&navigator, 0.3f, nullptr, 0.7f);
        EXPECT_FLOAT_EQ(chip->m_speedFactor, c.span == 0.0f ? c.base : c.base + c.span * r) << c.flags;
        EXPECT_FLOAT_EQ(navigator.m_lateral, 0.3f);
        EXPECT_GE(chip->m_ambientLineStep, 120);
        EXPECT_LE(chip->m_ambientLineStep, 3719);
        Start(chip);  // the runner releases it (and its exit) with the next start
    }
    // The last chip still refers to the local navigator, so it has to go before this function
    // returns; the tear-down would be too late.
    EnsureWandererTranslator(&owner)->Release();
    owner.m_statusWord = 0;
}

// A speed of 2.0 keeps the soft spring and 2.5 gets the stiff one, so the change lies above 2.0.
// For the drawn row, state 99 gives 8542 / 32767, about 0.261, and a speed of about 1.056.
TEST_F(WalkPathTest, AGivenSpeedReplacesTheDrawnOneAndARunStiffensTheTurn) {
    struct Case {
        float given;
        bool drawn;
        float stiffness;
    };
    const Case kCases[] = {{0.0f, true, 0.28125f}, {1.0f, false, 0.28125f}, {2.0f, false, 0.28125f},
                           {2.5f, false, 0.5f}};
    for (const Case& c : kCases) {
        g_Random15State = 99;
        auto* chip = static_cast<AIChip_WalkOnPath*>(CreateAIChip(1));
        chip->BeginInGroup(0, nullptr, 0.0f, nullptr, c.given);
        // No navigator was passed in, so the chip made one and must delete it.
        EXPECT_EQ(chip->m_ownsNavigator, 1);
        if (c.drawn)
            EXPECT_FLOAT_EQ(chip->m_speedFactor, 0.9f + 0.6f * WalkPathDrawFrom(99)) << c.given;
        else
            EXPECT_FLOAT_EQ(chip->m_speedFactor, c.given);
        EXPECT_FLOAT_EQ(chip->m_heading.stiffness, c.stiffness) << c.given;
        EXPECT_FLOAT_EQ(chip->m_heading.damping, 0.75f);
        Start(chip);
    }
}

TEST_F(WalkPathTest, WalksTheStreetSteeringAtTheSubTargetAtItsSpeed) {
    Street();
    // An eighth of a turn or less would do as well: the owner only has to start short of 0x4000,
    // the street's direction, so the spring has somewhere to go.
    owner.Place(2, 0, 0, 0x3000);
    AIChip_WalkOnPath* chip = Walk(1.0f);
    Step();
    ASSERT_EQ(Root(), chip);
    EXPECT_EQ(chip->State(), 565u);
    ASSERT_NE(chip->m_navigator->CurrentEdge(), nullptr);
    ASSERT_FALSE(walk.speeds.empty());
    EXPECT_FLOAT_EQ(walk.speeds.back(), 1.0f);
    ASSERT_EQ(body.statuses.size(), 1u);  // the walking status, queued once while it is pending
    Step(3);
    EXPECT_EQ(body.statuses.size(), 1u);
    body.commandState = 2;  // played out: queued again
    Step();
    EXPECT_EQ(body.statuses.size(), 2u);
    // The heading springs from the owner's heading toward the street's far end, a little each step.
    ASSERT_GE(walk.headings.size(), 3u);
    for (size_t i = 0; i < walk.headings.size(); ++i) {
        // Each heading must pass the one before and stay under 0x4000: the spring closes in
        // without jumping to the street's direction or overshooting it in these few steps.
        EXPECT_GT(walk.headings[i], i == 0 ? 0x3000 : walk.headings[i - 1]) << i;
        EXPECT_LT(walk.headings[i], 0x4000) << i;
    }
    EXPECT_FLOAT_EQ(chip->m_navigator->m_subTarget.x, 20.0f);
    EXPECT_FLOAT_EQ(walk.steeringPoint.x, chip->m_navigator->m_subTarget.x);
}

// While the flag is up the walk sends no headings and queues no status, even though the last
// status command has played out. It marks its heading as stale instead, and the first step after
// the hold reads the owner's heading before steering.
TEST_F(WalkPathTest, AnotherChipHoldingTheOwnerStopsSteeringAndTheHeadingIsReadAgain) {
    Street();
    owner.Place(2, 0, 0, 0x4000);
    AIChip_WalkOnPath* chip = Walk(1.0f);
    Step(2);
    const size_t headings = walk.headings.size(), statuses = body.statuses.size();
    body.commandState = 2;
    owner.m_statusWord |= kWalkerHeldByChip;
    Step(3);
    EXPECT_EQ(walk.headings.size(), headings);
    EXPECT_EQ(body.statuses.size(), statuses);
    EXPECT_EQ(chip->m_resyncHeading, 1);
    owner.m_statusWord &= ~kWalkerHeldByChip;
    owner.Place(2, 0, 0, -0x2000);  // turned meanwhile
    Step();
    EXPECT_EQ(chip->m_resyncHeading, 0);
    ASSERT_EQ(walk.headings.size(), headings + 1);
    // The spring starts again from -0x2000, not from where it was.
    EXPECT_LT(walk.headings.back(), 0);
    EXPECT_EQ(body.statuses.size(), statuses + 1);
}

TEST_F(WalkPathTest, AStopRequestHoldsTheSpeedAtZeroForAtMostSixteenSteps) {
    Street();
    owner.Place(2, 0, 0, 0x4000);
    Walk(1.2f);
    Step();
    owner.m_statusWord |= kWalkerStopRequest;
    walk.speeds.clear();
    int32_t zeros = 0;
    // The walk clears the request itself, which ends the loop; the limit of 100 only stops a test
    // that would otherwise hang.
    while ((owner.m_statusWord & kWalkerStopRequest) != 0 && zeros < 100) {
        Step();
        ASSERT_FLOAT_EQ(walk.speeds.back(), 0.0f);
        ++zeros;
    }
    EXPECT_EQ(zeros, 16);
    Step();
    // The request did not touch the chip's own speed, so the walk resumes at 1.2.
    EXPECT_FLOAT_EQ(walk.speeds.back(), 1.2f);
}

TEST_F(WalkPathTest, TheAmbientLineComesOnceAtItsStepAndNeverOnQuietStages) {
    struct Case {
        int32_t stage;
        int32_t line;  // -1: none
    };
    const Case kCases[] = {{0, 19}, {5, 0}, {-1, 0}, {42, -1}, {62, -1}, {69, -1}, {83, -1}, {84, -1}, {86, -1}};
    Street();
    for (const Case& c : kCases) {
        owner.Place(2, 0, 0, 0x4000);
        walk.stage = c.stage;
        walk.lines.clear();
        AIChip_WalkOnPath* chip = Walk(1.0f);
        const int32_t at = chip->m_ambientLineStep;
        Step(at);  // the first step begins and walks: step count reaches `at` on the at-th step
        ASSERT_EQ(walk.lines.size(), c.line < 0 ? 0u : 1u) << c.stage;
        if (c.line >= 0) {
            EXPECT_EQ(walk.lines[0], c.line) << c.stage;
        }
        // A few steps past the mark show that the line is not repeated.
        Step(5);
        EXPECT_EQ(walk.lines.size(), c.line < 0 ? 0u : 1u) << c.stage;
    }
}

// Two different waits are told apart here. Without a group the chip stays at 304 and queues
// nothing; with a group that has no edge it stands, motion 95, and sets a delay before trying
// again.
TEST_F(WalkPathTest, WithoutAnEdgeItStandsAndRetriesAfterThirtyToFiftyNineSteps) {
    owner.Place(2, 0, 0, 0);
    g_Random15State = 500;
    AIChip_WalkOnPath* chip = Walk(1.0f);
    // No group at all: it waits at the beginning.
    Step(3);
    EXPECT_EQ(chip->State(), 304u);
    EXPECT_TRUE(body.queued.empty());
    // A group without edges: the navigator cannot start.
    PathGroup* g = MakeGroup();
    // Read just before the step, because beginning the walk has already used the generator. The
    // wait can then be worked out from this state.
    const uint32_t drawFrom = g_Random15State;
    Step();
    ASSERT_EQ(body.queued.size(), 1u);
    EXPECT_EQ(body.queued[0].motion, 95);
    // The wait is one draw of the generator, counted as the chip's delay.
    const int32_t wait = chip->m_delay;
    EXPECT_EQ(wait, int32_t(((drawFrom * 85u + 127u) & 0x7FFFu) % 30u + 30u));
    EXPECT_GE(wait, 30);
    EXPECT_LE(wait, 59);
    // The edge appears while the delay is running, and the walk must not notice it until the delay
    // is over.
    MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 20, 0, 0))->m_capacity = 5;
    for (int32_t i = 0; i < wait; ++i) {
        Step();
        // A delayed step is skipped whole: the result says so and the state does not move. With a
        // wait of 30, steps 1 to 30 are skipped and step 31 walks.
        ASSERT_EQ(chip->m_result, uint16_t(kAIChipDelayed)) << i;
        ASSERT_EQ(chip->State(), 385u) << i;
    }
    Step();  // the step after the last skipped one starts again
    EXPECT_EQ(chip->State(), 565u);
    EXPECT_EQ(body.queued.size(), 1u);
}

TEST_F(WalkPathTest, ASuspendedNavigatorDuringTheRetryWaitStartsTheWalkOverAtOnce) {
    owner.Place(2, 0, 0, 0);
    AIChip_WalkOnPath* chip = Walk(1.0f);
    PathGroup* g = MakeGroup();
    Step();  // no edge yet: it stands and waits
    ASSERT_EQ(chip->State(), 385u);
    ASSERT_GE(chip->m_delay, 30);
    MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 20, 0, 0))->m_capacity = 5;
    // The navigator is suspended meanwhile: the walk starts over with no delay left.
    chip->m_navigator->SetSuspended(true);
    // Checked without a step in between: the restart happens inside SetSuspended. The delay has to
    // be cleared there too, or the restarted walk would sit out the rest of the old wait.
    EXPECT_EQ(chip->State(), 1u);
    EXPECT_EQ(chip->m_delay, 0);
    // The new edge exists by now, but the navigator has not taken one, so the walk is still marked
    // as lacking a start edge.
    EXPECT_EQ(chip->m_noStartEdge, 1);
    Step();
    EXPECT_EQ(chip->State(), 565u);
    EXPECT_NE(chip->m_navigator->CurrentEdge(), nullptr);
    EXPECT_EQ(chip->m_noStartEdge, 0);
}

TEST_F(WalkPathTest, AGroupIdNamingAnEntityThatIsNoPathGroupWaitsAtTheBeginning) {
    Street();  // a street in the default group, which the walk must not fall back to
    owner.Place(2, 0, 0, 0x4000);
    Human notAGroup;
    notAGroup.SetIdFromValue(0x00ab0001u);
    // Makes sure the id really finds an entity; otherwise the test would only show what happens
    // with an unknown id.
    ASSERT_EQ(g_pEntityManager->FindById(0x00ab0001u), &notAGroup);
    AIChip_WalkOnPath* chip = Walk(1.0f, 0x00ab0001u);
    Step(5);
    EXPECT_EQ(chip->State(), 304u);
    EXPECT_EQ(chip->m_navigator->m_pathGroup, nullptr);
    EXPECT_EQ(chip->m_navigator->CurrentEdge(), nullptr);
    EXPECT_TRUE(body.queued.empty());  // it does not stand and retry either
    EXPECT_TRUE(walk.speeds.empty());
    // Released while the human that the id names still exists.
    EnsureWandererTranslator(&owner)->Release();
}

TEST_F(WalkPathTest, AWalkerInATalksCutAreaFadesOutAndTheWalkEnds) {
    Street();
    owner.Place(2, 0, 0, 0x4000);
    // The fade applies to owners on the walkers' list; the test after this one leaves the owner
    // off it and the walk goes on.
    owner.m_managerLinks.links[0].set_list_number(eWandererWalkers);
    Walk(1.0f);
    Step(2);
    body.conversation = true;
    walk.cutLoose = true;
    int32_t steps = 0;
    // The number of steps in the fade is not fixed by the test, so it steps until the tree is
    // empty, with 100 as a limit.
    while (Root() != nullptr && steps < 100) {
        Step();
        ++steps;
    }
    EXPECT_EQ(Root(), nullptr);
    EXPECT_GT(steps, 5);  // the fade plays before the walk ends
    // Put back to 0 so the owner does not leave the test still marked as a listed walker.
    owner.m_managerLinks.links[0].set_list_number(0);
}

TEST_F(WalkPathTest, OutsideTheWalkerListTheCutAreaDoesNotEndTheWalk) {
    Street();
    owner.Place(2, 0, 0, 0x4000);
    AIChip_WalkOnPath* chip = Walk(1.0f);
    body.conversation = true;
    walk.cutLoose = true;
    // Turned on as well, so that both cut-area answers say yes and the missing list number is what
    // keeps the walk going.
    body.inCutArea = true;
    Step(30);
    EXPECT_EQ(Root(), chip);
    EXPECT_EQ(chip->State(), 565u);
}

TEST_F(WalkPathTest, ACutAreaThatHoldsAWalkerWithoutAnEdgeMakesItStandUntilTheTalkEnds) {
    PathEdge* street = Street();
    owner.Place(2, 0, 0, 0x4000);
    AIChip_WalkOnPath* chip = Walk(1.0f);
    Step();
    // The area closes the street: no detour edge, so the walk starts over without an edge.
    street->NotifyNavigators(2);
    // walk.detourEdge is null, so the suspended navigator is left with no edge. The owner still
    // gets the spare-edge flag.
    EXPECT_EQ(chip->m_noStartEdge, 1);
    EXPECT_NE(owner.m_statusWord & kWalkerOnSpareEdge, 0u);
    body.conversation = true;
    body.inCutArea = true;
    // Keeps the standing motion from counting as played out while the talk lasts.
    body.motionEnded = false;
    Step(4);
    EXPECT_EQ(chip->State(), 347u);
    ASSERT_FALSE(body.queued.empty());
    EXPECT_EQ(body.queued.back().motion, 95);
    // The end of the talk lets the chip leave the standing state. Two steps later it has found the
    // street again and is walking.
    body.conversation = false;
    Step(2);
    EXPECT_EQ(chip->State(), 565u);
    EXPECT_EQ(chip->m_noStartEdge, 0);
}

TEST_F(WalkPathTest, ASuspendedNavigatorRestartsTheWalkOnTheDetourEdge) {
    PathGroup* g = nullptr;
    PathEdge* street = Street(&g);
    PathEdge* detour = MakeEdge(g, MakeNode(g, 0, 0, 5), MakeNode(g, 20, 0, 5), 1.0f, 1.0f);
    detour->m_capacity = 5;
    owner.Place(2, 0, 0, 0x4000);
    AIChip_WalkOnPath* chip = Walk(1.1f);
    Step();
    WanderingNavigator* navigator = chip->m_navigator;
    walk.detourEdge = detour;
    street->NotifyNavigators(2);  // bit 29: the area cut
    EXPECT_EQ(chip->m_navigator, navigator);  // the same navigator, still the chip's own
    EXPECT_EQ(chip->m_ownsNavigator, 1);
    EXPECT_EQ(navigator->CurrentEdge(), detour);
    // The cut flag is used up by the move to the detour; what remains is the spare-edge flag on
    // the owner, which stays until the walker is back on its street.
    EXPECT_EQ(navigator->m_flags & kNavigatorAreaCut, 0u);
    EXPECT_NE(owner.m_statusWord & kWalkerOnSpareEdge, 0u);
    EXPECT_EQ(chip->State(), 1u);
    EXPECT_EQ(chip->m_noStartEdge, 0);
    EXPECT_FLOAT_EQ(chip->m_speedFactor, 1.1f);
    // The cut is undone: back onto the street, the flag cleared.
    walk.cutEdge = street;
    // Sent through the detour, because that is the edge the navigator is on now.
    detour->NotifyNavigators(3);  // bit 28
    EXPECT_EQ(navigator->CurrentEdge(), street);
    EXPECT_EQ(owner.m_statusWord & kWalkerOnSpareEdge, 0u);
    Step();
    EXPECT_EQ(chip->State(), 565u);
}

TEST_F(WalkPathTest, ADodgeOrInterestEndingOverTheWalkResetsTheHeadingOthersDoNot) {
    Street();
    owner.Place(2, 0, 0, 0x4000);
    AIChip_WalkOnPath* chip = Walk(1.0f);
    Step();
    struct Case {
        uint16_t kind;
        bool reset;
    };
    const Case kCases[] = {{100, true}, {77, true}, {92, false}};
    for (const Case& c : kCases) {
        // A value that neither heading gives, so a reset shows clearly: the owner faces -0x4000,
        // which is -0.25 of a turn.
        chip->m_heading.current = 0.1f;
        owner.Place(2, 0, 0, -0x4000);
        // NotifyResume is called directly with a bare chip that carries nothing but a kind, which
        // is what the walk decides by.
        AIChip ended;
        ended.m_kind = c.kind;
        chip->NotifyResume(&ended);
        EXPECT_FLOAT_EQ(chip->m_heading.current, c.reset ? -0.25f : 0.1f) << c.kind;
    }
}

// Here the walk is a child of a wandering chip, so the interruption and the resume have to travel
// through the parent to reach it. After a dodge the spring starts from the owner's present
// heading; after another chip it goes on from the value it had.
TEST_F(WalkPathTest, ADodgeCuttingIntoAWanderersWalkMakesTheWalkSteerFromThePresentHeadingAfterIt) {
    struct Case {
        bool dodge;  // else a chip of another kind cuts in
        bool reread;
    };
    const Case kCases[] = {{true, true}, {false, false}};
    Street();
    ReactTestHuman runner;
    for (const Case& c : kCases) {
        owner.Place(2, 0, 0, 0x4000);
        auto* wander = static_cast<AIChip_Wandering*>(CreateAIChip(3));
        wander->Begin(0.0f, nullptr, 0, 0, 0, 1);
        Start(wander);
        Step(4);
        auto* walkChip = static_cast<AIChip_WalkOnPath*>(wander->m_walk.chip);
        ASSERT_NE(walkChip, nullptr);
        ASSERT_EQ(walkChip->State(), 565u);
        const float spring = walkChip->m_heading.current;
        // The street lies at 0.25 of a turn. A spring clearly above zero cannot be mistaken for
        // the -0.25 read after the dodge.
        ASSERT_GT(spring, 0.1f);

        AIChipRunner::SetCurrentOwner(&owner);
        AIChip* cut = nullptr;
        if (c.dodge) {
            auto* dodge = static_cast<AIChip_Dodge*>(CreateAIChipDodge());
            dodge->Begin(&runner, 1);
            cut = dodge;
        } else {
            cut = new AIChip;  // ends at its first step
            cut->m_kind = 92;
        }
        // Holds the dodge in its motion while the owner is turned; setting it back to true below
        // lets the dodge end.
        body.motionEnded = false;
        owner.InterruptWithAIChip(cut);
        ASSERT_EQ(Root(), cut);
        EXPECT_TRUE(walkChip->HasFlag(kAIChipSuspended));  // the interruption reaches the walk below
        owner.Place(2, 0, 0, -0x4000);  // the side-step turned the walker round
        if (c.dodge) Step(2);           // the other chip ends at its first step
        body.motionEnded = true;
        // Stops as soon as the wandering chip is the root again, so the heading is checked before
        // the walk steers and changes it.
        for (int i = 0; i < 5 && Root() != wander; ++i) Step();
        ASSERT_EQ(Root(), wander);
        EXPECT_FALSE(walkChip->HasFlag(kAIChipSuspended));
        EXPECT_FLOAT_EQ(walkChip->m_heading.current, c.reread ? -0.25f : spring) << c.dodge;
        walk.headings.clear();
        Step();
        ASSERT_FALSE(walk.headings.empty());
        if (c.reread) {
            EXPECT_LT(walk.headings.back(), 0) << "steers on from where the owner faces now";
        } else {
            EXPECT_GT(walk.headings.back(), 0);
        }
    }
}

// The owner is moved sideways between steps, and the next step brings it to the corridor's border,
// not to the middle: z goes from 3 to 1 while x stays at 5.
TEST_F(WalkPathTest, AnOwnerOutsideItsCorridorIsPutBackOnItsEdge) {
    Street();
    // The correction is asked for by this placement flag, set here before the walk starts.
    owner.m_placementFlags |= kWalkerKeepInCorridor;
    owner.Place(5, 0, 0, 0x4000);
    Walk(1.0f);
    Step();
    owner.Place(5, 0, 3, 0x4000);  // 3 to the side of a street 1 wide
    Step();
    EntityVec4 p;
    owner.GetPosition(&p);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    owner.m_placementFlags = 0;
}

// Beginning on a shared navigator registers a suspend callback with it. The exit has to take that
// callback out again, since the navigator lives on and would otherwise call a chip that is gone.
TEST_F(WalkPathTest, TheExitLetsGoOfASharedNavigatorAndDeletesItsOwn) {
    Street();
    owner.Place(2, 0, 0, 0x4000);
    WanderingNavigator shared;
    auto* chip = static_cast<AIChip_WalkOnPath*>(CreateAIChip(1));
    chip->Begin(&shared, 0.0f, nullptr, 1.0f);
    EXPECT_NE(shared.m_suspendCallbacks, nullptr);
    Start(chip);
    Step();
    EXPECT_NE(chip->m_resumeDelegates, nullptr);
    // Released by hand so the list can be looked at afterwards, while the local navigator still
    // exists.
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_EQ(shared.m_suspendCallbacks, nullptr);
    EXPECT_GE(body.moduleResets, 1);
}

// Word 0 of the command block is the path group's id, and both commands must pass it on to the
// walk. The limping walk does not walk itself: its first step overrides action-set entry 341 from
// 343 and puts a plain walk on top, which becomes the root.
TEST_F(WalkPathTest, TheDataCommandAndTheLimpingWalkWalkInTheirGroupAtSpeedOne) {
    Street();
    WandererCommandBlock block{};
    block.w[0] = 0x7000000;
    WandererTranslator* t = EnsureWandererTranslator(&owner);
    ASSERT_TRUE(t->Set(1, &block));
    auto* walkChip = dynamic_cast<AIChip_WalkOnPath*>(Root());
    ASSERT_NE(walkChip, nullptr);
    EXPECT_EQ(walkChip->m_pathGroupId, 0x7000000u);
    EXPECT_FLOAT_EQ(walkChip->m_speedFactor, 1.0f);
    // A second command on the same translator replaces the first walk, so walkChip must not be
    // used from here on.
    ASSERT_TRUE(t->Set(41, &block));
    auto* limp = dynamic_cast<AIChip_DamageWalkOnPath*>(Root());
    ASSERT_NE(limp, nullptr);
    Step();
    ASSERT_EQ(walk.overrides.size(), 1u);
    EXPECT_EQ(walk.overrides[0], std::make_pair(341, 343));
    auto* pushed = dynamic_cast<AIChip_WalkOnPath*>(Root());
    ASSERT_NE(pushed, nullptr);
    EXPECT_FLOAT_EQ(pushed->m_speedFactor, 1.0f);
    EXPECT_EQ(pushed->m_pathGroupId, 0x7000000u);
}

// A walker meeting others steers at the passing point it took for the partner it has; it keeps that point while
// the same partner stays, and, when that partner had the right of way, while it has any partner at all.
TEST_F(WalkPathTest, AWalkKeepsThePassingPointOfItsPartnerAndDropsItWithThePartner) {
    Street();
    owner.Place(2, 0, 0, 0x4000);  // facing along the street
    AIChip_WalkOnPath* chip = Walk(1.0f);
    Step();
    ASSERT_EQ(Root(), chip);
    ASSERT_EQ(chip->State(), 565u);
    ReactTestHuman first, second, third;
    // The walk remembers its partner by id and not by pointer, so the three need ids that differ.
    first.SetIdFromValue(0x701);
    second.SetIdFromValue(0x702);
    third.SetIdFromValue(0x703);
    // Both points lie behind the walker's shoulder: the turn toward either is the full quarter.
    const EntityVec4 left{0, 0, 10, 0}, right{0, 0, -10, 0};
    // The rows run in order on one chip and each builds on what the one before left behind, so
    // they cannot be reordered or run alone.
    struct Case {
        const char* what;
        Entity* partner;
        EntityVec4 passPoint;
        bool rightOfWay;
        int32_t turn;  // the heading change the walk steers by
        uint32_t keptId;
    };
    const Case kCases[] = {
        {"no partner: along the street", nullptr, right, false, 0, 0},
        {"a partner: its passing point", &first, left, false, -0x4000, 0x701},
        {"the same partner: the point it took", &first, right, false, -0x4000, 0x701},
        {"a new partner: its own point", &second, right, false, 0x4000, 0x702},
        {"partner gone", nullptr, left, false, 0, 0},
        {"a partner with the right of way", &first, left, true, -0x4000, 0x701},
        {"a changed partner after it: the kept point", &third, right, false, -0x4000, 0x701},
        {"partner gone again", nullptr, right, false, 0, 0},
        {"a partner after that: its own point", &third, right, false, 0x4000, 0x703},
    };
    for (const Case& c : kCases) {
        walk.partner = c.partner;
        walk.passPoint = c.passPoint;
        walk.rightOfWay = c.rightOfWay;
        // One step per row is enough, because the spring's target is set at once while its current
        // value only follows slowly. The target is compared for that reason: a turn of -0x4000
        // from 0x4000 gives 0, and no turn gives 0.25.
        Step();
        ASSERT_EQ(Root(), chip) << c.what;
        EXPECT_NEAR(chip->m_heading.target, TurnFractionOf(0x4000 + c.turn), 2e-3f) << c.what;
        // The kept id tells whose point is in use. In the row with the changed partner it stays
        // 0x701 though the third walker is now the partner, and it falls to 0 once there is none.
        EXPECT_EQ(uint32_t(chip->m_avoidPartnerId), c.keptId) << c.what;
    }
}

}  // namespace
