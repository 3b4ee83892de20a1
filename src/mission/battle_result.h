// The battle result object of the battle missions: its result word (0 none, 1 and 2 set by the message
// scripts). Minimal for now: the word alone.
#pragma once

#include <cstdint>

struct CBattleResult {
    int32_t resultWord = 0;
};
inline CBattleResult g_BattleResult;
