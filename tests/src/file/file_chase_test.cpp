/*
 * Runs the chase table readers over small tables built in memory, in both byte orders. Each test
 * lays out its cells as a text grid, puts packed conditions over the columns that need them, and
 * loads the resulting bytes through the fixture. Flag calls then change the state those conditions
 * read, so an expectation depends on the flags raised before it. The last test covers readers that
 * have no table at all.
 */
#include "src/file/file_chase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using table_test::Str;
using zelk_test::bin_conditions;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::write_bin_table;

class ChaseTables : public table_test::TablesBothOrders {
protected:
    std::string Base() {
        // Row 1 fills column 16 but not column 17, and the name parts of row 2 join to 40 + 24 =
        // 64 characters. These rows feed two of the cases in which the joined name comes back
        // empty.
        std::vector<std::vector<std::string>> rows = {
            {"", "追う", "", "", "", "", "", "", "", "", "", "", "opt", "80", "", "", "name_", "tail", "yes"},
            {"", "逃げる", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "only_head", "", ""},
            {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", std::string(40, 'a'), std::string(24, 'b')},
        };
        auto columns = bin_text_grid(rows, 19);
        // This replaces the text column made by the grid. Row 0 waits for flag (1, 0), row 1 for
        // flag (1, 1), and row 2 has no term.
        columns[0] = bin_conditions({{bin_term(1, 0, true)}, {bin_term(1, 1, true)}, {}});
        columns[14] = bin_conditions({{bin_term(2, 0, true)}, {}, {}});
        return write_bin_table(columns, 3, big());
    }
};

TEST_P(ChaseTables, FindsTheActiveChaseAndReadsItsRow) {
    auto t = Load<CFileChaseBase>(Base(), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->FindActiveRow(), kChaseNoRow);  // an empty condition never holds
    Flag(1, 1, true);
    EXPECT_EQ(t->FindActiveRow(), 1);
    // Rows 0 and 1 both hold from here on, and the answer moves from 1 back to 0: the lower row
    // wins.
    Flag(1, 0, true);
    EXPECT_EQ(t->FindActiveRow(), 0);

    EXPECT_EQ(Str(t->GetCell(1, 0)), "追う");
    EXPECT_EQ(Str(t->GetText(12, 0)), "opt");
    EXPECT_EQ(Str(t->GetText(12, 1)), "");
    EXPECT_EQ(t->GetColumn13Number(0), 80u);
    EXPECT_EQ(t->GetColumn13Number(1), 0u);
    EXPECT_EQ(t->HasColumn12(0), 1);
    EXPECT_EQ(t->HasColumn12(1), 0);
    EXPECT_EQ(t->HasColumn18(0), 1);
    EXPECT_EQ(t->TestColumn14(0), 0);
    // The condition is tested on each call, so the same loaded table now answers 1 for row 0. Row
    // 1 has no term in column 14 and stays at 0.
    Flag(2, 0, true);
    EXPECT_EQ(t->TestColumn14(0), 1);
    EXPECT_EQ(t->TestColumn14(1), 0);
    EXPECT_EQ(t->GetColumnType(0), kBinColCondition);

    EXPECT_EQ(Str(t->GetJoinedName(0)), "name_tail");
    EXPECT_EQ(Str(t->GetJoinedName(1)), "");  // not column 16 alone
    EXPECT_EQ(Str(t->GetJoinedName(2)), "");  // 64 bytes with its end: refused, not cut
}

TEST_P(ChaseTables, RowMinusOneAnswersAsAnEmptyCell) {
    auto t = Load<CFileChaseBase>(Base(), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    // With this flag up, column 14 holds for row 0. A 0 for row -1 below therefore can't come from
    // reading row 0 by mistake.
    Flag(2, 0, true);
    EXPECT_EQ(t->GetCell(1, kChaseNoRow), nullptr);
    EXPECT_EQ(Str(t->GetText(1, kChaseNoRow)), "");
    EXPECT_EQ(t->GetColumn13Number(kChaseNoRow), 0u);
    EXPECT_EQ(t->TestColumn14(kChaseNoRow), 0);
    EXPECT_EQ(t->HasColumn12(kChaseNoRow), 0);
    EXPECT_EQ(t->HasColumn18(kChaseNoRow), 0);
    EXPECT_EQ(Str(t->GetJoinedName(kChaseNoRow)), "");
}

TEST_P(ChaseTables, ProjectRowsLoadOnlyUnderAHoldingCondition) {
    std::vector<std::vector<std::string>> rows = {{"", "chase_a_easy.bin"}, {"", "chase_b.bin"}};
    auto columns = bin_text_grid(rows, 2);
    // The term asks for flag (3, 3) to be down, and no flag is raised in this test, so row 0 holds
    // from the start.
    columns[0] = bin_conditions({{bin_term(3, 3, false)}, {}});
    auto t = Load<CFileChaseProjectTable>(write_bin_table(columns, 2, big()), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetRowCount(), 2u);
    EXPECT_EQ(Str(t->GetText(1, 0)), "chase_a_easy.bin");
    // The project table answers null here, where the chase table gives an empty string for the
    // same row.
    EXPECT_EQ(t->GetText(1, kChaseNoRow), nullptr);
    EXPECT_EQ(t->TestCondition(0, 0, 0), 1);
    EXPECT_EQ(t->TestCondition(0, 1, 0), 0);  // empty: the given value
    EXPECT_EQ(t->TestCondition(0, 1, 1), 1);
}

TEST_P(ChaseTables, AnswerEmptyWithoutATable) {
    auto base = LoadMissing<CFileChaseBase>(2u, 1u);
    auto project = LoadMissing<CFileChaseProjectTable>(2u, 1u);
    EXPECT_EQ(base->FindActiveRow(), kChaseNoRow);
    EXPECT_EQ(base->GetCell(1, 0), nullptr);
    EXPECT_EQ(Str(base->GetText(1, 0)), "");
    EXPECT_EQ(base->GetColumn13Number(0), 0u);
    EXPECT_EQ(base->TestColumn14(0), 0);
    EXPECT_EQ(base->HasColumn12(0), 0);
    EXPECT_EQ(Str(base->GetJoinedName(0)), "");
    EXPECT_EQ(base->GetColumnType(0), kBinColNone);
    EXPECT_EQ(project->GetRowCount(), 0u);
    EXPECT_EQ(project->GetText(1, 0), nullptr);
    // The given value 1 isn't passed back here: it stands in for an empty condition, not for a
    // missing table.
    EXPECT_EQ(project->TestCondition(0, 0, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ChaseTables, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
