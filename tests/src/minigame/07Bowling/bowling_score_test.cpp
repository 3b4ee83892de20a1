/*
 * Feeds throws to the bowling score and compares frame totals, result codes, strike runs, the
 * winner and split detection. The score records a throw at whatever frame and ball are current, so
 * Play works out those positions from a plain list of pin counts. Totals are cumulative and read
 * as not thrown until the bonus balls they depend on are known, and several tests stop a game
 * partway to check that.
 */
#include "src/minigame/07Bowling/bowling_score.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mng_bowling::CBowlingScore;
using mng_bowling::kScoreNotThrown;
using mng_bowling::kScoreSpare;
using mng_bowling::kScoreStrike;

// Plays one player's throws (pins knocked by each) through the frame rules the game follows.
void Play(CBowlingScore& s, int frames, const std::vector<int>& throws) {
    s.SetFramesPerGame(frames);
    int frame = 0, t = 0, standing = 10;
    for (int k : throws) {
        s.SetCurrentFrame(frame);
        s.SetCurrentThrow(t);
        standing -= k;
        // The mask only tells whether pins are left, 0 for none; it doesn't say which ones.
        s.RecordThrow(k, standing == 0 ? 0u : 1u);
        const bool last = frame == frames - 1;
        const bool cleared = standing == 0;
        if (!last) {
            // Before the last frame, a cleared rack or a second ball closes the frame, so a strike
            // skips ball 1.
            if (cleared || t == 1) {
                ++frame;
                t = 0;
                standing = 10;
            } else {
                ++t;
            }
        } else {
            // The last frame never closes here: the ball number runs on and a cleared rack is set
            // up again. The caller's list must hold the right number of throws.
            ++t;
            if (cleared) standing = 10;
        }
    }
}

TEST(BowlingScore, TwelveStrikesMakeThreeHundredAndTheNinthWaitsForTheSecondBallOfTheTenth) {
    CBowlingScore s;
    Play(s, 10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    // Frame 7 has both bonus balls in frames 8 and 9, so it reads 8 x 30 = 240. Frame 8 still
    // needs the tenth frame's second ball.
    EXPECT_EQ(s.GetFrameTotal(0, 7), 240);
    EXPECT_EQ(s.GetFrameTotal(0, 8), kScoreNotThrown);
    // Play sets the position before each throw, so it stopped at frame 9, ball 0, and only the
    // ball number has to move.
    s.SetCurrentThrow(1);
    s.RecordThrow(10, 0);
    EXPECT_EQ(s.GetResultCode(0, 9, 1), kScoreStrike);
    EXPECT_EQ(s.GetFrameTotal(0, 8), 270);
    EXPECT_EQ(s.GetFrameTotal(0, 9), kScoreNotThrown);
    s.SetCurrentThrow(2);
    s.RecordThrow(10, 0);
    for (int f = 0; f < 10; ++f) EXPECT_EQ(s.GetFrameTotal(0, f), 30 * (f + 1)) << f;
    EXPECT_EQ(s.CountStrikeRun(), 12);
}

TEST(BowlingScore, ResultCodesOfSparesAndStrikes) {
    CBowlingScore s;
    s.SetFramesPerGame(10);
    struct Case {
        int frame, t, k, want;
    };
    // Every row records an empty rack, so the mask can't tell a spare from a strike: ten pins on
    // ball 1 are a spare after a 0 but a strike after a strike.
    const Case cases[] = {
        {0, 0, 9, 9}, {0, 1, 1, kScoreSpare},   // 9 then 1
        {1, 0, 0, 0}, {1, 1, 10, kScoreSpare},  // 0 then 10
        {9, 0, 10, kScoreStrike}, {9, 1, 10, kScoreStrike},  // 10 after a strike in the last frame
    };
    for (const Case& c : cases) {
        s.SetCurrentFrame(c.frame);
        s.SetCurrentThrow(c.t);
        s.RecordThrow(c.k, 0);
        EXPECT_EQ(s.GetCurrentResultCode(), c.want) << c.frame << "/" << c.t;
    }
}

TEST(BowlingScore, ASpareLeavesItsTotalAndLaterOnesUnknownUntilTheNextBall) {
    CBowlingScore s;
    Play(s, 10, {3, 4, 3, 4, 3, 4, 5, 5});
    EXPECT_EQ(s.GetFrameTotal(0, 2), 21);
    for (int f = 3; f < 10; ++f) EXPECT_EQ(s.GetFrameTotal(0, f), kScoreNotThrown) << f;
    s.SetCurrentFrame(4);
    s.SetCurrentThrow(0);
    s.RecordThrow(6, 1);
    // 21 from the first three frames, 10 for the spare and 6 for the ball after it make 37.
    EXPECT_EQ(s.GetFrameTotal(0, 3), 37);
    EXPECT_EQ(s.GetFrameTotal(0, 4), kScoreNotThrown);
}

TEST(BowlingScore, ThreeFrameGames) {
    struct Case {
        std::vector<int> throws;
        int total;
    };
    // In the second game the spare in the middle counts 5 + 5 plus the next ball's 3, which is 13.
    const Case cases[] = {
        {{10, 10, 10, 10, 10}, 90},  // perfect: a third ball after the last strike, 30 a frame
        {{7, 2, 5, 5, 3, 4}, 9 + 13 + 7},
        {{1, 2, 3, 4, 6, 4, 10}, 3 + 7 + 20},  // spare in the last frame gives a third ball
    };
    for (const Case& c : cases) {
        CBowlingScore s;
        Play(s, 3, c.throws);
        EXPECT_EQ(s.GetFrameTotal(0, 2), c.total) << c.total;
    }
}

// In the last frame a full rack follows a spare: its ten is a strike, not a second spare.
TEST(BowlingScore, TenPinsAfterASpareInTheLastFrameAreAStrike) {
    CBowlingScore s;
    Play(s, 3, {1, 2, 3, 4, 6, 4, 10});
    EXPECT_EQ(s.GetResultCode(0, 2, 0), 6);
    EXPECT_EQ(s.GetResultCode(0, 2, 1), kScoreSpare);
    EXPECT_EQ(s.GetResultCode(0, 2, 2), kScoreStrike);
    EXPECT_EQ(s.CountStrikeRun(), 1) << "the strike ends a run of one";
}

TEST(BowlingScore, ResetClearsBothPlayersButKeepsThePlayer) {
    CBowlingScore s;
    s.SetCurrentPlayer(1);
    Play(s, 3, {10, 10});
    // The first strike has only one of its two bonus balls.
    EXPECT_EQ(s.GetFrameTotal(1, 0), kScoreNotThrown);
    s.Reset();
    EXPECT_EQ(s.GetCurrentPlayer(), 1);
    EXPECT_EQ(s.GetFramesPerGame(), 3);
    EXPECT_EQ(s.GetResultCode(1, 0, 0), kScoreNotThrown);
    // 1023 has the ten low bits set, a full rack.
    EXPECT_EQ(s.GetCurrentStandingMask(), 1023u);
}

TEST(BowlingScore, WinnerComparesTotalsAtTheCurrentFrame) {
    CBowlingScore s;
    s.SetCurrentPlayer(0);
    Play(s, 3, {3, 4, 3, 4, 3, 4});
    s.SetCurrentPlayer(1);
    Play(s, 3, {3, 4, 3, 4, 3, 5});
    s.SetCurrentFrame(2);
    // The totals are 21 and 22, so the player with index 1 wins.
    EXPECT_EQ(s.GetWinner(), 1);
    s.SetCurrentFrame(1);
    // At frame 1 both have 14, and 2 stands for a draw.
    EXPECT_EQ(s.GetWinner(), 2);
}

TEST(BowlingScore, SplitsAreGapsWithoutTheHeadPin) {
    struct Case {
        unsigned mask;
        bool split;
    };
    // Bit n - 1 stands for pin n: 576 is 64 + 512, pins 7 and 10, and 577 adds bit 0, the head
    // pin.
    const Case cases[] = {
        {576, true},    // pins 7 and 10
        {10, false},    // pins 2 and 4: neighbours
        {512, false},   // one pin
        {0, false},     // none
        {577, false},   // head pin stands
        {948, false},   // the last listed neighbour set
        {640, true},    // pins 8 and 10
    };
    for (const Case& c : cases) EXPECT_EQ(CBowlingScore::IsSplitMask(c.mask), c.split) << c.mask;
    mng_bowling::CFrameState f;
    f.standing[0] = 576;
    EXPECT_TRUE(CBowlingScore::IsSplit(f));
}

TEST(BowlingScore, StrikeRunCountsBackToTheFirstMiss) {
    CBowlingScore s;
    Play(s, 10, {3, 4, 10, 10, 10});
    s.SetCurrentFrame(3);
    s.SetCurrentThrow(0);
    EXPECT_EQ(s.CountStrikeRun(), 3);
}

// Strikes before an open frame do not join the run that follows it.
TEST(BowlingScore, StrikeRunStopsAtAnOpenFrameWithStrikesBeforeIt) {
    const struct {
        std::vector<int> throws;
        int frame, run;
    } cases[] = {
        {{10, 10, 3, 4, 10, 10}, 4, 2},
        {{10, 5, 5, 10}, 2, 1},  // a spare breaks the run too
    };
    // In the first game strikes stand in frames 0, 1, 3 and 4 with 3 and 4 pins between them, so
    // the run is 2 and not 4.
    for (const auto& c : cases) {
        CBowlingScore s;
        Play(s, 10, c.throws);
        s.SetCurrentFrame(c.frame);
        s.SetCurrentThrow(0);
        EXPECT_EQ(s.CountStrikeRun(), c.run) << c.frame;
    }
}

}  // namespace
