// What an enemy's defeat gives the current protagonist, and the camera facts the out-of-view placement reads.
// The points also go to the current protagonist's record while the save data exists, and the record counts
// the defeated enemies. The ledger keeps the mission's two words that the enemies read and the mission manager
// does not keep: the points-scaling word and the state word of the battle-event protection.
#pragma once

#include <cstdint>

// The protagonist record's defeated-enemies count stops here.
constexpr uint16_t kDefeatedEnemiesCap = 9999;

struct EnemyPointsLedger {
    int64_t points = 0;
    uint32_t credits = 0;          // defeats credited to the player
    int32_t pointsScaling = 0;     // non-zero: points are scaled by 0.05
    int32_t missionStateWord = 0;  // non-zero: battle event 38 gives enemies no protection bit 5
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
