// The second gallery's enemies and the cubes the cameras frame. Minimal for now: the enemy and core lists
// are empty until the enemies are built, a cube reports the box its group spans, and the run end's call
// that ends every enemy has none to end.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShooting2Cube {
public:
    // The box (min, max) over every live vertex of the cube's group.
    void GetBounds(float* min, float* max) const {
        for (int32_t i = 0; i < 4; ++i) min[i] = m_min[i], max[i] = m_max[i];
    }
    // The smallest n . (v taken into the space of the 4 x 4 row-vector matrix m) over the group's vertices.
    float GetMinTransformed(const float* n, const float* m) const {
        float best = 3.4028235e38f;
        for (int32_t k = 0; k < 8; ++k) {
            const float v[3] = {(k & 1) != 0 ? m_max[0] : m_min[0], (k & 2) != 0 ? m_max[1] : m_min[1],
                                (k & 4) != 0 ? m_max[2] : m_min[2]};
            float q[3];
            for (int32_t c = 0; c < 3; ++c) q[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + m[12 + c];
            const float d = n[0] * q[0] + n[1] * q[1] + n[2] * q[2];
            best = d < best ? d : best;
        }
        return best;
    }

    float m_min[4] = {};
    float m_max[4] = {};
};

class MGShooting2Enemy {
public:
    MGShooting2Cube* Cube() const { return m_cube; }
    // The first core of the core list and the first enemy of the enemy list (null while there are none).
    static MGShooting2Enemy* FirstCore() { return s_firstCore; }
    static MGShooting2Enemy* First() { return s_first; }

    MGShooting2Cube* m_cube = nullptr;
    static inline MGShooting2Enemy* s_firstCore = nullptr;
    static inline MGShooting2Enemy* s_first = nullptr;
};

inline void DestroyAllEnemies() {}

}  // namespace MGShooting
