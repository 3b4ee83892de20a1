/*
 * Checks how completion tables are split into entries or categories, and how progress is counted
 * from their conditions. A CFileComplete is told which columns hold name, condition and text, and
 * opens an entry at each row with a name other than "dummy". The heat table builds no entries and
 * gathers its rows by category instead. Conditions are tested when a getter is called, so raising
 * a flag changes the answers of a table already loaded.
 */
#include "src/file/file_complete.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/file/file_complete_heat.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using table_test::kAlways;
using table_test::Str;
using zelk_test::bin_conditions;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::write_bin_table;

// LoadEntries serves the first two tests, which check the division into entries and then the
// effect of flags on the same eight rows. The other tests build smaller tables of their own.
class CompletionTables : public table_test::TablesBothOrders {
protected:
    // Name, condition, text. Row 0 precedes every entry; entry E1 holds a "dummy" row and a row without text.
    std::unique_ptr<CFileComplete> LoadEntries() {
        // E1 takes rows 1 to 3, since "dummy" opens no entry of its own, E2 takes row 4, and E3
        // opens at row 5.
        auto columns = bin_text_grid({{"", "", "pre"},
                                      {"E1", "", "t1a"},
                                      {"dummy", "", "t1b"},
                                      {"", "", ""},
                                      {"E2", "", "t2"},
                                      {"E3", "", "t3a"},
                                      {"", "", ""},
                                      {"", "", "t3c"}},
                                     3);
        // Rows 0, 1 and 5 hold from the start. Rows 2, 3, 4 and 6 each wait for their own flag, so
        // a test can move one entry on without touching the others.
        columns[1] = bin_conditions({{kAlways},
                                     {kAlways},
                                     {bin_term(1, 0, true)},
                                     {bin_term(1, 1, true)},
                                     {bin_term(1, 2, true)},
                                     {kAlways},
                                     {bin_term(1, 3, true)},
                                     {}});
        // The last three arguments are the name, condition and text columns, in the order of the
        // cells above.
        return Load<CFileComplete>(write_bin_table(columns, 8, big()), 2u, 1u, 0u, 1u, 2u);
    }
};

TEST_P(CompletionTables, EntriesRunToTheNextNamedRowAndTheLastCountsTextRows) {
    auto t = LoadEntries();
    ASSERT_NE(t->table, nullptr);
    ASSERT_EQ(t->GetEntryCount(), 3u);
    struct Case {
        uint32_t first, rows;
        const char* name;
    };
    // Five rows carry a text and no "dummy" name (0, 1, 4, 5, 7): the last entry, opening at row 5, ends there.
    const Case cases[] = {{1, 3, "E1"}, {4, 1, "E2"}, {5, 0, "E3"}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t->GetEntry(i)->first_row, cases[i].first) << i;
        EXPECT_EQ(t->GetEntry(i)->row_count, cases[i].rows) << i;
        EXPECT_EQ(Str(t->GetEntryName(i)), cases[i].name);
    }
    // The total counts entries, not the eight rows of the table.
    EXPECT_EQ(t->GetTotalCount(), 3u);
    EXPECT_EQ(t->GetRowCount(), 8u);
    EXPECT_EQ(t->GetCategoryCount(), 0u);
    EXPECT_EQ(t->GetCategoryName(0), nullptr);
    EXPECT_EQ(Str(t->GetNameCell(2)), "dummy");
    EXPECT_EQ(Str(t->GetTextCell(0)), "pre");
    // Index 3 equals the entry count. The entry and its name are null there, but the text is an
    // empty string.
    EXPECT_EQ(t->GetEntry(3), nullptr);
    EXPECT_EQ(t->GetEntryName(3), nullptr);
    EXPECT_STREQ(t->GetEntryText(3), "");
    EXPECT_FALSE(t->IsEntryOpen(3));
    EXPECT_FALSE(t->IsEntryComplete(3));
}

TEST_P(CompletionTables, TextsAndCompletionFollowTheConditions) {
    auto t = LoadEntries();
    ASSERT_NE(t->table, nullptr);
    // The text comes from the last row of the entry whose condition holds, which is only row 1 so
    // far. An entry is open when its first row holds and complete when its last row does.
    EXPECT_EQ(Str(t->GetEntryText(0)), "t1a");
    EXPECT_TRUE(t->IsEntryOpen(0));
    EXPECT_FALSE(t->IsEntryComplete(0));
    // Null means that the entry has rows but none of them holds. An empty string is the answer for
    // an entry of no rows or an index out of range.
    EXPECT_EQ(t->GetEntryText(1), nullptr);  // no condition holds
    EXPECT_FALSE(t->IsEntryOpen(1));
    EXPECT_EQ(t->GetCompletedCount(), 0u);

    Flag(1, 0, true);
    EXPECT_EQ(Str(t->GetEntryText(0)), "t1b");  // the "dummy" row belongs to the entry above it
    // Row 3 is the last row of E1, so this completes the entry. It also becomes the row that
    // supplies the text, and its text cell is empty.
    Flag(1, 1, true);
    EXPECT_EQ(t->GetEntryText(0), nullptr);  // the last holding row has no text
    EXPECT_TRUE(t->IsEntryComplete(0));
    Flag(1, 2, true);  // an entry of one row tests the same row twice
    EXPECT_TRUE(t->IsEntryOpen(1));
    EXPECT_TRUE(t->IsEntryComplete(1));
    EXPECT_FALSE(t->IsEntryComplete(2));  // an entry of no rows is never complete
    EXPECT_TRUE(t->IsEntryOpen(2));       // but its first row still opens it
    EXPECT_STREQ(t->GetEntryText(2), "");
    // E1 and E2 count. E3 doesn't, although it is open, because it has no rows.
    EXPECT_EQ(t->GetCompletedCount(), 2u);

    // Building again must replace the list. Appending to it would give six entries here.
    t->BuildEntries();  // a page may build again: the same entries
    EXPECT_EQ(t->GetEntryCount(), 3u);
    EXPECT_EQ(t->GetCompletedCount(), 2u);
}

// The last entry's length is the table's count of text rows less its first row: each text-less or "dummy" row,
// before or inside it, shortens it by one; it never goes below zero.
TEST_P(CompletionTables, TheLastEntryIsShortenedByEveryRowWithoutText) {
    struct Case {
        std::vector<std::vector<std::string>> rows;
        uint32_t last_first, last_rows;
        bool open_when_tail_holds;  // whether its text comes from the table's final row
    };
    // The first table has 4 text rows and its last entry starts at 1, so 3 rows reach the final
    // one. The second and third also have 4 countable text rows but start at 2, which leaves rows
    // 2 and 3 and drops the final row 4. The fourth has 2 - 2 = 0 rows.
    const Case cases[] = {
        {{{"E1", "", "a"}, {"E2", "", "b"}, {"", "", "c"}, {"", "", "d"}}, 1, 3, true},
        {{{"E1", "", "a"}, {"", "", ""}, {"E2", "", "b"}, {"", "", "c"}, {"", "", "d"}}, 2, 2, false},
        {{{"E1", "", "a"}, {"dummy", "", "x"}, {"E2", "", "b"}, {"", "", "c"}, {"", "", "d"}}, 2, 2, false},
        {{{"", "", ""}, {"", "", ""}, {"E1", "", "a"}, {"", "", "b"}}, 2, 0, false},
    };
    for (const Case& c : cases) {
        const uint32_t rows = uint32_t(c.rows.size());
        auto columns = bin_text_grid(c.rows, 3);
        // The other rows get empty conditions, which never hold for entries, unlike in a heat
        // table, where an empty condition counts as complete.
        std::vector<std::vector<uint32_t>> conditions(rows);
        conditions[rows - 1] = {bin_term(1, 5, true)};  // only the final row can hold
        columns[1] = bin_conditions(conditions);
        auto t = Load<CFileComplete>(write_bin_table(columns, rows, big()), 2u, 1u, 0u, 1u, 2u);
        const uint32_t last = t->GetEntryCount() - 1;
        ASSERT_NE(t->GetEntry(last), nullptr) << rows;
        EXPECT_EQ(t->GetEntry(last)->first_row, c.last_first) << rows;
        EXPECT_EQ(t->GetEntry(last)->row_count, c.last_rows) << rows;
        // The flag makes the table's final row hold, so the answers below show whether the last
        // entry still reaches that row.
        Flag(1, 5, true);
        EXPECT_EQ(t->IsEntryComplete(last), c.open_when_tail_holds) << rows;
        // Three results are possible: "d" when the final row lies inside the entry, an empty
        // string when the entry has no rows, and otherwise null, which Str shows as "<null>".
        EXPECT_EQ(Str(t->GetEntryText(last)), c.open_when_tail_holds ? "d" : c.last_rows == 0 ? "" : "<null>") << rows;
        // The flag state outlives the table loaded for one case, so it is put down again before
        // the next.
        Flag(1, 5, false);
    }
}

TEST_P(CompletionTables, AConditionColumnOfAnotherTypeNeverHolds) {
    // Column 1 stays a text column here. The entry is still built from its name, but without
    // condition data it is neither open nor complete.
    auto columns = bin_text_grid({{"E1", "c", "t"}}, 3);
    auto t = Load<CFileComplete>(write_bin_table(columns, 1, big()), 2u, 1u, 0u, 1u, 2u);
    ASSERT_EQ(t->GetEntryCount(), 1u);
    EXPECT_EQ(t->GetEntryText(0), nullptr);
    EXPECT_FALSE(t->IsEntryOpen(0));
    EXPECT_FALSE(t->IsEntryComplete(0));
}

TEST_P(CompletionTables, ATableWithoutNamesOrWithoutALoadHasNoEntries) {
    // An empty name and "dummy" both open no entry, so this loaded table must answer the calls
    // below just like one that was never loaded.
    auto columns = bin_text_grid({{"", "", "a"}, {"dummy", "", "b"}}, 3);
    auto unnamed = Load<CFileComplete>(write_bin_table(columns, 2, big()), 2u, 1u, 0u, 1u, 2u);
    auto missing = LoadMissing<CFileComplete>(2u, 1u, 0u, 1u, 2u);
    for (CFileComplete* t : {unnamed.get(), missing.get()}) {
        EXPECT_EQ(t->GetEntryCount(), 0u);
        EXPECT_EQ(t->entries, nullptr);
        EXPECT_EQ(t->GetTotalCount(), 0u);
        EXPECT_EQ(t->GetCompletedCount(), 0u);
        EXPECT_EQ(t->GetEntryName(0), nullptr);
        EXPECT_FALSE(t->IsEntryComplete(0));
    }
    EXPECT_EQ(missing->GetRowCount(), 0u);
}

// Category, item name, condition, description.
std::string HeatTable(bool big) {
    // An empty category cell continues the category above it. "A" therefore owns rows 0 and 1 and,
    // after the "B" row, also rows 3 and 4.
    auto columns = bin_text_grid({{"A", "a1", "", "d1"}, {"", "a2"}, {"B", "b1"}, {"A", "a3"}, {"", "a4"}}, 4);
    // Rows 1 and 3 are complete from the start, through an empty condition and kAlways. Rows 0 and
    // 4 wait for flags (1, 0) and (1, 1), and row 2 for (0, 31), which stays down.
    columns[2] = bin_conditions({{bin_term(1, 0, true)}, {}, {bin_term(0, 31, true)}, {kAlways}, {bin_term(1, 1, true)}});
    return write_bin_table(columns, 5, big);
}

TEST_P(CompletionTables, HeatCategoriesGatherEveryRunThatNamesThem) {
    auto t = Load<CFileCompleteHeat>(HeatTable(big()), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetEntryCount(), 0u);  // a heat table builds no entries
    ASSERT_EQ(t->GetCategoryCount(), 2u);
    EXPECT_STREQ(t->GetCategoryName(0), "A");
    EXPECT_STREQ(t->GetCategoryName(1), "B");
    EXPECT_EQ(t->GetCategoryName(2), nullptr);
    EXPECT_EQ(t->GetCategoryItemCount("A"), 4u);
    EXPECT_EQ(t->GetCategoryItemCount("B"), 1u);
    EXPECT_EQ(t->GetCategoryItemCount("C"), 0u);
    // A null category counts nothing here, whereas the skill and arms tables take null to mean all
    // rows.
    EXPECT_EQ(t->GetCategoryItemCount(nullptr), 0u);
    // The third item of "A" is table row 3: rows 0 and 1 are the first two, and the "B" row at 2
    // is passed over.
    EXPECT_EQ(t->FindCategoryItemRow(2, "A"), 3);
    EXPECT_EQ(t->FindCategoryItemRow(4, "A"), -1);
    EXPECT_EQ(Str(t->GetCategoryItemCell(1, 1, "A")), "a2");
    EXPECT_EQ(Str(t->GetCategoryItemCell(0, 3, "A")), "d1");
    EXPECT_EQ(t->GetCategoryItemCell(5, 1, "A"), nullptr);

    EXPECT_TRUE(t->IsCategoryItemComplete(1, "A"));   // an empty condition counts as complete
    EXPECT_FALSE(t->IsCategoryItemComplete(4, "A"));  // equal to the item count
    EXPECT_FALSE(t->IsCategoryItemComplete(0, "B"));
    EXPECT_EQ(t->GetTotalCount(), 5u);
    // Rows 1 and 3 count at first. The two flags add rows 0 and 4, which makes 4 of 5, and the "B"
    // row remains incomplete.
    EXPECT_EQ(t->GetCompletedCount(), 2u);
    Flag(1, 0, true);
    Flag(1, 1, true);
    EXPECT_EQ(t->GetCompletedCount(), 4u);
    EXPECT_FALSE(t->IsEntryComplete(0));
    EXPECT_EQ(t->GetColumnType(2), kBinColCondition);
}

TEST_P(CompletionTables, HeatCategoryNamesAreBounded) {
    std::vector<std::vector<std::string>> rows;
    // With the long name added below, the table has 35 different categories of one item each, more
    // than there are slots.
    for (int i = 0; i < 34; ++i) rows.push_back({"cat" + std::to_string(i), "item"});
    rows.push_back({std::string(300, 'L'), "long"});
    auto columns = bin_text_grid(rows, 3);
    columns[2] = bin_conditions(std::vector<std::vector<uint32_t>>(rows.size()));
    auto t = Load<CFileCompleteHeat>(write_bin_table(columns, uint32_t(rows.size()), big()), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetCategoryCount(), kCompleteCategorySlots);
    EXPECT_STREQ(t->GetCategoryName(31), "cat31");
    // The last category kept is "cat31". Items whose category found no slot are left out of the
    // total, so it is 32 and not 35.
    EXPECT_EQ(t->GetTotalCount(), 32u);
}

// A name is kept with its terminator in a slot of kCompleteCategoryNameBytes: one byte less is the longest.
TEST_P(CompletionTables, HeatCategoryNamesFillTheirSlotWithTheTerminator) {
    const std::string longest(kCompleteCategoryNameBytes - 1, 'M');
    const std::vector<std::vector<std::string>> rows = {
        {longest, "a"}, {std::string(kCompleteCategoryNameBytes, 'N'), "b"}, {"short", "c"}};
    auto columns = bin_text_grid(rows, 3);
    // One empty condition list per row makes column 2 a condition column without any terms.
    columns[2] = bin_conditions(std::vector<std::vector<uint32_t>>(rows.size()));
    auto t = Load<CFileCompleteHeat>(write_bin_table(columns, uint32_t(rows.size()), big()), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    ASSERT_EQ(t->GetCategoryCount(), 2u);
    EXPECT_EQ(Str(t->GetCategoryName(0)), longest);
    EXPECT_EQ(Str(t->GetCategoryName(1)), "short");
}

TEST_P(CompletionTables, HeatTablesAnswerEmptyWithoutATable) {
    // Loading fails here, so the category list stays empty and the answers must come without
    // reading any row.
    auto t = LoadMissing<CFileCompleteHeat>(2u, 1u);
    EXPECT_EQ(t->GetCategoryCount(), 0u);
    EXPECT_EQ(t->GetCategoryItemCount("A"), 0u);
    EXPECT_EQ(t->FindCategoryItemRow(0, "A"), -1);
    EXPECT_FALSE(t->IsCategoryItemComplete(0, "A"));
    EXPECT_EQ(t->GetTotalCount(), 0u);
    EXPECT_EQ(t->GetCompletedCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, CompletionTables, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
