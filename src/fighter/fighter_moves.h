// The fighter code's move tables: per table number a list of move records (kind, first and second motion
// id); table 60 holds the special moves.
// The fighter data that would fill the tables is not described anywhere (no file, table or builder gives
// their rows), so they stay empty unless a caller (or a test) fills them.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

struct FighterMoveRecord {
    int32_t kind = 0;
    int32_t firstMotion = 0;
    int32_t secondMotion = 0;
};

constexpr int32_t kFighterSpecialMoveTable = 60;

inline std::map<std::pair<int32_t, int32_t>, FighterMoveRecord>& FighterMoveTables() {
    static std::map<std::pair<int32_t, int32_t>, FighterMoveRecord> tables;
    return tables;
}

// The move record of a table, or null.
inline const FighterMoveRecord* FighterMoveLookup(int32_t table, int32_t move) {
    const auto& tables = FighterMoveTables();
    const auto it = tables.find({table, move});
    return it != tables.end() ? &it->second : nullptr;
}
