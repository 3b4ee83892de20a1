/*
 * Settles blackjack hands on a table put together by the test, then checks the chips, the round
 * net, the duel score and the dealer's lines, and after that how charms stack the shoe. A test
 * stakes and deals through Human, fixes the dealer's cards through Dealer, and calls Settle for
 * one hand or both halves of a split; PresentResult follows where the spoken result or the duel
 * prize matters. Plain numbers given as ranks are indices that start with the ace at 0, so 7 is an
 * eight. The mode and the round net are globals, so the fixture sets them before each test.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "src/action/action_manager.h"
#include "src/minigame/13BlackJack/blackjack_camera.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_dealer_talk.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/13BlackJack/blackjack_player.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
#include "src/minigame/13BlackJack/blackjack_table_hud.h"
#include "src/msg/ccc.h"
#include "tests/src/minigame/13BlackJack/blackjack_cards_fixture.h"
#include "tests/support/bare_conversation.h"

namespace {

namespace bj = mng_blackjack;
using namespace zelk_test::bj_rank;

// A table manager with the parts settlement reads, and no scene.
class BlackjackSettle : public ::testing::Test {
protected:
    void SetUp() override {
        // The dealer's lines go to the real talk host; with no talk data they wait as its pending talk.
        g_pActionManager = &manager;
        zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        Fresh();
    }
    // Every part new, as a table starts.
    void Fresh() {
        // Frees the parts of the previous table. The first call comes from SetUp, where the
        // pointers must still be null, since deleting null does nothing.
        delete table.human;
        delete table.dealer;
        delete table.hud;
        delete table.talk;
        delete table.camera;
        delete table.shoe;
        // No shoe is built here, so a test that deals from one has to make it again after each
        // call of Fresh.
        table.shoe = nullptr;
        table.duelWins = table.duelLosses = 0;
        table.charm = bj::kBJCharmNone;
        table.human = new bj::CPlayer(0);
        table.dealer = new bj::CDealer;
        table.dealer->CreateHand();
        table.hud = new bj::CBJTableHud;
        table.talk = new bj::CDealerTalk;
        table.camera = new bj::CBJCamera;
        bj::BJMode = bj::BJ_MODE_NORMAL;
        // Each rate multiplies the stake. For a win, the stake comes back on top: 100 at 1.0 pays
        // 100 and returns 100.
        Rates(1.0f, 2.5f, 2.0f, 1.5f);
        bj::BJRoundNet = 0;
    }
    // The talk goes while the action manager is still reachable through the global, then the
    // remaining actions, and the global last. The mode is reset so that a duel test does not leak
    // into the next one.
    void TearDown() override {
        bj::BJMode = bj::BJ_MODE_NORMAL;
        delete table.talk;
        table.talk = nullptr;
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionManager manager;
    void Rates(float w, float b, float d, float i) {
        table.winRate = w;
        table.blackjackRate = b;
        table.doubledWinRate = d;
        table.insuranceRate = i;
    }
    // The human holds `held` after staking `bet` and is dealt the ranks.
    void Human(uint32_t held, uint32_t bet, std::initializer_list<int32_t> ranks) {
        // PlaceBet takes the stake out of the purse, so the purse starts with both amounts and is
        // left with exactly `held`.
        table.human->SetChipsHeld(held + bet);
        // A fatal assertion in a helper ends only the helper; the calling test goes on and fails
        // on its own checks.
        ASSERT_EQ(table.human->PlaceBet(bet), 1);
        for (int32_t r : ranks) table.human->ReceiveCard(cards.Rank(r));
        table.human->UpdateTotal();
    }
    // Sets the marks that settlement reads along with the cards: 21 in two cards is a blackjack,
    // and a total above 21 is a bust, such as ten, six and king for 26. The flags are only ever
    // added here, so a test that reuses the dealer has to clear them first.
    void Dealer(std::initializer_list<int32_t> ranks) {
        cards.Fill(*table.dealer->hand, ranks);
        table.dealer->hand->UpdateTotal();
        if (table.dealer->hand->total == 21 && table.dealer->hand->count == 2) table.dealer->flags |= bj::kDealerBlackjack;
        if (table.dealer->hand->total > 21) table.dealer->hand->stateWord |= bj::kHandBust;
    }
    // Settlement is run once per hand, with that hand made current beforehand. After a split, hand
    // 1 is still the current one on return.
    void Settle() {
        table.human->SetCurrentHand(0);
        table.SettleHand(table.human, table.dealer);
        if (table.human->TestRequest(bj::kReqSplit) != 0) {
            table.human->SetCurrentHand(1);
            table.SettleHand(table.human, table.dealer);
        }
    }

    bj::CBJManager table;
    zelk_test::BJCards cards;
};

// One ace counts high: 11 + 1 + 2 + 2 + 2 + 3 = 21 in six cards. The six-card mark is set by hand,
// and the bet of 100 is paid at even money even though the dealer has a blackjack.
TEST_F(BlackjackSettle, SixCardsWinEvenAgainstADealerBlackjack) {
    Human(0, 100, {A, A, 1, 1, 1, 2});
    table.human->SetHandState(bj::kHandSixCards);
    Dealer({A, K});
    Settle();
    EXPECT_EQ(table.human->hands[0].result, bj::kResultWon);
    EXPECT_EQ(table.human->chips.held, 200u);
    EXPECT_EQ(bj::BJRoundNet, 100);
}

// The 150 is 1.5 x 100 and is all that comes back; the stake is not added to it. The purse goes
// from 150 before the bet to 50 after it and 200 at the end, while the round net stays at 0.
TEST_F(BlackjackSettle, AnInsuredHandAgainstADealerBlackjackWinsOneAndAHalfBetsAndLeavesTheNetAlone) {
    Human(50, 100, {T, 7});
    table.human->SetOption(bj::kOptInsured);
    Dealer({A, Q});
    Settle();
    EXPECT_EQ(table.human->hands[0].result, bj::kResultWon);
    EXPECT_EQ(table.human->chips.held, 50u + 150u);
    EXPECT_EQ(bj::BJRoundNet, 0);
}

TEST_F(BlackjackSettle, BlackjackAgainstBlackjackTiesAndReturnsTheBetOnly) {
    Human(0, 100, {A, K});
    table.human->CheckBlackjack();
    Dealer({A, Q});
    Settle();
    EXPECT_EQ(table.human->hands[0].result, bj::kResultTied);
    EXPECT_EQ(table.human->chips.held, 100u);
}

TEST_F(BlackjackSettle, PayoutsFollowTheRatesOfTheMode) {
    struct Case {
        bool challenge;
        uint32_t bet;
        std::initializer_list<int32_t> human, dealer;
        bool blackjack, doubled;
        uint32_t wantHeld;
        int32_t wantNet;
    };
    const Case cases[] = {
        {false, 10, {A, K}, {T, 7}, true, false, 25 + 10, 25},          // 2.5 x 10 and the bet
        {true, 500, {T, 9}, {T, 7}, false, false, 1500 + 500, 1500},    // challenge: 3 x bet and the bet
        {true, 500, {A, K}, {T, 7}, true, false, 2500 + 500, 2500},     // challenge blackjack: 5 x
        {false, 100, {T, 1, 6}, {T, 6}, false, true, 200 + 200, 200},   // doubled 19 against 17: 2 x and both stakes
        {false, 100, {T, 9}, {T, 5, K}, false, false, 200, 100},         // dealer bust
        {false, 100, {T, 7}, {T, 8}, false, false, 0, -100},            // lower total
        {false, 100, {T, 8}, {T, 8}, false, false, 100, 0},             // tie: the bet back
    };
    for (const Case& c : cases) {
        Fresh();
        // Has to follow Fresh, which puts the normal rates back. Only the rates stand for the
        // challenge here; the mode stays normal.
        if (c.challenge) Rates(3.0f, 5.0f, 4.0f, 1.5f);
        // Doubling takes a second stake from the purse. With a bet of 100 the purse starts at 200
        // and is empty after DoubleDown, so the 400 at the end is a win of 2 x 100 plus two
        // stakes.
        const uint32_t extra = c.doubled ? c.bet : 0;
        // Stakes without dealing, because the loop below has to double between the second and the
        // third card.
        Human(extra, c.bet, {});
        for (int32_t r : c.human) {
            if (c.doubled && table.human->CurrentHand().count == 2) { ASSERT_EQ(table.human->DoubleDown(), 1); }
            table.human->ReceiveCard(cards.Rank(r));
        }
        if (c.blackjack) table.human->CheckBlackjack();
        Dealer(c.dealer);
        // Cleared after staking and doubling, so that the net compared below is what settlement
        // alone books.
        bj::BJRoundNet = 0;
        Settle();
        EXPECT_EQ(table.human->chips.held, c.wantHeld) << c.bet << " " << c.wantNet;
        EXPECT_EQ(bj::BJRoundNet, c.wantNet) << c.bet;
    }
}

TEST_F(BlackjackSettle, ATiedSplitReturnsEachHandsOwnStake) {
    // The 100 left in the purse pays for the second hand's stake.
    Human(100, 100, {8, 8});
    ASSERT_EQ(table.human->Split(), 1);
    table.human->SplitHand(cards.Rank(T), nullptr);
    // Hand 1: 8 + T = 18; hand 0 takes its second card: 8 + T = 18.
    table.human->SetCurrentHand(0);
    table.human->ReceiveCard(cards.Rank(T));
    Dealer({T, 8});
    // Read after both stakes have left the purse, so the difference below is purely what
    // settlement returns.
    const uint32_t before = table.human->chips.held;
    Settle();
    EXPECT_EQ(table.human->hands[0].result, bj::kResultTied);
    EXPECT_EQ(table.human->hands[1].result, bj::kResultTied);
    EXPECT_EQ(table.human->chips.held - before, 200u) << "2 x bet staked, 2 x bet returned";
    table.PresentResult();
    EXPECT_TRUE(table.talk->Said(bj::kTalkResult, 3));
}

// Half of the 100 comes back, yet the net is expected to book the whole bet as lost. Neither
// settling nor presenting the result may leave a cue or a dealer's line.
TEST_F(BlackjackSettle, ASurrenderReturnsHalfTheBetSilently) {
    Human(0, 100, {T, 6});
    table.human->Surrender();
    Dealer({T, 7});
    Settle();
    table.PresentResult();
    EXPECT_EQ(table.human->chips.held, 50u);
    EXPECT_EQ(bj::BJRoundNet, -100);
    EXPECT_TRUE(table.cues.empty());
    EXPECT_TRUE(table.talk->lines.empty());
}

// No hand is played: the score is written straight into the table and PresentResult decides the
// duel from it. Three wins give outcome 2 and the prize of the course, 2500 on course 1 for
// example; three losses give outcome 1 and no prize.
TEST_F(BlackjackSettle, TheDuelPrizeGoesByCourseAndOnlyForTheWonDuel) {
    struct Case {
        int32_t course;
        uint8_t wins, losses;
        uint32_t prize, outcome;
    };
    const Case cases[] = {{0, 3, 0, 2000, 2}, {1, 3, 2, 2500, 2}, {2, 3, 1, 2000, 2}, {3, 3, 0, 4000, 2}, {3, 2, 3, 0, 1}};
    for (const Case& c : cases) {
        bj::BJMode = bj::BJ_MODE_DUEL;
        // The same table serves every case, so the purse and the session total start afresh each
        // time. The prize is expected in both.
        table.human->SetChipsHeld(1000);
        table.human->sessionTotal = 0;
        table.duelCourse = c.course;
        table.duelWins = c.wins;
        table.duelLosses = c.losses;
        table.duelOutcome = 0;
        table.PresentResult();
        EXPECT_EQ(table.duelOutcome, c.outcome) << c.course;
        EXPECT_EQ(table.human->chips.held, 1000u + c.prize) << c.course;
        EXPECT_EQ(table.human->sessionTotal, c.prize);
    }
}

TEST_F(BlackjackSettle, DuelRoundsAreCountedAndTheThirdWinSaysNoRoundLine) {
    bj::BJMode = bj::BJ_MODE_DUEL;
    Rates(0, 0, 0, 0);
    for (int round = 0; round < 3; ++round) {
        // Clears the hands but keeps the table, since Fresh would set the count of duel wins back
        // to 0.
        table.human->ResetRound();
        table.dealer->hand->Clear();
        table.dealer->flags = 0;
        for (int32_t r : {T, 9}) table.human->ReceiveCard(cards.Rank(r));
        Dealer({T, 7});
        // Emptied each round, so that a line said in an earlier round cannot satisfy the check
        // below.
        table.talk->lines.clear();
        Settle();
        EXPECT_EQ(table.duelWins, round + 1);
        EXPECT_EQ(table.talk->Said(bj::kTalkResult, 5), round < 2) << round;
    }
    EXPECT_EQ(table.hud->scoreKind, 1u) << "a win tally";
    EXPECT_EQ(table.hud->scoreCount, 2u) << "two wins before this one";
    EXPECT_EQ(table.human->chips.held, 0u) << "no stake and no rate in a duel";
}

// ---- charms

class BlackjackCharm : public BlackjackSettle {
protected:
    // The base goes first, because MakeShoe hands the shoe to the dealer that Fresh creates.
    void SetUp() override {
        BlackjackSettle::SetUp();
        MakeShoe();
    }
    // Overwrites the shoe pointer without deleting, so Fresh has to have run since the last shoe
    // was made. The dealer is new after Fresh as well and needs the shoe again.
    void MakeShoe() {
        table.shoe = new bj::CBJShoe;
        ASSERT_EQ(table.shoe->Allocate(4), 1);
        table.shoe->Fill(0);
        table.dealer->SetShoe(table.shoe);
    }
    // Gives the undealt cards of this rank a rank that matches none, which leaves the count and
    // the order of the shoe as they were.
    void RemoveRank(int32_t rank) {
        for (uint32_t k = table.shoe->next; k < table.shoe->count; ++k)
            if (table.shoe->order[k]->rank == rank) table.shoe->order[k]->rank = 100;
    }
};

// The charm is asked before each of the two cards, but a round costs one use: ten calls spend the
// five uses, and the charm then removes itself.
TEST_F(BlackjackCharm, TheLuckyDealGivesABlackjackForFiveRounds) {
    table.charm = bj::kBJCharmLuckyDeal;
    table.charmUsesLeft = bj::kBJCharmUses;
    for (int round = 0; round < 5; ++round) {
        bj::CHand hand;
        table.StackPlayerCard();
        hand.AddCard(table.shoe->Deal());
        table.StackPlayerCard();
        hand.AddCard(table.shoe->Deal());
        hand.UpdateTotal();
        EXPECT_EQ(hand.total, 21u) << round;
        EXPECT_EQ(hand.count, 2u);
    }
    EXPECT_EQ(table.charm, uint32_t(bj::kBJCharmNone));
    EXPECT_EQ(table.charmUsesLeft, 0);
}

// The card that takes the dealer to 22 is stacked if one card can do it. From 10 that would need
// 12, so a six is stacked to reach 16 first. A use is spent only on the card that busts.
TEST_F(BlackjackCharm, TheDealerBustCharmLeadsTheDealerTo16AndThenTo22) {
    struct Case {
        std::initializer_list<int32_t> dealer;
        int32_t removed;  // a rank the shoe has run out of, or -1
        int32_t wantNext;
        int32_t wantUses;
    };
    const Case cases[] = {
        // Rank indices: 5 is the six, 9 the ten.
        {{T, 5}, -1, 5, 4},       // 16: a six makes 22, and uses the charm
        {{T, 1}, -1, 9, 4},       // 12: a ten
        {{3, 5}, -1, 5, 5},       // 10: a six leads to 16 without using the charm
        {{T, 5}, 5, A, 5},        // 16 and no six left: the ace (index 0, not -1), no use
        {{A, 5, 6}, -1, 7, 4},    // 14 with the ace counted low: an eight
    };
    for (const Case& c : cases) {
        Fresh();
        MakeShoe();
        table.charm = bj::kBJCharmDealerBust;
        table.charmUsesLeft = bj::kBJCharmUses;
        Dealer(c.dealer);
        if (c.removed >= 0) RemoveRank(c.removed);
        table.StackDealerCard();
        // Nothing is dealt, so the card at `next` is the one the dealer would draw.
        EXPECT_EQ(table.shoe->order[table.shoe->next]->rank, c.wantNext) << c.removed;
        EXPECT_EQ(table.charmUsesLeft, c.wantUses);
    }
}

}  // namespace
