// The current disposition's battle settings (the 12 per-battle enemy parameters of the placement manager's
// disposition) and the group limits the group-combat step takes from them: attackers (byte 3), encirclers
// (byte 4) and attackers added per difficulty step (byte 5). Without a disposition the built-in 2, 4 and 1.
#pragma once

#include <cstdint>

// The placement manager's current battle settings, or null without the manager or a disposition.
const uint8_t* GetCurrentBattleSettings();

struct EnemyGroupLimits {
    bool present = false;
    uint8_t attackers = 2;
    uint8_t encirclers = 4;
    uint8_t step = 1;
};

EnemyGroupLimits GetEnemyGroupLimits();
