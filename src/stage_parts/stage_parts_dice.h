// The dice table of the chohan dice game: the cup and the two dice are stage meshes drawn through stage-part
// geometry. The game makes its CStagePartsChohan entities itself, gives each a CStagePartsChohanGeometry
// with AttachChohanGeometry (the cup over stage mesh 1, each die over mesh 0), writes the dice's placement
// every frame of a throw and turns the face that lies on top with SetDieFace.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
class CStagePartsChohanGeometry;

// An entity of the dice game (not made by the factory, not in the stage-part registry).
class CStagePartsChohan : public CStageParts {
public:
    CStagePartsChohanGeometry* m_geometry = nullptr;
};

class CStagePartsChohanGeometry : public CStagePartsGeometry {
public:
    // The face matrix starts as the inverse rest transform of the mesh model's "RHPOS0" node (the identity
    // when the mesh has no model or no such node).
    explicit CStagePartsChohanGeometry(IStagePartMesh* mesh);

    // Drawn only while its owner shows it.
    int32_t IsVisible(int32_t) override { return m_shown; }
    // Adds the die to the frame's shadow casters.
    void ClipSetup() override;
    void DrawShadow() override;
    void DrawLuminance() override;
    void DrawOpaque() override;
    void DrawSort() override {}

    // The world matrix of this frame's draws: the face matrix, then the placement.
    void GetWorldMatrix(float out[4][4]) const;

    float m_face[4][4];
    float m_placement[4][4];
    float m_position[4] = {};
    float m_rotation[4] = {0, 0, 0, 1};
    IStagePartMesh* m_mesh = nullptr;
    int32_t m_shown = 1;
    int32_t m_lightCount = 0;
    uint16_t m_lightIds[2] = {0, 0};
};

// Builds the geometry over the stage mesh `meshId` of the stage's current area for the entity and its render
// nodes; null (nothing attached) when no stage mesh has that id.
CStagePartsChohanGeometry* AttachChohanGeometry(CStagePartsChohan* entity, uint16_t meshId);
// Turns the die so that face 1-6 lies on top; any other face leaves it unturned.
void SetDieFace(CStagePartsChohanGeometry* geometry, int32_t face);

// A die of the tintiro bowl: its model drawn where the recorded throw puts it. The depth and lit draws
// stop while the die is hidden (the player's prompt); its shadow and caster bound stay.
class CStagePartsDiceGeometry : public CStagePartsGeometry {
public:
    explicit CStagePartsDiceGeometry(IStagePartMesh* model = nullptr);

    int32_t IsVisible(int32_t) override { return 1; }
    // Keeps the die's position for its caster bound and its lights.
    void SetPosition(const EntityVec4& position) override;
    // Adds a caster bound of radius sqrt(3) at the die's position.
    void ClipSetup() override;
    // The depth draw (the 0x11 and 0x22 parts), while shown.
    void DrawShadow() override;
    // Into the shadow map.
    void DrawLuminance() override;
    // Lit by the stage lights nearest the die and the stage's directional light, while shown.
    void DrawOpaque() override;
    // Lit in the three depth-sorted blend groups; no render node of the die calls it.
    void DrawSort() override;

    IStagePartMesh* m_model = nullptr;
    float m_position[4] = {};
    // Row-major, the translation in the last row.
    float m_world[4][4];
    int32_t m_shown = 1;
};

// Builds the die's geometry over `model` (null: a die that draws nothing until it is given one) and its four
// render nodes: caster bound (pass mask 0x2), depth (0x4), shadow map (0x10) and lit draw (0x400).
CStagePartsDiceGeometry* AttachDiceGeometry(Entity* entity, IStagePartMesh* model);
