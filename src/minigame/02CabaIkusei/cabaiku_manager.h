// The club-raising minigame's manager as the rest of the game sees it: whether it exists and whether it
// has started its time panel, and the club state of the action manager (2 while the club stage is active).
// Minimal for now: the values tests and callers set.
#pragma once

#include <cstdint>

class CActionCabaikuManager {
public:
    bool IsTimeDisplayOn() const { return m_timeDisplayOn; }
    void SetTimeDisplayOn() { m_timeDisplayOn = true; }
    // Starts the time panel's layout.
    void StartTimeLayout() { ++m_timeLayoutStarts; }
    bool m_timeDisplayOn = false;
    int32_t m_timeLayoutStarts = 0;
};
inline CActionCabaikuManager* g_pCabaikuManager = nullptr;

inline int32_t ActionManagerClubState = 0;
inline int32_t GetActionManagerClubState() { return ActionManagerClubState; }
