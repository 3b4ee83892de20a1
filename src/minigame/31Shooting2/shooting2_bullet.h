// The second gallery's shot effects: the beam segment from the gun to what it hit and the spark bouncing
// off the hit point, game objects of the gallery's list drawn in the pass of the gun's glow.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_beam.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"

namespace MGShooting {

constexpr int32_t kShooting2GlowPass = 5;

class MGShooting2PlayerBullet final : public MGShooting2Obj, public ShootingBeamBody {
public:
    explicit MGShooting2PlayerBullet(const MGShootingBulletSpawn& spawn);
    // Made and added to the object list at once; null when it cannot be made.
    static MGShooting2PlayerBullet* Spawn(const MGShootingBulletSpawn& spawn);
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;
};

class MGShooting2PlayerBulletSpark final : public MGShooting2Obj, public ShootingSparkBody {
public:
    explicit MGShooting2PlayerBulletSpark(const MGShootingSparkSpawn& spawn);
    static MGShooting2PlayerBulletSpark* Spawn(const MGShootingSparkSpawn& spawn);
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;
};

}  // namespace MGShooting
