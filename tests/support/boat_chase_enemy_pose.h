// Puts the boat chase's CPU boat somewhere else by hand: its pose moved by (dx, dz) with its guide points,
// so that its route following does not pull it back.
#pragma once

#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"

namespace zelk_test {

inline void MoveBoatChaseEnemy(CMgBcBoatEnemy* enemy, float dx, float dz) {
    if (enemy == nullptr) return;
    float at[4];
    for (int c = 0; c < 4; ++c) at[c] = enemy->m_position[c];
    at[0] += dx;
    at[2] += dz;
    enemy->SetPose(at, enemy->m_heading);
}

}  // namespace zelk_test
