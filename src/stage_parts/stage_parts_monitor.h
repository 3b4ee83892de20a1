// The photo monitor (part type "Monitor"): a wall screen that shows one of three photographs chosen by
// three story flags; the third first zooms quickly into the second photo and then cuts to the third. With
// none of the flags set the monitor is not drawn at all.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
class IStagePartNodeMesh;
struct StagePartRecord;

// The photos' textures and the story flag groups that show them (code-page-932 byte strings).
constexpr const char* kMonitorTextureNames[3] = {"adv_h_mr_01_always", "adv_h_mr_02_always", "adv_h_mr_03_always"};
constexpr const char* kMonitorFlagNames[3] = {
    "CHA08_\x8e\xca\x90^1\x82\xf0\x95\\\x8e\xa6",  // photo 1 shown
    "CHA08_\x8e\xca\x90^2\x82\xf0\x95\\\x8e\xa6",  // photo 2 shown
    "CHA08_\x8e\xca\x90^3\x82\xf0\x95\\\x8e\xa6",  // photo 3 shown
};

// States.
constexpr int32_t kMonitorBlank = 0;
constexpr int32_t kMonitorPhoto1 = 1;
constexpr int32_t kMonitorPhoto2 = 2;
constexpr int32_t kMonitorZooming = 3;
constexpr int32_t kMonitorPhoto3 = 4;
constexpr int32_t kMonitorNoTexture = 3;  // texture index of no photo

struct MonitorVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    uint32_t colour2;
    float uv[2];
};

class CStagePartsMonitorGeometry : public CStagePartsGeometry {
public:
    CStagePartsMonitorGeometry(IStagePartMesh* mesh);
    ~CStagePartsMonitorGeometry() override;
    CStagePartsMonitorGeometry(const CStagePartsMonitorGeometry&) = delete;
    CStagePartsMonitorGeometry& operator=(const CStagePartsMonitorGeometry&) = delete;

    int32_t IsVisible(int32_t) override { return m_state != kMonitorBlank ? 1 : 0; }
    // State from the flags, then the texture (and the zoom while zooming).
    void Update() override;
    // Depth 0 into the draw nodes and the node matrices of the mesh moved 0.01 along X.
    void ClipSetup() override;
    void DrawSortLuminance() override;
    // The mesh's opaque group, then the screen quad with the photo.
    void DrawOpaque() override;
    void DrawSort() override;

    // One step of the zoom; true when it ended (the rectangle is then back at rest).
    bool ZoomStep();
    void ResetRectangle();
    // The screen quad as drawn: four strip vertices with the current texture rectangle.
    void BuildQuad(MonitorVertex out[4]) const;

    float m_lightReference[4] = {};
    float m_halfExtents[4] = {};
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    int32_t m_lightCount = 0;
    IStagePartMesh* m_mesh = nullptr;
    IStagePartNodeMesh* m_nodes = nullptr;
    float (*m_palette)[4][4] = nullptr;
    float m_depth = 0.0f;
    float m_uMin = 0.0f, m_uMax = 1.0f, m_vMin = 0.0f, m_vMax = 1.0f;
    int32_t m_state = kMonitorPhoto1;
    int32_t m_textureIndex = kMonitorNoTexture;
    int32_t m_textures[4] = {};
    int32_t m_flagGroups[3] = {-1, -1, -1};
    int32_t m_flagBits[3] = {-1, -1, -1};
    int32_t m_zoomCounter = 0;
};

class CStagePartsMonitor : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    CStagePartsMonitorGeometry* GetGeometry() const { return m_geometry; }

private:
    CStagePartsMonitorGeometry* m_geometry = nullptr;
};
