// The arms completion table: rows grouped into named categories, every row naming its category in column 0 and
// its item in column 2 (as the item table writes it in its column 28). Each row's item name is turned into an
// item id at load, and each category's rows are indexed.
#pragma once

#include <cstdint>

#include "src/file/file_complete_heat.h"
#include "src/file/file_csv.h"

constexpr uint32_t kCompleteArmsMaxRows = 65536;  // rows are indexed in 16 bits

class CFileCompleteArms : public CFileCSV, public CompleteCategoryNames {
public:
    CFileCompleteArms(const char* path, uint32_t heapCategory, uint32_t loadMode);
    ~CFileCompleteArms() override;
    // Prepares the table, finds the item ids and indexes the categories; a table of more than 65,536 rows is
    // refused (reported).
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    uint32_t GetCategoryItemCount(const char* categoryName) const;
    // -1 without a table; n for a null name; the category's row n; -1 when the category has no row n or there
    // is no such category.
    int32_t FindCategoryItemRow(uint32_t n, const char* categoryName) const;
    const char* GetCategoryItemCell(uint32_t n, uint32_t column, const char* categoryName) const;
    // The item id of a row; the no-item id without one.
    uint16_t GetItemId(uint32_t row) const;
    uint32_t GetCategoryCount() const { return category_count; }
    const char* GetCategoryName(uint32_t index) const { return index < category_count ? category_names[index] : nullptr; }
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

    void* table = nullptr;
    uint16_t* item_ids = nullptr;
    uint16_t* category_rows[kCompleteCategorySlots] = {};
    uint32_t category_row_counts[kCompleteCategorySlots] = {};

private:
    void FreeIndexes();
};
