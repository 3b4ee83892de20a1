// The battle result object of the battle missions: its result word (0 none, 1 and 2 set by the enemy
// generator's commands) and its lesson verdict (1 passed, 2 failed). Whether the running fight is decided is
// the mission globals' fight-decided word, which the battle kinds set when the fight is won or lost.
#pragma once

#include <cstdint>

#include "src/mission/mission_val.h"

struct CBattleResult {
    int32_t resultWord = 0;
    int32_t lessonVerdict = 0;
};
inline CBattleResult g_BattleResult;

// Whether the running fight has been decided (won or lost): no fighter acts on it any more.
inline bool IsBattleEndReported() { return MissionGlobals().battleWordA != 0; }
