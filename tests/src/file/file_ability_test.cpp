#include "src/file/file_ability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/string_tbl/text_tables.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using table_test::Str;
using zelk_test::bin_conditions;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::BinColumn;
using zelk_test::write_bin_table;

class AbilityTable : public table_test::TablesBothOrders {
protected:
    void SetUp() override {
        TablesBothOrders::SetUp();
        saved_ = ProtagonistNameTexts[1];
        ProtagonistNameTexts[1] = "\x8A\xD6\x96\xE5";  // the table names him in UTF-8
    }
    void TearDown() override {
        ProtagonistNameTexts[1] = saved_;
        TablesBothOrders::TearDown();
    }
    const char* saved_ = nullptr;

    // Columns 0-14 of the rows; column 6 and 7 hold conditions.
    std::string Table(const std::vector<std::vector<std::string>>& rows, std::vector<std::vector<uint32_t>> cond7) {
        std::vector<BinColumn> columns = bin_text_grid(rows, 15);
        cond7.resize(rows.size());
        columns[6] = bin_conditions(std::vector<std::vector<uint32_t>>(rows.size()));
        columns[7] = bin_conditions(cond7);
        return write_bin_table(columns, static_cast<uint32_t>(rows.size()), big());
    }
};

//   0 name    1 head 2 entry 3 cat  4 num           ... 9 level text
const std::vector<std::vector<std::string>> kRows = {
    {"", "h", "A0", "心", "1", "", "", "", "", "lvA0", "t10", "", "", "x"},   // 0 no one: a head for all four
    {"", "", "", "", "", "", "", "", "", "lvA1"},                             // 1 level row of A0
    {"Hodan", "h", "B0", "技", "abc", "", "", "", "", "B0"},                // 2 protagonist 0; no number: 0
    {"", "", "B0x", "", "5"},                                               // 3 numbered 5: list 0 only
    {"", "h", "", "", "3"},                                                 // 4 no entry cell: skipped
    {"関門", "h", "C0", "体", "99999999999"},                               // 5 protagonist 1; overflow
    {"Other", "h", "D0", "", "2", "", "", "", "", "lvD0"},                  // 6 no one again
    {"", "h", "D1"},                                                        // 7
    {"Minegawa", "h", "E0", "極", ""},                                      // 8 protagonist 3
};

TEST_P(AbilityTable, SortsRowsIntoListsAndBlocks) {
    auto t = Load<CFileAbility>(Table(kRows, {{bin_term(2, 5, true)}, {bin_term(1, 0, true)}}), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetRowCount(), 9u);

    struct ListCase {
        int32_t block;
        uint32_t list;
        std::vector<uint32_t> rows;
    };
    const ListCase lists[] = {
        {4, 0, {0, 6}}, {4, 1, {0}}, {4, 2, {6}}, {4, 5, {0}}, {4, 3, {}},  // the rows of no one
        {0, 0, {2, 3}}, {0, 6, {2}}, {0, 1, {}},                           // "abc" lists as 0; 5 in list 0 only
        {1, 0, {}},     {1, 7, {5}},                                        // an overflowing number lists nowhere
        {3, 8, {8}},    {3, 0, {}},                                         // an empty number lists nowhere
        {2, 0, {}},
    };
    for (const ListCase& c : lists) {
        t->SetProtagonist(c.block);
        ASSERT_EQ(t->GetListCount(c.list), c.rows.size()) << c.block << "/" << c.list;
        for (uint32_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(t->GetListRow(c.list, i), c.rows[i]);
        EXPECT_EQ(t->GetListRow(c.list, uint32_t(c.rows.size())), kAbilityListEmpty);
    }

    struct BlockCase {
        uint32_t k;
        std::vector<uint32_t> heads, ends;
    };
    const BlockCase blocks[] = {
        {0, {0, 2, 6, 7}, {2, 5, 7, 8}},  // ended by the next head, by another section, by the next head
        {1, {0, 5, 6, 7}, {2, 6, 7, 8}},
        {2, {0, 6, 7}, {2, 7, 8}},        // no section of his own: only the rows of no one
        {3, {0, 6, 7, 8}, {2, 7, 8, 9}},  // the last block runs to the end of the table
    };
    for (const BlockCase& c : blocks) {
        ASSERT_EQ(t->GetHeadCount(c.k), c.heads.size()) << c.k;
        for (uint32_t n = 0; n < c.heads.size(); ++n) {
            EXPECT_EQ(t->GetHeadRow(c.k, n), c.heads[n]) << c.k << "/" << n;
            EXPECT_EQ(t->GetBlockEnd(c.k, n), c.ends[n]) << c.k << "/" << n;
        }
        EXPECT_EQ(t->GetHeadRow(c.k, uint32_t(c.heads.size())), kAbilityListEmpty);
    }
}

TEST_P(AbilityTable, AnswersCellsByRowAndByList) {
    auto t = Load<CFileAbility>(Table(kRows, {{bin_term(2, 5, true)}, {bin_term(1, 0, true)}}), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(Str(t->GetText2(2)), "B0");
    EXPECT_EQ(t->GetNumber4(3), 5u);
    EXPECT_EQ(t->GetNumber4(2), 0u);   // no digits
    EXPECT_EQ(t->GetNumber4(7), 0u);   // no cell
    EXPECT_EQ(t->HasFlag13(0), 1);
    EXPECT_EQ(t->HasFlag13(2), 0);

    // The level text follows the reached levels: the head's own text until the level row's flag is set.
    EXPECT_EQ(Str(t->GetLevelText(0)), "lvA0");
    t->SetProtagonist(4);
    EXPECT_EQ(Str(t->GetLevelTextAt(5, 0)), "lvA0");
    Flag(1, 0, true);
    EXPECT_EQ(Str(t->GetLevelText(0)), "lvA1");
    EXPECT_EQ(Str(t->GetLevelTextAt(5, 0)), "lvA1");
    EXPECT_EQ(Str(t->GetLevelText(6)), "lvD0");  // the next row opens an entry

    EXPECT_EQ(Str(t->GetText2At(0, 1)), "D0");
    EXPECT_EQ(Str(t->GetText10At(0, 0)), "t10");
    EXPECT_EQ(t->GetNumber4At(0, 1), 2u);
    EXPECT_EQ(t->GetText2At(0, 2), nullptr);  // past the list's count
    EXPECT_EQ(t->GetNumber4At(0, 2), 0u);

    uint32_t group = 99, bit = 99;
    t->GetFlagOf7At(0, 0, &group, &bit);  // row 0: flag (2, 5)
    EXPECT_EQ(group, 2u);
    EXPECT_EQ(bit, 5u);
    t->GetFlagOf7At(0, 1, &group, &bit);  // row 6: an empty condition
    EXPECT_EQ(group, 0u);
    EXPECT_EQ(bit, 0u);
    group = bit = 99;
    t->GetFlagOf7At(0, 2, &group, &bit);  // no such entry: nothing written
    EXPECT_EQ(group, 99u);
    EXPECT_EQ(t->TestCondition7At(0, 0), 0);
    Flag(2, 5, true);
    EXPECT_EQ(t->TestCondition7At(0, 0), 1);

    t->SetProtagonist(9);  // no such block: the lists answer empty
    EXPECT_EQ(t->GetListCount(0), 0u);
    EXPECT_EQ(t->GetText2At(0, 0), nullptr);
}

TEST_P(AbilityTable, ListsHoldAtMost200Rows) {
    std::vector<std::vector<std::string>> rows(205, std::vector<std::string>{"", "", "x", "", "1"});
    auto t = Load<CFileAbility>(Table(rows, {}), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    t->SetProtagonist(4);
    EXPECT_EQ(t->GetListCount(0), kAbilityListRows);
    EXPECT_EQ(t->GetListCount(1), kAbilityListRows);
    EXPECT_EQ(t->GetListRow(0, kAbilityListRows - 1), kAbilityListRows - 1);
}

TEST_P(AbilityTable, AnswersEmptyWithoutATable) {
    auto missing = LoadMissing<CFileAbility>(2u, 1u);
    auto broken = Load<CFileAbility>("not a table", 2u, 1u);
    // One row of cells under a header that claims a million: each walk over the rows would run through
    // rows no byte of the file holds.
    std::vector<BinColumn> oneRow = bin_text_grid({{"", "h", "A0", "心", "1"}}, 15);
    auto unbacked = Load<CFileAbility>(write_bin_table(oneRow, 1000000, big()), 2u, 1u);
    for (CFileAbility* t : {missing.get(), broken.get(), unbacked.get()}) {
        EXPECT_TRUE(t->IsLoaded());
        EXPECT_EQ(t->table, nullptr);
        EXPECT_EQ(t->GetRowCount(), 0u);
        EXPECT_EQ(t->GetListCount(0), 0u);
        EXPECT_EQ(t->GetText2(0), nullptr);
        EXPECT_EQ(t->GetNumber4(0), 0u);
        EXPECT_EQ(t->GetLevelText(0), nullptr);
        EXPECT_EQ(t->GetLevelTextAt(0, 0), nullptr);
        EXPECT_EQ(t->GetHeadCount(0), 0u);
        EXPECT_EQ(t->TestCondition7(0), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, AbilityTable, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
