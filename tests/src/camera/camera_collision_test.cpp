#include "src/camera/camera_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/camera/camera_fixed.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/camera/camera_fixture.h"

namespace {

// A set holding one wall in the plane x = wallX over y and z in [-4, 4], facing -x (or +x), with the mask.
std::vector<uint8_t> WallBlock(float wallX, uint32_t mask, bool facingPlus = false) {
    const std::vector<std::array<float, 3>> v = {{wallX, -4, -4}, {wallX, 4, -4}, {wallX, -4, 4}, {wallX, 4, 4}};
    zelk_test::KctdSet set = facingPlus ? zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {1, 3, 2}}, {})
                                        : zelk_test::kctd_single_leaf(v, {{0, 2, 1}, {1, 2, 3}}, {});
    for (auto& t : set.triangles) t.mask = mask;
    return zelk_test::write_kctd(set);
}

class CameraCollision : public ctt::CollisionWorldTest {};

TEST_F(CameraCollision, EachQueryTestsOnlyTheKindsOfItsMask) {
    add_set(WallBlock(4.0f, kCameraMaskEye));
    const float from[4] = {0, 0, 0, 0}, to[4] = {10, 0, 0, 0};
    float at[4], fraction = 0.0f, normal[4];
    EXPECT_FALSE(CameraSweepSphere(at, from, to, 0.5f, kCameraMaskTarget, &fraction, normal));
    EXPECT_EQ(at[0], 10.0f);
    EXPECT_EQ(fraction, kCameraNoHitFraction);
    EXPECT_EQ(normal[0], 0.0f);
    ASSERT_TRUE(CameraSweepSphere(at, from, to, 0.5f, kCameraMaskEye, &fraction, normal));
    EXPECT_NEAR(at[0], 3.5f, 1e-4f);
    EXPECT_NEAR(fraction, 0.35f, 1e-4f);
    EXPECT_NEAR(normal[0], -1.0f, 1e-4f);
}

TEST_F(CameraCollision, AZeroLengthSweepHitsNothing) {
    add_set(WallBlock(0.2f, ~0u));
    const float p[4] = {0, 0, 0, 0};
    float at[4], fraction = 0.0f;
    EXPECT_FALSE(CameraSweepSphere(at, p, p, 0.5f, ~0u, &fraction, nullptr));
    EXPECT_EQ(fraction, kCameraNoHitFraction);
}

TEST_F(CameraCollision, APushOutLeavesTheSphereTouchingTheWall) {
    add_set(WallBlock(1.0f, kCameraMaskEye));
    const float sphere[4] = {0.7f, 0.5f, 0.0f, 0.5f};
    float out[4];
    CameraPushSphereOut(out, sphere, kCameraMaskEye);
    EXPECT_NEAR(out[0], 0.5f, 1e-4f);
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);
    CameraPushSphereOut(out, sphere, kCameraMaskTarget);  // the wall is not of this kind
    EXPECT_EQ(out[0], 0.7f);
    // The sweep then push: a quarter-radius sweep stops at the wall, the push takes the full radius.
    const float from[4] = {-3, 0, 0, 0}, to[4] = {3, 0, 0, 0};
    CameraSweepAndPush(out, from, to, 0.4f, kCameraMaskEye);
    EXPECT_NEAR(out[0], 0.6f, 1e-3f);
}

TEST_F(CameraCollision, ASphereInANarrowCorridorShrinksUntilTheLastLevel) {
    // Walls at x = -0.45 (facing +x) and x = 0.45 (facing -x): too narrow for a radius of 0.575.
    add_set(WallBlock(-0.45f, ~0u, true));
    add_set(WallBlock(0.45f, ~0u));
    const float sphere[4] = {0.0f, 0.0f, 0.0f, 0.575f};
    float out[4];
    CameraPushSphereOut(out, sphere, ~0u);
    // Levels of 0.565, 0.555 ... 0.455 follow; the next would be 0.445, so the 0.455 level resolves the
    // contacts one by one: the first pushes 0.005, the second is straight against it and adds nothing.
    EXPECT_NEAR(std::fabs(out[0]), 0.005f, 2e-4f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST_F(CameraCollision, ASweptSegmentReportsItsFirstContact) {
    add_set(WallBlock(4.0f, kCameraMaskEye));
    const float a[4] = {0, 0, -1, 0}, b[4] = {0, 0, 1, 0}, move[4] = {10, 0, 0, 0};
    float at[4], fraction = 0.0f, normal[4];
    CameraSweepSegment(at, a, b, move, kCameraMaskEye, &fraction, normal);
    EXPECT_NEAR(fraction, 0.4f, 1e-4f);
    EXPECT_NEAR(at[0], 4.0f, 1e-4f);
    EXPECT_NEAR(normal[0], -1.0f, 1e-4f);
    CameraSweepSegment(at, a, b, move, kCameraMaskTarget, &fraction, normal);
    EXPECT_EQ(fraction, kCameraNoHitFraction);
    EXPECT_EQ(at[0], 10.0f);  // the midpoint plus the move
    // A segment that starts through the wall touches at once; one that passes beside it never does.
    const float c[4] = {3, 0, 0, 0}, d[4] = {5, 0, 0, 0}, up[4] = {0, 1, 0, 0};
    CameraSweepSegment(at, c, d, up, kCameraMaskEye, &fraction, normal);
    EXPECT_EQ(fraction, 0.0f);
    const float e[4] = {0, 0, 6, 0}, f[4] = {0, 0, 8, 0};
    CameraSweepSegment(at, e, f, move, kCameraMaskEye, &fraction, normal);
    EXPECT_EQ(fraction, kCameraNoHitFraction);
}

// A long diagonal sweep: its bounding box holds far more clutter than one gather keeps, none of which the
// swept strip touches; the wall it runs into is still found.
TEST_F(CameraCollision, ALongDiagonalSweepFindsTheWallPastClutterBesideItsPath) {
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<uint32_t, 3>> tris;
    for (int i = 0; i < 100; ++i) {  // small floor pieces around (8.5, 0, 1.5), well off the diagonal
        const float x = 8.0f + 0.1f * float(i % 10), z = 1.0f + 0.1f * float(i / 10);
        const uint32_t k = uint32_t(v.size());
        v.push_back({x, 0, z});
        v.push_back({x, 0, z + 0.08f});
        v.push_back({x + 0.08f, 0, z});
        tris.push_back({k, k + 1, k + 2});
    }
    const uint32_t w = uint32_t(v.size());  // a wall at x = 5 facing -x, gathered last
    v.push_back({5, -4, -1});
    v.push_back({5, 4, -1});
    v.push_back({5, -4, 12});
    v.push_back({5, 4, 12});
    tris.push_back({w, w + 2, w + 1});
    tris.push_back({w + 1, w + 2, w + 3});
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, tris, {});
    for (auto& t : set.triangles) t.mask = kCameraMaskEye;
    add_set(zelk_test::write_kctd(set));
    const float a[4] = {0, -0.5f, 0, 0}, b[4] = {0, 0.5f, 0, 0}, move[4] = {10, 0, 10, 0};
    float at[4], fraction = 0.0f, normal[4];
    CameraSweepSegment(at, a, b, move, kCameraMaskEye, &fraction, normal);
    EXPECT_NEAR(fraction, 0.5f, 1e-4f);
    EXPECT_NEAR(at[0], 5.0f, 1e-4f);
    EXPECT_NEAR(normal[0], -1.0f, 1e-4f);
}

TEST(CameraContacts, SortByDistanceKeepingTheOrderOfEqualOnes) {
    CameraContact contacts[7] = {};
    const float distances[7] = {0.3f, 0.1f, 0.3f, 0.2f, 0.1f, 0.05f, 0.3f};
    for (uint32_t i = 0; i < 7; ++i) {
        contacts[i].polygon = i;
        contacts[i].distance = distances[i];
    }
    CameraSortContacts(contacts, 7, nullptr);
    const uint32_t want[7] = {5, 1, 4, 3, 0, 2, 6};
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(contacts[i].polygon, want[i]) << i;
}

TEST(CameraContacts, BarycentricWeightsAndTheDegenerateAnswer) {
    const float a[4] = {0, 0, 0, 0}, b[4] = {2, 0, 0, 0}, c[4] = {0, 0, 2, 0}, p[4] = {0.5f, 3.0f, 0.5f, 0};
    float w[4];
    TriangleBarycentric(w, a, b, c, p);
    EXPECT_NEAR(w[0], 0.5f, 1e-6f);
    EXPECT_NEAR(w[1], 0.25f, 1e-6f);
    EXPECT_NEAR(w[2], 0.25f, 1e-6f);
    TriangleBarycentric(w, a, b, b, p);
    EXPECT_EQ(w[0], -1.0f);
    EXPECT_EQ(w[1], -1.0f);
    EXPECT_EQ(w[2], 2.0f);
}

// The fixed camera's last blend frame sweeps its view with the eye mask: a wall of another kind does not
// stop it, a wall of the eye kind does.
class FixedSweep : public camtest::CameraTest {
protected:
    void SetUp() override {
        camtest::CameraTest::SetUp();
        ctt::empty_collision_world();
    }
    void TearDown() override {
        ctt::empty_collision_world();
        camtest::CameraTest::TearDown();
    }
    float TargetXAfterBlend(uint32_t wallMask) {
        ctt::empty_collision_world();
        blocks.push_back(WallBlock(4.0f, wallMask));
        ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
        CurrentMissionStandIn = &mission;
        auto* cam = new CCameraFixed();
        const float eye[4] = {0, 0, 0, 0}, target[4] = {10, 0, 0, 0};
        cam->SetPointFov(0, 50.0f);
        cam->SetPointEye(0, eye);
        cam->SetPointTarget(0, target);
        cam->m_pointCount = 1;
        cam->m_blendCurve = 0;
        cam->m_blendTime = 3.0f / 60.0f;
        PlayerPositionStandIn[0] = -20.0f;  // behind the view: the target does not slide
        const int32_t id = Add(cam);
        cameras->RequestSwitch(id, 1, 0);
        for (int i = 0; i < 4; ++i) Frame();
        const float x = cam->m_target[0];
        cameras->RemoveCamera(id, 0);
        return x;
    }
    std::vector<std::vector<uint8_t>> blocks;
};

TEST_F(FixedSweep, TheLastBlendFrameSweepsWithTheEyeMask) {
    EXPECT_EQ(TargetXAfterBlend(kCameraMaskTarget), 10.0f);
    EXPECT_NEAR(TargetXAfterBlend(kCameraMaskEye), 3.8f, 1e-3f);
}

}  // namespace
