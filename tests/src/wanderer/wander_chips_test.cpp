/*
 * Drives the wandering chip and the look-around chip step by step over a small path (street,
 * crosswalk, street) and checks which child chips they start, which flags they set on the owner
 * and its navigator, and which random values they draw. A typical test places the owner, starts a
 * chip, steps it, then moves the owner or calls the navigator's edge callbacks by hand and steps
 * again. Where a value is random, the test copies the generator's state and replays the draws, so
 * the order in which the chips draw is checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/crosswalk_chips.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

// Repeats one step of the generator behind g_Random15State on a private copy, so a test can
// predict a draw without disturbing the real state. The result runs from 0 to 1 inclusive, because
// the largest masked value equals the divisor. From state 42 the next state is 42 * 85 + 127 =
// 3697 and the draw is about 0.113.
float WanderDraw(uint32_t* state) {
    *state = (*state * 85u + 127u) & 0x7FFFu;
    return float(*state) / 32767.0f;
}

class WanderTest : public WalkChipTest {
protected:
    // Begin comes before Start, so the options are in place for the first step. The returned
    // pointer is for looking inside the chip: no test here deletes it, and the loops simply start
    // the next chip in its place.
    AIChip_Wandering* Wander(int32_t avoid = 0, int32_t staggering = 0, int32_t fixed = 0, int32_t noLook = 1,
                             PathEdge* start = nullptr) {
        auto* chip = static_cast<AIChip_Wandering*>(CreateAIChip(3));
        chip->Begin(0.4f, start, avoid, staggering, fixed, noLook);
        Start(chip);
        return chip;
    }
    // Null until a step has started the walk, so callers assert on it before reading. The cast is
    // unchecked and relies on m_walk carrying a path walk.
    AIChip_WalkOnPath* WalkChild(AIChip_Wandering* chip) { return static_cast<AIChip_WalkOnPath*>(chip->m_walk.chip); }
    // Street 0-20 along x, then a crosswalk 20-30 and a street beyond it.
    void Crossing() {
        // All nodes lie on z = 0, so the owner's x tells which edge it is over: 5 is the street,
        // 25 the crosswalk, 40 the part beyond. Neighbouring edges share a node (b, then c), which
        // joins them into one route.
        PathGroup* g = MakeGroup();
        PathNode* a = MakeNode(g, 0, 0, 0);
        PathNode* b = MakeNode(g, 20, 0, 0);
        PathNode* c = MakeNode(g, 30, 0, 0);
        PathNode* d = MakeNode(g, 50, 0, 0);
        street = MakeEdge(g, a, b, 1, 1);
        crosswalk = MakeEdge(g, b, c, 1, 1);
        beyond = MakeEdge(g, c, d, 1, 1);
        // Apart from its length, only these two flags set this edge apart from the streets on
        // either side.
        crosswalk->m_recordFlags |= kPathRecordCrosswalk;
        crosswalk->m_derivedFlags |= kPathEdgeNeverCut;
        for (PathEdge* e : {street, crosswalk, beyond}) e->m_capacity = 5;
    }
    // These three stay null until Crossing() runs; the look-around tests skip it and must not use
    // them.
    PathEdge* street = nullptr;
    PathEdge* crosswalk = nullptr;
    PathEdge* beyond = nullptr;
};

// Checks who decides the walk's speed. A pair member gets it from the wandering chip, and
// staggering wins over fixed, as the follower row with both set shows. For anyone else the walk's
// own draw stands, though staggering still changes the stance and puts the walker on the centre
// line.
TEST_F(WanderTest, ThePairMembersWalkGetsTheWanderingSpeedOthersDrawTheirOwn) {
    Crossing();
    owner.Place(5, 0, 0, 0x4000);
    struct Case {
        uint32_t flags;
        int32_t staggering, fixed;
        const char* speed;  // "free", "fixed", "stagger" or "drawn" (the walk draws 0.9-1.5)
    };
    const Case kCases[] = {
        {kWalkerPairLeader, 0, 0, "free"},
        {kWalkerPairLeader, 0, 1, "fixed"},
        {kWalkerPairFollower, 1, 0, "stagger"},
        {kWalkerPairFollower, 1, 1, "stagger"},
        {0, 0, 1, "drawn"},
        {0, 1, 0, "drawn"},
    };
    for (const Case& c : kCases) {
        owner.m_statusWord = c.flags;
        walk.stanceSets.clear();
        AIChip_Wandering* chip = Wander(0, c.staggering, c.fixed);
        EXPECT_FLOAT_EQ(chip->m_lateralOffset, c.staggering != 0 ? 0.0f : 0.4f);
        // Copied between Wander() and Step(), so the replay begins at the first draw the step
        // makes.
        uint32_t state = g_Random15State;
        Step();
        ASSERT_NE(WalkChild(chip), nullptr);
        const float speed = WalkChild(chip)->m_speedFactor;
        // Has to be taken off even for the stagger case, which ignores its value: that speed comes
        // from the second draw.
        const float r1 = WanderDraw(&state);
        const std::string kind = c.speed;
        if (kind == "free") {
            EXPECT_FLOAT_EQ(speed, 0.6f + r1);
        } else if (kind == "fixed") {
            EXPECT_FLOAT_EQ(speed, 0.8f);
        } else if (kind == "stagger") {
            // Gives a speed from 0.3 to 1.0, against 0.6 to 1.6 for the free case.
            EXPECT_FLOAT_EQ(speed, 0.3f + 0.7f * WanderDraw(&state));
        } else {
            EXPECT_GE(speed, 0.9f);
            EXPECT_LE(speed, 1.5f);
        }
        ASSERT_EQ(walk.stanceSets.size(), 1u);
        EXPECT_EQ(walk.stanceSets[0], c.staggering != 0);
        EXPECT_FLOAT_EQ(chip->m_navigator->m_lateral, chip->m_lateralOffset);
    }
    owner.m_statusWord = 0;
}

// Style B needs the state after the second draw to end in 0 or 1 in its low three bits, two values
// out of eight. Seed 0 goes to 127, then 10922, whose low bits are 2, so A. Seed 6 goes to 637,
// then 21504, whose low bits are 0, so B.
TEST_F(WanderTest, APropCarrierGetsALookStyleOneInFour) {
    Crossing();
    owner.Place(5, 0, 0, 0x4000);
    int32_t styleB = 0;
    for (uint32_t seed = 0; seed < 64; ++seed) {
        // Written afresh for each seed, so a style bit left by the previous round can't be taken
        // for this one's.
        owner.m_statusWord = kWalkerCarriesSecond;
        g_Random15State = seed;
        Wander();
        Step();
        const uint32_t style = owner.m_statusWord & (kWalkerLookStyleA | kWalkerLookStyleB);
        ASSERT_TRUE(style == kWalkerLookStyleA || style == kWalkerLookStyleB) << seed;
        // Draws: the speed, then the style.
        uint32_t s = seed;
        WanderDraw(&s);
        WanderDraw(&s);
        EXPECT_EQ(style, (s & 7) < 2 ? kWalkerLookStyleB : kWalkerLookStyleA) << seed;
        styleB += style == kWalkerLookStyleB ? 1 : 0;
    }
    // B comes up for 16 of the 64 seeds, those with seed % 8 equal to 6 or 7, so both bounds have
    // plenty of room.
    EXPECT_GT(styleB, 0);
    EXPECT_LT(styleB, 32);
    owner.m_statusWord = 0;
}

TEST_F(WanderTest, TheSetUpFindsTheNearestEdgeAndClearsThePin) {
    Crossing();
    // x = 25 is within the crosswalk's span of 20 to 30. The half metre to the side means the
    // search has to accept the nearest edge, not just one directly underfoot.
    owner.Place(25, 0, 0.5f, 0x4000);
    owner.SetFlags(owner.GetFlags() | kEntityFlagPinned);
    g_Random15State = 42;
    auto* chip = static_cast<AIChip_Wandering*>(CreateAIChip(3));
    chip->BeginWithRandomOffset();
    EXPECT_EQ(chip->m_start.get(), crosswalk);
    EXPECT_EQ(owner.GetFlags() & kEntityFlagPinned, 0u);
    EXPECT_TRUE(walk.wanderingBit);
    uint32_t s = 42;
    // The offset is the first draw after seeding, spread over -0.8 to 0.8. Seed 42 gives about
    // -0.62.
    EXPECT_FLOAT_EQ(chip->m_lateralOffset, (2.0f * WanderDraw(&s) - 1.0f) * 0.8f);
    Start(chip);
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_FALSE(walk.wanderingBit);
}

TEST_F(WanderTest, ACrosswalkIsCrossedOnlyOnceTheOwnerIsFreeAndTheNextWaitsFiveMetres) {
    Crossing();
    owner.Place(5, 0, 0, 0x4000);
    AIChip_Wandering* chip = Wander();
    Step(2);
    WanderingNavigator* navigator = chip->m_navigator;
    owner.m_statusWord |= kWalkerHeldByChip;
    // Plays the navigator reporting a new edge while the owner still stands at x = 5. The chip
    // only notes the crosswalk here; starting the crossing is left to a later step.
    InvokeEdgeCallbacks(navigator->m_edgeEntered, crosswalk);
    EXPECT_EQ(chip->m_crosswalkAhead, 1);
    Step(3);
    EXPECT_EQ(chip->m_crosswalk.chip, nullptr);  // held: no crossing yet
    EXPECT_EQ(owner.m_statusWord & kWalkerCrossing, 0u);
    owner.m_statusWord &= ~kWalkerHeldByChip;
    Step();
    ASSERT_NE(chip->m_crosswalk.chip, nullptr);
    EXPECT_EQ(chip->m_crosswalk.chip->m_kind, 93);
    EXPECT_NE(owner.m_statusWord & kWalkerCrossing, 0u);
    EXPECT_NE(navigator->m_flags & kNavigatorCrossing, 0u);
    Step(3);  // the light shows walk: the plain walker waits only for the next edge
    EXPECT_NE(chip->m_crosswalk.chip, nullptr);
    owner.Place(30, 0, 0, 0x4000);
    InvokeEdgeCallbacks(navigator->m_edgeEntered, beyond);
    Step(4);
    EXPECT_EQ(chip->m_crosswalk.chip, nullptr);
    EXPECT_EQ(chip->m_leavingCrosswalk, 1);
    EXPECT_EQ(owner.m_statusWord & kWalkerCrossing, 0u);
    EXPECT_NE(navigator->m_flags & kNavigatorSkipCrosswalks, 0u);  // set by the crossing's exits
    // Another crosswalk right away waits until the walker is more than 5.0 from where the crossing ended.
    InvokeEdgeCallbacks(navigator->m_edgeEntered, crosswalk);
    // The crossing ended with the owner at x = 30, so 35 is exactly 5.0 away and still counts as
    // leaving, while 35.01 is past it.
    owner.Place(35, 0, 0, 0x4000);
    Step(3);
    EXPECT_EQ(chip->m_leavingCrosswalk, 1);
    owner.Place(35.01f, 0, 0, 0x4000);
    Step();
    EXPECT_EQ(chip->m_leavingCrosswalk, 0);
    EXPECT_EQ(navigator->m_flags & (kNavigatorSkipCrosswalks | kNavigatorCrossing), 0u);
    EXPECT_EQ(chip->m_crosswalkAhead, 0);  // the crosswalk seen while leaving is forgotten
    EXPECT_EQ(chip->m_crosswalk.chip, nullptr);
}

// Avoiding sets the skip flag before the first step, yet a crosswalk that is entered all the same
// still gets crossed. The flag outlasts the crossing and goes when the leaving phase ends: x = 40
// is 10 from the crossing's end at 30, more than the 5.0 needed.
TEST_F(WanderTest, AvoidingCrosswalksLastsUntilTheFirstCrossingIsBehind) {
    Crossing();
    owner.Place(5, 0, 0, 0x4000);
    AIChip_Wandering* chip = Wander(1);
    WanderingNavigator* navigator = chip->m_navigator;
    EXPECT_NE(navigator->m_flags & kNavigatorSkipCrosswalks, 0u);
    Step(2);
    InvokeEdgeCallbacks(navigator->m_edgeEntered, crosswalk);
    Step(2);
    owner.Place(30, 0, 0, 0x4000);
    InvokeEdgeCallbacks(navigator->m_edgeEntered, beyond);
    Step(4);
    EXPECT_EQ(chip->m_leavingCrosswalk, 1);
    EXPECT_NE(navigator->m_flags & kNavigatorSkipCrosswalks, 0u);
    owner.Place(40, 0, 0, 0x4000);
    Step();
    EXPECT_EQ(chip->m_leavingCrosswalk, 0);
    EXPECT_EQ(navigator->m_flags & kNavigatorSkipCrosswalks, 0u);
}

TEST_F(WanderTest, AWalkerOutsideItsCorridorEdgeIsNudgedBack) {
    Crossing();
    street->m_recordFlags |= kPathRecordCorridor;
    owner.Place(5, 0, 0, 0x4000);
    AIChip_Wandering* chip = Wander();
    Step(2);
    ASSERT_EQ(chip->m_navigator->CurrentEdge(), street);
    owner.Place(5, 0, 3, 0x4000);
    const int32_t before = body.displacements;
    Step();
    EXPECT_EQ(body.displacements, before + 1);
    EntityVec4 p;
    owner.GetPosition(&p);
    // The correction is 0.03 in one step, from 3.0 to 2.97, and not a jump back to the edge.
    EXPECT_NEAR(p.z, 3.0f - 0.03f, 1e-5f);
    street->m_recordFlags &= ~kPathRecordCorridor;  // no corridor: left where it is
    Step();
    EXPECT_EQ(body.displacements, before + 1);
}

// The child's m_target tells the outcomes apart: the partner, or null when it looks at a point.
// The last two rows offer neither and must still reach the cooldown. At a chance of 50 some roll
// soon fails, but at 100 none would, so rolling again without counting that as a failure would
// never end the step.
TEST_F(WanderTest, TheLookAroundPicksItsTargetByStyleAndPartner) {
    ReactTestHuman partner;
    struct Case {
        int32_t chance;
        bool styleA, partnerNear;
        const char* want;  // "partner", "point", "cooldown"
    };
    const Case kCases[] = {
        {0, false, true, "cooldown"},
        {100, false, true, "partner"},
        {100, true, false, "point"},
        {50, false, false, "cooldown"},   // nothing to look at: rolls again at once until a roll fails
        {100, false, false, "cooldown"},  // nothing to look at, ever: the roll counts as failed
    };
    for (const Case& c : kCases) {
        walk.lookChance = c.chance;
        walk.partner = c.partnerNear ? &partner : nullptr;
        owner.m_statusWord = c.styleA ? kWalkerLookStyleA : 0;
        auto* look = static_cast<AIChip_WalkerLookAt*>(CreateAIChipWalkerLookAt());
        look->Reset();
        Start(look);
        Step();
        const std::string want = c.want;
        if (want == "cooldown") {
            EXPECT_EQ(look->m_cooldown, 1) << c.chance;
            EXPECT_GE(look->m_timer, 300);
            EXPECT_LE(look->m_timer, 840);
            EXPECT_EQ(look->m_look.chip, nullptr);
        } else {
            ASSERT_NE(look->m_look.chip, nullptr) << c.chance;
            auto* child = static_cast<AIChip_LookAt*>(look->m_look.chip);
            EXPECT_EQ(child->m_kind, 74);
            EXPECT_EQ(child->m_target.get(), want == "partner" ? static_cast<Entity*>(&partner) : nullptr);
        }
    }
    owner.m_statusWord = 0;
    // The fixture outlives the local partner, so its pointer has to be cleared first.
    walk.partner = nullptr;
}

TEST_F(WanderTest, ALookAroundInCooldownRollsAgainWhenItsTimerRunsOut) {
    walk.lookChance = 0;
    auto* look = static_cast<AIChip_WalkerLookAt*>(CreateAIChipWalkerLookAt());
    Start(look);
    Step();
    const int32_t timer = look->m_timer;
    ASSERT_EQ(look->m_cooldown, 1);
    // Raised only after the timer was set, so the next roll is sure to succeed and its moment can
    // be pinned down. With a timer of 300, step 299 still shows no look and step 300 does.
    walk.lookChance = 100;
    ReactTestHuman partner;
    walk.partner = &partner;
    Step(timer - 1);
    EXPECT_EQ(look->m_look.chip, nullptr);
    Step();
    EXPECT_NE(look->m_look.chip, nullptr);
    walk.partner = nullptr;
}

}  // namespace

namespace {

// A walker that moves half a metre a step toward its navigator's sub-target crosses the street by itself.
TEST_F(WanderTest, AWalkerFollowingItsNavigatorCrossesAtTheCrosswalkAndWalksOn) {
    Crossing();
    owner.Place(1, 0, 0, 0x4000);
    AIChip_Wandering* chip = Wander();
    walk.signal = 0;
    bool crossed = false, sawCrossingChip = false;
    float farthest = 0;
    // Getting from x = 1 to 36 takes at least 70 moves of 0.5, so 400 leaves room for waiting and
    // still ends the test if the walker gets stuck.
    for (int32_t i = 0; i < 400; ++i) {
        Step();
        if (chip->m_crosswalk.chip != nullptr) {
            sawCrossingChip = true;
            EXPECT_NE(owner.m_statusWord & kWalkerCrossing, 0u);
        }
        EntityVec4 p;
        owner.GetPosition(&p);
        const EntityVec4 t = chip->m_navigator->m_subTarget;
        const float dx = t.x - p.x, dz = t.z - p.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        // Limits the move to 0.5: an offset of (3, 4) has length 5, so the factor is 0.1 and the
        // move (0.3, 0.4). At 0.5 or less the walker lands on the sub-target, which prevents
        // overshooting and a division by zero.
        const float step = len > 0.5f ? 0.5f / len : 1.0f;
        owner.Place(p.x + dx * step, 0, p.z + dz * step, ReactHeadingOf(dx, dz));
        farthest = std::max(farthest, p.x);
        // 36 is past the crosswalk's end at 30 plus the 5.0 of the leaving phase. The chip's own
        // fields are tested too, since distance alone would not show that both phases are over.
        if (p.x > 36.0f && sawCrossingChip && chip->m_crosswalk.chip == nullptr && chip->m_leavingCrosswalk == 0) {
            crossed = true;
            break;
        }
    }
    EXPECT_TRUE(sawCrossingChip);
    EXPECT_TRUE(crossed) << "got as far as " << farthest;
    EXPECT_EQ(owner.m_statusWord & kWalkerCrossing, 0u);
    EXPECT_EQ(chip->m_navigator->m_flags & (kNavigatorCrossing | kNavigatorSkipCrosswalks), 0u);
}

}  // namespace
