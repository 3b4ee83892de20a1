// The heat-action completion table: rows grouped into named categories, where a row with a category name in
// column 0 starts a run of that category and rows without one continue it. Column 1 is an item's name, column 2
// its completion condition (true when empty), column 3 its description.
#pragma once

#include <cstdint>

#include "src/file/file_complete.h"

constexpr uint32_t kCompleteCategorySlots = 32;
constexpr uint32_t kCompleteCategoryNameBytes = 256;

// Bounded copies of the distinct category names of a table, in the order they first appear, owned by the
// table kinds that group their rows by category (they derive from this). A name that does not fit its 256
// bytes, or a category past the 32nd, is left out and reported.
struct CompleteCategoryNames {
    char* category_names[kCompleteCategorySlots] = {};
    uint32_t category_count = 0;

    // Adds the name unless it is null or already there; false when it was refused.
    bool AddCategoryName(const char* name, const char* sourceFile, const char* tablePath);
    // The slot of the name, or -1.
    int32_t FindCategoryName(const char* name) const;
    // Frees every copy and sets the count to 0.
    void FreeCategoryNames();
};

class CFileCompleteHeat : public CFileComplete, public CompleteCategoryNames {
public:
    CFileCompleteHeat(const char* path, uint32_t heapCategory, uint32_t loadMode);
    ~CFileCompleteHeat() override;
    // Prepares the table and collects its categories; builds no entries.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    uint32_t GetTotalCount() const override;
    uint32_t GetCompletedCount() const override;
    uint32_t GetCategoryCount() const override { return category_count; }
    const char* GetCategoryName(uint32_t index) const override;
    uint32_t GetCategoryItemCount(const char* categoryName) const override;
    bool IsCategoryItemComplete(uint32_t n, const char* categoryName) const override;
    bool IsEntryComplete(uint32_t index) const override;

    // The row of the category's item n; -1 when it has fewer items or no table is loaded.
    int32_t FindCategoryItemRow(uint32_t n, const char* categoryName) const;
    const char* GetCategoryItemCell(uint32_t n, uint32_t column, const char* categoryName) const;
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

};

// The heat-action completion table the boot load keeps; null until then.
inline CFileCompleteHeat* g_pFileCompleteHeat = nullptr;
