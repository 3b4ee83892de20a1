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

class MGShootingWaterRing;

// The rings alive, oldest first; the environment owns it and empties it when it goes.
struct MGShootingWaterRingList {
    MGShootingWaterRingList() = default;
    ~MGShootingWaterRingList() { Clear(); }
    MGShootingWaterRingList(const MGShootingWaterRingList&) = delete;
    MGShootingWaterRingList& operator=(const MGShootingWaterRingList&) = delete;
    void Clear();
    int32_t Count() const;

    MGShootingWaterRing* head = nullptr;
    MGShootingWaterRing* tail = nullptr;
};

class MGShootingWaterRing {
public:
    // Appends a ring to the list; nothing when it cannot be allocated or there is no list.
    static MGShootingWaterRing* Spawn(MGShootingWaterRingList* list, const MGShootingWaterRingSpawn& record);
    // Ages every ring, moving it with the drift; a ring at the end of its life is freed.
    static void UpdateAll(MGShootingWaterRingList* list, const float* drift);
    static void DrawAll(const MGShootingWaterRingList* list);
    void Draw() const;

    float life = 0.0f;
    float radius = 0.0f;
    float growth = 0.0f;
    float alpha = 0.0f;
    float textureSpan = 0.0f;
    float rotation = 0.0f;
    float wavePhase = 0.0f;
    float waveSpan = 0.0f;
    ShootingVec4 centre;
    MGShootingWaterRing* prev = nullptr;
    MGShootingWaterRing* next = nullptr;
};

}  // namespace MGShooting
