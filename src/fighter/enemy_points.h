// What an enemy's defeat gives the current protagonist, and the camera facts the out-of-view placement reads.
// Minimal for now: the protagonist's record (defeated-enemies counter, points), the mission manager's
// points-scaling word and the current camera are not reachable from the fighters yet; these stand in.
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

// The current camera: eye, look-at point and field of view (16-bit angle); valid false without a camera.
struct EnemyViewQuery {
    bool valid = false;
    float eye[3] = {};
    float lookAt[3] = {};
    int32_t fov16 = 0;
};

inline EnemyViewQuery& EnemyViewQueryStandIn() {
    static EnemyViewQuery view;
    return view;
}
inline EnemyViewQuery GetEnemyViewQuery() { return EnemyViewQueryStandIn(); }
