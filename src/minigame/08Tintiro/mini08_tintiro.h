// The tintiro minigame action (id 258): minimal for now.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini08Tintiro final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
