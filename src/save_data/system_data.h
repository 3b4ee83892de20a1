// The system data of the save: the option bytes the player sets. Minimal for now: the options are kept
// in memory and start at 0.
#pragma once

#include <cstdint>

constexpr int32_t kSystemOptionCount = 64;
constexpr int32_t kSystemOptionGameCursor = 23;  // set: the game's own cursor instead of the arrow

class CSystemData {
public:
    // The option byte n, or 0 without system data or outside the options.
    static uint8_t GetOption(const CSystemData* data, int32_t n) {
        if (data == nullptr || n < 0 || n >= kSystemOptionCount) return 0;
        return data->m_options[n];
    }
    uint8_t m_options[kSystemOptionCount] = {};
};

inline CSystemData* g_pSystemData = nullptr;
