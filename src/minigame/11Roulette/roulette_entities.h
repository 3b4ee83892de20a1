// The table's entities: the wheel, the ball, the bet cursor, the winning-number marker and the chips, each a
// mesh of the current stage picked by its mesh id.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

namespace mng_roulette {

constexpr int32_t kRouletteWheelMesh = 0;
constexpr int32_t kRouletteBallMesh = 999;
constexpr int32_t kRouletteCursorMesh = 111;
constexpr int32_t kRouletteWinMarkerMesh = 777;
constexpr int32_t kRouletteChipCount = 4;
constexpr int32_t kRouletteChipMeshes[kRouletteChipCount] = {1, 5, 25, 100};

// Minimal for now: the entity keeps its mesh id; finding the stage mesh and drawing it come with the roulette
// entities.
class CRouletteEntity : public Entity {
public:
    explicit CRouletteEntity(int32_t meshId) : meshId(meshId) {}
    // Where the tasks place the piece: the entity's position, and its turn as a quaternion (x, y, z, w).
    void Place(const EntityVec4& position, const EntityVec4& turn) {
        SetPositionRaw(position);
        rotation = turn;
    }
    int32_t meshId;
    EntityVec4 rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

class CRouletteEntityWheel : public CRouletteEntity {
public:
    CRouletteEntityWheel() : CRouletteEntity(kRouletteWheelMesh) {}
};

class CRouletteEntityBall : public CRouletteEntity {
public:
    CRouletteEntityBall() : CRouletteEntity(kRouletteBallMesh) {}
};

class CRouletteEntityCursor : public CRouletteEntity {
public:
    CRouletteEntityCursor() : CRouletteEntity(kRouletteCursorMesh) {}
};

class CRouletteEntityWinMarker : public CRouletteEntity {
public:
    CRouletteEntityWinMarker() : CRouletteEntity(kRouletteWinMarkerMesh) {}
};

// A chip 0 to 3; an index outside gives the first chip's mesh.
class CRouletteEntityChip : public CRouletteEntity {
public:
    explicit CRouletteEntityChip(int32_t index)
        : CRouletteEntity(kRouletteChipMeshes[index >= 0 && index < kRouletteChipCount ? index : 0]), chipIndex(index) {}
    int32_t chipIndex;
};

}  // namespace mng_roulette
