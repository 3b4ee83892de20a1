// The gallery's sky, sea, drift and sun cycle. Minimal for now: it keeps the drift and the sun time the
// game flow sets and creates its effects at once.
#pragma once

#include <cstdint>

#include "src/effect/effect_solar_cycle.h"
#include "src/minigame/26Shooting/shooting_water_ring.h"

namespace MGShooting {

class MGShootingEnvironment {
public:
    MGShootingEnvironment() { s_instance = this; }
    ~MGShootingEnvironment() {
        if (s_instance == this) s_instance = nullptr;
    }
    MGShootingEnvironment(const MGShootingEnvironment&) = delete;
    MGShootingEnvironment& operator=(const MGShootingEnvironment&) = delete;
    static MGShootingEnvironment* Instance() { return s_instance; }

    int32_t CreateEffects() { return 1; }
    void Update(float dt) { (void)dt; }
    void Draw() {}
    void ZeroDrift() {
        m_driftSpeed = 0.0f;
        for (float& v : m_driftVelocity) v = 0.0f;
    }

    float m_driftSpeed = 0.0f;
    float m_driftDir[4] = {};
    float m_driftVelocity[4] = {};
    float m_sunTime = 0.0f;
    // The sun's place in its cycle: day of the year and hour of the day.
    EffectSolarCycle m_sunCycle;
    float m_dayOfYear = 0.0f;
    float m_hour = 12.0f;
    MGShootingWaterRingList m_rings;

private:
    static inline MGShootingEnvironment* s_instance = nullptr;
};

}  // namespace MGShooting
