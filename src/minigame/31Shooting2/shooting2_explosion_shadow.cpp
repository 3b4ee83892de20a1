#include "src/minigame/31Shooting2/shooting2_explosion_shadow.h"

namespace MGShooting {

MGShooting2ExplosionShadow& Shooting2ExplosionShadow() {
    static MGShooting2ExplosionShadow caster;
    return caster;
}

void MGShooting2ExplosionMngr::RegisterShadow() {
    if (MGShooting2ShadowMngr* shadows = MGShooting2ShadowMngr::Instance()) shadows->Add(&Shooting2ExplosionShadow());
}

int32_t MGShooting2ExplosionShadow::IsActive() {
    const MGShooting2ExplosionMngr* m = MGShooting2ExplosionMngr::Instance();
    return m != nullptr && m->m_visibleCount != 0 ? 1 : 0;
}

void MGShooting2ExplosionShadow::GetBounds(float* min, float* max, const float* m) {
    if (const MGShooting2ExplosionMngr* e = MGShooting2ExplosionMngr::Instance()) e->GetBounds(min, max, m);
}

void MGShooting2ExplosionShadow::Draw() {
    if (MGShooting2ExplosionMngr* e = MGShooting2ExplosionMngr::Instance()) e->DrawShadow();
}


}  // namespace MGShooting
