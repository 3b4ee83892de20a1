// Feeds arbitrary bytes to the revelation table: an accepted table is read through every row accessor and
// its condition count. The table sits in an allocation of exactly its size: a read outside it is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_tenkei_blog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> buffer(data, data + size);
    void* table = buffer.empty() ? nullptr : buffer.data();
    if (!BinaryTablePrepare(table, static_cast<uint32_t>(size))) return 0;
    volatile uint32_t sink = CFileTenkeiBlog::CountTenkeiBlogRows(table);
    const uint32_t rows = BinaryTableRowCount(table);
    for (uint32_t r = 0; r < (rows < 64 ? rows + 1 : 64); ++r)
        for (uint32_t c : {0u, 4u, 5u, 6u, 7u}) sink = sink + uint32_t(std::strlen(CFileTenkeiBlog::TenkeiBlogCell(table, c, r, "")));
    return 0;
}
