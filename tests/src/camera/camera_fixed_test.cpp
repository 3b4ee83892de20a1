#include "src/camera/camera_fixed.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/camera/camera_math.h"
#include "tests/src/camera/camera_fixture.h"

namespace {

using Fixed = camtest::CameraTest;

CCameraFixed* MakeFixed(const float* eye, const float* target, float fov) {
    auto* c = new CCameraFixed();
    c->SetPointFov(0, fov);
    c->SetPointEye(0, eye);
    c->SetPointTarget(0, target);
    c->m_pointCount = 1;
    return c;
}

TEST_F(Fixed, ABlendBetweenTwoFixedCamerasReachesTheSecondExactlyAtTheLastFrame) {
    CurrentMissionStandIn = &mission;  // blends start only while a mission runs
    const float eyeA[4] = {10, 3, 0, 0}, targetA[4] = {10, 1, -5, 0};
    const float eyeB[4] = {-4, 2.5f, 7, 0}, targetB[4] = {-4, 1, 2, 0};
    // The player stands behind camera B's view, so B's target does not slide toward it.
    PlayerPositionStandIn[2] = 20.0f;
    const int32_t a = Add(MakeFixed(eyeA, targetA, 40.0f));
    CCameraFixed* second = MakeFixed(eyeB, targetB, 70.0f);
    constexpr int kFrames = 12;
    second->m_blendCurve = 0;
    second->m_blendTime = kFrames / 60.0f;
    const int32_t b = Add(second);

    cameras->RequestSwitch(a, 0, 0);
    Frame();
    cameras->RequestSwitch(b, 1, 0);
    Frame();  // the switch, then the first blend frame
    ASSERT_EQ(second->m_blendFrames, kFrames - 1);
    // Starting the blend made it no cut.
    EXPECT_EQ(cameras->m_cut, 0);
    for (int frame = 2; frame < kFrames; ++frame) {
        EXPECT_NE(std::memcmp(second->m_eye, eyeB, sizeof eyeB), 0) << frame;
        Frame();
    }
    EXPECT_NE(second->m_eye[0], eyeB[0]);
    Frame();  // frame N
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(second->m_eye[i], eyeB[i]) << i;
        EXPECT_EQ(second->m_target[i], targetB[i]) << i;
    }
    EXPECT_NEAR(second->GetFovDegrees(), 70.0f, 1e-4f);
    EXPECT_EQ(second->IsBlending(), 0);
    // Once the blend is over the fixed camera does not move, whatever the player does.
    PlayerPositionStandIn[0] = 50.0f;
    Frame();
    EXPECT_EQ(second->m_eye[0], eyeB[0]);
}

TEST_F(Fixed, WithoutAMissionABlendedSwitchStaysACut) {
    const float eye[4] = {0, 2, 5, 0}, target[4] = {0, 1, 0, 0};
    CCameraFixed* c = MakeFixed(eye, target, 50.0f);
    c->m_blendCurve = 0;
    c->m_blendTime = 0.5f;
    cameras->RequestSwitch(Add(c), 1, 0);
    Frame();
    EXPECT_EQ(cameras->m_cut, 1);
    EXPECT_EQ(c->IsBlending(), 0);
    EXPECT_EQ(c->m_eye[2], 5.0f);
}

struct ChoiceCase {
    uint32_t points;
    float playerZ;  // the guide line runs from z = 0 (A) to z = 10 (B)
    uint32_t chosen;
};
constexpr ChoiceCase kChoices[] = {
    {1, 1.0f, 0},  // a single control point always takes point 0
    {2, 1.0f, 1},  // near A: point 1
    {2, 5.0f, 0},  // exactly in the middle: the test is strictly below one half
    {2, 9.0f, 0},
};

TEST_F(Fixed, PicksTheControlPointByTheHalfOfTheGuideLine) {
    for (const ChoiceCase& c : kChoices) {
        auto* cam = new CCameraFixed();
        const float e0[4] = {1, 1, 1, 0}, e1[4] = {2, 2, 2, 0}, a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 10, 0};
        cam->SetPointFov(0, 30.0f);
        cam->SetPointFov(1, 60.0f);
        cam->SetPointEye(0, e0);
        cam->SetPointEye(1, e1);
        cam->SetPointTarget(0, a);
        cam->SetPointTarget(1, b);
        cam->SetLinePoint(0, a);
        cam->SetLinePoint(1, b);
        cam->m_pointCount = c.points;
        for (float& v : cam->m_targetOffset) v = 0.0f;
        PlayerPositionStandIn[2] = c.playerZ;
        cameras->SetCurrentCamera(Add(cam), 0);
        EXPECT_EQ(cam->m_chosen, c.chosen) << c.points << " " << c.playerZ;
        EXPECT_EQ(cam->m_eye[0], c.chosen == 0 ? 1.0f : 2.0f);
        cameras->RemoveCamera(static_cast<int32_t>(cam->GetCameraId()), 0);
    }
}

TEST_F(Fixed, ControlIndicesBeyondTheTwoPointsAreIgnored) {
    CCameraFixed cam;
    const float p[4] = {9, 9, 9, 0};
    cam.SetPointEye(2, p);
    cam.SetPointFov(7, 1.0f);
    EXPECT_EQ(cam.m_pointEye[1][0], CameraUnsetPosition.x);
    EXPECT_EQ(cam.m_pointFov[1], kCameraUnsetFov);
}

TEST_F(Fixed, TheStraightCameraBlendsAlongTheGuideLineAndClampsBeyondItsEnds) {
    auto* cam = new CCameraStraight();
    const float e0[4] = {0, 2, 0, 0}, e1[4] = {10, 4, 0, 0}, a[4] = {0, 0, 0, 0}, b[4] = {10, 0, 0, 0};
    cam->SetPointFov(0, 40.0f);
    cam->SetPointFov(1, 60.0f);
    cam->SetPointEye(0, e0);
    cam->SetPointEye(1, e1);
    cam->SetPointTarget(0, a);
    cam->SetPointTarget(1, b);
    cam->SetLinePoint(0, a);
    cam->SetLinePoint(1, b);
    cam->m_pointCount = 2;
    for (float& v : cam->m_targetOffset) v = 0.0f;
    struct Case {
        float playerX, eyeX, fov;
    };
    const Case cases[] = {{2.5f, 2.5f, 45.0f}, {-30.0f, 0.0f, 40.0f}, {30.0f, 10.0f, 60.0f}};
    const int32_t id = Add(cam);
    for (const Case& c : cases) {
        PlayerPositionStandIn[0] = c.playerX;
        cameras->SetCurrentCamera(0, 0);
        cameras->SetCurrentCamera(id, 0);  // entry snaps the smoothed point to the player
        EXPECT_NEAR(cam->m_eye[0], c.eyeX, 1e-4f) << c.playerX;
        EXPECT_NEAR(cam->GetFovDegrees(), c.fov, 1e-3f) << c.playerX;
    }
}

}  // namespace
