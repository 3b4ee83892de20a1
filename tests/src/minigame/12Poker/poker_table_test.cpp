/*
 * Exercises betting, seating and the showdown of the poker table. Pot total, current bet, units,
 * round and flags are static in PokerBetState and so shared by all players and tests, which is why
 * FreshHand has to run before any betting. The betting tests drive single players; the fixtures
 * seat four of them at a table, call Check or DetermineWinners, and read the outcome from the
 * table, the players and PokerBetState. Tests that seat players once per case call Reseat between
 * cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_game.h"
#include "src/minigame/12Poker/poker_hand.h"
#include "src/minigame/12Poker/poker_players.h"
#include "src/minigame/12Poker/poker_table.h"

namespace poker_table_test {

namespace pkt = mng_poker;
using pkt::PokerBetState;

// Cards written as rank and suit: "As" ace of suit 0, "Th" ten of suit 1, "9d" suit 2, "2c" suit 3.
class CardBox {
public:
    // A card's number is suit * 13 + rank, with the ace as rank 0: "Th" is 1 * 13 + 9 = 22. Both
    // characters have to come from the two strings.
    pkt::CCard* Make(const std::string& text) {
        const std::string ranks = "A23456789TJQK", suits = "shdc";
        const int32_t r = int32_t(ranks.find(text[0])), s = int32_t(suits.find(text[1]));
        cards_.push_back(std::make_unique<pkt::CCard>());
        cards_.back()->SetNumber(uint8_t(s * 13 + r));
        // The box keeps ownership and gives out a raw pointer. Growing the vector moves the
        // unique_ptrs and not the cards, so earlier pointers stay valid as long as the box lives.
        return cards_.back().get();
    }
    void Give(pkt::CPlayerBase& p, const std::string& list) {
        // The step of three skips the space between cards. The result of GiveCard is dropped here;
        // the test of refusals calls GiveCard directly.
        for (size_t i = 0; i + 1 < list.size(); i += 3) p.GiveCard(Make(list.substr(i, 2)));
    }

private:
    std::vector<std::unique_ptr<pkt::CCard>> cards_;
};

// The bet state of a fresh hand at a stake level, in a betting round.
void FreshHand(uint32_t stakeLevel, uint32_t round) {
    // Being static, these values would otherwise carry over from the previous test or case.
    PokerBetState::potTotal = PokerBetState::shortStack = PokerBetState::foldWin = 0;
    PokerBetState::stakeLevel = stakeLevel;
    // The tests expect the first unit in rounds 1 and 2 and the second in rounds 3 and 4, so level
    // 0 bets 5 early and 10 late.
    if (stakeLevel == 1)
        PokerBetState::SetUnits(50, 100);
    else
        PokerBetState::SetUnits(5, 10);
    PokerBetState::SetRound(round);
    PokerBetState::StartRound();
}

TEST(PokerBetting, TheBlindsAreHalfAndWholeFirstUnitAndOnlyTheBigBlindOpensTheBet) {
    struct Case {
        uint32_t stake, little, big;
    };
    // Half a unit is rounded down: 5 gives a little blind of 2, while 50 gives 25.
    constexpr Case kCases[] = {{0, 2, 5}, {1, 25, 50}};
    for (const Case& c : kCases) {
        FreshHand(c.stake, 1);
        pkt::CPlayerBase lb, bb;
        lb.SetChips(1000);
        bb.SetChips(1000);
        ASSERT_EQ(lb.LittleBlind(), 1);
        EXPECT_EQ(PokerBetState::currentBet, 0u) << "the little blind opens no bet";
        ASSERT_EQ(bb.BigBlind(), 1);
        EXPECT_EQ(lb.chips.pile, c.little);
        EXPECT_EQ(lb.chips.stack, 1000 - c.little);
        EXPECT_EQ(bb.chips.pile, c.big);
        EXPECT_EQ(PokerBetState::currentBet, c.big);
        EXPECT_EQ(PokerBetState::potTotal, c.little + c.big);
        EXPECT_EQ(lb.action, pkt::kActionBlind);
        EXPECT_EQ(bb.shownAmount, c.big);
    }
}

TEST(PokerBetting, ABetOpensAtTheRoundsUnitAndARaiseLiftsTheBetByExactlyOneUnit) {
    struct Case {
        uint32_t round, unit;
    };
    constexpr Case kCases[] = {{2, 5}, {3, 10}, {4, 10}};
    for (const Case& c : kCases) {
        FreshHand(0, c.round);
        pkt::CPlayerBase a, b, d;
        a.SetChips(1000);
        b.SetChips(1000);
        d.SetChips(1000);
        ASSERT_EQ(a.Bet(), 1);
        EXPECT_EQ(a.chips.pile, c.unit);
        EXPECT_EQ(PokerBetState::currentBet, c.unit);
        ASSERT_EQ(b.Raise(), 1);
        EXPECT_EQ(PokerBetState::currentBet, 2 * c.unit);
        EXPECT_EQ(b.chips.pile, 2 * c.unit);
        // With a unit of 5 the bet stands at 10 and this pile at 5, so the raise pays 5 owed plus
        // 5 more and brings both pile and bet to 15.
        ASSERT_EQ(a.Raise(), 1) << "a re-raise pays what it owes plus one unit";
        EXPECT_EQ(PokerBetState::currentBet, 3 * c.unit);
        EXPECT_EQ(a.chips.pile, 3 * c.unit);
        EXPECT_EQ(a.shownAmount, 3 * c.unit);
        ASSERT_EQ(d.Call(), 1);
        EXPECT_EQ(d.chips.pile, 3 * c.unit);
        // In units, the payments are 1 for the bet, 2 for the raise, 2 for the re-raise and 3 for
        // the call, so a unit of 5 gives a pot of 40.
        EXPECT_EQ(PokerBetState::potTotal, (1 + 2 + 2 + 3) * c.unit);
    }
}

TEST(PokerBetting, AnExactCallEmptiesTheStackAndOneChipLessRefusesItChangingNothing) {
    struct Case {
        uint32_t stack;
        int32_t paid;
        uint32_t stackAfter, pot;
        int32_t actionAfter;
    };
    // Round 3 at level 0 makes the bet 10. A stack of 10 pays it and the pot reaches 20; a stack
    // of 9 pays nothing rather than a part, so stack, pot and action stay as they were.
    constexpr Case kCases[] = {{10, 1, 0, 20, pkt::kActionCall}, {9, 0, 9, 10, pkt::kActionNone}};
    for (const Case& c : kCases) {
        FreshHand(0, 3);
        pkt::CPlayerBase better, caller;
        better.SetChips(100);
        caller.SetChips(c.stack);
        better.Bet();
        EXPECT_EQ(caller.Call(), c.paid) << c.stack;
        EXPECT_EQ(caller.chips.stack, c.stackAfter) << c.stack;
        EXPECT_EQ(PokerBetState::potTotal, c.pot) << c.stack;
        EXPECT_EQ(caller.action, c.actionAfter) << c.stack;
    }
}

TEST(PokerBetting, TheBigBlindsSecondMatchedTurnIsAnOptionWhoseCheckEndsTheRound) {
    FreshHand(0, 1);
    pkt::CPlayerBase bb;
    bb.SetChips(100);
    // The flag and the turn number decide what Turn does, so the test sets both by hand in place
    // of a running game.
    bb.flags = pkt::kFlagBigBlind;
    bb.turns = 1;
    EXPECT_EQ(bb.Turn(), 1);
    EXPECT_EQ(bb.action, pkt::kActionBlind) << "the first turn posts the blind";
    // Cleared so that the check after the second turn does not see the action left by the blind.
    bb.action = pkt::kActionNone;
    bb.turns = 2;
    bb.Turn();
    EXPECT_EQ(bb.action, pkt::kActionNone) << "the option must be played";
    EXPECT_TRUE(bb.HasFlags(pkt::kFlagOption));
    bb.Check();
    EXPECT_EQ(bb.action, pkt::kActionRoundOver) << "the check on the option closes the round";

    // Any other seat that has matched the bet ends its round on a later turn without input; an unmatched
    // one must act.
    struct Case {
        uint32_t round, flags, pile;
        int32_t turns, want;
    };
    // Against a bet of 5, a pile of 5 is done from the second turn on. The big blind's option
    // belongs to its second turn in round 1, so its third turn, or a second turn in round 2, ends
    // as for any other seat. A pile of 2 still owes 3, and a first turn has to be played even when
    // the pile matches.
    constexpr Case kCases[] = {
        {1, 0, 5, 2, pkt::kActionRoundOver},          {1, pkt::kFlagBigBlind, 5, 3, pkt::kActionRoundOver},
        {2, pkt::kFlagBigBlind, 5, 2, pkt::kActionRoundOver}, {1, 0, 2, 2, pkt::kActionNone},
        {1, 0, 5, 1, pkt::kActionNone},
    };
    for (const Case& c : kCases) {
        FreshHand(0, c.round);
        PokerBetState::SetCurrentBet(5);
        pkt::CPlayerBase p;
        p.SetChips(100);
        p.flags = c.flags;
        // Writing the pile directly gives a matched or unmatched seat without going through a bet.
        p.chips.SetPile(c.pile);
        p.turns = c.turns;
        p.Turn();
        EXPECT_EQ(p.action, c.want) << c.round << " " << c.flags << " " << c.pile << " " << c.turns;
    }
}

TEST(PokerBetting, ABlindTheStackCannotCoverIsNotPostedAndTheSeatPlaysItsTurn) {
    FreshHand(1, 1);
    pkt::CPlayerBase lb;
    // At level 1 the little blind is 25, so this stack is one chip short. Nothing is posted in
    // part: stack and pot keep their values, and the missing action leaves the seat to act.
    lb.SetChips(24);
    lb.flags = pkt::kFlagLittleBlind;
    lb.turns = 1;
    lb.Turn();
    EXPECT_EQ(lb.action, pkt::kActionNone);
    EXPECT_EQ(lb.chips.stack, 24u);
    EXPECT_EQ(PokerBetState::potTotal, 0u);
}

// The fixture owns the four players and seats them by pointer. TearDown releases the table while
// those players still exist.
class PokerTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(table.Init(), 1);
        FreshHand(0, 1);
    }
    void TearDown() override { table.Release(); }
    // A new table with the same players, all out of their seats and with fresh hands.
    void Reseat() {
        table.Release();
        // The assignment replaces whatever the last case left in the table. It comes after Release
        // and before Init, so that each Init has its own Release.
        table = pkt::CPKTable{};
        ASSERT_EQ(table.Init(), 1);
        FreshHand(0, 1);
        for (auto& p : players) p.ResetHand();
    }
    void SeatAll() {
        // Needs an empty table: a second call without Reseat would offer a fifth player, which
        // AddPlayer refuses. The stacks are set anew because a case may have changed them.
        for (auto& p : players) {
            p.SetChips(1000);
            ASSERT_EQ(table.AddPlayer(&p), 1);
        }
    }
    pkt::CPKTable table;
    pkt::CPlayerBase players[4];
};

TEST_F(PokerTableTest, AnEmptyTableGivesNoTurnAndAFifthPlayerIsRefused) {
    // Starting from seat 2 lets the two later successful calls show both a plain step to 3 and the
    // wrap to 0.
    table.SetTurn(2);
    EXPECT_EQ(table.NextTurn(), 0);
    EXPECT_EQ(table.turnSeat, 2) << "the turn stays where it was";
    SeatAll();
    pkt::CPlayerBase fifth;
    EXPECT_EQ(table.AddPlayer(&fifth), 0);
    EXPECT_EQ(table.NextTurn(), 1);
    EXPECT_EQ(table.turnSeat, 3);
    EXPECT_EQ(table.NextTurn(), 1);
    EXPECT_EQ(table.turnSeat, 0) << "seat 3 wraps to 0";
}

TEST_F(PokerTableTest, ThreeFoldsWinTheHandForTheLastPlayerOnTheSpot) {
    SeatAll();
    for (int32_t folds = 1; folds <= 3; ++folds) {
        players[folds - 1].Fold();
        // Called after each fold, so the test also sees that one or two folds do not end the hand.
        table.Check();
        EXPECT_EQ(PokerBetState::foldWin, folds == 3 ? 1u : 0u) << folds;
    }
    EXPECT_EQ(table.winnerCount, 1);
    EXPECT_EQ(table.WinnerAt(0), &players[3]);
    EXPECT_EQ(players[3].result, 1);
}

TEST_F(PokerTableTest, AStackShortOfThreeBigUnitsAndWhatItOwesSetsTheShortStackFlag) {
    struct Case {
        uint32_t stack, pile, currentBet;
        bool folded;
        uint32_t want;
    };
    // Three big units are 30; with a bet of 10 open and 5 in the pile the seat needs 35.
    constexpr Case kCases[] = {
        {35, 5, 10, false, 0}, {34, 5, 10, false, 1}, {30, 0, 0, false, 0}, {29, 0, 0, false, 1}, {29, 0, 0, true, 0},
    };
    for (const Case& c : kCases) {
        SeatAll();
        PokerBetState::SetCurrentBet(c.currentBet);
        // The other seats have matched the bet and hold 1000 chips, so seat 2 alone can set the
        // flag.
        for (auto& p : players) p.chips.SetPile(c.currentBet);
        players[2].SetChips(c.stack);
        players[2].chips.SetPile(c.pile);
        // A folded seat does not count, so 29 chips set no flag here although the same stack does
        // without the fold.
        if (c.folded) players[2].flags |= pkt::kFlagFolded;
        table.Check();
        EXPECT_EQ(PokerBetState::shortStack, c.want) << c.stack << " " << c.pile << " " << c.currentBet;
        Reseat();
    }
}

TEST_F(PokerTableTest, TakingFromThePotNeverMakesItNegativeAndAFifthWinnerIsIgnored) {
    table.AddToPot(7);
    // The return value is the pot before the take: 7, then 2. The second call asks for 5 with 2
    // left and stops at 0, where a plain unsigned subtraction would wrap round.
    EXPECT_EQ(table.TakeFromPot(5), 7u);
    EXPECT_EQ(table.TakeFromPot(5), 2u);
    EXPECT_EQ(table.pot, 0u);
    pkt::CPlayerBase extra[5];
    // The table records at most four winners, one for each seat; the fifth gets neither a place
    // nor the winning result.
    for (auto& p : extra) table.AddWinner(&p);
    EXPECT_EQ(table.winnerCount, 4);
    EXPECT_EQ(extra[4].result, 0);
}

// The showdown over seated hands of seven cards; the winners' seats.
class PokerShowdown : public PokerTableTest {
protected:
    // Deals each text to the player of the same index and returns the winners in the order the
    // table recorded them. An empty text folds the seat, which then gets no cards. SeatAll needs
    // an empty table, so the caller has to Reseat before using this again.
    std::vector<int32_t> Winners(const std::vector<std::string>& hands) {
        SeatAll();
        for (size_t s = 0; s < hands.size(); ++s) {
            if (hands[s].empty()) {
                players[s].flags |= pkt::kFlagFolded;
                continue;
            }
            box.Give(players[s], hands[s]);
            // Evaluated once all of the seat's cards are in and before the winners are determined.
            players[s].judgement.Evaluate();
        }
        pkt::CPKGame game;
        // The game borrows the fixture's table. The pointer is cleared before the game goes out of
        // scope, and releasing the table stays with TearDown or Reseat.
        game.table = &table;
        game.DetermineWinners();
        game.table = nullptr;
        std::vector<int32_t> seats;
        // The outer loop runs over the winners, so an expected list such as {0, 1, 2} fixes their
        // order as well as their seats.
        for (int32_t w = 0; w < table.winnerCount; ++w)
            for (int32_t s = 0; s < 4; ++s)
                if (table.WinnerAt(w) == &players[s]) seats.push_back(s);
        return seats;
    }
    CardBox box;
};

TEST_F(PokerShowdown, CardsDecideInOrderTheAceIsHighExceptInTheWheelAndSuitsNeverDecide) {
    struct Case {
        const char* what;
        std::vector<std::string> hands;
        std::vector<int32_t> want;
    };
    // Board cards are written into each hand; the first two cards are the private ones.
    const Case kCases[] = {
        {"the same flush to the fifth card splits",
         {"2s 3d As Ks 9s 7s 5s", "2h 3c As Ks 9s 7s 5s", "Jd Qc As Ks 9s 7s 5s", ""},
         {0, 1, 2}},
        {"a better fifth flush card wins",
         {"6s 3d As Ks 9s 7s 2d", "4s 3c As Ks 9s 7s 2d", "", ""},
         {0}},
        {"two wheels tie", {"As 2d 3s 4h 5c Kd Qh", "Ac 2h 3s 4h 5c Kd Qh", "", ""}, {0, 1}},
        {"a six-high straight beats the wheel", {"As 2d 3s 4h 5c Kd Jh", "6c 2h 3s 4h 5c Kd Jh", "", ""}, {1}},
        {"the kicker of a pair decides", {"Ah 2d Ks Kh 9c 7d 4h", "Qc 2h Ks Kh 9c 7d 4h", "", ""}, {0}},
        {"the ace is the highest kicker", {"Ah 2d 8s 8h 9c 7d 4h", "Kc 2h 8s 8h 9c 7d 4h", "", ""}, {0}},
        {"a single best rank wins alone", {"9h 9d 9s 2h 5c Jd 4h", "Ac Ah Ks 2h 5c Jd 4h", "", ""}, {0}},
        {"folded seats never win", {"", "2c 3h 7s 8h Tc Jd 4h", "", "As Ah Ks Kh Kc Jd 4h"}, {3}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Winners(c.hands), c.want) << c.what;
        Reseat();
    }
}

TEST(PokerPlayerCards, TheFirstTwoCardsArePrivateAndAFullOrNullCardIsRefused) {
    // Declared before the player, so the cards outlive the hands that point at them.
    CardBox box;
    pkt::CPlayerBase p;
    EXPECT_EQ(p.GiveCard(nullptr), 0);
    box.Give(p, "As Kd 2c 3c 4c 5c 6c");
    // Seven cards leave 2 in the private hand and 7 in judgement, so the private cards are counted
    // in both.
    EXPECT_EQ(p.privateHand.count, 2);
    EXPECT_EQ(p.judgement.count, 7);
    EXPECT_EQ(p.GiveCard(box.Make("7c")), 0) << "a seventh card is the last";
    EXPECT_EQ(p.judgement.count, 7);
}

}  // namespace poker_table_test
