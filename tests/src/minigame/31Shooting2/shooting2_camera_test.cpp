// The second gallery's cameras: the history with its field of view, a still start after a cut, the
// blend landing, the player-to-enemy roll and hand-over, the stepped zoom and the level-start aim.
#include "src/minigame/31Shooting2/shooting2_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/minigame/31Shooting2/shooting2_enemy.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_title.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "tests/support/shooting2_cube_block.h"

using namespace MGShooting;

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

class Shooting2Cameras : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(world.cameras, nullptr); }
    // A plain current camera for the history to sample, placed at eye looking at target.
    CCameraBase* Current(const float* eye, const float* target) {
        auto* c = MGShooting2CamLerp::Start(nullptr, 0.0f);
        for (int32_t i = 0; i < 3; ++i) c->m_eye[i] = eye[i], c->m_target[i] = target[i];
        c->StoreLookAt();
        world.cameras->Update();  // the switch Start asked for
        world.cameras->m_cut = 0;
        EXPECT_EQ(world.cameras->GetCurrentCamera(), c);
        return c;
    }
    mg_camera_test::CameraWorld world;
    MGShooting2CamHistory history;
};

TEST_F(Shooting2Cameras, AfterACutANewCameraStartsStillWithTheRecordedFieldOfView) {
    const float e0[3] = {0, 2, 10}, t0[3] = {0, 0, 0};
    CCameraBase* cam = Current(e0, t0);
    cam->SetFov(1.0f);
    history.Reset();
    cam->m_eye[0] = 3.0f;
    history.Update(1.0f);
    float v[4];
    history.GetEyeVelocity(v);
    EXPECT_FLOAT_EQ(v[0], 3.0f);
    EXPECT_FLOAT_EQ(history.RecordedFov(), 1.0f);
    world.cameras->m_cut = 1;
    history.Update(1.0f);
    world.cameras->m_cut = 0;
    history.GetEyeVelocity(v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    MGShooting2CamPlayer2Enemy* shot = MGShooting2CamPlayer2Enemy::Start(nullptr);
    ASSERT_NE(shot, nullptr);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(shot->m_eyeVelocity[i], 0.0f);
    EXPECT_FLOAT_EQ(shot->GetFov(), 1.0f);
    EXPECT_FLOAT_EQ(shot->m_eye[0], 3.0f);
    EXPECT_EQ(shot->m_blendFrames, 15);
}

// With every camera id taken, no shot starts, and the camera the manager refused is destroyed at once (an
// entity's destruction lowers the lifecycle counter by one).
TEST_F(Shooting2Cameras, AShotTheManagerRefusesIsDestroyed) {
    for (;;) {
        auto* filler = new CCameraStatic();
        if (world.cameras->AddCamera(filler) != kCameraIdFailure) continue;
        delete filler;
        break;
    }
    const uint32_t cameraCount = world.cameras->GetCameraCount();
    struct Case {
        const char* shot;
        CCameraBase* (*start)();
    };
    const Case cases[] = {
        {"play", []() -> CCameraBase* { return MGShooting2CamGame::Start(nullptr); }},
        {"blend", []() -> CCameraBase* { return MGShooting2CamLerp::Start(nullptr, 30.0f); }},
        {"player to enemy", []() -> CCameraBase* { return MGShooting2CamPlayer2Enemy::Start(nullptr); }},
        {"end", []() -> CCameraBase* { return MGShooting2CamPlayer::Start(0); }},
        {"title", []() -> CCameraBase* { return CreateShooting2TitleCamera(); }},
    };
    for (const Case& c : cases) {
        const int32_t counter = EntityLifecycleCounter();
        EXPECT_EQ(c.start(), nullptr) << c.shot;
        EXPECT_EQ(EntityLifecycleCounter(), counter - 1) << c.shot << ": the refused camera is still alive";
        EXPECT_EQ(world.cameras->GetCameraCount(), cameraCount) << c.shot;
    }
}

TEST_F(Shooting2Cameras, ABlendOfThirtyFramesLandsOnTheThirtyFirstUpdate) {
    const float e0[3] = {0, 2, 10}, t0[3] = {0, 0, 0};
    Current(e0, t0);
    history.Reset();
    MGShooting2CamGameParams params{70.0f * kDeg, -0.4f};
    MGShooting2CamGame* play = MGShooting2CamGame::Start(&params);
    ASSERT_NE(play, nullptr);
    EXPECT_NEAR(play->GetFov(), 70.0f * kDeg, 1e-6f);
    MGShooting2CamLerp* blend = MGShooting2CamLerp::Start(play, 30.0f);
    ASSERT_NE(blend, nullptr);
    for (int32_t i = 0; i < 30; ++i) blend->Update();
    EXPECT_NE(blend->m_eye[0], play->m_eye[0]);
    EXPECT_NE(blend->GetFov(), play->GetFov());
    blend->Update();
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(blend->m_eye[i], play->m_eye[i]);
    EXPECT_FLOAT_EQ(blend->GetFov(), play->GetFov());
}

TEST_F(Shooting2Cameras, RollFramesOfZeroOrOneUseTheRollTargetAtOnce) {
    const float e0[3] = {0, 2, 10}, t0[3] = {0, 0, 0};
    Current(e0, t0);
    history.Reset();
    for (float frames : {0.0f, 1.0f}) {
        MGShooting2CamPlayer2EnemyParams p{1.0f, 0.5f, frames};
        MGShooting2CamPlayer2Enemy* c = MGShooting2CamPlayer2Enemy::Start(&p);
        ASSERT_NE(c, nullptr);
        const float Y[3] = {c->m_view[1], c->m_view[5], c->m_view[9]};
        c->Update();
        // Up = n + (Y - n) * 0.5 with the flat ground's normal n = (0, 1, 0).
        EXPECT_NEAR(c->m_up[0], Y[0] * 0.5f, 1e-6f) << frames;
        EXPECT_NEAR(c->m_up[1], 0.5f + Y[1] * 0.5f, 1e-6f) << frames;
        EXPECT_FLOAT_EQ(c->m_rollFactor, 1.0f);
    }
    MGShooting2CamPlayer2EnemyParams slow{1.0f, 0.0f, 4.0f};
    MGShooting2CamPlayer2Enemy* c = MGShooting2CamPlayer2Enemy::Start(&slow);
    c->Update();
    EXPECT_FLOAT_EQ(c->m_rollFactor, 0.75f);
    EXPECT_FLOAT_EQ(c->m_rollFrames, 3.0f);
    EXPECT_EQ(c->m_blendFrames, 14);
}

TEST_F(Shooting2Cameras, FrozenGameModeStopsEveryCamera) {
    const float e0[3] = {0, 2, 10}, t0[3] = {0, 0, 0};
    Current(e0, t0);
    history.Reset();
    MGShooting2CamPlayer2Enemy* c = MGShooting2CamPlayer2Enemy::Start(nullptr);
    MGShooting2CamPlayer* orbit = MGShooting2CamPlayer::Start(2);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(orbit, nullptr);
    const float eye = orbit->m_eye[1];
    world.Manager().m_gameMode = kShooting2FrozenGameMode;
    for (int32_t i = 0; i < 5; ++i) {
        c->Update();
        orbit->Update();
    }
    world.Manager().m_gameMode = 0;
    EXPECT_EQ(c->m_blendFrames, 15);
    EXPECT_FLOAT_EQ(orbit->m_eye[1], eye);
}

TEST_F(Shooting2Cameras, EnemyShotFallsBackToASafePoseWhenThePoseIsNotFinite) {
    const float e0[3] = {0, 2, 10}, t0[3] = {0, 0, 0};
    Current(e0, t0);
    history.Reset();
    MGShooting2Player player;
    player.m_position[0] = 5.0f, player.m_position[1] = 1.0f, player.m_position[2] = -2.0f;
    MGShooting2CamPlayer2Enemy* c = MGShooting2CamPlayer2Enemy::Start(nullptr);
    c->m_eyeVelocity[0] = std::nanf("");
    c->Update();
    EXPECT_FLOAT_EQ(c->m_eye[0], 9.0f);
    EXPECT_FLOAT_EQ(c->m_eye[1], 2.0f);
    EXPECT_FLOAT_EQ(c->m_eye[2], 2.0f);
    EXPECT_FLOAT_EQ(c->m_target[0], 5.0f);
    EXPECT_FLOAT_EQ(c->m_up[1], 1.0f);
}

TEST_F(Shooting2Cameras, ZoomStepsFromFiftyDegreesBehindToEightySixFarOffAxis) {
    const float behind[3] = {0.0f, 0.0f, 2.0f};
    EXPECT_FLOAT_EQ(MGShooting2CamPlayer::ZoomTarget(behind), 0.87266463f);
    const float offAxis[3] = {50.0f, 0.0f, -1.0f};
    EXPECT_NEAR(MGShooting2CamPlayer::ZoomTarget(offAxis), 86.0f * kDeg, 2e-3f);
    // A far point straight ahead: a narrow step whose tangent is a power of 4 below the widest.
    const float ahead[3] = {0.0f, 0.0f, -40.0f};
    const float f = MGShooting2CamPlayer::ZoomTarget(ahead);
    const float ratio = std::tan(43.0f * kDeg) / std::tan(f * 0.5f);
    EXPECT_NEAR(std::log(ratio) / std::log(4.0f), std::round(std::log(ratio) / std::log(4.0f)), 1e-2f);
    EXPECT_GT(std::tan(f * 0.5f), (std::sqrt(0.0f) + 1.0f) / 40.0f);  // the circle fits the step
    EXPECT_LT(f, 86.0f * kDeg);
}

TEST_F(Shooting2Cameras, ZoomModeCameraEasesTowardItsStep) {
    const float e0[3] = {0, 2, 10}, t0[3] = {0, 0, 0};
    Current(e0, t0);
    history.Reset();
    MGShooting2CamPlayer* orbit = MGShooting2CamPlayer::Start(2);
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->m_zoomMode, 1);
    EXPECT_FLOAT_EQ(orbit->m_distance, 1.0f);
    EXPECT_FLOAT_EQ(orbit->m_push[1], -0.0027222224f);
    // No player: it looks at its own look-at point one unit ahead.
    const float before = orbit->GetFov();
    orbit->Update();
    EXPECT_NE(orbit->GetFov(), before);
    EXPECT_TRUE(std::isfinite(orbit->m_eye[0]));
}

TEST_F(Shooting2Cameras, LevelStartAimWidensOverEachStageAndRises) {
    struct Case { int32_t level; float fovDeg; };
    constexpr Case kCases[] = {{0, 50}, {19, 70}, {20, 50}, {49, 70}, {50, 50}, {99, 70}};
    for (const Case& c : kCases)
        EXPECT_NEAR(MGShooting2LevelStartParams(c.level).fov, c.fovDeg * kDeg, 1e-5f) << c.level;
    EXPECT_FLOAT_EQ(MGShooting2LevelStartParams(0).height, -0.56568545f);
    EXPECT_NEAR(MGShooting2LevelStartParams(99).height, -0.2828427f, 1e-5f);
}

TEST_F(Shooting2Cameras, ReaimLooksAgainstTheDrift) {
    // The recorded forward (0, 0, -1) is pulled along the drift W until its dot product with W is -0.5,
    // normalised, given the height and normalised again; a forward already against the drift stays.
    const float e0[3] = {0, 2, 10}, t0[3] = {0, 0, 0};  // looking down -z
    const struct {
        float w[3];
        float height;
        float want[3];
    } cases[] = {
        {{0.6f, 0.0f, -0.8f}, 0.3f, {-0.956569f, 0.287348f, 0.049055f}},  // drifting mostly the same way
        {{1.0f, 0.0f, 0.0f}, 0.0f, {-0.447214f, 0.0f, -0.894427f}},   // across: c = 0
        {{0.0f, 0.0f, 1.0f}, -0.2f, {0.0f, -0.196116f, -0.980581f}},  // against already: no correction
        {{0.0f, 0.0f, -1.0f}, 0.0f, {0.0f, 0.0f, 1.000000f}},  // straight along: turned right round
    };
    Current(e0, t0);
    history.Reset();
    for (const auto& c : cases) {
        MGShooting2Environment env;
        for (int32_t i = 0; i < 3; ++i) env.m_driftDir[i] = c.w[i];
        MGShooting2CamGame* play = MGShooting2CamGame::Start(nullptr);
        ASSERT_NE(play, nullptr);
        MGShooting2CamGameParams p{0.9f, c.height};
        MGShooting2CamGame::Reaim(play, &p);
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(play->m_direction[i], c.want[i], 1e-4f) << c.w[0] << " " << i;
        EXPECT_FLOAT_EQ(play->GetFov(), 0.9f);
    }
}

TEST_F(Shooting2Cameras, PlayCameraBacksOffUntilTheFormationFits) {
    const float e0[3] = {0, 2, 10}, t0[3] = {0, 0, 0};
    Current(e0, t0);
    history.Reset();
    MGShooting2Player player;
    MGShooting2CamGame* play = MGShooting2CamGame::Start(nullptr);
    ASSERT_NE(play, nullptr);
    const float up[3] = {0, 1, 0};
    float eye[4], target[4];
    MGShooting2CamGame::Frame(play, eye, target, up, play->m_projection);
    const float plain = std::hypot(eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]);
    EXPECT_NEAR(plain, 8.0f, 1e-4f);
    MGShooting2CubeWorld world;
    MGShooting2EnemyCubeCore core;
    core.m_cube = shooting2_fixture::BuildCubeRow(world, 1, {-30.0f, -30.0f, -30.0f, 1.0f}, 60.0f)[0];
    ++core.m_cube->references;
    core.LinkCore();
    float farEye[4], farTarget[4];
    MGShooting2CamGame::Frame(play, farEye, farTarget, up, play->m_projection);
    core.m_coreLink.Unlink();
    const float backed = std::hypot(farEye[0] - farTarget[0], farEye[1] - farTarget[1], farEye[2] - farTarget[2]);
    EXPECT_GT(backed, plain + 1.0f);
    EXPECT_TRUE(std::isfinite(backed));
}

TEST_F(Shooting2Cameras, PlayCameraSetsThePlayerOffFromTheCoreCubeNotTheFormationsMiddle) {
    // A row of six cubes at the player's depth, below it: the core is the row's left end, to the player's
    // left, while the middle of the row's box lies to its right.
    const float e0[3] = {0, 2, 10}, t0[3] = {0, 0, 0};
    Current(e0, t0);
    history.Reset();
    MGShooting2Player player;
    for (int32_t i = 0; i < 3; ++i) player.m_position[i] = 0.0f;
    MGShooting2CamGame* play = MGShooting2CamGame::Start(nullptr);
    ASSERT_NE(play, nullptr);
    MGShooting2CubeWorld world;
    const auto row = shooting2_fixture::BuildCubeRow(world, 6, {-1.75f, -3.0f, -0.5f, 1.0f}, 1.0f);
    MGShooting2EnemyCubeCore core;
    core.m_cube = row[0];
    ++core.m_cube->references;
    core.LinkCore();
    const float up[3] = {0, 1, 0};
    float eye[4], target[4];
    MGShooting2CamGame::Frame(play, eye, target, up, play->m_projection);
    core.m_coreLink.Unlink();
    // Across the final view: x axis of the look-at frame, offsets taken from the eye.
    float z[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    const float zl = std::hypot(z[0], z[1], z[2]);
    for (float& v : z) v /= zl;
    float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
    const float xl = std::hypot(x[0], x[1], x[2]);
    for (float& v : x) v /= xl;
    auto across = [&](const float* q) {
        return x[0] * (q[0] - eye[0]) + x[1] * (q[1] - eye[1]) + x[2] * (q[2] - eye[2]);
    };
    const float corePoint[3] = {row[0]->centre.x, row[0]->centre.y, row[0]->centre.z};
    const float playerAcross = across(player.m_position), coreAcross = across(corePoint);
    EXPECT_LT(coreAcross, playerAcross - 0.5f);  // the core lies to the player's left in the view
    // The view centre moves toward the core: the player sits right of it, away from the core.
    EXPECT_GT(playerAcross, 0.5f) << coreAcross;
}

}  // namespace
