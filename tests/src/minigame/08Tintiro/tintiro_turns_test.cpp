#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/msg/ccc.h"
#include "tests/support/bare_conversation.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/wanderer/random15.h"

using namespace tintiro;

namespace {

// The talk service, ready to take the table's talks: what it was last asked to say is its own record.
struct ReadyTalk {
    CActionManager manager;
    CCCC* talk = nullptr;
    ReadyTalk() {
        g_pActionManager = &manager;
        talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        talk->talkDbDirty = 0;
        talk->state = kCCCCStateReady;
    }
    ~ReadyTalk() {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
};

struct TurnTable {
    CTintiroEntity seats[4];
    CTintiroManager m;
    explicit TurnTable(int32_t bankerSeat) {
        for (int32_t i = 0; i < 4; ++i) {
            seats[i].seatId = i;
            seats[i].talkId = 0x1030020 + i;
        }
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
    const ReadyTalk service;
    const CCCC::TalkRequest& said = service.talk->m_lastTalk;
    TurnTable t(2);  // players 3, 0, 1
    t.Plan({3, 0, 1, 1, 1, 2});
    t.m.planRead = 1;
    t.m.NextPlayer();
    EXPECT_EQ(t.m.currentPlayer, 1);
    EXPECT_EQ(t.m.state, CTintiroManager::kStatePlayerThrow);
    EXPECT_EQ(said.speaker, t.seats[0].talkId);
    EXPECT_EQ(said.variant, 4) << "the player is about to throw";
    EXPECT_TRUE(t.seats[0].isThrowing);
    t.m.NextPlayer();
    EXPECT_EQ(t.m.state, CTintiroManager::kStateCpuThrow);
    EXPECT_EQ(said.speaker, t.seats[1].talkId);
    EXPECT_EQ(said.variant, 4) << "an opponent is about to throw";
    EXPECT_EQ(t.m.planRead, 3);

    // The last player's remaining planned throws are dropped before the payout.
    t.seats[2].rollCode = kCodeOneTwoThree;
    t.seats[3].bet = 100.0f;
    t.m.NextPlayer();
    EXPECT_EQ(t.m.planRead, 5);
    EXPECT_EQ(t.m.state, CTintiroManager::kStatePayout);
    EXPECT_EQ(said.speaker, t.seats[2].talkId);
    EXPECT_EQ(said.variant, 6) << "the banker settles";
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

TEST(TintiroBankerDraw, TheDrawThrowStartsOnARingThatHoldsNoThrowYet) {
    // The count round the table starts before the ring has filled its first slot.
    TurnTable t(0);
    t.Plan({0, 2, 1, 3});
    t.m.planFill = 0;
    t.m.state = 3;
    t.m.UpdateBankerDraw();
    EXPECT_EQ(t.m.state, 4);
    EXPECT_EQ(t.m.dice.throwsStarted, 1) << "the draw throw is shown";
    EXPECT_EQ(t.m.dice.fillIndex, 1);
    EXPECT_EQ(t.m.dice.playIndex, 1);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(t.m.dice.targetFaces[i], t.m.chosenFaces[i]) << i;
    EXPECT_EQ((t.m.chosenFaces[0] + t.m.chosenFaces[1] + t.m.chosenFaces[2] - 1) % 4, 2)
        << "the count lands on the planned banker";
}
