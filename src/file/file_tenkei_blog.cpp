#include "src/file/file_tenkei_blog.h"

const char* CFileTenkeiBlog::TenkeiBlogCell(const void* table, uint32_t column, uint32_t row, const char* missing) {
    if (table == nullptr || row >= BinaryTableRowCount(table)) return missing;
    const char* cell = BinaryTableGetCell(table, column, row);
    return cell != nullptr ? cell : missing;
}

uint32_t CFileTenkeiBlog::CountTenkeiBlogRows(const void* table) {
    uint32_t rows = table != nullptr ? BinaryTableRowCount(table) : 0;
    // The table holds a dozen revelations; a row count from a damaged file is not walked for minutes.
    if (rows > kTenkeiBlogMaxRows) rows = kTenkeiBlogMaxRows;
    uint32_t n = 0;
    for (uint32_t row = 0; row < rows; ++row) n += BinaryTableTestCondition(table, 3, row, 0) != 0 ? 1 : 0;
    return n;
}

uint32_t CFileTenkeiBlog::CountUnlockedRows() {
    unlockedRows = CountTenkeiBlogRows(table);
    return unlockedRows;
}
