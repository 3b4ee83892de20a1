// The generator every chance of the poker table draws from, and the entity changes the table's cards make.
#pragma once

#include <cstdint>

#include "src/mission/mt_random.h"

namespace mng_poker {

constexpr int32_t kPokerStageActionIdForMeshes = 7;

// The program's gameplay generator (a shared fallback while the program has none, as in tools and tests).
CMtRandom& PokerRandom();

}  // namespace mng_poker
