/*
 * Checks yes-or-no overlap tests of spheres, capsules, planes and polygons against two flat shapes
 * at z = 0: the unit square with a corner at the origin, and the right triangle that is its
 * lower-left half. Three of the four tests walk a table of named cases over the square, then probe
 * the triangle separately, mostly near its hypotenuse x + y = 1. Many cases come in pairs just
 * inside and just outside a limit, and exact contact counts as a hit.
 */
#include "engine/collision/polygon_overlap.h"

#include <gtest/gtest.h>

#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;

TEST(PolygonOverlap, SphereAgainstPolygons) {
    const ct::quadrangle sq = ctt::square_z(0, 0, 1);
    struct Case {
        const char* what;
        ct::vec4 centre;
        float r;
        int hit;
    };
    // The off-edge pair measures to the nearest edge point: (1.05, 0.5, 0.05) is sqrt(0.05² +
    // 0.05²) = 0.071 away, within 0.1, while x = 1.2 gives 0.206. The corner case is only 0.3
    // outside each edge line but 0.424 from the corner itself, so treating edges as endless lines
    // would wrongly hit at radius 0.4.
    const Case cases[] = {
        {"above the middle, reaching down", v3(0.5f, 0.5f, 0.9f), 1.0f, 1},
        {"above the middle, too high", v3(0.5f, 0.5f, 1.1f), 1.0f, 0},
        {"on an edge with radius 0", v3(1, 0.5f, 0), 0.0f, 1},
        {"projection just outside, edge within r", v3(1.05f, 0.5f, 0.05f), 0.1f, 1},
        {"projection just outside, edge beyond r", v3(1.2f, 0.5f, 0.05f), 0.1f, 0},
        {"beyond a corner", v3(1.3f, 1.3f, 0), 0.4f, 0},
    };
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ct::test_sphere_quad(ctt::ball(c.centre, c.r), sq), c.hit);
    }
    EXPECT_EQ(ct::test_sphere_triangle(ctt::ball(v3(0.2f, 0.2f, 0.5f), 0.6f), t), 1);
    // The nearest hypotenuse point is (0.5, 0.5), 0.424 away, so radius 0.1 misses and 0.5 hits.
    EXPECT_EQ(ct::test_sphere_triangle(ctt::ball(v3(0.8f, 0.8f, 0), 0.1f), t), 0);  // beside the hypotenuse
    EXPECT_EQ(ct::test_sphere_triangle(ctt::ball(v3(0.8f, 0.8f, 0), 0.5f), t), 1);
}

TEST(PolygonOverlap, CapsuleAgainstPolygons) {
    const ct::quadrangle sq = ctt::square_z(0, 0, 1);
    struct Case {
        const char* what;
        ct::vec4 a, b;
        float r;
        int hit;
    };
    // The flat capsules have both ends well outside the square, so only their middle can touch.
    // The last two cases turn on the face plane raised by the radius: an axis ending at z = 1
    // never gets down to 0.5, while the slanted one passes z = 0.25 near x = 0.59, above the
    // square.
    const Case cases[] = {
        {"start sphere touches", v3(0.5f, 0.5f, 0.2f), v3(0.5f, 0.5f, 5), 0.3f, 1},
        {"flat above, below its radius", v3(-2, 0.5f, 0.2f), v3(3, 0.5f, 0.2f), 0.3f, 1},
        {"flat above, higher than its radius", v3(-2, 0.5f, 0.4f), v3(3, 0.5f, 0.4f), 0.3f, 0},
        {"crosses the middle", v3(0.5f, 0.5f, 3), v3(0.5f, 0.5f, -3), 0.1f, 1},
        {"crosses the plane beside it, axis within r of an edge", v3(1.05f, 0.5f, 3), v3(1.05f, 0.5f, -3), 0.1f, 1},
        {"crosses the plane beside it, axis beyond r", v3(1.2f, 0.5f, 3), v3(1.2f, 0.5f, -3), 0.1f, 0},
        {"reaches the moved plane only past its end", v3(0.5f, 0.5f, 3), v3(0.5f, 0.5f, 1), 0.5f, 0},
        {"slanted, touching through the moved plane", v3(0.2f, 0.5f, 2), v3(0.6f, 0.5f, 0.2f), 0.25f, 1},
    };
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ct::test_capsule_quad(ctt::seg(c.a, c.b, c.r), sq), c.hit);
    }
    EXPECT_EQ(ct::test_capsule_triangle(ctt::seg(v3(0.2f, 0.2f, 3), v3(0.2f, 0.2f, -3), 0.05f), t), 1);
    // This axis passes through the square's area but 0.28 outside the hypotenuse.
    EXPECT_EQ(ct::test_capsule_triangle(ctt::seg(v3(0.7f, 0.7f, 3), v3(0.7f, 0.7f, -3), 0.05f), t), 0);
    // The edge-only forms see the boundary, not the face.
    EXPECT_EQ(ct::test_capsule_quad_edges(ctt::seg(v3(0.5f, 0.5f, 3), v3(0.5f, 0.5f, -3), 0.1f), sq), 0);
    EXPECT_EQ(ct::test_capsule_quad_edges(ctt::seg(v3(0.95f, 0.5f, 3), v3(0.95f, 0.5f, -3), 0.1f), sq), 1);
    EXPECT_EQ(ct::test_capsule_triangle_edges(ctt::seg(v3(0.5f, 0.55f, 3), v3(0.5f, 0.55f, -3), 0.1f), t), 1);
}

TEST(PolygonOverlap, PlaneAgainstPolygons) {
    const ct::quadrangle sq = ctt::square_z(0, 0, 1);
    // A point far from the square still gives the plane z = 0, so only the plane matters, not the
    // point defining it.
    const ct::plane ground = ctt::plane_through(v3(0, 0, 1), v3(7, 7, 0));
    const ct::plane above = ctt::plane_through(v3(0, 0, 1), v3(0, 0, 0.01f));
    EXPECT_EQ(ct::test_plane_quad(ground, sq), 1);  // the quadrangle lies in the plane
    EXPECT_EQ(ct::test_plane_quad(above, sq), 0);   // parallel and apart
    EXPECT_EQ(ct::test_plane_quad(ctt::plane_through(v3(1, 0, 0), v3(0.5f, 0, 0)), sq), 1);
    EXPECT_EQ(ct::test_plane_quad(ctt::plane_through(v3(1, 0, 0), v3(1.5f, 0, 0)), sq), 0);
    // A slanted plane touching only the corner (1, 1, 0).
    const ct::vec4 n = ct::safe_normalize(v3(1, 1, 1));
    // Along this normal (1, 1, 0) is the square's farthest corner; moving the plane's point by
    // 0.01 in x leaves a gap of about 0.006.
    EXPECT_EQ(ct::test_plane_quad(ctt::plane_through(n, v3(1, 1, 0)), sq), 1);
    EXPECT_EQ(ct::test_plane_quad(ctt::plane_through(n, v3(1.01f, 1, 0)), sq), 0);
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0));
    EXPECT_EQ(ct::test_plane_triangle(ctt::plane_through(v3(1, 0, 0), v3(0.5f, 0, 0)), t), 1);
    EXPECT_EQ(ct::test_plane_triangle(ctt::plane_through(v3(0, 1, 0), v3(0, -0.5f, 0)), t), 0);
}

TEST(PolygonOverlap, PolygonAgainstPolygon) {
    const ct::quadrangle sq = ctt::square_z(0, 0, 1);
    struct Case {
        const char* what;
        ct::quadrangle other;
        int hit;
    };
    const Case cases[] = {
        {"coplanar, overlapping", ctt::square_z(0.5f, 0.5f, 1), 1},
        {"coplanar, sharing an edge", ctt::square_z(1, 0, 1), 1},
        {"coplanar, apart", ctt::square_z(1.5f, 0, 1), 0},
        {"parallel, 0.001 above", ctt::square_z(0, 0, 1, 0.001f), 0},
        {"bounding boxes apart", ctt::square_z(5, 5, 1, 0.5f), 0},
        {"upright, piercing", ctt::quad(v3(0.5f, -1, -1), v3(0.5f, 2, -1), v3(0.5f, 2, 1), v3(0.5f, -1, 1)), 1},
        {"upright, standing on it", ctt::quad(v3(0.5f, 0.2f, 0), v3(0.5f, 0.8f, 0), v3(0.5f, 0.8f, 1), v3(0.5f, 0.2f, 1)), 1},
        {"upright, beside it", ctt::quad(v3(1.5f, -1, -1), v3(1.5f, 2, -1), v3(1.5f, 2, 1), v3(1.5f, -1, 1)), 0},
        {"upright, through the middle but not reaching",
         ctt::quad(v3(0.5f, 0.2f, 0.1f), v3(0.5f, 0.8f, 0.1f), v3(0.5f, 0.8f, 1), v3(0.5f, 0.2f, 1)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ct::test_quad_quad(sq, c.other), c.hit);
        // In the piercing case only the square's edges cross the other's face; the other's own
        // edges pass around the square. Both orders must therefore agree, whichever polygon comes
        // first.
        EXPECT_EQ(ct::test_quad_quad(c.other, sq), c.hit) << "swapped";
    }
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0));
    EXPECT_EQ(ct::test_triangle_triangle(t, ctt::tri(v3(0.2f, 0.2f, 0), v3(2, 0.2f, 0), v3(0.2f, 2, 0))), 1);
    EXPECT_EQ(ct::test_triangle_triangle(t, ctt::tri(v3(1, 1, 0), v3(2, 1, 0), v3(1, 2, 0))), 0);
    EXPECT_EQ(ct::test_triangle_triangle(t, ctt::tri(v3(0.2f, 0.2f, -1), v3(0.2f, 0.2f, 1), v3(0.2f, -3, 0))), 1);
    // The square's nearest corner lies inside the triangle's bounding box, but 0.6 + 0.6 exceeds
    // 1; with 0.4 the sum is 0.8 and they overlap.
    EXPECT_EQ(ct::test_triangle_quad(t, ctt::square_z(0.6f, 0.6f, 1)), 0);  // past the hypotenuse
    EXPECT_EQ(ct::test_triangle_quad(t, ctt::square_z(0.4f, 0.4f, 1)), 1);
    EXPECT_EQ(ct::test_triangle_quad(ctt::tri(v3(0.5f, 0.5f, -1), v3(0.5f, 0.5f, 1), v3(0.5f, -3, 0)), sq), 1);
}

}  // namespace
