/*
 * Answers questions about single rows of the two chase tables by passing row and column to the
 * binary table helpers. A caller typically gets a row from FindActiveRow and hands it to the other
 * getters, which accept the no-row value and give an empty answer for it. Both classes hold only a
 * pointer to the prepared table, set in OnLoaded; GetJoinedName also writes to a buffer in the
 * object.
 */
#include "src/file/file_chase.h"

#include <cstring>

#include "engine/base/number_parse.h"
#include "engine/system/debug_output.h"

namespace {
namespace chase_table {

// Zero-based column numbers of the chase base table; a change of the table's layout must be
// matched here.
enum : uint32_t {
    kColActive = 0,
    kColOption12 = 12,
    kColNumber13 = 13,
    kColCondition14 = 14,
    kColNameHead = 16,
    kColNameTail = 17,
    kColOption18 = 18,
};

}  // namespace chase_table
}  // namespace

CFileChaseBase::CFileChaseBase(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {}

void CFileChaseBase::OnLoaded(uint32_t, int32_t, uint32_t) {
    // When preparation gives null, the pointer keeps its previous value.
    if (void* prepared = PrepareTable()) table = prepared;
}

const char* CFileChaseBase::GetCell(uint32_t column, int32_t row) const {
    // Tested before the cast, which would turn -1 into row 4294967295.
    if (row == kChaseNoRow) return nullptr;
    return BinaryTableGetCell(table, column, static_cast<uint32_t>(row));
}

int32_t CFileChaseBase::FindActiveRow() const {
    const uint32_t rows = BinaryTableRowCount(table);
    // The second bound keeps the row within int32_t, so a found row can never come out negative or
    // be mistaken for no row.
    for (uint32_t row = 0; row < rows && row < 0x7FFFFFFFu; ++row)
        if (BinaryTableTestCondition(table, chase_table::kColActive, row, 0) != 0) return static_cast<int32_t>(row);
    return kChaseNoRow;
}

const char* CFileChaseBase::GetText(uint32_t column, int32_t row) const {
    const char* cell = GetCell(column, row);
    return cell != nullptr ? cell : "";
}

uint32_t CFileChaseBase::GetColumn13Number(int32_t row) const {
    const char* cell = GetCell(chase_table::kColNumber13, row);
    return cell != nullptr ? vqd::str_to_uint(cell) : 0;
}

int32_t CFileChaseBase::TestColumn14(int32_t row) const {
    if (row == kChaseNoRow) return 0;
    return BinaryTableTestCondition(table, chase_table::kColCondition14, static_cast<uint32_t>(row), 0);
}

// Only the presence of a cell counts; its text is not evaluated. Column 18 is treated alike.
int32_t CFileChaseBase::HasColumn12(int32_t row) const { return GetCell(chase_table::kColOption12, row) != nullptr ? 1 : 0; }

int32_t CFileChaseBase::HasColumn18(int32_t row) const { return GetCell(chase_table::kColOption18, row) != nullptr ? 1 : 0; }

const char* CFileChaseBase::GetJoinedName(int32_t row) {
    // Emptied first, so both early returns below give "" rather than the name of an earlier call.
    joined_name[0] = '\0';
    const char* head = GetCell(chase_table::kColNameHead, row);
    const char* tail = GetCell(chase_table::kColNameTail, row);
    if (head == nullptr || tail == nullptr) return joined_name;
    const size_t a = std::strlen(head);
    const size_t b = std::strlen(tail);
    // The >= keeps a byte for the terminator: 40 + 23 = 63 characters fit the 64 bytes, 40 + 24 =
    // 64 are refused.
    if (a + b >= sizeof joined_name) {
        vqd::debug_print("CFileChaseBase: the name of row %d (%u bytes) does not fit %u bytes\n", row,
                         static_cast<uint32_t>(a + b), kChaseJoinedNameBytes);
        return joined_name;
    }
    std::memcpy(joined_name, head, a);
    // The extra byte copies the tail's terminator, which ends the joined name.
    std::memcpy(joined_name + a, tail, b + 1);
    return joined_name;
}

CFileChaseProjectTable::CFileChaseProjectTable(const char* path, uint32_t category, uint32_t mode)
    : CFileCSV(path, category, mode) {}

void CFileChaseProjectTable::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = PrepareTable()) table = prepared;
}

const char* CFileChaseProjectTable::GetText(uint32_t column, int32_t row) const {
    // No row gives null here, unlike CFileChaseBase::GetText, which gives "", so callers must test
    // the result.
    if (row == kChaseNoRow) return nullptr;
    return BinaryTableGetCell(table, column, static_cast<uint32_t>(row));
}

int32_t CFileChaseProjectTable::TestCondition(uint32_t column, int32_t row, int32_t valueWhenEmpty) const {
    // No row is 0 even if valueWhenEmpty is not; that value is only passed on for real rows.
    if (row == kChaseNoRow) return 0;
    return BinaryTableTestCondition(table, column, static_cast<uint32_t>(row), valueWhenEmpty);
}
