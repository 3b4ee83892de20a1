// The shogi game (action id 267) as the action table creates it.
// Minimal for now: the game has no code yet; the action does nothing but exist.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini16Shogi final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
