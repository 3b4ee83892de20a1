// The game's difficulty setting (0-3, 1 the default) that scales enemy numbers, damage and attribute bits.
// It is the game data's difficulty byte while the save data exists; without it (tools, tests) the value
// below stands for it.
#pragma once

#include <cstdint>

#include "src/save_data/save_data.h"

inline uint8_t g_gameDifficultyStandIn = 1;
inline int32_t GetGameDifficulty() {
    if (g_pSaveData != nullptr) return g_pSaveData->Record()[game_data::kDifficultyAt];
    return g_gameDifficultyStandIn;
}
