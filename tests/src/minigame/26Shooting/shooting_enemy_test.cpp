// Gallery 1's enemies, driven through the object list the way a level runs them: a formation made by the
// grid, its core alive while enough of its group holds, cubes breaking off, fading and exploding, the
// staggered detonations and the bounds the cameras read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_cube_form_grid.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_enemy.h"
#include "src/minigame/26Shooting/shooting_explosion.h"
#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

using namespace MGShooting;

namespace {

struct Formation {
    std::unique_ptr<MGShootingCubeWorld> world = std::make_unique<MGShootingCubeWorld>();
    std::unique_ptr<MGShootingObjList> list = std::make_unique<MGShootingObjList>();
    std::vector<MGShootingCube*> cubes;

    // A block handed to one core and one enemy cube for every other cube; the grid is gone afterwards.
    explicit Formation(uint32_t w, uint32_t h, uint32_t d, bool core = true) {
        g_Random15State = 1234;
        auto grid = std::make_unique<MGShootingCubeFormGrid>();
        MGShootingCubeFormDesc desc;
        desc.width = w, desc.height = h, desc.depth = d;
        grid->BuildBlock(desc);
        MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
        const int32_t n = grid->CreateCubes(out);
        cubes.assign(out, out + n);
        size_t first = 0;
        if (core) {
            MGShootingEnemySpawn spawn;
            spawn.cube = cubes[0];
            spawn.rows[0] = {1, 0, 0, 0}, spawn.rows[1] = {0, 1, 0, 0}, spawn.rows[2] = {0, 0, 1, 0};
            spawn.position = {0.0f, 10.0f, -20.0f, 1.0f};
            EXPECT_EQ(SpawnEnemyCore(spawn), 1);
            first = 1;
        }
        for (size_t i = first; i < cubes.size(); ++i) EXPECT_EQ(SpawnEnemyCube({cubes[i], 0}), 1);
    }
    ~Formation() {
        list.reset();
        world.reset();
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) list->Update(1.0f);
    }
    std::vector<MGShootingEnemyCube*> EnemyCubes() const {
        std::vector<MGShootingEnemyCube*> v;
        for (MGShootingEnemy* e = MGShootingEnemy::First(); e != nullptr; e = e->Next())
            if (auto* c = dynamic_cast<MGShootingEnemyCube*>(e)) v.push_back(c);
        return v;
    }
};

void SetGlow(MGShootingCube* cube, float perCorner) {
    for (MGShootingCubeVertex* v : cube->corners) v->shade.x = perCorner;
}

int32_t CountObjects(const MGShootingObjList& list) {
    int32_t n = 0;
    for (MGShootingObj* o = list.First(); o != nullptr; o = o->m_link.nextOwner) ++n;
    return n;
}

}  // namespace

TEST(ShootingEnemy, CoreInitPutsTheGroupAtItsSpawnPose) {
    Formation f(2, 2, 2);
    MGShootingEnemyCore* core = MGShootingEnemyCore::First();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetCube(), f.cubes[0]);
    EXPECT_EQ(core->m_initialCount, 8);
    EXPECT_EQ(core->m_passMask & 1u, 1u);
    EXPECT_GE(core->m_pulsePhase, 0.0f);
    EXPECT_LE(core->m_pulsePhase, 3.1415927f);
    for (MGShootingCubeVertex* v : f.cubes[0]->corners) EXPECT_FLOAT_EQ(v->shade.y, 1.0f);
    for (MGShootingCubeVertex* v : f.cubes[1]->corners)
        if (v->shade.y != 1.0f) {
            EXPECT_FLOAT_EQ(v->shade.y, 0.0f);
        }
    // The core cube's rest centre lands on the spawn position, the rest of the group around it.
    ShootingVec4 mean;
    for (MGShootingCubeVertex* v : f.cubes[0]->corners) mean.x += v->position.x / 8, mean.y += v->position.y / 8,
                                                         mean.z += v->position.z / 8;
    EXPECT_NEAR(mean.x, 0.0f, 1e-4f);
    EXPECT_NEAR(mean.y, 10.0f, 1e-4f);
    EXPECT_NEAR(mean.z, -20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(core->m_facing.z, -1.0f);
    // One reference on the core cube, the core's: the grid let go of its own.
    EXPECT_EQ(f.cubes[0]->references, 1);
}

TEST(ShootingEnemy, CoreLivesWhileMoreThanAQuarterOfItsGroupHolds) {
    struct Case {
        int32_t detached;
        float coreGlow;  // per corner: the damage is three times the corner sum
        int32_t alive;
    };
    constexpr Case kCases[] = {
        {0, 0.0f, 1}, {5, 0.0f, 1}, {6, 0.0f, 0}, {7, 0.0f, 0},
        {0, 63.0f / 24.0f, 1}, {0, 64.5f / 24.0f, 0},
    };
    for (const Case& c : kCases) {
        Formation f(2, 2, 2);  // 8 cubes: 8 / 4 = 2 must be exceeded
        for (int32_t i = 0; i < c.detached; ++i) ASSERT_EQ(f.cubes[1 + i]->Detach(), 1);
        SetGlow(f.cubes[0], c.coreGlow);
        EXPECT_EQ(IsFirstCoreAlive(), c.alive) << c.detached << " " << c.coreGlow;
        EXPECT_EQ(MGShootingEnemyCore::First()->IsDefeated(), 1 - c.alive);
    }
}

TEST(ShootingEnemy, CubeBreaksOnlyAboveSixtyFourDamage) {
    struct Case {
        float glow;
        bool oneCorner;  // only corner 0 glows: it counts three times
        float damage;
        int32_t alive;
    };
    constexpr Case kCases[] = {
        {63.0f / 24.0f, false, 63.0f, 1}, {66.0f / 24.0f, false, 66.0f, 0},
        {64.0f / 3.0f, true, 64.0f, 1},   {65.0f / 3.0f, true, 65.0f, 0},
    };
    for (const Case& c : kCases) {
        Formation f(3, 1, 1);
        MGShootingCube* target = f.cubes[1];
        if (c.oneCorner)
            target->corners[0]->shade.x = c.glow;
        else
            SetGlow(target, c.glow);
        ASSERT_FLOAT_EQ(target->GetDamage(), c.damage);
        Brix::reset_pad_vibration();
        f.Frames(1);
        // A break shakes the pad: pattern 0 at precedence 2 on slot 0.
        const Brix::vibration_slot& pad = Brix::vibration_state.slots[0];
        if (c.alive == 0) {
            EXPECT_EQ(pad.state, 0);
            EXPECT_EQ(pad.precedence, 2);
        } else {
            EXPECT_EQ(pad.state, Brix::kVibrationIdle);
        }
        Brix::reset_pad_vibration();
        MGShootingEnemyCube* enemy = nullptr;
        for (MGShootingEnemyCube* e : f.EnemyCubes())
            if (e->GetCube() == target) enemy = e;
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->m_alive, c.alive) << c.damage;
        bool shared = false;
        for (MGShootingCube* other : f.cubes)
            for (int32_t i = 0; other != target && i < 8; ++i)
                for (MGShootingCubeVertex* v : target->corners) shared = shared || other->corners[i] == v;
        EXPECT_EQ(shared, c.alive == 1);
    }
}

// With the world's corner pool all but spent the broken cube cannot take corners of its own: it stays
// joined and alive, with no break cue or shake, and breaks off once corners are free again.
TEST(ShootingEnemy, CubeThatCannotDetachStaysAliveAndBreaksWhenCornersFree) {
    Formation f(3, 1, 1);
    MGShootingCube* target = f.cubes[1];
    MGShootingEnemyCube* enemy = nullptr;
    for (MGShootingEnemyCube* e : f.EnemyCubes())
        if (e->GetCube() == target) enemy = e;
    ASSERT_NE(enemy, nullptr);
    std::vector<MGShootingCubeVertex*> held;
    while (f.world->FreeVertexCount() > 7) held.push_back(f.world->CreateVertex({100.0f, 100.0f, 100.0f, 1.0f}));
    const MGShootingCubeVertex* firstCorner = target->corners[0];
    SetGlow(target, 3.0f);
    Brix::reset_pad_vibration();
    f.Frames(3);
    EXPECT_EQ(enemy->m_alive, 1);
    EXPECT_EQ(target->corners[0], firstCorner);
    EXPECT_EQ(Brix::vibration_state.slots[0].state, Brix::kVibrationIdle);
    for (MGShootingCubeEdge* e : target->edges) EXPECT_EQ(e->hittable, 1);
    for (MGShootingCubeVertex* v : held) v->Release();
    f.Frames(1);
    EXPECT_EQ(enemy->m_alive, 0);
    EXPECT_NE(target->corners[0], firstCorner);
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 0);
    Brix::reset_pad_vibration();
}

TEST(ShootingEnemy, BrokenCubeStopsBeingHitThenFadesAndGoes) {
    Formation f(3, 1, 1);
    MGShootingCube* target = f.cubes[1];
    MGShootingEnemyCube* enemy = nullptr;
    for (MGShootingEnemyCube* e : f.EnemyCubes())
        if (e->GetCube() == target) enemy = e;
    ASSERT_NE(enemy, nullptr);
    SetGlow(target, 3.0f);
    f.Frames(1);
    ASSERT_EQ(enemy->m_alive, 0);
    for (MGShootingCubeVertex* v : target->corners) v->shade.z = 0.0f;
    const int32_t before = CountObjects(*f.list);
    f.Frames(28);
    for (MGShootingCubeEdge* e : target->edges) EXPECT_EQ(e->hittable, 1);
    f.Frames(1);
    for (MGShootingCubeEdge* e : target->edges) EXPECT_EQ(e->hittable, 0);
    // 60 frames of waiting from the break, then a thirtieth of the way down every frame.
    f.Frames(60 - 30);
    EXPECT_EQ(CountObjects(*f.list), before);
    int32_t frames = 0;
    while (CountObjects(*f.list) == before && frames < 100) f.Frames(1), ++frames;
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    EXPECT_EQ(MGShootingCubeWorld::kCubes - f.world->FreeCubeCount(), 2);
}

TEST(ShootingEnemy, DetonationDelayIsWholeFramesAndAtLeastOne) {
    struct Case {
        float delay;
        int32_t updates;
    };
    constexpr Case kCases[] = {{0.5f, 1}, {0.0f, 1}, {2.9f, 2}, {3.0f, 3}};
    for (const Case& c : kCases) {
        Formation f(1, 1, 1, false);
        MGShootingEnemyCube* enemy = f.EnemyCubes().at(0);
        enemy->Detonate(c.delay);
        const uint32_t puffs = MGShootingExplosion::s_madeCount;
        int32_t updates = 0;
        while (!f.EnemyCubes().empty() && updates < 10) f.Frames(1), ++updates;
        EXPECT_EQ(updates, c.updates) << c.delay;
        // The burst: one puff set up (and its sound), and an ember flying off.
        EXPECT_GE(MGShootingExplosion::s_madeCount, puffs + 1);
        bool seed = false;
        for (MGShootingObj* o = f.list->First(); o != nullptr; o = o->m_link.nextOwner)
            seed = seed || dynamic_cast<MGShootingExplosionSeed*>(o) != nullptr;
        EXPECT_TRUE(seed);
    }
}

TEST(ShootingEnemy, ScheduledDelaysSpreadOverTheChosenEnemiesNewestFirst) {
    struct Case {
        int32_t broken;  // how many of the three are already broken off
        bool alive;      // schedule the alive ones, else the broken ones
        std::vector<int32_t> timers;  // newest enemy first; 0 = not armed
    };
    const Case kCases[] = {
        {0, true, {10, 14, 18}},
        {1, true, {10, 16, 0}},  // the oldest is broken: n = 2, delays 10 and 10 + 10 / 1.5
        {1, false, {0, 0, 10}},
        {0, false, {0, 0, 0}},
    };
    for (const Case& c : kCases) {
        Formation f(3, 1, 1, false);
        std::vector<MGShootingEnemyCube*> enemies = f.EnemyCubes();
        ASSERT_EQ(enemies.size(), 3u);
        for (int32_t i = 0; i < c.broken; ++i) enemies[2 - i]->m_alive = 0;
        if (c.alive)
            ScheduleAliveDetonations(10.0f, 20.0f);
        else
            ScheduleBrokenDetonations(10.0f, 20.0f);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(enemies[i]->m_detonationTimer, c.timers[i]) << c.broken << c.alive << i;
    }
}

TEST(ShootingEnemy, BoundsCoverTheAliveEnemiesAndLeaveTheOutputsOtherwise) {
    Formation f(3, 1, 1, false);
    ShootingVec4 lo = {7, 7, 7, 7}, hi = {7, 7, 7, 7};
    ASSERT_EQ(GetAliveEnemyBounds(&lo, &hi), 1);
    float minX = 1e9f, maxX = -1e9f;
    for (MGShootingCube* c : f.cubes)
        for (MGShootingCubeVertex* v : c->corners) minX = std::fmin(minX, v->position.x), maxX = std::fmax(maxX, v->position.x);
    EXPECT_FLOAT_EQ(lo.x, minX);
    EXPECT_FLOAT_EQ(hi.x, maxX);
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    ASSERT_EQ(GetAliveEnemyBoundsTransformed(&lo, &hi, shift), 1);
    EXPECT_FLOAT_EQ(lo.x, minX + 5.0f);
    for (MGShootingEnemyCube* e : f.EnemyCubes()) e->m_alive = 0;
    lo = hi = {7, 7, 7, 7};
    EXPECT_EQ(GetAliveEnemyBounds(&lo, &hi), 0);
    EXPECT_FLOAT_EQ(lo.x, 7.0f);
    EXPECT_FLOAT_EQ(hi.y, 7.0f);
    EXPECT_EQ(CountAliveEnemies(), 0);
}

TEST(ShootingEnemy, CoreStepsTowardItsTargetAtMostEightUnitsASecond) {
    Formation f(3, 2, 2);
    MGShootingViewFrustum frustum;
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -6, 0, 1};  // the eye 6 above the sea
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, -1.0f, -1.0f, 0, 0, -0.2f, 0};
    frustum.BuildFrom(view, projection);
    MGShootingEnvironment env;
    MGShootingEnemyCore* core = MGShootingEnemyCore::First();
    f.world->Step();  // the vertices' view positions
    ShootingVec4 last = core->m_position;
    const float pulse = core->m_pulsePhase;
    for (int32_t frame = 0; frame < 40; ++frame) {
        f.list->Update(1.0f);
        f.world->Step();
        const float dx = core->m_position.x - last.x, dy = core->m_position.y - last.y, dz = core->m_position.z - last.z;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 0.13333334f + 1e-5f) << frame;
        EXPECT_GE(core->m_position.y, 1.0f - 1e-5f);
        EXPECT_LE(core->m_position.y, 24.0f + 1e-5f);
        last = core->m_position;
    }
    EXPECT_NEAR(core->m_pulsePhase, pulse + 40 * 0.10471976f, 1e-3f);
    for (MGShootingCube* c : f.cubes)
        for (MGShootingCubeVertex* v : c->corners) EXPECT_TRUE(std::isfinite(v->position.x) && std::isfinite(v->position.y));
    // Held, the group is left to the physics; exploded, it glows toward orange.
    core->m_mode = MGShootingEnemyCore::kModeHold;
    last = core->m_position;
    f.list->Update(1.0f);
    EXPECT_FLOAT_EQ(core->m_position.x, last.x);
    DetonateCore(30.0f);
    EXPECT_EQ(core->m_alive, 0);
    EXPECT_EQ(env.m_rings.Count(), 3);
    f.list->Update(1.0f);
    EXPECT_NEAR(core->m_colour.x, 1.0f + (4.0f - 1.0f) * 0.1f, 1e-5f);
    EXPECT_NEAR(core->m_colour.z, 4.0f + (1.0f - 4.0f) * 0.1f, 1e-5f);
}

TEST(ShootingEnemy, ReleasingTheCubesEndsEveryEnemyOnItsNextUpdate) {
    Formation f(2, 1, 1);
    ReleaseAllEnemyCubes();
    EXPECT_EQ(MGShootingCubeWorld::kCubes - f.world->FreeCubeCount(), 0);
    f.Frames(1);
    EXPECT_EQ(MGShootingEnemy::First(), nullptr);
    EXPECT_EQ(MGShootingEnemyCore::First(), nullptr);
}

namespace {

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct CoreTarget {
    float world[3];
    bool pushed = false, lifted = false;
};

// The core's target from the group's view box, its own cube's corners and the view record: the sway height
// between the two planes, the push back into view, the lift above the water, then into the world.
CoreTarget ExpectedCoreTarget(MGShootingEnemyCore& core, const MGShootingViewFrustum& f, float phase, bool push) {
    const MGShootingCubeBounds box = core.m_cube->GetViewBounds();
    const float b[3] = {box.min.x, box.min.y, box.min.z}, e[3] = {box.max.x, box.max.y, box.max.z};
    float a[3] = {};
    for (const MGShootingCubeVertex* v : core.m_cube->corners) a[0] += v->view.x / 8, a[1] += v->view.y / 8, a[2] += v->view.z / 8;
    const float* T = f.m_rows[22];
    const float* B = f.m_rows[23];
    const float h1 = b[1] - (Dot3(T, b) + T[3]) / T[1] + (a[1] - b[1]);
    const float h2 = b[1] - (Dot3(B, b) + B[3]) / B[1] + (a[1] - e[1]);
    float m[4] = {std::max(a[0] - b[0], 4.0f), h1 + (h2 - h1) * (core.m_swayBase + core.m_swayDepth * std::sin(phase)),
                  std::min(b[2] - a[2] - 0.5f, -8.0f), 1.0f};
    CoreTarget out;
    if (push)
        for (int32_t r = 20; r < 24; ++r) {
            const float* P = f.m_rows[r];
            const float s = Dot3(P, m) + P[3];
            if (s < 0.0f) {
                for (int32_t i = 0; i < 4; ++i) m[i] -= s * P[i];
                out.pushed = true;
            }
        }
    // The formation moved so that its core cube sits on the target: corner - core + target.
    const float* V1 = f.m_rows[1];
    const float* V3 = f.m_rows[3];
    float lowest = 1e30f;
    for (int32_t k = 0; k < 8; ++k) {
        float p[3];
        for (int32_t i = 0; i < 3; ++i) p[i] = ((k >> i & 1) != 0 ? e[i] : b[i]) - a[i] + m[i];
        lowest = std::min(lowest, Dot3(V1, p) - Dot3(V1, V3));
    }
    if (lowest < 0.0f) {
        m[1] += -2.0f * lowest / V1[1];
        out.lifted = true;
    }
    for (int32_t i = 0; i < 3; ++i)
        out.world[i] = m[0] * f.m_rows[4][i] + m[1] * f.m_rows[5][i] + m[2] * f.m_rows[6][i] + f.m_rows[7][i];
    out.world[1] = std::clamp(out.world[1], 1.0f, 24.0f);
    return out;
}

}  // namespace

// One frame of the core's steering lands on its target once it is within a step of it: the sway height,
// the push back into view of a formation out of sight and the lift that keeps it above the water.
TEST(ShootingEnemy, CoreTargetSwaysBetweenThePlanesStaysInViewAndKeepsAboveTheWater) {
    const float kHalfPi = 1.5707964f;
    const struct {
        const char* name;
        float view[16];
        float xScale;  // the projection's: the view is 2 atan(1 / xScale) wide
        int32_t mode;
        float phase;  // after this frame's step
        bool pushed, lifted;
        float want[3];  // the target in the world, as the steering puts it today
    } cases[] = {
        // The eye 12 above the sea, looking along -z: the sway's ends put the box's bottom on the top plane
        // and its top on the bottom plane, both clear of the water.
        {"high", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -12, 0, 1}, 1.5f, MGShootingEnemyCore::kModeRoam, -kHalfPi, false, false,
         {4.0f, 23.475710f, -8.0f}},
        {"low", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -12, 0, 1}, 1.5f, MGShootingEnemyCore::kModeRoam, kHalfPi, false, false,
         {4.0f, 1.119482f, -8.0f}},
        // Turned round, the formation is behind a narrow camera: staying in view pushes the target back
        // inside the right plane; roaming leaves it out there.
        {"behind", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, -12, 0, 1}, 3.0f, MGShootingEnemyCore::kModeStayInView, 0.0f, true, false,
         {-2.8f, 12.297596f, 8.4f}},
        {"behind roaming", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, -12, 0, 1}, 3.0f, MGShootingEnemyCore::kModeRoam, 0.0f, false, false,
         {-4.0f, 12.297596f, 8.0f}},
        // The eye just above the sea: the low end of the sway would take the formation under, so it is lifted.
        {"under", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1}, 1.5f, MGShootingEnemyCore::kModeRoam, kHalfPi, false, true,
         {4.0f, 11.900540f, -8.0f}},
    };
    for (const auto& c : cases) {
        Formation f(3, 2, 2);
        const float projection[16] = {c.xScale, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, -1.0f, -1.0f, 0, 0, -0.2f, 0};
        MGShootingViewFrustum frustum;
        frustum.BuildFrom(c.view, projection);
        MGShootingEnvironment env;
        MGShootingEnemyCore* core = MGShootingEnemyCore::First();
        ASSERT_NE(core, nullptr);
        f.world->Step();  // the vertices' view positions
        core->m_mode = c.mode;
        core->m_swayBase = 0.5f, core->m_swayDepth = 0.5f;
        core->m_swayPhase = c.phase - core->m_swaySpeed;
        const CoreTarget t = ExpectedCoreTarget(*core, frustum, c.phase, c.mode == MGShootingEnemyCore::kModeStayInView);
        EXPECT_EQ(t.pushed, c.pushed) << c.name;
        EXPECT_EQ(t.lifted, c.lifted) << c.name;
        EXPECT_EQ(core->m_cube->IsVisible() == 0, c.view[0] < 0.0f) << c.name;
        core->m_position = {t.world[0] + 0.05f, t.world[1] - 0.05f, t.world[2] + 0.05f, 1.0f};
        f.list->Update(1.0f);
        EXPECT_NEAR(core->m_position.x, t.world[0], 1e-4f) << c.name;
        EXPECT_NEAR(core->m_position.y, t.world[1], 1e-4f) << c.name;
        EXPECT_NEAR(core->m_position.z, t.world[2], 1e-4f) << c.name;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(t.world[i], c.want[i], 1e-4f) << c.name << " " << i;
            EXPECT_NEAR((&core->m_position.x)[i], c.want[i], 1e-4f) << c.name << " " << i;
        }
    }
}

// The steering worked by hand for one lone core cube whose view positions are set outright: the box spans
// (-0.5, -0.5, -10.5)..(0.5, 0.5, -9.5) about a, the eye stands H above the sea looking along -z, and the
// projection's y scale is 1, so the top plane is y = -z and the bottom plane y = z (through the eye). The
// box's bottom on the top plane puts the core at 11; its top on the bottom plane puts it at -11; x and z
// are 4 and -8. The sway picks between them (base 0.5, depth 0.5); the world height is view y + H.
TEST(ShootingEnemy, CoreTargetWorkedByHand) {
    const float kHalfPi = 1.5707964f;
    const struct {
        const char* name;
        float ax;      // the core's view x (30: off to the right, out of sight)
        float height;  // the eye's
        float xScale;
        int32_t mode;
        float phase;
        float want[3];
    } cases[] = {
        // sin = -1: the high end, 11 in view, 23 in the world.
        {"high", 0.0f, 12.0f, 1.0f, MGShootingEnemyCore::kModeRoam, -kHalfPi, {4.0f, 23.0f, -8.0f}},
        // sin = 1: the low end, -11; the box's bottom at -11.5 is still 0.5 above the sea.
        {"low", 0.0f, 12.0f, 1.0f, MGShootingEnemyCore::kModeRoam, kHalfPi, {4.0f, 1.0f, -8.0f}},
        // The eye 2 up: the box's bottom would lie 9.5 under the sea, so the target rises by twice that,
        // to view y 8, world 10.
        {"lifted", 0.0f, 2.0f, 1.0f, MGShootingEnemyCore::kModeRoam, kHalfPi, {4.0f, 10.0f, -8.0f}},
        // Out of sight with the view a third as wide: the right plane is (-6, 0, -2) / sqrt 40, the target
        // (4, 0, -8) lies 8 / sqrt 40 outside it and is moved back onto it by (-1.2, 0, -0.4).
        {"pushed", 30.0f, 12.0f, 3.0f, MGShootingEnemyCore::kModeStayInView, 0.0f, {2.8f, 12.0f, -8.4f}},
        // The same while roaming: left where it is.
        {"roaming", 30.0f, 12.0f, 3.0f, MGShootingEnemyCore::kModeRoam, 0.0f, {4.0f, 12.0f, -8.0f}},
    };
    for (const auto& c : cases) {
        Formation f(1, 1, 1);
        const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -c.height, 0, 1};
        const float projection[16] = {c.xScale, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, -1.0f, -1.0f, 0, 0, -0.2f, 0};
        MGShootingViewFrustum frustum;
        frustum.BuildFrom(view, projection);
        MGShootingEnemyCore* core = MGShootingEnemyCore::First();
        ASSERT_NE(core, nullptr);
        for (int32_t i = 0; i < 8; ++i)
            core->m_cube->corners[i]->view = {c.ax + ((i & 1) != 0 ? 0.5f : -0.5f), (i & 2) != 0 ? 0.5f : -0.5f,
                                              (i & 4) != 0 ? -9.5f : -10.5f, 1.0f};
        core->m_mode = c.mode;
        core->m_swayBase = 0.5f, core->m_swayDepth = 0.5f;
        core->m_swayPhase = c.phase - core->m_swaySpeed;
        core->m_position = {c.want[0] + 0.05f, c.want[1] + 0.05f, c.want[2] - 0.05f, 1.0f};
        f.list->Update(1.0f);
        EXPECT_NEAR(core->m_position.x, c.want[0], 1e-4f) << c.name;
        EXPECT_NEAR(core->m_position.y, c.want[1], 1e-4f) << c.name;
        EXPECT_NEAR(core->m_position.z, c.want[2], 1e-4f) << c.name;
    }
}

#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

namespace {

class ShootingCoreBlast : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("gallery_shots", zelk_test::numbered_cues(10, 0, 0));
        InstallTable({{718, "gallery_shots"}});
        ASSERT_EQ(snd_cue::LoadSheet(718, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(718));
    }
    static int32_t CountPlaying(uint32_t cue) {
        int32_t n = 0;
        for (int32_t i = 0; i < snd_sys_cue::kVoiceCount; ++i) {
            const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(i);
            n += v != nullptr && v->m_active && v->m_cueId == cue ? 1 : 0;
        }
        return n;
    }
};

}  // namespace

// The core's blast is a plain play at the core: it sounds even while an explosion's cool-down runs, leaves
// that cool-down alone and takes no random value beyond its three water rings' two each.
TEST_F(ShootingCoreBlast, CorePlaysItsBlastPlainlyWhateverTheExplosionCoolDown) {
    Formation f(2, 2, 2);
    MGShootingSound sound;
    sound.m_coolA = 20;
    const uint32_t start = 777;
    g_Random15State = start;
    for (int32_t i = 0; i < 6; ++i) Random15();
    const uint32_t afterRings = g_Random15State;
    g_Random15State = start;
    DetonateCore(0.0f);
    EXPECT_EQ(g_Random15State, afterRings);
    EXPECT_EQ(sound.m_coolA, 20);
    EXPECT_EQ(CountPlaying(MakeCue(718, 4)), 1);
    EXPECT_EQ(MGShootingEnemyCore::First()->m_alive, 0);
}
