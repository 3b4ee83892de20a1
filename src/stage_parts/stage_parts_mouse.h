// Mice (part type "Mouse"): up to 32 mice that run straight ahead in a random direction at a slow constant
// speed, follow the ground, stop where the collision world blocks their way and wag their tails; head,
// body and tail are mesh nodes turned about the vertical axis.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
class IStagePartNodeMesh;
struct StagePartRecord;

constexpr uint32_t kMouseMax = 32;
constexpr float kMouseSpeed = 0.01f;
constexpr int32_t kMouseWagStep = 2048;
constexpr int32_t kMouseWagLimit = 8192;
constexpr int32_t kMouseHeadOffset = 2048;
constexpr float kMouseGroundProbe = 100.0f;
constexpr float kMouseGroundLift = 0.05f;
constexpr uint32_t kMouseBlockMask = 0xffff;
constexpr const char* kMouseNodeNames[3] = {"s_nak_ges1_mouse_head", "s_nak_ges1_mouse_body", "s_nak_ges1_mouse_tail"};

struct MouseRecord {
    float position[4] = {};
    float rotation[4] = {0, 0, 0, 1};
    float matrix[4][4] = {};
    uint16_t lightIds[2] = {0xFFFF, 0xFFFF};
    int32_t lightCount = 0;
    int32_t nodes[3] = {-1, -1, -1};  // head, body, tail; -1 when the mesh lacks one
    int32_t wag = 0;
    int32_t wagStep = kMouseWagStep;
    int32_t headOffset = kMouseHeadOffset;
    int32_t heading = 0;
    float speed = kMouseSpeed;
};

class CStagePartsMouseGeometry : public CStagePartsGeometry {
public:
    CStagePartsMouseGeometry(IStagePartMesh* mesh, const StagePartRecord* record);
    ~CStagePartsMouseGeometry() override;
    CStagePartsMouseGeometry(const CStagePartsMouseGeometry&) = delete;
    CStagePartsMouseGeometry& operator=(const CStagePartsMouseGeometry&) = delete;

    int32_t IsVisible(int32_t) override { return 1; }
    void Update() override;
    // Head, body and tail posed, then the opaque group with those node matrices.
    void DrawOpaque() override;
    void DrawSort() override;
    void DrawGlare() override;

    void UpdateMouse(MouseRecord& mouse);

    IStagePartMesh* m_mesh = nullptr;
    IStagePartNodeMesh* m_nodes = nullptr;
    float (*m_palette)[4][4] = nullptr;
    MouseRecord m_mice[kMouseMax];
    uint32_t m_count = 0;
};

class CStagePartsMouse : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    CStagePartsMouseGeometry* GetGeometry() const { return m_geometry; }

private:
    CStagePartsMouseGeometry* m_geometry = nullptr;
};
