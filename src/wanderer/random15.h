// The game's shared 15-bit generator: one state word, state = (state × 85 + 127) & 0x7FFF per draw.
#pragma once

#include <cstdint>

inline uint32_t g_Random15State = 0;

// The next value, 0-32767.
inline int32_t Random15() {
    g_Random15State = (g_Random15State * 85u + 127u) & 0x7FFFu;
    return static_cast<int32_t>(g_Random15State);
}
// The same generator under the name the chase sections use.
inline int32_t SharedRandom15() { return Random15(); }
