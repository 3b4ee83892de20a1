// The second gallery's enemies: one core that walks its formation of soft cubes over the ground ahead of
// an advancing plane, rolling as it turns, swaying and swerving from the player until play starts; and one
// part for every other cube, which breaks off once damaged and explodes a second later.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_enemy_list.h"
#include "src/minigame/31Shooting2/shooting2_cube_world.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"

namespace MGShooting {

class MGShooting2EnemyCube;
class MGShooting2EnemyCubeCore;

// A link of one of the two gallery-wide lists (enemies, cores).
using Shooting2EnemyLink = ShootingListLink<MGShooting2EnemyCube>;

constexpr float kShooting2BreakDamage = 64.0f;

// The damage of a cube (the hit glow at both ends of its 12 edges) and whether a corner belongs to
// another group.
float Shooting2CubeDamage(const MGShooting2Cube& cube);
int32_t Shooting2HasForeignCorner(const MGShooting2Cube& cube);

class MGShooting2EnemyCube : public MGShooting2Obj {
public:
    MGShooting2EnemyCube();
    // Releases the cube and leaves the enemy list.
    ~MGShooting2EnemyCube() override;
    int32_t Update(const MGShooting2UpdateContext& context) override { (void)context; return 1; }
    virtual void Detonate(float delay) { (void)delay; }
    MGShooting2Cube* Cube() const { return m_cube; }

    static MGShooting2EnemyCube* First() { return s_enemies.next != nullptr ? s_enemies.next->owner : nullptr; }
    static MGShooting2EnemyCubeCore* FirstCore();
    MGShooting2EnemyCube* Next() const { return m_enemyLink.next != nullptr ? m_enemyLink.next->owner : nullptr; }

    // Over the gallery's enemy list.
    static int32_t CountAliveEnemies();
    static int32_t CountEnemies();
    // Delays from `first` toward `last` over the enemies chosen (the k-th of n gets k (last - first) / (n - 0.5)).
    static void ScheduleAliveDetonations(float first, float last);
    static void ScheduleBrokenDetonations(float first, float last);
    static void ScheduleAllDetonations(float first, float last);
    static void ScheduleGroupDetonations(uint32_t group, float first, float last);
    static void ScheduleOtherGroupDetonations(uint32_t group, float first, float last);
    static void DetonateCore(float delay);
    static int32_t IsFirstCoreAlive();
    // Every enemy lets go of its cube (the enemies stay).
    static void ReleaseAllEnemyCubes();
    // The box of the alive enemies' corners, the second through the matrix m; the outputs are written only on 1.
    static int32_t GetAliveEnemyBounds(ShootingVec4* min, ShootingVec4* max);
    static int32_t GetAliveEnemyBoundsTransformed(ShootingVec4* min, ShootingVec4* max, const float* m);
    static void DestroyAllEnemies();

    int32_t m_alive = 1;
    Shooting2EnemyLink m_enemyLink;
    MGShooting2Cube* m_cube = nullptr;

protected:
    static inline Shooting2EnemyLink s_cores;

private:
    static inline Shooting2EnemyLink s_enemies;
};

// What the level controller fills to spawn a formation's core.
struct MGShooting2EnemySpawn {
    MGShooting2Cube* cube = nullptr;
    int32_t value = 0;
    float sway = 0.0f;
    float planeSpeed = 0.0f;
    int32_t colourIndex = 0;  // 0-3
    ShootingVec4 rows[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    ShootingVec4 position = {0, 0, 0, 1};
};

struct MGShooting2EnemyColours {
    ShootingVec4 a, b;
};
extern const MGShooting2EnemyColours kShooting2EnemyColours[4];

class MGShooting2EnemyCubeCore final : public MGShooting2EnemyCube {
public:
    static constexpr float kAlive = -3.4028235e38f;

    MGShooting2EnemyCubeCore();
    ~MGShooting2EnemyCubeCore() override;
    int32_t Init(const MGShooting2EnemySpawn& spawn);
    int32_t Update(const MGShooting2UpdateContext& context) override;
    // Starts the core's death: the countdown in frames.
    void Detonate(float delay) override;
    // The group is down to a quarter of its cubes, the core cube took more than 64 damage, or it is dying.
    int32_t IsDefeated() const;
    // Colour A + (B - A)(cos(pulse + pi) + 1) / 2.
    void GetColour(float* out) const;
    void LinkCore();
    // The roll and yaw the formation turns by for a facing of `yaw`: a1 = -min(1, 6 / sxz) yaw (the full yaw
    // without extent in x and z) and a2 = -(12 / sxy) yaw.
    static void TurnAngles(float sxz, float sxy, float yaw, float* a1, float* a2);

    float m_countdown = kAlive;
    int32_t m_fight = 0;
    int32_t m_value = 0;
    int32_t m_initialCount = 0;
    float m_pulsePhase = 0.0f;
    float m_swayPhase = 0.0f;
    float m_swaySpeed = 0.02617994f;
    float m_swayAmplitude = 0.0f;
    float m_planeSpeed = 0.0f;
    float m_depth = kAlive;
    ShootingVec4 m_facing = {0.0f, 0.0f, -1.0f, 0.0f};
    ShootingVec4 m_colourA = {2.0f, 4.0f, 8.0f, 0.0f};
    ShootingVec4 m_colourB = {4.0f, 8.0f, 16.0f, 0.0f};
    ShootingVec4 m_plane = {0.0f, 0.0f, 1.0f, 0.0f};
    // The direction the last update steered toward.
    ShootingVec4 m_wanted = {0.0f, 0.0f, -1.0f, 0.0f};
    // The colour now, as the cube draw reads it.
    float m_currentColour[4] = {};
    Shooting2EnemyLink m_coreLink;

private:
    void Steer(const MGShooting2UpdateContext& context);
};

class MGShooting2EnemyCubeParts final : public MGShooting2EnemyCube {
public:
    static constexpr int32_t kBrokenFuse = 60;

    int32_t Update(const MGShooting2UpdateContext& context) override;
    // Arms the timer: the delay in whole frames, at least 1.
    void Detonate(float delay) override;

    int32_t m_detonationTimer = 0;
};

// Factories under the effect heap category; the object is registered with the current list.
MGShooting2EnemyCubeCore* SpawnEnemyCubeCore(const MGShooting2EnemySpawn& spawn);
MGShooting2EnemyCubeParts* SpawnEnemyCubeParts(MGShooting2Cube* cube);


}  // namespace MGShooting
