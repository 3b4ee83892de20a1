/*
 * Checks the yes-or-no overlap tests of an axis-aligned or oriented box against capsules, other
 * boxes, quadrangles and triangles. Each test puts a box of half size 1 at the origin and, for the
 * larger groups, walks a table of shapes with the expected answer, placed just inside and just
 * outside the limit that decides them. The axis-aligned and the oriented version get the same
 * rows, so they must agree when the rotation is left at its default. Boxes turned about z then
 * show that the rotation is used. The tests share no state and can run in any order.
 */
#include "engine/collision/box_overlap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::kQuarterTurn;
using ctt::v3;

// The near-edge rows lie inside the box grown by r on both x and y, so the grown box alone would
// accept them. The distance to the edge decides: an offset of 0.3 on both axes gives 0.42, within
// 0.5, while 0.4 gives 0.57.
TEST(BoxOverlap, CapsuleAgainstAxisAlignedBox) {
    const ct::aabox b = ctt::box(v3(0, 0, 0), v3(1, 1, 1));
    struct Case {
        const char* what;
        ct::vec4 a, c;
        float r;
        // Compared for equality, so a hit must return exactly 1, not just a non-zero value.
        int hit;
    };
    // Half the square root of 2, which makes (-s, s, 0) a unit direction at right angles to the
    // corner's diagonal. The capsule's middle is therefore its point nearest the corner: 0.43 away
    // for 1.25 and 0.78 for 1.45, against a radius of 0.5.
    const float s = 0.70710678f;
    const Case cases[] = {
        {"through a face", v3(-5, 0, 0), v3(5, 0, 0), 0.1f, 1},
        {"reaches a face by its radius", v3(0, 1.4f, -5), v3(0, 1.4f, 5), 0.5f, 1},
        {"ends before the grown box", v3(-5, 0, 0), v3(-2, 0, 0), 0.5f, 0},
        {"near an edge, within r", v3(1 + 0.3f, 1 + 0.3f, -5), v3(1 + 0.3f, 1 + 0.3f, 5), 0.5f, 1},
        {"near an edge, beyond r", v3(1 + 0.4f, 1 + 0.4f, -5), v3(1 + 0.4f, 1 + 0.4f, 5), 0.5f, 0},
        // Passing the corner (1,1,1) diagonally: the grown box is entered, but the axis must come within
        // r of one of the three edges at the corner.
        {"by a corner, within r", v3(1.25f, 1.25f, 1.25f) + v3(-s, s, 0) * 5, v3(1.25f, 1.25f, 1.25f) - v3(-s, s, 0) * 5,
         0.5f, 1},
        {"by a corner, beyond r", v3(1.45f, 1.45f, 1.45f) + v3(-s, s, 0) * 5, v3(1.45f, 1.45f, 1.45f) - v3(-s, s, 0) * 5,
         0.5f, 0},
        {"starts inside", v3(0, 0, 0), v3(0, 0, 0.1f), 0.1f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ct::segment cap = ctt::seg(c.a, c.c, c.r);
        EXPECT_EQ(ct::test_capsule_aabb(b, cap), c.hit);
        EXPECT_EQ(ct::test_capsule_obb(ctt::obox(v3(0, 0, 0), v3(1, 1, 1)), cap), c.hit);
    }
    // Turned a quarter about z, a long box swaps its x and y reach.
    const ct::orbox turned = ctt::obox(v3(0, 0, 0), v3(3, 1, 1), ctt::quat_axis_angle(v3(0, 0, 1), kQuarterTurn));
    // The half size of 3 now lies along y, so 2.5 is inside there, but on x the reach is 1 plus
    // the radius 0.1.
    EXPECT_EQ(ct::test_capsule_obb(turned, ctt::seg(v3(0, 2.5f, -5), v3(0, 2.5f, 5), 0.1f)), 1);
    EXPECT_EQ(ct::test_capsule_obb(turned, ctt::seg(v3(2.5f, 0, -5), v3(2.5f, 0, 5), 0.1f)), 0);
}

TEST(BoxOverlap, BoxAgainstBox) {
    const ct::aabox a = ctt::box(v3(0, 0, 0), v3(1, 1, 1));
    const ct::vec4 turn45 = ctt::quat_axis_angle(v3(0, 0, 1), kQuarterTurn / 2);
    // Along the diagonal (1, 1, 0) each box reaches sqrt(2), 2.83 together. The centres in the two
    // crossed-edge rows are 3.0 and 2.7 apart, one on each side of that limit.
    const ct::vec4 edge_on = ctt::quat_mul(ctt::quat_axis_angle(v3(0, 0, 1), -kQuarterTurn / 2),
                                           ctt::quat_axis_angle(v3(1, 0, 0), kQuarterTurn / 2));
    struct Case {
        const char* what;
        ct::orbox b;
        int hit;
    };
    // The turned-corner rows rest on a reach of 1 + sqrt(2) = 2.41 along x, between the centres at
    // 2.3 and 2.5.
    const Case cases[] = {
        {"inscribed spheres overlap", ctt::obox(v3(1.5f, 0.5f, 0), v3(1, 1, 1), turn45), 1},
        {"bounding spheres apart", ctt::obox(v3(4, 0, 0), v3(1, 1, 1), turn45), 0},
        {"face to face, separation zero", ctt::obox(v3(2, 0, 0), v3(1, 1, 1)), 1},
        {"just apart on x", ctt::obox(v3(2.01f, 0, 0), v3(1, 1, 1)), 0},
        {"turned corner reaching in", ctt::obox(v3(2.3f, 0, 0), v3(1, 1, 1), turn45), 1},
        {"turned corner short", ctt::obox(v3(2.5f, 0, 0), v3(1, 1, 1), turn45), 0},
        // B turned so that an edge along (1, -1, 0) faces A's edge along z: only the cross product of
        // those two edges separates them.
        {"edges crossed, apart", ctt::obox(v3(2.1213f, 2.1213f, 0), v3(1, 1, 1), edge_on), 0},
        {"edges crossed, overlapping", ctt::obox(v3(1.909f, 1.909f, 0), v3(1, 1, 1), edge_on), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ct::test_aabb_obb(a, c.b), c.hit);
        // The same pair with A as an oriented box, and with both turned together, decides the same.
        EXPECT_EQ(ct::test_obb_obb(ctt::obox(v3(0, 0, 0), v3(1, 1, 1)), c.b), c.hit);
        const ct::vec4 spin = ctt::quat_axis_angle(v3(0, 0, 1), 0.3f);
        const ct::rotation3 r = ct::rotation_from_quat(spin);
        const ct::orbox a_turned = ctt::obox(v3(0, 0, 0), v3(1, 1, 1), spin);
        // A's centre is the origin and stays put, so B's centre must be rotated about it as well
        // as B's own axes; otherwise the relative placement would change and the expected answer
        // with it.
        const ct::orbox b_turned = ctt::obox(ct::rotate(r, c.b.centre), c.b.half, ctt::quat_mul(spin, c.b.rotation));
        EXPECT_EQ(ct::test_obb_obb(a_turned, b_turned), c.hit) << "turned together";
    }
}

TEST(BoxOverlap, BoxAgainstPolygons) {
    const ct::aabox b = ctt::box(v3(0, 0, 0), v3(1, 1, 1));
    struct Case {
        const char* what;
        ct::quadrangle q;
        int hit;
    };
    // The first two rows need opposite checks: the small square crosses no box edge, and the large
    // one has its own edges far outside the box. The slanted row lies in the plane x = y through
    // the box's centre, yet its corners all have x of at least 1.2.
    const Case cases[] = {
        {"small quadrangle wholly inside (its edges)", ctt::square_z(-0.25f, -0.25f, 0.5f, 0.2f), 1},
        {"large quadrangle pierced by the box (box edges)", ctt::square_z(-10, -10, 20, 0.5f), 1},
        {"touching the top face", ctt::square_z(-10, -10, 20, 1.0f), 1},
        {"plane misses the box", ctt::square_z(-10, -10, 20, 1.5f), 0},
        {"in a cutting plane but beside the box", ctt::square_z(3, 3, 1, 0.0f), 0},
        {"slanted, in a plane through the box, beside it",
         ctt::quad(v3(1.2f, 1.2f, 3), v3(3, 3, 0), v3(3, 3, 3) + v3(0, 0, 0), v3(1.2f, 1.2f, 6)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ct::test_aabb_quad(b, c.q), c.hit);
        EXPECT_EQ(ct::test_obb_quad(ctt::obox(v3(0, 0, 0), v3(1, 1, 1)), c.q), c.hit);
    }
    // A box turned 45 degrees about z reaches sqrt(2) along x: a wall at x = 1.3 meets it, at 1.5 not.
    const ct::orbox turned = ctt::obox(v3(0, 0, 0), v3(1, 1, 1), ctt::quat_axis_angle(v3(0, 0, 1), kQuarterTurn / 2));
    // Spans 5 each way in y and z, well past the box, so x alone decides the answer.
    const auto wall = [](float x) {
        return ctt::quad(v3(x, -5, -5), v3(x, 5, -5), v3(x, 5, 5), v3(x, -5, 5));
    };
    EXPECT_EQ(ct::test_obb_quad(turned, wall(1.3f)), 1);
    EXPECT_EQ(ct::test_obb_quad(turned, wall(1.5f)), 0);
    // The unturned box reaches just x = 1, so it misses the wall that the turned one meets.
    EXPECT_EQ(ct::test_aabb_quad(b, wall(1.3f)), 0);

    const ct::triangle inside = ctt::tri(v3(-0.5f, -0.5f, 0), v3(0.5f, -0.5f, 0), v3(0, 0.5f, 0));
    const ct::triangle big = ctt::tri(v3(-10, -10, 0.5f), v3(10, -10, 0.5f), v3(0, 10, 0.5f));
    const ct::triangle beside = ctt::tri(v3(3, 3, 0), v3(4, 3, 0), v3(3, 4, 0));
    EXPECT_EQ(ct::test_aabb_triangle(b, inside), 1);
    EXPECT_EQ(ct::test_aabb_triangle(b, big), 1);
    EXPECT_EQ(ct::test_aabb_triangle(b, beside), 0);
    // At x = 1.3 the turned box is a thin strip, about 0.11 either side of y = 0, and the triangle
    // covers it over the box's whole height.
    EXPECT_EQ(ct::test_obb_triangle(turned, ctt::tri(v3(1.3f, -5, -5), v3(1.3f, 5, -5), v3(1.3f, 0, 5))), 1);
    EXPECT_EQ(ct::test_obb_triangle(turned, ctt::tri(v3(1.5f, -5, -5), v3(1.5f, 5, -5), v3(1.5f, 0, 5))), 0);
}

}  // namespace
