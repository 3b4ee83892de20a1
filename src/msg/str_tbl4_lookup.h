// Texts of db table 4 (the message table) found by a kind and a key text.
#pragma once

#include <cstdint>

#include "src/msg/language_index.h"

// The "message" text of the entry named `key` in the caption table of row `kind` of db table 4 (the table
// nested in each row, its entries named by their key texts); the empty text when the table is not loaded,
// the row has no entries or none is named so.
inline const char* FindStrTbl4TextByKey(uint32_t kind, const char* key) {
    return key != nullptr ? FindDbTable4MessageOrEmpty(kind, key) : "";
}
