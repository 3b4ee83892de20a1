/*
 * Checks how tag-headed CSV text becomes the batting game's pitch types, pitch lists, prizes,
 * billboard items, pin-ups and courses, and how the weighted choice ages its entries. A test
 * builds a small TecTable, wraps it in a SharedTec, and hands that pointer either to a table's
 * Build or to a field of MGBattingTables, which the lookup functions then read. The fixture
 * registers four item names so that ITEM cells resolve to ids. Prize and pin-up lookups also
 * consult the inventory, so the point at which a test calls Hold matters. Random picks are pinned
 * down by setting g_Random15State beforehand.
 */
#include "src/minigame/18BattingCenter/batting_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/file/resource_csv.h"
#include "src/item_inventory.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/batting_tec.h"
#include "tests/support/item_table_texts.h"

using batting_test::SharedTec;
using batting_test::TecTable;

namespace {

// SetUp ties these ids to the names used in ITEM and ITE2 cells, so a cell reading BAT resolves to
// 10. NOSUCH is deliberately left unregistered.
constexpr uint16_t kBat = 10, kGlove = 11, kCap = 12, kBall = 13;

class BattingTables : public ::testing::Test {
protected:
    void SetUp() override {
        items = std::make_unique<zelk_test::ItemTableTexts>();
        items->Item(kBat, "BAT");
        items->Item(kGlove, "GLOVE");
        items->Item(kCap, "CAP");
        items->Item(kBall, "BALL");
    }
    // gtest calls this after the test body's locals are destroyed, so each SharedTec is already
    // gone and a count above 0 is a reference nobody gave back.
    void TearDown() override { EXPECT_EQ(teResourceCSV::LiveCount(), 0) << "a table was not released"; }
    // A failed ASSERT leaves only this helper, not the calling test. Asking for an empty slot each
    // time lets a second held item join the first.
    void Hold(uint16_t item) { ASSERT_NE(AddInventoryItem(0, FindEmptyInventorySlot(0), item, 0, 0, 1, 4), nullptr); }
    std::unique_ptr<zelk_test::ItemTableTexts> items;
};

// The EASY ranges overlap on purpose: 160 lies in the first two rows, 200 in the last two. Ranks
// fall from 3 to 1 as the lower bounds rise.
TecTable ItemRows() {
    return {{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"},
            {{"EASY", "BAT", "", "100", "199", "3"},
             {"EASY", "GLOVE", "CAP", "150", "300", "2"},
             {"EASY", "BALL", "NOSUCH", "200", "400", "1"},
             {"HARD", "CAP", "", "0", "5000", "1"}}};
}

}  // namespace

TEST(BattingTecReader, ReadsCellsByTagAndAnswersEmptyOutsideTheTable) {
    // Packs the awkward cases together: a tag with spaces around it, a CRLF, an empty line, a line
    // of commas only and a row one cell short. The lookups below expect trimmed text, and "slow"
    // as row 1 right after "fast".
    const std::string text = "TYPE, SPE0 ,DTYP\r\n\nfast,140.5,2\n,,\nslow , 90\n";
    teResourceCSV* t = teResourceCSV::AcquireFromText("t/a.tec", text.data(), uint32_t(text.size()));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsLoaded());
    EXPECT_EQ(t->RowCount(), 2) << "blank lines are no rows";
    EXPECT_STREQ(t->GetText("TYPE", 1), "slow");
    EXPECT_FLOAT_EQ(t->GetFloat("SPE0", 0), 140.5f);
    EXPECT_EQ(t->GetInt("DTYP", 0), 2);
    EXPECT_EQ(t->GetInt("DTYP", 1), 0) << "a row shorter than the header";
    EXPECT_EQ(t->FindColumn("NONE"), -1);
    EXPECT_STREQ(t->GetText("NONE", 0), "");
    // Row 2 is one past the last row and row -1 one before the first; both give an empty string,
    // not a null pointer.
    EXPECT_STREQ(t->GetText("TYPE", 2), "");
    EXPECT_STREQ(t->GetText(0, -1), "");
    EXPECT_EQ(t->FindColumn("TYP"), -1) << "tags are four characters";
    const std::string big = "POI0\n99999999999\n-99999999999\n";
    teResourceCSV* n = teResourceCSV::AcquireFromText("t/big.tec", big.data(), uint32_t(big.size()));
    EXPECT_EQ(n->GetInt("POI0", 0), INT32_MAX) << "beyond 32 bits: the nearest 32-bit value";
    EXPECT_EQ(n->GetInt("POI0", 1), INT32_MIN);
    // Released here so that the LiveCount checks below count t/a.tec alone.
    teResourceCSV::Release(n);
    // A second acquisition shares the table; the last release frees it.
    EXPECT_EQ(teResourceCSV::AcquireFromText("t/a.tec", "", 0), t);
    // The second acquisition came with other text but the same name and still got t, so the name
    // decides the match. Two acquisitions need two releases: the count stays 1 after the first and
    // drops to 0 after the second.
    teResourceCSV::Release(t);
    EXPECT_EQ(teResourceCSV::LiveCount(), 1);
    teResourceCSV::Release(t);
    EXPECT_EQ(teResourceCSV::LiveCount(), 0);
}

TEST(BattingPitchTables, TypeTableKeepsItsFirst480RowsAndBoundsNames) {
    TecTable type{{"TYPE", "SPE0", "FORX", "FORY", "DSP0", "DSP1", "DTYP"}, {}};
    const std::string longName(100, 'N');
    // Row i has speed 100 + i, so a speed identifies its row: row 479 must read 579. Row 0 carries
    // the 100-character name and row 1 the display type 7.
    for (int i = 0; i < 485; ++i)
        type.rows.push_back({i == 0 ? longName : "T" + std::to_string(i), std::to_string(100 + i), "0.5", "-1", "90", "110",
                             i == 1 ? "7" : "1"});
    SharedTec tec("t/type.tec", type);
    auto table = std::make_unique<MGBattingPitchTypeTable>();
    EXPECT_FALSE(table->Build(tec.get())) << "dropping rows is reported";
    EXPECT_EQ(table->count, 480);
    EXPECT_EQ(table->dropped, 5);
    // A name is cut to 63 characters and stays terminated.
    EXPECT_EQ(std::string(table->rows[0].name), std::string(63, 'N'));
    EXPECT_FLOAT_EQ(table->rows[479].speed, 579.0f);
    EXPECT_EQ(PitchTypeIndexOfName(*table, "T2"), 2);
    // 0 is also the index of a real row, so the result alone does not tell a failed lookup from a
    // match on row 0.
    EXPECT_EQ(PitchTypeIndexOfName(*table, "T480"), 0) << "a dropped row is not found";
    EXPECT_EQ(ClampDisplayType(*table, 1), 0) << "display type 7 shows as 0";
    EXPECT_EQ(ClampDisplayType(*table, 2), 1);
}

TEST(BattingPitchTables, DisplayTypesOutsideZeroToTwoShowAs0AndAnIndexOutsideTheTableReadsRow0) {
    const struct {
        const char* stored;
        int32_t shown;
    } cases[] = {{"-1", 0}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", 0}};
    TecTable type{{"TYPE", "SPE0", "FORX", "FORY", "DSP0", "DSP1", "DTYP"}, {}};
    for (const auto& c : cases) type.rows.push_back({std::string("T") + c.stored, "120", "0", "0", "90", "110", c.stored});
    SharedTec tec("t/type.tec", type);
    auto table = std::make_unique<MGBattingPitchTypeTable>();
    ASSERT_TRUE(table->Build(tec.get()));
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(ClampDisplayType(*table, i), cases[i].shown) << cases[i].stored;
    // Addresses are compared, not contents, since unfilled rows could look alike.
    for (int32_t index : {-1, kPitchTypeRows, kPitchTypeRows + 1})
        EXPECT_EQ(&PitchTypeRow(*table, index), &table->rows[0]) << index;
    // The bound is the table's capacity, not its count: only five rows are filled, yet the last
    // slot still answers as itself.
    EXPECT_EQ(&PitchTypeRow(*table, kPitchTypeRows - 1), &table->rows[kPitchTypeRows - 1]);
}

TEST(BattingPitchTables, EachCourseKeepsItsFirst80PitchesAndUnknownNamesCountAsEasyAndType0) {
    TecTable type{{"TYPE", "SPE0"}, {{"STRAIGHT", "120"}, {"CURVE", "100"}}};
    TecTable pitch{{"CAUS", "TYPE"}, {}};
    // Even rows are STRAIGHT (type 0) and odd rows CURVE (type 1), so entry 1 of the hard list
    // must be 1. Of these 85 rows five do not fit.
    for (int i = 0; i < 85; ++i) pitch.rows.push_back({"HARD", i % 2 ? "CURVE" : "STRAIGHT"});
    pitch.rows.push_back({"MYSTERY", "CURVE"});
    pitch.rows.push_back({"RANKING", "NOSUCH"});
    SharedTec typeTec("t/type.tec", type), pitchTec("t/pitch.tec", pitch);
    auto types = std::make_unique<MGBattingPitchTypeTable>();
    // The types must be built first, because the lists store type indices looked up by name in
    // this table.
    types->Build(typeTec.get());
    MGBattingPitchLists lists;
    EXPECT_FALSE(lists.Build(pitchTec.get(), *types));
    EXPECT_EQ(lists.count[kBattingHard], 80);
    EXPECT_EQ(lists.entries[kBattingHard][1], 1);
    // No row names the easy course; its single entry is the MYSTERY row, which keeps its own type,
    // CURVE.
    EXPECT_EQ(lists.count[kBattingEasy], 1);
    EXPECT_EQ(lists.entries[kBattingEasy][0], 1);
    EXPECT_EQ(lists.count[kBattingRanking], 1);
    EXPECT_EQ(lists.entries[kBattingRanking][0], 0);
    EXPECT_EQ(lists.count[kBattingKing], 0);
}

TEST_F(BattingTables, PrizeForScoreTakesRowsWhoseBoundsHoldTheScoreAndSwapsAHeldPrizeForItsAlternative) {
    SharedTec tec("t/item.tec", ItemRows());
    MGBattingTables t;
    t.battingItem = tec.get();
    struct Case {
        int kind, score, n, item;
    };
    // Both bounds are inclusive and n counts the matching rows in table order. Score 199 lies in
    // 100-199 and 150-300, so n 0 gives the bat and n 1 the glove. Score 200 has left the first
    // row and entered 200-400, so the glove moves up to n 0, the ball is n 1 and n 2 finds
    // nothing.
    const Case cases[] = {
        {0, 99, 0, kItemIdNone}, {0, 100, 0, kBat},  {0, 199, 0, kBat},         {0, 199, 1, kGlove},
        {0, 200, 0, kGlove},     {0, 200, 1, kBall}, {0, 200, 2, kItemIdNone},  {0, 400, 0, kBall},
        {2, 5000, 0, kCap},      {3, 5000, 0, kItemIdNone},
    };
    for (const Case& c : cases) EXPECT_EQ(PrizeForScore(t, c.kind, c.score, c.n), c.item) << c.kind << " " << c.score << " " << c.n;
    // Held only after the cases above, which expect the plain prizes. The glove's row names CAP as
    // its alternative, the ball's row the unregistered NOSUCH.
    Hold(kGlove);
    EXPECT_EQ(PrizeForScore(t, 0, 200, 0), kCap) << "held prize with a known alternative";
    Hold(kBall);
    EXPECT_EQ(PrizeForScore(t, 0, 200, 1), kBall) << "an unknown alternative keeps the prize";
    EXPECT_EQ(RankForScore(t, 0, 99), 4);
    // 160 lies in the rows ranked 3 and 2, and 3 wins; 99 reaches no row and gets 4.
    EXPECT_EQ(RankForScore(t, 0, 160), 3) << "the largest rank among the rows reached";
    // 200 is the lower bound of the last EASY row, the highest of the three. Course 4 has no rows
    // and gives 0.
    EXPECT_EQ(TopThreshold(t, 0), 200);
    EXPECT_EQ(TopThreshold(t, 4), 0);
    MGBattingTables none;
    EXPECT_EQ(PrizeForScore(none, 0, 150, 0), kItemIdNone);
    EXPECT_EQ(TopThreshold(none, 0), kItemIdNone);
    EXPECT_EQ(RankForScore(none, 0, 150), 4);
}

TEST_F(BattingTables, ThePrizeListStopsAt18) {
    TecTable rows{{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {}};
    for (int i = 0; i < 20; ++i) rows.rows.push_back({"NORMAL", "BAT", "", "0", "10", "1"});
    SharedTec tec("t/item.tec", rows);
    MGBattingTables t;
    t.battingItem = tec.get();
    MGBattingPrizeList list;
    // Score 5 lies within 0 to 10 in all 20 rows, so 20 prizes compete for 18 entries. Equal items
    // are not merged.
    AddCoursePrizes(list, t, 1, 5);
    EXPECT_EQ(list.count, 18u);
    EXPECT_FALSE(AddPrize(list, kCap, 1)) << "the 19th prize is dropped";
    // The refused cap must not have overwritten the last entry.
    EXPECT_EQ(list.entries[17].item, kBat);
}

TEST_F(BattingTables, BillboardPrizeWithoutRowsIsNoItemAndDrawsNothing) {
    SharedTec empty("t/board.tec", TecTable{{"ITEM"}, {}});
    MGBattingTables t;
    t.billboardItem = empty.get();
    // 77 is a marker value: finding it unchanged shows that no random number was used up when
    // there are no rows.
    g_Random15State = 77;
    EXPECT_EQ(RandomBillboardItem(t), kItemIdNone);
    EXPECT_EQ(g_Random15State, 77u);
    SharedTec two("t/board2.tec", TecTable{{"ITEM"}, {{"BAT"}, {"CAP"}}});
    t.billboardItem = two.get();
    g_Random15State = 0;  // the next draw is 127: row 1
    // The step (state * 85 + 127) & 0x7FFF turns 0 into 127, and 127 % 2 is 1, the CAP row.
    EXPECT_EQ(RandomBillboardItem(t), kCap);
}

TEST_F(BattingTables, PinupAreasPicturesAndTheRingOrder) {
    TecTable pin{{"IMAG", "ITEM", "AT0X", "AT0Y", "AT0R", "AT1X", "AT1Y", "AT1R", "AT2X", "AT2Y", "AT2R"}, {}};
    // The count stops at the first radius of 0, so this row has no areas even though its second
    // radius is 0.3. The next row stops at its third radius and has two.
    pin.rows.push_back({"p0", "BAT", "0.1", "0.2", "0", "0.5", "0.5", "0.3", "0", "0", "0.1"});
    pin.rows.push_back({"p1", "CAP", "0.1", "0.2", "0.25", "0.5", "0.5", "0.3", "0", "0", "0"});
    pin.rows.push_back({std::string(200, 'x'), "GLOVE", "0", "0", "1", "0", "0", "1", "0", "0", "1"});
    for (int i = 3; i < 20; ++i) pin.rows.push_back({"p" + std::to_string(i), "BALL", "0", "0", "1"});
    SharedTec tec("t/pinup.tec", pin);
    MGBattingTables t;
    t.pinup = tec.get();
    EXPECT_EQ(PinupAreaCount(t, 0), 0) << "a first radius of 0 means no areas";
    EXPECT_EQ(PinupAreaCount(t, 1), 2);
    EXPECT_EQ(PinupAreaCount(t, 2), 3);
    MGBattingPinupArea area;
    PinupArea(area, t, 1, 0);
    EXPECT_FLOAT_EQ(area.radius, 0.25f);
    EXPECT_FLOAT_EQ(area.centre.y, 0.2f);
    char path[kPinupPathBytes];
    ASSERT_TRUE(PinupPicturePath(t, 1, path, sizeof path));
    EXPECT_STREQ(path, "data/minigame/batting/picture/p1.dds");
    EXPECT_FALSE(PinupPicturePath(t, 2, path, sizeof path)) << "an over-long name fails its picture";
    // A failure empties the buffer, so the p1 path written by the previous call does not linger.
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(PinupPicturePath(t, 40, path, sizeof path));
    // "data/minigame/batting/picture/p1.dds" is 36 characters: it needs 37 bytes with its terminator.
    const struct {
        uint32_t bytes;
        bool fits;
    } room[] = {{37, true}, {36, false}, {35, false}};
    for (const auto& r : room) {
        EXPECT_EQ(PinupPicturePath(t, 1, path, r.bytes), r.fits) << r.bytes;
        EXPECT_STREQ(path, r.fits ? "data/minigame/batting/picture/p1.dds" : "") << r.bytes;
    }

    // Must precede PinupOrder, which looks at the inventory while it sorts the rows.
    Hold(kCap);
    MGBattingPinupRing ring;
    PinupOrder(ring, t, 19);
    EXPECT_EQ(ring.count, 16) << "20 pin-ups fill a ring of 16";
    EXPECT_EQ(ring.index, 0);
    EXPECT_EQ(ring.rows[0], 19);
    EXPECT_EQ(ring.rows[1], 0);
    EXPECT_EQ(ring.rows[2], 2) << "the held pin-up 1 goes behind";
    int32_t done[kPinupRingCapacity] = {};
    // The flags go by ring position, not table row: positions 0 and 1 hold rows 19 and 0, hence
    // the ball and then the bat. Read as table rows they would give the bat and the cap.
    done[0] = done[1] = 1;
    MGBattingPrizeList list;
    AddPinupPrizes(done, ring, list, t);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.entries[0].item, kBall);
    EXPECT_EQ(list.entries[1].item, kBat);
    EXPECT_EQ(list.entries[1].kind, 2);
}

TEST(BattingPinupRing, ARingNeverBuiltOrEmptyIsNeverDividedBy) {
    MGBattingPinupRing ring;  // count and index -1 as the game makes it
    EXPECT_EQ(ring.Current(), -1);
    EXPECT_EQ(ring.Next(), -1);
    ring.Advance();
    EXPECT_EQ(ring.index, -1);
    MGBattingTables none;
    PinupOrder(ring, none, 5);
    EXPECT_EQ(ring.count, 0);
    EXPECT_EQ(ring.Current(), -1);
    ring.Advance();
    // Filled by hand with the index on the last of three entries. Advance marks the position it
    // leaves, 2, as done and wraps to 0, where row 7 waits.
    ring.count = 3;
    ring.index = 2;
    ring.rows[0] = 7;
    ring.rows[2] = 9;
    ring.Advance();
    EXPECT_EQ(ring.done[2], 1);
    EXPECT_EQ(ring.Current(), 7) << "the index wraps";
}

TEST(BattingAntiRepeat, ZeroWeightsAnswer0AndTheChosenEntryAgesBackTo1) {
    // Each entry is enabled flag, weight and age. The third has a weight but is disabled, so the
    // enabled weights add up to 0.
    MGBattingChoice entries[3] = {{1, 0.0f, 5}, {1, 0.0f, 2}, {0, 3.0f, 1}};
    MGBattingChoiceTable table{3, entries};
    g_Random15State = 5;
    EXPECT_EQ(PickAntiRepeat(table), 0);
    EXPECT_EQ(entries[0].age, 5);
    EXPECT_EQ(g_Random15State, 5u) << "no draw";
    // Entry 1 now holds all the enabled weight, so it is chosen whatever number is drawn. The
    // other ages go from 5 to 6 and from 1 to 2.
    entries[1].weight = 1.0f;
    EXPECT_EQ(PickAntiRepeat(table), 1);
    EXPECT_EQ(entries[0].age, 6);
    EXPECT_EQ(entries[1].age, 1);
    EXPECT_EQ(entries[2].age, 2) << "disabled entries age too";
    EnableAll(table);
    EXPECT_EQ(entries[2].enabled, 1);
    DisableAll(table);
    // Here 0 is the fallback and not a choice, as entry 0 is disabled too.
    EXPECT_EQ(PickAntiRepeat(table), 0);
}

TEST(BattingCourses, NamesGroupsAndLookups) {
    EXPECT_STREQ(CourseName(3), "UHARD");
    EXPECT_EQ(CourseIndexOfName("BKING"), 4);
    // The comparison is case-sensitive, and an unknown name gives 0, the easy course.
    EXPECT_EQ(CourseIndexOfName("bking"), 0);
    EXPECT_EQ(CourseGroup(1), 0);
    EXPECT_EQ(CourseGroup(3), 1);
    EXPECT_EQ(CourseGroup(5), 2);
}
