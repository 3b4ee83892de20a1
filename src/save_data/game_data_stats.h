// The play statistics of the game data that the records list shows. Minimal for now (save data, subsystem
// 30): the game data record does not carry these fields yet, so they are kept here; the difficulty, the
// difficulty changes (the lowered-retry count) and the play time come from the save data itself.
#pragma once

#include <cstdint>

struct GameDataStats {
    uint32_t continues = 0;
    uint8_t knockDowns = 0;
    uint8_t weaponsBroken = 0;
    uint8_t heatFinishes = 0;
    float distance = 0.0f;  // metres
};
inline GameDataStats g_GameDataStats;
