/*
 * Looks up rows in four prepared tables by comparing key cells and reading the other cells as
 * numbers on demand. Each loader's data hook prepares its table and keeps the pointer; until then
 * the pointer is null and lookups find nothing. The item table adds a condition to each row, so
 * most of its methods walk the rows of a category and count only those that hold at that moment.
 * Positions, ranks and table rows are three different numberings, and callers must not mix them.
 */
#include "src/file/file_cabaiku.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/number_parse.h"
#include "engine/system/debug_output.h"
#include "src/file/file_table_text.h"

namespace {
namespace cabaiku_table {

constexpr uint32_t kColKey = 0;
constexpr uint32_t kColNumber = 5;
constexpr uint32_t kColCondition = 6;
constexpr uint32_t kColLevel = 0;
constexpr uint32_t kColLesson = 2;

int32_t CellInt(const void* table, uint32_t column, uint32_t row) {
    const char* cell = BinaryTableGetCell(table, column, row);
    return cell != nullptr ? vqd::str_to_int(cell) : 0;
}

// The C library's signed base-10 reading, cut to 32 bits.
int32_t CellCInt(const void* table, uint32_t column, uint32_t row) {
    // Reading stops at the first character that is not part of the number, so "12a" gives 12 and a
    // text without digits gives 0.
    const char* cell = BinaryTableGetCell(table, column, row);
    return cell != nullptr ? static_cast<int32_t>(std::strtol(cell, nullptr, 10)) : 0;
}

// Null equals nothing, not even another null, so a null key or category finds no rows.
bool Equals(const char* cell, const char* text) { return cell != nullptr && text != nullptr && std::strcmp(cell, text) == 0; }

// A prepared table whose lookups walk every row. A row count that no data could back (each row's key takes
// bytes) would make each walk run for billions of empty rows, so such a table is refused (null).
void* RefuseUnbackedRows(void* prepared, const char* kind, const char* path, uint32_t size) {
    // Each row needs at least one byte, so 4096 rows in 4096 bytes still pass while 4097 are
    // refused.
    if (prepared != nullptr && BinaryTableRowCount(prepared) > size) {
        vqd::debug_print("%s: %s claims %u rows in %u bytes\n", kind, path, BinaryTableRowCount(prepared), size);
        return nullptr;
    }
    return prepared;
}

}  // namespace cabaiku_table
}  // namespace

CFileCabaikuGirlDef::CFileCabaikuGirlDef(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

void CFileCabaikuGirlDef::OnLoaded(uint32_t, int32_t, uint32_t) {
    // A failed preparation leaves the member as it was, so the pointer stays null after a failed
    // load.
    if (void* prepared = PrepareTable()) table = prepared;
}

int32_t CFileCabaikuGirlDef::GetInt(uint32_t row, uint32_t column) const { return cabaiku_table::CellInt(table, column, row); }

CFileCabaikuDressupValue::CFileCabaikuDressupValue(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

void CFileCabaikuDressupValue::OnLoaded(uint32_t, int32_t, uint32_t) {
    // The hook's own parameters are unnamed; path and size here are the base's members, which the
    // completion fills before it calls the hook.
    if (void* prepared = cabaiku_table::RefuseUnbackedRows(PrepareTable(), "CFileCabaikuDressupValue", path, size))
        table = prepared;
}

uint32_t CFileCabaikuDressupValue::CountChoices(const char* key) const {
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t n = 0;
    for (uint32_t row = 0; row < rows; ++row)
        if (cabaiku_table::Equals(GetCell(cabaiku_table::kColKey, row), key)) ++n;
    return n;
}

// The first row with the key is the base and k is added to it without comparing the key again, so
// the rows of one key must stand together. With the key first at row 10, choice 2 is read from row
// 12.
float CFileCabaikuDressupValue::GetValue(const char* key, uint32_t column, uint32_t k) const {
    // This also ends the call for a null or unknown key, whose count is 0.
    if (k >= CountChoices(key)) return 0.0f;
    const uint32_t rows = BinaryTableRowCount(table);
    for (uint32_t row = 0; row < rows; ++row) {
        if (!cabaiku_table::Equals(GetCell(cabaiku_table::kColKey, row), key)) continue;
        const uint64_t choice = uint64_t{row} + k;
        if (choice >= rows) return 0.0f;
        const char* cell = GetCell(column, static_cast<uint32_t>(choice));
        return cell != nullptr ? vqd::str_to_float(cell) : 0.0f;
    }
    return 0.0f;
}

CFileCabaikuItem::CFileCabaikuItem(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {}

void CFileCabaikuItem::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = PrepareTable()) table = prepared;
}

bool CFileCabaikuItem::InCategory(uint32_t row, const char* category) const {
    return cabaiku_table::Equals(GetCell(cabaiku_table::kColKey, row), category);
}

// An empty cell counts as number 0, so a search for 0 also finds rows without a number.
uint32_t CFileCabaikuItem::Number(uint32_t row) const {
    const char* cell = GetCell(cabaiku_table::kColNumber, row);
    return cell != nullptr ? vqd::str_to_uint(cell) : 0;
}

// The condition is tested afresh on each call and nothing is kept, so a position or count taken
// earlier may no longer fit once the game state changes.
int32_t CFileCabaikuItem::IsAvailable(uint32_t row) const {
    return BinaryTableTestCondition(table, cabaiku_table::kColCondition, row, 0) != 0 ? 1 : 0;
}

uint32_t CFileCabaikuItem::CountAll(const char* category) const {
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t n = 0;
    for (uint32_t row = 0; row < rows; ++row)
        if (InCategory(row, category)) ++n;
    return n;
}

uint32_t CFileCabaikuItem::CountAvailable(const char* category) const {
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t n = 0;
    for (uint32_t row = 0; row < rows; ++row)
        if (InCategory(row, category) && IsAvailable(row)) ++n;
    return n;
}

// For rows numbered 4, 7 and 9, number 9 gives 2. The 0 for a number that is not there looks the
// same as a match on the first row.
uint32_t CFileCabaikuItem::FindPosition(const char* category, uint32_t number) const {
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t position = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        if (!InCategory(row, category)) continue;
        if (Number(row) == number) return position;
        ++position;
    }
    return 0;
}

// Unavailable rows do not advance the position. For rows numbered 4, 7 and 9 with 7 unavailable,
// number 9 gives 1, and a number that is not there gives 2, one past the last position.
uint32_t CFileCabaikuItem::FindAvailablePosition(const char* category, uint32_t number) const {
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t position = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        if (!InCategory(row, category) || !IsAvailable(row)) continue;
        if (Number(row) == number) return position;
        ++position;
    }
    return position;
}

uint32_t CFileCabaikuItem::CountAvailableWithNumber(const char* category, uint32_t number) const {
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t n = 0;
    for (uint32_t row = 0; row < rows; ++row)
        if (InCategory(row, category) && IsAvailable(row) && Number(row) == number) ++n;
    return n;
}

uint32_t CFileCabaikuItem::GetAvailableRow(const char* category, uint32_t k) const {
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t n = 0;
    // The counter stands last in the condition, so it advances only for rows that passed both
    // tests. A result of 0 can be a real row, so k has to be below CountAvailable for the answer
    // to mean anything.
    for (uint32_t row = 0; row < rows; ++row)
        if (InCategory(row, category) && IsAvailable(row) && n++ == k) return row;
    return 0;
}

// Turns a position among the available rows into one among all rows of the category. If the first
// and third rows are available and the second is not, k = 1 gives rank 2.
uint32_t CFileCabaikuItem::GetAvailableRank(const char* category, uint32_t k) const {
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t n = 0;
    uint32_t rank = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        if (!InCategory(row, category)) continue;
        if (IsAvailable(row) && n++ == k) return rank;
        ++rank;
    }
    return 0;
}

// The walk compares only as many bytes as the category has (a bounded compare that stops at the end of a
// shorter cell); the bound on k counts exact matches only.
int32_t CFileCabaikuItem::WalkPrefixed(const char* category, uint32_t k) const {
    // With available rows DRESS_COLOR, DRESS, DRESS in that order, "DRESS" counts 2, so k may be 0
    // or 1, and k = 1 lands on the first DRESS row because the walk also counted DRESS_COLOR.
    if (table == nullptr || category == nullptr || k >= CountAvailable(category)) return -1;
    const size_t length = std::strlen(category);
    const uint32_t rows = BinaryTableRowCount(table);
    uint32_t n = 0;
    // The row limit keeps each result inside the signed range, where -1 is left to mean no row.
    for (uint32_t row = 0; row < rows && row < 0x7FFFFFFFu; ++row) {
        const char* cell = GetCell(cabaiku_table::kColKey, row);
        if (cell == nullptr || std::strncmp(cell, category, length) != 0 || !IsAvailable(row)) continue;
        if (n++ == k) return static_cast<int32_t>(row);
    }
    return -1;
}

int32_t CFileCabaikuItem::GetNumber(const char* category, uint32_t k, uint32_t column) const {
    const int32_t row = WalkPrefixed(category, k);
    return row >= 0 ? cabaiku_table::CellInt(table, column, static_cast<uint32_t>(row)) : 0;
}

const char* CFileCabaikuItem::GetText(const char* category, uint32_t k, uint32_t column) const {
    const int32_t row = WalkPrefixed(category, k);
    return row >= 0 ? GetCell(column, static_cast<uint32_t>(row)) : "";
}

// The link between the two categories is a table row index: a B row belongs to an A row when its
// number equals the index of that A row. If A's number 0 stands at row 5 and two available B rows
// are numbered 5, i = 0 adds 1 + 2. If no A row is numbered 1, i = 1 adds 3 again, and n = 2 gives
// 6.
uint32_t CFileCabaikuItem::CountPaired(const char* categoryA, const char* categoryB, uint32_t n) const {
    if (table == nullptr || categoryA == nullptr || categoryB == nullptr) return 0;
    const uint32_t rows = BinaryTableRowCount(table);
    // Until a first A row is found, this start value matches only a B row with that very number.
    uint32_t remembered = 0xFFFFFFFFu;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t row = 0; row < rows; ++row) {
            if (InCategory(row, categoryA) && IsAvailable(row) && Number(row) == i) {
                remembered = row;
                break;
            }
        }
        ++sum;
        for (uint32_t row = 0; row < rows; ++row)
            if (InCategory(row, categoryB) && IsAvailable(row) && Number(row) == remembered) ++sum;
    }
    return sum;
}

CFileCabaikuTrainingParam::CFileCabaikuTrainingParam(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

void CFileCabaikuTrainingParam::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = cabaiku_table::RefuseUnbackedRows(PrepareTable(), "CFileCabaikuTrainingParam", path, size))
        table = prepared;
}

uint16_t CFileCabaikuTrainingParam::GetParam(int32_t level, const char* lesson, uint32_t column) const {
    using namespace cabaiku_table;
    const uint32_t rows = BinaryTableRowCount(table);
    for (uint32_t row = 0; row < rows; ++row) {
        // An empty level cell reads as 0 and so matches level 0.
        if (CellCInt(table, kColLevel, row) != level) continue;
        // A sheet's lesson name may be written in Shift-JIS or in UTF-8: both sides are taken to Shift-JIS
        // before the comparison, so either matches the screen's name.
        if (!TableTextEquals(BinaryTableGetCell(table, kColLesson, row), lesson)) continue;
        // The cut keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
        return static_cast<uint16_t>(CellCInt(table, column, row));
    }
    return 0;
}
