/*
 * Checks how environment names are picked from a table whose rows carry flag conditions. A fixture
 * builds a ten-row table in memory, and the tests then set story flags and query the same loaded
 * object again, so each expectation depends on the flags set before it. Every test runs once per
 * byte order.
 */
#include "src/file/file_environment.h"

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

class EnvironmentTable : public table_test::TablesBothOrders {
protected:
    // Ten rows; rows 5, 8 and 9 hold under flags (1, 5), (1, 8) and (1, 9); row 9 has no weather.
    std::unique_ptr<CFileEnvironment> LoadTen() {
        std::vector<std::vector<std::string>> rows(10);
        for (uint32_t r = 0; r < 10; ++r) rows[r] = {"", "w" + std::to_string(r), "t" + std::to_string(r)};
        rows[9][1] = "";
        auto columns = bin_text_grid(rows, 3);
        // Rows left with an empty condition list never hold, so only 5, 8 and 9 can be switched
        // on.
        std::vector<std::vector<uint32_t>> conditions(10);
        for (uint32_t r : {5u, 8u, 9u}) conditions[r] = {bin_term(1, r, true)};
        // Replaces the blank text cells of column 0, the column FindLastTrueRow is asked to
        // evaluate below.
        columns[0] = bin_conditions(conditions);
        return Load<CFileEnvironment>(write_bin_table(columns, 10, big()), 2u, 1u);
    }
};

TEST_P(EnvironmentTable, TheLastHoldingRowApplies) {
    auto t = LoadTen();
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetWeatherName(), nullptr);  // no row holds
    EXPECT_EQ(t->GetTimeName(), nullptr);
    Flag(1, 5, true);
    EXPECT_EQ(Str(t->GetWeatherName()), "w5");
    EXPECT_EQ(CFileEnvironment::FindLastTrueRow(t->table, 0), 5);
    // Flag (1, 5) stays set, so rows 5 and 9 both hold and the later one wins.
    Flag(1, 9, true);
    EXPECT_EQ(Str(t->GetTimeName()), "t9");
    EXPECT_EQ(Str(t->GetWeatherName()), "w8");  // row 9 has none: row 8's, although row 8 does not hold
    // Both flags are still set here; the missing scenario state alone makes the answers null.
    CScenarioState::s_exists = false;
    EXPECT_EQ(t->GetWeatherName(), nullptr);
    EXPECT_EQ(t->GetTimeName(), nullptr);
}

TEST_P(EnvironmentTable, AnswersNullWithoutATable) {
    // Set so that null can't merely mean that no row holds.
    Flag(1, 5, true);
    auto t = LoadMissing<CFileEnvironment>(2u, 1u);
    EXPECT_EQ(t->GetWeatherName(), nullptr);
    EXPECT_EQ(t->GetTimeName(), nullptr);
    EXPECT_EQ(CFileEnvironment::FindLastTrueRow(t->table, 0), -1);
    EXPECT_EQ(t->GetColumnType(0), kBinColNone);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, EnvironmentTable, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
