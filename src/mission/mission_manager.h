// The mission manager. Minimal for now: there is no current mission.
#pragma once

#include <cstdint>

class MissionManager {
public:
    // The pause type of the current mission: 37 without a current mission.
    int32_t GetPauseType() const { return 37; }
    // The frame step. Minimal for now: there are no missions to run; the steps are counted.
    void Step() { ++m_steps; }
    int32_t m_steps = 0;
};

// The one mission manager; null until the game creates it.
inline MissionManager* g_pMissionManager = nullptr;
