// The first shooting gallery (action id 273). Minimal for now: a plain minigame action until the gallery is built.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini26Shooting final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
