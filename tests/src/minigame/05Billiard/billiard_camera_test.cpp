/*
 * Checks the billiard camera, the task that blends it between two poses, and its registration by
 * the scene. Poses are given relative to the table, and the camera adds its origin when it stores
 * them as the wanted pose, which its own Update then copies to the view. The blend task's Update
 * steps the frame if it is running, works out the fraction on the chosen curve and writes the
 * wanted pose, so the blend tests read that pose without updating the camera. The last test
 * follows the camera through the manager, from the scene's construction to the update after its
 * destruction.
 */
#include "src/minigame/05Billiard/billiard_camera.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/camera/camera_manager.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"

namespace {

using namespace mng_billiard;

// A camera at the table's origin and a blend from eye x 0 to eye x 1 (look-at and field of view moving too).
struct CameraRig {
    CameraRig() : task(&camera) {
        camera.SetOrigin(kBilliardTableOrigin);
        task.m_blend.from.eye[0] = 0.0f;
        task.m_blend.to.eye[0] = 1.0f;
        task.m_blend.from.lookAt[2] = 0.0f;
        task.m_blend.to.lookAt[2] = 2.0f;
        task.m_blend.from.fov = 0.5f;
        task.m_blend.to.fov = 1.5f;
    }
    // The eye runs from x 0 to x 1, so with the poses the constructor sets this value is the
    // curve's fraction itself.
    float LocalEyeX() {
        EntityVec4 p;
        camera.GetPosition(&p);
        return p.x;
    }
    // Declared before the task, so that it is built before the task gets its address and destroyed
    // after it.
    CBilliardCamera camera;
    CBilliardTaskCamera task;
};

TEST(BilliardCamera, PositionsAreTableLocalAndTheViewTakesTheWantedPose) {
    CBilliardCamera camera;
    camera.SetOrigin(kBilliardTableOrigin);
    EntityVec4 p;
    p.x = 0.3f;
    p.y = 1.2f;
    p.z = -0.4f;
    camera.SetPosition(p);
    EXPECT_FLOAT_EQ(camera.m_wantEye[2], -6.675f - 0.4f) << "the origin is added when a position is stored";
    EntityVec4 back;
    camera.GetPosition(&back);
    EXPECT_FLOAT_EQ(back.x, 0.3f);
    EXPECT_FLOAT_EQ(back.y, 1.2f);
    EXPECT_FLOAT_EQ(back.z, -0.4f);
    camera.SetFov(0.25f);
    EXPECT_FLOAT_EQ(camera.GetFov(), 0.25f);
    // Written straight into the wanted pose, past the setters, so no origin is added and 0.74 has
    // to reach the view unchanged.
    camera.m_wantLookAt[1] = 0.74f;
    camera.Update();
    EXPECT_FLOAT_EQ(camera.m_eye[0], 0.769f + 0.3f);
    EXPECT_FLOAT_EQ(camera.m_target[1], 0.74f);
    EXPECT_FLOAT_EQ(camera.m_fov, 0.25f);
}

TEST(BilliardCamera, FirstStepOfABlendFollowsItsCurve) {
    struct Case {
        uint32_t frame, length;
        int32_t curve;
        float t;  // after one step
    } cases[] = {
        {0, 16, 1, 1.0f - (15.0f / 16.0f) * (15.0f / 16.0f)},  // ease-out, about 0.1211
        {0, 16, 0, 0.0625f},                                   // linear
        {15, 16, 1, 1.0f},                                     // the last step lands exactly on the end
        {16, 16, 1, 1.0f},                                     // started at its end: on the to-pose at once
        {40, 16, 0, 1.0f},                                     // a frame past the end is held at the end
    };
    for (const Case& c : cases) {
        CameraRig rig;
        rig.task.Start(c.frame, c.length, c.curve, 1);
        // The frame advances before the pose is written: a start at frame 0 of 16 shows 1/16 after
        // one call, and a start at frame 15 already shows the end.
        rig.task.Update();
        EXPECT_NEAR(rig.LocalEyeX(), c.t, 1e-5f) << c.frame << "/" << c.length << " curve " << c.curve;
        // The look-at z covers two units, so it lies at twice the fraction from the table's origin
        // at z -6.675.
        EXPECT_NEAR(rig.camera.m_wantLookAt[2], -6.675f + 2.0f * c.t, 1e-5f);
        EXPECT_NEAR(rig.camera.GetFov(), 0.5f + c.t, 1e-5f);
    }
}

TEST(BilliardCamera, PausedAndEmptyBlends) {
    CameraRig rig;
    // The last argument 0 starts the blend paused, at 4/8 = 0.5 on the linear curve.
    rig.task.Start(4, 8, 0, 0);
    rig.task.Update();
    rig.task.Update();
    EXPECT_NEAR(rig.LocalEyeX(), 0.5f, 1e-6f) << "a paused blend holds its pose but still writes it";
    rig.task.m_blend.to.eye[0] = 3.0f;
    rig.task.Update();
    EXPECT_NEAR(rig.LocalEyeX(), 1.5f, 1e-6f) << "a changed pose shows on the next frame";
    rig.task.Run();
    // Four steps take the frame from 4 to 8. The other six must leave it there.
    for (int i = 0; i < 10; ++i) rig.task.Update();
    EXPECT_TRUE(rig.task.IsDone());
    EXPECT_EQ(rig.task.m_blend.frame, 8u);

    CameraRig empty;
    empty.camera.m_wantEye[0] = 42.0f;
    empty.task.Start(0, 0, 1, 1);
    empty.task.Update();
    EXPECT_EQ(empty.camera.m_wantEye[0], 42.0f) << "a blend of length 0 leaves the camera alone";
    // A length of 0 gives a fraction of 0 instead of a division by zero.
    EXPECT_EQ(empty.task.GetFraction(), 0.0f);
}

TEST(BilliardCamera, FractionAndSavedState) {
    CameraRig rig;
    rig.task.Start(0, 15, 0, 1);
    rig.task.SetFraction(0.5f);
    // Half of 15 is 7.5, which becomes frame 7, so the fraction read back is 7/15 and not the 0.5
    // that was set.
    EXPECT_EQ(rig.task.m_blend.frame, 7u);
    EXPECT_NEAR(rig.task.GetFraction(), 7.0f / 15.0f, 1e-6f);
    rig.task.Finish();
    EXPECT_TRUE(rig.task.IsDone());

    rig.task.Start(3, 16, 1, 1);
    rig.task.SaveState();
    rig.task.Start(0, 120, 0, 0);  // a replay's own blends
    rig.task.m_blend.from.eye[0] = 9.0f;
    rig.task.Update();
    rig.task.RestoreState();
    rig.task.Update();
    EXPECT_EQ(rig.task.m_blend.frame, 4u) << "the earlier blend continues from the saved frame";
    EXPECT_EQ(rig.task.m_blend.length, 16u);
    // Frame 4 of 16 on the ease-out gives 1 - 0.5625 = 0.4375. The poses must come back as well as
    // the frame: with the replay's start at 9 the eye would be at x 5.5.
    EXPECT_NEAR(rig.LocalEyeX(), 1.0f - (12.0f / 16.0f) * (12.0f / 16.0f), 1e-5f);
}

}  // namespace

namespace {

TEST_F(BilliardHallTest, TheSceneRegistersItsCameraAsCurrentAndRemovesIt) {
    Flag(103);
    std::unique_ptr<CActionCameraManager> cameras(new CActionCameraManager(kCameraManagerActionId, 10, 2, kActionNoParent));
    // Kept outside the block because the lookups below run after the scene is gone.
    int32_t id = -1;
    {
        CBilliardScene scene(0);
        ASSERT_NE(scene.m_camera, nullptr);
        ASSERT_GE(scene.m_cameraId, 0);
        id = scene.m_cameraId;
        EXPECT_EQ(cameras->FindCamera(id), scene.m_camera) << "the scene keeps the camera registered under its id";
        EXPECT_EQ(cameras->GetCurrentCamera(), scene.m_camera);
        EXPECT_STREQ(scene.m_camera->GetName(), "CBilliardCamera");
        EXPECT_FLOAT_EQ(scene.m_camera->m_origin[2], -6.675f);
    }
    // The scene asks for the removal; the camera manager takes the camera away in its next update.
    EXPECT_NE(dynamic_cast<CBilliardCamera*>(cameras->FindCamera(id)), nullptr) << "still registered until then";
    cameras->Update();
    // The check goes by type and not by an empty slot, so another kind of camera under one of
    // these ids does not matter.
    for (int32_t n = 0; n < 8; ++n)
        EXPECT_EQ(dynamic_cast<CBilliardCamera*>(cameras->FindCamera(n)), nullptr) << "removed after the scene";
}

}  // namespace
