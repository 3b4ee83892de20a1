/*
 * Checks that the camera reaches its preset views exactly and in the expected number of updates.
 * The fixture gives each test a fresh camera, which starts on preset 0. A snap takes effect at
 * once, while blends and moves advance only through Update, whose step depends on the global
 * FrameDoubleStep. Results are compared with CabaikuCameraPreset within a small tolerance.
 */
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_frame_double_step.h"

namespace {

void ExpectAt(const CCameraCabaiku& c, int32_t preset, const char* what) {
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(c.GetEye()[k], CabaikuCameraPreset[preset].eye[k], 1e-4f) << what << " eye " << k;
        EXPECT_NEAR(c.GetTarget()[k], CabaikuCameraPreset[preset].target[k], 1e-4f) << what << " target " << k;
    }
}

class CabaikuCamera : public ::testing::Test {
protected:
    // FrameDoubleStep is global, so a value left at 1 would double the steps of later tests.
    void TearDown() override { FrameDoubleStep = 0; }
    CCameraCabaiku camera;
};

TEST_F(CabaikuCamera, StartsOnTheOfficeViewAndTheLastPresetsRepeatIt) {
    ExpectAt(camera, 0, "new");
    EXPECT_NEAR(camera.GetFov(), 0.43633232f, 1e-6f);
    camera.SnapToPreset(5);
    ExpectAt(camera, 5, "snap");
    camera.SnapToPreset(24);
    ExpectAt(camera, 0, "24");
    camera.SnapToPreset(26);
    ExpectAt(camera, 0, "26");
}

TEST_F(CabaikuCamera, ABlendIsLimitedToTheWholeWayInOneUpdate) {
    FrameDoubleStep = 1;
    // Doubling 0.6 gives 1.2, which must stop at 1; otherwise the eye would overshoot preset 7 by
    // a fifth of the distance.
    camera.BlendToPreset(7, 0.6f);
    camera.Update();
    ExpectAt(camera, 7, "rate 0.6 at double step");
    FrameDoubleStep = 0;
    // The start is preset 7, where the blend above ended, so one update at 0.2 covers a fifth of
    // the way to preset 1.
    camera.BlendToPreset(1, 0.2f);
    camera.Update();
    const float want = CabaikuCameraPreset[7].eye[0] + (CabaikuCameraPreset[1].eye[0] - CabaikuCameraPreset[7].eye[0]) * 0.2f;
    EXPECT_NEAR(camera.GetEye()[0], want, 1e-4f);
}

TEST_F(CabaikuCamera, AMoveEndsExactlyOnItsTargetAtEitherStep) {
    for (const auto& [doubleStep, updates] : {std::pair{0, 5}, {1, 3}}) {
        FrameDoubleStep = uint8_t(doubleStep);
        camera.MoveToPreset(1, 2, 5);
        ExpectAt(camera, 1, "start");
        for (int32_t i = 0; i < updates - 1; ++i) camera.Update();
        EXPECT_GT(std::fabs(camera.GetEye()[2] - CabaikuCameraPreset[2].eye[2]), 1e-3f) << "not there one update early";
        camera.Update();
        ExpectAt(camera, 2, doubleStep != 0 ? "2 + 2 + 1 frames" : "5 frames");
        camera.Update();
        ExpectAt(camera, 2, "stays");
    }
}

TEST_F(CabaikuCamera, TiltingNeverPassesOverTheVertical) {
    // A level view along z: a quarter turn would put the eye straight above or below the point.
    const float eye[4] = {0.0f, 0.0f, 5.0f, 0.0f}, target[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    camera.SetEye(eye);
    camera.SetTarget(target);
    // These pointers are read again after Follow for the second distance, so they must show the
    // camera's current position; before is a copy because it has to keep the old one.
    const float* e = camera.GetEye();
    const float* t = camera.GetTarget();
    const float before[3] = {e[0], e[1], e[2]};
    const float distance = std::sqrt((e[0] - t[0]) * (e[0] - t[0]) + (e[1] - t[1]) * (e[1] - t[1]) + (e[2] - t[2]) * (e[2] - t[2]));
    camera.Follow(0x4000);
    for (int32_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(camera.GetEye()[k], before[k]) << k;
    camera.Follow(0x400);
    EXPECT_NE(camera.GetEye()[1], before[1]);
    const float after = std::sqrt((e[0] - t[0]) * (e[0] - t[0]) + (e[1] - t[1]) * (e[1] - t[1]) + (e[2] - t[2]) * (e[2] - t[2]));
    EXPECT_NEAR(after, distance, 1e-4f) << "the eye keeps its distance";
}

}  // namespace
