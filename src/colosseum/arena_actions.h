// The actions of an arena match that its mission and the intro timeline drive: the announcer (136), the
// versus caption (205) and the extra challenge's HUD (311).
#pragma once

#include "src/colosseum/arena_caption.h"
#include "src/colosseum/arena_extra_hud.h"
#include "src/colosseum/arena_sound.h"
