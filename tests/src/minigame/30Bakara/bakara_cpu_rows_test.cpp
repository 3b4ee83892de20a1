// The CPU bettors' personality file: rows of nine text labels read once the file has arrived, at most 30,
// and a file of the wrong shape or none at all leaving every CPU customer without a row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/30Bakara/bakara_customer.h"
#include "src/minigame/30Bakara/cpu_rows.h"
#include "tests/support/bin_table_writer.h"

using namespace mng_bakara;

namespace {

std::vector<std::vector<std::string>> Personalities(int n, int columns = kCpuColumns) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < n; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back("cpu" + std::to_string(r) + "_" + std::to_string(c));
        rows.push_back(row);
    }
    return rows;
}

// The rows after the file manager has delivered `bytes` (result 1) or failed (result 0).
struct Delivered {
    explicit Delivered(std::string file, int32_t result = 1) : bytes(std::move(file)) {
        rows.Load();
        CBakaraCpuFile* loader = rows.loader;
        loader->externalBuffer = true;
        loader->buffer = bytes.empty() ? nullptr : bytes.data();
        CFileBase::OnLoadComplete(loader, uint32_t(bytes.size()), result, 0);
    }
    ~Delivered() {
        if (rows.loader != nullptr) rows.loader->buffer = nullptr;
    }
    std::string bytes;
    CBakaraCpuRows rows;
};

}  // namespace

TEST(BakaraCpuRowsFile, RowsOfNineLabelsAreCopiedOnceTheFileArrives) {
    using namespace zelk_test;
    Delivered d(write_bin_table(bin_text_grid(Personalities(3), kCpuColumns), 3));
    EXPECT_STREQ(d.rows.loader->path, "data/minigame/bakara/cpu.bin");
    EXPECT_EQ(d.rows.RowCount(), 0) << "nothing read before the readiness poll";
    EXPECT_TRUE(d.rows.IsReady());
    ASSERT_EQ(d.rows.RowCount(), 3);
    EXPECT_STREQ(d.rows.Row(2)->labels[8], "cpu2_8");
    EXPECT_STREQ(d.rows.Row(0)->labels[0], "cpu0_0");
    // The copies are the rows' own: the file's bytes may go.
    std::memset(d.bytes.data(), 0, d.bytes.size());
    EXPECT_STREQ(d.rows.Row(1)->labels[4], "cpu1_4");
    // Polled again and again, the rows are read exactly once.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(d.rows.IsReady());
    EXPECT_EQ(d.rows.RowCount(), 3);
    EXPECT_EQ(d.rows.Row(3), nullptr);
}

TEST(BakaraCpuRowsFile, BadShapesAndFailedLoadsGiveNoRows) {
    using namespace zelk_test;
    std::vector<BinColumn> withNumber = bin_text_grid(Personalities(2), kCpuColumns);
    withNumber[4] = bin_ints({1, 2});
    struct Row {
        const char* what;
        std::string file;
        int32_t result;
        int32_t rows;
    };
    const Row rows[] = {
        {"eight columns", write_bin_table(bin_text_grid(Personalities(2, 8), 8), 2), 1, 0},
        {"a number column", write_bin_table(withNumber, 2), 1, 0},
        {"failed load", write_bin_table(bin_text_grid(Personalities(2), kCpuColumns), 2), 0, 0},
        {"no data", std::string(), 1, 0},
        {"garbage", std::string(40, '\x7f'), 1, 0},
        {"ten columns", write_bin_table(bin_text_grid(Personalities(2, 10), 10), 2), 1, 2},
        {"little-endian", write_bin_table(bin_text_grid(Personalities(2), kCpuColumns), 2, false), 1, 2},
        {"31 rows", write_bin_table(bin_text_grid(Personalities(31), kCpuColumns), 31), 1, kCpuRowsMax},
    };
    for (const Row& row : rows) {
        Delivered d(row.file, row.result);
        EXPECT_TRUE(d.rows.IsReady()) << row.what;
        EXPECT_EQ(d.rows.RowCount(), row.rows) << row.what;
    }
}

TEST(BakaraCpuRowsFile, WithoutAFileManagerTheLoadFailsAndTheTableIsReadyEmpty) {
    CBakaraCpuRows rows;
    EXPECT_EQ(rows.Load(), 1);
    ASSERT_NE(rows.loader, nullptr);
    EXPECT_TRUE(rows.IsReady());
    EXPECT_EQ(rows.RowCount(), 0);
    rows.Release();
    EXPECT_EQ(rows.loader, nullptr);
}

// A CPU customer takes its name from column 0 of its row and its remarks from columns 1-8.
TEST(BakaraCpuRowsFile, CustomersReadTheirNameAndRemarksThroughTheirRow) {
    CBakaraCpuRows rows;
    const char* const labels[kCpuColumns] = {"name", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"};
    ASSERT_TRUE(rows.Append(labels));
    CCustomerCPU withRow, without;
    withRow.SetRow(rows.Row(0), 0);
    without.SetRow(nullptr, 3);
    EXPECT_EQ(without.rowIndex, -1) << "no row changes nothing";
    EXPECT_STREQ(without.name, "");
    for (int32_t column = 0; column < kCpuColumns; ++column) {
        // A label the string table has no text for reads as the empty text.
        EXPECT_STREQ(withRow.GetRemark(column), "") << column;
        EXPECT_EQ(without.GetRemark(column), nullptr) << column;
    }
    EXPECT_EQ(withRow.GetRemark(9), nullptr);
    EXPECT_EQ(withRow.GetRemark(40), nullptr);
    for (int32_t i = 1; i < kCpuRowsMax; ++i) ASSERT_TRUE(rows.Append(labels));
    EXPECT_FALSE(rows.Append(labels)) << "a 31st row has no room";
}
