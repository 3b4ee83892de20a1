/*
 * Checks how the roulette picker chooses its numbers: by a forced outcome, by patterns that take
 * turns, or uniformly when patterns are off. The picker carries its own random generator, whose
 * draws repeat for the same frame counter, so tests set the counter before they build one. Its
 * options are read from the scene, which is why each test calls Create first. Some tests go
 * through Pick; others call a pattern directly to check its offsets or its odds.
 */
#include "src/minigame/11Roulette/roulette_picker.h"

#include <gtest/gtest.h>

#include <set>

#include "src/minigame/11Roulette/roulette_task_wheel.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"

namespace {

using namespace mng_roulette;
using roulette_test::RouletteTest;

using RoulettePicker = RouletteTest;

// 18 numbers here and 18 in kRed; 0 and 37, which stands for 00, are in neither, and together they
// make up the 38 pockets.
const std::set<int32_t> kBlack = {2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35};
const std::set<int32_t> kRed = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};

TEST_F(RoulettePicker, AForcedOutcomeIsReadOnceAndLeavesThePatternsAlone) {
    manager.m_frameCounter = 4242;
    ASSERT_NE(Create(), nullptr);
    uint8_t& forced = scene->options[kRouletteOptionForcedOutcome];
    struct Case {
        const char* what;
        uint8_t value;
        const std::set<int32_t>* from;
    };
    const std::set<int32_t> zeros = {0, 37};
    const Case cases[] = {{"black", 1, &kBlack}, {"red", 2, &kRed}, {"a zero", 3, &zeros}};
    CRouletteNumberPicker picker;
    const int32_t runs = picker.runsLeft;
    const int32_t next = picker.patternIndex;
    for (const Case& c : cases) {
        std::set<int32_t> seen;
        for (int32_t i = 0; i < 400; ++i) {
            // Pick clears the option, so it has to be set again for each draw.
            forced = c.value;
            const int32_t n = picker.Pick();
            EXPECT_EQ(forced, 0) << c.what;
            EXPECT_TRUE(c.from->count(n) == 1) << c.what << ": " << n;
            seen.insert(n);
        }
        // With 18 numbers in a set, 400 even draws would miss one about twice in a thousand
        // million runs.
        EXPECT_EQ(seen, *c.from) << c.what << ": every number of the kind comes up";
    }
    EXPECT_EQ(picker.runsLeft, runs);
    EXPECT_EQ(picker.patternIndex, next);
    // Still the starting value: a forced number does not become the base from which the near and
    // away patterns count.
    EXPECT_EQ(picker.lastNumber, 0);
}

TEST_F(RoulettePicker, AnUnknownForcedOutcomeIsDroppedAndThePickGoesOnAsAPatternPick) {
    manager.m_frameCounter = 99;
    ASSERT_NE(Create(), nullptr);
    CRouletteNumberPicker forcedFive;
    CRouletteNumberPicker plain;
    scene->options[kRouletteOptionForcedOutcome] = 5;
    const int32_t a = forcedFive.Pick();
    EXPECT_EQ(scene->options[kRouletteOptionForcedOutcome], 0);
    // The first Pick has already cleared the option that both pickers read, so this one runs
    // unforced. Equal numbers show that dropping the 5 used up no random draw.
    EXPECT_EQ(a, plain.Pick()) << "the same draws as a pick with nothing forced";
    EXPECT_EQ(forcedFive.lastNumber, a);
    EXPECT_EQ(forcedFive.runsLeft, plain.runsLeft);
}

TEST_F(RoulettePicker, PatternsRunInTurnForFourToSixPicksAndTheFirstAreUniform) {
    ASSERT_NE(Create(), nullptr);
    for (uint32_t frame : {1u, 2u, 777u, 123456u}) {
        manager.m_frameCounter = frame;
        CRouletteNumberPicker picker;
        const CRouletteNumberPicker::Pattern order[] = {
            &CRouletteNumberPicker::PickUniform, &CRouletteNumberPicker::PickNearLast,
            &CRouletteNumberPicker::PickAwayFromLast, &CRouletteNumberPicker::PickZeroHeavy,
            &CRouletteNumberPicker::PickDoubleZeroHeavy, &CRouletteNumberPicker::PickUniform};
        for (const auto pattern : order) {
            // Checked before the next Pick, so the change of pattern must happen within the last
            // pick of a run. The sixth entry checks that the order starts again at the first
            // pattern.
            ASSERT_TRUE(picker.pattern == pattern) << frame;
            const int32_t runs = picker.runsLeft;
            EXPECT_GE(runs, 4);
            EXPECT_LE(runs, 6);
            for (int32_t i = 0; i < runs; ++i) {
                const int32_t n = picker.Pick();
                EXPECT_GE(n, 0);
                EXPECT_LE(n, 37);
                EXPECT_EQ(picker.lastNumber, n);
            }
        }
    }
}

TEST_F(RoulettePicker, WithPatternsOffEveryPickIsUniformAndTheLastNumberStays) {
    ASSERT_NE(Create(), nullptr);
    CRouletteNumberPicker picker;
    picker.lastNumber = 11;
    const int32_t runs = picker.runsLeft;
    scene->options[kRouletteOptionUsePatterns] = 0;
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 2000; ++i) seen.insert(picker.Pick());
    EXPECT_EQ(seen.size(), 38u);
    EXPECT_EQ(picker.lastNumber, 11);
    EXPECT_EQ(picker.runsLeft, runs);
}

TEST_F(RoulettePicker, TwoVisitsBegunOnTheSameFrameDrawTheSameNumbers) {
    ASSERT_NE(Create(), nullptr);
    manager.m_frameCounter = 31337;
    CRouletteNumberPicker a;
    CRouletteNumberPicker b;
    // A pattern lasts at most 6 picks and the five of them at most 30, so 100 picks go through the
    // whole round at least three times.
    for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(a.Pick(), b.Pick()) << i;
}

// Draws the picker forward until its next two outputs give the wanted case and value.
void AdvanceUntil(CRouletteNumberPicker& picker, bool mainCase, uint32_t step) {
    for (int32_t guard = 0; guard < 100000; ++guard) {
        // Copies only the generator part of the picker, so looking ahead does not use up its
        // draws.
        CMtRandom probe = picker;
        // 247 of 380 is 19 * 13 and the remaining 133 is 19 * 7: each of the 19 steps has 13
        // chances in 380 in the main case and 7 in the other.
        const bool m = probe.Next() % 380 < 247;
        const uint32_t v = (probe.Next() >> 6) % 19;
        if (m == mainCase && v == step) return;
        picker.Next();
    }
    FAIL() << "no such draw";
}

TEST_F(RoulettePicker, OffsetsWrapRoundTheWheelTheFlooredWay) {
    ASSERT_NE(Create(), nullptr);
    CRouletteNumberPicker picker;
    struct Case {
        const char* what;
        CRouletteNumberPicker::Pattern pattern;
        int32_t last;
        bool mainCase;
        uint32_t step;
        int32_t number;
    };
    // Near's main case adds step - 9 and its other case step + 10; for away the two are exchanged.
    // A plain remainder would leave 0 - 9 negative, while the floored one gives 29. From number 2,
    // in pocket 1, the way back is 1 - 9 + 38 = 30.
    const Case cases[] = {
        // Pocket 0 − 9 → pocket 29, number 17.
        {"near, -9 from 0", &CRouletteNumberPicker::PickNearLast, 0, true, 0, 17},
        {"near, +9 from 0", &CRouletteNumberPicker::PickNearLast, 0, true, 18, WheelPocketToNumber[9]},
        {"near's other case, +28 from 0", &CRouletteNumberPicker::PickNearLast, 0, false, 18, WheelPocketToNumber[28]},
        // 00 is pocket 19: +10 .. +28 reaches pocket 29 .. 47 − 38 = 9.
        {"away, +28 from 00", &CRouletteNumberPicker::PickAwayFromLast, 37, true, 18, WheelPocketToNumber[9]},
        {"away's other case, -9 from 2", &CRouletteNumberPicker::PickAwayFromLast, 2, false, 0, WheelPocketToNumber[30]},
    };
    for (const Case& c : cases) {
        picker.lastNumber = c.last;
        AdvanceUntil(picker, c.mainCase, c.step);
        // The pattern is called directly and not through Pick, so the turn of the patterns has no
        // part in the result.
        EXPECT_EQ((picker.*c.pattern)(), c.number) << c.what;
    }
}

TEST_F(RoulettePicker, TheZeroHeavyPatternsFavourTheirZero) {
    ASSERT_NE(Create(), nullptr);
    // A fixed counter gives the same draws in each run, so the counts below do not vary by chance.
    manager.m_frameCounter = 5;
    CRouletteNumberPicker picker;
    int32_t zeros = 0, doubleZeros = 0, zerosInDouble = 0;
    constexpr int32_t kPicks = 38000;
    for (int32_t i = 0; i < kPicks; ++i) zeros += picker.PickZeroHeavy() == 0 ? 1 : 0;
    for (int32_t i = 0; i < kPicks; ++i) {
        const int32_t n = picker.PickDoubleZeroHeavy();
        doubleZeros += n == 37 ? 1 : 0;
        zerosInDouble += n == 0 ? 1 : 0;
    }
    // 13 / 380 of 38000 is 1300; the other 36 numbers (and the other zero) get about 1000 each.
    EXPECT_NEAR(zeros, 1300, 150);
    // An even wheel would give about 1000, below the lower limit of 1150, so the check does tell a
    // favoured zero from an ordinary one.
    EXPECT_NEAR(doubleZeros, 1300, 150);
    EXPECT_NEAR(zerosInDouble, 1000 - 35, 150);
}

}  // namespace
