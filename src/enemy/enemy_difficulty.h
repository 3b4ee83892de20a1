// The game's difficulty setting (0-3, 1 the default) that scales enemy numbers, damage and attribute bits.
// Minimal for now: the options and save data have no difficulty yet; this is the value they (or a test) set.
#pragma once

#include <cstdint>

inline uint8_t g_gameDifficultyStandIn = 1;
inline int32_t GetGameDifficulty() { return g_gameDifficultyStandIn; }
