// The current arena tournament kind, set when an arena tournament starts. Minimal for now: the global and
// its setter.
#pragma once

#include <cstdint>

inline int32_t g_ArenaTournamentKind = 0;
inline void SetArenaTournamentKind(int32_t kind) { g_ArenaTournamentKind = kind; }
