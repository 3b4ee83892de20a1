// Stage authors' test parts: "TestBall" (a ball bouncing on the ground), "TestWindDir" (an arrow and a grid
// showing the stage wind, drawn as debug primitives) and "TestMesh" (a stage mesh drawn with no behaviour;
// also made for the types "Movie" and "Suisou").
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
class IStagePartNodeMesh;
struct StagePartRecord;

constexpr float kTestBallFloor = 0.5f;
constexpr int32_t kWindGridHalf = 20;

class CStagePartsBallGeometry : public CStagePartsGeometry {
public:
    int32_t IsVisible(int32_t) override { return 1; }
    // Gravity at the action manager's frame rate, then a lossless bounce off the floor.
    void Update() override;
    void DrawOpaque() override;
    void DrawShadow() override { DrawOpaque(); }

    float m_position[4] = {0.0f, 5.0f, 0.0f, 0.0f};
    float m_velocity[4] = {};
};

class CStagePartsBall : public CStageParts {
public:
    CStagePartsBall();
    CStagePartsBallGeometry* GetGeometry() const { return m_geometry; }

private:
    CStagePartsBallGeometry* m_geometry = nullptr;
};

class CStagePartsWindDirGeometry : public CStagePartsGeometry {
public:
    int32_t IsVisible(int32_t) override { return 1; }
    // The arrow's matrix from the stage wind.
    void Update() override;
    // The arrow and the grid of wind power.
    void DrawOpaque() override;

    float m_matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

class CStagePartsWindDir : public CStageParts {
public:
    CStagePartsWindDir();
    CStagePartsWindDirGeometry* GetGeometry() const { return m_geometry; }

private:
    CStagePartsWindDirGeometry* m_geometry = nullptr;
};

class CStagePartsTestMeshGeometry : public CStagePartsGeometry {
public:
    explicit CStagePartsTestMeshGeometry(IStagePartMesh* mesh);
    ~CStagePartsTestMeshGeometry() override;
    CStagePartsTestMeshGeometry(const CStagePartsTestMeshGeometry&) = delete;
    CStagePartsTestMeshGeometry& operator=(const CStagePartsTestMeshGeometry&) = delete;

    int32_t IsVisible(int32_t) override { return 1; }
    void DrawOpaque() override;
    void DrawSort() override;
    // The shadow-receiving opaque and sorted groups; no render node calls it.
    void DrawShadowReceiving();

    float m_position[4] = {};
    IStagePartMesh* m_mesh = nullptr;
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    int32_t m_lightCount = 0;

private:
    void Prepare();
    IStagePartNodeMesh* m_nodes = nullptr;
    float (*m_palette)[4][4] = nullptr;
};

class CStagePartsTestMesh : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    CStagePartsTestMeshGeometry* GetGeometry() const { return m_geometry; }

private:
    CStagePartsTestMeshGeometry* m_geometry = nullptr;
};
