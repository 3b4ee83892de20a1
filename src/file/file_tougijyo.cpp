/*
 * Keeps the prepared table when a load arrives and reads its cells as text or unsigned numbers.
 */
#include "src/file/file_tougijyo.h"

#include "engine/base/number_parse.h"

CFileTougijyoTable::CFileTougijyoTable(const char* path, uint32_t heapCategory, uint32_t loadMode)
    : CFileCSV(path, heapCategory, loadMode) {}

void CFileTougijyoTable::OnLoaded(uint32_t, int32_t, uint32_t) {
    // A null from PrepareTable leaves the pointer as it was, which is null after construction.
    if (void* prepared = PrepareTable()) table = prepared;
}

bool CFileTougijyoTable::HasCell(uint32_t column, uint32_t row) const {
    const char* cell = GetCell(column, row);
    return cell != nullptr && cell[0] != '\0';
}

bool CFileTougijyoTable::GetUint(uint32_t column, uint32_t row, uint32_t* value) const {
    if (!HasCell(column, row)) return false;
    *value = vqd::str_to_uint(GetCell(column, row));
    return true;
}
