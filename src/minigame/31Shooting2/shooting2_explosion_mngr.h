// The second gallery's explosion manager: the explosions of the run, their culling and drawing and their
// shadow caster. Minimal for now: it registers itself and offers the calls the game core and the object
// list make, which do nothing until the explosions are built.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShooting2ExplosionMngr {
public:
    MGShooting2ExplosionMngr() { s_instance = this; }
    ~MGShooting2ExplosionMngr() {
        if (s_instance == this) s_instance = nullptr;
    }
    MGShooting2ExplosionMngr(const MGShooting2ExplosionMngr&) = delete;
    MGShooting2ExplosionMngr& operator=(const MGShooting2ExplosionMngr&) = delete;
    static MGShooting2ExplosionMngr* Instance() { return s_instance; }

    void RegisterShadow() {}
    void Cull() {}
    void Draw() {}

    int32_t m_visibleCount = 0;

private:
    static inline MGShooting2ExplosionMngr* s_instance = nullptr;
};

}  // namespace MGShooting
