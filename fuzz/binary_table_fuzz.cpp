// Prepares arbitrary bytes as a binary table and, when it is accepted, reads every cell of every column
// with every reader (a few rows past the end too): any read or write outside the buffer is a finding.
#include <cstdint>
#include <string>
#include <cstring>
#include <vector>

#include "src/file/file_csv.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/bin_table_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    const std::vector<BinColumn> columns = {
        bin_text({"alpha", "", "gamma"}), bin_pooled({"red", "green"}, {0, 1, 1}), bin_keyed({{1, "one"}, {7, "seven"}}),
        bin_ints({1, -2, 300}), bin_pairs({{1, 2}, {3, 4}, {5, 6}}),
        bin_conditions({{bin_term(2, 3, true)}, {}, {bin_term(1, 0, false), bin_term(4, 31, true)}})};
    return {write_bin_table(columns, 3), write_bin_table(columns, 3, false), write_bin_table({}, 0)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The table is prepared in a buffer of exactly its size, so that any overrun is seen.
    std::vector<uint8_t> buffer(data, data + size);
    void* table = buffer.empty() ? nullptr : buffer.data();
    if (!BinaryTablePrepare(table, static_cast<uint32_t>(size))) return 0;
    const std::vector<uint8_t> once = buffer;
    if (!BinaryTablePrepare(table, static_cast<uint32_t>(size)) || buffer != once) __builtin_trap();
    const uint32_t columns = BinaryTableColumnCount(table);
    const uint32_t rows = BinaryTableRowCount(table);
    const uint32_t columnLimit = columns < 64 ? columns + 1 : 64;
    const uint32_t rowLimit = rows < 256 ? rows + 2 : 256;
    volatile uint32_t sink = 0;
    for (uint32_t c = 0; c < columnLimit; ++c) {
        sink = sink + BinaryTableColumnType(table, c);
        for (uint32_t r = 0; r < rowLimit; ++r) {
            if (const char* s = BinaryTableGetCell(table, c, r)) sink = sink + static_cast<uint32_t>(std::strlen(s));
            sink = sink + static_cast<uint32_t>(BinaryTableGetInt(table, c, r));
            uint16_t hi = 0, lo = 0;
            BinaryTableGetPair(table, c, r, &hi, &lo);
            sink = sink + hi + lo;
            sink = sink + static_cast<uint32_t>(BinaryTableGetStageIndex(table, c, r));
            sink = sink + static_cast<uint32_t>(BinaryTableTestCondition(table, c, r, 3));
            uint32_t term = 0;
            sink = sink + static_cast<uint32_t>(BinaryTableFirstConditionTerm(table, c, r, &term)) + term;
        }
    }
    return 0;
}
