// The first gallery's outdoor scenery and the world's drift: the sea, sky and clouds (the engine's weather
// effects in small gallery subclasses), the sun cycle, the wakes and water rings, and one face of the
// environment cube map refreshed per frame for the sea's reflections.
#pragma once

#include <cstdint>

#include "src/effect/effect_cloud.h"
#include "src/effect/effect_sea.h"
#include "src/effect/effect_sky_scatter.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/minigame/26Shooting/shooting_bg_track.h"
#include "src/minigame/26Shooting/shooting_water_ring.h"

namespace MGShooting {

class EffectSeaMGShooting final : public EffectSea {
public:
    // Scrolls the sea's patterns with the drift before the base update.
    void Update() override;
    // The surface, then the wakes and the water rings.
    void Draw() override;
};

class EffectSkyScatterMGShooting final : public EffectSkyScatter {
public:
    // Into the current cube-map face at a quarter of its brightness, then into the scene.
    void Draw() override;
    void DrawToCubeFace();
};

class EffectCloudMGShooting final : public EffectCloud {
public:
    // Scrolls against the drift before the base update.
    void Update(float dt) override;
    void Draw() override;
};

// The view direction and up vector of each environment cube-map face.
struct ShootingCubeFaceAxes {
    float direction[3];
    float up[3];
};
extern const ShootingCubeFaceAxes kShootingCubeFaces[6];

// The look-at view (rows) from the eye along the direction with the up vector; its depth axis is -direction.
void ShootingLookAtView(const float* eye, const float* direction, const float* up, float* out16);

class MGShootingEnvironment {
public:
    MGShootingEnvironment();
    ~MGShootingEnvironment();
    MGShootingEnvironment(const MGShootingEnvironment&) = delete;
    MGShootingEnvironment& operator=(const MGShootingEnvironment&) = delete;
    static MGShootingEnvironment* Instance() { return s_instance; }

    // Creates what is still missing of sea, sky and clouds; 1 once all three exist.
    int32_t CreateEffects();
    void ResetDrift();
    // The hour eases from 6.5 (clock full) to 7.1 (clock empty) as the shown clock runs out.
    void UpdateTimeOfDay(float shownClock);
    void Update(float dt);
    // Hands the sun to the sky and the clouds, then turns to the next cube-map face.
    void PrepareDraw();
    void Draw() { PrepareDraw(); }
    void NextCubeFace();
    // The drift step alone.
    void UpdateDrift(float turn);

    EffectSeaMGShooting* m_sea = nullptr;
    EffectSkyScatterMGShooting* m_sky = nullptr;
    EffectCloudMGShooting* m_clouds = nullptr;
    float m_timeOfDayRate = 1.0f / 18000.0f;
    float m_sunTime = 0.0f;
    EffectSolarCycle m_sunCycle;
    // The sun's place in its cycle: day of the year and hour of the day.
    float m_dayOfYear = 0.0f;
    float m_hour = 12.0f;
    int32_t m_faceIndex = 0;
    float m_driftSpeed = 0.0f;  // units a second
    float m_driftDir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float m_driftVelocity[4] = {};  // the world's motion this frame
    float m_faceView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_cloudThresholdTarget = 0.0f;
    MGShootingBGTrack m_tracks;
    MGShootingWaterRingList m_rings;

private:
    static inline MGShootingEnvironment* s_instance = nullptr;
};

// Draws a pass into the environment cube map's current face with the face view and a square 90-degree
// view, then restores view, projection and target.
void ShootingDrawCubeFace(void (*pass)(void* self), void* self);

}  // namespace MGShooting
