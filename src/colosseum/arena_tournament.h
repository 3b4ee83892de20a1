// The current arena tournament kind, set when an arena tournament starts: the arena globals' word.
#pragma once

#include <cstdint>

#include "src/mission/arena_globals.h"

inline int32_t& g_ArenaTournamentKind = g_ArenaGlobals.arenaKind;
inline void SetArenaTournamentKind(int32_t kind) { g_ArenaTournamentKind = kind; }
