/*
 * These tests drive the mahjong wall code through its shared state: the global table g_MjTable and
 * the 15-bit generator g_Random15State. The fixture rebuilds the table and seeds the generator
 * before each test, so picked ids, event counts and dora sums can be worked out by hand. Tests
 * then mark tiles, dead-wall slots or rule options directly, call one or two wall functions, and
 * read the result back from the table and its event ring.
 */
#include "src/minigame/17Mahjong/mj_wall.h"

#include <gtest/gtest.h>

#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

class MjWallTest : public ::testing::Test {
protected:
    void SetUp() override {
        mj_test::FreshTable();
        // Tests that check the generator compute the next state from this seed, so changing it
        // means changing the 1234u in them too.
        g_Random15State = 1234;
    }
    void TearDown() override { g_Random15State = 0; }
    // The four copies of a kind have consecutive ids, so firstId must be a multiple of 4, at most
    // 132.
    static int32_t DoraOfKind(int32_t firstId) {
        int32_t sum = 0;
        for (int32_t c = 0; c < 4; ++c) sum += g_MjTable.tiles[firstId + c].doraValue;
        return sum;
    }
    // Compared with DoraOfKind, this shows that no other kind was marked.
    static int32_t AllDora() {
        int32_t sum = 0;
        for (const MjTile& t : g_MjTable.tiles) sum += t.doraValue;
        return sum;
    }
};

TEST_F(MjWallTest, AnExhaustedWantedKindFallsBackToTheRandomTileAfterOneDraw) {
    for (int32_t c = 0; c < 4; ++c) g_MjTable.tiles[124 + c].place = kMjInHand;  // every white dragon is out
    // One generator step: 1234 * 85 + 127 = 105017, whose low 15 bits are 6713. Halved that is
    // 3356, and 3356 % 132 = 56, so tile 56 is expected.
    const uint32_t expected = (1234u * 85u + 127u) & 0x7FFFu;
    const int32_t id = MjPickWallTile(4, 0);
    EXPECT_EQ(g_Random15State, expected);
    // 132 tiles are free, in id order: below 124 the index is the id, from 124 on it skips the four.
    const int32_t index = int32_t(expected >> 1) % 132;
    EXPECT_EQ(id, index < 124 ? index : index + 4);
}

TEST_F(MjWallTest, AWantedKindIsTakenFirstAndTheGeneratorStillMovesOnce) {
    // Suit 3, number 3 is the kind starting at 108 + 3 * 4 = 120, and its lowest free copy is
    // taken for seat 2. The random step is spent even though its result is not needed, which keeps
    // the generator's sequence independent of whether the wish was met.
    const int32_t id = MjDrawTile(2, 3, 3);
    EXPECT_EQ(id, 120);
    EXPECT_EQ(g_MjTable.tiles[120].place, kMjInHand);
    EXPECT_EQ(g_MjTable.tiles[120].owner, 2);
    EXPECT_EQ(g_Random15State, (1234u * 85u + 127u) & 0x7FFFu);
}

TEST_F(MjWallTest, ADryWallAnswersMinusOneWithoutDrawingAndReservedTilesAreNeverPicked) {
    for (MjTile& t : g_MjTable.tiles) t.place = kMjDiscarded;
    g_MjTable.tiles[77].place = kMjInWall;
    // The one tile still in the wall is reserved, so it must count as absent: the draw fails
    // before the generator moves, and the tile keeps its place and its owner value of 4.
    g_MjTable.tiles[77].reserved = 1;
    EXPECT_EQ(MjDrawTile(0, kMjNoPreferenceSuit, kMjNoPreferenceNumber), -1);
    EXPECT_EQ(g_Random15State, 1234u);
    EXPECT_EQ(g_MjTable.tiles[77].place, kMjInWall);
    EXPECT_EQ(g_MjTable.tiles[77].owner, 4);
}

TEST_F(MjWallTest, TheDeadWallTakesFourteenFreeTilesAndADryWallStopsIt) {
    ASSERT_TRUE(MjSetAsideDeadWall());
    for (int32_t slot = 0; slot < kMjDeadWallSize; ++slot) {
        const int32_t id = g_MjTable.deadWall[slot];
        EXPECT_EQ(g_MjTable.tiles[id].place, kMjInDeadWall);
        // Comparing with the earlier slots proves that the fourteen ids are distinct.
        for (int32_t other = 0; other < slot; ++other) EXPECT_NE(g_MjTable.deadWall[other], id);
    }
    EXPECT_EQ(g_MjTable.eventQueue[0].args[0], 3);
    // Setting aside all fourteen tiles queues a single event, not one per tile.
    EXPECT_EQ(g_MjTable.eventWrite, 1);

    mj_test::FreshTable();
    // Only ids 0 to 9 stay free, ten tiles for fourteen slots, so the call fails and must not
    // queue its event.
    for (int32_t id = 10; id < kMjTileCount; ++id) g_MjTable.tiles[id].place = kMjInHand;
    EXPECT_FALSE(MjSetAsideDeadWall());
    EXPECT_EQ(g_MjTable.eventWrite, 0);
}

TEST_F(MjWallTest, DeadWallWordsNamingNoTileAreIgnored) {
    // Valid ids end at 135. Slot 13 is the last slot, the one whose filling queues the event, so
    // an ignored word shows up as an event count of 0.
    for (int32_t tile : {136, 200, 239, -1}) MjSetDeadWallTile(13, tile);
    EXPECT_EQ(g_MjTable.eventWrite, 0);
    for (const MjTile& t : g_MjTable.tiles) EXPECT_EQ(t.place, kMjInWall);
    MjSetDeadWallTile(13, 135);
    EXPECT_EQ(g_MjTable.tiles[135].place, kMjInDeadWall);
    EXPECT_EQ(g_MjTable.eventWrite, 1);
}

TEST_F(MjWallTest, TheKindAfterAnIndicatorWrapsWithinItsSuit) {
    struct Case {
        int32_t indicator, dora;
    };
    // Ids 32 and 35 are two copies of the same 9 and both lead back to the 1 at id 0. Winds (108
    // to 123) and dragons (124 to 135) wrap separately: 120 goes to 108, and 132 to 124.
    const Case cases[] = {{0, 4}, {32, 0}, {35, 0}, {68, 36}, {104, 72}, {120, 108}, {108, 112}, {132, 124},
                          {124, 128}, {128, 132}};
    for (const Case& c : cases) {
        mj_test::FreshTable();
        MjAddDoraFromIndicator(c.indicator);
        EXPECT_EQ(DoraOfKind(c.dora), 4) << c.indicator;
        EXPECT_EQ(AllDora(), 4) << c.indicator;
    }
}

TEST_F(MjWallTest, KanDoraStopsAfterFourIndicatorsAndTheRevealCommandQueuesTheNextDraw) {
    for (int32_t slot = 0; slot < kMjDeadWallSize; ++slot) g_MjTable.deadWall[slot] = slot * 4;  // 1m, 2m, ...
    MjRevealDoraIndicator();  // the start of the hand: only counts
    EXPECT_EQ(g_MjTable.doraShown, 1);
    EXPECT_EQ(g_MjTable.step, 4);
    EXPECT_EQ(g_MjTable.eventQueue[0].args[0], 5);
    EXPECT_EQ(AllDora(), 0);
    // Each call reads the next even slot. Slots 2, 4, 6 and 8 hold ids 8, 16, 24 and 32, which
    // mark the kinds at 12, 20, 28 and 0, four tiles each.
    for (int32_t kan = 0; kan < 4; ++kan) MjRevealKanDora();
    EXPECT_EQ(g_MjTable.doraShown, 5);
    EXPECT_EQ(AllDora(), 16);  // slots 2, 4, 6, 8
    EXPECT_EQ(DoraOfKind(0), 4);  // slot 8 holds the 9 of characters: its 1 is dora
    // A fifth kan still raises the counter but marks no further kind.
    MjRevealKanDora();
    EXPECT_EQ(g_MjTable.doraShown, 6);
    EXPECT_EQ(AllDora(), 16);
}

TEST_F(MjWallTest, KanDoraNeedsItsRule) {
    g_MjTable.rules.options &= ~kMjRuleKanDora;
    g_MjTable.doraShown = 1;
    MjRevealKanDora();
    EXPECT_EQ(g_MjTable.doraShown, 1);
    EXPECT_EQ(AllDora(), 0);
}

TEST_F(MjWallTest, UraDoraReadsOnlySlotOneWithoutTheKanUraRule) {
    for (int32_t slot = 0; slot < kMjDeadWallSize; ++slot) g_MjTable.deadWall[slot] = 4 * (slot + 18);  // circles
    // Three indicators shown means up to three ura slots. Without the rule only slot 1 counts;
    // with it, slots 1, 3 and 5 do.
    g_MjTable.doraShown = 3;  // two kans
    g_MjTable.seatRound[1].riichiState = 4;
    g_MjTable.rules.options &= ~kMjRuleKanUraDora;
    MjApplyUraDora(1);
    EXPECT_EQ(AllDora(), 4);
    EXPECT_EQ(DoraOfKind(4 * 20), 4);  // slot 1 is the 2 of circles: the 3 is dora

    mj_test::FreshTable();
    for (int32_t slot = 0; slot < kMjDeadWallSize; ++slot) g_MjTable.deadWall[slot] = 4 * (slot + 18);
    g_MjTable.doraShown = 3;
    g_MjTable.seatRound[1].riichiState = 4;
    // Here the option is left as FreshTable sets it, and the expected 12 depends on
    // kMjRuleKanUraDora being on by default.
    MjApplyUraDora(1);
    EXPECT_EQ(AllDora(), 12);  // slots 1, 3, 5

    mj_test::FreshTable();
    // A riichiState of 1 instead of 4 earns the seat no ura dora.
    g_MjTable.seatRound[1].riichiState = 1;
    g_MjTable.doraShown = 1;
    MjApplyUraDora(1);
    EXPECT_EQ(AllDora(), 0);
}

TEST_F(MjWallTest, TheDealTopsHandsUpToThirteenWhileSeventyOneOrMoreRemain) {
    struct Case {
        int32_t wallLeft, hand, draws;
    };
    // After the dead wall 136 - 14 = 122 tiles remain. Three hands of 13 leave 83 for the fourth
    // seat, and its hand leaves 70, so 71 is the lowest count that still means dealing. From 70
    // down a turn draws one tile.
    const Case cases[] = {{122, 0, 13}, {83, 0, 13}, {71, 0, 13}, {71, 13, 0}, {70, 13, 1}, {1, 13, 1}};
    for (const Case& c : cases) {
        g_MjTable.wallLeft = c.wallLeft;
        EXPECT_EQ(MjDrawCountForTurn(c.hand), c.draws) << c.wallLeft;
    }
}

TEST_F(MjWallTest, AFullEventRingRefusesTheWallsCommandsAndEachRefusalIsReported) {
    // Fill the ring until it refuses, so every queued command of the wall below meets a full ring.
    int32_t queued = 0;
    while (MjPushCommand(9, queued, 0)) ++queued;
    ASSERT_GT(queued, 0);
    const int32_t write = g_MjTable.eventWrite;
    struct Case {
        const char* what;
        void (*run)();
    };
    const Case cases[] = {
        {"dead wall", [] { ASSERT_TRUE(MjSetAsideDeadWall()); }},
        {"last dead-wall word", [] { MjSetDeadWallTile(kMjDeadWallSize - 1, 40); }},
        {"dora reveal", [] { MjRevealDoraIndicator(); }},
    };
    for (const Case& c : cases) {
        // The refused push that ended the filling loop may already have been counted, so each case
        // measures the increase rather than a total.
        const int32_t before = g_MjRefusals;
        c.run();
        EXPECT_EQ(g_MjRefusals, before + 1) << c.what;
        EXPECT_EQ(g_MjTable.eventWrite, write) << c.what;
    }
    // What was queued before is all still there.
    for (int32_t i = 0; i < queued; ++i)
        EXPECT_EQ(g_MjTable.eventQueue[(g_MjTable.eventRead + i) % kMjEventCapacity].args[1], i);
}

}  // namespace
