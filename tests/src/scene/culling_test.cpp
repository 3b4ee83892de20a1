#include "src/scene/culling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kFov90 = 0x4000;  // a quarter turn: tan(45 deg) = 1

CCullingFOV Volume(float aspect = 1.0f) {
    CCullingFOV v;
    v.SetPerspective(kFov90, 1.0f, 100.0f, aspect);
    return v;
}

TEST(CullingFOV, PlanesFollowTheFieldOfViewAndAspect) {
    CCullingFOV v = Volume(2.0f);
    const float l = std::sqrt(1.0f + 4.0f);  // t * aspect = 2
    EXPECT_NEAR(v.m_planes[0][0], 1.0f / l, 1e-5f);
    EXPECT_NEAR(v.m_planes[0][2], 2.0f / l, 1e-5f);
    EXPECT_NEAR(v.m_planes[1][0], -1.0f / l, 1e-5f);
    EXPECT_NEAR(v.m_planes[2][1], -1.0f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(v.m_planes[3][1], 1.0f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(v.m_planeZ[3], 1.0f / std::sqrt(2.0f), 1e-5f);
    EXPECT_EQ(v.m_nearDepth[2], -1.0f);
    EXPECT_EQ(v.m_farDepth[1], -100.0f);
}

struct SphereCase {
    float c[3];
    float r;
    int32_t want;
};
TEST(CullingFOV, SphereBoundariesAreInclusive) {
    const CCullingFOV v = Volume();
    const float sideOut = 10.0f / std::sqrt(2.0f);  // distance of (20, 0, -10) from the right plane
    const SphereCase cases[] = {
        {{0, 0, -10}, 1, 1},
        {{0, 0, 0}, 1, 1},          // farthest point exactly on the near plane
        {{0, 0, 0.001f}, 1, 0},     // moved closer to the eye
        {{0, 0, -101}, 1, 1},       // touches the far plane
        {{0, 0, -101.5f}, 1, 0},
        {{20, 0, -10}, sideOut, 1}, // outside the right plane at exactly its radius
        {{20, 0, -10}, sideOut - 0.01f, 0},
    };
    for (const SphereCase& c : cases) {
        float depth = 0;
        EXPECT_EQ(v.IsViewSphereVisible(&depth, c.c, c.r), c.want) << c.c[0] << " " << c.c[2] << " r " << c.r;
        EXPECT_EQ(depth, c.c[2]) << "depth is the centre's view z, written also when culled";
    }
}

TEST(CullingFOV, BoxDepthBoundariesAreInclusive) {
    const CCullingFOV v = Volume();
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float half[4] = {1, 1, 1, 0};
    struct Case {
        float z;
        int32_t want;
    };
    const Case cases[] = {
        {-10, 1},
        {0, 1},          // farthest face exactly on the near plane
        {0.001f, 0},     // moved closer to the eye
        {-101, 1},       // nearest face on the far plane
        {-101.5f, 0},    // wholly beyond it
    };
    for (const Case& c : cases) {
        const float centre[4] = {0, 0, c.z, 1};
        EXPECT_EQ(v.IsAabbVisible(nullptr, centre, half, identity), c.want) << "z " << c.z;
    }
}

TEST(CullingFOV, NearOverrideNestsOnceAndRestoreWithoutOverrideDoesNothing) {
    CCullingFOV v = Volume();
    v.RestoreNear();
    EXPECT_EQ(v.m_nearDepth[0], -1.0f);
    v.SetNearOverride(-5.0f);
    v.SetNearOverride(-7.0f);
    EXPECT_EQ(v.m_nearDepth[3], -7.0f);
    const float c[3] = {0, 0, -3};
    EXPECT_EQ(v.IsViewPointVisible(nullptr, c), 0);
    v.RestoreNear();
    EXPECT_EQ(v.m_nearDepth[0], -1.0f);
    EXPECT_EQ(v.m_nearOverridden, 0);
    EXPECT_EQ(v.IsViewPointVisible(nullptr, c), 1);
}

TEST(CullingFOV, BoxFormsAgreeThroughViewAndModelMatrices) {
    const CCullingFOV v = Volume();
    // The camera stands at z = 20 looking along -z: the view moves the world by -20 in z.
    const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -20, 1}};
    const float model[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {30, 0, 0, 1}};  // turned, moved to x = 30
    const float centre[4] = {0, 0, 0, 1}, half[4] = {1, 1, 12, 0};
    float depth = 0;
    EXPECT_EQ(v.IsAabbVisible(&depth, centre, half, view), 1) << "at the origin it is in view";
    EXPECT_EQ(depth, -20.0f);
    // Moved to x = 30 (20 in front), its centre is outside the right plane (x <= -z); turned so that its long
    // axis (12) points along x it reaches back to x = 18 and into view.
    EXPECT_EQ(v.IsOrientedBoxVisible(&depth, centre, half, model, view), 1);
    const float shortHalf[4] = {1, 1, 5, 0};
    EXPECT_EQ(v.IsOrientedBoxVisible(&depth, centre, shortHalf, model, view), 0) << "x = 25..35 is outside";
    // The same box by quaternion: a quarter turn about y.
    const float s = std::sqrt(0.5f);
    const float quatBox[3][4] = {{30, 0, 0, 1}, {1, 1, 12, 0}, {0, s, 0, s}};
    EXPECT_EQ(v.IsQuatBoxVisible(&depth, quatBox, view), 1);
    const float quatShort[3][4] = {{30, 0, 0, 1}, {1, 1, 5, 0}, {0, s, 0, s}};
    EXPECT_EQ(v.IsQuatBoxVisible(&depth, quatShort, view), 0);
}

TEST(CullingFOV, WideAngleUsesTheTableMirror) {
    CCullingFOV v;
    v.SetPerspective(7281, 1.0f, 10000.0f, 16.0f / 9.0f);  // 40 degrees
    const float t = std::tan(20.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(v.m_planeZ[3] / v.m_planeY[3], t, 1e-3f);
}

}  // namespace
