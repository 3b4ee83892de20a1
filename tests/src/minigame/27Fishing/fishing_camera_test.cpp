/*
 * Checks the fishing camera's eye, look-at point and field of view without running the game. Each
 * case picks the presets of a stage where it needs them, moves the camera by one of its methods
 * and reads the public fields back. Snapping, following, blending and the spring all write the
 * same eye, so the cases also fix which of them depend on its earlier value.
 */
#include "src/minigame/27Fishing/fishing_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FishingCamera, StagesChooseTheirPresetsAndSideEyes) {
    // Stage 34 has a preset and a side eye of its own; the other three stages tried share one set.
    const struct {
        int32_t stage;
        float eyeZ;
        float sideX;
    } cases[] = {{34, -10.97f, -51.065f}, {5, 50.0f, -10.0f}, {0, 50.0f, -10.0f}, {33, 50.0f, -10.0f}};
    for (const auto& c : cases) {
        CFishingCamera camera;
        camera.SetDefaultsForStage(c.stage);
        EXPECT_FLOAT_EQ(camera.eye.z, c.eyeZ) << c.stage;
        camera.LookFromSide(0, {1.0f, 2.0f, 3.0f, 0.0f});
        EXPECT_FLOAT_EQ(camera.eye.x, c.sideX) << c.stage;
        EXPECT_FLOAT_EQ(camera.lookAt.z, 3.0f);
    }
}

TEST(FishingCamera, FollowPointAddsToPresetZeroWhateverWasSnapped) {
    CFishingCamera camera;
    camera.SetDefaultsForStage(5);
    camera.SnapToPreset(1);
    camera.FollowPoint({1.0f, 0.5f, -2.0f, 0.0f});
    EXPECT_FLOAT_EQ(camera.eye.x, -17.209f + 1.0f);
    EXPECT_FLOAT_EQ(camera.eye.y, 0.959f + 0.5f);
    EXPECT_FLOAT_EQ(camera.eye.z, 48.0f);
}

TEST(FishingCamera, SpringSnapsOntoItsTargetWithinTwoToTheMinusSixteen) {
    CFishingCamera camera;
    camera.SetDefaultsForStage(5);
    camera.eye = {-10.0f, 3.0f, 40.0f, 0.0f};
    camera.StartEyeSpring(1, 0.03125f, 0.5f);
    EXPECT_FLOAT_EQ(camera.eye.x, -10.0f);  // arming leaves the eye alone
    // The third parameter is thirty times the stiffness: 0.03125 x 30 = 0.9375. The hand-set
    // parameters further down keep that ratio with 0.5 and 15.
    EXPECT_FLOAT_EQ(camera.springParams.z, 0.9375f);
    camera.StepEyeSpring();
    // d = (target - current) x stiffness, halved by the damping.
    EXPECT_FLOAT_EQ(camera.eye.x, -10.0f + (-17.209f + 10.0f) * 0.03125f * 0.5f);
    EXPECT_EQ(camera.eye.x, camera.springCurrent.x);

    // One component near its target, one further away: only the near one lands on it exactly.
    camera.springTarget = {1.0f, 1.0f, 0.0f, 0.0f};
    // At stiffness 0.5, half of 0.00003 is about 0.000015, just under 2^-16 (about 0.0000153),
    // while half of 0.0001 is 0.00005 and stays above it.
    camera.springCurrent = {1.0f + 0.00003f, 1.0f + 0.0001f, 0.0f, 0.0f};
    camera.springVelocity = {};
    camera.springParams = {0.5f, 0.0f, 15.0f, 0.0f};
    camera.StepEyeSpring();
    EXPECT_EQ(camera.eye.x, 1.0f);
    EXPECT_NE(camera.eye.y, 1.0f);
    EXPECT_EQ(camera.eye.z, 0.0f);
}

TEST(FishingCamera, ZoomApproachesWithoutOvershootAndTheBaseTakesRadians) {
    CFishingCamera camera;
    float previous = camera.fieldOfView;
    // The approach slows as it nears 40, so many frames are run and the end is compared with a
    // tolerance.
    for (int32_t i = 0; i < 400; ++i) {
        camera.ZoomIn();
        EXPECT_LE(camera.fieldOfView, previous);
        EXPECT_GE(camera.fieldOfView, 40.0f);
        previous = camera.fieldOfView;
    }
    EXPECT_NEAR(camera.fieldOfView, 40.0f, 1e-3f);
    camera.ZoomOut();
    EXPECT_GT(camera.fieldOfView, 40.0f);
    camera.fieldOfView = 50.0f;
    camera.Update();
    EXPECT_NEAR(camera.GetFov(), 50.0f * 0.017453292f, 1e-6f);
}

TEST(FishingCamera, BlendMovesByTheShareOfTheRemainingDistance) {
    CFishingCamera camera;
    camera.SetDefaultsForStage(34);
    camera.eye = {0.0f, 0.0f, 0.0f, 0.0f};
    camera.BlendToPreset(0, 0.3f);
    // From an eye at the origin the remaining distance is the preset itself, so x moves to -3.928
    // x 0.3 = -1.1784.
    EXPECT_FLOAT_EQ(camera.eye.x, -3.928f * 0.3f);
    EXPECT_FLOAT_EQ(camera.eye.z, -10.97f * 0.3f);
}

}  // namespace
