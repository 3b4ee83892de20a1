/*
 * Puts rays and segments against an oriented box, a sphere, a capsule, boxes, a quadrangle and a
 * triangle, and compares the answers with contacts worked out by hand. Most tests loop over a
 * local table and name the row through SCOPED_TRACE, while the sphere and triangle tests call the
 * queries directly. An intersect call returns the decision and writes the contact through its
 * first argument; a test call gives the decision alone. The tests share no state, so their order
 * does not matter.
 */
#include "engine/collision/ray_segment_tests.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/ray_aabb.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::kQuarterTurn;
using ctt::v3;

TEST(RaySegmentTests, RayAgainstOrientedBox) {
    // A box of half extents (2, 1, 1) turned a quarter about z: it reaches 1 along x and 2 along y.
    const ct::orbox b = ctt::obox(v3(10, 0, 0), v3(2, 1, 1), ctt::quat_axis_angle(v3(0, 0, 1), kQuarterTurn));
    struct Case {
        const char* what;
        ct::vec4 origin, dir;
        int hit;
        // Read only when hit is 1; the zeros in the miss rows are fillers.
        ct::vec4 point;
    };
    // Turned, the box spans 9 to 11 in x and -2 to 2 in y. Unturned it would span 8 to 12 and -1
    // to 1, so the row at y = 1.5 hits at x = 9 only if the rotation is applied, while 2.5 lies
    // outside either way.
    const Case cases[] = {
        {"along x: the turned face at 9", v3(0, 0, 0), v3(1, 0, 0), 1, v3(9, 0, 0)},
        {"along y from below: face at -2", v3(10, -5, 0), v3(0, 1, 0), 1, v3(10, -2, 0)},
        {"starts inside: its origin", v3(10, 1.5f, 0), v3(0, 0, 1), 1, v3(10, 1.5f, 0)},
        {"points away", v3(0, 0, 0), v3(-1, 0, 0), 0, v3(0, 0, 0)},
        {"passes above the turned short side", v3(0, 1.5f, 0), v3(1, 0, 0), 1, v3(9, 1.5f, 0)},
        {"parallel outside the slab", v3(0, 2.5f, 0), v3(1, 0, 0), 0, v3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ct::ray r = ctt::ray_to(c.origin, c.dir);
        // No expected contact has a 99 in it, so finding it again after a miss shows that x was
        // not written.
        ct::vec4 out{99, 99, 99, 99};
        // A wrong decision ends the whole test here, so the point below is never compared after a
        // false hit or miss.
        ASSERT_EQ(ct::intersect_ray_obb(&out, b, r), c.hit);
        EXPECT_EQ(ct::test_ray_obb(b, r), c.hit);
        if (c.hit) {
            EXPECT_VEC_NEAR(out, c.point.x, c.point.y, c.point.z, 1e-4f);
        } else {
            EXPECT_EQ(out.x, 99.0f);
        }
    }
}

TEST(RaySegmentTests, SegmentAgainstSphere) {
    const ct::sphere s = ctt::ball(v3(0, 0, 0), 1);
    ct::vec4 out{};
    ASSERT_EQ(ct::intersect_segment_sphere(&out, s, ctt::seg(v3(-5, 0, 0), v3(5, 0, 0))), 1);
    EXPECT_VEC_NEAR(out, -1, 0, 0, 1e-5f);
    ASSERT_EQ(ct::intersect_segment_sphere(&out, s, ctt::seg(v3(0.5f, 0, 0), v3(5, 0, 0))), 1);
    EXPECT_VEC_NEAR(out, 0.5f, 0, 0, 1e-6f);  // starts inside: its start
    EXPECT_EQ(ct::intersect_segment_sphere(&out, s, ctt::seg(v3(-5, 0, 0), v3(-2, 0, 0))), 0);  // ends before
    // The line through these points does cross the sphere, but behind the start, so a solution at
    // negative distance must not count.
    EXPECT_EQ(ct::intersect_segment_sphere(&out, s, ctt::seg(v3(2, 0, 0), v3(5, 0, 0))), 0);    // moves away
    EXPECT_EQ(ct::intersect_segment_sphere(&out, s, ctt::seg(v3(-5, 1.5f, 0), v3(5, 1.5f, 0))), 0);
}

TEST(RaySegmentTests, SegmentAgainstCapsule) {
    // Capsule along x from (0,0,0) to (4,0,0), radius 1.
    const ct::segment cap = ctt::seg(v3(0, 0, 0), v3(4, 0, 0), 1);
    struct Case {
        const char* what;
        ct::vec4 a, b;
        int hit;
        ct::vec4 point;
    };
    // The capsule reaches from x = -1 to x = 5 with its caps. The slanted row runs along y = -x
    // through the start centre, so it meets the cap one radius away, at (-0.7071, 0.7071, 0). The
    // row from beyond ends at (2, 0, 0) and enters at 4 + 1 = 5.
    const Case cases[] = {
        {"down onto the cylinder", v3(2, 5, 0), v3(2, -5, 0), 1, v3(2, 1, 0)},
        {"into the start cap", v3(-5, 0, 0), v3(5, 0, 0), 1, v3(-1, 0, 0)},
        {"into the end cap from beyond", v3(9, 0, 0), v3(5, 0, 0) + v3(-3, 0, 0), 1, v3(5, 0, 0)},
        {"starts inside the cylinder", v3(2, 0.5f, 0), v3(2, 5, 0), 1, v3(2, 0.5f, 0)},
        {"along the axis outside the radius", v3(-3, 1.5f, 0), v3(8, 1.5f, 0), 0, v3(0, 0, 0)},
        {"parallel inside the radius", v3(1, 0.5f, 0), v3(3, 0.5f, 0), 1, v3(1, 0.5f, 0)},
        {"stops short", v3(2, 5, 0), v3(2, 1.5f, 0), 0, v3(0, 0, 0)},
        {"slanted onto the start cap", v3(-3, 3, 0), v3(1, -1, 0), 1, v3(-0.70710678f, 0.70710678f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ct::vec4 out{};
        ASSERT_EQ(ct::intersect_segment_capsule(&out, ctt::seg(c.a, c.b), cap), c.hit);
        if (c.hit) {
            EXPECT_VEC_NEAR(out, c.point.x, c.point.y, c.point.z, 1e-4f);
        }
    }
    // A capsule whose ends coincide is a sphere.
    ct::vec4 out{};
    // An axis of zero length has no direction to project on, so this covers the degenerate case:
    // radius 2 puts the contact at x = -2.
    ASSERT_EQ(ct::intersect_segment_capsule(&out, ctt::seg(v3(-5, 0, 0), v3(5, 0, 0)), ctt::seg(v3(0, 0, 0), v3(0, 0, 0), 2)), 1);
    EXPECT_VEC_NEAR(out, -2, 0, 0, 1e-5f);
}

TEST(RaySegmentTests, SegmentAgainstBoxes) {
    const ct::aabox b = ctt::box(v3(0, 0, 0), v3(1, 1, 1));
    struct Case {
        const char* what;
        // Start and end of the segment; in the loop, where the row is also called c, the end reads
        // c.c.
        ct::vec4 a, c;
        int hit;
    };
    // Touching counts: x + y = 2 meets the box only at (1, 1, 1), while x + y = 2.1 misses. In the
    // last row x + y = 2.2, yet the segment's extent overlaps the box on x, y and z, so comparing
    // extents axis by axis is not enough to reject it.
    const Case cases[] = {
        {"through the middle", v3(-3, 0, 0), v3(3, 0, 0), 1},
        {"touches only a corner", v3(2, 0, 1), v3(0, 2, 1), 1},
        {"passes the corner", v3(2.1f, 0, 1), v3(0, 2.1f, 1), 0},
        {"ends before the box", v3(-3, 0, 0), v3(-1.5f, 0, 0), 0},
        {"inside", v3(0.1f, 0.1f, 0.1f), v3(0.2f, 0.2f, 0.2f), 1},
        {"diagonal miss beside an edge", v3(-1, 3.2f, 0.5f), v3(3.2f, -1, 0.5f), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ct::test_segment_aabb(ctt::seg(c.a, c.c), b), c.hit);
        // The same box as an oriented box with the identity rotation decides the same.
        EXPECT_EQ(ct::test_segment_obb(ctt::obox(v3(0, 0, 0), v3(1, 1, 1)), ctt::seg(c.a, c.c)), c.hit);
    }
    // A box turned 45 degrees about z reaches sqrt(2) along x.
    const ct::orbox turned = ctt::obox(v3(0, 0, 0), v3(1, 1, 1), ctt::quat_axis_angle(v3(0, 0, 1), kQuarterTurn / 2));
    // The corner reaches about 1.414, so 1.3 hits and 1.5 misses; without the turn the box would
    // end at 1 and both would miss.
    EXPECT_EQ(ct::test_segment_obb(turned, ctt::seg(v3(1.3f, -1, 0), v3(1.3f, 1, 0))), 1);
    EXPECT_EQ(ct::test_segment_obb(turned, ctt::seg(v3(1.5f, -1, 0), v3(1.5f, 1, 0))), 0);
}

TEST(RaySegmentTests, SegmentAgainstQuadrangle) {
    const ct::quadrangle sq = ctt::square_z(0, 0, 1);
    struct Case {
        const char* what;
        ct::vec4 a, b;
        int hit;
        ct::vec4 point;
    };
    // Borders count as inside. For a segment lying in the plane, the expected point is its start
    // if that is inside, otherwise the middle of the covered stretch: from x = -1 to 0.5 it covers
    // 0 to 0.5, which gives 0.25. A height of 0.001 already counts as off the plane.
    const Case cases[] = {
        {"crosses the middle", v3(0.5f, 0.5f, 1), v3(0.5f, 0.5f, -1), 1, v3(0.5f, 0.5f, 0)},
        {"crosses exactly on an edge", v3(1, 0.5f, 1), v3(1, 0.5f, -1), 1, v3(1, 0.5f, 0)},
        {"crosses at a corner", v3(0, 0, 1), v3(0, 0, -1), 1, v3(0, 0, 0)},
        {"crosses beside it", v3(1.5f, 0.5f, 1), v3(1.5f, 0.5f, -1), 0, v3(0, 0, 0)},
        {"stops above", v3(0.5f, 0.5f, 1), v3(0.5f, 0.5f, 0.5f), 0, v3(0, 0, 0)},
        {"in the plane across an edge", v3(-1, 0.25f, 0), v3(0.5f, 0.25f, 0), 1, v3(0.25f, 0.25f, 0)},
        {"in the plane, starting inside", v3(0.5f, 0.5f, 0), v3(3, 0.5f, 0), 1, v3(0.5f, 0.5f, 0)},
        {"in the plane, beside it", v3(2, 0, 0), v3(2, 1, 0), 0, v3(0, 0, 0)},
        {"parallel just above the plane", v3(-1, 0.5f, 0.001f), v3(2, 0.5f, 0.001f), 0, v3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ct::segment s = ctt::seg(c.a, c.b);
        ct::vec4 out{99, 99, 99, 99};
        ASSERT_EQ(ct::intersect_segment_quad(&out, s, sq), c.hit);
        // The same segment goes to both functions, so their decisions cannot drift apart.
        EXPECT_EQ(ct::test_segment_quad(s, sq), c.hit);
        if (c.hit) {
            EXPECT_VEC_NEAR(out, c.point.x, c.point.y, c.point.z, 1e-5f);
        } else {
            // A miss leaves the output alone, also when the plane was crossed beside the polygon.
            EXPECT_EQ(out.x, 99.0f);
        }
    }
}

TEST(RaySegmentTests, SegmentAgainstTriangle) {
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(2, 0, 0), v3(0, 2, 0));
    ct::vec4 out{99, 99, 99, 99};
    ASSERT_EQ(ct::intersect_segment_triangle(&out, ctt::seg(v3(0.5f, 0.5f, -1), v3(0.5f, 0.5f, 1)), t), 1);
    EXPECT_VEC_NEAR(out, 0.5f, 0.5f, 0, 1e-6f);
    EXPECT_EQ(ct::test_segment_triangle(ctt::seg(v3(1, 1, -1), v3(1, 1, 1)), t), 1);  // on the hypotenuse
    // The earlier hit overwrote the marker, so it is set again before the miss is checked.
    out = v3(99, 99, 99, 99);
    EXPECT_EQ(ct::intersect_segment_triangle(&out, ctt::seg(v3(1.5f, 1.5f, -1), v3(1.5f, 1.5f, 1)), t), 0);
    EXPECT_EQ(out.x, 99.0f);
    // In the plane at y = 0.5 the triangle covers x = 0 to 1.5, and the expected contact is the
    // middle, 0.75, not the entry at 0.
    ASSERT_EQ(ct::intersect_segment_triangle(&out, ctt::seg(v3(-1, 0.5f, 0), v3(3, 0.5f, 0)), t), 1);
    EXPECT_VEC_NEAR(out, 0.75f, 0.5f, 0, 1e-5f);
}

}  // namespace
