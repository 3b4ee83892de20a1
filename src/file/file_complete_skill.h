// The skill completion table: rows grouped into named categories, every row naming its category in column 0;
// column 2 holds a row's completion condition (true when empty).
#pragma once

#include <cstdint>

#include "src/file/file_complete_heat.h"
#include "src/file/file_csv.h"

class CFileCompleteSkill : public CFileCSV, public CompleteCategoryNames {
public:
    CFileCompleteSkill(const char* path, uint32_t heapCategory, uint32_t loadMode);
    ~CFileCompleteSkill() override;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Rows whose category is the name; every row for a null name; 0 without a table.
    uint32_t GetCategoryItemCount(const char* categoryName) const;
    // The cell of the category's row n (row n of the table for a null name); null when there is none.
    const char* GetCategoryItemCell(uint32_t n, uint32_t column, const char* categoryName) const;
    // The condition of the category's row n, true when empty; false when there is no such row.
    bool IsCategoryItemComplete(uint32_t n, const char* categoryName) const;
    uint32_t GetCategoryCount() const { return category_count; }
    const char* GetCategoryName(uint32_t index) const { return index < category_count ? category_names[index] : nullptr; }
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

    void* table = nullptr;

private:
    int32_t FindRow(uint32_t n, const char* categoryName) const;
};
