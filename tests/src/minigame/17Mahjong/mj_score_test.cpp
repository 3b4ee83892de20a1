/*
 * Checks the scoring chain of a win: the hand is split into sets, evaluated into a list of yaku
 * rows, and turned into fu, han, a limit rank and a payment. Evaluation works through g_MjEval and
 * g_MjTable.analysis, so the steps must run in that order and each reads what the one before left
 * there. The later fixtures build on one another and put a local save, mission and ranking ladder
 * in place of the global ones. With these they check the saved rule selection, the table fee and
 * what the end of a match records and pays.
 */
#include "src/minigame/17Mahjong/mj_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

// Tests here name yaku by their row number in the game's table. In the hand strings the last tile
// is the winning one.
class MjScoreTest : public ::testing::Test {
protected:
    void SetUp() override { mj_test::FreshTable(); }
    // A reference into the table, so a test can also write to the analysis, as the han and fu line
    // test does with fuShown.
    static MjHandAnalysis& A() { return g_MjTable.analysis; }
    // Scores seat 1's hand (the winning tile last) and answers the rows listed.
    static std::vector<int32_t> Evaluate(bool onDiscard) {
        // The split into sets has to come first, as the evaluation chooses among the readings it
        // leaves.
        MjDecomposeStandard(1, &g_MjTable.seatTiles[1]);
        MjEvaluateWin(onDiscard, 0);
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < A().yakuCount; ++i) rows.push_back(A().yaku[i].row);
        // Sorted so that a test lists its rows in number order, whatever order the evaluation
        // added them in.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Takes the last of the readings found, so Evaluate must have run for the same hand before.
    static int32_t Fu(bool onDiscard) { return MjComputeFu(g_MjEval.handCount - 1, onDiscard); }
};

using Rows = std::vector<int32_t>;

TEST_F(MjScoreTest, PaymentsByHanFuAndPayer) {
    struct Case {
        int32_t han, fu, payer, points;
    };
    // The base is fu rounded up to ten, times 2 to the power of han + 2. For 4 han 30 fu that is
    // 1920, times 4 is 7680, rounded up to 7700. At 40 fu the base of 2560 is cut to 2000, giving
    // 8000. Han of 13 and 15 both pay one limit, 26 two and 39 three. Payer 9 answers the bare
    // base: 30 x 8 = 240.
    const Case cases[] = {
        {4, 30, kMjNonDealerRon, 7700},       {4, 40, kMjNonDealerRon, 8000},
        {3, 30, kMjNonDealerRon, 3900},       {1, 30, kMjDealerRon, 1500},
        {2, 25, kMjSelfDrawNonDealerPays, 500}, {1, 22, kMjSelfDrawDealerPays, 500},
        {3, 40, kMjDealerSelfDrawEach, 2600}, {5, 30, kMjNonDealerRon, 8000},
        {6, 30, kMjNonDealerRon, 12000},      {8, 30, kMjNonDealerRon, 16000},
        {11, 30, kMjNonDealerRon, 24000},     {12, 30, kMjDealerRon, 36000},
        {13, 0, kMjNonDealerRon, 32000},      {15, 0, kMjNonDealerRon, 32000},
        {26, 0, kMjSelfDrawDealerPays, 32000}, {39, 0, kMjNonDealerRon, 96000},
        {1, 30, 9, 240},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MjComputePayment(c.han, c.fu, c.payer), c.points) << c.han << " han " << c.fu << " fu";
    // 25 x 32 = 800. Taking the 40 fu passed in would give 1280. Without this mark 25 fu round up
    // to 30, as the 500 for 2 han above shows.
    g_MjEval.sevenPairs = 1;
    EXPECT_EQ(MjComputePayment(3, 40, 9), 800);  // seven pairs always count 25 fu
}

TEST_F(MjScoreTest, TheHanAndFuLineAndItsLimitRank) {
    struct Case {
        int32_t han, fu, points, seatWind, sevenPairs;
        const char* text;
        int32_t rank, fuShown;
    };
    // Seat wind 0 is the dealer, so the same 12000 points are rank 1 for the dealer at 4 han 40 fu
    // and rank 2 for another seat at 6 han. The text leaves the fu out for seven pairs and from 6
    // han on, while fuShown still gets them. At 13 han the text is empty and fuShown is not
    // written.
    const Case cases[] = {
        {4, 30, 7700, 1, 0, "30 fu  4 han", 0, 30},  {4, 40, 8000, 1, 0, "40 fu  4 han", 1, 40},
        {3, 22, 2600, 1, 0, "30 fu  3 han", 0, 30},  {4, 30, 11600, 0, 0, "30 fu  4 han", 0, 30},
        {4, 40, 12000, 0, 0, "40 fu  4 han", 1, 40}, {3, 25, 3200, 1, 1, " 3 han", 0, 25},
        {6, 40, 12000, 1, 0, " 6 han", 2, 40},      {8, 30, 16000, 1, 0, " 8 han", 3, 30},
        {12, 30, 24000, 1, 0, " 12 han", 4, 30},     {13, 30, 32000, 1, 0, "", 5, -1},
    };
    for (const Case& c : cases) {
        g_MjEval.seatWind = c.seatWind;
        g_MjEval.sevenPairs = c.sevenPairs;
        // A value the function would not write itself, so the 13 han case can show that the field
        // was left alone.
        A().fuShown = -1;
        // Starts non-empty, so the empty text expected at 13 han has to be written and cannot be a
        // buffer nobody touched.
        char line[32] = "x";
        EXPECT_EQ(MjFormatHanFu(line, c.han, c.fu, c.points), c.rank) << c.han;
        EXPECT_STREQ(line, c.text);
        EXPECT_EQ(A().fuShown, c.fuShown) << c.han;
    }
}

TEST_F(MjScoreTest, AnOpenTwentyFuRonCountsThirtyAndANoPointsSelfDrawStaysTwenty) {
    // The open hand has no fu beyond the base 20, and a ron on that is raised to 30.
    mj_test::SetHand(1, "567p678s22p34s5s", "234m", 2);  // open all-simples, two-sided wait
    EXPECT_EQ(Evaluate(true), (Rows{12}));
    EXPECT_EQ(Fu(true), 30);

    mj_test::SetHand(1, "234m567p678s22p34s5s");
    EXPECT_EQ(Evaluate(false), (Rows{0, 12, 16}));
    EXPECT_EQ(g_MjEval.pinfu, 1);
    // The 2 fu for a self-draw are not added to a no-points hand, so it stays at 20.
    EXPECT_EQ(Fu(false), 20);
}

TEST_F(MjScoreTest, ClosedSelfDrawsListTheirYaku) {
    struct Case {
        int32_t seat;
        const char* hand;
        int32_t riichiState;
        Rows rows;
    };
    // Row 16 is the self-draw and appears in each case. Seat 1 sits South, so a triplet of South
    // counts there, while seat 0 as East gets its triplet from round and seat at once.
    const Case cases[] = {
        {1, "234m567p345s88s55z5z", 0, {9, 16}},           // white dragon
        {0, "111z234m567p345s8s8s", 0, {2, 16}},            // East as round and seat wind
        {1, "222z234m567p345s8s8s", 0, {3, 16}},            // South as the seat wind
        {1, "555z666z77z234m34p5p", 0, {9, 10, 16, 30}},    // little three dragons
        {1, "234m234p234s55s78m9m", 0, {0, 16, 28}},        // mixed triple sequence, no-points
        {1, "2233m4455p6677s88s", 0, {12, 16, 27}},         // seven pairs of simples
        {1, "234m567p345s88s55z5z", 3, {9, 14, 15, 16}},    // riichi within its first go-around
        {1, "234m567p345s88s55z5z", 4, {9, 14, 16}},        // riichi after it
        {1, "123m456m789m11p23p4p", 0, {0, 16, 22}},        // pure straight
        {1, "234m234m567p88s67s5s", 0, {0, 12, 13, 16}},    // identical sequences, all simples
        {1, "234m234m234m234m5p5p", 0, {12, 16, 34}},       // one sequence four times: two identical pairs
    };
    for (const Case& c : cases) {
        // Tiles and riichi state would otherwise carry over from one case to the next.
        mj_test::FreshTable();
        mj_test::SetHand(c.seat, c.hand);
        g_MjTable.seatRound[c.seat].riichiState = c.riichiState;
        // Spelled out here because the Evaluate helper is fixed to seat 1 and these cases also use
        // seat 0.
        MjDecomposeStandard(c.seat, &g_MjTable.seatTiles[c.seat]);
        MjEvaluateWin(false, 0);
        Rows rows;
        for (int32_t i = 0; i < A().yakuCount; ++i) rows.push_back(A().yaku[i].row);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows) << c.hand;
    }
}

TEST_F(MjScoreTest, FuCountsTheWaitTheConcealedTripletsThePairAndTheMelds) {
    struct Case {
        int32_t seat;
        const char* hand;
        const char* melds;
        int32_t meldKind;
        bool onDiscard;
        int32_t fu;
    };
    // The sums are not rounded up. A closed hand won on a discard starts at 20 + 10, so the
    // concealed 111m adds 8 for 38 and the closed kong of 9s adds 32 for 62. The last two cases
    // hold the same tiles: completed by the discard, the triplet counts as open, 30 + 2 = 32;
    // drawn, it is 20 + 2 + 4 = 26.
    const Case cases[] = {
        {1, "111m234p567p88s45s6s", "", 0, true, 38},      // a concealed terminal triplet
        {1, "234p567p88s45s6s", "555m", 1, true, 22},      // an open simple pon
        {1, "234p567p88s45s6s", "9999s", 3, true, 62},     // a closed terminal kong
        {1, "234p567p88s45s6s", "9999s", 4, true, 36},     // an open one
        {1, "234p567p88s45s6s", "5555m", 3, true, 46},     // a closed simple kong
        {1, "234p567p88s45s6s", "5555m", 4, true, 28},     // an open one
        {0, "234m567p345s11z45s6s", "", 0, true, 34},      // a pair of the double wind
        {1, "234m567p345s66z45s6s", "", 0, true, 32},      // a dragon pair
        {1, "123m456m789m123p5p5p", "", 0, true, 32},      // a single wait
        {1, "234m567p345s88s55m5m", "", 0, true, 32},      // a triplet completed by the discard
        {1, "234m567p345s88s55m5m", "", 0, false, 26},     // the same triplet drawn
    };
    for (const Case& c : cases) {
        mj_test::FreshTable();
        mj_test::SetHand(c.seat, c.hand, c.melds, c.meldKind);
        if (c.meldKind == 3) g_MjTable.seatRound[c.seat].riichiState = 0;  // a closed kong keeps the hand closed
        MjDecomposeStandard(c.seat, &g_MjTable.seatTiles[c.seat]);
        // The evaluation answers which reading it kept, and the fu are computed for that one.
        const int32_t win = MjEvaluateWin(c.onDiscard, 0);
        EXPECT_EQ(MjComputeFu(win, c.onDiscard), c.fu) << c.hand << " " << c.melds;
    }
}

TEST_F(MjScoreTest, WinningOnTheSevenOfSevenEightNineOrTheThreeOfOneTwoThreeIsNoNoPointsHand) {
    // Both wait on one end of a sequence: 8-9 can take just the 7 and 1-2 just the 3. A no-points
    // hand needs a two-sided wait, so row 0 must be missing.
    for (const char* hand : {"234m345p567p55s89s7s", "456m345p567p55s12s3s"}) {
        mj_test::SetHand(1, hand);
        const Rows rows = Evaluate(false);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), 0), 0) << hand;
        EXPECT_EQ(Fu(false), 24) << hand;  // 22 for the self-draw, 2 for the edge wait
    }
}

TEST_F(MjScoreTest, OpenAllSimplesNeedsItsRule) {
    // The hand is open and all simples is its one yaku, so without the rule nothing is left. With
    // the rule on, the dora tests below get row 12 from the same tiles.
    g_MjTable.rules.options &= ~kMjRuleOpenTanyao;
    mj_test::SetHand(1, "567p345s678s88s", "234m", 2);
    EXPECT_EQ(Evaluate(true), Rows{});
}

TEST_F(MjScoreTest, AnAmbiguousWaitIsScoredBothWaysAndTheBetterReadingKept) {
    // 3 of characters completes either 1-2-3 three times or the triplets 111 222 333.
    mj_test::SetHand(1, "11122233m456p99s3m");
    // The triplets give 2 han and the self-draw 1, hence the 3 below. Read as sequences the hand
    // would have 1 for the identical pair and 1 for the self-draw, so 2.
    EXPECT_EQ(Evaluate(false), (Rows{16, 24}));  // self-draw: three concealed triplets beat the sequences
    EXPECT_EQ(MjHanCapped(false), 3);
    mj_test::SetHand(1, "11122233m456p99s3m");
    EXPECT_EQ(Evaluate(true), (Rows{13}));  // on a discard the last triplet is open: the identical sequences win
}

TEST_F(MjScoreTest, TwoLimitHandsAddUpAndOrdinaryYakuAndDoraAreDropped) {
    g_MjTable.tiles[0].doraValue = 2;
    mj_test::SetHand(1, "555666777z111m2m2m");
    // Neither the self-draw row 16 nor the dora row 52 is in the list, although the hand was drawn
    // and a dora value is set.
    EXPECT_EQ(Evaluate(false), (Rows{41, 43}));
    // 39 han are three limits of 13, so one of the two hands counts double. The cap leaves them
    // whole: 3 x 32000 = 96000.
    EXPECT_EQ(A().totalHan, 39);
    EXPECT_EQ(MjComputePayment(MjHanCapped(false), 0, kMjNonDealerRon), 96000);
    EXPECT_EQ(MjLimitFlags(), 0x80 | 0x20);
}

TEST_F(MjScoreTest, ThirteenOrphansCountDoubleWhenTheLastTileCompletesThePair) {
    struct Case {
        const char* hand;
        int32_t row;
    };
    // In the first hand the 13 tiles held are all different and the drawn 1m makes the pair, which
    // is the double form in row 50. In the second the pair of 1m is already there and the 7z is
    // the missing kind, row 49.
    for (const Case& c : {Case{"19m19s19p1234567z1m", 50}, Case{"119m19s19p123456z7z", 49}}) {
        mj_test::SetHand(1, c.hand);
        EXPECT_EQ(Evaluate(false), (Rows{c.row})) << c.hand;
    }
}

TEST_F(MjScoreTest, OrdinaryHanAreCappedAtThirteenAndCountOneLimitWithoutTheCap) {
    MjClearYaku();
    MjAddYaku(35, 6);
    MjAddYaku(52, 9);
    // 6 + 9 would be 15, and the total stops at 13. yakuHan stays at 6 because row 52, the dora,
    // does not count towards it.
    EXPECT_EQ(A().totalHan, 13);
    EXPECT_EQ(A().yakuHan, 6);
    EXPECT_EQ(MjLimitFlags(), 0x10000);

    g_MjTable.rules.options &= ~kMjRuleHanCap;
    MjClearYaku();
    MjAddYaku(35, 6);
    MjAddYaku(52, 9);
    EXPECT_EQ(A().totalHan, 15);
    // The list now keeps its 15 han, but the hand is still paid as one limit, a base of 8000.
    EXPECT_EQ(MjHanCapped(false), 13);
    EXPECT_EQ(MjComputePayment(MjHanCapped(false), 40, 9), 8000);
    // 15 + 11 = 26 reaches a second full 13, so the base doubles to 16000.
    MjAddYaku(52, 11);
    EXPECT_EQ(MjComputePayment(MjHanCapped(false), 40, 9), 16000);
}

TEST_F(MjScoreTest, TheYakuListStopsAtTwentyOneEntries) {
    // With the han cap on, the total would stop at 13 and could not show how many entries were
    // counted.
    g_MjTable.rules.options &= ~kMjRuleHanCap;
    MjClearYaku();
    // Nine of the 30 entries find no room. Their han are dropped with them, so the total is 21
    // too.
    for (int32_t i = 0; i < 30; ++i) MjAddYaku(14, 1);
    EXPECT_EQ(A().yakuCount, kMjYakuListCapacity);
    EXPECT_EQ(A().totalHan, kMjYakuListCapacity);
    EXPECT_EQ(MjYakuListHan(20), 1);
    // Index 20 is the last entry; past it the han answer -1 and the name null.
    EXPECT_EQ(MjYakuListHan(21), -1);
    EXPECT_EQ(MjYakuListName(21), nullptr);
    EXPECT_EQ(MjYakuListName(0), MahjongYakuNameTexts[14]);
    MjAddYaku(43, 13);  // a limit hand still replaces the list
    EXPECT_EQ(A().yakuCount, 1);
    EXPECT_EQ(A().totalHan, 13);
    // Once a limit hand is in the list an ordinary yaku is refused, so the count stays at 1.
    MjAddYaku(12, 1);
    EXPECT_EQ(A().yakuCount, 1);
}

TEST_F(MjScoreTest, AnOpenHandLosesAHanOnTheReducedRows) {
    struct Case {
        int32_t row;
        bool closed;
        int32_t han;
    };
    // Row 35 drops from 6 han to 5 when open, and row 22 is left with 1. Rows 27 and 36 are not
    // reduced: they keep 2 and 13 even when marked open.
    const Case cases[] = {{35, true, 6}, {35, false, 5}, {22, false, 1}, {27, false, 2}, {36, false, 13}};
    for (const Case& c : cases) {
        MjClearYaku();
        // Looks the han up by row and reduces them itself, whereas MjAddYaku takes the han it is
        // given.
        MjAwardYaku(c.row, c.closed);
        EXPECT_EQ(MjYakuListHan(0), c.han) << c.row;
    }
}

TEST_F(MjScoreTest, SevenPairsCountTwentyFiveFuAndTheirHandColour) {
    mj_test::SetHand(1, "1133m5577m99m1122z");  // all of characters with honours
    EXPECT_EQ(Evaluate(false), (Rows{16, 27, 33}));
    // A flat 25: neither the self-draw's 2 fu nor rounding up to ten changes it.
    EXPECT_EQ(Fu(false), 25);
}

TEST_F(MjScoreTest, DoraAreCountedOverHandAndMelds) {
    mj_test::SetHand(1, "567p345s678s88s", "234m", 2);
    // The dora value belongs to a single tile, found through the tile ids in the seat's lists. One
    // tile of the meld is worth 1 and one of the hand 2.
    g_MjTable.tiles[g_MjTable.seatTiles[1].melds.entries[0]].doraValue = 1;
    g_MjTable.tiles[g_MjTable.seatTiles[1].hand.entries[0]].doraValue = 2;
    EXPECT_EQ(Evaluate(true), (Rows{12, 52}));
    // All simples gives 1 han and the dora 1 + 2, so 4 in total. The dora share one row, 52, and
    // stay out of yakuHan.
    EXPECT_EQ(A().totalHan, 4);
    EXPECT_EQ(A().yakuHan, 1);
}

TEST_F(MjScoreTest, ASingleDoraOnTheHandOrAMeldCountsOneHan) {
    struct Case {
        const char* what;
        int32_t meldDora, handDora;
        Rows rows;
        int32_t totalHan;
    };
    const Case cases[] = {
        {"none", 0, 0, {12}, 1},
        {"one on a meld", 1, 0, {12, 52}, 2},
        {"one in the hand", 0, 1, {12, 52}, 2},
    };
    for (const Case& c : cases) {
        // The table is remade so that a dora value from the case before does not linger on its
        // tile.
        mj_test::FreshTable();
        mj_test::SetHand(1, "567p345s678s88s", "234m", 2);
        g_MjTable.tiles[g_MjTable.seatTiles[1].melds.entries[0]].doraValue = c.meldDora;
        g_MjTable.tiles[g_MjTable.seatTiles[1].hand.entries[0]].doraValue = c.handDora;
        EXPECT_EQ(Evaluate(true), c.rows) << c.what;
        EXPECT_EQ(A().totalHan, c.totalHan) << c.what;
    }
}

}  // namespace

namespace {


// Points the global save data at a local one for the length of a test, so the tests can write
// sections and counters without touching any other save.
class MjRulesSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        mj_test::FreshTable();
        g_pSaveData = &save;
    }
    void TearDown() override { g_pSaveData = nullptr; }
    // The rule selection starts 4 bytes into section 32, one byte for each rule row.
    uint8_t* Selection() { return save.Section(32) + 4; }
    CSaveData save;
};

TEST_F(MjRulesSaveTest, TheSelectionRoundTripsAndOptionsARowDoesNotHaveLoadAsTheFirst) {
    // Row 2 holds a 9 and row 4 a 3, options those rows do not have, and both load as 0. The
    // others load unchanged, including the 0x81 of row 1 with its high bit.
    const uint8_t saved[8] = {1, 0x81, 9, 1, 3, 7, 8, 9};
    std::memcpy(Selection(), saved, 8);
    MjRulesLoad();
    const uint8_t loaded[8] = {1, 0x81, 0, 1, 0, 7, 8, 9};
    EXPECT_EQ(std::memcmp(g_MjTable.ruleOptions, loaded, 8), 0);
    EXPECT_EQ(MjRuleSetting(g_MjTable.ruleOptions, 0), 4);
    g_MjTable.ruleOptions[4] = 2;
    MjRulesSave();
    EXPECT_EQ(Selection()[4], 2);
    // The saved 9 was replaced when loading, so saving writes back the 0 and not the old value.
    EXPECT_EQ(Selection()[2], 0);
}

}  // namespace

namespace {

// Adds a mission whose kind the tests set and gives the current protagonist 30000 in counter 3,
// the money.
class MjTableFeeTest : public MjRulesSaveTest {
protected:
    void SetUp() override {
        MjRulesSaveTest::SetUp();
        saved = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        save.SetCounterFor(3, 30000, GetCurrentProtagonist());
    }
    void TearDown() override {
        CurrentMissionStandIn = saved;
        // Flags queued during the test are dropped here so that they do not reach the next one.
        CScenarioState::DiscardQueuedFlags();
        MjRulesSaveTest::TearDown();
    }
    CMission mission;
    CMission* saved = nullptr;
};

TEST_F(MjTableFeeTest, AMatchCostsTheFeeExceptInTheRankingMission) {
    // 30000 less the fee leaves 5000, so the fee is 25000. In kind 233, the ranking mission, the
    // same call takes nothing and the 5000 stay.
    mission.m_kind = 219;
    MjPayTableFee();
    EXPECT_EQ(save.GetCounterFor(3, GetCurrentProtagonist()), 5000);
    mission.m_kind = 233;
    MjPayTableFee();
    EXPECT_EQ(save.GetCounterFor(3, GetCurrentProtagonist()), 5000);
}

}  // namespace

namespace {

// Adds a ranking ladder of its own to the save and the mission, which together are what the end of
// a match reads and writes.
class MjMatchEndTest : public MjTableFeeTest {
protected:
    void SetUp() override {
        MjTableFeeTest::SetUp();
        savedRanking = g_MjVisit.ranking;
        // Swapped in after the base SetUp and taken out before the base TearDown, the reverse
        // order.
        g_MjVisit.ranking = &ladder;
    }
    void TearDown() override {
        g_MjVisit.ranking = savedRanking;
        MjTableFeeTest::TearDown();
    }
    uint32_t Best() {
        uint32_t v;
        // The record is four bytes at offset 12 of section 32. Copying them avoids reading a
        // uint32_t through a byte pointer.
        std::memcpy(&v, save.Section(32) + 12, 4);
        return v;
    }
    void SetBest(uint32_t v) { std::memcpy(save.Section(32) + 12, &v, 4); }
    int32_t Money() { return save.GetCounterFor(3, GetCurrentProtagonist()); }
    mng_mahjong::CMjRanking ladder;
    mng_mahjong::CMjRanking* savedRanking = nullptr;
};

TEST_F(MjMatchEndTest, ThePlayersGainOverThePlacementBonusRaisesTheCappedRecordAndThePointsArePaidOut) {
    struct Case {
        int32_t missionKind, humanSeat, place, points;
        uint32_t storedBest, best;
        int32_t paid;
    };
    // The gain is the points less the placement bonus: 60000 - 25000 = 35000, and 31000 + 10000 =
    // 41000 in third place. In the seventh case 129,975,000 is below the stored 200,000,000 but
    // above the cap the stored value is read as, so the cap is written. In the last, 49,975,000 is
    // below the cap and the stored value stays as it was.
    const Case cases[] = {
        {219, 0, 1, 60000, 0, 35000, 60000},             // 1st: the bonus of 25,000 is not gain
        {219, 2, 2, 20000, 30000, 30000, 20000},         // below the record: kept
        {219, 1, 4, 0, 0, 15000, 0},                     // 4th: the -15,000 bonus counts as gain
        {219, 0, 1, 20000, 0, 0, 20000},                 // a negative gain never makes a record
        {219, 3, 3, 31000, 41000, 41000, 31000},         // equal to the record: kept
        {233, 0, 1, 150000000, 0, 99999999, 0},          // ranking: the record is capped, no money
        {233, 0, 1, 130000000, 200000000, 99999999, 0},  // a stored value past the cap reads as the cap
        {233, 0, 1, 50000000, 200000000, 200000000, 0},  // ... so a smaller gain leaves it
    };
    for (const Case& c : cases) {
        mission.m_kind = c.missionKind;
        // Money and record are set anew for each case, so the amounts paid do not add up over the
        // loop.
        save.SetCounterFor(3, 30000, GetCurrentProtagonist());
        SetBest(c.storedBest);
        g_MjTable.humanSeat = c.humanSeat;
        int32_t finalPoints[4];
        for (int32_t s = 0; s < 4; ++s) {
            g_MjTable.seatInfo[s].finalRank = s == c.humanSeat ? c.place : 1 + (s + c.place) % 4;
            // The other seats get a different amount, so a record or payment taken from the wrong
            // seat would show.
            finalPoints[s] = s == c.humanSeat ? c.points : 12345;
            // The last hand's copy lacks the final adjustments: it is not what the match end reads.
            g_MjTable.savedPoints[s][0] = 777;
        }
        MjRecordsMatchEnd(finalPoints);
        EXPECT_EQ(Best(), c.best) << c.points;
        EXPECT_EQ(Money(), 30000 + c.paid) << c.points;
    }
}

TEST_F(MjMatchEndTest, TheRankingMissionGivesEachSeatItsNewLadderPlaceAndSavesOnce) {
    mission.m_kind = 233;
    const int32_t characters[4] = {29, 12, 3, 20};
    const int32_t ranks[4] = {2, 4, 1, 3};
    // The protagonist on place 7: window start 5, the match is played for places 5 to 8.
    for (int32_t s = 0; s < 4; ++s) {
        const int32_t from = ladder.PlaceOf(characters[s]);
        // Puts seat 0's character on place 7 and the others on 5, 6 and 8; the extra 1 for seat 3
        // steps over the 7. Swapping keeps each character on the ladder exactly once. The place is
        // looked up anew each round, since an earlier swap may have moved the character.
        std::swap(ladder.entries[from].character, ladder.entries[s == 0 ? 7 : 4 + s + (s >= 3 ? 1 : 0)].character);
    }
    ASSERT_EQ(ladder.WindowStart(0), 5);
    for (int32_t s = 0; s < 4; ++s) {
        g_MjTable.seatInfo[s].character = characters[s];
        g_MjTable.seatInfo[s].finalRank = ranks[s];
    }
    const int32_t finalPoints[4] = {25000, 25000, 25000, 25000};
    MjRecordsMatchEnd(finalPoints);
    // Each protagonist has a ladder block of 60 bytes from offset 68 on, with two bytes for a
    // place and the character in the first.
    const uint8_t* saved = save.Section(32) + 68 + 60 * ladder.protagonistIndex;
    for (int32_t s = 0; s < 4; ++s) {
        // The window starts at 5, so ranks 2, 4, 1, 3 put the seats on places 6, 8, 5 and 7.
        const int32_t place = 5 + ranks[s] - 1;
        EXPECT_EQ(ladder.PlaceOf(characters[s]), place);
        EXPECT_EQ(ladder.entries[place].character, characters[s]) << "entries are kept in place order";
        EXPECT_EQ(saved[2 * place], characters[s]) << "and saved in place order";
    }
    EXPECT_EQ(ladder.entries[ladder.PlaceOf(29)].trend, 1) << "the protagonist moved up from 7 to 6";
    // Character 12 fell from 5 to 8, so trend 3 is a move down, where 1 is a move up.
    EXPECT_EQ(ladder.entries[ladder.PlaceOf(12)].trend, 3);
    EXPECT_EQ(ladder.entries[0].trend, 0) << "places outside the match have no trend";
    // Outside the ranking mission the ladder is not touched.
    mission.m_kind = 219;
    const auto before = ladder.entries[5];
    // Last place would send the protagonist down from 6 if the ladder were updated here, so an
    // unchanged place means something.
    g_MjTable.seatInfo[0].finalRank = 4;
    MjRecordsMatchEnd(finalPoints);
    EXPECT_EQ(ladder.entries[5].character, before.character);
    EXPECT_EQ(ladder.PlaceOf(29), 6);
}

}  // namespace
