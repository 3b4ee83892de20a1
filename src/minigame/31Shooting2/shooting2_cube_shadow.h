// The cube world's shadow caster: every live cube drawn with the skinned piece mesh into the shadow target.
#pragma once

#include "src/minigame/31Shooting2/shooting2_cube_world.h"
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"

namespace MGShooting {

class MGShooting2CubeShadow final : public MGShooting2Shadow {
public:
    explicit MGShooting2CubeShadow(MGShooting2CubeWorld* world) : m_world(world) {}
    // Active while the world has a live cube.
    int32_t IsActive() override;
    // Over every live vertex of the world, whatever group it belongs to.
    void GetBounds(float* min, float* max, const float* m) override;
    void Draw() override;

    MGShooting2CubeWorld* m_world;
};

}  // namespace MGShooting
