// The baccarat table (action id 277) as the action table creates it.
// Minimal for now: the game has no code yet; the action does nothing but exist.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini30Bakara final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
