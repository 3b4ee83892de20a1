// The fishing game (action id 274). Minimal for now: a plain minigame action until the game is built.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini27Fishing final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
