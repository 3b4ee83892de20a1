// The explosion manager's shadow caster: active while a smoke puff passed the frame's culling.
#pragma once

#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"

namespace MGShooting {

class MGShooting2ExplosionShadow final : public MGShooting2Shadow {
public:
    int32_t IsActive() override;
    // The visible puffs' box, drawn by the manager for the light.
    void GetBounds(float* min, float* max, const float* m) override;
    void Draw() override;
};

// The one caster of the gallery's explosion manager.
MGShooting2ExplosionShadow& Shooting2ExplosionShadow();

}  // namespace MGShooting
