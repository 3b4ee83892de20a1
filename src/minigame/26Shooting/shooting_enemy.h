// The enemies of a level: one core that steers its formation of soft cubes in front of the camera, and
// one enemy cube for every other cube, which breaks its cube off once it is damaged or has lost its hold.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_enemy_list.h"
#include "src/minigame/26Shooting/shooting_obj.h"

namespace MGShooting {

class MGShootingEnemy;

// A link of one of the two gallery-wide lists (enemies, cores).
using ShootingEnemyLink = ShootingListLink<MGShootingEnemy>;

constexpr float kShootingBreakDamage = 64.0f;

class MGShootingEnemy : public MGShootingObj {
public:
    MGShootingEnemy();
    ~MGShootingEnemy() override;
    virtual void ReleaseCube() {}
    virtual void Detonate(float delay) { (void)delay; }
    virtual MGShootingCube* GetCube() const { return nullptr; }

    static MGShootingEnemy* First() { return s_enemies.next != nullptr ? s_enemies.next->owner : nullptr; }
    MGShootingEnemy* Next() const { return m_enemyLink.next != nullptr ? m_enemyLink.next->owner : nullptr; }

    int32_t m_alive = 1;
    ShootingEnemyLink m_enemyLink;

private:
    static inline ShootingEnemyLink s_enemies;
};

struct MGShootingEnemySpawn {
    MGShootingCube* cube = nullptr;
    uint32_t levelBand = 0;  // level / 51
    uint32_t level = 0;
    int32_t pullIndex = 0;    // level mod 3
    int32_t swayIndex = 0;    // level mod 4
    int32_t colourIndex = 0;  // 0, or 1-4 on every tenth level
    ShootingVec4 rows[3];
    ShootingVec4 position;
};

struct MGShootingEnemyCubeSpawn {
    MGShootingCube* cube = nullptr;
    uint32_t levelBand = 0;
};

class MGShootingEnemyCore : public MGShootingEnemy {
public:
    enum : int32_t { kModeRoam, kModeStayInView, kModeHold };

    MGShootingEnemyCore() { m_coreLink.owner = this; }
    ~MGShootingEnemyCore() override;
    int32_t Init(const MGShootingEnemySpawn& spawn);
    int32_t Update(const MGShootingUpdateContext& context) override;
    void ReleaseCube() override;
    // Explodes now; the delay does not apply to the core.
    void Detonate(float delay) override;
    MGShootingCube* GetCube() const override { return m_cube; }
    int32_t IsDefeated() const;

    static MGShootingEnemyCore* First() { return s_cores.next != nullptr ? CoreOf(s_cores.next) : nullptr; }

    int32_t m_exploded = 0;
    int32_t m_mode = kModeRoam;
    MGShootingCube* m_cube = nullptr;
    int32_t m_level = 0;
    float m_pullSoftness = 48.0f;
    float m_swayPhase = 0.0f;
    int32_t m_initialCount = 0;
    float m_pulsePhase = 0.0f;
    ShootingVec4 m_position;
    ShootingVec4 m_restCentre;
    ShootingVec4 m_facing = {0.0f, 0.0f, -1.0f, 0.0f};
    ShootingVec4 m_colour = {1.0f, 2.0f, 4.0f, 0.0f};
    float m_swaySpeed = 0.0f, m_swayBase = 0.0f, m_swayDepth = 0.0f;
    ShootingEnemyLink m_coreLink;

private:
    static MGShootingEnemyCore* CoreOf(ShootingEnemyLink* l) { return static_cast<MGShootingEnemyCore*>(l->owner); }
    void Steer();
    static inline ShootingEnemyLink s_cores;
};

class MGShootingEnemyCube : public MGShootingEnemy {
public:
    explicit MGShootingEnemyCube(MGShootingCube* cube);
    ~MGShootingEnemyCube() override;
    int32_t Update(const MGShootingUpdateContext& context) override;
    void ReleaseCube() override;
    // Arms the timer: the delay in whole frames, at least 1.
    void Detonate(float delay) override;
    MGShootingCube* GetCube() const override { return m_cube; }

    MGShootingCube* m_cube = nullptr;
    int32_t m_detonationTimer = 0;
    int32_t m_edgeDelay = 0;
    int32_t m_fadeDelay = 0;
};

extern const ShootingVec4 kShootingEnemyColours[5];

int32_t SpawnEnemyCore(const MGShootingEnemySpawn& spawn);
int32_t SpawnEnemyCube(const MGShootingEnemyCubeSpawn& spawn);

int32_t CountAliveEnemies();
// Delays from `first` to just below `last`, spread over the enemies chosen, newest first.
void ScheduleAliveDetonations(float first, float last);
void ScheduleBrokenDetonations(float first, float last);
void ScheduleAllDetonations(float first, float last);
void ScheduleGroupDetonations(uint32_t group, float first, float last);
void ScheduleOtherGroupDetonations(uint32_t group, float first, float last);
void DetonateCore(float delay);
int32_t IsFirstCoreAlive();
void ReleaseAllEnemyCubes();
// Outputs written only on 1 (some alive enemy spans a box).
int32_t GetAliveEnemyBounds(ShootingVec4* min, ShootingVec4* max);
int32_t GetAliveEnemyBoundsTransformed(ShootingVec4* min, ShootingVec4* max, const float* m);

}  // namespace MGShooting
