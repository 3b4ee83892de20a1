/*
 * Checks casts of a segment against planes, polygons, boxes, spheres and capsules, by return code
 * and by the point written out. The plane and one-sided casts are expected to give 1 or 0, while
 * the box and round casts add 2 for a segment that starts in or on the shape, with that start as
 * the point. A hit also has to lie within the segment's length, so several rows stop just short of
 * a surface.
 */
#include "engine/collision/shape_cast.h"

#include <gtest/gtest.h>

#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;

// Both ends of the segment count: touching the plane at distance 0 or at the full length is a hit.
// The short row runs from y = 2 to y = 0.5, a length of 1.5, while the plane is 2 away.
TEST(ShapeCast, SegmentAgainstPlane) {
    const ct::plane ground = ctt::plane_through(v3(0, 1, 0), v3(0, 0, 0));
    struct Case {
        const char* what;
        ct::vec4 a, b;
        int hit;
        ct::vec4 point;
    };
    const Case cases[] = {
        {"crossing", v3(1, 2, 0), v3(1, -2, 0), 1, v3(1, 0, 0)},
        {"crossing at its start (t = 0)", v3(1, 0, 0), v3(1, 2, 0), 1, v3(1, 0, 0)},
        {"crossing at its end (t = L)", v3(1, 2, 0), v3(1, 0, 0), 1, v3(1, 0, 0)},
        {"stops short", v3(1, 2, 0), v3(1, 0.5f, 0), 0, v3(0, 0, 0)},
        {"lying in the plane: its start", v3(-1, 0, 3), v3(4, 0, 3), 1, v3(-1, 0, 3)},
        {"parallel 0.001 away", v3(-1, 0.001f, 3), v3(4, 0.001f, 3), 0, v3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ct::vec4 out{99, 99, 99, 99};
        ASSERT_EQ(ct::intersect_segment_plane(&out, ctt::seg(c.a, c.b), ground), c.hit);
        // The point is compared only on a hit, so the zero points in the rows that miss are
        // fillers.
        if (c.hit) {
            EXPECT_VEC_NEAR(out, c.point.x, c.point.y, c.point.z, 1e-6f);
        }
    }
}

TEST(ShapeCast, OneSidedCastsSeeOnlyTheFrontFace) {
    const ct::plane ground = ctt::plane_through(v3(0, 1, 0), v3(0, 0, 0));
    const ct::quadrangle floor = ctt::floor_y(1);
    // The corner order decides the front: (0, 0, 2) × (2, 0, -2) = (0, 4, 0), so the normal is +y
    // and the downward segment meets the front face.
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(0, 0, 2), v3(2, 0, 0));
    const ct::segment down = ctt::seg(v3(0.5f, 1, 0.5f), v3(0.5f, -1, 0.5f));
    const ct::segment up = ctt::seg(v3(0.5f, -1, 0.5f), v3(0.5f, 1, 0.5f));
    const ct::segment along = ctt::seg(v3(0.5f, 0, 0.5f), v3(0.9f, 0, 0.5f));
    ct::vec4 out{};
    ASSERT_EQ(ct::cast_segment_plane_front(&out, down, ground), 1);
    EXPECT_VEC_NEAR(out, 0.5f, 0, 0.5f, 1e-6f);
    EXPECT_EQ(ct::cast_segment_plane_front(&out, up, ground), 0);
    // A segment lying in the plane is no hit here, although intersect_segment_plane reports one at
    // its start.
    EXPECT_EQ(ct::cast_segment_plane_front(&out, along, ground), 0);
    ASSERT_EQ(ct::cast_segment_quad_front(&out, down, floor), 1);
    EXPECT_VEC_NEAR(out, 0.5f, 0, 0.5f, 1e-6f);
    EXPECT_EQ(ct::cast_segment_quad_front(&out, up, floor), 0);
    ASSERT_EQ(ct::cast_segment_triangle_front(&out, down, t), 1);
    EXPECT_EQ(ct::cast_segment_triangle_front(&out, up, t), 0);
}

TEST(ShapeCast, BoxCastsReportAStartInside) {
    const ct::aabox b = ctt::box(v3(0, 0, 0), v3(1, 1, 1));
    const ct::orbox ob = ctt::obox(v3(0, 0, 0), v3(1, 1, 1), ctt::quat_axis_angle(v3(0, 1, 0), ctt::kPi / 4));
    struct Case {
        const char* what;
        ct::vec4 a, c;
        int result;
        ct::vec4 point;
    };
    const Case cases[] = {
        {"enters", v3(-5, 0.5f, 0), v3(5, 0.5f, 0), 1, v3(-1, 0.5f, 0)},
        {"starts inside", v3(0.2f, 0.2f, 0.2f), v3(5, 0, 0), 2, v3(0.2f, 0.2f, 0.2f)},
        {"starts on the surface", v3(1, 0.2f, 0.2f), v3(5, 0, 0), 2, v3(1, 0.2f, 0.2f)},
        {"misses", v3(-5, 3, 0), v3(5, 3, 0), 0, v3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ct::vec4 out{99, 99, 99, 99};
        ASSERT_EQ(ct::cast_segment_aabb(&out, ctt::seg(c.a, c.c), b), c.result);
        if (c.result) {
            EXPECT_VEC_NEAR(out, c.point.x, c.point.y, c.point.z, 1e-5f);
        }
        // With no rotation given, obox takes the identity, so the oriented cast must return the
        // same code as the axis-aligned one.
        EXPECT_EQ(ct::cast_segment_obb(&out, ctt::seg(c.a, c.c), ctt::obox(v3(0, 0, 0), v3(1, 1, 1))), c.result);
    }
    // An entry beyond the segment's end gives 0 but leaves the entry point in the output.
    ct::vec4 out{99, 99, 99, 99};
    // The segment is 2 long but the face at x = -1 is 4 from its start.
    EXPECT_EQ(ct::cast_segment_aabb(&out, ctt::seg(v3(-5, 0, 0), v3(-3, 0, 0)), b), 0);
    EXPECT_VEC_NEAR(out, -1, 0, 0, 1e-6f);
    // Reset so that the next check can only pass on a point written by the oriented cast.
    out = v3(99, 99, 99, 99);
    EXPECT_EQ(ct::cast_segment_obb(&out, ctt::seg(v3(-5, 0, 0), v3(-3, 0, 0)), ob), 0);
    EXPECT_NEAR(out.x, -1.41421356f, 1e-5f);
    // Turned 45 degrees about y, the box reaches sqrt(2) along x.
    ASSERT_EQ(ct::cast_segment_obb(&out, ctt::seg(v3(-5, 0, 0), v3(5, 0, 0)), ob), 1);
    EXPECT_VEC_NEAR(out, -1.41421356f, 0, 0, 1e-5f);
    // The start at x = 1.3 is outside an unturned box but within the turned one's reach of about
    // 1.414.
    EXPECT_EQ(ct::cast_segment_obb(&out, ctt::seg(v3(1.3f, 0, 0), v3(5, 0, 0)), ob), 2);
}

TEST(ShapeCast, RoundCastsReportAStartInside) {
    const ct::sphere s = ctt::ball(v3(0, 0, 0), 1);
    ct::vec4 out{};
    ASSERT_EQ(ct::cast_segment_sphere(&out, ctt::seg(v3(-5, 0, 0), v3(5, 0, 0)), s), 1);
    EXPECT_VEC_NEAR(out, -1, 0, 0, 1e-5f);
    ASSERT_EQ(ct::cast_segment_sphere(&out, ctt::seg(v3(1, 0, 0), v3(5, 0, 0)), s), 2);  // on the surface
    // Zero tolerance: a start inside or on the surface must come back exactly, not recomputed from
    // a distance.
    EXPECT_VEC_NEAR(out, 1, 0, 0, 0);
    EXPECT_EQ(ct::cast_segment_sphere(&out, ctt::seg(v3(-5, 2, 0), v3(5, 2, 0)), s), 0);

    const ct::segment cap = ctt::seg(v3(0, 0, 0), v3(4, 0, 0), 1);
    ASSERT_EQ(ct::cast_segment_capsule(&out, ctt::seg(v3(2, 5, 0), v3(2, -5, 0)), cap), 1);
    EXPECT_VEC_NEAR(out, 2, 1, 0, 1e-4f);
    // The start is past the axis end at x = 4 but about 0.707 from it, so it is inside the rounded
    // cap of radius 1.
    ASSERT_EQ(ct::cast_segment_capsule(&out, ctt::seg(v3(4.5f, 0.5f, 0), v3(9, 0, 0)), cap), 2);
    EXPECT_VEC_NEAR(out, 4.5f, 0.5f, 0, 0);
    EXPECT_EQ(ct::cast_segment_capsule(&out, ctt::seg(v3(2, 5, 0), v3(2, 1.5f, 0)), cap), 0);
}

}  // namespace
