// The poker minigame action (id 262): minimal for now.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini12Poker final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
