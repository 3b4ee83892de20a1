// Swinging lanterns (part types "Lantern", "LanternBB", "LanternTC"): each copy is a pendulum hanging from
// its placement that the stage wind pushes and gravity pulls back. The billboard kind also turns to the
// camera's heading; the "TC" kind fades out when the camera comes very close.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_model.h"

// What a lantern reads of the stage wind: the power that sways objects at a position, and the wind's current
// direction. The defaults read the stage action's wind object (none without a stage: no wind); the stage wind
// may install its own readers.
using LanternWindSwayAt = float (*)(const float position[4]);
using LanternWindDirection = void (*)(float out[4]);
inline LanternWindSwayAt g_LanternWindSwayAt = nullptr;
inline LanternWindDirection g_LanternWindDirection = nullptr;
float LanternStageWindSwayAt(const float position[4]);
void LanternStageWindDirection(float out[4]);

// The gravity step every lantern shares: 9.8 / 1200 downwards per frame.
extern float g_LanternGravityStep[4];

class CStagePartsLanternModel : public CStagePartsSimpleDrawModel {
public:
    CStagePartsLanternModel();

    // One step of the swing (see the .cpp), unless the lantern has been out of view for a second.
    void Update() override;
    // Placement, rest, size from parameter 0 and a random stiffness from the shared 15-bit generator.
    void Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) override;
    // World matrix from the swung rotation, then the rotated visibility test.
    void ClipSetup() override;

    float m_restRotation[4] = {0, 0, 0, 1};
    float m_velocity[4] = {};
    float m_direction[4] = {0, -1, 0, 0};
    float m_windThreshold = 0.0f;
    float m_windGain = 0.0f;
    float m_pushRate = 0.0f;
    int32_t m_offscreen = 0;

protected:
    // Steps the pendulum and writes the swing rotation (from straight down to the hanging direction); false
    // when the lantern is frozen this frame.
    bool Swing(float swing[4]);
};

class CStagePartsLanternBBModel : public CStagePartsLanternModel {
public:
    // The swing, then the turn to the current camera's heading on top of it.
    void Update() override;

    int32_t m_heading = 0;  // the camera heading last seen (kept while there is no camera)
};

class CStagePartsLanternModelTC : public CStagePartsLanternModel {
public:
    void DrawSort() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawLuminance() override;
    void DrawGlare() override;
    void DrawFirstPartLit() override;
    void DrawFirstPart() override;
    // The lantern's clip set-up, then the fade of its view depth.
    void ClipSetup() override;
    // The fade at a view depth (negative in front): 0 within 0.78 units, rising to 1 at 1.5.
    static float FadeAtDepth(float depth);

    float m_fade = 1.0f;
};

class CStagePartsLanternTC : public CStagePartsBaseSingleAttribute<CStagePartsLanternModelTC> {
protected:
    // A fading lantern always draws in the depth-sorted passes.
    bool WantsSortGeometries() const override { return true; }
};

using CStagePartsLantern = CStagePartsBaseSingleAttribute<CStagePartsLanternModel>;
using CStagePartsLanternBB = CStagePartsBaseSingleAttribute<CStagePartsLanternBBModel>;
