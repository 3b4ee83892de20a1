// The table's entities: the wheel, the ball, the bet cursor, the winning-number marker and the chips, each a
// mesh of the current stage picked by its mesh id and drawn through a geometry of its own in the scene passes.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

namespace mng_roulette {

constexpr int32_t kRouletteWheelMesh = 0;
constexpr int32_t kRouletteBallMesh = 999;
constexpr int32_t kRouletteCursorMesh = 111;
constexpr int32_t kRouletteWinMarkerMesh = 777;
constexpr int32_t kRouletteChipCount = 4;
constexpr int32_t kRouletteChipMeshes[kRouletteChipCount] = {1, 5, 25, 100};

// Every table piece casts the same box, whatever its mesh.
constexpr float kRouletteCasterRadius = 0.41332563f;
constexpr float kRouletteCasterHalf[4] = {0.253464f, 0.206752f, 0.252681f, 0.0f};

// Draws one stage mesh at a position and turn. Nothing is drawn while `visible` is 0; the shadow caster and
// the depth-offset draw also need `enabled`. Without a mesh (the stage has none of that id) nothing is drawn
// in any pass.
class CStagePartsRouletteGeometry : public CStagePartsGeometry {
public:
    explicit CStagePartsRouletteGeometry(IStagePartMesh* mesh);

    void ClipSetup() override;      // the shadow caster
    void DrawShadow() override;     // the depth-offset draw
    void DrawLuminance() override;  // the screen shadow
    void DrawOpaque() override;
    void DrawSort() override;

    // Translated to `position`, turned by `rotation`.
    void GetWorldMatrix(float out[4][4]) const;

    IStagePartMesh* mesh = nullptr;
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t visible = 1;
    int32_t enabled = 1;

private:
    bool Drawn() const { return visible != 0 && mesh != nullptr; }
};

class CRouletteEntity : public Entity {
public:
    explicit CRouletteEntity(int32_t meshId);
    ~CRouletteEntity() override;
    // Where the tasks place the piece: its position, and its turn as a quaternion (x, y, z, w); the geometry
    // draws it there.
    void Place(const EntityVec4& position, const EntityVec4& turn);
    // Shows or hides the piece.
    void SetVisible(bool shown) {
        if (geometry != nullptr) geometry->visible = shown ? 1 : 0;
    }

    int32_t meshId;
    EntityVec4 rotation{0.0f, 0.0f, 0.0f, 1.0f};
    // Owned by the entity's geometry list.
    CStagePartsRouletteGeometry* geometry = nullptr;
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
