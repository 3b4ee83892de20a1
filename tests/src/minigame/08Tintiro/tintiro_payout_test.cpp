/*
 * Plays a payout out on a table of three players and a banker, one call per frame, and checks both
 * where the money ends and how many frames it takes. The helper computes the targets as it is
 * built, so a test then calls UpdatePayout until it returns nonzero. Times are counted at 60
 * frames a second: 0.9 s is 54 calls. The first test leaves the manager out and moves a lone
 * seat's shown bet.
 */
#include <gtest/gtest.h>

#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"

using namespace tintiro;

namespace {

// The manager holds pointers into this object's own seats, so a copy of the table would still pay
// the seats of the original. Rolls and bets have to be in place before ComputePayout, which works
// out the targets from them.
struct PayoutTable {
    CTintiroEntity seats[4];
    CTintiroManager m;
    PayoutTable(int32_t bankerCode, const int32_t (&codes)[3], const float (&bets)[3]) {
        for (int32_t i = 0; i < 4; ++i) seats[i].seatId = i;
        m.player = &seats[0];
        for (int32_t i = 0; i < 3; ++i) m.opponents[i] = &seats[i + 1];
        m.banker = &seats[3];
        seats[3].isBanker = true;
        seats[3].rollCode = bankerCode;
        for (int32_t i = 0; i < 3; ++i) {
            m.players[i] = &seats[i];
            seats[i].rollCode = codes[i];
            seats[i].bet = seats[i].shownBet = bets[i];
        }
        m.ComputePayout();
    }
    // Runs the payout to its end; the frames it took.
    int32_t Run(bool skip, int32_t limit = 2000) {
        for (int32_t frame = 1; frame <= limit; ++frame)
            if (m.UpdatePayout(skip)) return frame;
        // A payout that does not end within the limit gives -1, which fails the caller's
        // comparison instead of looping on.
        return -1;
    }
};

}  // namespace

TEST(TintiroShownBet, TransferTakesNineTenthsOfASecond) {
    struct Case { bool banker; float bet, shown, d; int32_t frames; float end; int32_t colour; };
    constexpr Case kCases[] = {
        {false, 100.0f, 100.0f, 200.0f, 54, 300.0f, 15},
        {false, 100.0f, 100.0f, -100.0f, 54, 0.0f, 5},
        {false, 100.0f, 100.0f, 0.0f, 1, 100.0f, 0},
        {false, 100.0f, 40.0f, 0.0f, 1, 100.0f, 0},   // nothing to move always arrives
        {true, 0.0f, 0.0f, -600.0f, 54, -600.0f, 5},  // the banker's colour follows its shown bet
        {true, 0.0f, 0.0f, 600.0f, 54, 600.0f, 15},
    };
    for (const Case& c : kCases) {
        CTintiroEntity e;
        e.isBanker = c.banker;
        e.bet = c.bet;
        e.shownBet = c.shown;
        int32_t frames = 0;
        while (frames < 100 && !e.MoveShownBet(c.d)) ++frames;
        EXPECT_NEAR(frames + 1, c.frames, 1) << c.d;
        EXPECT_FLOAT_EQ(e.shownBet, c.end) << c.d;
        EXPECT_EQ(e.colour, c.colour) << c.d;
    }
}

TEST(TintiroUpdatePayout, DecidingBankerMovesEveryoneAtOnceWithTicks) {
    // Code 27 makes the banker pay two units whatever the players rolled: 100 + 200 = 300, then
    // 600 and 900, and the banker ends at -2 * 600 = -1200.
    PayoutTable t(kCodeOneTwoThree, {0, 0, 0}, {100.0f, 200.0f, 300.0f});
    int32_t frames = 0;
    int32_t ticksWhileMoving = 0;
    for (; frames < 200; ++frames) {
        const int32_t before = t.m.sound.plays;
        const int32_t done = t.m.UpdatePayout(false);
        if (t.m.sound.plays != before) ++ticksWhileMoving;
        if (done) break;
    }
    EXPECT_NEAR(frames + 1, 54, 1);
    EXPECT_NEAR(ticksWhileMoving, 54 / 3, 1);  // every third frame while the chips move
    EXPECT_EQ(t.m.sound.lastCue, 0x950020u);
    const float want[3] = {300.0f, 600.0f, 900.0f};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(t.seats[i].bet, want[i]);
        EXPECT_FLOAT_EQ(t.seats[i].shownBet, want[i]);
        EXPECT_EQ(t.seats[i].colour, kColourGain);
    }
    EXPECT_FLOAT_EQ(t.seats[3].bet, -1200.0f);
    EXPECT_EQ(t.seats[3].colour, kColourLoss);
}

TEST(TintiroUpdatePayout, BankersPointPaysPlayerByPlayerWithSilentHolds) {
    // Banker point 3: the first player wins, the second is even, the third loses.
    PayoutTable t(13, {14, 13, 12}, {100.0f, 200.0f, 300.0f});
    int32_t frames = 0;
    int32_t ticks = 0;
    int32_t lastIndex = 0;
    bool bankerAfterFirst = false;
    for (; frames < 1000; ++frames) {
        const int32_t before = t.m.sound.plays;
        const int32_t done = t.m.UpdatePayout(false);
        ticks += t.m.sound.plays - before;
        if (t.m.payoutIndex == 1 && lastIndex == 0) {
            bankerAfterFirst = true;
            EXPECT_FLOAT_EQ(t.seats[3].bet, -100.0f);  // booked as the first transfer ends
            EXPECT_FLOAT_EQ(t.seats[0].bet, 200.0f);
        }
        lastIndex = t.m.payoutIndex;
        if (done) break;
    }
    EXPECT_TRUE(bankerAfterFirst);
    // Two transfers of 0.9 s and three holds of 0.5 s, each hold starting on its transfer's arrival frame;
    // the even player's transfer is a hold only.
    EXPECT_NEAR(frames + 1, 2 * 53 + 3 * 30, 2);
    // The transfers give 36 ticks; ticking on through the 90 hold frames would add about 30 and
    // break the tolerance.
    EXPECT_NEAR(ticks, 2 * 54 / 3, 2);
    EXPECT_EQ(t.m.payoutIndex, 0);
    EXPECT_FLOAT_EQ(t.seats[0].bet, 200.0f);
    EXPECT_FLOAT_EQ(t.seats[1].bet, 200.0f);
    EXPECT_FLOAT_EQ(t.seats[2].bet, 0.0f);
    // The banker pays 100 to the first player and takes 300 from the third: -100 + 300 = 200.
    EXPECT_FLOAT_EQ(t.seats[3].bet, 200.0f);
    EXPECT_EQ(t.seats[1].colour, kColourNone);
    EXPECT_EQ(t.seats[3].colour, kColourGain);
}

TEST(TintiroUpdatePayout, SkipBooksAtOnceAndEndsAfterFourSeconds) {
    // Triple ones cost a player five units: 100 - 500 = -400, and the banker gains 5 * 150 = 750.
    PayoutTable t(kCodeTripleOnes, {0, 0, 0}, {100.0f, 0.0f, 50.0f});
    EXPECT_EQ(t.m.UpdatePayout(true), 0);
    EXPECT_FLOAT_EQ(t.seats[0].bet, -400.0f);
    EXPECT_FLOAT_EQ(t.seats[0].shownBet, -400.0f);
    EXPECT_FLOAT_EQ(t.seats[3].bet, 750.0f);
    // The booking call above is not in this count; the wait takes 240 further calls.
    EXPECT_EQ(t.Run(true), 240);
    EXPECT_FLOAT_EQ(t.m.timer, 0.0f);  // the next state counts from 0
    EXPECT_EQ(t.m.sound.plays, 0);
}
