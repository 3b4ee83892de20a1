// The names of the club hostesses raised in the club-training game. Minimal for now: the game is not built,
// so a name is the one a caller stored in CabaikuGirlChosenNames, else the built-in default.
#pragma once

#include <cstdint>

inline const char* CabaikuGirlChosenNames[4] = {};
inline const char* const CabaikuGirlDefaultNames[4] = {"ホステスA", "ホステスB", "ホステスC", "ホステスD"};

// The player-chosen name of raised hostess n when one was entered, else her built-in default; null above 3.
inline const char* GetCabaikuGirlName(uint32_t index) {
    if (index > 3) return nullptr;
    const char* chosen = CabaikuGirlChosenNames[index];
    return chosen != nullptr && chosen[0] != '\0' ? chosen : CabaikuGirlDefaultNames[index];
}
