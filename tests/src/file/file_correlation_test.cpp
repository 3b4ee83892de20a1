/*
 * Checks the diagram, group and person tables on small tables written in memory, with the cases
 * run once per byte order. A test builds text columns, swaps one for a condition column, loads the
 * result and reads it back through the table class. The diagram also works out from the scenario
 * flags which rows to show. The last case covers all three classes when no table was loaded.
 */
#include "src/file/file_correlation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using table_test::kAlways;
using table_test::Str;
using zelk_test::bin_conditions;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::write_bin_table;

class CorrelationTables : public table_test::TablesBothOrders {};

TEST_P(CorrelationTables, GroupsAndPersonsReadTheirRuns) {
    auto groupColumns = bin_text_grid({{"G1", "", "g1a"}, {"", "", "g1b"}, {"G2", "", ""}}, 3);
    groupColumns[1] = bin_conditions({{kAlways}, {bin_term(1, 0, true)}, {}});
    auto groups = Load<CFileCorrelationGroup>(write_bin_table(groupColumns, 3, big()), 12u, 0u);
    ASSERT_NE(groups->table, nullptr);
    // Only rows with a text in column 0 open a group, so three rows hold two groups. Names are
    // still asked for by row: G2 is the second group but sits at row 2.
    EXPECT_EQ(groups->GetGroupCount(), 2u);
    EXPECT_EQ(groups->GetRowCount(), 3u);
    EXPECT_EQ(Str(groups->GetGroupName(2)), "G2");
    EXPECT_EQ(Str(groups->GetGroupText(1)), "g1b");
    EXPECT_TRUE(groups->IsRowShown(0));
    EXPECT_FALSE(groups->IsRowShown(1));
    EXPECT_FALSE(groups->IsRowShown(2));  // an empty condition never holds
    Flag(1, 0, true);
    EXPECT_TRUE(groups->IsRowShown(1));

    auto personColumns = bin_text_grid({{"S1"},
                                        {"", "P1", "L1", "f1", "", "", "", "", "x", "", "x"},
                                        {"", "", "", "f2", "", "", "T", "D", "", "x"}},
                                       13);
    personColumns[5] = bin_conditions({{}, {kAlways}, {bin_term(1, 1, true)}});
    auto persons = Load<CFileCorrelationPerson>(write_bin_table(personColumns, 3, big()), 12u, 0u);
    ASSERT_NE(persons->table, nullptr);
    EXPECT_EQ(persons->GetSectionCount(), 1u);
    EXPECT_EQ(persons->GetPersonCount(), 1u);
    EXPECT_EQ(Str(persons->GetSectionName(0)), "S1");
    EXPECT_EQ(Str(persons->GetPersonName(1)), "P1");
    EXPECT_EQ(Str(persons->GetListText(1)), "L1");
    EXPECT_EQ(Str(persons->GetFaceName(2)), "f2");
    EXPECT_EQ(Str(persons->GetTitleText(2)), "T");
    EXPECT_EQ(Str(persons->GetDescription(2)), "D");
    EXPECT_TRUE(persons->IsRowShown(1));
    EXPECT_FALSE(persons->IsRowShown(2));
    struct Case {
        uint32_t row, group;
        bool in;
    };
    // Group n is marked by a text in column 8 + n: row 1 has marks in columns 8 and 10, hence
    // groups 0 and 2. Group 7 would be column 15, past the 13 columns, yet the answer is not
    // simply false: it is true for row 1 and false for row 2.
    const Case cases[] = {{1, 0, true}, {1, 1, false}, {1, 2, true}, {1, 7, true}, {2, 1, true}, {2, 7, false}};
    for (const Case& c : cases) EXPECT_EQ(persons->IsInGroup(c.row, c.group), c.in) << c.row << "," << c.group;
}

// Rows: 0 above every block; block 1 is rows 1-3, block 2 rows 4-5, block 3 row 6.
std::string Diagram(bool big) {
    auto columns = bin_text_grid({{"top", "", "", "", "", "", "START_B GOAL_L TURN_3TO1"},
                                  {"", "B1", "→", "c1", "", "", "START_U START_R"},
                                  {"", "", "→", "", "", "", "EXP_LU EXP_RB"},
                                  {"", "", "\x81\xA9", "", "", "", "EXP_RB"},
                                  {"", "B2", "\x81\xA8"},
                                  {"", "", "←", "x"},
                                  {"", "B3"}},
                                 7);
    // Blocks 1 and 2 change with flags (1, 0) and (1, 1); row 6 has an empty condition, so block 3
    // stays hidden. Row 3 is empty too and can appear only as the pair of row 2.
    columns[4] = bin_conditions({{kAlways}, {kAlways}, {bin_term(1, 0, true)}, {}, {bin_term(1, 1, true)}, {}, {}});
    return write_bin_table(columns, 7, big);
}

TEST_P(CorrelationTables, DiagramBlocksShowTheirLastHoldingRowAndItsPair) {
    auto t = Load<CFileCorrelationDiagram>(Diagram(big()), 12u, 0u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetEntryCount(), 1u);  // block 1's first row; its sign is no pair with the "→" below
    EXPECT_EQ(t->GetEntryRow(0), 1);
    EXPECT_EQ(t->GetEntryRow(1), -1);

    Flag(1, 0, true);  // row 2 becomes block 1's active row and pairs with row 3 (empty column 3)
    Flag(1, 1, true);  // block 2 shows row 4; row 5 has a column-3 text, so no pair
    // The flags changed after the load, so the entries must follow the current flags. Three come
    // out: row 2 and its pair row 3 for block 1, then row 4 for block 2.
    ASSERT_EQ(t->GetEntryCount(), 3u);
    EXPECT_EQ(t->GetEntryRow(0), 2);
    EXPECT_EQ(t->GetEntryRow(1), 3);
    EXPECT_EQ(t->GetEntryRow(2), 4);
    EXPECT_EQ(t->GetEntryRow(t->GetEntryCount()), -1);
}

TEST_P(CorrelationTables, DiagramCellsInheritAndKeywordsBecomeFlags) {
    auto t = Load<CFileCorrelationDiagram>(Diagram(big()), 12u, 0u);
    ASSERT_NE(t->table, nullptr);
    // Arguments are column, then row. An empty cell takes a text from above it in its column:
    // column 0 is filled only in row 0, so row 5 reads "top". Column 5 has nothing at row 0, so
    // that answer is null.
    EXPECT_EQ(Str(t->GetInheritedCell(0, 5)), "top");
    EXPECT_EQ(Str(t->GetInheritedCell(3, 3)), "c1");
    EXPECT_EQ(t->GetInheritedCell(5, 0), nullptr);
    EXPECT_EQ(t->GetInheritedCell(0, CFileCorrelationDiagram::kNoRow), nullptr);

    struct Case {
        uint32_t row, flags;
    };
    // Row 0 names three kinds of keyword and gets three bits, 0x10000 + 0x400 + 0x2. In row 2 the
    // second EXP_ keyword adds nothing, though alone in row 3 it gives 0x2000000. Row 4 is empty
    // and gives 0: flags are not inherited from above as cells are.
    const Case cases[] = {{0, 0x10402}, {1, 0x1}, {2, 0x1000000}, {3, 0x2000000}, {4, 0}, {CFileCorrelationDiagram::kNoRow, 0}};
    for (const Case& c : cases) EXPECT_EQ(t->GetConnectorFlags(c.row), c.flags) << c.row;
}

TEST_P(CorrelationTables, AnswerEmptyWithoutATable) {
    auto diagram = LoadMissing<CFileCorrelationDiagram>(12u, 0u);
    auto groups = LoadMissing<CFileCorrelationGroup>(12u, 0u);
    auto persons = LoadMissing<CFileCorrelationPerson>(12u, 0u);
    EXPECT_EQ(diagram->GetEntryCount(), 0u);
    EXPECT_EQ(diagram->GetEntryRow(0), -1);
    EXPECT_EQ(diagram->GetInheritedCell(0, 3), nullptr);
    EXPECT_EQ(diagram->GetConnectorFlags(0), 0u);
    EXPECT_EQ(groups->GetGroupCount(), 0u);
    EXPECT_EQ(groups->GetGroupName(0), nullptr);
    EXPECT_FALSE(groups->IsRowShown(0));
    EXPECT_EQ(persons->GetPersonCount(), 0u);
    EXPECT_FALSE(persons->IsInGroup(0, 0));
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, CorrelationTables, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
