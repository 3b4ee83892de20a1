#include <gtest/gtest.h>

#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/wanderer/random15.h"

using namespace tintiro;

namespace {

struct TurnTable {
    CTintiroEntity seats[4];
    CTintiroManager m;
    explicit TurnTable(int32_t bankerSeat) {
        for (int32_t i = 0; i < 4; ++i) seats[i].seatId = i;
        m.player = &seats[0];
        for (int32_t i = 0; i < 3; ++i) m.opponents[i] = &seats[i + 1];
        m.banker = &seats[bankerSeat];
        seats[bankerSeat].isBanker = true;
        for (int32_t i = 0; i < 3; ++i) m.players[i] = &seats[(bankerSeat + 1 + i) % 4];
    }
    void Plan(std::initializer_list<int32_t> seats) {
        int32_t i = 0;
        for (int32_t s : seats) m.throwerPlan[i++] = s;
        m.planFill = i;
    }
};

}  // namespace

TEST(TintiroPrepareThrow, ASeatPlannedToThrowAgainScoresNothing) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
        g_Random15State = seed * 31u;
        TurnTable t(1);
        t.Plan({2, 2, 3});  // seat 2 throws now and again after
        t.m.PrepareThrow(&t.seats[2]);
        EXPECT_EQ(t.m.planRead, 1);
        EXPECT_EQ(t.m.dice.throwsStarted, 1);
        EXPECT_EQ(t.m.GetThrowCode(), 0) << seed;  // the dice carry the chosen faces
        t.m.PrepareThrow(&t.seats[2]);
        EXPECT_NE(t.m.GetThrowCode(), 0) << seed;  // the turn passes on: an unsteered kind scores
    }
}

TEST(TintiroNextPlayer, PlayersThrowInTurnThenTheRoundIsSettled) {
    TurnTable t(2);  // players 3, 0, 1
    t.Plan({3, 0, 1, 1, 1, 2});
    t.m.planRead = 1;
    t.m.NextPlayer();
    EXPECT_EQ(t.m.currentPlayer, 1);
    EXPECT_EQ(t.m.state, CTintiroManager::kStatePlayerThrow);
    EXPECT_EQ(t.m.message.lastSpeaker, &t.seats[0]);
    EXPECT_EQ(t.m.message.lastKind, 7);
    EXPECT_TRUE(t.seats[0].isThrowing);
    t.m.NextPlayer();
    EXPECT_EQ(t.m.state, CTintiroManager::kStateCpuThrow);
    EXPECT_EQ(t.m.message.lastSpeaker, &t.seats[1]);
    EXPECT_EQ(t.m.message.lastKind, 5);
    EXPECT_EQ(t.m.planRead, 3);

    // The last player's remaining planned throws are dropped before the payout.
    t.seats[2].rollCode = kCodeOneTwoThree;
    t.seats[3].bet = 100.0f;
    t.m.NextPlayer();
    EXPECT_EQ(t.m.planRead, 5);
    EXPECT_EQ(t.m.state, CTintiroManager::kStatePayout);
    EXPECT_EQ(t.m.message.lastSpeaker, &t.seats[2]);
    EXPECT_EQ(t.m.message.lastKind, 10);
    EXPECT_FLOAT_EQ(t.m.playerTargets[0], 300.0f);  // settled against the banker's one-two-three
}

TEST(TintiroNextPlayer, APlanOfOneSeatDoesNotHoldTheTable) {
    TurnTable t(1);
    t.m.currentPlayer = 2;
    for (int32_t& s : t.m.throwerPlan) s = 3;
    t.m.NextPlayer();
    EXPECT_EQ(t.m.dice.throwsStarted, CTintiroManager::kPlanSlots);
    EXPECT_EQ(t.m.state, CTintiroManager::kStatePayout);
}

TEST(TintiroPassBank, FirstPlayerBanksAndTheOldBankerThrowsLast) {
    TurnTable t(3);  // players 0, 1, 2
    t.seats[0].rollCode = 15;
    t.m.currentPlayer = 2;
    t.m.PassBank();
    EXPECT_EQ(t.m.banker, &t.seats[0]);
    EXPECT_TRUE(t.seats[0].isBanker);
    EXPECT_FALSE(t.seats[3].isBanker);
    EXPECT_EQ(t.seats[0].rollCode, 0);
    EXPECT_EQ(t.m.players[0], &t.seats[1]);
    EXPECT_EQ(t.m.players[1], &t.seats[2]);
    EXPECT_EQ(t.m.players[2], &t.seats[3]);
    EXPECT_EQ(t.m.currentPlayer, 0);
    // Four passes bring the bank back round the table.
    for (int32_t i = 0; i < 3; ++i) t.m.PassBank();
    EXPECT_EQ(t.m.banker, &t.seats[3]);
}

TEST(TintiroNextPlayer, ThrowsStartedFasterThanTheRingFillsKeepTheRingInStepWithThePlan) {
    // The last player's three planned throws are dropped in one frame while the ring holds nothing.
    TurnTable t(1);
    t.m.currentPlayer = 2;
    t.Plan({3, 3, 3, 1, 2});
    t.m.planFill = 0;
    t.m.NextPlayer();
    EXPECT_EQ(t.m.dice.throwsStarted, 3);
    EXPECT_EQ(t.m.planRead, 3);
    EXPECT_EQ(t.m.dice.playIndex, 3);
    EXPECT_EQ(t.m.dice.fillIndex, 3) << "each throw had a slot of its own: the ring is empty, not overrun";
    EXPECT_EQ(t.m.planFill, t.m.planRead);
    // Seat 3 plays recordings 3-5: each was queued for it, one variant each.
    for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(t.m.dice.variantUsed[k], k >= 3 && k <= 5 ? 1 : 0) << k;
}
