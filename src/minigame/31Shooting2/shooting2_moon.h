// The second gallery's moon, which the night backgrounds hang in the sky. Minimal for now: it keeps the
// light direction the environment hands it; its drawing and its update come with the moon.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShooting2Moon {
public:
    void SetLightDirection(const float* direction) {
        for (int32_t i = 0; i < 4; ++i) m_lightDirection[i] = direction[i];
    }
    void Update(float dt) { (void)dt; }
    void Prepare() {}

    float m_lightDirection[4] = {};
};

}  // namespace MGShooting
