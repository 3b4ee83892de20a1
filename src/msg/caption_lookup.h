// Caption lookups of the message system: texts that the message tables give for a kind and a key text.
// Minimal for now: the message tables are not read yet, so nothing is found.
#pragma once

#include <cstdint>

// The caption of database table 4 for a kind and a key text, or the default text.
inline const char* DbCaptionLookup(int32_t /*kind*/, const char* /*key*/, const char* defaultText) {
    return defaultText;
}

// The caption found in string table 4 for a kind and a key text; the empty text when none.
inline const char* FindStrTbl4Text(int32_t /*kind*/, const char* /*key*/, uint32_t /*flags*/) { return ""; }
