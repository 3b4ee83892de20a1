// The second gallery's explosions: billowing puffs (kept in the explosion manager's list, which culls and
// draws them), and embers that drag a smoke ribbon, bounce off nothing and burst when half their time is
// gone. Every timer counts one per update.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_explosion.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"

namespace MGShooting {

constexpr int32_t kShooting2SmokePass = 1;

class MGShooting2Explosion : public MGShooting2Obj, public ShootingPuffBody {
public:
    using SetUpArg = ShootingPuffArg;

    // Joins the front of the explosion manager's list (when there is a manager).
    MGShooting2Explosion();
    ~MGShooting2Explosion() override;
    // 1 once made and registered; 0 when it cannot be allocated or registered.
    static int32_t Create(const SetUpArg& arg);
    int32_t SetUp(const SetUpArg& arg);
    int32_t Update(const MGShooting2UpdateContext& context) override;
    // Drawn by the explosion manager, not by itself.
    void Draw(int32_t pass) override { (void)pass; }
    MGShooting2Explosion* Next() const { return m_listLink.next != nullptr ? m_listLink.next->owner : nullptr; }

    // Set by the manager's culling.
    int32_t m_visible = 0;
    ShootingObjRing<MGShooting2Explosion> m_listLink;
};

class MGShooting2SmokeBand : public MGShooting2Obj, public ShootingSmokeBandBody {
public:
    void Draw(int32_t pass) override;
};

class MGShooting2ExplosionSeed : public MGShooting2SmokeBand, public ShootingSeedFlight {
public:
    struct SetUpArg {
        int32_t life = 0;
        int32_t budget = 0;
        ShootingVec4 position;
        ShootingVec4 velocity;
        // The ground plane under the start (normal, offset): the ember lands when its centre goes below it.
        ShootingVec4 plane = {0.0f, 1.0f, 0.0f, 0.0f};
    };
    static int32_t Create(const SetUpArg& arg);
    void SetUp(const SetUpArg& arg);
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void BurstPuff(const ShootingPuffArg& puff) override;
    void BurstChild(int32_t life, int32_t budget, const ShootingVec4& position, const ShootingVec4& velocity) override;

    using ShootingSeedFlight::m_life;
    ShootingVec4 m_plane = {0.0f, 1.0f, 0.0f, 0.0f};

private:
    ShootingVec4 m_burstPlane = {0.0f, 1.0f, 0.0f, 0.0f};
};

// The ground's plane under a point as (normal, offset), flat where there is no environment.
ShootingVec4 Shooting2GroundPlaneAt(const ShootingVec4& point);

}  // namespace MGShooting
