// What the mahjong game hears from the rest of the game. Minimal for now (mahjong): nothing to do.
#pragma once

// The player quit the game through the select-button menu.
inline void MjOnSelectPauseQuit() {}
