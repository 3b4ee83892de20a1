// The first gallery's level flow: the per-level table, the shape groups, the clear with its time bonus,
// time up, the level ceiling, and the run's start as the core drives it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/mg_shooting_level_control.h"
#include "src/minigame/26Shooting/mg_shooting_mask.h"
#include "src/minigame/26Shooting/shooting_camera.h"
#include "src/minigame/26Shooting/shooting_cube_form_grid.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_enemy.h"
#include "src/minigame/26Shooting/shooting_hud.h"
#include "src/minigame/26Shooting/shooting_level_shapes.h"
#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"

using namespace MGShooting;

namespace {

TEST(ShootingLevelTable, RowsOfTheEdgeLevels) {
    const struct {
        uint32_t level;
        int32_t stream;
        ShootingBlockShape shape;
        int32_t mesh;
        int32_t colour;
        float roll;
        int32_t shotWait;
        int32_t clearWait;
    } rows[] = {
        {0, 1, {3, 2, 2}, 0, 0, 0.06f, 120, 60},
        {9, 2, {3, 2, 7}, 2, 1, 0.06f - 9 * 0.019607844f * 0.05f, 97, 48},  // group 9 (42 cubes); trunc(120 - 22.5)
        {51, 1, {3, 2, 2}, 1, 0, 0.01f, 60, 30},  // cycle 1 is odd: d = 50 - 0
        {52, 3, {3, 3, 2}, 1, 0, 0.01f, 60, 30},  // cycle 1: group 1's second shape
        {101, 3, {11, 6, 2}, 1, 0, 0.01f, 120, 30},  // cycle 1 of group 50: its second shape
        {102, 1, {3, 2, 2}, 6, 0, 0.01f, 60, 30},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ShootingLevelStream(r.level), r.stream) << r.level;
        const ShootingBlockShape s = ShootingLevelShape(r.level);
        EXPECT_EQ(s.x, r.shape.x) << r.level;
        EXPECT_EQ(s.y, r.shape.y) << r.level;
        EXPECT_EQ(s.z, r.shape.z) << r.level;
        EXPECT_EQ(ShootingLevelPieceKind(r.level), r.mesh) << r.level;
        EXPECT_EQ(ShootingLevelColour(r.level), r.colour) << r.level;
        EXPECT_FLOAT_EQ(ShootingRollRate(int32_t(r.level)), r.roll) << r.level;
        EXPECT_EQ(ShootingShotWait(r.level), r.shotWait) << r.level;
        EXPECT_EQ(ShootingClearWait(r.level), r.clearWait) << r.level;
    }
    EXPECT_EQ(ShootingBurstFrames(0), 12);
    char banner[64];
    ShootingLevelBannerText(0, banner);
    EXPECT_STREQ(banner, "Level 1");
    ShootingLevelBannerText(kShootingMaxLevel, banner);
    EXPECT_STREQ(banner, "Level 10000");
    ShootingLevelBannerText(0xFFFFFFFFu, banner);  // wraps, but stays within the field
    EXPECT_STREQ(banner, "Level 0");
    EXPECT_EQ(ShootingBurstFrames(11), 22);
}

TEST(ShootingLevelShapes, GroupsHoldTheirShapesInTableOrder) {
    const struct {
        int32_t group;
        int32_t count;
        std::vector<ShootingBlockShape> shapes;
    } groups[] = {
        {0, 12, {{3, 2, 2}}},
        {1, 18, {{3, 2, 3}, {3, 3, 2}}},
        {6, 30, {{5, 3, 2}, {5, 2, 3}, {3, 5, 2}, {3, 2, 5}}},
        {50, 132,
         {{33, 2, 2}, {11, 6, 2}, {11, 4, 3}, {11, 3, 4}, {11, 2, 6}, {3, 22, 2}, {3, 11, 4}, {3, 4, 11}, {3, 2, 22}}},
    };
    for (const auto& g : groups) {
        EXPECT_EQ(MGShootingLevelShapes::GroupCount(g.group), g.count) << g.group;
        ASSERT_EQ(MGShootingLevelShapes::GroupSize(g.group), int32_t(g.shapes.size())) << g.group;
        for (size_t i = 0; i < g.shapes.size(); ++i) {
            const ShootingBlockShape s = MGShootingLevelShapes::Shape(g.group, int32_t(i));
            EXPECT_EQ(s.x, g.shapes[i].x) << g.group << " " << i;
            EXPECT_EQ(s.y, g.shapes[i].y) << g.group << " " << i;
            EXPECT_EQ(s.z, g.shapes[i].z) << g.group << " " << i;
        }
    }
    int32_t total = 0;
    for (int32_t g = 0; g < MGShootingLevelShapes::kGroups; ++g) {
        total += MGShootingLevelShapes::GroupSize(g);
        for (int32_t v = 0; v < MGShootingLevelShapes::GroupSize(g); ++v) {
            const ShootingBlockShape s = MGShootingLevelShapes::Shape(g, v);
            EXPECT_EQ(int32_t(s.x) * s.y * s.z, MGShootingLevelShapes::GroupCount(g));
            EXPECT_EQ(s.x % 2, 1);
        }
    }
    EXPECT_EQ(total, MGShootingLevelShapes::kShapes);
}

// The controller with the neighbours its states reach: cameras, the object list, the environment, sound.
class ShootingLevelFlow : public ::testing::Test {
protected:
    void SetUp() override {
        savedRandom = g_Random15State;
        g_Random15State = 11;
        control.reset(MGShootingLevelControl::Create());
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override {
        control.reset();
        objects.DestroyAll();
        g_Random15State = savedRandom;
    }
    void Enter(int32_t state) {
        control->m_request = state;
        control->Update();
    }
    mg_camera_test::CameraWorld world;
    MGShootingObjList objects;
    MGShootingCamHistory history;
    MGShootingEnvironment environment;
    MGShootingSound sound;
    std::unique_ptr<MGShootingLevelControl> control;
    uint32_t savedRandom = 0;
};

TEST_F(ShootingLevelFlow, AClearAtLevelFourWithAFifthOfASecondLeftAddsTheBonus) {
    ASSERT_EQ(MGShootingShowScore(), 1);
    control->m_level = 4;
    control->m_clock.m_time = 120;  // 0.4 s
    control->m_clock.m_running = 1;
    Enter(9);
    EXPECT_EQ(control->m_state, 10);
    EXPECT_EQ(control->m_score.m_digit[0], 200u);
    ASSERT_NE(MGShootingInfoScore::Instance(), nullptr);
    EXPECT_STREQ(MGShootingInfoScore::Instance()->m_bonusText, "TIME:40xLEVEL:5 :200");
    EXPECT_EQ(MGShootingInfoScore::Instance()->m_bonusFrames, 120);
    EXPECT_EQ(control->m_clock.m_running, 0);
    ASSERT_NE(MGShootingMask::Instance(), nullptr);
    EXPECT_EQ(MGShootingMask::Instance()->m_hiding, 0);
    // Clear wait 60 - 4 x 30 / 24 = 55 (55 + 12 burst frames already reach 60); the burst state has
    // counted its first frame down.
    EXPECT_EQ(control->m_wait, 54u);
    EXPECT_FLOAT_EQ(environment.m_driftSpeed, 8.0f + 8.0f * 0.01f);
}

TEST_F(ShootingLevelFlow, TimeRunningOutWhilePlayingEndsTheRunWithoutABonus) {
    ASSERT_EQ(MGShootingShowScore(), 1);
    ASSERT_EQ(MGShootingShowTimer(), 1);
    control->m_clock.m_running = 1;
    control->m_clock.m_time = 0;
    Enter(8);
    EXPECT_EQ(control->m_state, 13);
    EXPECT_TRUE(control->m_score.IsZero());
    EXPECT_EQ(MGShootingInfoScore::Instance()->m_visible, 0);
    EXPECT_EQ(MGShootingInfoTimer::Instance()->m_visible, 0);
    EXPECT_EQ(MGShootingInfoScore::Instance()->m_bonusText[0], '\0');
    EXPECT_EQ(control->m_wait, 59u);  // 60, one frame counted at once
    for (int32_t i = 0; i < 70; ++i) control->Update();
    EXPECT_EQ(control->m_state, 13);  // it stays until the core ends it
    EXPECT_EQ(control->m_wait, 0u);
}

TEST_F(ShootingLevelFlow, TheTopLevelIsPlayedAgain) {
    control->m_level = kShootingMaxLevel;
    control->m_wait = 0;
    Enter(11);
    EXPECT_EQ(control->m_level, kShootingMaxLevel);
    // No cube world: the level's enemy cannot be built, so the level start waits and tries again.
    EXPECT_EQ(control->m_state, 4);
    control->Update();
    EXPECT_EQ(control->m_state, 4);
}

TEST_F(ShootingLevelFlow, NoCoreAtAllCountsAsDefeatedAndClearsTheLevel) {
    control->m_clock.m_running = 1;
    control->m_clock.m_time = 900;
    Enter(8);
    EXPECT_EQ(control->m_state, 10);
}

TEST_F(ShootingLevelFlow, ALiveCoreKeepsThePlayGoingUntilItFalls) {
    MGShootingCubeWorld cubes;
    MGShootingCubeFormGrid grid;
    MGShootingCubeFormDesc desc;
    desc.width = 3, desc.height = 2, desc.depth = 2;
    grid.BuildBlock(desc);
    MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
    const int32_t n = grid.CreateCubes(out);
    ASSERT_EQ(n, 12);
    MGShootingEnemySpawn spawn;
    spawn.cube = out[0];
    spawn.rows[0] = {1, 0, 0, 0}, spawn.rows[1] = {0, 1, 0, 0}, spawn.rows[2] = {0, 0, 1, 0};
    spawn.position = {0.0f, 10.0f, -20.0f, 1.0f};
    ASSERT_EQ(SpawnEnemyCore(spawn), 1);
    for (int32_t i = 1; i < n; ++i) ASSERT_EQ(SpawnEnemyCube({out[i], 0}), 1);
    control->m_clock.m_running = 1;
    control->m_clock.m_time = 900;
    Enter(8);
    for (int32_t frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(control->m_state, 8) << frame;
        control->Update();
    }
    // Three of twelve cubes left: no more than a quarter holds, the core has fallen and the level is cleared.
    for (int32_t i = 1; i <= 9; ++i) ASSERT_EQ(out[i]->Detach(), 1);
    control->Update();
    EXPECT_EQ(control->m_state, 10);
    objects.DestroyAll();
}

TEST_F(ShootingLevelFlow, DriftSpeedEasesTowardSixteenAndDriftFollowsTheView) {
    environment.m_driftSpeed = 10.0f;
    control->m_request = kShootingLevelNoRequest;
    control->m_state = 0;
    MGShootingViewFrustum frustum;
    const float view[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    float p[16] = {};
    p[0] = p[5] = 1.0f, p[10] = -1.0f, p[11] = -1.0f;
    frustum.BuildFrom(view, p);
    control->Update();
    EXPECT_FLOAT_EQ(environment.m_driftSpeed, 10.0f + 6.0f * 0.01f);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(environment.m_driftDir[i], -frustum.m_rows[4][i]) << i;
    environment.m_driftSpeed = 20.0f;
    control->m_clock.m_running = 1;
    control->m_clock.m_time = 900;
    control->Update();
    EXPECT_FLOAT_EQ(environment.m_driftSpeed, 20.0f - 0.033333335f);
    // The time of day follows the shown clock.
    EXPECT_NE(environment.m_hour, 12.0f);
}

}  // namespace

namespace {

TEST(ShootingLevelSpawn, TheFirstLevelsBlockIsBuiltJustOutsideTheViewAboveTheWater) {
    MGShootingObjList objects;
    MGShootingCubeWorld world;
    MGShootingCamHistory history;
    // The camera at height 1 looking down -z, 90 degrees each way.
    MGShootingCamSample& s = history.m_entries[history.m_latest];
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    std::memcpy(s.view, view, sizeof view);
    for (float& v : s.projection) v = 0.0f;
    s.projection[0] = s.projection[5] = 1.0f;
    ASSERT_EQ(MGShootingSpawnLevelEnemy(0), 1);
    EXPECT_EQ(CountAliveEnemies(), 12);  // the 3 x 2 x 2 block of level 0
    const MGShootingEnemyCore* core = MGShootingEnemyCore::First();
    ASSERT_NE(core, nullptr);
    // Standing still, every side scores 0: the one below the view lies under the water, so the first
    // one above it is taken: at depth 8 (the block is shallow) plus its half depth, its centre half its
    // height beyond the top edge (y = 8 above the eye at that depth).
    EXPECT_NEAR(core->m_position.x, 0.0f, 1e-5f);
    EXPECT_GT(core->m_position.y, 1.0f + 8.0f);
    EXPECT_GT(core->m_position.z, -8.0f);
    EXPECT_LT(core->m_position.z, -4.0f);
    // Facing back toward the camera: the heading is minus the camera's z axis, flattened.
    EXPECT_NEAR(core->m_facing.z, 1.0f, 1e-5f);
    ReleaseAllEnemyCubes();
    objects.DestroyAll();
}

// The block comes in from the side the camera pans toward; a side under the water is never kept, and a
// later side replaces the one chosen only when it scores higher.
TEST(ShootingLevelSpawn, TheBlockComesInFromTheSideTheCameraPansToward) {
    enum Side { kBelow, kAbove, kRight, kLeft };
    const struct {
        const char* name;
        float eyeHeight;
        float pan[2];  // the target's motion in the view across one sample
        Side want;
    } cases[] = {
        {"still", 1.0f, {0.0f, 0.0f}, kAbove},
        {"right", 1.0f, {1.0f, 0.0f}, kRight},
        {"left", 1.0f, {-1.0f, 0.0f}, kLeft},
        {"up", 1.0f, {0.0f, 1.0f}, kAbove},
        {"right and up, more up", 1.0f, {0.5f, 1.0f}, kAbove},
        // Below the view is under the water: above scores -1, right then 0 beats it, left does not.
        {"down near the water", 1.0f, {0.0f, -1.0f}, kRight},
        {"down from high up", 20.0f, {0.0f, -1.0f}, kBelow},
    };
    for (const auto& c : cases) {
        MGShootingObjList objects;
        MGShootingCubeWorld world;
        MGShootingCamHistory history;
        // The camera looking down -z, 90 degrees each way; the eye stands still, the target moves.
        const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -c.eyeHeight, 0, 1};
        for (int32_t e = 0; e < 2; ++e) {
            MGShootingCamSample& s = history.m_entries[e];
            std::memcpy(s.view, view, sizeof view);
            for (float& v : s.projection) v = 0.0f;
            s.projection[0] = s.projection[5] = 1.0f;
            s.time = float(e);
            s.eye[0] = 0.0f, s.eye[1] = c.eyeHeight, s.eye[2] = 0.0f;
            s.target[0] = float(e) * c.pan[0], s.target[1] = c.eyeHeight + float(e) * c.pan[1], s.target[2] = -1.0f;
        }
        history.m_latest = 1;
        ASSERT_EQ(MGShootingSpawnLevelEnemy(0), 1) << c.name;
        const MGShootingEnemyCore* core = MGShootingEnemyCore::First();
        ASSERT_NE(core, nullptr) << c.name;
        const float x = core->m_position.x, y = core->m_position.y - c.eyeHeight;
        Side got = kAbove;
        if (std::fabs(x) > std::fabs(y)) got = x > 0.0f ? kRight : kLeft;
        else got = y > 0.0f ? kAbove : kBelow;
        EXPECT_EQ(got, c.want) << c.name << " at " << x << ", " << y;
        EXPECT_GE(core->m_position.y, 0.0f) << c.name;
        ReleaseAllEnemyCubes();
        objects.DestroyAll();
    }
}

}  // namespace

namespace {

class ShootingLevelPlayFlow : public ShootingLevelFlow {
protected:
    void SetUp() override {
        ShootingLevelFlow::SetUp();
        player = new MGShootingPlayer;
        ASSERT_TRUE(MGShootingObj::Register(player));
        player->m_rollAngle = player->m_rollRate = 0.0f;
        player->m_frame[3][1] = 3.0f;
    }
    MGShootingCubeWorld cubes;
    MGShootingPlayer* player = nullptr;
};

TEST_F(ShootingLevelPlayFlow, ALevelIsIntroducedThenHandedToThePlayer) {
    control->m_clock.SetTime(kShootingStartTime);
    Enter(4);
    EXPECT_EQ(control->m_state, 5);
    EXPECT_EQ(CountAliveEnemies(), 12);
    EXPECT_NE(control->m_shotCamera, nullptr);
    EXPECT_EQ(control->m_clock.m_pause, kShootingLevelPause);
    EXPECT_EQ(control->m_wait, 120u - 1u);  // the shot state counted its first frame
    // The banner: the level the player sees, at the centre of the screen for three seconds.
    const MGShootingInfoObj* banner = nullptr;
    for (MGShootingObj* o = objects.First(); o != nullptr && banner == nullptr; o = o->m_link.nextOwner)
        banner = dynamic_cast<MGShootingInfoObj*>(o);
    ASSERT_NE(banner, nullptr);
    EXPECT_STREQ(banner->m_text, "Level 1");
    EXPECT_EQ(banner->m_space, 2);
    // Level 0 starts a cycle: the time of day runs over the whole clock.
    EXPECT_FLOAT_EQ(environment.m_timeOfDayRate, 1.0f / float(kShootingStartTime));
    // A wait of n frames holds its state n more frames and hands over on the one after.
    for (int32_t i = 0; i < 119; ++i) control->Update();
    EXPECT_EQ(control->m_state, 5);
    control->Update();
    EXPECT_EQ(control->m_state, 6);
    EXPECT_EQ(player->m_state, MGShootingPlayer::kStateReady);
    for (int32_t i = 0; i < 30; ++i) control->Update();
    // Go: the mask opens, the player plays, the clock runs after its pause, the core stays in view.
    EXPECT_EQ(control->m_state, 8);
    EXPECT_EQ(player->m_state, MGShootingPlayer::kStatePlay);
    EXPECT_EQ(control->m_clock.m_running, 1);
    EXPECT_EQ(control->m_shotCamera, nullptr);
    ASSERT_NE(MGShootingEnemyCore::First(), nullptr);
    EXPECT_EQ(MGShootingEnemyCore::First()->m_mode, MGShootingEnemyCore::kModeStayInView);
    // While its core is alive the level goes on.
    for (int32_t i = 0; i < 10; ++i) control->Update();
    EXPECT_EQ(control->m_state, 8);
}

}  // namespace
