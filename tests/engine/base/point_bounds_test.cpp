/*
 * Checks bounding spheres, axis-aligned boxes and oriented boxes computed from point lists, and
 * the 3x3 symmetric eigen solver. Results come back in SSE vectors: a centre with a radius in its
 * fourth lane, then half extents and, for an oriented box, a rotation quaternion. The helpers
 * unpack the lanes and compare them within a tolerance. The oriented box tests build corners from
 * known sizes and angles, then turn them back with the returned quaternion to see whether they
 * meet the box. Return codes are checked too, since they tell which path or which box was taken.
 */
#include "engine/base/point_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Four floats in a row, because lanes stores a whole vector starting at x.
struct V4 {
    float x, y, z, w;
};

V4 lanes(__m128 v) {
    V4 out;
    // The unaligned store is needed because V4 promises no more than float alignment.
    _mm_storeu_ps(&out.x, v);
    return out;
}

void expect_vec(__m128 got, float x, float y, float z, float w, float eps = 1e-6f) {
    const V4 v = lanes(got);
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
    EXPECT_NEAR(v.w, w, eps);
}

TEST(PointBounds, TwoPointsAlignedAndUnaligned) {
    // The 99 in each fourth float is padding that must not reach the results: the points are
    // (0,0,0) and (2,0,0), giving centre 1 and radius 1.
    alignas(16) const float aligned[8] = {0, 0, 0, 99, 2, 0, 0, 99};
    __m128 sphere, box[2];
    EXPECT_EQ(vqd::bounds_from_points(&sphere, box, aligned, 2, 16), 0);
    expect_vec(sphere, 1, 0, 0, 1);
    // The fourth lane of box[0] is the radius of the sphere around the box corners, and box[1]
    // holds the half extents.
    expect_vec(box[0], 1, 0, 0, 1);
    expect_vec(box[1], 1, 0, 0, 0);

    const float packed[6] = {0, 0, 0, 2, 0, 0};
    // A stride of 12 bytes cannot keep each point aligned, so the float-by-float path is taken and
    // reported as 1.
    EXPECT_EQ(vqd::bounds_from_points(&sphere, box, packed, 2, 12), 1);
    expect_vec(sphere, 1, 0, 0, 1);
    // An aligned stride from an unaligned start is read float by float as well.
    alignas(16) float shifted[9] = {0, 0, 0, 0, 0, 0, 0, 2, 0};
    // The points start 4 bytes past a 16-byte boundary and are (0,0,0) and (0,0,2). Just the path
    // taken is checked.
    EXPECT_EQ(vqd::bounds_from_points(&sphere, box, shifted + 1, 2, 16), 1);
}

// The failure code does not mean untouched outputs: one point gives a sphere of radius 0 around
// it, and no points give zeros.
TEST(PointBounds, FewerThanTwoPointsFail) {
    const float one[3] = {3, 4, 5};
    __m128 sphere, box[2];
    EXPECT_EQ(vqd::bounds_from_points(&sphere, box, one, 1, 12), vqd::kBoundsFail);
    expect_vec(sphere, 3, 4, 5, 0);
    expect_vec(box[0], 3, 4, 5, 0);
    expect_vec(box[1], 0, 0, 0, 0);
    // With a count of 0 the null pointer is accepted.
    EXPECT_EQ(vqd::bounds_from_points(&sphere, box, nullptr, 0, 12), vqd::kBoundsFail);
    expect_vec(sphere, 0, 0, 0, 0);

    __m128 obb[3];
    EXPECT_EQ(vqd::obb_from_points(obb, one, 1, 12), vqd::kBoundsFail);
    expect_vec(obb[0], 3, 4, 5, 0);
    expect_vec(obb[1], 0, 0, 0, 0);
    // The quaternion (0,0,0,1) is no rotation, so the failed box still has a usable orientation.
    expect_vec(obb[2], 0, 0, 0, 1);
}

TEST(PointBounds, CubeCornersGiveTheBoxCentredSphere) {
    std::vector<float> pts;
    // Steps of two visit -1 and 1, giving the eight corners, each at distance sqrt(3) from the
    // origin.
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            for (int z = -1; z <= 1; z += 2) pts.insert(pts.end(), {float(x), float(y), float(z)});
    __m128 sphere, box[2];
    EXPECT_EQ(vqd::bounds_from_points(&sphere, box, pts.data(), 8, 12), 1);
    expect_vec(sphere, 0, 0, 0, std::sqrt(3.0f));
    expect_vec(box[0], 0, 0, 0, std::sqrt(3.0f));
    expect_vec(box[1], 1, 1, 1, 0);
}

TEST(PointBounds, GrownSphereHoldsEveryPoint) {
    const float pts[] = {-1, 0, 0, 1, 0, 0, 0.9f, 0.9f, 0, -3, 2, 1, 0.5f, -2, 4, 2, 2, 2};
    __m128 sphere, box[2];
    vqd::bounds_from_points(&sphere, box, pts, 6, 12);
    const V4 s = lanes(sphere);
    for (int i = 0; i < 6; ++i) {
        const float dx = pts[3 * i] - s.x, dy = pts[3 * i + 1] - s.y, dz = pts[3 * i + 2] - s.z;
        // The relative slack absorbs float rounding, as a point may lie right on the sphere.
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), s.w * 1.00001f) << i;
    }
    const V4 b = lanes(box[0]);
    EXPECT_LE(s.w, b.w * 1.00001f);  // never larger than the sphere around the box corners
}

TEST(PointBounds, EigenSolverFailsOnAZeroMatrix) {
    const __m128 zero[3] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    // Filled with 7 so that the unit axes checked below must have been written, even though the
    // call returns 0.
    __m128 axes[3] = {_mm_set1_ps(7), _mm_set1_ps(7), _mm_set1_ps(7)};
    EXPECT_EQ(vqd::eigen_symmetric3(zero, axes, _mm_set1_ps(0.0001f)), 0);
    expect_vec(axes[0], 1, 0, 0, 0);
    expect_vec(axes[1], 0, 1, 0, 0);
    expect_vec(axes[2], 0, 0, 1, 0);
}

TEST(PointBounds, EigenSolverFindsRotatedAxesInOrder) {
    // M = sum of l_i u_i u_i^T for an orthonormal frame u and eigenvalues 5, 2, 0.5.
    const float c = std::cos(0.4f), s = std::sin(0.4f);
    // The rows are a frame turned by 0.4 radians about z; they stay perpendicular and of unit
    // length, so they are the eigenvectors of M.
    const float u[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    const float l[3] = {5, 2, 0.5f};
    float m[3][3] = {};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] += l[k] * u[k][i] * u[k][j];
    const __m128 rows[3] = {_mm_setr_ps(m[0][0], m[0][1], m[0][2], 0), _mm_setr_ps(m[1][0], m[1][1], m[1][2], 0),
                            _mm_setr_ps(m[2][0], m[2][1], m[2][2], 0)};
    __m128 axes[3];
    ASSERT_EQ(vqd::eigen_symmetric3(rows, axes, _mm_set1_ps(1e-5f)), 1);
    for (int k = 0; k < 3; ++k) {
        const V4 a = lanes(axes[k]);
        // An eigenvector may come out with either sign, so the absolute dot product is compared
        // with 1. Using the same index for both also checks the order, largest eigenvalue first.
        EXPECT_NEAR(std::fabs(a.x * u[k][0] + a.y * u[k][1] + a.z * u[k][2]), 1.0f, 1e-3f) << k;
        EXPECT_EQ(a.w, 0.0f);
    }
}

TEST(PointBounds, EigenSolverCompletesARankTwoMatrixByCrossProduct) {
    // The eigenvalues are 2, 1 and 0. The third axis has to be perpendicular to x and y, which
    // leaves z with either sign.
    const __m128 rows[3] = {_mm_setr_ps(2, 0, 0, 0), _mm_setr_ps(0, 1, 0, 0), _mm_setzero_ps()};
    __m128 axes[3];
    ASSERT_EQ(vqd::eigen_symmetric3(rows, axes, _mm_set1_ps(1e-5f)), 1);
    const V4 a2 = lanes(axes[2]);
    EXPECT_NEAR(std::fabs(a2.z), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(lanes(axes[0]).x), 1.0f, 1e-4f);
}

// Rotates v by the unit quaternion q.
V4 rotate(V4 q, V4 v) {
    // t is twice the cross product of q and v, and the result is v + w * t + q x t. This short
    // form holds for unit quaternions.
    const float tx = 2 * (q.y * v.z - q.z * v.y), ty = 2 * (q.z * v.x - q.x * v.z), tz = 2 * (q.x * v.y - q.y * v.x);
    return {v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
            v.z + q.w * tz + (q.x * ty - q.y * tx), 0};
}

TEST(PointBounds, OrientedBoxFitsARotatedBox) {
    const float hx = 2, hy = 1, hz = 0.5f;
    const float a = 0.5f, b = 0.35f;  // about z, then about x
    std::vector<float> pts;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the signs, so 0 to 7 covers each corner once.
        float x = (i & 1 ? hx : -hx), y = (i & 2 ? hy : -hy), z = (i & 4 ? hz : -hz);
        const float x1 = x * std::cos(a) - y * std::sin(a), y1 = x * std::sin(a) + y * std::cos(a);
        const float y2 = y1 * std::cos(b) - z * std::sin(b), z2 = y1 * std::sin(b) + z * std::cos(b);
        // The shift comes after the turns, so the box centre must come back as (5, -3, 2).
        pts.insert(pts.end(), {x1 + 5, y2 - 3, z2 + 2});
    }
    __m128 box[3];
    ASSERT_EQ(vqd::obb_from_points(box, pts.data(), 8, 12), 0);
    const V4 centre = lanes(box[0]), half = lanes(box[1]), q = lanes(box[2]);
    EXPECT_NEAR(centre.x, 5, 1e-4f);
    EXPECT_NEAR(centre.y, -3, 1e-4f);
    EXPECT_NEAR(centre.z, 2, 1e-4f);
    // The three sizes differ and fall from x to z, which matches the order of the principal axes
    // and fixes which half extent belongs to which axis.
    EXPECT_NEAR(half.x, hx, 1e-3f);
    EXPECT_NEAR(half.y, hy, 1e-3f);
    EXPECT_NEAR(half.z, hz, 1e-3f);
    // The radius reaches from the centre to a corner: sqrt(4 + 1 + 0.25), about 2.29.
    EXPECT_NEAR(centre.w, std::sqrt(hx * hx + hy * hy + hz * hz), 1e-3f);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    // Every corner lies on the box: rotate the offsets back into the box frame.
    const V4 inverse{-q.x, -q.y, -q.z, q.w};
    for (int i = 0; i < 8; ++i) {
        // The centre is subtracted before turning back, the reverse of how the corners were built.
        // For a unit quaternion, negating x, y and z gives the inverse rotation.
        const V4 local = rotate(inverse, {pts[3 * i] - centre.x, pts[3 * i + 1] - centre.y, pts[3 * i + 2] - centre.z, 0});
        EXPECT_LE(std::fabs(local.x), hx + 1e-3f);
        EXPECT_LE(std::fabs(local.y), hy + 1e-3f);
        EXPECT_LE(std::fabs(local.z), hz + 1e-3f);
    }
}

// Whatever the orientation, the frame is right-handed: the rotation it gives carries every corner onto
// the box, which a mirrored frame could not.
TEST(PointBounds, OrientedBoxFrameIsRightHandedForManyRotations) {
    const float hx = 3, hy = 1.5f, hz = 0.5f;
    // Pairs of turns about z and then x, several beyond a quarter turn and some negative, so the
    // axes come out with varied signs.
    const float angles[][2] = {{0.5f, 0.35f}, {2.0f, 0.7f}, {-0.8f, 1.2f}, {2.6f, -0.4f}, {1.1f, 2.5f}, {-2.2f, -1.9f}};
    for (const auto& ab : angles) {
        SCOPED_TRACE(testing::Message() << ab[0] << ", " << ab[1]);
        std::vector<float> pts;
        for (int i = 0; i < 8; ++i) {
            float x = (i & 1 ? hx : -hx), y = (i & 2 ? hy : -hy), z = (i & 4 ? hz : -hz);
            const float x1 = x * std::cos(ab[0]) - y * std::sin(ab[0]), y1 = x * std::sin(ab[0]) + y * std::cos(ab[0]);
            const float y2 = y1 * std::cos(ab[1]) - z * std::sin(ab[1]), z2 = y1 * std::sin(ab[1]) + z * std::cos(ab[1]);
            pts.insert(pts.end(), {x1, y2, z2});
        }
        __m128 box[3];
        ASSERT_EQ(vqd::obb_from_points(box, pts.data(), 8, 12), 0);
        const V4 centre = lanes(box[0]), half = lanes(box[1]), q = lanes(box[2]);
        const V4 inverse{-q.x, -q.y, -q.z, q.w};
        for (int i = 0; i < 8; ++i) {
            const V4 local = rotate(inverse, {pts[3 * i] - centre.x, pts[3 * i + 1] - centre.y, pts[3 * i + 2] - centre.z, 0});
            // A distance equal to the half extent on each axis puts the point on a corner, a
            // stronger check than lying inside. The box's own extents are used, so the result does
            // not depend on the order of the axes.
            EXPECT_NEAR(std::fabs(local.x), half.x, 1e-3f) << i;
            EXPECT_NEAR(std::fabs(local.y), half.y, 1e-3f) << i;
            EXPECT_NEAR(std::fabs(local.z), half.z, 1e-3f) << i;
        }
    }
}

TEST(PointBounds, FlatPointsChooseByHalfDiagonals) {
    // A square's corners plus points along a line at 30 degrees: the principal frame is turned and its
    // box is larger, so the axis-aligned box wins.
    std::vector<float> square = {1, 1, 0, 1, -1, 0, -1, 1, 0, -1, -1, 0};
    const float c = std::cos(0.5236f), s = std::sin(0.5236f);
    // The square alone favours no direction, so these points decide the principal axis. They lie
    // inside the square and do not enlarge the aligned box.
    for (float t : {-0.9f, -0.5f, 0.5f, 0.9f}) square.insert(square.end(), {t * c, t * s, 0});
    __m128 box[3];
    // In a frame turned by 30 degrees the square needs half extents of about 1.37, a half diagonal
    // of 1.93 against 1.41 for the aligned box. The return value 1 reports that the aligned box
    // was taken.
    EXPECT_EQ(vqd::obb_from_points(box, square.data(), 8, 12), 1);
    expect_vec(box[0], 0, 0, 0, std::sqrt(2.0f), 1e-5f);
    expect_vec(box[1], 1, 1, 0, 0, 1e-5f);
    expect_vec(box[2], 0, 0, 0, 1);

    // A long rectangle turned 30 degrees in the plane keeps its own frame.
    std::vector<float> turned;
    for (float x : {-2.0f, 2.0f})
        for (float y : {-0.5f, 0.5f}) turned.insert(turned.end(), {x * c - y * s, x * s + y * c, 0});
    // Here the turned box has the shorter half diagonal, about 2.06 against 2.45 for the aligned
    // one, so 0 is returned.
    EXPECT_EQ(vqd::obb_from_points(box, turned.data(), 4, 12), 0);
    const V4 half = lanes(box[1]);
    EXPECT_NEAR(half.x, 2, 1e-3f);
    EXPECT_NEAR(half.y, 0.5f, 1e-3f);
    // The points lie in one plane, so the box has no thickness along its third axis.
    EXPECT_NEAR(half.z, 0, 1e-3f);
}

}  // namespace
