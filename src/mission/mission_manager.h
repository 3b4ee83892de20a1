// The mission manager. Minimal for now: there is no current mission.
#pragma once

#include <cstdint>

class MissionManager {
public:
    // The pause type of the current mission: 37 without a current mission.
    int32_t GetPauseType() const { return 37; }
};

// The one mission manager; null until the game creates it.
inline MissionManager* g_pMissionManager = nullptr;
