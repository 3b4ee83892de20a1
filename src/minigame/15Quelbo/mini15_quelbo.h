// The quiz game (action id 266) as the action table creates it.
// Minimal for now: the game has no code yet; the action does nothing but exist.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini15Quelbo final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
