#include "src/minigame/05Billiard/billiard_view_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mng_billiard;

TEST(BilliardViewFit, TangentPointsTouchTheCircle) {
    struct Case {
        BVec4 p;
        int32_t count;
    };
    const Case cases[] = {
        {{3.0f, 4.0f, 0, 0}, 2},    // on the circle: its own point twice
        {{5.0f, 0.0f, 0, 0}, 2},    // on the circle along an axis
        {{1.0f, 1.0f, 0, 0}, 0},    // inside
        {{0.0f, 0.0f, 0, 0}, 0},    // at the centre
        {{10.0f, 7.0f, 0, 0}, 2},   // outside
        {{0.0f, -9.0f, 0, 0}, 2},   // outside, on the vertical axis
    };
    for (const Case& c : cases) {
        BVec4 out[2];
        const int32_t n = TangentPoints2D(out, c.p, {}, 5.0f);
        ASSERT_EQ(n, c.count) << c.p.x << "," << c.p.y;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 5.0f, 1e-3f);
            EXPECT_NEAR(out[i].x * c.p.x + out[i].y * c.p.y, 25.0f, 1e-2f) << "the line through P touches";
        }
    }
    BVec4 twice[2];
    ASSERT_EQ(TangentPoints2D(twice, {3.0f, 4.0f, 0, 0}, {}, 5.0f), 2);
    EXPECT_NEAR(twice[0].x, 3.0f, 1e-4f);
    EXPECT_NEAR(twice[1].x, 3.0f, 1e-4f);
    // The table-plane form works on (x, z) about a shifted centre and answers offsets (u, 0, v).
    BVec4 xz[2];
    ASSERT_EQ(TangentPointsXZ(xz, {1.0f, 9.0f, 0.2f, 0}, {0.5f, 0.0f, 0.2f, 0}, 0.058f), 2);
    for (const BVec4& t : xz) {
        EXPECT_EQ(t.y, 0.0f);
        EXPECT_NEAR(t.x * 0.5f, 0.058f * 0.058f, 1e-6f);
    }
}

TEST(BilliardViewFit, SilhouetteOfABallAhead) {
    const BVec4 eye{0.0f, 0.0f, 0.0f, 0.0f};
    const BVec4 ball{2.0f, 0.0f, 0.0f, 0.5f};
    BVec4 points[4];
    ASSERT_EQ(SphereSilhouettePoints(points, ball, eye, ball), 4);
    for (const BVec4& p : points) {
        const BVec4 d = p - BVec4{2.0f, 0.0f, 0.0f, 0.0f};
        EXPECT_NEAR(Length3(d), 0.5f, 1e-4f) << "on the ball";
        EXPECT_NEAR(Dot3(d, p - eye), 0.0f, 1e-4f) << "the sight line touches";
    }
    // The first two lie in the horizontal plane, the last two in the vertical one.
    EXPECT_NEAR(points[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(points[2].z, 0.0f, 1e-5f);
    EXPECT_EQ(SphereSilhouettePoints(points, ball, ball, ball), 0) << "eye at the target";
}

TEST(BilliardViewFit, FitViewAngleOfOneBallIsTwiceItsSilhouetteAngle) {
    const BVec4 eye{0.0f, 1.0f, 0.0f, 0.0f};
    const BVec4 ball{3.0f, 1.0f, 0.0f, 0.029f};
    const float expected = 2.0f * std::asin(0.029f / 3.0f);
    EXPECT_NEAR(FitViewAngle(&ball, 1, eye, ball, {}), expected, 1e-4f);
    // Margins narrow the usable picture, so the angle grows.
    EXPECT_GT(FitViewAngle(&ball, 1, eye, ball, {120, 135, 120, 120}), expected);
    EXPECT_EQ(FitViewAngle(nullptr, 0, eye, ball, {}), 0.0f);
    // A radius-0 sphere is its centre.
    const BVec4 point{3.0f, 1.3f, 0.0f, 0.0f};
    EXPECT_NEAR(FitViewAngle(&point, 1, eye, {3.0f, 1.0f, 0.0f, 0.0f}, {}), 2.0f * std::atan(0.1f), 1e-4f);
    EXPECT_NEAR(FitViewAngleForPoints(&point, 1, eye, {3.0f, 1.0f, 0.0f, 0.0f}, {}), 2.0f * std::atan(0.1f), 1e-4f);
}

TEST(BilliardViewFit, FitViewDistanceMovesTheEyeAlongItsAxis) {
    const BVec4 eye{-5.0f, 0.0f, 0.0f, 0.0f};
    const BVec4 target{0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(FitViewDistance(nullptr, 0, eye, target, 0.7f, {}).x, eye.x) << "empty list";
    // Spheres around the eye have no outline to fit: the eye goes the full 9999 along its axis.
    const BVec4 around[2] = {{-5.0f, 0.0f, 0.0f, 1.0f}, {-5.2f, 0.1f, 0.0f, 0.5f}};
    const BVec4 far = FitViewDistance(around, 2, eye, target, 0.7f, {});
    EXPECT_NEAR(far.x, eye.x + 9999.0f, 1e-2f);
    EXPECT_EQ(far.y, 0.0f);
    EXPECT_EQ(far.z, 0.0f);
    // A ball off to the side: the eye moves forward until the ball's outline reaches the picture edge; the
    // ball's outline then fills exactly the vertical half-angle or the horizontal one.
    const BVec4 ball{0.0f, 0.5f, 0.0f, 0.029f};
    const BVec4 moved = FitViewDistance(&ball, 1, eye, target, 0.7f, {});
    EXPECT_EQ(moved.y, 0.0f);
    EXPECT_EQ(moved.z, 0.0f);
    EXPECT_GT(moved.x, eye.x);
    EXPECT_LT(moved.x, 0.0f);
    const float fitted = FitViewAngle(&ball, 1, moved, target, {});
    EXPECT_NEAR(fitted, 0.7f, 2e-3f) << "after the move the ball sits on the edge";
}

TEST(BilliardViewFit, DistanceClamps) {
    const BVec4 c{1.0f, 0.0f, 0.0f, 0.0f};
    const BVec4 near{1.5f, 0.0f, 0.0f, 0.0f};
    EXPECT_NEAR(ClampMinDistance(near, c, 2.0f).x, 3.0f, 1e-6f);
    EXPECT_NEAR(ClampMinDistance(near, c, 0.2f).x, 1.5f, 1e-6f);
    EXPECT_NEAR(ClampMaxDistance(near, c, 0.2f).x, 1.2f, 1e-6f);
    EXPECT_NEAR(ClampDistance({1.0f, 0.0f, 9.0f, 0.0f}, c, 1.0f, 4.0f).z, 4.0f, 1e-6f);
}

}  // namespace
