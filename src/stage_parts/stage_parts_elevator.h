// The elevator car (part type "Elevator"): a car that rides its shaft on its own, accelerating, braking to
// stop level with a floor, waiting four seconds there and picking its next floor at random while it goes on
// in the same direction. The record's points are the floors (point i's height is floor i); the car is hidden
// during missions with attribute bit 30.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

constexpr int32_t kElevatorWaitFrames = 240;
constexpr int32_t kElevatorFirstWait = 10;
constexpr float kElevatorTopSpeed = 0.05f;
constexpr float kElevatorAcceleration = 0.001f;
constexpr float kElevatorBraking = 0.003f;

class CStagePartsElevator : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
};

class CStagePartsElevatorGeometry : public CStagePartsGeometry {
public:
    // A car over the mesh at the record's floors (the record must have at least one point).
    CStagePartsElevatorGeometry(IStagePartMesh* mesh, const StagePartRecord* record);
    ~CStagePartsElevatorGeometry() override;
    CStagePartsElevatorGeometry(const CStagePartsElevatorGeometry&) = delete;
    CStagePartsElevatorGeometry& operator=(const CStagePartsElevatorGeometry&) = delete;

    // Not drawn during missions with attribute bit 30; otherwise the car's box against the view.
    int32_t IsVisible(int32_t cameraIndex) override;
    void Update() override;
    void ClipSetup() override;
    void DrawOpaque() override;
    void DrawSort() override;
    void DrawGlare() override;
    void DrawSortLuminance() override;
    // The sorted-luminance draw once more; nothing calls it.
    virtual void DrawSortLuminanceCopy() { DrawSortLuminance(); }

    // Picks the next target floor from the floor just reached (shared 15-bit generator, one draw per try).
    void ChooseNextFloor();

    IStagePartMesh* m_mesh = nullptr;
    float m_halfExtents[4] = {};
    float m_centreOffset[4] = {};
    float m_position[4] = {};
    float m_world[4][4] = {};
    StagePartsNodePalette m_palette;  // the car's node matrices, recomputed in pass 1
    int32_t m_lightCount = 0;
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    float* m_floors = nullptr;
    int32_t m_floorCount = 0;
    int32_t m_previousFloor = 0;
    int32_t m_targetFloor = 0;
    int32_t m_wait = kElevatorFirstWait;
    float m_speed = 0.0f;
    float m_viewDepth = 0.0f;

private:
    void BeginDraw();
};
