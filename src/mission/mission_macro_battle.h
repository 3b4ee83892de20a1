// The battle mission lives in mission_battle.h; this name is kept for the stage code that restarts it.
#pragma once

#include "src/mission/mission_battle.h"
