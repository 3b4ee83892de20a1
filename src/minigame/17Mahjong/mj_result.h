// The result screens and the choice of opponents. The result screens are minimal for now: a hand's result adds
// the hand's point changes to the seats at once, the player confirms it with the confirm button, and the final
// result ends at once after recording the match.
#pragma once

#include <cstdint>

// The four seats' characters: the ranking ladder's window, the other three protagonists once the story allows
// it, or four of the pool 33-47; the protagonist always sits at seat 0.
void MjChooseOpponents();
// Minimal for now: the hand's point changes reach the seats when the result opens.
void MjShowHandResult(int32_t screen);
// Minimal for now: the player's confirm button acknowledges a shown result.
void MjResultScreenFrame();
// The final result task (table task slot 2); minimal for now: it settles the standings, records the match and ends.
void* MjCreateFinalResultTask(void* parent);
