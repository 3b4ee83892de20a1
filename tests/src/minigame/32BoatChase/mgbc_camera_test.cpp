/*
 * Steps the chase cameras by hand and checks the shake, the intro swing, the drift back behind the
 * boat and the finish sweep. The fixture installs its own action manager with the chase's game
 * action, and each test then builds a camera on the stack and calls its update once per simulated
 * frame. With the player's boat read at the origin, expected positions reduce to plain distances
 * and sines. Headings are 16-bit angles in which 0x10000 is a full turn.
 */
#include "src/minigame/32BoatChase/mgbc_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/minigame/32BoatChase/mgbc_boat_base.h"
#include "src/minigame/32BoatChase/mgbc_game.h"

namespace {

// The chase cameras with the chase's game action present (no boats yet: the player's boat reads as at the
// origin, heading 0).
class MgBcCameras : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        ASSERT_NE(CreateAction(kActionIdMgBcGame, nullptr), nullptr);
    }
    void TearDown() override {
        // The actions are destroyed while the global pointer still names their manager; it is
        // cleared afterwards because the manager dies with the fixture.
        actions.DestroyAll();
        g_pActionManager = nullptr;
    }
    static float Gap(const float* a, const float* b) {
        float d2 = 0.0f;
        for (int c = 0; c < 3; ++c) d2 += (a[c] - b[c]) * (a[c] - b[c]);
        return std::sqrt(d2);
    }
    CActionManager actions;
};

TEST_F(MgBcCameras, AShakeRequestShakesAtMostAtTwentyForFifteenFramesAndARequestRestartsThem) {
    CMgBcCam cam;
    cam.ResetBehindPlayer();
    // The argument sets the strength of the shake, not its length: 50 is cut to 20, and the count
    // starts at 15 whatever is passed.
    cam.SetBlendFrames(50);
    EXPECT_EQ(cam.m_shakeStrength, 20);
    EXPECT_EQ(cam.m_shakeFrames, 15);
    for (int i = 0; i < 5; ++i) cam.Update();
    EXPECT_EQ(cam.m_shakeFrames, 10);
    // A weaker request replaces the stronger shake still running, and the count goes from 10 back
    // to 15.
    cam.SetBlendFrames(3);
    EXPECT_EQ(cam.m_shakeStrength, 3);
    EXPECT_EQ(cam.m_shakeFrames, 15);
    for (int i = 0; i < 20; ++i) cam.Update();
    EXPECT_EQ(cam.m_shakeFrames, 0);
}

TEST_F(MgBcCameras, TheShakeMovesEyeAndTargetTogetherAndOnlyWhileFollowing) {
    CMgBcCam cam;
    cam.ResetBehindPlayer();
    cam.Update();
    const float eye = cam.m_followEye[0], target = cam.m_followTarget[0];
    actions.m_frameCounter = 1;  // an angle whose sine is not 0
    cam.SetBlendFrames(20);
    cam.UpdateFollow();
    cam.ComputeView();
    cam.UpdateShake();
    const float moved = cam.m_followEye[0] - eye;
    EXPECT_NE(moved, 0.0f);
    EXPECT_NEAR(cam.m_followTarget[0] - target, moved, 1e-5f);
    // The amplitude scales with the frames left: 15 / 60 * 20 * 0.05 = 0.25, so the sine of about
    // 71.5 degrees moves the eye by about 0.237.
    const float a = 15.0f / 60.0f * 20.0f * 0.05f;
    EXPECT_NEAR(moved, a * vqd::angle16_sin(2 * 6505), 1e-4f);
    cam.SetMode(kBcCamIntroSwing);
    cam.SetBlendFrames(20);
    for (int i = 0; i < 5; ++i) cam.Update();
    EXPECT_EQ(cam.m_shakeFrames, 15);  // not counted down in the swing
}

TEST_F(MgBcCameras, TheIntroSwingStartsAtTheBowAndReachesTheFollowViewAfterOneHundredFrames) {
    CMgBcCam cam;
    cam.ResetBehindPlayer();
    EXPECT_EQ(cam.m_heading, 0x8000);  // behind a boat heading 0
    cam.SetMode(kBcCamIntroSwing);
    cam.Update();
    // In front of the boat (+z) at about half the distance and a tenth of the height.
    EXPECT_GT(cam.m_swingEye[2], 0.0f);
    EXPECT_NEAR(Gap(cam.m_swingEye, cam.m_swingTarget), std::hypot(0.5f * 3.3f, 0.09f), 0.05f);
    // One update came before and 98 run here, leaving the camera one frame short of the follow
    // view.
    for (int frame = 2; frame < 100; ++frame) cam.Update();
    EXPECT_GT(Gap(cam.m_swingEye, cam.m_followEye), 1e-3f);
    cam.Update();  // frame 100: the phase reaches 16384
    EXPECT_NEAR(Gap(cam.m_swingEye, cam.m_followEye), 0.0f, 1e-3f);
    for (int frame = 0; frame < 50; ++frame) cam.Update();
    EXPECT_NEAR(Gap(cam.m_swingEye, cam.m_followEye), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(cam.m_swingViewAngle, 55.0f);
    EXPECT_FLOAT_EQ(cam.m_eye[2], cam.m_swingEye[2]);  // mode 1 shows the swing
}

TEST_F(MgBcCameras, WithTheStickAtRestTheCameraEasesBackBehindTheBoat) {
    CMgBcCam cam;
    cam.ResetBehindPlayer();
    cam.m_heading = 0x4000;  // turned to the boat's side
    int32_t previous = cam.m_heading;
    for (int i = 0; i < 40; ++i) {
        cam.Update();
        EXPECT_GE(cam.m_heading, previous) << i;
        EXPECT_LE(cam.m_heading, 0x8000) << i;
        previous = cam.m_heading;
    }
    // Within 0x800 of the goal, about 11 degrees.
    EXPECT_GT(cam.m_heading, 0x7800);
}

TEST_F(MgBcCameras, TheFinishCameraSweepsFortyDegreesLevelWithItsTargetAndStopsAtTwenty) {
    CMgBcCamFinishLose cam;
    cam.Start();
    EXPECT_NEAR(cam.m_swingAngle, -19.9f, 1e-5f);
    for (int i = 0; i < 500; ++i) cam.Update();
    EXPECT_FLOAT_EQ(cam.m_swingAngle, 20.0f);
    EXPECT_FLOAT_EQ(cam.m_target[1], 1.5f);
    EXPECT_FLOAT_EQ(cam.m_eye[1], cam.m_target[1]);
    EXPECT_NEAR(Gap(cam.m_eye, cam.m_target), 3.3f, 1e-4f);
    // The cast truncates toward zero, so the angle is negated before and after it just as written
    // here.
    const int32_t h = -static_cast<int32_t>(20.0f * -kBcDegreesToAngle);
    EXPECT_NEAR(cam.m_eye[0], 3.3f * vqd::angle16_sin(h), 1e-4f);
    // 55 degrees in radians.
    EXPECT_NEAR(cam.m_fov, 0.95993108f, 1e-6f);
}

}  // namespace
