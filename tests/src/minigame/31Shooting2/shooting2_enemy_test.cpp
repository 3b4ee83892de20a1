#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "src/minigame/31Shooting2/shooting2_cube_form_grid.h"
#include "src/minigame/31Shooting2/shooting2_enemy.h"
#include "src/minigame/31Shooting2/shooting2_explosion.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/wanderer/random15.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/mission/mt_random.h"
#include "tests/support/graphics_fixture.h"
#include <set>

namespace {

using namespace MGShooting;

// A 3 x 2 x 2 formation spawned as one core and its parts, the player standing where the test puts it.
class Shooting2EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_Random15State;
        g_Random15State = 9;
        world = std::make_unique<MGShooting2CubeWorld>();
        list = std::make_unique<MGShooting2ObjList>();
        player = std::make_unique<MGShooting2Player>();
        MGShooting2CubeFormDesc desc;
        desc.width = 3, desc.height = 2, desc.depth = 2;
        ASSERT_EQ(grid.BuildBlock(desc), 1);
        made = grid.CreateCubes(cubes);
        ASSERT_EQ(made, 12);
        MGShooting2EnemySpawn spawn;
        spawn.cube = cubes[0];
        spawn.planeSpeed = 0.5f;
        spawn.position = {0.0f, 4.0f, -20.0f, 1.0f};
        core = SpawnEnemyCubeCore(spawn);
        ASSERT_NE(core, nullptr);
        for (int32_t i = 1; i < made; ++i) ASSERT_NE(SpawnEnemyCubeParts(cubes[i]), nullptr);
        grid.ReleaseAll();
    }
    void TearDown() override {
        list.reset();
        player.reset();
        world.reset();
        g_Random15State = saved;
    }
    void PlacePlayer(float x, float y, float z) {
        player->m_position[0] = x, player->m_position[1] = y, player->m_position[2] = z;
    }
    float PlayerAhead() const {
        const ShootingVec4& p = core->m_plane;
        return p.x * player->m_position[0] + p.y * player->m_position[1] + p.z * player->m_position[2] + p.w;
    }

    std::unique_ptr<MGShooting2CubeWorld> world;
    std::unique_ptr<MGShooting2ObjList> list;
    std::unique_ptr<MGShooting2Player> player;
    MGShooting2CubeFormGrid grid;
    MGShooting2Cube* cubes[216] = {};
    int32_t made = 0;
    MGShooting2EnemyCubeCore* core = nullptr;
    MGShooting2UpdateContext context{1.0f, {0.0f, 0.0f, 0.4f, 0.0f}};
    uint32_t saved = 0;
};

TEST_F(Shooting2EnemyTest, SpawnFillsTheListsAndTheCoreStartsItsPlaneBehindThePlayer) {
    EXPECT_EQ(MGShooting2EnemyCube::CountEnemies(), 12);
    EXPECT_EQ(MGShooting2EnemyCube::CountAliveEnemies(), 12);
    EXPECT_EQ(MGShooting2EnemyCube::FirstCore(), core);
    EXPECT_EQ(MGShooting2EnemyCube::IsFirstCoreAlive(), 1);
    EXPECT_EQ(core->m_initialCount, 12);
    EXPECT_LT(core->m_countdown, 0.0f);
    EXPECT_GT(core->m_depth, 0.0f);
    // The plane faces against the drift (here the default +z): the player starts 16 plus the group's extent
    // behind it.
    EXPECT_FLOAT_EQ(core->m_plane.z, -1.0f);
    const float n[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    EXPECT_NEAR(PlayerAhead(), -16.0f - cubes[0]->GetRestExtent(n), 1e-4f);
    EXPECT_EQ(core->m_colourA.x, 2.0f);
    EXPECT_EQ(core->m_colourB.z, 24.0f);
}

TEST_F(Shooting2EnemyTest, DyingCoreLivesOutItsCountdownInFramesThenEnds) {
    const struct {
        float countdown;
        int32_t updates;  // the update that returns 0
    } cases[] = {{0.0f, 1}, {2.0f, 3}};
    for (const auto& c : cases) {
        core->Detonate(c.countdown);
        EXPECT_EQ(core->m_alive, 0);
        EXPECT_EQ(MGShooting2EnemyCube::IsFirstCoreAlive(), 0);
        int32_t n = 0;
        while (n < 10 && core->Update(context) != 0) ++n;
        EXPECT_EQ(n + 1, c.updates) << c.countdown;
        // The colours warmed toward (8, 4, 2).
        EXPECT_GT(core->m_colourA.x, 2.0f);
        EXPECT_LT(core->m_colourB.z, 24.0f);
    }
    // Through the list: the ended core is destroyed and leaves the core list.
    core->Detonate(0.0f);
    list->Update(1.0f, context.drift);
    EXPECT_EQ(MGShooting2EnemyCube::FirstCore(), nullptr);
    EXPECT_EQ(MGShooting2EnemyCube::CountEnemies(), 11);
}

TEST_F(Shooting2EnemyTest, ThePlaneIsPulledForwardSoThePlayerIsAtMostSixteenAhead) {
    PlacePlayer(0.0f, 2.0f, -200.0f);  // far in front of the plane (its normal is -z)
    ASSERT_GT(PlayerAhead(), 16.0f);
    ASSERT_EQ(core->Update(context), 1);
    EXPECT_NEAR(PlayerAhead(), 16.0f, 1e-3f);
    // Far behind: pushed back to 32 + depth behind.
    PlacePlayer(0.0f, 2.0f, 500.0f);
    ASSERT_EQ(core->Update(context), 1);
    EXPECT_NEAR(PlayerAhead(), -32.0f - core->m_depth, 1e-3f);
}

TEST_F(Shooting2EnemyTest, AvoidanceLeavesTheWantedDirectionAloneOnceThePlayerIsFarEnough) {
    const ShootingVec4 facing = core->m_facing, plane = core->m_plane;
    const float sway = core->m_swayPhase, pulse = core->m_pulsePhase;
    auto wanted = [&](int32_t fight) {
        core->m_facing = facing, core->m_plane = plane, core->m_swayPhase = sway, core->m_pulsePhase = pulse;
        core->m_fight = fight;
        core->Update(context);
        return core->m_wanted;
    };
    const MGShootingCubeBounds b = cubes[0]->GetRestBounds();
    const float ext = std::sqrt((b.max.x - b.min.x) * (b.max.x - b.min.x) + (b.max.y - b.min.y) * (b.max.y - b.min.y) +
                                (b.max.z - b.min.z) * (b.max.z - b.min.z));
    const ShootingVec4 c = cubes[0]->centre;
    // Far to the side of the formation's box: the swerve is off.
    PlacePlayer(c.x + ext / 2.0f + 17.0f, c.y, c.z);
    const ShootingVec4 calm = wanted(1), far = wanted(0);
    EXPECT_NEAR(far.x, calm.x, 1e-5f);
    EXPECT_NEAR(far.z, calm.z, 1e-5f);
    // Close by, before play starts, it swerves.
    PlacePlayer(c.x + 1.0f, c.y, c.z);
    const ShootingVec4 calmNear = wanted(1), near = wanted(0);
    EXPECT_GT(std::fabs(near.x - calmNear.x) + std::fabs(near.z - calmNear.z), 1e-3f);
}

// One frame of the core through the list, the block at rest at its spawn pose: behind its front plane the
// block is drawn along its facing by a twentieth of the gap, at most one unit; over the ground (here water
// standing above the terrain) it is lifted to stand one unit above it; every corner of the group is pulled
// a tenth of the way to that goal, less the farther its rest point is from the core cube's (0.1 / (2 o + 1)).
TEST_F(Shooting2EnemyTest, CoreDrawsTheBlockOnWhenBehindItsPlaneAndKeepsItOneAboveTheGround) {
    zelk_test::ScopedGraphics graphics;
    CMtRandom mt;
    mt.Seed(5);
    CMtRandom* savedMt = g_pMtRandom;
    g_pMtRandom = &mt;
    const float pose[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 4, -20, 1};
    constexpr float kNoGround = -1.0e9f;
    const struct {
        const char* what;
        float gap;    // how far the whole block is behind the front plane (negative: it reaches past it)
        float water;  // the ground's height, kNoGround for no environment
        float ahead;  // the goal's step along the facing (0, 0, -1)
        float lift;
    } cases[] = {
        {"far behind", 40.0f, kNoGround, 1.0f, 0.0f},
        {"just behind", 4.0f, kNoGround, 0.2f, 0.0f},
        {"through the plane", -3.0f, kNoGround, 0.0f, 0.0f},
        {"low over the water", -3.0f, 10.0f, 0.0f, 7.3908157f},  // lowest corner at 3.6091843: 11 - that
        {"behind and low", 40.0f, 10.0f, 1.0f, 7.3908157f},
        {"high above the water", -3.0f, 1.5f, 0.0f, 0.0f},  // 2.1 clear: no lift
    };
    std::set<MGShooting2CubeVertex*> group;
    for (int32_t i = 0; i < made; ++i)
        for (MGShooting2CubeVertex* v : cubes[i]->corners) group.insert(v);
    for (const auto& c : cases) {
        std::unique_ptr<MGShooting2Environment> env;
        if (c.water != kNoGround) {
            env = std::make_unique<MGShooting2Environment>();
            ASSERT_TRUE(env->m_ground.Create());
            env->m_ground.m_waterLevel = c.water;
        }
        cubes[0]->Place(pose);
        core->m_facing = {0.0f, 0.0f, -1.0f, 0.0f};
        float zmin = 1.0e9f, ymin = 1.0e9f;
        ShootingVec4 rc = {};
        for (MGShooting2CubeVertex* v : group) zmin = std::fmin(zmin, v->position.z), ymin = std::fmin(ymin, v->position.y);
        for (MGShooting2CubeVertex* v : cubes[0]->corners)
            rc = {rc.x + v->rest.x / 8.0f, rc.y + v->rest.y / 8.0f, rc.z + v->rest.z / 8.0f, 0.0f};
        ASSERT_NEAR(ymin, 3.6091843f, 1e-5f);
        // The plane after this frame's advance, with the player on it (no push).
        const float d = zmin - c.gap;
        core->m_plane.w = d + core->m_planeSpeed;
        PlacePlayer(0.0f, 2.0f, d);
        list->Update(1.0f, context.drift);
        ASSERT_EQ(MGShooting2EnemyCube::FirstCore(), core);
        for (MGShooting2CubeVertex* v : group) {
            const float o = std::sqrt((v->rest.x - rc.x) * (v->rest.x - rc.x) + (v->rest.y - rc.y) * (v->rest.y - rc.y) +
                                      (v->rest.z - rc.z) * (v->rest.z - rc.z));
            const float w = 0.1f / (2.0f * o + 1.0f);
            EXPECT_NEAR(v->velocity.x, 0.0f, 1e-5f) << c.what;
            EXPECT_NEAR(v->velocity.y, w * c.lift, 1e-4f) << c.what;
            EXPECT_NEAR(v->velocity.z, -w * c.ahead, 1e-5f) << c.what;
        }
    }
    g_pMtRandom = savedMt;
}

TEST_F(Shooting2EnemyTest, AliveBoundsAreWrittenOnlyWhenSomeEnemySpansABox) {
    ShootingVec4 lo{7, 7, 7, 7}, hi{7, 7, 7, 7};
    ASSERT_EQ(MGShooting2EnemyCube::GetAliveEnemyBounds(&lo, &hi), 1);
    EXPECT_LT(lo.x, hi.x);
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
    ShootingVec4 tlo, thi;
    ASSERT_EQ(MGShooting2EnemyCube::GetAliveEnemyBoundsTransformed(&tlo, &thi, shift), 1);
    EXPECT_FLOAT_EQ(tlo.x, lo.x + 100.0f);
    for (MGShooting2EnemyCube* e = MGShooting2EnemyCube::First(); e != nullptr; e = e->Next()) e->m_alive = 0;
    ShootingVec4 a{7, 7, 7, 7}, b{7, 7, 7, 7};
    EXPECT_EQ(MGShooting2EnemyCube::GetAliveEnemyBounds(&a, &b), 0);
    EXPECT_EQ(a.x, 7.0f);  // untouched, not the start values
    EXPECT_EQ(b.x, 7.0f);
    MGShooting2EnemyCube::DetonateCore(4.0f);
    EXPECT_EQ(core->m_countdown, 4.0f);
    MGShooting2EnemyCube::ReleaseAllEnemyCubes();
    EXPECT_EQ(core->Cube(), nullptr);
    EXPECT_EQ(core->Update(context), 0);  // without its cube the core ends
}

TEST(Shooting2EnemyTurn, FlatFormationTurnsByTheFullYawAndLargeOnesLess) {
    const struct {
        float sxz, sxy, a1, a2;
    } cases[] = {
        {0.0f, 24.0f, -0.5f, -0.25f},  // no extent in x and z: capped at the full yaw
        {3.0f, 24.0f, -0.5f, -0.25f},  // 6 / 3 is capped at 1 too
        {24.0f, 48.0f, -0.125f, -0.125f},
        {24.0f, 0.0f, -0.125f, 0.0f},  // no extent in x and y: no roll, no division by zero
    };
    for (const auto& c : cases) {
        float a1 = 1.0f, a2 = 1.0f;
        MGShooting2EnemyCubeCore::TurnAngles(c.sxz, c.sxy, 0.5f, &a1, &a2);
        EXPECT_FLOAT_EQ(a1, c.a1) << c.sxz;
        EXPECT_FLOAT_EQ(a2, c.a2) << c.sxy;
    }
}

TEST_F(Shooting2EnemyTest, DamagedPartBreaksOffAndExplodesSixtyFramesLater) {
    MGShooting2EnemyCubeParts* part = nullptr;
    for (MGShooting2EnemyCube* e = MGShooting2EnemyCube::First(); e != nullptr; e = e->Next())
        if (e != core) part = static_cast<MGShooting2EnemyCubeParts*>(e);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Update(context), 1);
    EXPECT_EQ(part->m_alive, 1);
    for (MGShooting2CubeVertex* v : part->Cube()->corners) v->shade.x = 5.0f;  // 24 edge ends x 5 > 64
    EXPECT_EQ(part->Update(context), 1);
    EXPECT_EQ(part->m_alive, 0);
    EXPECT_EQ(part->m_detonationTimer, 59);
    int32_t n = 0;
    while (n < 100 && part->Update(context) != 0) ++n;
    EXPECT_EQ(n, 58);
}

TEST_F(Shooting2EnemyTest, ADamagedPartWhoseDetachIsRefusedStaysAndBreaksOffOnceThePoolsAllow) {
    MGShooting2EnemyCubeParts* part = nullptr;
    for (MGShooting2EnemyCube* e = MGShooting2EnemyCube::First(); e != nullptr; e = e->Next())
        if (e != core) part = static_cast<MGShooting2EnemyCubeParts*>(e);
    ASSERT_NE(part, nullptr);
    std::vector<MGShooting2CubeVertex*> spare;
    while (world->FreeVertexCount() > 7) spare.push_back(world->CreateVertex({}));
    for (MGShooting2CubeVertex* v : part->Cube()->corners) v->shade.x = 5.0f;  // well past the break damage
    MGShooting2CubeVertex* const shared = part->Cube()->corners[0];
    for (int32_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(part->Update(context), 1) << frame;
        EXPECT_EQ(part->m_alive, 1) << "the cube is still in its formation";
        EXPECT_EQ(part->m_detonationTimer, 0) << "no fuse for a part that did not break off";
        EXPECT_EQ(part->Cube()->corners[0], shared);
    }
    for (MGShooting2CubeVertex* v : spare) world->FreeVertex(v);
    EXPECT_EQ(part->Update(context), 1);
    EXPECT_EQ(part->m_alive, 0);
    EXPECT_EQ(part->m_detonationTimer, 59);
    EXPECT_NE(part->Cube()->corners[0], shared) << "corners of its own once detached";
}

TEST_F(Shooting2EnemyTest, ADetonatingPartLeavesAPuffAndAnEmberWhereItWas) {
    MGShooting2EnemyCubeParts* part = nullptr;
    for (MGShooting2EnemyCube* e = MGShooting2EnemyCube::First(); e != nullptr; e = e->Next())
        if (e != core) part = static_cast<MGShooting2EnemyCubeParts*>(e);
    ASSERT_NE(part, nullptr);
    for (MGShooting2CubeVertex* v : part->Cube()->corners) v->velocity = {0.3f, -0.6f, 0.9f, 0.0f};
    const ShootingVec4 centre = part->Cube()->centre;
    part->Detonate(0.0f);
    ASSERT_EQ(part->Update(context), 0);
    std::vector<const MGShooting2Explosion*> puffs;
    std::vector<const MGShooting2ExplosionSeed*> seeds;
    for (MGShooting2Obj* o = list->First(); o != nullptr; o = o->m_link.nextOwner) {
        if (const auto* p = dynamic_cast<const MGShooting2Explosion*>(o)) puffs.push_back(p);
        if (const auto* sd = dynamic_cast<const MGShooting2ExplosionSeed*>(o)) seeds.push_back(sd);
    }
    ASSERT_EQ(puffs.size(), 1u);
    ASSERT_EQ(seeds.size(), 1u);
    // The puff: two generations of children, one to two units across, at the cube's centre with its motion.
    const MGShooting2Explosion& puff = *puffs[0];
    EXPECT_EQ(puff.m_generations, 2);
    EXPECT_GE(puff.m_size, 1.0f);
    EXPECT_LT(puff.m_size, 2.0f);
    EXPECT_FLOAT_EQ(puff.m_position.x, centre.x);
    EXPECT_FLOAT_EQ(puff.m_position.z, centre.z);
    EXPECT_FLOAT_EQ(puff.m_velocity.y, -0.6f);
    // The ember: flies half a second to a second with the cube's motion, shaken by at most 0.27 an axis.
    const MGShooting2ExplosionSeed& seed = *seeds[0];
    EXPECT_GE(seed.m_life, 30u);
    EXPECT_LE(seed.m_life, 60u);
    EXPECT_LE(seed.m_budget, 3u);
    EXPECT_NEAR(seed.m_seedVelocity.x, 0.3f, 0.27f);
    EXPECT_NEAR(seed.m_seedVelocity.y, -0.6f, 0.27f);
    EXPECT_NEAR(seed.m_seedVelocity.z, 0.9f, 0.27f);
    EXPECT_EQ(seed.m_plane.y, 1.0f) << "flat ground without an environment";
}

TEST_F(Shooting2EnemyTest, DetonationsSpreadOverTheChosenEnemiesAndBadDelaysStillArm) {
    MGShooting2EnemyCube::ScheduleAliveDetonations(0.0f, 11.5f);
    // Every part is armed: delays k x 11.5 / 11.5 = k frames, the first at once (at least 1).
    int32_t timers[12] = {};
    int32_t k = 0;
    for (MGShooting2EnemyCube* e = MGShooting2EnemyCube::First(); e != nullptr; e = e->Next())
        if (e != core) timers[k++] = static_cast<MGShooting2EnemyCubeParts*>(e)->m_detonationTimer;
    EXPECT_EQ(timers[0], 1);
    EXPECT_EQ(timers[1], 1);
    EXPECT_EQ(timers[10], 10);
    EXPECT_EQ(core->m_countdown, 11.0f);  // the core is the last in the list (the first spawned)
    MGShooting2EnemyCubeParts* part = static_cast<MGShooting2EnemyCubeParts*>(MGShooting2EnemyCube::First());
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f};
    for (float d : bad) {
        part->Detonate(d);
        EXPECT_GE(part->m_detonationTimer, 1) << d;
        EXPECT_LE(part->m_detonationTimer, 1000000) << d;
    }
    MGShooting2EnemyCube::DestroyAllEnemies();
    EXPECT_EQ(MGShooting2EnemyCube::CountEnemies(), 0);
}

}  // namespace
