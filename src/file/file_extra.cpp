/*
 * Prepares the extras table on load and counts the pages of each entry the menu can hold. Text
 * getters read the table directly and turn a missing cell into an empty string.
 */
#include "src/file/file_extra.h"

#include "engine/system/debug_output.h"

namespace {
namespace extra_table {

constexpr uint32_t kColFirstPage = 3;

}  // namespace extra_table
}  // namespace

CFileExtra::CFileExtra(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {}

void CFileExtra::OnLoaded(uint32_t, int32_t, uint32_t) {
    using namespace extra_table;
    void* prepared = PrepareTable();
    if (prepared == nullptr) return;
    table = prepared;
    uint32_t rows = BinaryTableRowCount(table);
    if (rows > kExtraRows) {
        vqd::debug_print("CFileExtra: %s has %u entries, the menu holds %u\n", path, rows, kExtraRows);
        // Keeps the loop inside pageCounts; texts of the surplus rows stay readable.
        rows = kExtraRows;
    }
    for (uint32_t row = 0; row < rows; ++row) {
        // Counting stops at the first gap: with columns 3, 4 and 6 filled and 5 empty, the entry
        // has 2 pages.
        uint32_t pages = 0;
        while (pages < kExtraPages && BinaryTableGetCell(table, kColFirstPage + pages, row) != nullptr) ++pages;
        pageCounts[row] = pages;
    }
}

const char* CFileExtra::Text(uint32_t column, uint32_t row) const {
    const char* cell = BinaryTableGetCell(table, column, row);
    return cell != nullptr ? cell : "";
}

const char* CFileExtra::GetPage(uint32_t row, uint32_t page) const {
    return page < kExtraPages ? Text(extra_table::kColFirstPage + page, row) : "";
}
