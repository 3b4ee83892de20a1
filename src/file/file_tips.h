// The tips table "data/pause/tips.bin", a binary table: column 0 the category name (on the first row of each
// category only), 1 the category description, 2 the tip title, 3 the unlock condition (an empty condition
// counts as locked), 4 the detail text with "\n" line breaks. The rows group into categories, each from a
// row with a name up to the row before the next one; the last category of the table is never listed. A
// category's tips are its unlocked rows in row order.
#pragma once

#include <cstdint>
#include <vector>

#include "src/file/file_csv.h"

class TipsCatalog {
public:
    // Groups the rows of a prepared table of the given byte size. A table without the five columns, or with
    // more rows than it has bytes (its rows could hold no cells), gives no categories; so does null.
    void Build(const void* table, uint32_t size);
    void Clear();
    // Categories shown on the page: every one but the last; none for an empty table.
    int32_t GetListedCount() const { return m_categories.empty() ? 0 : int32_t(m_categories.size()) - 1; }
    int32_t GetCategoryCount() const { return int32_t(m_categories.size()); }
    const char* GetCategoryName(int32_t category) const;
    const char* GetCategoryDescription(int32_t category) const;
    // Unlocked tips of a category (the conditions are tested now).
    int32_t GetTipCount(int32_t category) const;
    // The table row of tip i of a category, -1 when there is none.
    int32_t GetTipRow(int32_t category, int32_t tip) const;
    const char* GetTipTitle(int32_t category, int32_t tip) const { return Cell(2, GetTipRow(category, tip)); }
    const char* GetTipDetail(int32_t category, int32_t tip) const { return Cell(4, GetTipRow(category, tip)); }

private:
    struct Category {
        uint32_t firstRow, rows;
    };
    const char* Cell(uint32_t column, int32_t row) const;
    bool Unlocked(uint32_t row) const;
    const void* m_table = nullptr;
    std::vector<Category> m_categories;
};

class CFileTips : public CFileCSV {
public:
    explicit CFileTips(const char* path, uint32_t heapCategory = 2, uint32_t loadMode = 10);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    TipsCatalog catalog;
};
