#include "src/minigame/31Shooting2/shooting2_explosion_shadow.h"

namespace MGShooting {

MGShooting2ExplosionShadow& Shooting2ExplosionShadow() {
    static MGShooting2ExplosionShadow caster;
    return caster;
}

int32_t MGShooting2ExplosionShadow::IsActive() {
    const MGShooting2ExplosionMngr* m = MGShooting2ExplosionMngr::Instance();
    return m != nullptr && m->m_visibleCount != 0 ? 1 : 0;
}

// Minimal for now: the puffs' box and their shadow draw come with the explosion manager's drawing.
void MGShooting2ExplosionShadow::GetBounds(float* min, float* max, const float* m) {
    (void)min, (void)max, (void)m;
}

void MGShooting2ExplosionShadow::Draw() {}


}  // namespace MGShooting
