/*
 * Checks how the computer seat reads its three strategy tables and how it plays the letters found
 * there. The tables are built as strings in memory and handed to the file loaders as if a load had
 * finished. The seat fixture then sets up a seeded shoe, a dealer's up card and two player cards,
 * and a test steps PlayTurn until the turn ends. A table has ten columns, for the dealer's ace to
 * ten with the court cards counted as ten; its rows follow the hand's total or a card's rank. An
 * entry such as {7, 5, 'P'} puts a letter at row 7, column 5 of an otherwise uniform table.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "src/file/file_base.h"
#include "src/minigame/13BlackJack/blackjack_computer.h"
#include "src/minigame/13BlackJack/blackjack_cpu_file.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
#include "src/mission/mt_random.h"
#include "tests/src/minigame/13BlackJack/blackjack_cards_fixture.h"
#include "tests/support/bj_strategy_writer.h"

namespace {

namespace bj = mng_blackjack;
using namespace zelk_test::bj_rank;

// Finishes a load without reading a file. The loader's buffer points into the string, so the
// string has to stay alive and unchanged while the table is used. An empty string is delivered as
// a null buffer of size 0.
template <typename Loader>
void Deliver(Loader& loader, std::string& image) {
    loader.externalBuffer = true;
    loader.buffer = image.empty() ? nullptr : image.data();
    CFileBase::OnLoadComplete(&loader, uint32_t(image.size()), 1, 0);
}

// The three tables as the data files deliver them.
struct Tables {
    Tables(std::string hardImage, std::string softImage, std::string splitImage)
        : hard(std::move(hardImage)), soft(std::move(softImage)), split(std::move(splitImage)),
          file("ai_headhand.bin", "ai_softhand.bin", "ai_splithand.bin", 2) {
        // The members are passed, not the constructor's parameters: those have been moved from and
        // end with the constructor, while the loaders go on pointing at the text.
        Deliver(file.hard, hard);
        Deliver(file.soft, soft);
        Deliver(file.split, split);
    }
    // The strings stand before `file`, so they are built before it and destroyed after it; its
    // loaders never outlive the text they point into.
    std::string hard, soft, split;
    bj::CCPUFile file;
};

TEST(BlackjackStrategyTables, LookupsReadTheRowOfTheHandAndTheColumnOfTheDealerUpCard) {
    // Every byte holds its own offset, so a lookup returns the cell it read. Hard rows start at
    // total 4: 12 against a six is (12 - 4) * 10 + 5 = 85. Soft and split rows are the card's
    // rank, with ten and the court cards sharing row 9 in the split table.
    Tables t(zelk_test::write_bj_strategy_offsets(17), zelk_test::write_bj_strategy_offsets(9),
             zelk_test::write_bj_strategy_offsets(10));
    zelk_test::BJCards cards;
    EXPECT_EQ(t.file.LookupHard(12, cards.Rank(5)), 85u) << "hard 12 against a six";
    EXPECT_EQ(t.file.LookupHard(4, cards.Rank(A)), 0u);
    EXPECT_EQ(t.file.LookupHard(20, cards.Rank(K)), 169u) << "the last byte of 17 rows";
    EXPECT_EQ(t.file.LookupSoft(cards.Rank(6), cards.Rank(K)), 69u) << "ace + seven against a king";
    EXPECT_EQ(t.file.LookupSplit(cards.Rank(Q), cards.Rank(A)), 90u) << "queens and kings share the ten row";
    EXPECT_EQ(t.file.LookupSplit(cards.Rank(T), cards.Rank(A)), 90u);
    EXPECT_EQ(t.file.LookupSplit(cards.Rank(A), cards.Rank(J)), 9u);
}

TEST(BlackjackStrategyTables, AMissingTableAShortFileOrARowOutsideTheFileReadsAsStand) {
    std::string empty;
    // Eight hard rows cover totals 4 to 11, so 11 reads row 7, the last one, and 12 would need row
    // 8.
    Tables t(zelk_test::write_bj_strategy(8, 'H'), empty, zelk_test::write_bj_strategy(10, 'P'));
    zelk_test::BJCards cards;
    EXPECT_EQ(t.file.LookupHard(11, cards.Rank(5)), 'H');
    EXPECT_EQ(t.file.LookupHard(12, cards.Rank(5)), 'S') << "row 8 is past the eight rows delivered";
    EXPECT_EQ(t.file.LookupHard(3, cards.Rank(5)), 'S') << "no row below total 4";
    EXPECT_EQ(t.file.LookupSoft(cards.Rank(6), cards.Rank(K)), 'S') << "the soft file arrived empty";
    EXPECT_EQ(t.file.LookupSplit(cards.Rank(8), nullptr), 'S') << "no dealer up card";
    EXPECT_EQ(t.file.soft.table, nullptr);
}

// A CPU seat at a table with a dealer showing `up`, a shoe whose next cards can be stacked, and the player's
// two cards.
class CpuSeat : public ::testing::Test {
protected:
    void SetUp() override {
        // The shoe shuffles with the gameplay generator: a seeded one of the test's own.
        savedRandom = g_pMtRandom;
        random.Seed(24);
        g_pMtRandom = &random;
        // The bet limits are saved here although SetUp leaves them alone, so that a test can
        // change them freely and TearDown puts them back.
        savedMode = bj::BJMode;
        savedMin = bj::BJMinimumBet;
        savedMax = bj::BJMaximumBet;
        bj::BJMode = bj::BJ_MODE_NORMAL;
        ring.Build();
        dealer.CreateHand();
        dealer.SetLayout(ring.Layout(bj::kDealerLayout));
        ASSERT_EQ(shoe.Allocate(1), 1);
        shoe.Fill(0);
        dealer.SetShoe(&shoe);
        cpu.SetSeatLayout(ring.Layout(0));
        cpu.ResetRound();
        cpu.PlaceBet(100);
    }
    void TearDown() override {
        g_pMtRandom = savedRandom;
        bj::BJMode = savedMode;
        bj::BJMinimumBet = savedMin;
        bj::BJMaximumBet = savedMax;
    }
    void Deal(int32_t up, std::initializer_list<int32_t> mine) {
        cards.Fill(*dealer.hand, {up});
        for (int32_t r : mine) cpu.ReceiveCard(cards.Rank(r));
        cpu.UpdateTotal();
    }
    // The shoe's next cards, in dealing order.
    void Stack(std::initializer_list<int32_t> ranks) {
        // Each rank is placed at the position `next` points to. Putting `next` back at the end
        // makes the first rank in the list the first card dealt.
        const uint32_t base = shoe.next;
        uint32_t k = base;
        for (int32_t r : ranks) {
            shoe.next = k++;
            ASSERT_EQ(shoe.StackRank(r), 1);
        }
        shoe.next = base;
    }
    // Steps until the turn ends (1) or the bound is reached (0).
    int32_t PlayOut(int32_t bound = 40) {
        // The request is answered before PlayTurn, so the first hand has two cards when its first
        // decision is looked up. The bound turns a turn that never ends into a 0 the test can
        // check.
        for (int32_t i = 0; i < bound; ++i) {
            if (cpu.TestRequest(bj::kReqSecondHandBegins) != 0) {
                // The table deals the first hand its second card.
                cpu.ClearRequest(bj::kReqSecondHandBegins);
                cpu.ReceiveCard(dealer.Draw());
            }
            if (cpu.PlayTurn(&dealer) != 0) return 1;
        }
        return 0;
    }

    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    int32_t savedMode = 0, savedMin = 0, savedMax = 0;
    bj::CSeatRing ring;
    bj::CDealer dealer;
    bj::CBJShoe shoe;
    bj::CComputer cpu;
    zelk_test::BJCards cards;
};

TEST_F(CpuSeat, APairOfAcesIsLookedUpInTheSplitTableAndSplitsWithOneCardEach) {
    // Soft row 0 (ace beside an ace) says hit: only the split table's row 0 may be read.
    Tables t(zelk_test::write_bj_strategy(17, 'S'), zelk_test::write_bj_strategy(9, 'H'),
             zelk_test::write_bj_strategy(10, 'S', {{0, 5, 'P'}}));
    ASSERT_EQ(cpu.SetStrategyTables(&t.file), 1);
    Deal(5, {A, A});
    // Hand 1 draws first and takes the ten (rank 9); hand 0 gets the five (rank 4). The order of
    // the stacked cards therefore shows which hand was served first.
    Stack({9, 4});
    EXPECT_EQ(cpu.PlayTurn(&dealer), 1) << "split aces take one card each and end the turn";
    EXPECT_NE(cpu.TestRequest(bj::kReqAcesSplit), 0u);
    EXPECT_EQ(cpu.hands[0].count, 2u);
    EXPECT_EQ(cpu.hands[1].count, 2u);
    EXPECT_EQ(cpu.hands[1].cards[1]->rank, 9);
    EXPECT_EQ(cpu.hands[0].cards[1]->rank, 4);
}

TEST_F(CpuSeat, AfterASplitAnAceBesideTheOtherCardUsesTheSoftTable) {
    // Eights split against a six; hand 1 draws an ace: soft row 7 doubles, hard 19 would stand.
    Tables t(zelk_test::write_bj_strategy(17, 'S'), zelk_test::write_bj_strategy(9, 'S', {{7, 5, 'D'}}),
             zelk_test::write_bj_strategy(10, 'S', {{7, 5, 'P'}}));
    cpu.SetStrategyTables(&t.file);
    Deal(5, {7, 7});
    // The ace goes to hand 1, the three is its double card, and the four goes to hand 0. That
    // leaves hand 0 with 8 + 4 = 12, where the hard table stands.
    Stack({A, 2, 3});
    EXPECT_EQ(cpu.PlayTurn(&dealer), 0);
    ASSERT_NE(cpu.TestRequest(bj::kReqSplit), 0u);
    EXPECT_EQ(cpu.currentHand, 1);
    EXPECT_EQ(cpu.PlayTurn(&dealer), 0) << "hand 1 doubles";
    EXPECT_NE(cpu.hands[1].TestState(bj::kHandDoubled), 0u);
    EXPECT_EQ(PlayOut(), 1);
    EXPECT_EQ(cpu.hands[1].count, 3u) << "the doubled hand took exactly one card";
    EXPECT_EQ(cpu.hands[0].count, 2u) << "hand 0 got its second card from the table, then stood";
}

TEST_F(CpuSeat, AnAceWithASevenReadsTheSevenRowOfTheSoftTableInEitherOrder) {
    // Soft row 6 against a king doubles; every other cell stands.
    Tables t(zelk_test::write_bj_strategy(17, 'S'), zelk_test::write_bj_strategy(9, 'S', {{6, 9, 'D'}}),
             zelk_test::write_bj_strategy(10, 'S'));
    cpu.SetStrategyTables(&t.file);
    // Hard 18 stands, and so does soft row 0, which the ace's own rank would pick. Only row 6, the
    // seven's row, gives the double in either order.
    for (bool aceFirst : {true, false}) {
        cpu.ResetRound();
        cpu.PlaceBet(100);
        dealer.hand->Clear();
        if (aceFirst) Deal(K, {A, 6});
        else Deal(K, {6, A});
        Stack({1});
        EXPECT_EQ(PlayOut(), 1) << aceFirst;
        EXPECT_NE(cpu.hands[0].TestState(bj::kHandDoubled), 0u) << aceFirst;
        EXPECT_EQ(cpu.hands[0].count, 3u) << aceFirst;
    }
}

TEST_F(CpuSeat, ASoftHandThatTookACardIsLookedUpInTheHardTableByItsTotal) {
    // A + 2 hits by the soft table; with a two it is A+2+2 = 15 (the ace still 11): hard row 11 hits once
    // more, every other hard row stands.
    Tables t(zelk_test::write_bj_strategy(17, 'S', {{11, 9, 'H'}}), zelk_test::write_bj_strategy(9, 'S', {{1, 9, 'H'}}),
             zelk_test::write_bj_strategy(10, 'S'));
    cpu.SetStrategyTables(&t.file);
    Deal(K, {A, 1});
    // The first two makes 15 and the second 17, which is hard row 13 and stands. That gives four
    // cards, with the ace still counted as 11.
    Stack({1, 1});
    EXPECT_EQ(PlayOut(), 1);
    EXPECT_EQ(cpu.hands[0].count, 4u);
    EXPECT_EQ(cpu.hands[0].total, 17u);
}

TEST_F(CpuSeat, ADoubledHandTakesExactlyOneCardAndStandsWhateverItsTotal) {
    Tables t(zelk_test::write_bj_strategy(17, 'D'), zelk_test::write_bj_strategy(9, 'D'),
             zelk_test::write_bj_strategy(10, 'D'));
    cpu.SetStrategyTables(&t.file);
    Deal(5, {1, 2});  // 5
    // Every cell says double, so another lookup would ask for a second one. The nine stacked
    // behind the two has to stay in the shoe: 2 + 3 + 2 = 7.
    Stack({1, 8});
    EXPECT_EQ(PlayOut(), 1);
    EXPECT_EQ(cpu.hands[0].count, 3u);
    EXPECT_EQ(cpu.hands[0].total, 7u);
    EXPECT_NE(cpu.hands[0].TestState(bj::kHandDoubled), 0u);
    EXPECT_EQ(cpu.chips.bet + cpu.chips.extra, 200u);
}

TEST_F(CpuSeat, EveryTurnEndsWhateverTheTablesHold) {
    // A letter the tables do not use, a missing file, a short file, or a split asked of a hand that cannot
    // split again: the seat stands instead of looking up the same cell for ever.
    struct Case {
        const char* what;
        std::string hard;
        std::initializer_list<int32_t> mine;
        uint32_t cards;
    };
    // Ten and four make 14, hard row 10, which lies past the three rows of the short file. In the
    // last case 3 + 4 = 7 hits by row 3 and draws the stacked five; 12 then reads P in row 8, but
    // three cards cannot split.
    const Case cases[] = {
        {"unknown letter", zelk_test::write_bj_strategy(17, 'x'), {9, 3}, 2},
        {"missing file", std::string(), {9, 3}, 2},
        {"short file", zelk_test::write_bj_strategy(3, 'H'), {9, 3}, 2},
        {"P after a hit", zelk_test::write_bj_strategy(17, 'P', {{3, 9, 'H'}}), {2, 3}, 3},  // 7 hits, then P
    };
    for (const Case& c : cases) {
        cpu.ResetRound();
        dealer.hand->Clear();
        cpu.PlaceBet(100);
        // The tables live for one pass, so the seat is given the new ones before it plays.
        Tables t(c.hard, zelk_test::write_bj_strategy(9, 'S'), zelk_test::write_bj_strategy(10, 'S'));
        cpu.SetStrategyTables(&t.file);
        Deal(K, c.mine);
        Stack({4});
        EXPECT_EQ(PlayOut(), 1) << c.what;
        EXPECT_EQ(cpu.hands[0].count, c.cards) << c.what;
        EXPECT_EQ(cpu.TestRequest(bj::kReqSplit), 0u) << c.what;
    }
}

TEST_F(CpuSeat, APOnTheTwoCardsOfTheFirstHandSplitsThemEvenWhenTheyAreNoPair) {
    Tables t(zelk_test::write_bj_strategy(17, 'S', {{9, 9, 'P'}}), zelk_test::write_bj_strategy(9, 'S'),
             zelk_test::write_bj_strategy(10, 'S'));
    cpu.SetStrategyTables(&t.file);
    Deal(K, {9, 2});  // 13: hard row 9
    // A six and a seven added to the split ten and three cannot make 13 again, only 9, 10, 16 or
    // 17. The P cell is not met a second time and both hands stand.
    Stack({5, 6});
    cpu.PlayTurn(&dealer);
    EXPECT_NE(cpu.TestRequest(bj::kReqSplit), 0u);
    EXPECT_EQ(PlayOut(), 1);
}

TEST_F(CpuSeat, StakesBelowTheMinimumComeUpByTheMinimumAndTheChallengeBetIsFixed) {
    bj::BJMinimumBet = 100;
    bj::BJMaximumBet = 1000;
    int32_t low = 0;
    for (int32_t i = 0; i < 400; ++i) {
        cpu.ResetRound();
        cpu.Bet();
        EXPECT_GE(cpu.chips.bet, 100u);
        EXPECT_LT(cpu.chips.bet, 1000u);
        if (cpu.chips.bet < 200) ++low;
    }
    // If the draws spread evenly over 0-999, about 80 of the 400 land in this range, against about
    // 40 without the raised ones. The seeded generator gives the same count on every run.
    EXPECT_GT(low, 40) << "0-99 and 100-199 both land in 100-199";
    const int32_t savedRate = bj::BJRateLevel;
    bj::BJMode = bj::BJ_MODE_CHALLENGE;
    // The limits of 100 and 1000 set above still stand, yet 2000 and 0 are expected: the challenge
    // bet follows the rate alone.
    const struct { int32_t rate; uint32_t bet; } rows[] = {{1, 500}, {2, 2000}, {0, 0}};
    for (const auto& r : rows) {
        bj::BJRateLevel = r.rate;
        cpu.ResetRound();
        EXPECT_EQ(cpu.Bet(), 1);
        EXPECT_EQ(cpu.chips.bet, r.bet) << r.rate;
    }
    bj::BJRateLevel = savedRate;
}

}  // namespace
