// What an enemy's defeat gives the current protagonist, and the camera facts the out-of-view placement reads.
// Minimal for now: the protagonist's record (defeated-enemies counter, points) and the mission manager's
// points-scaling word wait on the game data and the missions (subsystem 30); this ledger stands in for them.
#pragma once

#include <cstdint>

struct EnemyPointsLedger {
    uint32_t defeatedEnemies = 0;  // capped at 9,999
    int64_t points = 0;
    uint32_t credits = 0;          // defeats credited to the player
    int32_t pointsScaling = 0;     // non-zero: points are scaled by 0.05
};

inline EnemyPointsLedger& GetEnemyPointsLedger() {
    static EnemyPointsLedger ledger;
    return ledger;
}

// The camera manager's current camera: eye, look-at point and field of view (16-bit angle); valid false
// without a camera.
struct EnemyViewQuery {
    bool valid = false;
    float eye[3] = {};
    float lookAt[3] = {};
    int32_t fov16 = 0;
};
EnemyViewQuery GetEnemyViewQuery();
