/*
 * Answers per-category questions about the skill table by comparing the category cell of every row
 * on each call. The names collected at load serve for listing categories; counts and lookups
 * compare against the table itself. A blank category cell is not inherited from the row above, as
 * it is in the heat table, so such a row is reached only through a null name.
 */
#include "src/file/file_complete_skill.h"

#include <cstring>

namespace {
namespace complete_skill {

constexpr uint32_t kColCategory = 0;
constexpr uint32_t kColCondition = 2;

}  // namespace complete_skill
}  // namespace

CFileCompleteSkill::CFileCompleteSkill(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

CFileCompleteSkill::~CFileCompleteSkill() { FreeCategoryNames(); }

void CFileCompleteSkill::OnLoaded(uint32_t, int32_t, uint32_t) {
    void* prepared = PrepareTable();
    if (prepared == nullptr) return;
    table = prepared;
    const uint32_t rows = BinaryTableRowCount(table);
    for (uint32_t row = 0; row < rows; ++row)
        AddCategoryName(GetCell(complete_skill::kColCategory, row), "src/file/file_complete_skill", path);
}

// A null name makes n a plain table row, checked against the row count. Without a table the row
// count is 0, so both paths give -1.
int32_t CFileCompleteSkill::FindRow(uint32_t n, const char* categoryName) const {
    const uint32_t rows = BinaryTableRowCount(table);
    if (categoryName == nullptr) return n < rows && n < 0x7FFFFFFFu ? static_cast<int32_t>(n) : -1;
    uint32_t item = 0;
    for (uint32_t row = 0; row < rows && row < 0x7FFFFFFFu; ++row) {
        const char* name = GetCell(complete_skill::kColCategory, row);
        // The item counter must come last in this test so that it advances on matching rows only.
        // With categories A, B, A, item 1 of A is row 2.
        if (name != nullptr && std::strcmp(name, categoryName) == 0 && item++ == n) return static_cast<int32_t>(row);
    }
    return -1;
}

uint32_t CFileCompleteSkill::GetCategoryItemCount(const char* categoryName) const {
    const uint32_t rows = BinaryTableRowCount(table);
    if (categoryName == nullptr) return rows;
    uint32_t items = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        const char* name = GetCell(complete_skill::kColCategory, row);
        if (name != nullptr && std::strcmp(name, categoryName) == 0) ++items;
    }
    return items;
}

const char* CFileCompleteSkill::GetCategoryItemCell(uint32_t n, uint32_t column, const char* categoryName) const {
    const int32_t row = FindRow(n, categoryName);
    return row >= 0 ? GetCell(column, static_cast<uint32_t>(row)) : nullptr;
}

bool CFileCompleteSkill::IsCategoryItemComplete(uint32_t n, const char* categoryName) const {
    const int32_t row = FindRow(n, categoryName);
    // The final 1 makes an empty condition count as complete.
    return row >= 0 && BinaryTableTestCondition(table, complete_skill::kColCondition, static_cast<uint32_t>(row), 1) != 0;
}
