// The dummy area (part type "DummyArea"): a placeholder mesh for a stage area that is not loaded yet. It is
// drawn fully while the named area is not loaded and shown, fades out over three frames once it is, and is
// then no longer drawn; the placeholder of area 56 also fades, more slowly, in missions with attribute bit 30.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
namespace stage {
class CStageArea;
}

constexpr int32_t kDummyAreaMissionFadeArea = 56;
constexpr float kDummyAreaFadeStep = 0.35f;
constexpr float kDummyAreaMissionFadeStep = 0.1f;

class CStagePartsDummyArea : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
};

class CStagePartsDummyAreaGeometry : public CStagePartsGeometry {
public:
    CStagePartsDummyAreaGeometry(IStagePartMesh* mesh, int32_t areaId, const StagePartRecord* record);

    int32_t IsVisible(int32_t cameraIndex) override;
    // The world matrix, the nodes' depths and the fade (the fade runs here, once a frame while shown).
    void ClipSetup() override;
    void DrawLuminance() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawSort() override;
    void DrawGlare() override;

    // The stage's area with the kept id, looked up afresh (null when the stage has none).
    stage::CStageArea* FindArea() const;

    IStagePartMesh* m_mesh = nullptr;
    float m_world[4][4];
    float m_position[4] = {};
    float m_rotation[4] = {0, 0, 0, 1};
    float m_centreOffset[4] = {};
    float m_halfExtents[4] = {};
    int32_t m_lightCount = 0;
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    float m_viewDepth = 0.0f;
    int32_t m_areaId = 0;
    float m_visibility = 0.0f;

private:
    void BeginDraw();
};

// Whether the area's load request is accepted and the area is ready (loaded, or nothing asked of it).
bool DummyAreaIsShown(const stage::CStageArea* area);
