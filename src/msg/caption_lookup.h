// Caption lookups of the message system: the texts that db table 4 gives for a kind (its row) and a key
// text (the name of an entry of that row's caption table).
#pragma once

#include <cstdint>

#include "src/msg/language_index.h"

// The caption of db table 4 for a kind and a key text, or the default text.
inline const char* DbCaptionLookup(int32_t kind, const char* key, const char* defaultText) {
    return kind >= 0 ? FindDbTable4MessageOr(uint32_t(kind), key, defaultText) : defaultText;
}

// The caption found in db table 4 ("string table 4") for a kind and a key text, the key taking "|<occurrence>"
// in every language but Japanese when the occurrence is not 0; the empty text when none.
inline const char* FindStrTbl4Text(int32_t kind, const char* key, uint32_t occurrence) {
    return kind >= 0 ? FindDbTable4Text(uint32_t(kind), key, occurrence) : "";
}
