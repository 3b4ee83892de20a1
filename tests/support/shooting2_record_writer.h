// Writes the second shooting gallery's 536-byte record (little-endian) into a game data image, so that
// tests can start from a saved ranking of their own.
#pragma once

#include <cstdint>
#include <cstring>

namespace shooting2_record_writer {

struct Row {
    int32_t kind = 0;
    int32_t level = 0;
    uint32_t low = 0;
    uint32_t high = 0;
};

inline void Put32(uint8_t* p, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A valid record whose 32 rows are `rows` (missing rows zero), with the given counters.
inline void Write(uint8_t* record, const Row* rows, int32_t rowCount, uint32_t bestPlace = 32, uint32_t plays = 0,
                  uint32_t runs = 0, uint32_t highestLevel = 0, uint32_t validity = 1) {
    std::memset(record, 0, 536);
    Put32(record, validity);
    for (int32_t i = 0; i < rowCount && i < 32; ++i) {
        uint8_t* at = record + 4 + 16 * i;
        Put32(at, uint32_t(rows[i].kind));
        Put32(at + 4, uint32_t(rows[i].level));
        Put32(at + 8, rows[i].low);
        Put32(at + 12, rows[i].high);
    }
    Put32(record + 516, bestPlace);
    Put32(record + 520, plays);
    Put32(record + 524, runs);
    Put32(record + 528, highestLevel);
}

// Row i of a record: kind, level, low and high digit.
inline Row Read(const uint8_t* record, int32_t i) {
    const uint8_t* at = record + 4 + 16 * i;
    return Row{int32_t(Get32(at)), int32_t(Get32(at + 4)), Get32(at + 8), Get32(at + 12)};
}

}  // namespace shooting2_record_writer
