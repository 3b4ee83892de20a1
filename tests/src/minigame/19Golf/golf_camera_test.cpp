/*
 * Checks where the golf camera puts its eye for a given orbit, and how ground between or around
 * eye and target changes that. The tests place the camera with SetOrbit or SetOrbitAndYaw over
 * planes laid in the collision world, then compare the eye with a position worked out by hand. The
 * eye function is state that outlives a call: UsePlainEye swaps it for one placement, after which
 * EyeAvoidGround is back. The last two tests go through Update, one on the camera itself and one
 * on the whole play object.
 */
#include "src/minigame/19Golf/golf_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"
#include "tests/support/frame_rate_ratio_scope.h"

namespace {

using mng_golf::CGolfCamera;
using mng_golf::GolfVec;

// Compares x, y and z only; a difference in w goes unnoticed.
void ExpectNear(GolfVec a, GolfVec b, const char* what, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Divides by the length without a check, so v must not be the zero vector.
GolfVec UnitOf(GolfVec v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l, 0};
}

class GolfCameraTest : public golf_test::GolfGround {
protected:
    void TearDown() override {
        delete camera;
        golf_test::GolfGround::TearDown();
    }
    // Built with the fixture object, before SetUp runs, and deleted in TearDown ahead of the base
    // fixture's own clean-up.
    CGolfCamera* camera = new CGolfCamera();
    const GolfVec target{0, 1, 0, 0};
};

TEST_F(GolfCameraTest, EnterResetsTheOrbitButKeepsEyeAndTarget) {
    camera->SetOrbit(target, 9.0f, 40.0f, 5.0f);
    camera->m_yaw = 33.0f;
    camera->m_pitch = 70.0f;
    const GolfVec eye = camera->m_eye;
    // Selecting the plain eye first shows that Enter goes back to EyeAvoidGround.
    camera->UsePlainEye();
    camera->Enter();
    ExpectNear(camera->m_dir, {0, 0, -1, 0}, "direction");
    EXPECT_EQ(camera->m_distance, 5.0f);
    EXPECT_EQ(camera->m_pitch, 10.0f);
    EXPECT_EQ(camera->m_yaw, 0.0f);
    EXPECT_EQ(camera->m_placed, 1);
    EXPECT_EQ(camera->m_eyeFunc, &CGolfCamera::EyeAvoidGround);
    ExpectNear(camera->m_eye, eye, "eye kept");
    ExpectNear(camera->m_target, target, "target kept");
    // The camera has its own m_eye and m_target beside the base class's arrays of the same names,
    // so the qualified names are needed to check that Enter fills the base's copy too.
    EXPECT_FLOAT_EQ(camera->CCameraBase::m_eye[0], eye.x);
    EXPECT_FLOAT_EQ(camera->CCameraBase::m_target[1], target.y);
}

TEST_F(GolfCameraTest, AnEyeBelowTheGroundIsLiftedTowardThePointOverTheGround) {
    AddPlane(37, 0.0f);
    // Pitch -40 (tilt -30 below the horizontal) puts the first eye point 1.5 below the ground.
    camera->SetOrbit(target, 5.0f, 0.0f, -40.0f);
    const float z = 5.0f * std::cos(30.0f * 3.14159265f / 180.0f);
    // The first eye point is (0, -1.5, 4.33). Its height is replaced by 0.001 and the line from
    // the target is stretched back to length 5, which gives about (0, -0.124, 4.872): the distance
    // is kept, even though the eye ends slightly under the plane.
    const GolfVec expected = target + UnitOf(GolfVec{0, 0.001f, z, 0} - target) * 5.0f;
    ExpectNear(camera->m_eye, expected, "lifted eye");
    EXPECT_NEAR(mng_golf::Length3(camera->m_eye - target), 5.0f, 1e-4f);
}

TEST_F(GolfCameraTest, SeeThroughKindsKeepTheOldEyeHeightAndKind78KeepsTheElevation) {
    AddPlane(37, -20.0f);
    // Kinds 77 and 79 keep the height 1 of the placement before, level with the target. Kind 78
    // yields the direction (0, 0.5, 1) at length 5, which puts the eye at about (0, 3.236, 4.472).
    const struct {
        int32_t kind;
        GolfVec eye;
    } cases[] = {
        {77, target + GolfVec{0, 0, 5, 0}},
        {79, target + GolfVec{0, 0, 5, 0}},
        {78, target + UnitOf(GolfVec{0, 0.5f, 1.0f, 0}) * 5.0f},
    };
    for (const auto& c : cases) {
        ctt::empty_collision_world();
        AddPlane(37, -20.0f);
        camera->SetOrbit(target, 5.0f, 0.0f, -10.0f);  // level with the target: eye height 1
        ExpectNear(camera->m_eye, target + GolfVec{0, 0, 5, 0}, "open ground");
        // This plane is added only after the level placement, which has to supply the old eye
        // height first.
        AddPlane(c.kind, 6.0f);
        camera->SetOrbit(target, 5.0f, 0.0f, 20.0f);  // 30 degrees up: the first eye point at 3.5
        ExpectNear(camera->m_eye, c.eye, std::to_string(c.kind).c_str());
    }
}

TEST_F(GolfCameraTest, RaiseLiftsHalfAMetreAndMovesTwoDirectionLengthsOutward) {
    camera->m_target = {27, 7, 150, 0};
    // Pitch -10 is level, so the plain orbit ends at z = 150 + 5. Raising adds 0.5 to y and 2 to
    // z, hence 7.5 and 157.
    camera->SetOrbitAndYaw(0.0f, -10.0f, 5.0f, 1);
    ExpectNear(camera->m_eye, {27, 7.5f, 157, 0}, "raised");
    camera->SetOrbitAndYaw(0.0f, -10.0f, 5.0f, 0);
    ExpectNear(camera->m_eye, {27, 7, 155, 0}, "not raised");
}

TEST_F(GolfCameraTest, ThePlainEyeServesOnePlacementOnly) {
    AddPlane(37, 0.0f);
    camera->UsePlainEye();
    camera->SetOrbit(target, 5.0f, 0.0f, -40.0f);
    EXPECT_NEAR(camera->m_eye.y, 1.0f - 2.5f, 1e-3f) << "the plain eye stays under the ground";
    camera->SetOrbit(target, 5.0f, 0.0f, -40.0f);
    // The avoiding eye ends at about -0.124, so the bound of -0.2 separates it from the plain
    // eye's -1.5.
    EXPECT_GT(camera->m_eye.y, -0.2f) << "the next placement avoids the ground again";
}

TEST_F(GolfCameraTest, YawWrapsOncePerPlacement) {
    camera->m_yaw = 725.0f;
    camera->SetOrbit(target, 5.0f, 0.0f, 0.0f);
    // A placement takes off a single turn: 725 becomes 365, still past a full turn, and the next
    // placement makes it 5.
    EXPECT_EQ(camera->m_yaw, 365.0f);
    camera->SetOrbit(target, 5.0f, 0.0f, 0.0f);
    EXPECT_EQ(camera->m_yaw, 5.0f);
    camera->m_yaw = -400.0f;
    EXPECT_EQ(camera->CommitEye(), -40.0f);
}

TEST_F(GolfCameraTest, AnEyeOnTheTargetLeavesTheBaseView) {
    camera->SetOrbit(target, 5.0f, 0.0f, 0.0f);
    const float baseEye = camera->CCameraBase::m_eye[2];
    // Distance 0 puts the eye on the target, which leaves no viewing direction, so the base keeps
    // the eye and target of the placement before.
    camera->SetOrbit({3, 3, 3, 0}, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(camera->CCameraBase::m_eye[2], baseEye);
    EXPECT_EQ(camera->CCameraBase::m_target[0], target.x);
}

TEST_F(GolfCameraTest, NearClipFollowsAKind78ObstacleAndGameMode19FreezesTheCamera) {
    zelk_test::FrameRateRatioScope rate;  // the manager publishes its own timing
    CActionManager manager;
    g_pActionManager = &manager;
    const struct {
        int32_t kind;
        int32_t high;
        uint32_t gameMode;
        float nearClip;
    } cases[] = {
        {37, 0, 0, 0.5f}, {78, 0, 0, 1.5f}, {78, 1, 0, 3.0f}, {37, 1, 0, 0.5f}, {78, 0, 19, 0.25f},
    };
    for (const auto& c : cases) {
        ctt::empty_collision_world();
        AddPlane(c.kind, -50.0f, 10.0f);  // a steep slope crossing the line of sight near z = 5
        manager.m_gameMode = c.gameMode;
        // None of the other rows expects 0.25, so finding it again in mode 19 proves that Update
        // left the near clip alone.
        camera->m_near = 0.25f;
        camera->m_target = {0, 0, 0, 0};
        camera->m_eye = {0, 0, 10, 0};
        camera->m_highClearance = c.high;
        camera->Update();
        EXPECT_EQ(camera->m_near, c.nearClip) << c.kind << " " << c.high << " " << c.gameMode;
        if (c.gameMode == 19) {
            EXPECT_EQ(camera->m_highClearance, c.high) << "nothing runs in mode 19";
        } else {
            // The high clearance serves one update: it doubles the near clip from 1.5 to 3.0 for
            // kind 78 and is then cleared, whatever the kind.
            EXPECT_EQ(camera->m_highClearance, 0);
            EXPECT_EQ(camera->CCameraBase::m_eye[2], 10.0f);
        }
    }
    // The manager is a local object, so the global pointer has to let go of it before the test
    // returns.
    g_pActionManager = nullptr;
}

// The close-up at the end of a hole, run by the hole-over state, after a state that asked for the plain eye
// (the putt's flight, the partner's turn): a roof between the golfer's head and the eye stops the eye.
TEST_F(GolfCameraTest, TheHoleOverCloseUpKeepsClearOfTheGroundAfterAPlainEye) {
    mng_golf::CGolfPlay play(nullptr);
    ASSERT_NE(play.m_camera, nullptr);
    ASSERT_NE(play.m_currentGolfer, nullptr);
    // The roof at 1.6 lies between the target at 1.25 and the open eye height of 1.8 to 2.0, so it
    // has to push the eye down, though not below the target.
    const struct {
        bool roof;
        float highestEye;
    } cases[] = {{false, 2.0f}, {true, 1.7f}};
    for (const auto& c : cases) {
        ctt::empty_collision_world();
        if (c.roof) AddPlane(37, 1.6f);
        play.m_camera->UsePlainEye();
        play.SetUpdateHandler(&mng_golf::CGolfPlay::UpdateHoleOver);
        play.Update();
        EXPECT_NEAR(play.m_camera->m_target.y, 1.25f, 1e-4f);
        EXPECT_LT(play.m_camera->m_eye.y, c.highestEye) << c.roof;
        EXPECT_GT(play.m_camera->m_eye.y, c.roof ? 1.25f : 1.8f) << c.roof;
        EXPECT_EQ(play.m_camera->m_eyeFunc, &CGolfCamera::EyeAvoidGround);
    }
}

}  // namespace
