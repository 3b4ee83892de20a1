// The roulette minigame action (id 261): minimal for now.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini11Roulette final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
