#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "src/minigame/32BoatChase/mgbc_human.h"
#include "tests/src/minigame/32BoatChase/bc_rider_motion.h"
#include "src/minigame/32BoatChase/mgbc_sight.h"

namespace {

// A route of straight segments through the given corners (each point's direction and length toward the
// next; the last repeats the one before).
BcRoute CornerRoute(const std::vector<std::array<float, 3>>& corners) {
    BcRoute route;
    route.count = int32_t(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        BcRoutePoint& p = route.points[i];
        for (int c = 0; c < 3; ++c) p.position[c] = corners[i][c];
        const size_t a = i + 1 < corners.size() ? i : i - 1;
        float d[3], len2 = 0.0f;
        for (int c = 0; c < 3; ++c) {
            d[c] = corners[a + 1][c] - corners[a][c];
            len2 += d[c] * d[c];
        }
        const float len = std::sqrt(len2);
        for (int c = 0; c < 3; ++c) p.direction[c] = d[c] / len;
        p.length = len;
        p.lengthSquared = len2;
    }
    return route;
}

class MgBcEnemy : public ::testing::Test {
protected:
    void Pose(float z) {
        const float p[4] = {0, 0, z, 0};
        enemy.SetPose(p, 0);
    }
    void EndMotion() { bc_rider_test::EndRiderMotion(enemy); }
    int32_t Motion() const { return bc_rider_test::RiderMotionId(enemy); }
    bc_rider_test::RiderMotions motions;  // before the boat: its rider gets a motion
    CMgBcBoatEnemy enemy;
};

TEST_F(MgBcEnemy, HitPointDriftNeverSinksTheBoat) {
    struct Case {
        int32_t hp, drift, want;
    };
    constexpr Case kCases[] = {{1, -5, 1}, {5, -5, 1}, {0, -5, 0}, {50, -5, 45}, {99, 5, 100}};
    for (const Case& c : kCases) {
        enemy.m_hp = c.hp;
        enemy.m_maxHp = 100;
        enemy.m_hpDrift = c.drift;
        enemy.Update(nullptr);
        EXPECT_EQ(enemy.m_hp, c.want) << c.hp << " " << c.drift;
    }
}

TEST_F(MgBcEnemy, TheFireTimerFiresOnceAtZeroAndThenStaysOff) {
    enemy.m_attackCountdown = 1;
    EXPECT_FALSE(enemy.TickFireTimer());
    EXPECT_EQ(enemy.m_attackCountdown, 0);
    EXPECT_TRUE(enemy.TickFireTimer());
    EXPECT_NE(enemy.m_enemyFlags & kBcEnemyAttack, 0u);
    EXPECT_EQ(enemy.m_attackCountdown, -1);
    EXPECT_FALSE(enemy.TickFireTimer());
    EXPECT_EQ(enemy.m_attackCountdown, -1);
}

TEST_F(MgBcEnemy, OnATwoPointRouteTheGuidesRunOnAlongTheFirstDirection) {
    const BcRoute route = CornerRoute({{0, 0, 0}, {0, 0, 10}});
    Pose(3.5f);  // guides at z 8.5 and -11.5
    enemy.m_speed = 3.0f;
    for (int frame = 1; frame <= 5; ++frame) {
        enemy.FollowRoute(route);
        EXPECT_EQ(enemy.m_guideIndices[0], 0);
        EXPECT_EQ(enemy.m_guideIndices[1], 0);
        EXPECT_NEAR(enemy.m_guides[0][2], 8.5f + 3.0f * float(frame), 1e-4f) << frame;
    }
}

TEST_F(MgBcEnemy, AGuidePassingARoutePointCarriesItsOvershootIntoTheNextSegment) {
    const BcRoute route = CornerRoute({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {20, 0, 10}});
    Pose(3.5f);
    enemy.m_speed = 3.0f;  // the front guide reaches z 11.5: 1.5 past point 1
    enemy.FollowRoute(route);
    EXPECT_EQ(enemy.m_guideIndices[0], 1);
    EXPECT_NEAR(enemy.m_guides[0][0], 1.5f, 1e-4f);
    EXPECT_NEAR(enemy.m_guides[0][2], 10.0f, 1e-4f);
    EXPECT_EQ(enemy.m_guideIndices[1], 0);
    EXPECT_NEAR(enemy.m_guides[1][2], -8.5f, 1e-4f);
}

TEST_F(MgBcEnemy, TheBoatIsPulledOntoItsGuidesAndBanksAgainstItsSidewaysError) {
    const BcRoute route = CornerRoute({{0, 0, 0}, {0, 0, 100}});
    Pose(0.0f);
    enemy.m_position[0] = 2.0f;  // two units to the side of the line the guides run on
    enemy.m_speed = 0.0f;
    enemy.FollowRoute(route);
    EXPECT_NEAR(enemy.m_velocity[2], 0.0f, 1e-5f);         // along the course it is already on its point
    EXPECT_NEAR(enemy.m_velocity[0], -2.0f * 0.025f, 1e-5f);  // 2.5 % of the sideways gap a frame
    EXPECT_EQ(enemy.m_heading, 0);
    // The error (2 × 0.025 = 0.05) is half of full roll: 15 degrees, against the error. The boat lies to the
    // course's right, so its error is positive and it banks negative; mirrored, it banks positive.
    EXPECT_EQ(enemy.m_bank, static_cast<int32_t>(0.5f * -30.0f * kBcDegreesToAngle));
    Pose(0.0f);
    enemy.m_position[0] = -2.0f;
    enemy.FollowRoute(route);
    EXPECT_EQ(enemy.m_bank, static_cast<int32_t>(-0.5f * -30.0f * kBcDegreesToAngle));
}

TEST_F(MgBcEnemy, EachCountedHitSlowsTheGuidesAndEachStepRecoversThem) {
    enemy.m_enemyFlags |= kBcEnemyLocked;
    float want = 1.0f;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(enemy.TakeHit());
        want = std::fmax(want - 0.1f, 0.25f);
        EXPECT_NEAR(enemy.m_speedFactor, want, 1e-5f) << i;
    }
    const BcRoute route = CornerRoute({{0, 0, 0}, {0, 0, 10}});
    enemy.FollowRoute(route);
    EXPECT_NEAR(enemy.m_speedFactor, 0.255f, 1e-5f);
    for (int i = 0; i < 200; ++i) enemy.FollowRoute(route);
    EXPECT_FLOAT_EQ(enemy.m_speedFactor, 1.0f);
}

TEST_F(MgBcEnemy, AShotCountsOnlyWhileTheSightIsLockedAndPicksTheReactionByTheRidersMotion) {
    enemy.m_attackCountdown = 30;
    EXPECT_FALSE(enemy.TakeHit());
    EXPECT_EQ(enemy.m_attackCountdown, 30);
    EXPECT_FLOAT_EQ(enemy.m_speedFactor, 1.0f);
    enemy.m_enemyFlags |= kBcEnemyLocked;
    enemy.GetRider()->SetMotionId(eBcEnemyIdle);
    EXPECT_TRUE(enemy.TakeHit());
    EXPECT_EQ(enemy.m_attackCountdown, -1);
    EXPECT_NE(enemy.m_enemyFlags & kBcEnemyHitFromIdle, 0u);
    enemy.Update(nullptr);
    EXPECT_EQ(Motion(), eBcEnemyHitIdle);
    EndMotion();
    enemy.Update(nullptr);
    EXPECT_EQ(Motion(), eBcEnemyIdle);
    enemy.GetRider()->SetMotionId(eBcEnemyReady);
    EXPECT_TRUE(enemy.TakeHit());
    EXPECT_NE(enemy.m_enemyFlags & kBcEnemyHit, 0u);
}

TEST_F(MgBcEnemy, TheRiderTurnsToAChaserBehindThenArmsAndStrikes) {
    enemy.SetInAimRange(true);
    enemy.Update(nullptr);
    EXPECT_EQ(Motion(), eBcEnemyTurn);
    EXPECT_EQ(enemy.m_attackCountdown, -1);
    enemy.Update(nullptr);
    EXPECT_EQ(Motion(), eBcEnemyTurn);  // the turn has not ended
    EndMotion();
    enemy.Update(nullptr);
    EXPECT_EQ(Motion(), eBcEnemyReady);
    EXPECT_GE(enemy.m_attackCountdown, 60);
    EXPECT_LE(enemy.m_attackCountdown, 180);
    int32_t frames = 0;
    while (!enemy.TickFireTimer() && frames < 500) ++frames;
    enemy.Update(nullptr);
    EXPECT_EQ(Motion(), eBcEnemyStrike);
    EXPECT_EQ(enemy.m_enemyFlags & kBcEnemyAttack, 0u);
    // The chaser drops back: the countdown is off and the rider settles.
    enemy.SetInAimRange(false);
    enemy.m_attackCountdown = 12;
    enemy.Update(nullptr);
    EXPECT_EQ(enemy.m_attackCountdown, -1);
    EXPECT_EQ(Motion(), eBcEnemySettle);
}

TEST_F(MgBcEnemy, ARamCostsTheRamDamageByStrengthWithinTheHitPointRange) {
    struct Case {
        bool strong;
        int32_t hp, want;
    };
    constexpr Case kCases[] = {{false, 100, 90}, {true, 100, 60}, {true, 30, 0}, {false, 5, 0}};
    enemy.m_maxHp = 100;
    enemy.m_ramDamage = -10;
    enemy.m_boostRamDamage = -40;
    const float offset[4] = {0, 0, -2, 0};
    for (const Case& c : kCases) {
        enemy.m_hp = c.hp;
        enemy.m_attackCountdown = 50;
        enemy.OnRammed(c.strong, offset);
        EXPECT_EQ(enemy.m_hp, c.want) << c.strong << " " << c.hp;
        EXPECT_EQ(enemy.m_attackCountdown, -1);
        EXPECT_NE(enemy.m_enemyFlags & kBcEnemyRammed, 0u);
        enemy.Update(nullptr);  // the rider reels and the request is spent
        EXPECT_TRUE(Motion() == eBcEnemyHitA || Motion() == eBcEnemyHitB) << Motion();
        EXPECT_EQ(enemy.m_enemyFlags & kBcEnemyRammed, 0u);
        enemy.GetRider()->SetMotionId(eBcEnemyIdle);
    }
}

TEST_F(MgBcEnemy, TheSightFollowsTheAimLocksWhileOnTheBoatAndHidesWhenTheRaceEnds) {
    CMgBcSight* sight = enemy.GetSight();
    ASSERT_NE(sight, nullptr);
    enemy.ShowSight(true);
    EXPECT_TRUE(sight->IsShown());
    enemy.m_enemyFlags |= kBcEnemyLocked;
    enemy.UpdateSight();
    EXPECT_TRUE(sight->IsLocked());
    enemy.m_enemyFlags &= ~kBcEnemyLocked;
    enemy.UpdateSight();
    EXPECT_FALSE(sight->IsLocked());
    enemy.ShowSight(false);
    EXPECT_FALSE(sight->IsShown());
}

TEST(MgBcEnemyLock, TheOutlineCountsOnlyCornersInFrontAndIncludesItsEdges) {
    const float corners[4][3] = {{100.2f, 50.9f, -0.5f}, {300.7f, 200.1f, -0.1f}, {900.0f, 700.0f, 0.0f}, {-50.0f, 10.0f, 0.3f}};
    int32_t rect[4];
    CMgBcBoatEnemy::OutlineRectangle(corners, 4, rect);
    EXPECT_EQ(rect[0], 100);
    EXPECT_EQ(rect[1], 50);
    EXPECT_EQ(rect[2], 300);
    EXPECT_EQ(rect[3], 200);
    struct Case {
        float x, y;
        bool on;
    };
    constexpr Case kCases[] = {{100.0f, 50.0f, true}, {300.9f, 200.9f, true}, {99.9f, 120.0f, false}, {200.0f, 201.0f, false}};
    for (const Case& c : kCases) EXPECT_EQ(CMgBcBoatEnemy::IsOnRectangle(c.x, c.y, rect), c.on) << c.x << " " << c.y;
    const float behind[1][3] = {{640.0f, 360.0f, 0.5f}};
    CMgBcBoatEnemy::OutlineRectangle(behind, 1, rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[2], 0);
    EXPECT_TRUE(CMgBcBoatEnemy::IsOnRectangle(0.5f, 0.0f, rect));
}

}  // namespace

#include "engine/gs/render_globals.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "tests/support/boat_chase_course_writer.h"
#include "tests/support/recording_context.h"

namespace {

// The render layer's screen size for one test, put back after it.
class RenderSize {
public:
    RenderSize(uint32_t width, uint32_t height) : saved_{vqd::gs_render_size()[0], vqd::gs_render_size()[1]} {
        vqd::gs_set_render_size(width, height);
    }
    ~RenderSize() { vqd::gs_set_render_size(uint32_t(saved_[0]), uint32_t(saved_[1])); }
    RenderSize(const RenderSize&) = delete;
    RenderSize& operator=(const RenderSize&) = delete;

private:
    float saved_[2];
};

// The CPU boat at the origin seen from behind through a fixed projection; the opaque pass runs its
// lock-on test after drawing.
TEST(MgBcEnemyLockOn, TheSightLocksOnTheProjectedHullAndALargeWobbleTakesItOff) {
    const auto context = std::make_unique<zelk_test::recording_context>();
    const float eye[4] = {0.0f, 2.0f, -10.0f, 1.0f}, target[4] = {0.0f, 0.5f, 0.0f, 1.0f}, up[4] = {0, 1, 0, 0};
    vqd::gs_set_view_look_at(eye, target, up);
    vqd::gs_set_perspective_radians(0.87266463f, 0.1f, 1000.0f, 16.0f / 9.0f);
    const int32_t viewport[4] = {0, 0, 1920, 1080};
    vqd::gs_set_viewport(viewport);
    const RenderSize screen(1920, 1080);
    const auto actions = std::make_unique<CActionManager>();  // too large for the stack
    g_pActionManager = actions.get();
    CMgBcBoatEnemy enemy;
    const float at[4] = {0, 0, 0, 0};
    enemy.SetPose(at, 0);
    enemy.Step();  // the hull matrix
    enemy.UpdateSight();
    enemy.DrawOpaque(nullptr);
    EXPECT_NE(enemy.m_enemyFlags & kBcEnemyLocked, 0u);
    EXPECT_NEAR(enemy.m_sightPosition[0], 640.0f, 1.0f);
    struct Case {
        uint32_t frame;
        bool locked;
    };
    // A wobble of 1000 swings the sight by up to 500 units: near its sideways peak at frame 20, back near
    // the middle in both axes at frame 41.
    constexpr Case kCases[] = {{20, false}, {41, true}};
    enemy.m_sightWobble = 1000.0f;
    for (const Case& c : kCases) {
        actions->m_frameCounter = c.frame;
        enemy.UpdateSight();
        enemy.DrawOpaque(nullptr);
        EXPECT_EQ((enemy.m_enemyFlags & kBcEnemyLocked) != 0, c.locked) << c.frame;
    }
    g_pActionManager = nullptr;
}

// The sight's place on the 1280 × 720 screen comes from the render layer's screen size, not from the
// viewport the scene is drawn into.
TEST(MgBcEnemyLockOn, TheSightIsPlacedByTheRenderLayersScreenSize) {
    const auto context = std::make_unique<zelk_test::recording_context>();
    const float eye[4] = {0.0f, 2.0f, -10.0f, 1.0f}, target[4] = {0.0f, 0.5f, 0.0f, 1.0f}, up[4] = {0, 1, 0, 0};
    vqd::gs_set_view_look_at(eye, target, up);
    vqd::gs_set_perspective_radians(0.87266463f, 0.1f, 1000.0f, 16.0f / 9.0f);
    const RenderSize screen(1920, 1080);
    struct Case {
        int32_t viewport[4];
        float x;
    };
    // Viewports as corners; the boat sits in the middle of the viewport.
    constexpr Case kCases[] = {{{0, 0, 1920, 1080}, 640.0f}, {{0, 0, 960, 540}, 320.0f}, {{960, 0, 1920, 540}, 960.0f}};
    for (const Case& c : kCases) {
        vqd::gs_set_viewport(c.viewport);
        CMgBcBoatEnemy enemy;
        const float at[4] = {0, 0, 0, 0};
        enemy.SetPose(at, 0);
        enemy.Step();
        enemy.DrawOpaque(nullptr);
        EXPECT_NEAR(enemy.m_sightPosition[0], c.x, 1.0f) << c.viewport[0] << " " << c.viewport[2];
        EXPECT_NE(enemy.m_enemyFlags & kBcEnemyLocked, 0u) << c.viewport[0] << " " << c.viewport[2];
    }
}

// The CPU boat takes its strength from the game action's parameter entry when the race starts.
TEST(MgBcEnemyParameters, TheRaceStartReadsTheEnemysWordsWithTheirSigns) {
    const auto actions = std::make_unique<CActionManager>();
    g_pActionManager = actions.get();
    auto* game = dynamic_cast<CActionMgBcGame*>(CreateAction(kActionIdMgBcGame, nullptr));
    ASSERT_NE(game, nullptr);
    zelk_test::BoatChaseParamSpec entry;
    entry.enemyHp = 777;
    entry.enemyDrift2 = -7;  // halved toward zero (-3), then negated
    entry.enemyNear2 = 1.8f;
    entry.enemyFar2 = 1.2f;
    entry.enemyDamage = 21;
    entry.enemyRange = 12.0f;
    entry.sightWobble = 9;
    entry.ramDamage = 11;
    entry.boostRamDamage = 41;
    const std::string params = zelk_test::WriteBoatChaseParams({entry});
    game->OnParamFile(params.data(), uint32_t(params.size()));
    CMgBcBoatEnemy enemy;
    enemy.StartRace();
    EXPECT_EQ(enemy.m_hp, 777);
    EXPECT_EQ(enemy.m_maxHp, 777);
    EXPECT_EQ(enemy.m_hpDrift, 3);
    EXPECT_FLOAT_EQ(enemy.m_maxSpeed, 0.9f);
    EXPECT_FLOAT_EQ(enemy.m_minSpeed, 0.6f);
    EXPECT_EQ(enemy.m_attackDamage, -21);
    EXPECT_FLOAT_EQ(enemy.m_attackRange, 12.0f);
    EXPECT_FLOAT_EQ(enemy.m_attackRangeSquared, 144.0f);
    EXPECT_FLOAT_EQ(enemy.m_sightWobble, 9.0f);
    EXPECT_EQ(enemy.m_ramDamage, -11);
    EXPECT_EQ(enemy.m_boostRamDamage, -41);
    // Without the game action the fields stay as they are.
    game->DestroyNow();
    enemy.m_hp = 5;
    enemy.LoadParameters();
    EXPECT_EQ(enemy.m_hp, 5);
    actions->DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace
