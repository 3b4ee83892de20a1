// The CPU's boat of the chase. Minimal for now (CPU boat): it follows no route, fires no attack and locks no
// sight; it takes its hit points, speeds and attack from the course parameters so that a race can be run,
// and keeps what the boat manager tells it.
#pragma once

#include <cstdint>

#include "src/minigame/32BoatChase/mgbc_boat_base.h"

class CMgBcBoatEnemy : public CMgBcBoatBase {
public:
    CMgBcBoatEnemy() { CreateRider(); }
    // The attack request of this frame (0 none, bit 0 attack).
    int32_t TickFireTimer() { return fireRequest; }
    void OnRammed(bool boosted, const float* /*push*/) { ++rams, lastRamBoosted = boosted; }
    void OnPlayerHitObstacle() { ++playerObstacleHits; }
    void ShowSight(bool aiming) { sightShown = aiming; }
    bool TakeHit() override { return takesHits; }
    void LoadParameters() override;

    int32_t fireRequest = 0;
    bool takesHits = true;
    int32_t rams = 0;
    bool lastRamBoosted = false;
    int32_t playerObstacleHits = 0;
    bool sightShown = false;
};
