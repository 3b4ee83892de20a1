// The second gallery's explosion manager: the list of the run's explosion puffs, their culling and drawing
// and their shadow caster. Minimal for now: it keeps the list; culling, drawing and the shadow caster do
// nothing until the manager's drawing is built.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_explosion.h"

namespace MGShooting {

class MGShooting2Explosion;

class MGShooting2ExplosionMngr {
public:
    MGShooting2ExplosionMngr() { s_instance = this; }
    // Puffs that outlive the manager no longer point into its list.
    ~MGShooting2ExplosionMngr() {
        while (m_list.next != nullptr) m_list.next->Unlink();
        if (s_instance == this) s_instance = nullptr;
    }
    MGShooting2ExplosionMngr(const MGShooting2ExplosionMngr&) = delete;
    MGShooting2ExplosionMngr& operator=(const MGShooting2ExplosionMngr&) = delete;
    static MGShooting2ExplosionMngr* Instance() { return s_instance; }

    void RegisterShadow() {}
    void Cull() {}
    void Draw() {}

    // The first (newest) puff of the list; null when there is none.
    MGShooting2Explosion* First() const { return m_list.next != nullptr ? m_list.next->owner : nullptr; }

    int32_t m_visibleCount = 0;
    // Every live puff, newest first; a puff joins in its constructor and leaves in its destructor.
    ShootingObjRing<MGShooting2Explosion> m_list;

private:
    static inline MGShooting2ExplosionMngr* s_instance = nullptr;
};

}  // namespace MGShooting
