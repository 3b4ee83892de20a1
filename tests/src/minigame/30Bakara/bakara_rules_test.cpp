// The baccarat table's rules: the banker's third card, totals and classes, seats, payouts and the shuffle.
#include <gtest/gtest.h>

#include <vector>

#include "src/minigame/30Bakara/bakara_customer.h"
#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/bakara_seq.h"
#include "src/mission/mt_random.h"

using namespace mng_bakara;

namespace {

// A card of a rank, face up unless told otherwise (cards are table objects: made in place, never copied).
struct Card : CBKCard {
    // Ranks start at 0 for the ace, so ranks 0 to 8 are worth rank + 1 and ranks 9 to 12 are worth
    // nothing: Card(6) is a seven, Card(9) a ten.
    explicit Card(int32_t r, int32_t up = 1) {
        rank = r;
        revealed = up;
    }
};

}  // namespace

// Every banker total against every third-card rank, by the ranks at which the banker draws.
TEST(BakaraBankerRule, DrawsForExactlyTheRanksOfItsTotal) {
    const std::vector<std::vector<int32_t>> draws = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},  // 0
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},  // 1
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},  // 2
        {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12},     // 3: not against an eight
        {1, 2, 3, 4, 5, 6},                          // 4: values 2-7
        {3, 4, 5, 6},                                // 5: values 4-7
        {5, 6},                                      // 6: a six or a seven
        {},                                          // 7
    };
    // Totals 8 and 9 stay out of the loop because the table has only eight rows, and draws[8]
    // would read past its end.
    for (int32_t total = 0; total < 8; ++total)
        for (int32_t rank = 0; rank < 13; ++rank) {
            bool expected = false;
            for (int32_t r : draws[size_t(total)]) expected = expected || r == rank;
            EXPECT_EQ(CBanker::DrawsThirdCardFor(rank, total), expected) << "total " << total << " rank " << rank;
        }
}

// On a total of 3 the banker stands against rank 7, an eight, but draws against rank 8, a nine.
TEST(BakaraBankerRule, ThirdCardUsesTheOpenTotalAndClearLetsTheBankerDraw) {
    CBanker banker;
    Card a(2), b(9);  // 3 + 0
    banker.AddCard(&a);
    banker.AddCard(&b);
    banker.CalcOpenTotal();
    EXPECT_FALSE(banker.DrawsThirdCard(7));
    EXPECT_TRUE(banker.DrawsThirdCard(8));
    Card c(5), d(9);  // 6: stands
    // Clear has to take out the first two cards before the next pair goes in. It also puts the
    // class back to draw, so an emptied hand answers true until a standing pair is added and
    // classed.
    banker.Clear();
    EXPECT_EQ(banker.drawClass, kClassDraw);
    EXPECT_TRUE(banker.DrawsWithoutPlayerCard());
    banker.AddCard(&c);
    banker.AddCard(&d);
    banker.CalcOpenTotal();
    banker.UpdateDrawClass();
    EXPECT_FALSE(banker.DrawsWithoutPlayerCard());
}

TEST(BakaraHands, OpenTotalCountsOnlyRevealedCards) {
    CPlayer hand;
    Card seven(6, 1), nine(8, 0);
    hand.AddCard(&seven);
    hand.AddCard(&nine);
    hand.CalcOpenTotal();
    // Only the seven is face up, so the open total is 7, while Total adds both cards: 7 + 9 = 16,
    // of which the last digit, 6, counts.
    EXPECT_EQ(hand.openTotal, 7);
    EXPECT_EQ(hand.Total(), 6);
}

TEST(BakaraHands, TwoCardClassesAndDrawClass) {
    struct Row {
        int32_t a, b, cls;
    };
    // Card values give the classes: 4 and 12 make 5 + 0 = 5, a draw; 5 and 10 make 6, a stand; 7
    // and 9 make 8, a natural.
    const Row rows[] = {{4, 12, kClassDraw}, {8, 12, kClassNatural}, {7, 9, kClassNatural}, {5, 10, kClassStand},
                        {2, 3, kClassStand}, {0, 3, kClassDraw}, {9, 11, kClassDraw}};
    for (const Row& row : rows) {
        CPlayer hand;
        Card a(row.a), b(row.b);
        hand.AddCard(&a);
        hand.AddCard(&b);
        // Asked before CalcOpenTotal has run, so TwoCardClass must not come to rely on that call.
        EXPECT_EQ(hand.TwoCardClass(), row.cls) << row.a << "," << row.b;
        hand.CalcOpenTotal();
        hand.UpdateDrawClass();
        EXPECT_EQ(hand.drawClass, row.cls) << row.a << "," << row.b;
    }
    // A third card leaves the class as it was, even on a total of 9.
    CPlayer three;
    // Values 2 + 3 + 4 make 9, but the first two alone make 5. No update ran while the hand held
    // two cards, so drawClass is still the one the hand started with.
    Card x(1), y(2), z(3);
    three.AddCard(&x);
    three.AddCard(&y);
    three.AddCard(&z);
    three.CalcOpenTotal();
    three.UpdateDrawClass();
    EXPECT_EQ(three.openTotal, 9);
    EXPECT_EQ(three.drawClass, kClassDraw);
    EXPECT_EQ(three.TwoCardClass(), kClassDraw);
}

TEST(BakaraSeats, SitTakesFirstFreeSeatAndRefusesFullOrUnknownSeats) {
    CPlayTable table;
    ASSERT_TRUE(table.Setup());
    // The table hands back pointers to these elements, so the vector must not grow once somebody
    // sits.
    std::vector<CCustomer> people(13);
    EXPECT_TRUE(table.Sit(&people[0], kProtagonistSeat));
    EXPECT_FALSE(table.Sit(&people[1], kProtagonistSeat));
    EXPECT_EQ(people[1].seat, kNotSeated);
    // Passing kNotSeated asks for the first free seat. The protagonist's seat is taken, so
    // customers below it land one under their index (5 at seat 4) and those above it on their
    // index (10 at seat 10).
    for (int32_t i = 1; i < kSeatCount; ++i) EXPECT_TRUE(table.Sit(&people[size_t(i)], kNotSeated));
    EXPECT_EQ(people[1].seat, 0);
    EXPECT_EQ(people[10].seat, 10);
    EXPECT_FALSE(table.Sit(&people[11], kNotSeated));
    EXPECT_EQ(people[11].seat, kNotSeated);
    for (int32_t seat : {-1, 12, 100}) EXPECT_FALSE(table.Sit(&people[12], seat)) << seat;
    // Seats run from 0 to 10, so 11 is the first index past the end and must give null, as -1
    // does.
    EXPECT_EQ(table.GetOccupant(11), nullptr);
    EXPECT_EQ(table.GetOccupant(-1), nullptr);
    EXPECT_EQ(table.GetOccupant(4), &people[5]);
}

TEST(BakaraSeats, BetSpotsOutsideTheTableAreZero) {
    struct Row {
        int32_t seat, side;
        float x, z, turn;
    };
    // The last four rows have a seat outside 0 to 10 or no side backed, and each must yield zeros
    // for both the spot and the angle.
    const Row rows[] = {{0, kSidePlayer, -0.819f, -0.379f, -171.5f}, {5, kSideBanker, 0.0f, 0.24f, 0.0f},
                        {10, kSideTie, 0.719f, -0.18f, -190.0f},   {11, kSideTie, 0, 0, 0},
                        {12, kSidePlayer, 0, 0, 0},                {3, kSideNone, 0, 0, 0},
                        {-1, kSideTie, 0, 0, 0}};
    for (const Row& row : rows) {
        const BetSpot spot = CPlayTable::GetBetSpot(row.seat, row.side);
        EXPECT_FLOAT_EQ(spot.x, row.x) << row.seat;
        EXPECT_FLOAT_EQ(spot.y, 0.0f);
        EXPECT_FLOAT_EQ(spot.z, row.z) << row.seat;
        EXPECT_FLOAT_EQ(CPlayTable::GetBetSpotAngle(row.seat, row.side), row.turn) << row.seat;
    }
}

TEST(BakaraPayout, WinningStakesReturnStakePlusRate) {
    struct Row {
        int32_t side, stake, lost, paid;
    };
    // The paid amount includes the stake: banker 100 + 95 = 195, tie 1000 + 8000 = 9000, player
    // 1000 + 1000 = 2000. A set lost flag brings it to 0 whatever the side.
    const Row rows[] = {{kSideBanker, 100, 0, 195},    {kSideBanker, 10000, 0, 19500}, {kSideBanker, 1000, 0, 1950},
                        {kSideTie, 1000, 0, 9000},      {kSidePlayer, 1000, 0, 2000},   {kSidePlayer, 1000, 1, 0},
                        {kSideBanker, 0, 0, 0}};
    for (const Row& row : rows) EXPECT_EQ(Winnings(row.side, row.stake, row.lost), row.paid) << row.side << " " << row.stake;
}

TEST(BakaraPayout, TieResultLosesPlayerAndBankerStakes) {
    CCustomer banker, player, tie;
    banker.Back(kSideBanker);
    player.Back(kSidePlayer);
    tie.Back(kSideTie);
    for (CCustomer* c : {&banker, &player, &tie}) {
        c->PlaceBet(1000);
        // Record compares the outcome with the side backed and sets lost, which Winnings then
        // reads, so Back and PlaceBet come first. A tie does not hand back player or banker
        // stakes.
        c->Record(kSideTie);
    }
    EXPECT_EQ(Winnings(banker.side, banker.stake, banker.lost), 0);
    EXPECT_EQ(Winnings(player.side, player.stake, player.lost), 0);
    EXPECT_EQ(Winnings(tie.side, tie.stake, tie.lost), 9000);
    EXPECT_EQ(tie.sheet.Count(), 1);
}

TEST(BakaraShuffle, ShortListsAreLeftAloneAndLongOnesKeepTheirElements) {
    CMtRandom random;
    CMtRandom* saved = g_pMtRandom;
    // The global must be put back before the local generator goes out of scope, or later tests
    // would use a dead object. The checks are EXPECT, not ASSERT, so a failure still reaches the
    // restoring line.
    g_pMtRandom = &random;
    // With a count of 0 the null pointer must not be read.
    SwapShuffle(nullptr, 0);
    int32_t one[1] = {7};
    SwapShuffle(one, 1);
    EXPECT_EQ(one[0], 7);
    int32_t five[5] = {0, 1, 2, 3, 4};
    SwapShuffle(five, 5);
    int32_t seen = 0;
    // Each value sets its own bit, so 0 to 4 give 1 + 2 + 4 + 8 + 16 = 31, or 0x1F, in whatever
    // order they end up. A lost or doubled element would leave a bit clear.
    for (int32_t v : five) seen |= 1 << v;
    EXPECT_EQ(seen, 0x1F);
    g_pMtRandom = saved;
}
