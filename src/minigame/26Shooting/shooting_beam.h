// The shot effects both galleries' players leave: a short-lived beam segment from the gun to what it hit,
// and a spark bouncing off the hit point. The state and frames live here; each gallery's game objects
// carry them and give them their view and water map.
#pragma once

#include <cstdint>

namespace MGShooting {

struct MGShootingBulletSpawn {
    float width = 0.0f;
    float start[4] = {};
    float end[4] = {};
};

struct MGShootingSparkSpawn {
    float scale = 0.0f;
    float position[4] = {};
    float velocity[4] = {};
};

struct ShootingBeamBody {
    // Takes the spawn record and draws the beam's texture phase and lateral values.
    void SetUpBeam(const MGShootingBulletSpawn& spawn);
    // One frame: 0 once the beam's 30 frames are over; the gun end drifts with the world.
    int32_t StepBeam(const float* drift);
    // The eight-vertex strip in view space (view: four rows, p maps to p.x row0 + p.y row1 + p.z row2 + row3).
    void DrawBeam(const float (*view)[4], int32_t waterMap) const;

    float m_width = 0.0f;
    float m_life = 30.0f;
    float m_texturePhase = 0.0f;
    float m_length = 0.0f;
    float m_intensity = 1.0f;
    float m_lateralA = 0.0f;
    float m_lateralB = 0.0f;
    float m_start[4] = {};
    float m_end[4] = {};
    float m_driftVelocity[4] = {};
};

struct ShootingSparkBody {
    void SetUpSpark(const MGShootingSparkSpawn& spawn);
    int32_t StepSpark(const float* drift);
    // A rhombus stretched along the motion between the previous position in the previous view and the
    // position in the current one (both views as 16 floats in rows).
    void DrawSpark(const float* viewNow, const float* viewBefore, int32_t waterMap) const;

    float m_life = 0.0f;
    float m_scale = 0.0f;
    float m_position[4] = {};
    float m_previousPosition[4] = {};
    float m_velocity[4] = {};
    float m_shape[4] = {};
};

}  // namespace MGShooting
