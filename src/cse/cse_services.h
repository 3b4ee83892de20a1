// Small services the screens share: freeing a game-heap block that may be null, and the fighter-training
// schedule's readings (the week stage of a turn count and the opponent kinds of the three training matches).
#pragma once

#include <cstdint>

// Frees a game-heap block when there is one.
void SafeFree(void* block);

// Turn counts below 50 as they are; from 50 on folded into 30-49: turns - 20 x ((turns - 50) / 20 + 1).
int32_t GetWeekStage(int32_t turns);
// The match kind (13-17) of training match A for a turn index.
int32_t GetMatchKindA(int32_t turn);
// The match kind (18-22) of training match B for a turn index and the current disciple's losses.
int32_t GetMatchKindB(int32_t turn, int32_t losses);
// The match kind (22-27) of training match C for a turn index and the current disciple's three stats (each
// counting when it is at least 50).
int32_t GetMatchKindC(int32_t turn, int32_t statA, int32_t statB, int32_t statC);
