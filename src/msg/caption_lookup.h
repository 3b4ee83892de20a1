// Caption lookups of the message system: texts that the message tables give for a kind and a key text.
// Minimal for now: the message tables are not read yet, so nothing is found.
#pragma once

#include <cstdint>

// The caption of database table 4 for a kind and a key text, or the default text.
inline const char* DbCaptionLookup(int32_t /*kind*/, const char* /*key*/, const char* defaultText) {
    return defaultText;
}

// The last query of FindStrTbl4Text (sub-table, key text, occurrence number), kept while the tables are
// not read, so its callers can be checked.
struct StrTbl4Query {
    int32_t kind = -1;
    char key[256] = {};
    uint32_t occurrence = 0;
    int32_t count = 0;
};
inline StrTbl4Query g_LastStrTbl4Query;

// The caption found in string table 4 for a kind and a key text; the empty text when none.
inline const char* FindStrTbl4Text(int32_t kind, const char* key, uint32_t occurrence) {
    g_LastStrTbl4Query.kind = kind;
    g_LastStrTbl4Query.occurrence = occurrence;
    uint32_t at = 0;
    for (; key != nullptr && key[at] != '\0' && at + 1 < sizeof g_LastStrTbl4Query.key; ++at)
        g_LastStrTbl4Query.key[at] = key[at];
    g_LastStrTbl4Query.key[at] = '\0';
    ++g_LastStrTbl4Query.count;
    return "";
}
