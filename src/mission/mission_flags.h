// Bits of the active mission's attribute word, the current mission, protagonist and player position.
// Minimal for now: there is no mission manager, so the bits answer 1 and the protagonist is 0.
#pragma once

#include <cstdint>

inline int32_t IsMissionFlagBit27() { return 1; }
inline int32_t IsMissionFlagBit29() { return 1; }
inline int32_t GetCurrentProtagonist() { return 0; }

class CMission {
public:
    int32_t m_kind = 0;
};
inline CMission* GetCurrentMission() { return nullptr; }

// The player's position (from the player entity, else the value kept by the mission stack).
inline void GetPlayerPosition(float* out) {
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
}
// The player's 16-bit facing, found the same way.
inline int32_t GetPlayerFacing() { return 0; }

// Bits 30 and 31 of the active mission's attribute word; 1 while there is no mission manager.
inline int32_t IsMissionFlagBit30() { return 1; }
inline int32_t IsMissionFlagBit31() { return 1; }
