// The monorail (part type "Monorail"): two cars and the joint between them run along the record's points at
// a fixed height, steered by bogies that turn toward the next point at a rate tied to the speed. The train
// speeds up to its cruising speed, brakes to a stop at one station point, dwells there, runs on to the end of
// the path, stays away for a random time and starts again from the first point.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
struct StagePartRecord;

constexpr float kMonorailHeight = 11.0f;
constexpr float kMonorailCruise = 0.4f;
constexpr float kMonorailAccel = 0.001f;
constexpr float kMonorailBrake = 0.000957f;
constexpr int32_t kMonorailDwellFrames = 900;
constexpr int32_t kMonorailStationWest = 13;  // first point with x < 0
constexpr int32_t kMonorailStationEast = 31;
constexpr int32_t kMonorailWaitBase = 1800;
constexpr int32_t kMonorailWaitSpread = 3000;

struct MonorailBogie {
    float position[4] = {};
    uint32_t next = 0;
    int32_t heading = 0;  // signed 16-bit angle
};

// One car, or the joint between the cars.
struct MonorailUnit {
    float matrix[4][4] = {};
    float boundsCentre[4] = {};
    float halfExtents[4] = {};
    float centre[4] = {};
    int32_t heading = 0;
    int32_t visible = 0;
    float depth = 0.0f;
    MonorailBogie bogies[2];  // [0] the front one
};

class CStagePartsMonorailGeometry : public CStagePartsGeometry {
public:
    // Needs at least two points (the caller checks).
    CStagePartsMonorailGeometry(IStagePartMesh* car, IStagePartMesh* joint, const StagePartRecord* record);
    ~CStagePartsMonorailGeometry() override;
    CStagePartsMonorailGeometry(const CStagePartsMonorailGeometry&) = delete;
    CStagePartsMonorailGeometry& operator=(const CStagePartsMonorailGeometry&) = delete;

    int32_t IsVisible(int32_t camera) override;
    void Update() override;
    // The three unit matrices, their visibility and the nearest depth into every bound render node.
    void ClipSetup() override;
    void DrawLuminance() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawSort() override;
    void DrawGlare() override;

    // Puts the train behind the first point, running at cruising speed.
    void Reset();
    // Moves one bogie by speed s; whether its next point was still ahead before the step.
    bool StepBogie(MonorailBogie& bogie, float s, bool frontOfFirstCar);
    void ComputeUnitMatrix(int32_t unit);

    IStagePartMesh* m_carMesh = nullptr;
    IStagePartMesh* m_jointMesh = nullptr;
    float m_carHalfExtents[4] = {};
    float m_carBoundsCentre[4] = {};
    float (*m_path)[4] = nullptr;
    uint32_t m_pointCount = 0;
    int32_t m_braking = 0;
    float m_speed = kMonorailCruise;
    int32_t m_station = kMonorailStationEast;
    int32_t m_wait = 0;
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    int32_t m_lightCount = 0;
    MonorailUnit m_units[3];  // car 0, car 1, joint

private:
    void BindLights();
    void DrawUnits(void (*draw)(IStagePartMesh* mesh));
};

class CStagePartsMonorail : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    CStagePartsMonorailGeometry* GetGeometry() const { return m_geometry; }

private:
    CStagePartsMonorailGeometry* m_geometry = nullptr;
};

// The turn limit of a bogie at speed s, in 16-bit angle units a frame.
int32_t MonorailTurnLimit(float speed);
