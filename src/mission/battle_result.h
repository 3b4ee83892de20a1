// The battle result object of the battle missions: its result word (0 none, 1 and 2 set by the message
// scripts), its battle-end word (set when a battle's end condition holds) and its lesson verdict (1 passed,
// 2 failed). Minimal for now: the words alone, which the battle mission (or a test) sets.
#pragma once

#include <cstdint>

struct CBattleResult {
    int32_t resultWord = 0;
    int32_t battleEnd = 0;
    int32_t lessonVerdict = 0;
};
inline CBattleResult g_BattleResult;

// Whether the battle result reports the end of the battle.
inline bool IsBattleEndReported() { return g_BattleResult.battleEnd != 0; }
