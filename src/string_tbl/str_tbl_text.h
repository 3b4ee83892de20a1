// Texts of the program's string tables by table and index, as the heat actions and result screens read
// them: strings 54 and 55 of the loaded string table's table 127 are the counter tutorial's title and text;
// "string table 14" is db table 14, read by row and column.
#pragma once

#include <cstdint>

#include "src/msg/language_index.h"
#include "src/string_tbl/file_string_tbl.h"

// String `index` of table 127 of the loaded string table (empty when missing).
inline const char* GetStrTbl127Text(int32_t index) {
    return index >= 0 ? GetStringTableFileText(127, uint32_t(index)) : "";
}
// The text of db table 14 at (row, column); empty when out of range.
inline const char* GetStrTbl14Text(int32_t row, int32_t column) {
    return row >= 0 && column >= 0 ? GetDbTable14Text(uint32_t(row), uint32_t(column)) : "";
}
