// The second shooting gallery (action id 278). Minimal for now: a plain minigame action until the gallery is built.
#pragma once

#include "src/minigame/minigame_base.h"

class CActionMini31Shooting2 final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
};
