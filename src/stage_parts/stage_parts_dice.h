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
