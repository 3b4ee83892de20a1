// Bits of the active mission's attribute word, the current mission, protagonist and player position.
// Minimal for now: there is no mission manager, so the bits answer 1 and the protagonist is 0; tests
// may set the attribute word, the current mission and the player position the stand-in answers with.
#pragma once

#include <cstdint>

inline uint32_t MissionAttributeStandIn = 0xFFFFFFFFu;
inline float PlayerPositionStandIn[4] = {0, 0, 0, 0};

inline int32_t IsMissionFlagBit27() { return int32_t((MissionAttributeStandIn >> 27) & 1); }
inline int32_t IsMissionFlagBit29() { return int32_t((MissionAttributeStandIn >> 29) & 1); }
inline int32_t GetCurrentProtagonist() { return 0; }

class CMission {
public:
    int32_t m_kind = 0;  // the mission type code
};
inline CMission* CurrentMissionStandIn = nullptr;
inline CMission* GetCurrentMission() { return CurrentMissionStandIn; }

// The player's position (from the player entity, else the value kept by the mission stack).
inline void GetPlayerPosition(float* out) {
    for (int i = 0; i < 4; ++i) out[i] = PlayerPositionStandIn[i];
}
// The player's 16-bit facing, found the same way.
inline int32_t GetPlayerFacing() { return 0; }

// Bits 30 and 31 of the active mission's attribute word; 1 while there is no mission manager.
inline int32_t IsMissionFlagBit30() { return int32_t((MissionAttributeStandIn >> 30) & 1); }
inline int32_t IsMissionFlagBit31() { return int32_t((MissionAttributeStandIn >> 31) & 1); }

// Kept by the arena missions: 1 from the arena battle's closing fade until their reset or finish; no
// gated cue plays while it is set.
inline int32_t ArenaSoundGate = 0;
