/*
 * Checks how a hand is split into groups and judged ready, winning or barred from ron. The tests
 * place tiles for seat 1 from a short text notation, run the analysis and read the results from
 * the global table, so what one call leaves in the analysis or the seat's round state is visible
 * to the next. Decomposition has to come before anything that reads tags, counts or further
 * readings. The last tests cover furiten and a river made up of terminals and honours.
 */
#include "src/minigame/17Mahjong/mj_hand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/minigame/17Mahjong/mj_score.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

// Starts each test from a fresh table, because hands, rivers, flags and the analysis are global
// state.
class MjHandTest : public ::testing::Test {
protected:
    void SetUp() override { mj_test::FreshTable(); }
    // Refers to the one analysis on the table, so its contents change with the next decomposition,
    // even for a reference taken earlier.
    static MjHandAnalysis& A() { return g_MjTable.analysis; }
    // The tags of reading r in hand order.
    static std::vector<int32_t> Tags(int32_t r, int32_t n) {
        return std::vector<int32_t>(A().readings[r], A().readings[r] + n);
    }
    static void Decompose(const std::string& hand) {
        mj_test::SetHand(1, hand);
        MjDecomposeStandard(1, &g_MjTable.seatTiles[1]);
    }
};

// 111222333m splits either into three 1-2-3 runs or into three triplets. Reading 0 holds the runs;
// the triplets have to turn up among the further enumerated readings.
TEST_F(MjHandTest, ThreeRunsOfThreeCopiesReadAsSequencesAndTheTripletReadingIsFoundToo) {
    Decompose("111222333m456p77s");
    EXPECT_EQ(A().sequenceCount, 4);
    EXPECT_EQ(A().tripletCount, 0);
    EXPECT_EQ(A().pairCount, 1);
    EXPECT_EQ(A().isolatedCount, 0);
    // Tags 11, 12 and 13 give a tile's place in its sequence, and 3 marks a pair. The three 1m
    // therefore all carry 11, the three 2m 12 and the three 3m 13.
    const std::vector<int32_t> seqTags = {11, 11, 11, 12, 12, 12, 13, 13, 13, 11, 12, 13, 3, 3};
    EXPECT_EQ(Tags(0, 14), seqTags);
    MjEnumerateReadings();
    EXPECT_LE(A().readingCount, 5);
    bool tripletReading = false;
    for (int32_t r = 1; r < A().readingCount; ++r) {
        const std::vector<int32_t> t = Tags(r, 14);
        // Nine tags of 6 mean that 111, 222 and 333m are each read as a triplet.
        if (std::vector<int32_t>(t.begin(), t.begin() + 9) == std::vector<int32_t>(9, 6)) {
            tripletReading = true;
            A().currentReading = r;
            // The counts describe one reading at a time. Applying this one turns four sequences
            // and no triplets into one sequence (456p) and three triplets.
            MjApplyReading(r);
            EXPECT_EQ(A().tripletCount, 3);
            EXPECT_EQ(A().sequenceCount, 1);
            EXPECT_EQ(A().pairCount, 1);
        }
    }
    // Without this flag the test would pass even if no triplet reading were ever listed.
    EXPECT_TRUE(tripletReading);
}

// 112233m445566p77s has the seven pairs shape but also splits into 123m twice, 456p twice and a
// pair, so it is not scored as seven pairs. The second hand has no such split and wins at a
// minimum of 2.
TEST_F(MjHandTest, SevenPairsThatAreTwoDoubleSequencesReadAsFourSequencesAndAPair) {
    Decompose("112233m445566p77s");
    EXPECT_EQ(g_MjEval.sevenPairs, 0);
    EXPECT_EQ(A().sevenPairsShape, 1);
    EXPECT_EQ(A().sequenceCount, 4);
    Decompose("1133m5577p99s1122z");
    EXPECT_EQ(g_MjEval.sevenPairs, 1);
    EXPECT_TRUE(MjTestWinningHand(1, &g_MjTable.seatTiles[1], false, 2, false));
}

TEST_F(MjHandTest, PartialGroupsAreTaggedByTheirShape) {
    struct Case {
        const char* hand;
        std::vector<int32_t> tags;
        int32_t twoSided, edge, gap;
    };
    // Tag 1 marks a two-sided partial, 2 an edge, 4 a gap and 0 a tile left over. 12m is an edge
    // because just a 3m completes it, while 1357m gives two gaps, 13 and 57.
    const Case cases[] = {
        {"12m", {2, 2}, 0, 1, 0},        {"23m", {1, 1}, 1, 0, 0},   {"89m", {2, 2}, 0, 1, 0},
        {"13m", {4, 4}, 0, 0, 1},        {"1357m", {4, 4, 4, 4}, 0, 0, 2},
        {"2356m", {1, 1, 0, 0}, 1, 0, 0},  // one adjacent partial per run
        {"78s", {1, 1}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Decompose(c.hand);
        EXPECT_EQ(Tags(0, int32_t(c.tags.size())), c.tags) << c.hand;
        EXPECT_EQ(A().twoSidedCount, c.twoSided) << c.hand;
        EXPECT_EQ(A().edgeCount, c.edge) << c.hand;
        EXPECT_EQ(A().gapCount, c.gap) << c.hand;
    }
}

TEST_F(MjHandTest, ReadyHandsByShape) {
    struct Case {
        const char* hand;
        bool ready;
    };
    const Case cases[] = {
        {"19m19s19p1234567z", true},   // thirteen different terminals and honours
        {"19m19s19p12345z66z", true},  // eleven different and a pair of a twelfth
        {"29m19s19p1234z566z", false},  // a simple tile
        {"123m456m789m123p5p", true},  // single wait
        {"123m456m789m12p55p", true},  // edge wait
        {"123m456m789m11p55p", true},  // two pairs
        {"1133m5577p99s1122z", true},  // seven pairs shape before the last pair's tile
        {"123m456m789m1p5p9s", false},
        {"123m456m79m14p55p", false},
    };
    for (const Case& c : cases) {
        mj_test::SetHand(1, c.hand);
        // The seven pairs hand is written with all fourteen tiles. Dropping index 13 leaves six
        // pairs and a lone 2z, the hand as it stands before the last draw.
        if (mj_test::Tiles(c.hand).size() == 14) MjListRemoveAt(&g_MjTable.seatTiles[1].hand, 13);
        EXPECT_EQ(MjIsReady(1, &g_MjTable.seatTiles[1]), c.ready) << c.hand;
    }
}

TEST_F(MjHandTest, WaitingOnAnOwnDiscardRefusesRonOutsideRiichiAndSetsFuriten) {
    mj_test::SetHand(1, "123m456m789m123p5p");
    // A tile id is kind * 4 + copy, and circles start at kind 18, so kind 22 is the 5p. The river
    // holds id 91 and the offered tile is id 90: furiten goes by kind, not by the exact tile.
    MjListPush(&g_MjTable.seatTiles[1].discards, 22 * 4 + 3);  // a 5 of circles in the river
    EXPECT_FALSE(MjCanWinOnDiscard(1, 22 * 4 + 2, false, false));
    // The refused call itself records the furiten, so the next call meets a set flag as well as
    // the tile in the river.
    EXPECT_EQ(g_MjTable.seatRound[1].furiten, 1);
    EXPECT_FALSE(MjCanWinOnDiscard(1, 22 * 4 + 2, false, false));

    // The flag left by the calls above must be cleared, since a set flag blocks ron even in
    // riichi. The 5p stays in the river, which shows that riichi state 4 wins despite it.
    g_MjTable.seatRound[1].furiten = 0;
    g_MjTable.seatRound[1].riichiState = 4;
    EXPECT_TRUE(MjCanWinOnDiscard(1, 22 * 4 + 2, false, false));

    g_MjTable.seatRound[1].riichiState = 0;
    g_MjTable.seatTiles[1].discards.count = 0;
    EXPECT_TRUE(MjCanWinOnDiscard(1, 22 * 4 + 2, false, false));
    EXPECT_EQ(g_MjTable.seatRound[1].furiten, 0);
    EXPECT_FALSE(MjCanWinOnDiscard(1, 22 * 4 + 2 - 4, false, false));  // the 4 of circles completes nothing
}

// Both calls judge the same complete hand, and just the last argument differs. The final row lacks
// the 7z and has two pairs, so it fails both ways.
TEST_F(MjHandTest, RobbingAConcealedKongOnlyWinsWithThirteenOrphans) {
    struct Case {
        const char* hand;
        bool plain, robbing;
    };
    const Case cases[] = {
        {"19m19s19p1234567z1m", true, true},
        {"1133m5577p99s1122z", true, false},
        {"123m456m789m123p55p", true, false},
        {"19m19s19p1234z5566z", false, false},  // ten different terminals and honours and two pairs
    };
    for (const Case& c : cases) {
        mj_test::SetHand(1, c.hand);
        EXPECT_EQ(MjTestWinningHand(1, &g_MjTable.seatTiles[1], true, 1, false), c.plain) << c.hand;
        EXPECT_EQ(MjTestWinningHand(1, &g_MjTable.seatTiles[1], true, 1, true), c.robbing) << c.hand;
    }
}

TEST_F(MjHandTest, AHandWithoutYakuIsNotAWinAboveTheMinimumButIsAShape) {
    mj_test::SetHand(1, "234m345p567p55s89s7s");  // an edge wait on a discard: no yaku
    EXPECT_FALSE(MjTestWinningHand(1, &g_MjTable.seatTiles[1], true, 1, false))
        << A().yakuCount << " first row " << A().yaku[0].row;
    // With a minimum of 0 the complete shape is enough: 234m, 345p, 567p, 789s and a pair of 5s.
    EXPECT_TRUE(MjTestWinningHand(1, &g_MjTable.seatTiles[1], true, 0, false));
    g_MjTable.seatRound[1].riichiState = 5;
    EXPECT_FALSE(MjCanWinByDraw(1, true));
}

TEST_F(MjHandTest, ThirteenUnrelatedTilesNeedTheFirstGoAroundAndGapsOfThree) {
    mj_test::SetHand(1, "147m258s369p123z55z");
    // MjIsThirteenUnrelated takes no hand and judges the last analysis, so each new hand has to be
    // decomposed first.
    MjDecomposeStandard(1, &g_MjTable.seatTiles[1]);
    EXPECT_FALSE(MjIsThirteenUnrelated());
    g_MjTable.seatRound[1].firstGoAround = 1;
    EXPECT_TRUE(MjIsThirteenUnrelated());
    // The 4m and 6m are two apart, less than the gap of three that 147m keeps.
    mj_test::SetHand(1, "146m258s369p123z55z");
    MjDecomposeStandard(1, &g_MjTable.seatTiles[1]);
    EXPECT_FALSE(MjIsThirteenUnrelated());
}

TEST_F(MjHandTest, DiscardsAllTerminalsAndHonoursWhileTheyLieInThePond) {
    MjTileList& river = g_MjTable.seatTiles[2].discards;
    EXPECT_TRUE(MjAllDiscardsTerminalOrHonour(2));
    // Ids 0, 35 and 120 are kinds 0, 8 and 30: the 1m, the 9m and a north wind.
    for (int32_t id : {0, 35, 120}) {
        MjListPush(&river, id);
        g_MjTable.tiles[id].place = kMjDiscarded;
    }
    EXPECT_TRUE(MjAllDiscardsTerminalOrHonour(2));
    // A called tile keeps its river entry; just its place changes, and that alone spoils the
    // result.
    g_MjTable.tiles[35].place = kMjInMeld;  // called away
    EXPECT_FALSE(MjAllDiscardsTerminalOrHonour(2));
    g_MjTable.tiles[35].place = kMjDiscarded;
    // Id 4 is a 2m, a simple. The 0x100 bit marks a tile laid sideways and is no part of the id,
    // so the place below is set on tile 4.
    MjListPush(&river, 4 | 0x100);
    g_MjTable.tiles[4].place = kMjDiscarded;
    EXPECT_FALSE(MjAllDiscardsTerminalOrHonour(2));
}

// The river stays empty here, so any refusal comes from the furiten flag alone. Asking for the
// shape does not lift it unless the rule is on too.
TEST_F(MjHandTest, AFuritenSeatMayNotRonEvenInRiichiUnlessTheShapeIsAskedUnderTheRuleThatIgnoresIt) {
    struct Case {
        const char* what;
        int32_t riichiState, furiten;
        bool shapeOnly, ruleIgnoresFuriten;
        bool wins;
    };
    const Case cases[] = {
        {"riichi", 4, 0, false, false, true},
        {"riichi after letting a winning tile pass", 4, 1, false, false, false},
        {"closed hand, furiten", 0, 1, false, false, false},
        {"the shape alone, furiten", 0, 1, true, false, false},
        {"the shape alone under the rule", 0, 1, true, true, true},
    };
    for (const Case& c : cases) {
        mj_test::FreshTable();
        mj_test::SetHand(1, "123m456m789m123p5p");
        g_MjTable.seatRound[1].riichiState = c.riichiState;
        g_MjTable.seatRound[1].furiten = c.furiten;
        // The option is set or cleared for each case, so the result does not depend on the rules a
        // fresh table starts with.
        if (c.ruleIgnoresFuriten) g_MjTable.rules.options |= kMjRuleRonIgnoresFuriten;
        else g_MjTable.rules.options &= ~kMjRuleRonIgnoresFuriten;
        EXPECT_EQ(MjCanWinOnDiscard(1, 22 * 4 + 2, c.shapeOnly, false), c.wins) << c.what;
    }
}

}  // namespace
