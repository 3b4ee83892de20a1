/*
 * Checks how the computer bowler picks a throw and when it accepts a moving gauge, then the
 * helpers for stance places, lane geometry, pin counts and shuffling. A routine gets its style set
 * first; AimFor then turns a mask of standing pins into a chosen position, direction, power and
 * spin, and arms the countdown that the gauge waits use. The waits are called once per gauge value
 * and answer non-zero when that value is taken. Spread and shuffles draw from the global
 * generator, so tests that depend on draws install a seeded one for their scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/minigame/07Bowling/bowling_human.h"
#include "src/minigame/07Bowling/bowling_routine.h"
#include "src/mission/mt_random.h"

namespace {

using namespace mng_bowling;

// Installs a seeded generator as the game's for the scope.
struct SeededRandom {
    // The global points at this object's own member, so the object has to stay in place until its
    // scope ends; the destructor then puts the earlier generator back.
    explicit SeededRandom(uint32_t seed) {
        random.Seed(seed);
        saved = g_pMtRandom;
        g_pMtRandom = &random;
    }
    ~SeededRandom() { g_pMtRandom = saved; }
    CMtRandom random;
    CMtRandom* saved;
};

// A style set holding one record in the given list.
struct OneStyle {
    // List 0 holds first-ball styles, 1 pin patterns and 2 single pins. The index is used
    // unchecked, so no other value is valid.
    OneStyle(CThrowStyle s, int32_t list) : style(s) {
        CThrowStyleList* lists[3] = {&set.firstBall, &set.patterns, &set.pins};
        lists[list]->Append(&style);
    }
    CThrowStyle style;
    CThrowStyleSet set;
};

// Frames until a gauge running 1, 2, ..., 40, 39, ... is accepted, and the value it stops at.
template <typename Wait>
std::pair<int32_t, int32_t> RunGauge(Wait wait, int32_t frames) {
    // The first frame shows 1, frame 40 shows 40, frame 41 shows 39 and frame 79 is back at 1. A
    // frame count of -1 means the wait accepted nothing within the limit.
    int32_t value = 0, dir = 1;
    for (int32_t f = 1; f <= frames; ++f) {
        value += dir;
        if ((value == 40 && dir > 0) || (value == 1 && dir < 0)) dir = -dir;
        if (wait(value)) return {f, value};
    }
    return {-1, value};
}

TEST(BowlingRoutine, WithoutStylesTheDefaultAimIsTakenAndTimesOutWithinFiftyFrames) {
    CBowlingRoutine r(2);
    r.AimFor(1023);
    EXPECT_EQ(r.chosen.position, -4);
    EXPECT_EQ(r.chosen.direction, 0);
    EXPECT_EQ(r.chosen.power, 22);
    EXPECT_EQ(r.chosen.spin, -5);
    EXPECT_EQ(r.wait, 50);
    // Deltas are the chosen value minus the current one: -4 - 1 = -5 for the position, and -5 -
    // (-7) = 2 for the spin.
    EXPECT_EQ(r.PositionDelta(1), -5);
    EXPECT_EQ(r.SpinDelta(-7), 2);
    // Power 22 is taken at its first match (frame 22 of a rising gauge).
    auto power = RunGauge([&](int32_t v) { return r.WaitForPower(v) != 0; }, 200);
    EXPECT_EQ(power, (std::pair<int32_t, int32_t>{22, 22}));
    // A direction gauge that never shows the target is taken when the countdown runs out.
    r.AimFor(1023);
    // This counts refused calls, so 50 means that the 51st call is the one that accepts.
    int32_t frames = 0;
    while (r.WaitForDirection(99) == 0) ++frames;
    EXPECT_EQ(frames, 50);
    EXPECT_EQ(r.countdown, 50);  // set to the wait again
}

// The chosen power decides how many matches are let pass. Powers 21 and 40 are taken at their
// first match, 20 and 1 at their second, while the direction takes its fourth match in all four
// cases.
TEST(BowlingRoutine, PassesDelayTheAnswerUntilTheLastMatch) {
    struct Case {
        int32_t power;
        int32_t directionMatchAccepted;  // which match of the direction target is taken
        int32_t powerMatchAccepted;
    } cases[] = {{21, 4, 1}, {40, 4, 1}, {20, 4, 2}, {1, 4, 2}};
    for (const Case& c : cases) {
        OneStyle s({1023, 0, 3, c.power, 0}, 0);
        CBowlingRoutine r(0);
        r.styles = &s.set;
        r.AimFor(1023);
        // The countdown is pushed far out so that a timeout cannot accept a value before the
        // passes are used up.
        r.wait = r.countdown = 10000;
        int32_t matches = 0;
        while (true) {
            ++matches;
            if (r.WaitForDirection(3) != 0) break;
            EXPECT_EQ(r.WaitForDirection(2), 0);  // other values never count
        }
        EXPECT_EQ(matches, c.directionMatchAccepted) << c.power;
        matches = 0;
        while (r.WaitForPower(c.power) == 0) ++matches;
        // The loop counts refusals, so the accepted match is one more: power 20 is refused once
        // and taken at match 2.
        EXPECT_EQ(matches + 1, c.powerMatchAccepted) << c.power;
        r.ClearPasses();
        EXPECT_EQ(r.WaitForDirection(3), 1) << "cleared passes take the first match";
    }
}

// A direction toward the side the bowler stands on is capped more tightly the nearer the edge: 6
// at position 3, 1 at position 6, 0 at position 7. A direction away from that side stays whole, so
// 7 with -12 keeps -12. The negative side mirrors this.
TEST(BowlingRoutine, TheStandingPositionLimitsTheDirectionTowardTheNearEdge) {
    struct Case {
        int32_t position, direction;
        int32_t expected;
    } cases[] = {{7, 5, 0}, {7, -12, -12}, {-7, -5, 0}, {-7, 12, 12}, {6, 2, 1}, {3, 12, 6}, {-3, -12, -6}};
    for (const Case& c : cases) {
        OneStyle s({1023, c.position, c.direction, 30, 0}, 0);
        CBowlingRoutine r(0);  // level 0 draws no spread
        r.styles = &s.set;
        r.AimFor(1023);
        EXPECT_EQ(r.chosen.direction, c.expected) << c.position << " " << c.direction;
        EXPECT_LE(r.chosen.position, 7);
        EXPECT_GE(r.chosen.position, -7);
    }
}

// Level 1 normally spreads the spin by up to 3, so a spin that stays at exactly -3 shows that the
// spread was skipped.
TEST(BowlingRoutine, ADirectionOfMinusTwelveDrawsNoSpin) {
    int32_t found = 0;
    for (uint32_t seed = 1; seed < 400 && found < 3; ++seed) {
        SeededRandom random(seed);
        OneStyle s({1023, 0, -12, 30, -3}, 0);
        CBowlingRoutine r(1);
        r.styles = &s.set;
        r.AimFor(1023);
        // The direction has a spread of its own; seeds that move it off -12 say nothing about this
        // rule and are passed over.
        if (r.chosen.direction != -12) continue;
        ++found;
        EXPECT_EQ(r.chosen.spin, -3) << seed;
    }
    // Without this check the test would pass even if no seed had kept the direction at -12.
    EXPECT_GT(found, 0);
}

TEST(BowlingRoutine, LevelsSpreadWithinTheirRanges) {
    // Rows are levels; columns are position, direction and spin. Each number is an exclusive
    // bound, so level 1 moves the position by up to 3, the direction by up to 5 and the spin down
    // by up to 3.
    const int32_t spreads[4][3] = {{0, 0, 0}, {4, 6, 4}, {3, 4, 3}, {2, 2, 2}};
    for (int32_t level = 0; level <= 3; ++level) {
        SeededRandom random(77u + uint32_t(level));
        int32_t widest[3] = {0, 0, 0};
        for (int32_t i = 0; i < 300; ++i) {
            // Starting from the middle keeps the near-edge cap out of the way: the position drifts
            // to 3 at most, where a direction of 6 is still allowed.
            OneStyle s({1023, 0, 0, 30, 0}, 0);
            CBowlingRoutine r(level);
            r.styles = &s.set;
            r.AimFor(1023);
            // The spin is negated rather than made absolute, so a spread to the positive side
            // would fail the check against 0.
            const int32_t got[3] = {std::abs(r.chosen.position), std::abs(r.chosen.direction), -r.chosen.spin};
            for (int32_t k = 0; k < 3; ++k) {
                EXPECT_GE(got[k], 0) << level;
                // Level 0 has a bound of 0, which no value is below; raising it to 1 makes the
                // check demand exactly 0.
                EXPECT_LT(got[k], std::max(spreads[level][k], 1)) << level << " " << k;
                widest[k] = std::max(widest[k], got[k]);
            }
        }
        // Staying inside the bound is not enough: over 300 throws the largest offset must also be
        // reached, such as 5 for the direction at level 1.
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(widest[k], std::max(spreads[level][k] - 1, 0)) << level;
    }
}

TEST(BowlingRoutine, StylesAreChosenByTheStandingPins) {
    const CThrowStyleManager styles;
    struct Case {
        int32_t set;
        uint32_t mask;
        CThrowStyle expected;
    } cases[] = {
        // Listed twice: the first is taken; standing at 6 allows at most direction 1 to the right.
        {0, 608, {608, 6, 1, 34, -3}},
        {0, 12, {12, 6, 1, 36, -7}},
        {0, 16 | 1, {1, 1, 0, 30, 0}},   // no pattern: the first single pin it shares
        {0, 1 << 9, {512, 4, 2, 40, 0}},
        {1, 6, {2, 2, -3, 19, 0}},       // the hostesses have no patterns
        {2, 1 << 8, {256, 3, 0, 37, 0}},
    };
    for (const Case& c : cases) {
        CBowlingRoutine r(0);
        r.styles = styles.GetSet(c.set);
        r.AimFor(c.mask);
        EXPECT_EQ(r.chosen.pinMask, c.expected.pinMask) << c.mask;
        EXPECT_EQ(r.chosen.position, c.expected.position) << c.mask;
        EXPECT_EQ(r.chosen.direction, c.expected.direction) << c.mask;
        EXPECT_EQ(r.chosen.power, c.expected.power) << c.mask;
        EXPECT_EQ(r.chosen.spin, c.expected.spin) << c.mask;
        // Level 0 with a style set waits 120 frames, against the 50 of the level 2 routine without
        // styles.
        EXPECT_EQ(r.wait, 120);
    }
    // A full rack picks one of the set's first-ball styles.
    SeededRandom random(5);
    for (int32_t set = 0; set < 3; ++set) {
        CBowlingRoutine r(0);
        r.styles = styles.GetSet(set);
        r.AimFor(1023);
        EXPECT_EQ(r.chosen.pinMask, 1023) << set;
    }
    // Nothing that fits leaves the previous parameters.
    OneStyle none({3, 5, 1, 30, 0}, 1);
    CBowlingRoutine r(0);
    r.styles = &none.set;
    // Mask 3 covers pins 0 and 1 and shares no bit with the requested 4, so these hand-set values
    // must come through AimFor unchanged.
    r.chosen = {0, 2, -1, 33, -6};
    r.AimFor(4);
    EXPECT_EQ(r.chosen.position, 2);
    EXPECT_EQ(r.chosen.power, 33);
}

TEST(BowlingStyles, TheSetsHoldTheirListsAndAFullListRefusesMore) {
    const CThrowStyleManager styles;
    const uint32_t counts[3][3] = {{8, 22, 10}, {10, 0, 10}, {5, 0, 10}};
    for (int32_t s = 0; s < 3; ++s) {
        EXPECT_EQ(styles.GetSet(s)->firstBall.count, counts[s][0]);
        EXPECT_EQ(styles.GetSet(s)->patterns.count, counts[s][1]);
        EXPECT_EQ(styles.GetSet(s)->pins.count, counts[s][2]);
    }
    EXPECT_EQ(styles.GetSet(3), nullptr);
    EXPECT_EQ(styles.GetSet(-1), nullptr);
    CThrowStyleList list;
    CThrowStyle one{1, 0, 0, 1, 0};
    // The same record goes in every time, so duplicates are accepted and capacity alone decides;
    // the 31st append is refused and leaves the count at 30.
    for (uint32_t i = 0; i < CThrowStyleList::kCapacity; ++i) EXPECT_TRUE(list.Append(&one));
    EXPECT_FALSE(list.Append(&one));
    EXPECT_EQ(list.count, 30u);
}

// Headings count 65536 units to a full turn, so 0x4000 is a quarter turn. A character without an
// entry, such as 19 in kind 0, and the unknown kind 4 both yield an all-zero place.
TEST(BowlingHelpers, StancePlacesFollowTheKindAndTheBowler) {
    struct Case {
        int32_t kind, character, player;
        float x, y, z, w;
        int32_t heading;
    } cases[] = {
        {0, 2, 0, -3.1234756f, 0, -13.9110937f, 0, 0x4000}, {0, 6, 0, -4.9053922f, 0, -13.6310453f, 0, 0x4000},
        {0, 7, 0, -3.7538896f, 0, -13.6113615f, 0, 0x4000}, {0, 8, 0, -3.8270094f, 0, -13.6153612f, 0, 0x4000},
        {0, 12, 0, -5.355392f, 0, -13.6310453f, 0, 0x4000}, {0, 19, 0, 0, 0, 0, 0, 0},
        {1, 7, 0, 0.2f, 0, -13.437f, 0, 0xC000},            {1, 0, 0, -0.4f, 0, -13.437f, 0, 0xC000},
        {2, 6, 0, -7.905f, -0.2f, -13.281f, 0, 22227},      {2, 9, 0, -7.998f, -0.2f, -13.281f, 0, 22227},
        {3, 9, 0, -14.272f, 0.4f, -11.724f, 1, 23285},      {3, 0, 1, -13.619f, 0.4f, -13.81f, 1, 3697},
        {4, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CStancePlace p = GetStancePlace(c.kind, c.character, c.player);
        EXPECT_FLOAT_EQ(p.position.x, c.x) << c.kind << " " << c.character;
        EXPECT_FLOAT_EQ(p.position.y, c.y) << c.kind << " " << c.character;
        EXPECT_FLOAT_EQ(p.position.z, c.z) << c.kind << " " << c.character;
        EXPECT_FLOAT_EQ(p.position.w, c.w) << c.kind << " " << c.character;
        EXPECT_EQ(p.heading, c.heading) << c.kind << " " << c.character;
    }
    CBowlingHuman clerk(7, 1);
    clerk.PlaceAtStance(1);
    EntityVec4 at;
    clerk.GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 0.2f);
    // Masking compares the low 16 bits, so an angle held as the negative -0x4000 still equals
    // 0xC000.
    EXPECT_EQ(clerk.GetAngle() & 0xFFFF, 0xC000);
    EXPECT_FALSE(IsHostess(clerk));
    CBowlingHuman hostess(18, 1);
    EXPECT_TRUE(IsHostess(hostess));
    EXPECT_TRUE(IsProtagonist(3));
    EXPECT_FALSE(IsProtagonist(4));
}

TEST(BowlingHelpers, LanePointsDirectionsAndCounts) {
    const Float4 d0 = LaneDirection(0.0f);
    EXPECT_FLOAT_EQ(d0.x, 1.0f);
    EXPECT_FLOAT_EQ(d0.y, 0.0f);
    EXPECT_NEAR(d0.z, 0.0f, 1e-7f);
    const Float4 d1 = LaneDirection(1.0f);  // 640 units, 3.515625 degrees
    EXPECT_NEAR(d1.x, std::cos(3.515625 * M_PI / 180.0), 1e-5);
    EXPECT_NEAR(d1.z, -std::sin(3.515625 * M_PI / 180.0), 1e-5);
    // The step count replaces the incoming z of 9 with -13.437 - 0.204 = -13.641, while x and w
    // pass through.
    const Float4 p = LanePoint({1.5f, 0.2f, 9.0f, 1.0f}, -3);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.z, -13.437f - 3 * 0.068f);
    EXPECT_FLOAT_EQ(p.w, 1.0f);
    // A target on the line comes back moved back along it and raised.
    const Float4 f = FollowPointOnLine({0, 0, 0, 0}, {2, 0, 0, 0}, {5, 0, 0, 0}, 1.5f, 0.4f);
    // The target at x 5 moves back 1.5 to 3.5; the length of the vector (2, 0, 0) does not scale
    // that distance.
    EXPECT_NEAR(f.x, 3.5f, 1e-5f);
    EXPECT_NEAR(f.y, 0.4f, 1e-6f);
    EXPECT_NEAR(f.z, 0.0f, 1e-6f);
    const Float4 g = FollowPointAlong({0, 0, 0, 0}, {0, 0, 1, 0}, {3, 0, 2, 0}, 0.5f, 0.0f);
    // The target's sideways 3 is dropped by projecting onto the line, and its z of 2 moves back
    // 0.5 to 1.5.
    EXPECT_NEAR(g.x, 0.0f, 1e-5f);
    EXPECT_NEAR(g.z, 1.5f, 1e-5f);
    EXPECT_EQ(CountPins(1023), 10);
    // Twenty bits are set, but bits above the ten pins are not counted.
    EXPECT_EQ(CountPins(0xFFFFFu), 10);
    EXPECT_EQ(CountPins(608), 3);
}

TEST(BowlingHelpers, ShufflingDrawsOnlyWhenThereIsSomethingToSwap) {
    SeededRandom random(11);
    // A copy of the generator's state taken before the calls lets the index show whether they drew
    // anything.
    const CMtRandom before = random.random;
    int32_t one[1] = {4};
    ShuffleInts(one, 1, 50);
    ShuffleInts(one, 0, 50);
    EXPECT_EQ(random.random.index, before.index) << "no number drawn";
    EXPECT_EQ(one[0], 4);
    // With two entries a swap must exchange both, so an odd number of swaps reverses them and an
    // even number restores them.
    for (int32_t swaps = 1; swaps <= 4; ++swaps) {
        int32_t two[2] = {1, 2};
        ShuffleInts(two, 2, swaps);
        EXPECT_EQ(two[0], swaps % 2 == 1 ? 2 : 1) << swaps;
    }
    int32_t many[6] = {0, 1, 2, 3, 4, 5};
    ShuffleInts(many, 6, 100);
    int32_t sum = 0;
    for (int32_t v : many) sum += v;
    EXPECT_EQ(sum, 15);
    // One of two follows the parity of the next number.
    CMtRandom copy = random.random;
    // Drawing from a copy reveals the next number without using it up, so PickOneOfTwo still draws
    // that same number.
    const uint32_t next = copy.Next();
    EXPECT_EQ(PickOneOfTwo(10, 20), (next & 1u) == 0 ? 10 : 20);
}

}  // namespace
