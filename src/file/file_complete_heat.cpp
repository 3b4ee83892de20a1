/*
 * Keeps the bounded list of category names that several completion tables share, and answers
 * questions about heat-action rows by scanning the table on each call. Loading only collects the
 * names; the totals then walk those names and use the count and lookup methods for each. Counting
 * and lookup follow the same run rule, and must keep doing so, because callers take any n below
 * the count as a valid item.
 */
#include "src/file/file_complete_heat.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/alloc/alloc.h"

namespace {
namespace complete_heat {

constexpr uint32_t kColCategory = 0;
constexpr uint32_t kColCondition = 2;

}  // namespace complete_heat
}  // namespace

bool CompleteCategoryNames::AddCategoryName(const char* name, const char* sourceFile, const char* tablePath) {
    if (name == nullptr || FindCategoryName(name) >= 0) return true;
    const size_t length = std::strlen(name);
    // The terminator needs a byte as well, so the longest name accepted has 255 characters.
    if (length >= kCompleteCategoryNameBytes || category_count >= kCompleteCategorySlots) {
        vqd::debug_print("%s: category \"%s\" of %s left out (%u bytes; %u of %u slots used)\n", sourceFile, name, tablePath,
                         static_cast<uint32_t>(length), category_count, kCompleteCategorySlots);
        return false;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    char* copy = static_cast<char*>(AllocTaggedZeroed(kCompleteCategoryNameBytes, sourceFile, __LINE__));
    vqd::heap_pop_category();
    // A failed allocation leaves category_count as it was, so the slots below the count are never
    // null and FindCategoryName can compare them unchecked.
    if (copy == nullptr) return false;
    std::memcpy(copy, name, length + 1);
    category_names[category_count++] = copy;
    return true;
}

int32_t CompleteCategoryNames::FindCategoryName(const char* name) const {
    if (name == nullptr) return -1;
    for (uint32_t i = 0; i < category_count; ++i)
        if (std::strcmp(category_names[i], name) == 0) return static_cast<int32_t>(i);
    return -1;
}

// The struct has no destructor of its own, so the tables deriving from it call this from theirs.
void CompleteCategoryNames::FreeCategoryNames() {
    for (uint32_t i = 0; i < category_count; ++i) FreeAndClear(category_names[i]);
    category_count = 0;
}

CFileCompleteHeat::CFileCompleteHeat(const char* path, uint32_t category, uint32_t mode)
    : CFileComplete(path, category, mode, 0, 1, 2) {}

CFileCompleteHeat::~CFileCompleteHeat() { FreeCategoryNames(); }

void CFileCompleteHeat::OnLoaded(uint32_t, int32_t, uint32_t) {
    void* prepared = PrepareTable();
    if (prepared == nullptr) return;
    table = prepared;
    const uint32_t rows = BinaryTableRowCount(table);
    for (uint32_t row = 0; row < rows; ++row)
        AddCategoryName(GetCell(complete_heat::kColCategory, row), "src/file/file_complete_heat", path);
}

const char* CFileCompleteHeat::GetCategoryName(uint32_t index) const {
    return index < category_count ? category_names[index] : nullptr;
}

// A category may own several separate runs, and item numbers go on across them. With column 0
// reading A, blank, B, blank, A, the rows of A are 0, 1 and 4, so item 2 of A is row 4. Rows above
// the first name belong to no category, and a null name finds nothing here, unlike in the arms and
// skill tables.
int32_t CFileCompleteHeat::FindCategoryItemRow(uint32_t n, const char* categoryName) const {
    if (table == nullptr || categoryName == nullptr) return -1;
    const uint32_t rows = BinaryTableRowCount(table);
    bool inside = false;
    uint32_t item = 0;
    for (uint32_t row = 0; row < rows && row < 0x7FFFFFFFu; ++row) {
        if (const char* name = GetCell(complete_heat::kColCategory, row)) inside = std::strcmp(name, categoryName) == 0;
        if (!inside) continue;
        if (item++ == n) return static_cast<int32_t>(row);
    }
    return -1;
}

uint32_t CFileCompleteHeat::GetCategoryItemCount(const char* categoryName) const {
    if (table == nullptr || categoryName == nullptr) return 0;
    const uint32_t rows = BinaryTableRowCount(table);
    bool inside = false;
    uint32_t items = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        if (const char* name = GetCell(complete_heat::kColCategory, row)) inside = std::strcmp(name, categoryName) == 0;
        if (inside) ++items;
    }
    return items;
}

const char* CFileCompleteHeat::GetCategoryItemCell(uint32_t n, uint32_t column, const char* categoryName) const {
    const int32_t row = FindCategoryItemRow(n, categoryName);
    return row >= 0 ? GetCell(column, static_cast<uint32_t>(row)) : nullptr;
}

bool CFileCompleteHeat::IsCategoryItemComplete(uint32_t n, const char* categoryName) const {
    const int32_t row = FindCategoryItemRow(n, categoryName);
    // The final 1 makes an empty condition count as complete. The column is kColCondition, not the
    // condition_column of 1 that the constructor hands to the base.
    return row >= 0 && BinaryTableTestCondition(table, complete_heat::kColCondition, static_cast<uint32_t>(row), 1) != 0;
}

bool CFileCompleteHeat::IsEntryComplete(uint32_t index) const { return IsCategoryItemComplete(index, nullptr); }

// Rows of a category that AddCategoryName refused are missing here and in GetCompletedCount alike,
// so the two numbers stay comparable.
uint32_t CFileCompleteHeat::GetTotalCount() const {
    uint32_t total = 0;
    for (uint32_t i = 0; i < GetCategoryCount(); ++i) total += GetCategoryItemCount(GetCategoryName(i));
    return total;
}

// Each item is found by a new scan from row 0, so the cost grows with items times rows; a caller
// that needs the number often should keep it.
uint32_t CFileCompleteHeat::GetCompletedCount() const {
    uint32_t done = 0;
    for (uint32_t i = 0; i < GetCategoryCount(); ++i) {
        const char* name = GetCategoryName(i);
        const uint32_t items = GetCategoryItemCount(name);
        for (uint32_t n = 0; n < items; ++n)
            if (IsCategoryItemComplete(n, name)) ++done;
    }
    return done;
}
