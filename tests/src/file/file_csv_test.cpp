/*
 * Checks the binary table reader: a table is prepared once in its own buffer, then cells, numbers,
 * pairs, conditions and stage ids are read from it by column and row. Preparing validates the
 * layout and puts the numbers in host order; the readers answer a fixed miss value for what is
 * absent or of another type. The BinaryTable cases run for both byte orders, and the last case
 * reads a table through a file loader.
 */
#include "src/file/file_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/file/file_plain.h"
#include "src/mission/scenario_state.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using zelk_test::bin_conditions;
using zelk_test::bin_ints;
using zelk_test::bin_keyed;
using zelk_test::bin_pairs;
using zelk_test::bin_pooled;
using zelk_test::bin_term;
using zelk_test::bin_text;
using zelk_test::BinColumn;
using zelk_test::write_bin_table;

// Every case runs on a big-endian file (as shipped) and on one already in host order.
class BinaryTable : public ::testing::TestWithParam<bool> {
protected:
    // Keeps the table in the bytes member, because preparing works in place and the returned
    // pointer points into it. The pointer is good until bytes changes, so a second call in one
    // test would end the first table. Null means the table was refused.
    void* Prepare(const std::vector<BinColumn>& columns, uint32_t rows) {
        bytes = write_bin_table(columns, rows, GetParam());
        return BinaryTablePrepare(bytes.data(), static_cast<uint32_t>(bytes.size())) ? bytes.data() : nullptr;
    }
    // Maps null to a marker text so that a missing cell can be compared and printed; building a
    // std::string from null would be undefined.
    static std::string Cell(const void* t, uint32_t c, uint32_t r) {
        const char* s = BinaryTableGetCell(t, c, r);
        return s != nullptr ? s : "<null>";
    }
    std::string bytes;
};

TEST_P(BinaryTable, ReadsTextPooledAndKeyedColumns) {
    void* t = Prepare({bin_text({"zero", "", "two"}), bin_pooled({"A", "B"}, {1, 0, 1}), bin_keyed({{0, "k0"}, {2, "k2"}}),
                       bin_text({"x", "y", "z"}, 3), bin_pooled({"P", "Q"}, {0, 1, 0}, 4), bin_keyed({{1, "one"}}, 5)},
                      3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(BinaryTableRowCount(t), 3u);
    EXPECT_EQ(BinaryTableColumnCount(t), 6u);
    struct Case {
        uint32_t column, row;
        const char* want;
    };
    // The last argument of the column builders sets the type, so columns 3 to 5 carry types 3 to
    // 5. A pooled cell stores an index into its pool: row 0 of column 1 stores 1 and reads "B".
    const Case cases[] = {
        {0, 0, "zero"}, {0, 1, "<null>"}, {0, 2, "two"}, {0, 3, "<null>"},  // an empty text is no value
        {1, 0, "B"},    {1, 1, "A"},      {1, 2, "B"},                        // pooled
        {2, 0, "k0"},   {2, 1, "<null>"}, {2, 2, "k2"},                       // keyed
        {3, 1, "y"},    {4, 1, "Q"},      {5, 1, "one"}, {5, 0, "<null>"},   // 3, 4, 5 read as 0, 1, 2
        {6, 0, "<null>"},                                                     // no such column
    };
    for (const Case& c : cases) EXPECT_EQ(Cell(t, c.column, c.row), c.want) << c.column << "," << c.row;
    EXPECT_EQ(BinaryTableGetCell(nullptr, 0, 0), nullptr);
}

TEST_P(BinaryTable, KeyedTextAnswersOnlyItsRows) {
    void* t = Prepare({bin_keyed({{2, "two"}, {5, "five"}})}, 7);
    ASSERT_NE(t, nullptr);
    // Rows before, between and after the two keys must all miss, so a search may not settle for
    // the nearest key.
    for (uint32_t row : {0u, 1u, 3u, 4u, 6u}) EXPECT_EQ(BinaryTableGetCell(t, 0, row), nullptr) << row;
    EXPECT_EQ(Cell(t, 0, 2), "two");
    EXPECT_EQ(Cell(t, 0, 5), "five");
}

TEST_P(BinaryTable, ReadsIntegersAndPairsAndAnswersEmptyForOtherTypes) {
    void* t = Prepare({bin_ints({7, -1, 0x12345678}), bin_pairs({{1, 2}, {0xFFFF, 0x8000}, {3, 4}}), bin_text({"a", "b", "c"})},
                      3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(BinaryTableGetInt(t, 0, 0), 7);
    // A stored -1 reads the same as a miss, so a caller cannot tell them apart by the value.
    EXPECT_EQ(BinaryTableGetInt(t, 0, 1), -1);
    EXPECT_EQ(BinaryTableGetInt(t, 0, 2), 0x12345678);
    EXPECT_EQ(BinaryTableGetInt(t, 2, 0), -1);  // a text column
    EXPECT_EQ(BinaryTableGetInt(t, 0, 3), -1);  // past the rows
    // Both outputs start at 9 to show that a failed read leaves them as they were.
    uint16_t hi = 9, lo = 9;
    BinaryTableGetPair(t, 1, 1, &hi, &lo);
    EXPECT_EQ(hi, 0xFFFF);
    EXPECT_EQ(lo, 0x8000);
    hi = lo = 9;
    BinaryTableGetPair(t, 2, 0, &hi, &lo);
    EXPECT_EQ(hi, 9);
    EXPECT_EQ(lo, 9);
    EXPECT_EQ(BinaryTableGetCell(t, 0, 0), nullptr);
    EXPECT_EQ(BinaryTableColumnType(t, 1), 9u);
    EXPECT_EQ(BinaryTableColumnType(t, 3), kBinColNone);
}

TEST_P(BinaryTable, TestsConditionsLeftToRight) {
    CScenarioState::SetFlag(3, 1, true);   // X
    CScenarioState::SetFlag(4, 2, false);  // Y clear
    CScenarioState::SetFlag(5, 0, false);  // Z clear
    // Terms are joined from the left: row 1 is true and true, row 3 is true and false. A term also
    // states the value it wants, so bin_term(4, 2, false) holds while Y is clear.
    void* t = Prepare({bin_conditions({
                          {},                                                        // empty
                          {bin_term(3, 1, true), kBinCondAnd, bin_term(4, 2, false)},  // X and not Y
                          {bin_term(5, 0, true), kBinCondOr, bin_term(3, 1, true)},    // Z or X
                          {bin_term(3, 1, true), kBinCondAnd, bin_term(5, 0, true)},   // X and Z
                          {bin_term(5, 0, true), 12345, bin_term(3, 1, true)},         // unknown operator skips X
                      }),
                       bin_text({"t", "t", "t", "t", "t"})},
                      5);
    ASSERT_NE(t, nullptr);
    // The default 77 comes back here for an empty list; a wrong column or a null table below gives
    // 0 instead.
    EXPECT_EQ(BinaryTableTestCondition(t, 0, 0, 77), 77);
    EXPECT_EQ(BinaryTableTestCondition(t, 0, 1, 77), 1);
    EXPECT_EQ(BinaryTableTestCondition(t, 0, 2, 77), 1);
    EXPECT_EQ(BinaryTableTestCondition(t, 0, 3, 77), 0);
    EXPECT_EQ(BinaryTableTestCondition(t, 0, 4, 77), 0);
    CScenarioState::SetFlag(4, 2, true);
    EXPECT_EQ(BinaryTableTestCondition(t, 0, 1, 77), 0);
    EXPECT_EQ(BinaryTableTestCondition(t, 1, 0, 77), 0);  // not a condition column
    EXPECT_EQ(BinaryTableTestCondition(nullptr, 0, 0, 77), 0);
    // The flags are static and outlive the test, so they are cleared for the cases that follow.
    CScenarioState::SetFlag(3, 1, false);
    CScenarioState::SetFlag(4, 2, false);
}

TEST_P(BinaryTable, FindsStageIds) {
    // The STID_ prefix and the exact case both matter: "TE_0020" misses while "STID_TE_0020" gives
    // 151.
    void* t = Prepare({bin_text({"STID_ST_HAZURO", "STID_NOPE", "", "stid_st_hazuro", "STID_MG_GRAPPO_02", "TE_0020",
                                 "STID_TE_0020", "STID_ST_CONV"},
                                kBinColStageId),
                       bin_text({"STID_ST_HAZURO"})},
                      8);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(BinaryTableGetStageIndex(t, 0, 0), 0);
    EXPECT_EQ(BinaryTableGetStageIndex(t, 0, 1), -1);
    EXPECT_EQ(BinaryTableGetStageIndex(t, 0, 2), -1);
    EXPECT_EQ(BinaryTableGetStageIndex(t, 0, 3), -1);  // compared with case
    EXPECT_EQ(BinaryTableGetStageIndex(t, 0, 4), 130);
    EXPECT_EQ(BinaryTableGetStageIndex(t, 0, 5), -1);
    EXPECT_EQ(BinaryTableGetStageIndex(t, 0, 6), 151);
    EXPECT_EQ(BinaryTableGetStageIndex(t, 0, 7), -1);  // shared folders carry a suffix per id
    EXPECT_EQ(BinaryTableGetStageIndex(t, 1, 0), -1);  // a plain text column
}

TEST_P(BinaryTable, PreparingTwiceChangesNothing) {
    void* t = Prepare({bin_ints({1, 2}), bin_keyed({{1, "k"}}), bin_conditions({{bin_term(1, 1, true)}, {}}), bin_text({"a", "b"})},
                      2);
    ASSERT_NE(t, nullptr);
    // Preparing swaps numbers in place, so a second swap would undo the first. In the big-endian
    // run this copy is taken after one conversion, and the bytes must not change again.
    const std::string once = bytes;
    EXPECT_TRUE(BinaryTablePrepare(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(bytes, once);
    EXPECT_EQ(BinaryTableGetInt(t, 0, 1), 2);
}

TEST_P(BinaryTable, RefusesTablesThatDoNotFitTheirBuffer) {
    const bool big = GetParam();
    // Takes the bytes by value, since preparing may rewrite them and good is reused below.
    auto refuses = [&](std::string b) { return !BinaryTablePrepare(b.data(), static_cast<uint32_t>(b.size())); };
    const std::string good = write_bin_table({bin_text({"a", "b"}), bin_ints({1, 2})}, 2, big);
    EXPECT_FALSE(refuses(good));
    EXPECT_TRUE(refuses(good.substr(0, 15)));                    // no whole header
    // Two columns need 16 + 2 * 64 = 144 bytes before any data; 80 bytes hold one descriptor.
    EXPECT_TRUE(refuses(good.substr(0, 16 + 64)));                // descriptors past the end
    EXPECT_TRUE(refuses(good.substr(0, good.size() - 1)));        // the last column runs past the end
    std::string badMagic = good;
    badMagic[0] = 0x21;
    EXPECT_TRUE(refuses(badMagic));
    BinColumn tooMany = bin_ints({1, 2});
    tooMany.count = 3;  // three cells in eight bytes
    EXPECT_TRUE(refuses(write_bin_table({tooMany}, 3, big)));
    BinColumn huge = bin_text({"a"});
    huge.byte_size = 0x7FFFFFF0;
    EXPECT_TRUE(refuses(write_bin_table({huge}, 1, big)));
    std::string manyColumns = write_bin_table({bin_text({"a"})}, 1, big);
    // This is the count's most significant byte in either order. 2^28 descriptors of 64 bytes make
    // 2^34 bytes, which wraps to 0 in 32 bits, so the size check must not multiply in 32 bits.
    manyColumns[big ? 4 : 7] = 0x10;  // a column count of 2^28
    EXPECT_TRUE(refuses(manyColumns));
    const std::string oneRow = write_bin_table({bin_text({"a"})}, 1, big);
    // The file size does not depend on the row count, so the limit can be met exactly: as many
    // rows as bytes pass, one more is refused.
    EXPECT_FALSE(refuses(write_bin_table({bin_text({"a"})}, static_cast<uint32_t>(oneRow.size()), big)));
    EXPECT_TRUE(refuses(write_bin_table({bin_text({"a"})}, static_cast<uint32_t>(oneRow.size()) + 1, big)));
    EXPECT_TRUE(refuses(write_bin_table({bin_text({"a"})}, 0xFFFFFFFFu, big)));  // more rows than bytes
}

TEST_P(BinaryTable, BrokenCellsReadAsMissing) {
    BinColumn pooledShort = bin_pooled({"A", "B"}, {1});  // one index byte for three rows
    BinColumn pooledBad = bin_pooled({"A", "B"}, {0, 7, 1});  // index 7 names no pool string
    BinColumn keyedCut = bin_keyed({{0, "k0"}, {1, "k1"}});
    keyedCut.count = 5;  // claims more entries than it holds
    BinColumn condCut = bin_conditions({{bin_term(1, 1, true)}});
    condCut.count = 4;
    // These faults lie inside single columns, so the table is still accepted and only the affected
    // cells miss. In column 0 the single index byte serves row 0; row 1 has none.
    void* t = Prepare({pooledShort, pooledBad, keyedCut, condCut, bin_text({"one"})}, 3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Cell(t, 0, 0), "B");
    EXPECT_EQ(Cell(t, 0, 1), "<null>");
    EXPECT_EQ(Cell(t, 1, 1), "<null>");
    EXPECT_EQ(Cell(t, 1, 2), "B");
    EXPECT_EQ(Cell(t, 2, 1), "k1");
    EXPECT_EQ(Cell(t, 2, 2), "<null>");
    EXPECT_EQ(BinaryTableTestCondition(t, 3, 2, 5), 0);  // no list for that row
    EXPECT_EQ(Cell(t, 4, 1), "<null>");                  // fewer strings than rows

    // A text column whose last string has no terminator inside the column.
    std::string b = write_bin_table({bin_text({"ab", "cd"}), bin_text({"next", "next"})}, 2, GetParam());
    // Text starts after the 16-byte header and two 64-byte descriptors. "ab" takes bytes 0 to 2
    // and "cd" bytes 3 to 5, so offset 5 is the last terminator.
    const size_t firstData = 16 + 2 * 64;
    b[firstData + 5] = 'X';  // "cd\0" -> "cdX", running into the next column
    ASSERT_TRUE(BinaryTablePrepare(b.data(), static_cast<uint32_t>(b.size())));
    EXPECT_STREQ(BinaryTableGetCell(b.data(), 0, 0), "ab");
    EXPECT_EQ(BinaryTableGetCell(b.data(), 0, 1), nullptr);
    EXPECT_STREQ(BinaryTableGetCell(b.data(), 1, 0), "next");
}

// Keyed columns store only the rows that have an entry, so a table of keyed columns alone may have far
// more rows than bytes; its row count is bounded by what a 16-bit row number can name.
TEST_P(BinaryTable, SparseKeyedTablesHoldMoreRowsThanBytes) {
    const bool big = GetParam();
    auto prepares = [&](const std::vector<BinColumn>& columns, uint32_t rows) {
        std::string b = write_bin_table(columns, rows, big);
        return BinaryTablePrepare(b.data(), static_cast<uint32_t>(b.size()));
    };
    const std::vector<BinColumn> keyedOnly = {bin_keyed({{3, "a"}, {60000, "b"}}), bin_keyed({{1, "c"}}, 5)};
    struct Case {
        std::vector<BinColumn> columns;
        uint32_t rows;
        bool prepared;
    };
    // 0x10000 rows end at row 0xFFFF, the highest number 16 bits can hold. One column that stores
    // every row brings the byte limit back for the whole table.
    const Case cases[] = {
        {keyedOnly, 60001, true},
        {keyedOnly, 0x10000, true},
        {keyedOnly, 0x10001, false},      // no row number names it, nor does the file back it
        {keyedOnly, 0xFFFFFFFFu, false},
        {{bin_keyed({{0, "k"}}), bin_text({"x"})}, 60001, false},  // the text column stores every row
        {{bin_keyed({{0, "k"}}), bin_ints({1})}, 60001, false},
    };
    for (const Case& c : cases) EXPECT_EQ(prepares(c.columns, c.rows), c.prepared) << c.rows;
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, BinaryTable, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "HostOrder"; });

class TableKinds : public file_test::Loaders {};

// Rows 39999 and 40000 lie above 32767, so they would be lost if row numbers were read as signed
// 16-bit values.
TEST_F(TableKinds, ALoadedSparseKeyedTableAnswersItsEntries) {
    const std::string path = dir.write(
        "sparse.bin", write_bin_table({bin_keyed({{2, "two"}, {40000, "far"}}), bin_keyed({{39999, "near"}}, 5)}, 40001));
    CFileDictionary dict(path.c_str(), 2, kFileLoadAlloc);
    Pump();
    ASSERT_NE(dict.table, nullptr);
    EXPECT_EQ(BinaryTableRowCount(dict.table), 40001u);
    EXPECT_STREQ(dict.GetCell(0, 2), "two");
    EXPECT_STREQ(dict.GetCell(0, 40000), "far");
    EXPECT_STREQ(dict.GetCell(1, 39999), "near");
    EXPECT_EQ(dict.GetCell(0, 3), nullptr);
}

}  // namespace
