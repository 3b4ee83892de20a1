/*
 * Checks the tile table, the fixed-capacity tile lists, hand-to-discard moves and the rule
 * settings of the mahjong table. The tests share the global g_MjTable, which is prepared again
 * before each one, while hands, melds and plain lists are local values. Tile ids link the groups:
 * lists store them, and the table is indexed by them. Settings go from option bytes to rule bits,
 * and a table reset then turns the red-five bit into dora values.
 */
#include "src/minigame/17Mahjong/mj_table.h"

#include <gtest/gtest.h>

#include "src/minigame/17Mahjong/mj_wall.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

class MjTableTest : public ::testing::Test {
protected:
    // Some tests change rules and tiles in the global table, so without this call their changes
    // would carry over into the next test.
    void SetUp() override { mj_test::FreshTable(); }
    MjTileList list{};
};

TEST_F(MjTableTest, TileIdsNameTheirKindSuitNumberAndAttributes) {
    struct Case {
        int32_t id, suit, number, attr;
    };
    // Ids run four copies per kind and nine kinds per suit for suits 0 to 2, then four kinds in
    // suit 3 and three in suit 4. Id 52 is 36 + 4 * 4, so suit 1, number 4.
    const Case cases[] = {
        {0, 0, 0, 0x243},  {3, 0, 0, 0x243},  {4, 0, 1, 0x45},    {35, 0, 8, 0x243},  {36, 1, 0, 0x283},
        {52, 1, 4, 0x85},  {72, 2, 0, 0x303}, {88, 2, 4, 0x105},  {108, 3, 0, 0x218}, {120, 3, 3, 0x218},
        {124, 4, 0, 0x228}, {132, 4, 2, 0x228}, {135, 4, 2, 0x228},
    };
    for (const Case& c : cases) {
        const MjTile& t = g_MjTable.tiles[c.id];
        EXPECT_EQ(t.suit, c.suit) << c.id;
        EXPECT_EQ(t.number, c.number) << c.id;
        EXPECT_EQ(t.attr, c.attr) << c.id;
        EXPECT_EQ(t.owner, 4) << c.id;
        // Clearing the low two bits gives the first copy of the kind: 135 becomes 132.
        EXPECT_EQ(MjKindToTileId(c.suit, c.number), c.id & ~3) << c.id;
    }
    EXPECT_TRUE(MjSameKind(132, 135));
    // Neighbouring ids can differ in kind: 131 closes the group 128-131 and 132 opens the next.
    EXPECT_FALSE(MjSameKind(131, 132));
}

TEST_F(MjTableTest, ListReadsPastTheCountAnswerTileZeroAndRemovalsPastItDoNothing) {
    for (int32_t id : {40, 12, 7}) MjListPush(&list, id);
    // 0 is also a real tile id, so a caller must check the count to tell a miss from tile 0.
    EXPECT_EQ(MjListAt(&list, 3), 0);
    EXPECT_EQ(MjListAt(&list, -1), 0);
    MjListRemoveAt(&list, 3);
    EXPECT_EQ(list.count, 3);
    MjListInsertAt(&list, -5, 1);   // below 0 counts as 0
    MjListInsertAt(&list, 99, 2);   // past the end appends
    ASSERT_EQ(list.count, 5);
    EXPECT_EQ(MjListAt(&list, 0), 1);
    EXPECT_EQ(MjListLast(&list), 2);
    MjListSort(&list);
    // Before sorting, the two inserts had left 1, 40, 12, 7, 2.
    const int32_t sorted[] = {1, 2, 7, 12, 40};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(MjListAt(&list, i), sorted[i]);
    EXPECT_EQ(MjListCountKind(&list, 5), 1);  // 7 is of the kind of 4-7
    MjListClear(&list);
    EXPECT_EQ(MjListLast(&list), 0);
}

TEST_F(MjTableTest, AFullListRefusesAppendsAndInsertsAndKeepsWhatItHeld) {
    for (int32_t i = 0; i < kMjListCapacity; ++i) ASSERT_EQ(MjListPush(&list, i), i + 1);
    MjTileList before = list;
    EXPECT_EQ(MjListPush(&list, 100), -1);
    EXPECT_FALSE(MjListInsertAt(&list, 0, 100));
    EXPECT_EQ(list.count, kMjListCapacity);
    for (int32_t i = 0; i < kMjListCapacity; ++i) EXPECT_EQ(list.entries[i], before.entries[i]);

    MjSeatTiles seat{};
    for (int32_t i = 0; i < kMjListCapacity; ++i) MjListPush(&seat.melds, i);
    EXPECT_FALSE(MjMeldInsertAt(&seat, 0, 100));
    EXPECT_FALSE(MjMeldPush(&seat, 100, 1));
    // A refused meld push must leave the tile's place as it was, or the table would disagree with
    // the lists.
    EXPECT_EQ(g_MjTable.tiles[100].place, kMjInWall);
}

TEST_F(MjTableTest, EntriesNamingNoTileAreRefused) {
    // 135 is the highest id. 0x200 is refused although its low byte is 0, and the 0x100 flag does
    // not excuse the bad id 140.
    for (int32_t entry : {136, 255, -1, 0x200, 0x100 | 140}) {
        EXPECT_EQ(MjListPush(&list, entry), -1) << entry;
        EXPECT_FALSE(MjListInsertAt(&list, 0, entry)) << entry;
    }
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(MjListPush(&list, 135 | 0x100), 1);  // a tile laid sideways in a river
}

TEST_F(MjTableTest, ADiscardMovesTheHandTileAndAStaleIndexMovesNothing) {
    MjSeatTiles seat{};
    for (int32_t id : {8, 9, 10}) MjListPush(&seat.hand, id);
    EXPECT_TRUE(MjHandToDiscards(&seat, 1, true));
    // Passing true sets 0x100 on the stored entry; MjDiscardAt strips it and gives back the plain
    // id 9.
    EXPECT_EQ(seat.discards.entries[0], 9 | 0x100);
    EXPECT_EQ(MjDiscardAt(&seat, 0), 9);
    EXPECT_EQ(seat.hand.count, 2);
    // Index 2 was valid until the first discard shrank the hand to two tiles.
    EXPECT_FALSE(MjHandToDiscards(&seat, 2, false));
    EXPECT_FALSE(MjHandToDiscards(&seat, 14, false));
    EXPECT_EQ(seat.discards.count, 1);
    EXPECT_EQ(seat.hand.count, 2);
}

TEST_F(MjTableTest, RuleSettingsReadTheirRowAndAnUnknownOptionReadsTheFirst) {
    struct Case {
        uint8_t option;
        int32_t row, value;
    };
    // 0x81 reads like option 1, so the top bit plays no part in the choice.
    const Case cases[] = {
        {0, 0, 8}, {1, 0, 4}, {2, 0, 8}, {0x7F, 0, 8}, {0x81, 0, 4}, {0, 1, 1}, {1, 1, 0}, {5, 1, 1},
        {0, 3, 1}, {1, 3, 0}, {0, 4, 0}, {2, 4, 2}, {3, 4, 0}, {200, 4, 0},
    };
    for (const Case& c : cases) {
        uint8_t options[8] = {};
        options[c.row] = c.option;
        EXPECT_EQ(MjRuleSetting(options, c.row), c.value) << int(c.option) << " row " << c.row;
    }
    uint8_t options[8] = {};
    EXPECT_EQ(MjRuleSetting(options, 5), 0);
    EXPECT_EQ(MjRuleSetting(options, -1), 0);
}

TEST_F(MjTableTest, SettingsRewriteTheOpenAllSimplesAndRedFiveBits) {
    g_MjTable.ruleOptions[1] = 1;
    g_MjTable.ruleOptions[3] = 0;
    g_MjTable.rules.options = kMjDefaultRuleWord;
    MjApplyRuleSettings();
    EXPECT_EQ(g_MjTable.rules.options & kMjRuleOpenTanyao, 0u);
    EXPECT_NE(g_MjTable.rules.options & kMjRuleRedFives, 0u);
    // Option 1 in row 3 reads as 0, so applying again must clear the bit that the first call left
    // set.
    g_MjTable.ruleOptions[3] = 1;
    MjApplyRuleSettings();
    EXPECT_EQ(g_MjTable.rules.options & kMjRuleRedFives, 0u);
}

TEST_F(MjTableTest, WithRedFivesExactlyFourTilesCarryDoraAfterTheReset) {
    g_MjTable.rules.options |= kMjRuleRedFives;
    // The reset has to follow the rule change, because it fills in doraValue from the rule bit.
    MjResetTileTable();
    int32_t dora = 0;
    for (int32_t id = 0; id < kMjTileCount; ++id) {
        dora += g_MjTable.tiles[id].doraValue;
        EXPECT_EQ(MjIsRedFive(id), g_MjTable.tiles[id].doraValue == 1) << id;
    }
    EXPECT_EQ(dora, 4);
    // 88 is 72 + 4 * 4, the first copy of suit 2, number 4; this kind has two red copies, 88 and
    // 89.
    EXPECT_TRUE(MjIsRedFive(88));
    EXPECT_TRUE(MjIsRedFive(89));
    EXPECT_FALSE(MjIsRedFive(90));
    g_MjTable.rules.options &= ~kMjRuleRedFives;
    MjResetTileTable();
    EXPECT_FALSE(MjIsRedFive(16));
    EXPECT_EQ(g_MjTable.tiles[16].doraValue, 0);
}

}  // namespace
