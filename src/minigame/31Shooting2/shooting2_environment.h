// The second gallery's outdoor scenery and the world's drift: the sky (with the moon the night
// backgrounds hang in it) and the clouds, the ground, the sun cycle and the time-of-day background, and
// one face of the environment cube map refreshed per frame.
#pragma once

#include <cstdint>

#include "src/effect/effect_solar_cycle.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/31Shooting2/shooting2_ground.h"
#include "src/minigame/31Shooting2/shooting2_moon.h"

namespace MGShooting {

// What the second gallery's sky and clouds read: its environment's drift, face and cube texture.
struct Shooting2Scene {
    static const float* Drift();
    static int32_t CubeFace(const float** view, int32_t* face);
};

class EffectSkyScatterMGShooting2 final : public ShootingSkyScatter<Shooting2Scene> {
public:
    ~EffectSkyScatterMGShooting2() override;
    // The moon's surface first (once), then the sky as the first gallery draws it, each pass with the
    // moon over it: a quarter bright into the cube map, full in the scene.
    void Draw() override;
    void DrawCubePass() override;
    // Takes the moon (deleting the one before); null removes it.
    void SetMoon(MGShooting2Moon* moon);

    MGShooting2Moon* m_moon = nullptr;
};

class MGShooting2Background;

class EffectCloudMGShooting2 final : public ShootingCloud<Shooting2Scene> {};

class MGShooting2Environment {
public:
    static constexpr float kDriftTurn = 0.04f;
    static constexpr float kStartHour = 5.5f;

    MGShooting2Environment() { s_instance = this; }
    ~MGShooting2Environment();
    MGShooting2Environment(const MGShooting2Environment&) = delete;
    MGShooting2Environment& operator=(const MGShooting2Environment&) = delete;
    static MGShooting2Environment* Instance() { return s_instance; }

    // The core's set-up: no drift, the hour before dawn.
    void SetUp();
    // Creates what is still missing of sky, clouds and ground; 1 once all three exist.
    int32_t CreateEffects();
    void Update(float dt);
    // The cube map cleared once, the sun to sky and clouds, the ground's pattern, the next cube-map face.
    void PrepareDraw();
    void DrawOverlay() {}
    void NextCubeFace();
    // Replaces the time-of-day background by a new one of that kind; whether it exists.
    bool SetBackground(int32_t kind);
    // The ground's height under a point; 0 where the query finds nothing.
    float GetGroundHeight(const float* point) const;
    // The ground's plane under a point: normal and offset (n . p + w = height above the ground), or
    // (0, 1, 0) and 0 where there is no ground.
    void GetGroundPlane(const float* point, float* normal, float* offset) const;

    EffectSkyScatterMGShooting2* m_sky = nullptr;
    EffectCloudMGShooting2* m_clouds = nullptr;
    MGShooting2Ground m_ground;
    int32_t m_background = -1;  // the kind last asked for
    MGShooting2Background* m_backgroundState = nullptr;
    int32_t m_facesCleared = 0;
    int32_t m_faceIndex = 0;
    float m_driftSpeed = 0.0f;  // units a second
    float m_driftDir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float m_driftVelocity[4] = {};  // the world's motion this frame
    float m_baseDir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float m_faceView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The sun's place in its cycle: day of the year and hour of the day.
    EffectSolarCycle m_sunCycle;
    float m_dayOfYear = 0.0f;
    float m_hour = 12.0f;

private:
    static inline MGShooting2Environment* s_instance = nullptr;
};

}  // namespace MGShooting
