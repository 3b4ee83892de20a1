// The extras menu table "data/pause/extra.bin": one row per menu entry with its heading, label, description and
// up to nine pages of text. The menu holds at most 40 entries.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

constexpr uint32_t kExtraRows = 40;
constexpr uint32_t kExtraPages = 9;

class CFileExtra : public CFileCSV {
public:
    CFileExtra(const char* path, uint32_t heapCategory, uint32_t loadMode);
    // Prepares the table and counts the pages of its first 40 rows (more rows are reported and get none).
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Texts of a row, "" when the cell is empty.
    const char* GetHeading(uint32_t row) const { return Text(0, row); }
    const char* GetLabel(uint32_t row) const { return Text(1, row); }
    const char* GetDescription(uint32_t row) const { return Text(2, row); }
    // Page 0-8 of a row; "" past the ninth page.
    const char* GetPage(uint32_t row, uint32_t page) const;
    // The pages before the first empty page column; 0 past the 40th row.
    uint32_t GetPageCount(uint32_t row) const { return row < kExtraRows ? pageCounts[row] : 0; }
    uint32_t GetRowCount() const { return BinaryTableRowCount(table); }

    void* table = nullptr;
    uint32_t pageCounts[kExtraRows] = {};

private:
    const char* Text(uint32_t column, uint32_t row) const;
};
