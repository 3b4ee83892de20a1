/*
 * Calls the billiard table's geometry functions with small hand-worked inputs and compares the
 * results with constants or with values derived on the spot. The tests share no fixture or state,
 * so they can run in any order. Where a result has a defining property, such as a tangent's right
 * angle or a view line through its point, the test checks that property instead of repeating the
 * formula.
 */
#include "src/minigame/05Billiard/billiard_table_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace mng_billiard;

TEST(BilliardTableGeometry, CornerJawAimUsesTheShrunkRadiusScaled) {
    // Pocket 2, kind 1: base (1.304 - 0.0732, -0.657 + 0.0732), jaw yaw pi/2, radius 0.0587 scaled by 1.7.
    const BVec4 aim = GetPocketAimPoint(2, {0.0f, 0.769f, 0.0f}, 1);
    EXPECT_NEAR(aim.x, 1.304f - 0.0732f, 1e-5f);
    // Yaw pi/2 points towards negative z, so the scaled radius 1.7 * 0.0587 = 0.09979 comes off z
    // alone: -0.5838 becomes about -0.6836, while x stays at the base.
    EXPECT_NEAR(aim.z, -0.657f + 0.0732f - 1.7f * 0.0587f, 1e-5f);
    // A side pocket's centre aim lies r from its base towards the pocket.
    const BVec4 side = GetPocketAimPoint(1, {0.0f, 0.769f, 0.0f}, 0);
    EXPECT_NEAR(side.z, -0.708f - 0.07f, 1e-5f);
    // Four-ball aims at the rail sights, mirrored on the far side.
    const BVec4 sight = GetPocketAimPoint(3, {}, 2, true);
    EXPECT_NEAR(sight.x, -0.6836f, 1e-6f);
    EXPECT_NEAR(sight.z, 0.6877f, 1e-6f);
}

TEST(BilliardTableGeometry, SidePocketsCloseBehindTheirJaws) {
    for (int32_t corner : {0, 2, 3, 5}) EXPECT_TRUE(IsSidePocketOpen(corner, {1.2f, 0.769f, 0.6f}, 0));
    EXPECT_TRUE(IsSidePocketOpen(1, {0.0f, 0.769f, 0.0f}, 0)) << "straight in";
    // The ball is 0.2 to the side but only 0.098 in front of the pocket's base at z -0.708, a line
    // about 26 degrees off the rail.
    EXPECT_FALSE(IsSidePocketOpen(1, {0.2f, 0.769f, -0.61f}, 0)) << "close along the rail the jaw is in the way";
    EXPECT_TRUE(IsSidePocketOpen(1, {0.2f, 0.769f, -0.61f}, 0, true)) << "four-ball";
}

TEST(BilliardTableGeometry, MirrorsFollowThePathInOrderOrReversed) {
    const BVec4 p{0.3f, 0.769f, 0.1f, 0.0f};
    const BVec4 m = MirrorByPath(p, "ULD", 3);
    // U: z -> 2(-0.6130308) - z; L: x -> 2(-1.2640982) - x; D: z -> 2(0.6130308) - z.
    const float z1 = 2.0f * -0.6130308f - 0.1f;
    // L is the path's single x mirror, so its place among the letters does not affect x. U and D
    // both act on z, so their order decides the sign of the shift: z 0.1 becomes 2.5521 forwards
    // and -2.3521 reversed.
    EXPECT_NEAR(m.x, 2.0f * -1.2640982f - 0.3f, 1e-5f);
    EXPECT_NEAR(m.z, 2.0f * 0.6130308f - z1, 1e-5f);
    const BVec4 r = MirrorByPathReversed(p, "ULD", 3);
    const float z2 = 2.0f * 0.6130308f - 0.1f;
    EXPECT_NEAR(r.z, 2.0f * -0.6130308f - z2, 1e-5f);
    EXPECT_NEAR(MirrorByPath(p, "ULD", 1).x, 0.3f, 1e-7f) << "only the first letter";
    EXPECT_NEAR(MirrorByPath(p, "X", 1).x, 2.0f * 1.2640982f - 0.3f, 1e-5f) << "an unknown letter is R";
}

TEST(BilliardTableGeometry, CushionPathsAreOrderedByLengthAndAlternatePerAxis) {
    ASSERT_EQ(GetCushionPathCount(), 105u);
    // Running totals of 1, 4, 12, 28 and 60 paths. Once the first letter on each axis is chosen
    // the rest are forced, so length 3 has 6 mixed axis patterns * 4 + 2 single-axis patterns * 2
    // = 28.
    const uint32_t prefix[5] = {1, 5, 17, 45, 105};
    for (uint32_t len = 0; len <= 4; ++len) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < 105; ++i)
            if (std::strlen(GetCushionPath(i)) <= len) {
                EXPECT_LT(i, prefix[len]) << "a path of length " << len << " comes after longer ones";
                ++n;
            }
        EXPECT_EQ(n, prefix[len]) << len;
    }
    for (uint32_t i = 0; i < 105; ++i) {
        const std::string path = GetCushionPath(i);
        // Zero equals no letter, so the first cushion on each axis is free.
        char lastZ = 0, lastX = 0;
        for (char c : path) {
            char& last = (c == 'U' || c == 'D') ? lastZ : lastX;
            EXPECT_NE(last, c) << path;
            last = c;
        }
        for (uint32_t j = 0; j < i; ++j) EXPECT_NE(path, GetCushionPath(j));
    }
}

TEST(BilliardTableGeometry, PlacementAreasAndZones) {
    const BilliardRect k = GetPlacementArea(1, true);
    // The flag draws three sides in by 0.116 from the cushion lines the mirrors use: 1.2640982
    // becomes 1.1480982 and 0.6130308 becomes 0.4970308. The fourth side, maxX, stays where it is.
    EXPECT_NEAR(k.minX, -1.1480982f, 1e-6f);
    EXPECT_NEAR(k.minZ, -0.4970308f, 1e-6f);
    EXPECT_NEAR(k.maxX, -0.6820337f, 1e-6f);
    EXPECT_NEAR(k.maxZ, 0.4970308f, 1e-6f);
    const BilliardRect none = GetPlacementArea(5, true);
    EXPECT_EQ(none.maxX, 0.0f);
    EXPECT_TRUE(IsInPlacementArea({-0.6820337f, 0.769f, 0.6130308f}, 1)) << "bounds inclusive";
    EXPECT_FALSE(IsInPlacementArea({0.0f, 0.769f, 0.0f}, 1));
    // 255 means the point is in no corner zone; 0 is a real zone, so a caller must not test the
    // result for zero.
    EXPECT_EQ(GetCornerZone({0.0f, 0.74f, 0.0f}), 255);
    EXPECT_EQ(GetCornerZone({1.3060675f, 0.76f, 0.655f}), 2);
    EXPECT_EQ(GetCornerZone({-1.25f, 0.76f, -0.60f}), 0);
}

TEST(BilliardTableGeometry, YawsSpeedsAndRotation) {
    // Height is ignored, and a vector with no horizontal part gives yaw 0.
    EXPECT_EQ(GetYaw({0.0f, 5.0f, 0.0f}), 0.0f);
    EXPECT_NEAR(GetYaw({0.0f, 0.0f, -1.0f}), 3.14159265f / 2.0f, 1e-6f);
    const BVec4 r = RotateAroundY({1.0f, 0.0f, 0.0f}, 0.7f);
    const BVec4 d = Dir(0.7f);
    // Rotating the +x axis by an angle must give Dir of that angle, which ties both functions to
    // one turning sense.
    EXPECT_NEAR(r.x, d.x, 1e-6f);
    EXPECT_NEAR(r.z, d.z, 1e-6f);
    EXPECT_NEAR(GetStrokeSpeed(1, 1.0f), 0.1f, 1e-7f);
    EXPECT_NEAR(GetStrokePower(2, GetStrokeSpeed(2, 0.4f)), 0.4f, 1e-5f);
    int32_t limits[4];
    GetGuideLimits(limits, 1, true);
    EXPECT_EQ(limits[3], 135);
    GetGuideLimits(limits, 0, true);
    EXPECT_EQ(limits[3], 120);
}

TEST(BilliardTableGeometry, TangentsGhostBallsAndSegments) {
    BVec4 t[2];
    ASSERT_TRUE(GetTangentPoints(t, {-1.0f, 0.769f, 0.0f}, {0.0f, 0.769f, 0.0f}));
    for (const BVec4& p : t) {
        EXPECT_NEAR(Length3(p - BVec4{0.0f, 0.769f, 0.0f}), 0.058f, 1e-5f);
        // The line from `from` touches the circle: the radius is perpendicular to it.
        EXPECT_NEAR(Dot3(p - BVec4{0.0f, 0.769f, 0.0f}, p - BVec4{-1.0f, 0.769f, 0.0f}), 0.0f, 1e-4f);
    }
    EXPECT_FALSE(GetTangentPoints(t, {0.01f, 0.769f, 0.0f}, {0.0f, 0.769f, 0.0f})) << "from inside the circle";
    const BVec4 ghost = GetGhostBall({1.0f, 0.769f, 0.0f}, {0.5f, 0.769f, 0.0f});
    EXPECT_NEAR(ghost.x, 0.5f - 0.058f, 1e-6f);
    // The fourth component is the radius. The limit is the sum 0.01 + 0.02 = 0.03, and a distance
    // of just that still counts.
    EXPECT_TRUE(SegmentHitsBall(nullptr, {0.0f, 0.0f, 0.0f, 0.01f}, {1.0f, 0.0f, 0.0f}, {0.5f, 0.03f, 0.0f, 0.02f}));
    EXPECT_FALSE(SegmentHitsBall(nullptr, {0.0f, 0.0f, 0.0f, 0.01f}, {1.0f, 0.0f, 0.0f}, {0.5f, 0.031f, 0.0f, 0.02f}));
    EXPECT_TRUE(SegmentHitsBall(nullptr, {0.0f, 0.0f, 0.0f, 0.01f}, {1.0f, 0.0f, 0.0f}, {1.02f, 0.0f, 0.0f, 0.02f}))
        << "beyond the end the end point counts";
}

TEST(BilliardTableGeometry, LinesCrossUnlessParallelAndApart) {
    float ratio = 0.0f;
    BVec4 at;
    ASSERT_TRUE(IntersectLines2D(&ratio, &at, {0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(ratio, 0.5f);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    ASSERT_TRUE(IntersectSegments2D(&ratio, nullptr, {0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, -1.0f},
                                    {-1.0f, 0.0f, 1.0f}));
    // The call succeeds though x = -1 lies outside 0 to 2, so a caller that needs the crossing
    // within the first segment has to check the ratio.
    EXPECT_FLOAT_EQ(ratio, -0.5f) << "behind the first point";
    EXPECT_FALSE(IntersectLines2D(nullptr, nullptr, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
                                  {1.0f, 0.0f, 1.0f}));
    float xs[2], ys[2];
    EXPECT_EQ(IntersectLineCircle(xs, ys, -2.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f), 2);
    // The order of the two crossings is left open, hence the absolute value.
    EXPECT_NEAR(std::fabs(xs[0]), 1.0f, 1e-6f);
    // The second pair of numbers is a direction, so this line stays at height 2 and misses the
    // unit circle.
    EXPECT_EQ(IntersectLineCircle(xs, ys, -2.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f), 0);
    const BVec4 orbit = GetOrbitCameraPosition({0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    EXPECT_NEAR(std::fabs(orbit.x), 2.5f, 1e-5f);
}

}  // namespace

namespace {

using namespace mng_billiard;

// A view from angles stands at its distance from the point and looks through it down to the floor plane.
TEST(BilliardTableGeometry, AViewFromAnglesLooksThroughThePointToTheFloor) {
    BilliardCameraRecord view;
    const BVec4 at{0.2f, 0.74f, -0.1f, 0.0f};
    MakeViewFromAngles(view, at, 2.0f, 0.5f, 0.3f, 0.1f);
    EXPECT_NEAR(Length3(view.eye - at), 2.0f, 1e-5f);
    EXPECT_NEAR(view.eye.y, 0.74f + 2.0f * std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(GetYaw(view.eye - at), 0.4f, 1e-5f) << "heading yaw + turn";
    EXPECT_NEAR(view.lookAt.y, 0.0f, 1e-5f);
    // The cross product of two unit vectors vanishes when they are parallel, so eye, point and
    // look-at share one line.
    EXPECT_NEAR(Length3(Cross3(Unit(view.lookAt - view.eye), Unit(at - view.eye))), 0.0f, 1e-4f) << "through the point";
    EXPECT_FLOAT_EQ(view.up[1], 1.0f);
    EXPECT_NEAR(view.fov, 0.7853982f, 1e-6f);
    // Level with the point the line never reaches the floor: the view looks at the point.
    MakeViewFromAngles(view, at, 2.0f, 0.0f, 0.3f, 0.0f);
    EXPECT_NEAR(Length3(view.lookAt - at), 0.0f, 1e-6f);
}

}  // namespace
