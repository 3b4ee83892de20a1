// The second gallery's environment: sky, clouds, ground, sun cycle, drift and the background states.
// Minimal for now: it keeps the drift, the sun time and the background kind the game flow sets, creates
// its effects at once and gives its ground the updates that draw the ground's cell pattern.
#pragma once

#include <cstdint>

#include "src/effect/effect_solar_cycle.h"
#include "src/minigame/31Shooting2/shooting2_ground.h"

namespace MGShooting {

class MGShooting2Environment {
public:
    MGShooting2Environment() { s_instance = this; }
    ~MGShooting2Environment() {
        if (s_instance == this) s_instance = nullptr;
    }
    MGShooting2Environment(const MGShooting2Environment&) = delete;
    MGShooting2Environment& operator=(const MGShooting2Environment&) = delete;
    static MGShooting2Environment* Instance() { return s_instance; }

    void SetUp() {}
    int32_t CreateEffects() { return 1; }
    void Update(float dt) { (void)dt; }
    void PrepareDraw() { m_ground.UpdatePattern(); }
    void DrawOverlay() {}
    void SetBackground(int32_t kind) { m_background = kind; }
    // The ground's plane under a point: normal and offset (n . p + w = height above the ground).
    void GetGroundPlane(const float* point, float* normal, float* offset) const {
        (void)point;
        normal[0] = 0.0f, normal[1] = 1.0f, normal[2] = 0.0f, normal[3] = 0.0f;
        *offset = 0.0f;
    }

    int32_t m_background = -1;
    float m_driftSpeed = 0.0f;
    float m_driftDir[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float m_driftVelocity[4] = {};
    MGShooting2Ground m_ground;
    // The sun's place in its cycle: day of the year and hour of the day.
    EffectSolarCycle m_sunCycle;
    float m_dayOfYear = 0.0f;
    float m_hour = 12.0f;

private:
    static inline MGShooting2Environment* s_instance = nullptr;
};

}  // namespace MGShooting
