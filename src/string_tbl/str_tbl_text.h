// Texts of the program's string tables by table and index, as the heat actions read them: table 127 gives
// the counter tutorial's title and text (strings 54 and 55); table 14 is read by row and column. Minimal
// for now: waits on the string table's binding (subsystem 32); the texts are what the string table (or a
// test) put in the stand-in, and an unknown text is empty.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

struct StrTblTextStandIn {
    std::map<std::pair<int32_t, int32_t>, std::string> table127;  // (127, index)
    std::map<std::pair<int32_t, int32_t>, std::string> table14;   // (row, column)
};
inline StrTblTextStandIn g_StrTblTextStandIn;

// String `index` of table 127 (empty when missing).
inline const char* GetStrTbl127Text(int32_t index) {
    const auto it = g_StrTblTextStandIn.table127.find({127, index});
    return it != g_StrTblTextStandIn.table127.end() ? it->second.c_str() : "";
}
// The text of string table 14 at (row, column); empty when out of range.
inline const char* GetStrTbl14Text(int32_t row, int32_t column) {
    const auto it = g_StrTblTextStandIn.table14.find({row, column});
    return it != g_StrTblTextStandIn.table14.end() ? it->second.c_str() : "";
}
