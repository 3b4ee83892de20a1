/*
 * Builds tips tables in memory, in both byte orders, and checks how TipsCatalog groups their rows
 * into categories and filters them by unlock flags. An image goes through BinaryTablePrepare
 * before Build reads it. The flags live in the global CScenarioState and are read at each query,
 * so a test can change the answers of a catalog already built.
 */
#include "src/file/file_tips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/msg/scenario_state.h"
#include "tests/support/bin_table_writer.h"

namespace {

using zelk_test::bin_conditions;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;

constexpr uint32_t kFlagGroup = 6;

// Rows of (category, description, title, detail); the unlock condition of row r is flag (6, r), set or not.
std::string TipsImage(const std::vector<std::vector<std::string>>& rows, bool bigEndian = true) {
    std::vector<std::vector<std::string>> cells;
    std::vector<std::vector<uint32_t>> conditions;
    for (size_t r = 0; r < rows.size(); ++r) {
        // The empty fourth cell only holds the place of column 3, which the condition column
        // replaces below; the detail text has to land in column 4.
        cells.push_back({rows[r][0], rows[r][1], rows[r][2], "", rows[r][3]});
        conditions.push_back({bin_term(kFlagGroup, uint32_t(r), true)});
    }
    auto columns = bin_text_grid(cells, 5);
    columns[3] = bin_conditions(conditions);
    return zelk_test::write_bin_table(columns, uint32_t(rows.size()), bigEndian);
}

class TipsTable : public ::testing::TestWithParam<bool> {
protected:
    // The flags are static and outlive the fixture, so without this a row unlocked by one test
    // would be unlocked in the next.
    void TearDown() override {
        for (int32_t b = 0; b < 32; ++b) CScenarioState::SetFlag(int32_t(kFlagGroup), b, 0);
    }
    // Adds to the rows already unlocked; nothing is locked again before TearDown.
    void Unlock(std::initializer_list<int32_t> rows) {
        for (int32_t r : rows) CScenarioState::SetFlag(int32_t(kFlagGroup), r, 1);
    }
    // The image is a member so that its bytes outlive this call and stay valid while the catalog
    // is queried. A failed ASSERT here leaves only Load, not the test that called it.
    void Load(const std::vector<std::vector<std::string>>& rows) {
        image = TipsImage(rows, GetParam());
        ASSERT_TRUE(BinaryTablePrepare(image.data(), uint32_t(image.size())));
        catalog.Build(image.data(), uint32_t(image.size()));
    }
    std::string image;
    TipsCatalog catalog;
};

TEST_P(TipsTable, RowsGroupIntoCategoriesWhoseUnlockedRowsAreTheirTips) {
    Load({
        {"Battle", "How to fight", "Guard", "Hold to guard"},
        {"", "", "Heat", "Fill the gauge\nthen strike"},
        {"", "", "Throw", "Grab and throw"},
        {"Town", "Getting around", "Taxi", "Call a taxi"},
        {"End", "never listed", "Last", "x"},
    });
    // A row with an empty category belongs to the category above it, so Battle has rows 0 to 2,
    // Town row 3 and End row 4. Only row 1 stays locked.
    Unlock({0, 2, 3, 4});
    EXPECT_EQ(catalog.GetCategoryCount(), 3);
    EXPECT_EQ(catalog.GetListedCount(), 2) << "the last category of the table is never listed";
    EXPECT_STREQ(catalog.GetCategoryName(1), "Town");
    EXPECT_STREQ(catalog.GetCategoryDescription(0), "How to fight");
    ASSERT_EQ(catalog.GetTipCount(0), 2) << "row 1 is locked";
    EXPECT_STREQ(catalog.GetTipTitle(0, 0), "Guard");
    EXPECT_STREQ(catalog.GetTipTitle(0, 1), "Throw");
    // Tip indexes count unlocked rows only: with row 1 locked, tip 1 is row 2. Unlocking row 1
    // below moves it into that place, so an index is not a lasting name for a tip.
    EXPECT_EQ(catalog.GetTipRow(0, 1), 2);
    EXPECT_EQ(catalog.GetTipRow(0, 2), -1);
    Unlock({1});
    EXPECT_STREQ(catalog.GetTipDetail(0, 1), "Fill the gauge\nthen strike") << "conditions are tested when asked";
    EXPECT_EQ(catalog.GetTipRow(5, 0), -1);
    EXPECT_STREQ(catalog.GetCategoryName(-1), "");
}

TEST_P(TipsTable, ACategoryWhoseTipsAreAllLockedHasNoTipAndAnEmptyTableNoCategory) {
    Load({{"Locked", "d", "t", "x"}, {"End", "", "t", "x"}});
    // Of two categories the last is not listed, which leaves 2 - 1 = 1. A category stays listed
    // even when all its tips are locked.
    EXPECT_EQ(catalog.GetListedCount(), 1);
    EXPECT_EQ(catalog.GetTipCount(0), 0);
    TipsCatalog empty;
    empty.Build(nullptr, 0);
    EXPECT_EQ(empty.GetListedCount(), 0);
    std::string none = TipsImage({}, GetParam());
    ASSERT_TRUE(BinaryTablePrepare(none.data(), uint32_t(none.size())));
    empty.Build(none.data(), uint32_t(none.size()));
    EXPECT_EQ(empty.GetListedCount(), 0) << "no category, not minus one";
}

// A header may claim any number of rows: a table whose rows could hold no cells, or that lacks the five
// columns, is refused rather than walked.
TEST_P(TipsTable, ATableClaimingMoreRowsThanBytesOrFewerColumnsIsRefused) {
    auto columns = bin_text_grid({{"A", "d", "t", "", "x"}, {"End", "", "t", "", "x"}}, 5);
    std::string huge = zelk_test::write_bin_table({}, 0x41000000u, GetParam());
    // The claim of 0x41000000 rows may be turned down by either step; if the prepare step accepts
    // it, Build must end with no category.
    if (BinaryTablePrepare(huge.data(), uint32_t(huge.size()))) {
        catalog.Build(huge.data(), uint32_t(huge.size()));
        EXPECT_EQ(catalog.GetCategoryCount(), 0);
    }
    // Drops the detail column. The table is still well formed and passes the prepare step, so it
    // is Build that has to refuse it.
    columns.resize(4);
    std::string narrow = zelk_test::write_bin_table(columns, 2, GetParam());
    ASSERT_TRUE(BinaryTablePrepare(narrow.data(), uint32_t(narrow.size())));
    catalog.Build(narrow.data(), uint32_t(narrow.size()));
    EXPECT_EQ(catalog.GetCategoryCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, TipsTable, ::testing::Bool());

}  // namespace
