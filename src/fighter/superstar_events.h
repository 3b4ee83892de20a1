// The fight events the arena audience rates. The fighting states report them; the audience rating (action
// 197) turns them into events when it exists.
#pragma once

#include <cstdint>

class Fighter;

// Codes: 0 heat-action entry, 1 guard entry, 2 down or trip, 3 a hit, 4 quick recovery, 5 heat-action damage
// (the value is the attack id or the damage). Nothing happens without the audience rating.
void ReportSuperstarEvent(int32_t code, Fighter* attacker, Fighter* fighter, int32_t value);
