// Bits of the active mission's attribute word and the current protagonist.
// Minimal for now: there is no mission manager, so the bits answer 1 and the protagonist is 0.
#pragma once

#include <cstdint>

inline int32_t IsMissionFlagBit27() { return 1; }
inline int32_t IsMissionFlagBit29() { return 1; }
inline int32_t GetCurrentProtagonist() { return 0; }
