// The result screens and the choice of opponents. Minimal for now: a hand's result adds the hand's point
// changes to the seats at once, the player confirms it with the confirm button, the final result ends at once
// after recording the match, and the opponents stay those the visit seated.
#pragma once

#include <cstdint>

// Minimal for now: the seats keep the characters the visit gave them.
void MjChooseOpponents();
// Minimal for now: the hand's point changes reach the seats when the result opens.
void MjShowHandResult(int32_t screen);
// Minimal for now: the player's confirm button acknowledges a shown result.
void MjResultScreenFrame();
// The final result task (table task slot 2); minimal for now: it settles the standings, records the match and ends.
void* MjCreateFinalResultTask(void* parent);
