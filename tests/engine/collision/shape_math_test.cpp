/*
 * Checks the vector, segment, polygon and rotation helpers on hand-worked values, then compares
 * the oriented-box routines with their axis-aligned counterparts on generated shapes. The
 * comparison relies on an oriented box with the identity rotation being the same solid as the
 * axis-aligned box, so each pair of routines must agree. A small deterministic generator supplies
 * the shapes, and counters at the end make sure that hits really occurred.
 */
#include "engine/collision/shape_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/collision/box_overlap.h"
#include "engine/collision/ray_aabb.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_cast.h"
#include "engine/collision/sphere_sweep.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::kQuarterTurn;
using ctt::v3;

TEST(ShapeMath, SafeNormalizeScalesToUnitAndZeroStaysZero) {
    EXPECT_VEC_NEAR(ct::safe_normalize(v3(3, 0, 4)), 0.6f, 0.0f, 0.8f, 1e-6f);
    // Zero length has no direction, so the result must be exactly zero in every component rather
    // than NaN from a division by zero.
    const ct::vec4 zero = ct::safe_normalize(v3(0, 0, 0));
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    EXPECT_EQ(zero.w, 0.0f);
    // A vector whose squared length underflows to zero is treated as zero too.
    const ct::vec4 tiny = ct::safe_normalize(v3(1e-30f, 0, 0));
    EXPECT_EQ(tiny.x, 0.0f);
}

TEST(ShapeMath, RefinedReciprocalRootIsExactEnoughAndTheSameOnEveryMachine) {
    // The estimate is computed in software, so the bits are fixed: exact powers of four stay exact.
    EXPECT_EQ(ct::refined_rsqrt(4.0f), 0.5f);
    EXPECT_EQ(ct::refined_rsqrt(0.25f), 2.0f);
    EXPECT_EQ(ct::refined_rsqrt(65536.0f), 1.0f / 256.0f);
    for (float x : {1e-12f, 0.003f, 0.7f, 2.0f, 3.0f, 1234.5f, 9.9e20f}) {
        const float want = static_cast<float>(1.0 / std::sqrt(static_cast<double>(x)));
        // The tolerance is relative because the results span many magnitudes: about 1e6 for 1e-12
        // but about 3.2e-11 for 9.9e20. No single absolute bound would suit both.
        EXPECT_NEAR(ct::refined_rsqrt(x), want, want * 3e-7f) << x;
    }
    // An all-ones exponent means infinity or NaN in an IEEE float. Zero and negative inputs must
    // give one of these, and either is accepted.
    EXPECT_TRUE(ct::exponent_all_set(ct::refined_rsqrt(0.0f)));
    EXPECT_TRUE(ct::exponent_all_set(ct::refined_rsqrt(-1.0f)));
}

TEST(ShapeMath, SegmentOfTwoPoints) {
    // The w of 9 in both points must not survive: start.w becomes the radius, 0.5, and end.w the
    // length, 7 - 3 = 4.
    const ct::segment s = ct::make_segment(v3(1, 2, 3, 9), v3(1, 2, 7, 9), 0.5f);
    EXPECT_EQ(s.start.w, 0.5f);
    EXPECT_VEC_NEAR(s.direction, 0.0f, 0.0f, 1.0f, 1e-6f);
    EXPECT_EQ(s.end.w, 4.0f);
    // Two equal points are a valid segment with zero direction and zero length.
    const ct::segment point = ct::make_segment(v3(1, 2, 3), v3(1, 2, 3), 0.0f);
    EXPECT_EQ(point.direction.x, 0.0f);
    EXPECT_EQ(point.direction.y, 0.0f);
    EXPECT_EQ(point.direction.z, 0.0f);
    EXPECT_EQ(point.end.w, 0.0f);
}

TEST(ShapeMath, ClosestPointOfSegmentClampsToItsEnds) {
    const ct::segment s = ct::make_segment(v3(0, 0, 0), v3(2, 0, 0), 0.0f);
    EXPECT_VEC_NEAR(ct::closest_point_segment(v3(1, 5, 0), s), 1.0f, 0.0f, 0.0f, 1e-6f);
    // The projection falls at -3 along the segment and is clamped to 0; in the next check it falls
    // at 7 and is clamped to the length, 2.
    EXPECT_VEC_NEAR(ct::closest_point_segment(v3(-3, 1, 0), s), 0.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(ct::closest_point_segment(v3(7, 0, 1), s), 2.0f, 0.0f, 0.0f, 1e-6f);
}

TEST(ShapeMath, PointInPolygonIsStrictAndIgnoresWinding) {
    const ct::quadrangle ccw = ctt::square_z(0, 0, 1);
    // The same unit square with its corners in clockwise order but the normal still +z. It needs
    // quad_n, since quad would derive -z from this order.
    const ct::quadrangle cw = ctt::quad_n(v3(0, 0, 1), v3(0, 0, 0), v3(0, 1, 0), v3(1, 1, 0), v3(1, 0, 0));
    struct Case {
        const char* what;
        ct::vec4 point;
        bool inside;
    };
    const Case cases[] = {
        {"centre", v3(0.5f, 0.5f, 0), true},
        {"near a corner inside", v3(0.01f, 0.99f, 0), true},
        {"on an edge", v3(0.5f, 0, 0), false},
        {"on the last edge", v3(0, 0.5f, 0), false},
        {"at a corner", v3(1, 1, 0), false},
        {"outside", v3(1.5f, 0.5f, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ct::point_in_polygon(c.point, ccw), c.inside) << c.what;
        EXPECT_EQ(ct::point_in_polygon(c.point, cw), c.inside) << c.what << " (clockwise)";
    }
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(2, 0, 0), v3(0, 2, 0));
    EXPECT_TRUE(ct::point_in_polygon(v3(0.5f, 0.5f, 0), t));
    EXPECT_FALSE(ct::point_in_polygon(v3(1, 1, 0), t));  // on the hypotenuse
    // A zero-length edge makes a polygon that contains no point.
    const ct::quadrangle degenerate =
        ctt::quad_n(v3(0, 0, 1), v3(0, 0, 0), v3(1, 0, 0), v3(1, 0, 0), v3(0, 1, 0));
    // The point is within the triangle (0, 0), (1, 0), (0, 1) that the distinct corners outline,
    // as 0.3 + 0.3 < 1, so only the repeated corner makes the answer false. quad_n supplies the
    // normal because the first two edges have a zero cross product, which cannot be normalised.
    EXPECT_FALSE(ct::point_in_polygon(v3(0.3f, 0.3f, 0), degenerate));
}

TEST(ShapeMath, RotationOfAQuaternionTurnsBoxAxes) {
    const ct::rotation3 r = ct::rotation_from_quat(ctt::quat_axis_angle(v3(0, 0, 1), kQuarterTurn));
    EXPECT_VEC_NEAR(ct::rotate(r, v3(1, 0, 0)), 0.0f, 1.0f, 0.0f, 1e-6f);
    EXPECT_VEC_NEAR(ct::unrotate(r, v3(0, 1, 0)), 1.0f, 0.0f, 0.0f, 1e-6f);
    const ct::vec4 c = v3(5, 5, 5);
    // Going into the box frame and back must return the same point, which fails if the two
    // disagree on the order of shift and turn.
    EXPECT_VEC_NEAR(ct::from_frame(r, c, ct::to_frame(r, c, v3(1, 2, 3))), 1.0f, 2.0f, 3.0f, 1e-5f);
}

// A fixed sequence of numbers in [lo, hi), the same on every run.
struct Sequence {
    uint32_t state = 12345;
    float next(float lo, float hi) {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined, so the sequence depends
        // only on the starting state.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, and dividing by 2^24
        // gives a fraction below 1. The first draw has state 87628868, a fraction of about 0.0204,
        // so next(-2, 2) gives about -1.918.
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    }
    ct::vec4 point(float range) { return v3(next(-range, range), next(-range, range), next(-range, range)); }
};

TEST(ShapeMath, OrientedBoxWithIdentityRotationBehavesLikeTheAxisAlignedBox) {
    Sequence seq;
    int ray_hits = 0, overlaps = 0;
    for (int i = 0; i < 2000; ++i) {
        const ct::vec4 centre = seq.point(2);
        const ct::vec4 half = v3(seq.next(0.2f, 2), seq.next(0.2f, 2), seq.next(0.2f, 2));
        const ct::aabox ab = ctt::box(centre, half);
        const ct::orbox ob = ctt::obox(centre, half);
        const ct::vec4 a = seq.point(5), b = seq.point(5);
        // The radius matters to the capsule tests and sphere sweeps below, which take this same
        // segment.
        const ct::segment s = ctt::seg(a, b, seq.next(0.05f, 1));
        const ct::ray r{s.start, s.direction};

        ct::vec4 pa{}, pb{};
        const uint8_t hit = ct::intersect_ray_aabb(&pa, ab, s);
        ASSERT_EQ(ct::intersect_ray_obb(&pb, ob, r), hit) << i;
        if (hit) {
            // Counted so that the test cannot pass merely because both versions always miss.
            ++ray_hits;
            // The same entry point to the bit.
            ASSERT_EQ(std::memcmp(&pa, &pb, 12), 0) << i;
        }
        const uint8_t touches = ct::test_segment_aabb(s, ab);
        ASSERT_EQ(ct::test_segment_obb(ob, s), touches) << i;
        overlaps += touches;
        ASSERT_EQ(ct::test_capsule_obb(ob, s), ct::test_capsule_aabb(ab, s)) << i;
        // From here on only return codes are compared, and pa and pb serve as scratch outputs.
        ASSERT_EQ(ct::cast_segment_obb(&pa, s, ob), ct::cast_segment_aabb(&pb, s, ab)) << i;
        ASSERT_EQ(ct::sweep_sphere_obb(&pa, &pb, s, ob), ct::sweep_sphere_aabb(&pa, &pb, s, ab)) << i;
        const ct::orbox other = ctt::obox(seq.point(3), v3(seq.next(0.2f, 2), 1, seq.next(0.2f, 2)),
                                          ctt::quat_axis_angle(v3(0, 1, 0), seq.next(0, 3)));
        ASSERT_EQ(ct::test_obb_obb(ob, other), ct::test_aabb_obb(ab, other)) << i;
        // A parallelogram with edges (2, 0, 0) and (0, 1, 1). Its normal leans halfway between -y
        // and +z, so it is not parallel to a box face.
        const ct::quadrangle q = ctt::quad(a, a + v3(2, 0, 0), a + v3(2, 1, 1), a + v3(0, 1, 1));
        ASSERT_EQ(ct::test_obb_quad(ob, q), ct::test_aabb_quad(ab, q)) << i;
    }
    // The sequence reaches both answers often.
    EXPECT_GT(ray_hits, 200);
    EXPECT_GT(overlaps, 200);
}

}  // namespace
