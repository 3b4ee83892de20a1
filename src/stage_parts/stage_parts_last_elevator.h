// The last elevator (part type "LastElevator"): a ride shown without end. The moving mesh (the record's
// mesh id) slides down and wraps back up every 20 units while the still mesh (parameter 0) stays put; both
// draw with a shader value that follows the travel.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

constexpr float kLastElevatorStep = 0.083333336f;  // one twelfth of a unit per update
constexpr float kLastElevatorWrap = 20.0f;

class CStagePartsLastElevator : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
};

class CStagePartsLastElevatorGeometry : public CStagePartsGeometry {
public:
    // The still mesh may be null: the shaft then shows the moving mesh only.
    CStagePartsLastElevatorGeometry(IStagePartMesh* moving, IStagePartMesh* still);

    int32_t IsVisible(int32_t cameraIndex) override;
    void Update() override;
    void ClipSetup() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawSort() override;
    void DrawGlare() override;
    // Both meshes into the luminance map; no render node calls it.
    virtual void DrawShaftLuminance();

    float m_halfExtents[4] = {};
    float m_centre[4] = {};
    float m_offset[4] = {};
    IStagePartMesh* m_moving = nullptr;
    IStagePartMesh* m_still = nullptr;
    float m_movingWorld[4][4];
    float m_stillWorld[4][4];
    StagePartsNodePalette m_movingPalette;  // node matrices of each mesh, recomputed in pass 1
    StagePartsNodePalette m_stillPalette;
    int32_t m_lightCount = 0;
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    int32_t m_cullState = 0;
    float m_travel = 0.0f;
    float m_shaderValue = 0.0f;

private:
    // Binds the lights (when asked) and runs `draw` for the moving mesh and then the still one, each under
    // its own world matrix, with the shader value as scalar.
    template <typename F>
    void DrawBoth(bool lights, F&& draw);
};
