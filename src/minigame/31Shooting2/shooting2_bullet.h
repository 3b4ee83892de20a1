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
    // The beam of a shot from the gun to the hit point whose push on the cubes was `push`: its width is
    // 0.2 x the square root of the push.
    static MGShooting2PlayerBullet* SpawnShot(float push, const float* start, const float* end);
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;
};

class MGShooting2PlayerBulletSpark final : public MGShooting2Obj, public ShootingSparkBody {
public:
    explicit MGShooting2PlayerBulletSpark(const MGShootingSparkSpawn& spawn);
    static MGShooting2PlayerBulletSpark* Spawn(const MGShootingSparkSpawn& spawn);
    // The spark off a hit: scale 1 + a random value, the shot's direction at 0.26666668 a frame mirrored
    // in the contact plane's normal.
    static MGShooting2PlayerBulletSpark* SpawnAtHit(const float* hit, const float* gun, const float* normal);
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;
};

}  // namespace MGShooting
