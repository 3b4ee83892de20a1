// Metro trains (part type "Metro"): up to two subway trains, each a stage mesh drawn at six car positions
// that slide along a straight track and jump back to its start every 900 frames, with headlight billboards,
// a particle effect on every car, the lens rain filter shaking while a train passes and a looping train
// sound that fades with the distance of the first train.
#pragma once

#include <cstdint>

#include "src/ptc/ptc_instance.h"
#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
struct StagePartRecord;

constexpr int32_t kMetroMaxTrains = 2;
constexpr int32_t kMetroCars = 6;
constexpr float kMetroCarSpacing = 20.5f;
constexpr float kMetroSpeed = 0.6666667f;
constexpr float kMetroLapFrames = 900.0f;
constexpr float kMetroGlowCap = 120.0f;
constexpr uint32_t kMetroCarEffect = 75400007;
constexpr uint32_t kMetroTrainCue = 0x09200000;
constexpr int32_t kMetroFalloffControl = 11;
constexpr uint16_t kMetroCompanionMeshIds[kMetroMaxTrains] = {4, 3};
constexpr char kMetroHeadlightNodeName[] = "[bb]plane54";
constexpr int32_t kMetroHeadlightRows = 40;

// A headlight billboard: offset from the train's position and size.
struct MetroHeadlight {
    float offset[3];
    float size[3];
};
extern const MetroHeadlight kMetroHeadlights[kMetroHeadlightRows];

// The distance of the last updated train from its track's start; drives the rain filter and the sound.
extern float g_MetroDistance;

class CStagePartsMetroSortGeometry;

struct MetroTrain {
    IStagePartMesh* mesh = nullptr;
    CStagePartsMetroSortGeometry* sort = nullptr;
    float boundsCentre[4] = {};
    float boundsRadius = 0.0f;
    float position[4] = {};
    float start[4] = {};
    float end[4] = {};
    float orientation[4] = {0, 0, 0, 1};
    float speed = kMetroSpeed;
    int32_t drawable = 0;
    float elapsed = 0.0f;
    float lapLength = kMetroLapFrames;
    uint16_t lightIds[2] = {0xFFFF, 0xFFFF};
    int32_t lightCount = 0;
    float direction[4] = {};
    IStagePartMesh* companion = nullptr;
    int32_t glowing = 1;
    float glowTime = 0.0f;
    float cars[kMetroCars][4] = {};
    PtcLink particles[kMetroCars];
    float matrix[4][4] = {};

    void PlaceCars();
};

// Draws one train's translucent groups, headlights and glow in the sorted passes.
class CStagePartsMetroSortGeometry : public CStagePartsGeometry {
public:
    int32_t IsVisible(int32_t) override { return m_train != nullptr && m_train->drawable != 0 ? 1 : 0; }
    void DrawSortLuminance() override;
    void DrawSort() override;
    void SetTrain(MetroTrain* train) { m_train = train; }
    MetroTrain* GetTrain() const { return m_train; }

private:
    MetroTrain* m_train = nullptr;
};

class CStagePartsMetroGeometry : public CStagePartsGeometry {
public:
    CStagePartsMetroGeometry(IStagePartMesh* mesh, const StagePartRecord* record,
                             CStagePartsMetroSortGeometry* const (&sorts)[kMetroMaxTrains]);
    ~CStagePartsMetroGeometry() override;
    CStagePartsMetroGeometry(const CStagePartsMetroGeometry&) = delete;
    CStagePartsMetroGeometry& operator=(const CStagePartsMetroGeometry&) = delete;

    int32_t IsVisible(int32_t) override { return 1; }
    // Rain filter, trains, train sound and its fall-off.
    void Update() override;
    // Fixes the sorted draws' depth and marks the trains drawable.
    void ClipSetup() override;
    void DrawOpaque() override;
    void DrawGlare() override;
    // The shadow-receiving opaque draw; no render node calls it.
    void DrawLuminanceShadowed();

    void UpdateTrain(MetroTrain& train);

    MetroTrain m_trains[kMetroMaxTrains];
    uint32_t m_trainCount = 0;
    int32_t m_rainControl = 1;
    uint32_t m_sound = 0xFFFFFFFFu;
};

class CStagePartsMetro : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    CStagePartsMetroGeometry* GetGeometry() const { return m_geometry; }

private:
    CStagePartsMetroGeometry* m_geometry = nullptr;
};

// Where headlight billboard `row` (0-39) stands for a train.
void MetroHeadlightPosition(const MetroTrain& train, int32_t row, float out[3]);
// The rain filter's shake factor at metro distance a.
float MetroShakeFactor(float a);
// The train sound's fall-off value for the segment from car 0 to car 5 of the first train.
float MetroSoundFalloff(const float car0[4], const float car5[4], float metroDistance);
