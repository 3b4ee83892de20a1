/*
 * Connects the explosion manager to the shadow manager: RegisterShadow adds the nested caster,
 * whose calls go back to its owner and so reflect the last Cull.
 */
#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"

namespace MGShooting {

void MGShooting2ExplosionMngr::RegisterShadow() {
    if (MGShooting2ShadowMngr* shadows = MGShooting2ShadowMngr::Instance()) shadows->Add(&m_shadow);
}

int32_t MGShooting2ExplosionMngr::Shadow::IsActive() { return m_owner.m_visibleCount != 0 ? 1 : 0; }

void MGShooting2ExplosionMngr::Shadow::GetBounds(float* min, float* max, const float* m) {
    m_owner.GetBounds(min, max, m);
}

void MGShooting2ExplosionMngr::Shadow::Draw() { m_owner.DrawShadow(); }

}  // namespace MGShooting
