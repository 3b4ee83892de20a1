// The table-tennis game (action id 276). Minimal for now: a plain minigame action until the game is built.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini29TableTennis final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
