/*
 * Loads the arms completion table and answers lookups from indexes built once at load. OnLoaded
 * turns each row's item name into an id, collects the category names, then lists the rows of each
 * category in table order, so a later lookup costs one name search and one array read. The indexes
 * stay as built until the destructor frees them.
 */
#include "src/file/file_complete_arms.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/alloc/alloc.h"
#include "src/menu/item_name_lookup.h"

namespace {
namespace complete_arms {

constexpr uint32_t kColCategory = 0;
constexpr uint32_t kColItemName = 2;
constexpr const char* kSource = "src/file/file_complete_arms";

}  // namespace complete_arms
}  // namespace

CFileCompleteArms::CFileCompleteArms(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {}

CFileCompleteArms::~CFileCompleteArms() { FreeIndexes(); }

void CFileCompleteArms::FreeIndexes() {
    for (uint32_t i = 0; i < kCompleteCategorySlots; ++i) {
        FreeAndClear(category_rows[i]);
        category_row_counts[i] = 0;
    }
    FreeAndClear(item_ids);
    FreeCategoryNames();
}

void CFileCompleteArms::OnLoaded(uint32_t, int32_t, uint32_t) {
    using namespace complete_arms;
    void* prepared = PrepareTable();
    if (prepared == nullptr) return;
    const uint32_t rows = BinaryTableRowCount(prepared);
    // Row indexes are stored as uint16_t, so 65536 rows (last index 65535) still fit. Returning
    // before table is set makes the lookups answer as if nothing had been loaded.
    if (rows > kCompleteArmsMaxRows) {
        vqd::debug_print("CFileCompleteArms: %s has %u rows, at most %u are indexed\n", path, rows, kCompleteArmsMaxRows);
        return;
    }
    table = prepared;
    if (rows == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    item_ids = static_cast<uint16_t*>(AllocTaggedZeroed(sizeof(uint16_t) * rows, kSource, __LINE__));
    // When the allocation fails the loop does not run, so no category is collected and the loop
    // below has nothing to index.
    for (uint32_t row = 0; row < rows && item_ids != nullptr; ++row) {
        item_ids[row] = FindItemByName28(GetCell(kColItemName, row));
        AddCategoryName(GetCell(kColCategory, row), kSource, path);
    }
    for (uint32_t c = 0; c < category_count; ++c) {
        // Sized for all rows because one category may own the whole table; the fill below can then
        // append without a bounds check.
        category_rows[c] = static_cast<uint16_t*>(AllocTaggedZeroed(sizeof(uint16_t) * rows, kSource, __LINE__));
        // Leaving by break still reaches the heap category pop. This category and the later ones
        // keep a null list and a count of 0.
        if (category_rows[c] == nullptr) break;
        for (uint32_t row = 0; row < rows; ++row) {
            const char* name = GetCell(kColCategory, row);
            if (name != nullptr && std::strcmp(name, category_names[c]) == 0)
                category_rows[c][category_row_counts[c]++] = static_cast<uint16_t>(row);
        }
    }
    vqd::heap_pop_category();
}

uint32_t CFileCompleteArms::GetCategoryItemCount(const char* categoryName) const {
    if (table == nullptr) return 0;
    if (categoryName == nullptr) return BinaryTableRowCount(table);
    const int32_t c = FindCategoryName(categoryName);
    return c >= 0 ? category_row_counts[c] : 0;
}

// With categories A, B, A in rows 0 to 2, the list of A is {0, 2}, so item 1 of A is row 2.
int32_t CFileCompleteArms::FindCategoryItemRow(uint32_t n, const char* categoryName) const {
    if (table == nullptr) return -1;
    if (categoryName == nullptr) return n < 0x7FFFFFFFu ? static_cast<int32_t>(n) : -1;
    const int32_t c = FindCategoryName(categoryName);
    if (c < 0 || category_rows[c] == nullptr || n >= category_row_counts[c]) return -1;
    return category_rows[c][n];
}

const char* CFileCompleteArms::GetCategoryItemCell(uint32_t n, uint32_t column, const char* categoryName) const {
    const int32_t row = FindCategoryItemRow(n, categoryName);
    return row >= 0 ? GetCell(column, static_cast<uint32_t>(row)) : nullptr;
}

uint16_t CFileCompleteArms::GetItemId(uint32_t row) const {
    return item_ids != nullptr && row < BinaryTableRowCount(table) ? item_ids[row] : kItemIdNone;
}
