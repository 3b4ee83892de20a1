// The mission kinds that the factory builds.
#pragma once

#include <cstdint>

#include "src/mission/mission_adventure.h"
#include "src/mission/mission_adventure_chase.h"
#include "src/mission/mission_adventure_kinds.h"
#include "src/mission/mission_arena.h"
#include "src/mission/mission_battle.h"
#include "src/mission/mission_imp_base.h"
#include "src/mission/mission_minigame.h"
#include "src/mission/mission_side_kinds.h"
#include "src/mission/mission_system_kinds.h"
