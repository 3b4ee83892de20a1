/*
 * Writes small text tables in memory, loads them through the table fixture and checks what
 * CFileExtra answers about rows and pages. Columns 0 to 2 hold the heading, label and description;
 * pages start at column 3. The suite runs once per byte order, with big() choosing the order the
 * writer uses.
 */
#include "src/file/file_extra.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using zelk_test::bin_text_grid;
using zelk_test::write_bin_table;

class ExtraTable : public table_test::TablesBothOrders {};

TEST_P(ExtraTable, CountsPagesUpToTheFirstEmptyOne) {
    // Row 0 has its gap at the third page, so its count is 2 although p4 still reads back as page
    // 3. Row 1 fills all twelve columns, which gives 12 - 3 = 9 pages.
    std::vector<std::vector<std::string>> rows = {
        {"head", "label", "", "p1", "p2", "", "p4"},
        {"", "", "", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
        {"only a heading"},
    };
    auto t = Load<CFileExtra>(write_bin_table(bin_text_grid(rows, 12), 3, big()), 10u, 0u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetRowCount(), 3u);
    EXPECT_EQ(t->GetPageCount(0), 2u);
    EXPECT_EQ(t->GetPageCount(1), 9u);
    EXPECT_EQ(t->GetPageCount(2), 0u);
    EXPECT_STREQ(t->GetHeading(0), "head");
    EXPECT_STREQ(t->GetLabel(0), "label");
    EXPECT_STREQ(t->GetDescription(0), "");
    EXPECT_STREQ(t->GetPage(0, 3), "p4");
    EXPECT_STREQ(t->GetPage(0, 2), "");
    EXPECT_STREQ(t->GetPage(1, 8), "9");
    EXPECT_STREQ(t->GetPage(1, 9), "");  // past the ninth page

    // A table with a further column after the ninth page: the column is no page.
    const std::vector<std::vector<std::string>> wide = {
        {"", "", "", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}};
    auto w = Load<CFileExtra>(write_bin_table(bin_text_grid(wide, 13), 1, big()), 10u, 0u);
    ASSERT_NE(w->table, nullptr);
    EXPECT_EQ(w->GetPageCount(0), kExtraPages);
    EXPECT_STREQ(w->GetPage(0, kExtraPages), "");
}

TEST_P(ExtraTable, CountsOnlyTheFirstFortyRows) {
    // Each row fills columns 0 to 3, so a counted row has one page; rows 40 to 44 report 0
    // instead.
    std::vector<std::vector<std::string>> rows(45, std::vector<std::string>{"h", "l", "d", "p"});
    auto t = Load<CFileExtra>(write_bin_table(bin_text_grid(rows, 12), 45, big()), 10u, 0u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetPageCount(39), 1u);
    EXPECT_EQ(t->GetPageCount(40), 0u);
    EXPECT_EQ(t->GetPageCount(44), 0u);
    EXPECT_STREQ(t->GetPage(44, 0), "p");  // the texts stay readable
}

TEST_P(ExtraTable, AnswersEmptyWithoutATable) {
    // EXPECT_STREQ tells null from "", so the texts here are real empty strings.
    auto t = LoadMissing<CFileExtra>(10u, 0u);
    EXPECT_EQ(t->GetRowCount(), 0u);
    EXPECT_EQ(t->GetPageCount(0), 0u);
    EXPECT_STREQ(t->GetHeading(0), "");
    EXPECT_STREQ(t->GetPage(0, 0), "");
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ExtraTable, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
