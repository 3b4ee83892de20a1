/*
 * Groups the rows of a loaded tips table into categories and answers lookups by category and tip
 * number. OnLoaded prepares the table and passes it to Build, which notes where each category
 * starts and how many rows it spans; the getters then read cells straight from the table. The
 * catalog does not own the table, so the table must outlive the lookups.
 */
#include "src/file/file_tips.h"

#include <cstddef>

#include "engine/system/debug_output.h"

namespace {
namespace tips_table {
constexpr uint32_t kColCategory = 0, kColDescription = 1, kColCondition = 3, kColumns = 5;
}  // namespace tips_table
}  // namespace

void TipsCatalog::Clear() {
    m_table = nullptr;
    m_categories.clear();
}

void TipsCatalog::Build(const void* table, uint32_t size) {
    using namespace tips_table;
    Clear();
    if (table == nullptr) return;
    const uint32_t rows = BinaryTableRowCount(table);
    if (BinaryTableColumnCount(table) < kColumns || rows > size) {
        vqd::debug_print("CFileTips: table refused (%u columns, %u rows in %u bytes)\n", BinaryTableColumnCount(table), rows, size);
        return;
    }
    // Set before any category is added, so a category exists only while m_table is non-null.
    // Unlocked relies on this, as it does not test the pointer.
    m_table = table;
    for (uint32_t row = 0; row < rows; ++row) {
        const char* name = BinaryTableGetCell(table, kColCategory, row);
        // Names on rows 0 and 3 of a five-row table give {0, 3} and {3, 2}. Unnamed rows before
        // the first name join no category.
        if (name != nullptr && name[0] != '\0') {
            m_categories.push_back(Category{row, 1});
        } else if (!m_categories.empty()) {
            ++m_categories.back().rows;
        }
    }
}

const char* TipsCatalog::Cell(uint32_t column, int32_t row) const {
    // GetTipRow's -1 ends here, so the title of a tip that does not exist is an empty text, not
    // null.
    if (m_table == nullptr || row < 0) return "";
    const char* s = BinaryTableGetCell(m_table, column, uint32_t(row));
    return s != nullptr ? s : "";
}

bool TipsCatalog::Unlocked(uint32_t row) const {
    return BinaryTableTestCondition(m_table, tips_table::kColCondition, row, 0) != 0;
}

const char* TipsCatalog::GetCategoryName(int32_t category) const {
    if (category < 0 || category >= GetCategoryCount()) return "";
    return Cell(tips_table::kColCategory, int32_t(m_categories[size_t(category)].firstRow));
}

const char* TipsCatalog::GetCategoryDescription(int32_t category) const {
    if (category < 0 || category >= GetCategoryCount()) return "";
    return Cell(tips_table::kColDescription, int32_t(m_categories[size_t(category)].firstRow));
}

int32_t TipsCatalog::GetTipCount(int32_t category) const {
    if (category < 0 || category >= GetCategoryCount()) return 0;
    const Category& c = m_categories[size_t(category)];
    int32_t n = 0;
    for (uint32_t r = c.firstRow; r < c.firstRow + c.rows; ++r)
        if (Unlocked(r)) ++n;
    return n;
}

int32_t TipsCatalog::GetTipRow(int32_t category, int32_t tip) const {
    if (category < 0 || category >= GetCategoryCount() || tip < 0) return -1;
    const Category& c = m_categories[size_t(category)];
    int32_t n = 0;
    // The && skips n++ on a locked row, so n numbers the unlocked ones. With rows 3 to 5 and row 4
    // locked, tip 1 is row 5.
    for (uint32_t r = c.firstRow; r < c.firstRow + c.rows; ++r)
        if (Unlocked(r) && n++ == tip) return int32_t(r);
    return -1;
}

CFileTips::CFileTips(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileCSV(path, heapCategory, loadMode) {}

void CFileTips::OnLoaded(uint32_t loadedSize, int32_t, uint32_t) { catalog.Build(PrepareTable(), loadedSize); }
