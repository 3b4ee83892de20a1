// The follower chips of the scenario characters: AIChip_Stalk (kind 6, in stalker_chip.h) walks a stalker
// after the player, AIChip_Audience (kind 68, in onlooker_chips.h) stands a stalker at a wall to watch a
// battle.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip.h"

#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/stalker_chip.h"
