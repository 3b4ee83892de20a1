// Prepares arbitrary bytes as a binary table and, when it is accepted, reads every cell of every column
// with every reader (a few rows past the end too): any read or write outside the buffer is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_csv.h"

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
        }
    }
    return 0;
}
