// The input layer's two-player pad state that the minigames' player set-up talks drive: the set-up flag,
// the second-pad flag, the assignment-done flag, the two assigned pads and the pad assignment of a player
// slot. Every operation does nothing (or answers as idle) while the input objects do not exist.
#pragma once

#include <cstdint>

// The number of connected pads.
int32_t ConnectedPadCount();
// Raised while the players are being given their pads (one shared pad or two).
void SetTwoPlayerSetupFlag(bool raised);
// Raised while the second player reads a pad of their own.
void SetSecondPadFlag(bool raised);
void SetPadAssignmentDone(bool done);
// Both players back on the default device.
void ClearAssignedPads();
// Starts giving player slot `slot` the next pad (keyboard) that is used.
void StartPadAssignment(int32_t slot);
bool PadAssignmentFinished();
// The pad given to player slot 0 or 1; -1 for none (and while the input objects do not exist).
int32_t GetAssignedPad(int32_t slot);
// Clears the assignment-done and second-pad flags and both assigned pads.
void ClearTwoPlayerPadState();
