// The chohan minigame action (id 259): minimal for now.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini09Chohan final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
