// The current arena tournament kind under its older name: the arena state's word.
#pragma once

#include <cstdint>

#include "src/colosseum/arena_state.h"

inline int32_t& g_ArenaTournamentKind = ArenaTournamentKind;
