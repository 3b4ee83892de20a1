#include "src/action/effect_action_reset.h"

#include "src/action/action_manager.h"
#include "src/ptc/ptc_manager.h"

void ResetEffectActions(int32_t /*skipArmsDispose*/, int32_t trimParticles) {
    if (g_pActionManager == nullptr) return;
    // The table's one member with a reset here is the particle manager; the weapons in the world (159) have
    // no list reset of their own yet, so skipping them changes nothing.
    if (CActionPtcMan* particles = GetPtcManager()) {
        if (trimParticles != 0)
            particles->KillUngrouped();
        else
            particles->KillAll();
    }
}
