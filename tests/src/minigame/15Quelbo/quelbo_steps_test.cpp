/*
 * Checks the small parts the game's sequences rest on: the step machine, the draw without
 * repetition and the score record's arithmetic. The step machine is driven through a tiny owner
 * whose steps count their calls, and the draws run on a seeded generator put in place of the
 * global one. The record tests pin down saturation, 16-bit wrapping and the figures computed from
 * the shared stats block.
 */
#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace mng_quelbo;

// A minimal owner: its steps only count and choose no successor, so the machine moves on only when
// the test calls Go or Stop.
struct Flow {
    void Poll() { ++polls; }
    void Chosen() { ++chosen; }
    CStepMachine<Flow> steps;
    int polls = 0;
    int chosen = 0;
};

TEST(QuelboStepMachine, PollsUntilASuccessorIsChosenThenWaitsItsDelay) {
    Flow flow;
    // The machine calls its steps on this pointer; it has to be set before Run has an effect.
    flow.steps.owner = &flow;
    flow.steps.Go(&Flow::Poll);
    for (int i = 0; i < 3; ++i) flow.steps.Run();
    EXPECT_EQ(flow.polls, 3);  // a step that chooses nothing runs again every frame
    flow.steps.Go(&Flow::Chosen, 4);
    for (int i = 0; i < 4; ++i) flow.steps.Run();
    EXPECT_EQ(flow.chosen, 0);
    EXPECT_EQ(flow.polls, 3);  // while waiting, nothing runs
    flow.steps.Run();
    EXPECT_EQ(flow.chosen, 1);  // after d further frames
    // Chosen picks no successor and would run again on the next frame; Stop is what keeps its
    // count at 1.
    flow.steps.Stop();
    flow.steps.Run();
    flow.steps.Run();
    EXPECT_EQ(flow.chosen, 1);
    EXPECT_TRUE(flow.steps.IsIdle());
}

TEST(QuelboStepMachine, WithoutAnOwnerRunsNothing) {
    Flow flow;
    flow.steps.Go(&Flow::Poll);
    flow.steps.Run();
    EXPECT_EQ(flow.polls, 0);
}

// Swaps the global generator for a seeded one and puts the old pointer back afterwards, as
// `random` dies with the fixture.
class QuelboListing : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pMtRandom;
        random.Seed(99u);
        g_pMtRandom = &random;
    }
    void TearDown() override { g_pMtRandom = saved; }
    CMtRandom random;
    CMtRandom* saved = nullptr;
};

TEST_F(QuelboListing, DrawsEveryValueOnceThenRepeatsTheFirstCell) {
    const int32_t values[5] = {10, 11, 12, 13, 14};
    CListingRandom<int32_t> list;
    list.Fill(values, 5);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(list.Draw());
    // Sorted as a copy, because the draw order is needed again for the last value drawn.
    std::vector<int32_t> sorted = drawn;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(list.Count, 0);
    // With one value left it was returned without a draw; from now on the first cell comes back.
    CMtRandom twin;
    twin = random;
    EXPECT_EQ(list.Draw(), list.Values[0]);
    // The value drawn last is the one left in the first cell, so the emptied list keeps returning
    // it.
    EXPECT_EQ(list.Draw(), drawn.back());
    EXPECT_EQ(random.Next(), twin.Next());  // no random number was used
}

TEST_F(QuelboListing, AListWithoutValuesDrawsMinusOne) {
    CListingRandom<int32_t> list;
    EXPECT_EQ(list.Draw(), -1);
    list.Fill(nullptr, 0);
    EXPECT_EQ(list.Draw(), -1);
    EXPECT_EQ(list.Values, nullptr);
}

TEST(QuelboScoreRecord, CountersSaturate) {
    struct Case {
        uint16_t start;
        uint32_t add;
        uint16_t want;
    };
    // 65530 + 10 = 65540 is held at 65535. In the last case the sum wraps to 0 in 32 bits, so
    // clamping a plain 32-bit sum would not catch it.
    constexpr Case kCases[] = {{65530, 10, 65535}, {65534, 1, 65535}, {100, 20, 120}, {1, 0xFFFFFFFFu, 65535}};
    for (const Case& c : kCases) {
        uint16_t counter = c.start;
        AddSaturated16(counter, c.add);
        EXPECT_EQ(counter, c.want) << c.start << " + " << c.add;
    }
    uint8_t byte = 254;
    IncrementSaturated8(byte);
    EXPECT_EQ(byte, 255);
    IncrementSaturated8(byte);
    EXPECT_EQ(byte, 255);
}

TEST(QuelboScoreRecord, ScoreWrapsInSixteenBitsAndClearingEmptiesTheBlock) {
    SScoreRecord r;
    AddScore(r, 30);
    KeepPreviousScore(r);
    AddScore(r, -10);
    EXPECT_EQ(r.score, 20);
    EXPECT_EQ(r.previous, 30);
    AddScore(r, 32767);
    // 20 + 32767 = 32787, and 32787 - 65536 = -32749.
    EXPECT_EQ(r.score, -32749);
    r.stats[7] = 9;
    ClearScoreRecord(r);
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.previous, 0);
    EXPECT_EQ(r.stats[7], 0);
}

TEST(QuelboScoreRecord, FiguresOfTheResultPlates) {
    SScoreRecord r;
    // No question counted: every figure is "no figure".
    EXPECT_EQ(RateOfFirst(r.stats), kNoFigure);
    EXPECT_EQ(RateOfThird(r.stats), kNoFigure);
    EXPECT_EQ(AveragePercent(r.stats), kNoFigure);
    EXPECT_EQ(AverageHundredths(r.stats, 1.0f / 60.0f), kNoFigure);
    // Total view: 150 frames over 2 presses at 60 per second is 1.25 s.
    TotalViewQuestions(r.stats) = 2;
    SetTotalViewFrames(r.stats, 150);
    EXPECT_EQ(AverageHundredths(r.stats, 1.0f / 60.0f), 125);
    // Chicken race: only the low 16 bits are the distance sum.
    SetTotalViewFrames(r.stats, 0x10000u + 5);
    // The low 16 bits are 5; over the 2 questions still set that is 2.5, or 250 percent.
    EXPECT_EQ(AveragePercent(r.stats), 250);
    // Count view: 3 of 4 first picks, 1 of 4 third.
    ClearScoreRecord(r);
    // The count view uses the same stats block as the figures above, hence the clearing first. 3 /
    // 4 gives 75 and 1 / 4 gives 25.
    SetCountViewCounter(r.stats, 0, 3);
    SetCountViewCounter(r.stats, 2, 1);
    CountViewQuestions(r.stats) = 4;
    EXPECT_EQ(RateOfFirst(r.stats), 75);
    EXPECT_EQ(RateOfThird(r.stats), 25);
}

}  // namespace
