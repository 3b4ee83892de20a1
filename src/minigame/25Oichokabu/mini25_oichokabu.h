// The oichokabu minigame action (id 272): minimal for now.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini25Oichokabu final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
