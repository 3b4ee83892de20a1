// The player's fighter. Minimal for now: there is no fighter.
#pragma once

#include <cstdint>

class CHumanDraw;

class CFighter {
public:
    CHumanDraw* GetDraw() { return m_draw; }
    CHumanDraw* m_draw = nullptr;
    uint8_t m_drawOverride = 0;  // forced to 1 by the visibility manager for one draw preparation
};

inline CFighter* GetPlayerFighter() { return nullptr; }
