// The heat floor (part type "HeatFloor"): an arena floor that heats up while its scenario flag is set. A
// burning zone round the world origin grows from radius 0.8 to 4.5 as the heat climbs from 0 to 60, up to
// three particle effects start as it passes 6, 26 and 46, and the floor's shaders get the heat as their
// scalar. The fighters read the active floor's burn radius; the arena mission resets the heat.
#pragma once

#include <cstdint>

#include "src/ptc/ptc_instance.h"
#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
struct FighterHazard;

constexpr int32_t kHeatFloorNamedFlag = 1233;
constexpr int32_t kHeatFloorCaptionActionId = 205;
constexpr uint32_t kHeatFloorFirstEffect = 75660006;
constexpr float kHeatFloorMaxHeat = 60.0f;
constexpr float kHeatFloorRate = 0.02f;

class CStagePartsHeatFloor : public CStageParts {
public:
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
};

class CStagePartsHeatFloorGeometry : public CStagePartsGeometry {
public:
    explicit CStagePartsHeatFloorGeometry(IStagePartMesh* mesh);
    ~CStagePartsHeatFloorGeometry() override;
    CStagePartsHeatFloorGeometry(const CStagePartsHeatFloorGeometry&) = delete;
    CStagePartsHeatFloorGeometry& operator=(const CStagePartsHeatFloorGeometry&) = delete;

    // Drawn only while the heat floor's flag is set and its box is in view.
    int32_t IsVisible(int32_t cameraIndex) override;
    void Update() override;
    void ClipSetup() override;
    void DrawSortLuminance() override;
    void DrawOpaque() override;
    void DrawSort() override;
    void DrawGlare() override;
    // The floor into the luminance map, with the heat as scalar; no render node calls it.
    virtual void DrawHeatLuminance();

    // Heat back to 0 and the effects stopped (the arena mission's reset).
    void ResetHeat();
    void KillHeatParticles();
    // Starts the first `count` (at most 3) effects that are not playing, once the stage has loaded.
    void SpawnHeatParticles(int32_t count);

    float m_halfExtents[4] = {};
    float m_centre[4] = {};
    float m_offset[4] = {};
    IStagePartMesh* m_mesh = nullptr;
    StagePartsNodePalette m_palette;  // the floor's node matrices where its mesh data places it
    int32_t m_lightCount = 0;
    uint16_t m_lightIds[2] = {0xFFFF, 0xFFFF};
    int32_t m_cullState = 0;
    float m_heat = 0.0f;
    float m_heatRate = kHeatFloorRate;
    float m_burnRadius = 0.0f;
    PtcLink m_particles[3];

private:
    void BeginDraw(bool lights);
};

// The heat floor updated last while its flag was set (null when none is active), and the flag itself.
CStagePartsHeatFloorGeometry* GetActiveHeatFloor();
// The hazard the fighters burn in: the active heat floor's burning zone, centred on the world origin with its
// burn radius (null when no floor is active). A fighter whose squared distance from the origin, less 0.25, is
// below the square of the radius stands in the heat. Every floor installs it as the fighters' hazard.
const FighterHazard* GetHeatFloorHazard();
int32_t IsHeatFloorActive();
