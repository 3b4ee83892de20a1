// The darts machine's LED display as the darts minigame drives it: animations of LED frames, the frame of
// layer 0, the texts of the layers and the address character of each board number. Every operation does
// nothing while the stage has no darts board.
#pragma once

#include <cstddef>
#include <cstdint>

// Plays the frames of the text ("(" ... ")" groups) one after another.
void PlayLedAnimation(const char* text);
// Stops the animation: its last frame stays on layer 2.
void StopLedAnimation();
// The whole display back to its resting state: no animation, no loop, layers 1 and 2 empty and layer 0 all
// off.
void ResetLedBoard();
// Layer 0 shows the first closed frame of the text (from the last "(" before the first ")"); a text
// without one leaves layer 0 empty.
void SetLedLayerFrame(const char* text);
// Layer `layer` holds the text (at most 255 bytes).
void SetLedLayerText(int32_t layer, const char* text);
// The address character of board number n (1-20): "A" plus the number's position in the machine's table of
// the board order; 0 for any other n.
char GetLedAddress(int32_t n);
