// Window rain: rain running down a window mesh, one instance per placement {mesh, matrix}; destroyed
// through its destructor.
// Minimal for now: an instance keeps its mesh and matrix and the live instances are counted; nothing is
// drawn.
#pragma once

#include <cstdint>
#include <cstring>

class EffectWindowRain {
public:
    EffectWindowRain(const void* mesh, const float matrix[4][4]) : m_mesh(mesh) {
        std::memcpy(m_matrix, matrix, sizeof m_matrix);
        ++LiveCount();
    }
    ~EffectWindowRain() { --LiveCount(); }
    EffectWindowRain(const EffectWindowRain&) = delete;
    EffectWindowRain& operator=(const EffectWindowRain&) = delete;

    static int32_t& LiveCount() {
        static int32_t count = 0;
        return count;
    }

    const void* m_mesh;
    float m_matrix[4][4];
};
