/*
 * Loads small in-memory tables in both byte orders and checks that cells come back as text or
 * numbers, and that a missing or truncated table stays unready.
 */
#include "src/file/file_tougijyo.h"

#include <gtest/gtest.h>

#include "tests/src/file/table_fixture.h"
#include "tests/support/tougijyo_writer.h"

namespace {

using table_test::Str;
using zelk_test::write_tougijyo;
using zelk_test::write_tougijyo_t;
using zelk_test::write_tougijyo_tag;

class ArenaTables : public table_test::TablesBothOrders {};

TEST_P(ArenaTables, CellsAreTextsAndNumbersWhenPresent) {
    // The writer takes {row, column, text} but the getters take the column first, so {3, 2, "45"}
    // is read back with GetUint(2, 3).
    auto t = Load<CFileTougijyo>(write_tougijyo({{0, 0, "name0"}, {3, 2, "45"}, {64, 27, "placeholder"}, {64, 29, "4000000000"}}, big()), 2u, 0u);
    ASSERT_TRUE(t->IsReady());
    EXPECT_EQ(t->GetRowCount(), 65u);
    EXPECT_EQ(Str(t->GetCell(0, 0)), "name0");
    EXPECT_EQ(Str(t->GetCell(27, kTougijyoPlaceholderRow)), "placeholder");
    // A marker value: it shows whether a failed GetUint leaves the caller's variable alone.
    uint32_t v = 7;
    EXPECT_TRUE(t->GetUint(2, 3, &v));
    EXPECT_EQ(v, 45u);
    // 4000000000 is above the signed 32-bit limit of 2147483647, so the parse must be unsigned.
    EXPECT_TRUE(t->GetUint(29, 64, &v));
    EXPECT_EQ(v, 4000000000u);
    v = 7;
    EXPECT_FALSE(t->GetUint(2, 4, &v));   // absent: untouched
    EXPECT_FALSE(t->GetUint(2, 65, &v));  // past the rows
    EXPECT_FALSE(t->GetUint(30, 3, &v));  // past the columns
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(t->GetCell(0, 1), nullptr);

    auto tag = Load<CFileTougijyoTag>(write_tougijyo_tag({{20, 0, "hidden"}}, big()), 2u, 0u);
    EXPECT_EQ(Str(tag->GetCell(0, kTougijyoTagHiddenRow)), "hidden");
    auto kinds = Load<CFileTougijyoTournament>(write_tougijyo_t({{13, 1, "locked"}, {6, 10, "5000"}}, big()), 2u, 0u);
    EXPECT_EQ(Str(kinds->GetCell(1, kTougijyoLockedKindRow)), "locked");
    EXPECT_TRUE(kinds->GetUint(10, 6, &v));
    EXPECT_EQ(v, 5000u);
}

TEST_P(ArenaTables, AMissingOrBrokenTableIsNeverReady) {
    auto missing = LoadMissing<CFileTougijyo>(2u, 0u);
    EXPECT_FALSE(missing->IsReady());
    EXPECT_EQ(missing->GetCell(0, 0), nullptr);
    std::string bytes = write_tougijyo({{0, 0, "name0"}}, big());
    // Half the bytes keep the start of the file but lose its end, so a plausible beginning is not
    // enough.
    auto cut = Load<CFileTougijyoTournament>(bytes.substr(0, bytes.size() / 2), 2u, 0u);
    EXPECT_FALSE(cut->IsReady());
    uint32_t v = 3;
    EXPECT_FALSE(cut->GetUint(0, 0, &v));
    EXPECT_EQ(v, 3u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ArenaTables, ::testing::Values(true, false));

}  // namespace
