// The game's difficulty setting (0-3, 1 the default) that scales enemy numbers, damage and attribute bits.
// Minimal for now: the difficulty byte of the game data waits on the save data (subsystem 30); this is the
// value it (or a test) sets.
#pragma once

#include <cstdint>

inline uint8_t g_gameDifficultyStandIn = 1;
inline int32_t GetGameDifficulty() { return g_gameDifficultyStandIn; }
