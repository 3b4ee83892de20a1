// Texts of db table 4 (the message table) found by a key in one of its columns.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/file/db_registry.h"
#include "src/file/db_table.h"

// The "message" text of the first row of db table 4 whose text cell in the column equals the key; the
// empty text when the table is not loaded or no row matches.
inline const char* FindStrTbl4TextByKey(uint32_t column, const char* key) {
    const DbTable table = DbGetTableRef(4);
    if (key == nullptr) return "";
    const uint32_t message = DbTableFindColumn(table, "message");
    const uint32_t rows = DbTableRowCount(table);
    for (uint32_t row = 0; row < rows; ++row) {
        const char* cell = DbTableGetText(table, row, column);
        if (cell != nullptr && std::strcmp(cell, key) == 0) {
            const char* text = DbTableGetText(table, row, message);
            return text != nullptr ? text : "";
        }
    }
    return "";
}
