// The tintiro records of the game data: the visits played and the points won at the table. Both live in the
// saved record, so they survive a reload; without save data there is nothing to count.
#pragma once

#include <cstdint>

#include "src/save_data/save_data.h"

namespace tintiro_records {
// The table's section of the game data starts here with its version word.
constexpr uint32_t kSectionAt = 63368;
// The visits played (uint32, at most 999). This word, the one after the version word, is this game's own
// placement for the count: nothing else in the game data reads it.
constexpr uint32_t kPlayCountAt = 63372;
constexpr uint32_t kPlayCountMax = 999;
// The points won (uint32, at most 99,999,999); the pause screen's completion page reads it.
constexpr uint32_t kPointsWonAt = 63376;
constexpr uint32_t kPointsWonMax = 99999999;

inline uint32_t Read(uint32_t at) {
    return g_pSaveData != nullptr ? static_cast<uint32_t>(g_pSaveData->ReadS32(at)) : 0u;
}
inline void Write(uint32_t at, uint32_t v) {
    if (g_pSaveData != nullptr) g_pSaveData->WriteS32(at, static_cast<int32_t>(v));
}
}  // namespace tintiro_records

// The visits of the table counted in the game data; a stored word above the limit (a damaged record) reads as
// the limit.
inline int32_t TintiroPlayCount() {
    const uint32_t n = tintiro_records::Read(tintiro_records::kPlayCountAt);
    return static_cast<int32_t>(n < tintiro_records::kPlayCountMax ? n : tintiro_records::kPlayCountMax);
}

// One more visit played, stopping at the limit (a damaged word is stored back as the limit).
inline void CountTintiroVisit() {
    const uint32_t n = static_cast<uint32_t>(TintiroPlayCount()) + 1;
    tintiro_records::Write(tintiro_records::kPlayCountAt,
                           n < tintiro_records::kPlayCountMax ? n : tintiro_records::kPlayCountMax);
}

inline uint32_t TintiroPointsWon() {
    const uint32_t n = tintiro_records::Read(tintiro_records::kPointsWonAt);
    return n < tintiro_records::kPointsWonMax ? n : tintiro_records::kPointsWonMax;
}

// Adds what the player took back from the table; nothing for an amount of 0 or below. Stops at the limit.
inline void AddTintiroPointsWon(int64_t amount) {
    if (amount <= 0) return;
    const int64_t sum = static_cast<int64_t>(TintiroPointsWon()) + amount;
    const int64_t max = tintiro_records::kPointsWonMax;
    tintiro_records::Write(tintiro_records::kPointsWonAt, static_cast<uint32_t>(sum < max ? sum : max));
}
