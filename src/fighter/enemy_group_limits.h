// The group limits of the current disposition's battle settings (attackers, encirclers, attackers added per
// difficulty step). Minimal for now: the placement manager does not publish its battle settings yet; this
// stand-in holds what it (or a test) sets, and "not present" gives the built-in 2, 4 and 1.
#pragma once

#include <cstdint>

struct EnemyGroupLimits {
    bool present = false;
    uint8_t attackers = 2;
    uint8_t encirclers = 4;
    uint8_t step = 1;
};

inline EnemyGroupLimits& EnemyGroupLimitsStandIn() {
    static EnemyGroupLimits limits;
    return limits;
}
inline EnemyGroupLimits GetEnemyGroupLimits() { return EnemyGroupLimitsStandIn(); }
