// The pachinko parlour shell (action id 275). Minimal for now: a plain minigame action until the shell is built.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini28Pachi final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
