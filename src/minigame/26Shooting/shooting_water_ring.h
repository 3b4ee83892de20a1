// The rings that spread over the sea where something hits the water.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_cube_world.h"

namespace MGShooting {

struct MGShootingWaterRingSpawn {
    float life = 0.0f;  // frames
    float radius = 0.0f;
    float growth = 0.0f;  // radius per frame
    ShootingVec4 centre;
};

// Minimal for now: the rings are neither kept nor drawn yet; the list counts the spawns and keeps the
// last record, so the sea can be given real rings later without touching the callers.
struct MGShootingWaterRingList {
    int32_t spawned = 0;
    MGShootingWaterRingSpawn last;
};

class MGShootingWaterRing {
public:
    static void Spawn(MGShootingWaterRingList* list, const MGShootingWaterRingSpawn& record) {
        if (list == nullptr) return;
        ++list->spawned;
        list->last = record;
    }
};

}  // namespace MGShooting
