// What the mahjong game hears from the rest of the game.
#pragma once

// The player quit the game through the select-button menu. The mission is already retired and the action's
// teardown releases the visit, so the table has nothing left to do here.
inline void MjOnSelectPauseQuit() {}
