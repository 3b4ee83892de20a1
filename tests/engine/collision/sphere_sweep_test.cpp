/*
 * Sweeps a sphere along a straight path against spheres, boxes, a capsule, a segment, a plane, a
 * quadrangle and a triangle, and compares the answers with contacts worked out by hand. A sweep
 * answers 1 for a contact on the way, 2 for shapes that already touch at the start and 0 for a
 * miss. The moving forms take a start and a motion and give the contact time as a fraction of that
 * motion. The segment forms take both ends of the centre's path plus a radius and give a contact
 * point instead. Several tests share the SweptCase rows and differ only in the sweep they call.
 */
#include "engine/collision/sphere_sweep.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::kQuarterTurn;
using ctt::kUnset;
using ctt::v3;


TEST(SphereSweep, MovingSphereAgainstSphere) {
    // Target and mover both have radius 1, so they touch when their centres are 2 apart. From x =
    // -5 with motion 10 the centre reaches -2 at t = 3 / 10.
    const ct::sphere target = ctt::ball(v3(0, 0, 0), 1);
    struct Case {
        const char* what;
        // The motion is the whole displacement over t from 0 to 1, not a direction with a speed.
        ct::vec4 start, motion;
        int result;
        float t, x;
    };
    // An overlap at the start answers 2 even when the motion leads away. The negligible motion
    // would close the gap of 0.001 (2.001 - 0.0039 is below 2) and still has to answer 0: so short
    // a motion is judged by its start alone.
    const Case cases[] = {
        {"meets at t 0.3", v3(-5, 0, 0), v3(10, 0, 0), 1, 0.3f, -2},
        {"would meet at t 1.5", v3(-5, 0, 0), v3(2, 0, 0), 0, 0, 0},
        {"overlapping and moving", v3(-1.5f, 0, 0), v3(-3, 0, 0), 2, 0, -1.5f},
        {"overlapping and still", v3(0.5f, 0, 0), v3(0, 0, 0), 2, 0, 0.5f},
        {"apart and moving away", v3(-3, 0, 0), v3(-3, 0, 0), 0, 0, 0},
        {"apart with a negligible motion", v3(-2.001f, 0, 0), v3(0.0039f, 0, 0), 0, 0, 0},
        {"passes beside", v3(-5, 2.5f, 0), v3(10, 0, 0), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ct::vec4 centre = kUnset, t = kUnset;
        const ct::moving_sphere a = ctt::moving(c.start, 1, c.motion);
        // The assertion leaves the test at the first wrong answer, since the outputs mean
        // something different for each result. The trace above names the row that failed.
        ASSERT_EQ(ct::sweep_sphere_sphere(&centre, &t, a, target), c.result);
        if (c.result == 0) {
            // A miss must not write the centre: 99 is the x it was filled with before the call.
            EXPECT_EQ(centre.x, 99.0f);
            continue;
        }
        EXPECT_NEAR(t.x, c.t, 1e-6f);
        // The time is spread over the whole vector, so x and w have to be identical.
        EXPECT_EQ(t.x, t.w);
        EXPECT_NEAR(centre.x, c.x, 1e-5f);
        if (c.result == 2) {
            EXPECT_EQ(centre.w, 1.0f);  // the whole start vector, radius included
        }
    }
}

TEST(SphereSweep, TwoMovingSpheres) {
    ct::vec4 ca = kUnset, cb = kUnset, t = kUnset;
    // The gap between the surfaces is 10 - 2 = 8 and the spheres close at 5 + 5 = 10, so t is 0.8.
    // Each has then moved 4, to x = -1 and x = 1.
    ASSERT_EQ(ct::sweep_sphere_pair(&ca, &cb, &t, ctt::moving(v3(-5, 0, 0), 1, v3(5, 0, 0)),
                                    ctt::moving(v3(5, 0, 0), 1, v3(-5, 0, 0))),
              1);
    EXPECT_NEAR(t.x, 0.8f, 1e-6f);
    EXPECT_VEC_NEAR(ca, -1, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(cb, 1, 0, 0, 1e-5f);
    // Moving together at the same speed they never meet.
    EXPECT_EQ(ct::sweep_sphere_pair(&ca, &cb, &t, ctt::moving(v3(-5, 0, 0), 1, v3(5, 0, 0)),
                                    ctt::moving(v3(5, 0, 0), 1, v3(5, 0, 0))),
              0);
    // The motions are equal again, but the centres start 1 apart, less than the radii's sum of 2,
    // so the start overlap decides before any relative motion is looked at.
    ASSERT_EQ(ct::sweep_sphere_pair(&ca, &cb, &t, ctt::moving(v3(0, 0, 0), 1, v3(5, 0, 0)),
                                    ctt::moving(v3(1, 0, 0), 1, v3(5, 0, 0))),
              2);
    // The tolerance of 0 asks for the start centre itself, not one recomputed from the motion.
    EXPECT_VEC_NEAR(cb, 1, 0, 0, 0);
    EXPECT_EQ(t.x, 0.0f);
}

TEST(SphereSweep, MovingSphereAgainstMovingBox) {
    const ct::moving_sphere s = ctt::moving(v3(-5, 0, 0), 1, v3(10, 0, 0));
    ct::vec4 sc = kUnset, bc = kUnset, t = kUnset;
    // With the box at rest its near face is at x = -1, so the sphere of radius 1 stops with its
    // centre at -2, after 3 of its 10 units.
    ASSERT_EQ(ct::sweep_sphere_moving_aabb(&sc, &bc, &t, s, ctt::moving_box(v3(0, 0, 0), v3(1, 1, 1), v3(0, 0, 0))), 1);
    EXPECT_NEAR(t.x, 0.3f, 1e-6f);
    EXPECT_VEC_NEAR(sc, -2, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(bc, 0, 0, 0, 0);
    // The box comes to meet the sphere: relative motion 15, contact at t 0.2.
    ASSERT_EQ(ct::sweep_sphere_moving_aabb(&sc, &bc, &t, s, ctt::moving_box(v3(0, 0, 0), v3(1, 1, 1), v3(-5, 0, 0))), 1);
    // The gap of 3 closes at 15 per unit of t. The sphere covers 10 * 0.2 = 2 and the box 5 * 0.2
    // = 1 towards it, and both centres must be reported where they are at that time.
    EXPECT_NEAR(t.x, 0.2f, 1e-6f);
    EXPECT_VEC_NEAR(sc, -3, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(bc, -1, 0, 0, 1e-5f);
    // The sphere's centre is 0.5 outside the face at x = 1 and its radius is 1, so it overlaps at
    // the start and both motions are ignored.
    ASSERT_EQ(ct::sweep_sphere_moving_aabb(&sc, &bc, &t, ctt::moving(v3(1.5f, 0, 0), 1, v3(3, 0, 0)),
                                           ctt::moving_box(v3(0, 0, 0), v3(1, 1, 1), v3(0, 2, 0))),
              2);
    EXPECT_EQ(t.x, 0.0f);
    EXPECT_VEC_NEAR(sc, 1.5f, 0, 0, 0);
    // The box's underside is at y = 4 and the sphere's top stays at y = 1.
    EXPECT_EQ(ct::sweep_sphere_moving_aabb(&sc, &bc, &t, s, ctt::moving_box(v3(0, 5, 0), v3(1, 1, 1), v3(0, 0, 0))), 0);
}

// One row of a table for the segment forms: the centre travels from one point to the other with
// radius r. For a row with result 0 the last two fields are only fillers, and the loops never
// compare them.
struct SweptCase {
    const char* what;
    ct::vec4 from, to;
    float r;
    int result;
    ct::vec4 centre, contact;
};

// Runs each row against one box. A failed assertion returns from this helper only, so the rows
// after it are skipped while the calling test carries on.
void run_box_cases(const SweptCase* cases, size_t n, const ct::aabox& b) {
    for (size_t i = 0; i < n; ++i) {
        const SweptCase& c = cases[i];
        SCOPED_TRACE(c.what);
        // Filled anew for each row, so values left by the row before cannot pass for this row's
        // answer.
        ct::vec4 centre = kUnset, contact = kUnset;
        ASSERT_EQ(ct::sweep_sphere_aabb(&centre, &contact, ctt::seg(c.from, c.to, c.r), b), c.result);
        if (c.result == 0) continue;
        EXPECT_VEC_NEAR(centre, c.centre.x, c.centre.y, c.centre.z, 1e-4f);
        EXPECT_VEC_NEAR(contact, c.contact.x, c.contact.y, c.contact.z, 1e-4f);
    }
}

TEST(SphereSweep, SweptSphereAgainstAxisAlignedBox) {
    // The centre passes 0.2 above the edge at (-1, 1), so at contact it is sqrt(0.5^2 - 0.2^2) =
    // 0.458 short of it in x. At the corner both y and z are 0.2 off, which makes 0.08 under the
    // root and a distance of 0.412.
    const float edge_x = -1.0f - std::sqrt(0.25f - 0.04f);
    const float corner_x = -1.0f - std::sqrt(0.25f - 0.08f);
    // The row past the corner separates a rounded shape from a box merely grown by the radius. At
    // y = z = 1.4 the path is inside the grown box, which reaches 1.5, but sqrt(0.32) = 0.566 from
    // the corner, more than the radius of 0.5.
    const SweptCase cases[] = {
        {"start touches: contact clamped into the box", v3(1.2f, 0.3f, 0.5f), v3(9, 0, 0), 0.5f, 2,
         v3(1.2f, 0.3f, 0.5f), v3(1, 0.3f, 0.5f)},
        {"face", v3(-5, 0.2f, 0), v3(5, 0.2f, 0), 0.5f, 1, v3(-1.5f, 0.2f, 0), v3(-1, 0.2f, 0)},
        {"edge region", v3(-5, 1.2f, 0), v3(5, 1.2f, 0), 0.5f, 1, v3(edge_x, 1.2f, 0), v3(-1, 1, 0)},
        {"corner region", v3(-5, 1.2f, 1.2f), v3(5, 1.2f, 1.2f), 0.5f, 1, v3(corner_x, 1.2f, 1.2f), v3(-1, 1, 1)},
        {"past the rounded corner", v3(-5, 1.4f, 1.4f), v3(5, 1.4f, 1.4f), 0.5f, 0, v3(0, 0, 0), v3(0, 0, 0)},
        {"stops short", v3(-5, 0, 0), v3(-2, 0, 0), 0.5f, 0, v3(0, 0, 0), v3(0, 0, 0)},
        {"misses", v3(-5, 3, 0), v3(5, 3, 0), 0.5f, 0, v3(0, 0, 0), v3(0, 0, 0)},
    };
    run_box_cases(cases, sizeof cases / sizeof cases[0], ctt::box(v3(0, 0, 0), v3(1, 1, 1)));
    ct::vec4 centre = kUnset, contact = kUnset;
    // The table compares only x, y and z, so the first row is run again here to look at w.
    ASSERT_EQ(ct::sweep_sphere_aabb(&centre, &contact, ctt::seg(v3(1.2f, 0.3f, 0.5f), v3(9, 0, 0), 0.5f),
                                    ctt::box(v3(0, 0, 0), v3(1, 1, 1))),
              2);
    EXPECT_EQ(centre.w, 0.5f);  // the whole start vector
}

TEST(SphereSweep, SweptSphereAgainstOrientedBox) {
    // Half extents (2, 1, 1) turned a quarter about z: the box reaches 1 along x.
    const ct::orbox b = ctt::obox(v3(0, 0, 0), v3(2, 1, 1), ctt::quat_axis_angle(v3(0, 0, 1), kQuarterTurn));
    ct::vec4 centre = kUnset, contact = kUnset;
    // At y = 1.5 the path meets the flat side at x = -1 only because the long axis now stands
    // along y and reaches 2.
    ASSERT_EQ(ct::sweep_sphere_obb(&centre, &contact, ctt::seg(v3(-5, 1.5f, 0), v3(5, 1.5f, 0), 0.5f), b), 1);
    EXPECT_VEC_NEAR(centre, -1.5f, 1.5f, 0, 1e-4f);
    EXPECT_VEC_NEAR(contact, -1, 1.5f, 0, 1e-4f);
    // The path runs 0.6 above the box's top at y = 2, just more than the radius.
    EXPECT_EQ(ct::sweep_sphere_obb(&centre, &contact, ctt::seg(v3(-5, 2.6f, 0), v3(5, 2.6f, 0), 0.5f), b), 0);
    // With the identity rotation it agrees with the axis-aligned sweep.
    const ct::segment s = ctt::seg(v3(-5, 1.2f, 1.2f), v3(5, 1.2f, 1.2f), 0.5f);
    ct::vec4 c2, p2;
    // The path is that of the corner row above, where the rounded corner has to come out the same
    // in both sweeps. Both calls must answer 1 before c2 and p2 are read, as those start without a
    // value.
    ASSERT_EQ(ct::sweep_sphere_obb(&centre, &contact, s, ctt::obox(v3(0, 0, 0), v3(1, 1, 1))), 1);
    ASSERT_EQ(ct::sweep_sphere_aabb(&c2, &p2, s, ctt::box(v3(0, 0, 0), v3(1, 1, 1))), 1);
    EXPECT_VEC_NEAR(centre, c2.x, c2.y, c2.z, 1e-6f);
    EXPECT_VEC_NEAR(contact, p2.x, p2.y, p2.z, 1e-6f);
}

TEST(SphereSweep, SweptSphereAgainstCapsuleAndSegment) {
    const ct::segment cap = ctt::seg(v3(0, 0, 0), v3(4, 0, 0), 1);
    ct::vec4 centre = kUnset, contact = kUnset;
    // The radii add up to 1.5, which is where the centre stops above the axis. The contact is on
    // the capsule's surface at y = 1, not on its axis.
    ASSERT_EQ(ct::sweep_sphere_capsule(&centre, &contact, ctt::seg(v3(2, 5, 0), v3(2, -5, 0), 0.5f), cap), 1);
    EXPECT_VEC_NEAR(centre, 2, 1.5f, 0, 1e-4f);
    EXPECT_VEC_NEAR(contact, 2, 1, 0, 1e-4f);
    ASSERT_EQ(ct::sweep_sphere_capsule(&centre, &contact, ctt::seg(v3(2, 1.2f, 0), v3(2, 5, 0), 0.5f), cap), 2);
    EXPECT_VEC_NEAR(centre, 2, 1.2f, 0, 0);
    EXPECT_VEC_NEAR(contact, 2, 1, 0, 1e-5f);
    // Starting on the axis: the contact lies against the direction of travel.
    ASSERT_EQ(ct::sweep_sphere_capsule(&centre, &contact, ctt::seg(v3(2, 0, 0), v3(2, 3, 0), 0.5f), cap), 2);
    // With the centre on the axis there is no direction from axis to sphere to place the contact
    // by. The motion is +y, so the contact goes to the opposite side, one capsule radius below.
    EXPECT_VEC_NEAR(contact, 2, -1, 0, 1e-5f);
    // The path ends at y = 1.6, 0.1 before the contact height of 1.5.
    EXPECT_EQ(ct::sweep_sphere_capsule(&centre, &contact, ctt::seg(v3(2, 5, 0), v3(2, 1.6f, 0), 0.5f), cap), 0);

    const ct::segment line = ctt::seg(v3(0, 0, 0), v3(4, 0, 0));
    // The target now has no thickness, so the contact is on the line itself and the centre stops
    // one sphere radius above it.
    ASSERT_EQ(ct::sweep_sphere_segment(&centre, &contact, ctt::seg(v3(2, 5, 0), v3(2, -5, 0), 1), line), 1);
    EXPECT_VEC_NEAR(centre, 2, 1, 0, 1e-4f);
    EXPECT_VEC_NEAR(contact, 2, 0, 0, 1e-4f);
    // A touching start is answered differently here than for the capsule: the contact is not the
    // nearest point (2, 0, 0) but the one half a chord before it, at x = 2 - 0.866 = 1.134.
    ASSERT_EQ(ct::sweep_sphere_segment(&centre, &contact, ctt::seg(v3(2, 0.5f, 0), v3(2, 5, 0), 1), line), 2);
    EXPECT_VEC_NEAR(centre, 2, 0.5f, 0, 0);
    EXPECT_VEC_NEAR(contact, 2 - std::sqrt(0.75f), 0, 0, 1e-5f);  // where the segment enters the sphere
    // The path passes 2 beyond the segment's end at x = 4, twice the radius.
    EXPECT_EQ(ct::sweep_sphere_segment(&centre, &contact, ctt::seg(v3(6, 5, 0), v3(6, -5, 0), 1), line), 0);
}

TEST(SphereSweep, SweptSphereAgainstPlane) {
    // The plane is y = 0 with its normal up. It stops a sphere from either side: the one rising
    // from below halts at y = -0.5, one radius under it.
    const ct::plane ground = ctt::plane_through(v3(0, 1, 0), v3(0, 0, 0));
    const SweptCase cases[] = {
        {"dropped from above", v3(0, 3, 0), v3(0, -3, 0), 0.5f, 1, v3(0, 0.5f, 0), v3(0, 0, 0)},
        {"rising from below", v3(1, -3, 0), v3(1, 3, 0), 0.5f, 1, v3(1, -0.5f, 0), v3(1, 0, 0)},
        {"touching at the start", v3(2, 0.3f, 0), v3(2, 5, 0), 0.5f, 2, v3(2, 0.3f, 0), v3(2, 0, 0)},
        {"parallel above", v3(0, 3, 0), v3(5, 3, 0), 0.5f, 0, v3(0, 0, 0), v3(0, 0, 0)},
        {"reaching the plane only beyond its end", v3(0, 3, 0), v3(0, 1, 0), 0.5f, 0, v3(0, 0, 0), v3(0, 0, 0)},
    };
    for (const SweptCase& c : cases) {
        SCOPED_TRACE(c.what);
        ct::vec4 centre = kUnset, contact = kUnset;
        ASSERT_EQ(ct::sweep_sphere_plane(&centre, &contact, ctt::seg(c.from, c.to, c.r), ground), c.result);
        if (c.result == 0) continue;
        EXPECT_VEC_NEAR(centre, c.centre.x, c.centre.y, c.centre.z, 1e-5f);
        EXPECT_VEC_NEAR(contact, c.contact.x, c.contact.y, c.contact.z, 1e-5f);
    }
}

TEST(SphereSweep, SweptSphereAgainstQuadrangle) {
    // The face is in y = 0 and has an edge at x = 1. A sphere dropped at x = 1.3 is 0.3 outside
    // that edge and comes to rest on it at a height of sqrt(0.25 - 0.09) = 0.4, lower than the 0.5
    // it keeps over the face.
    const ct::quadrangle floor = ctt::floor_y(1);
    const SweptCase cases[] = {
        {"dropped onto the middle", v3(0.2f, 3, 0.1f), v3(0.2f, -3, 0.1f), 0.5f, 1, v3(0.2f, 0.5f, 0.1f),
         v3(0.2f, 0, 0.1f)},
        {"dropped beside it: caught by the edge", v3(1.3f, 3, 0), v3(1.3f, -3, 0), 0.5f, 1, v3(1.3f, 0.4f, 0),
         v3(1, 0, 0)},
        {"parallel above, higher than its radius", v3(-3, 0.6f, 0), v3(3, 0.6f, 0), 0.5f, 0, v3(0, 0, 0), v3(0, 0, 0)},
        {"start centre on an edge", v3(1, 0, 0), v3(1, 3, 0), 0.5f, 2, v3(1, 0, 0), v3(1, 0, 0)},
        {"start touching the face", v3(0, 0.3f, 0), v3(0, 3, 0), 0.5f, 2, v3(0, 0.3f, 0), v3(0, 0, 0)},
        {"plane only beyond its end, no edge either", v3(0, 3, 0), v3(0, 1, 0), 0.5f, 0, v3(0, 0, 0), v3(0, 0, 0)},
        {"dropped far beside it", v3(3, 3, 0), v3(3, -3, 0), 0.5f, 0, v3(0, 0, 0), v3(0, 0, 0)},
    };
    for (const SweptCase& c : cases) {
        SCOPED_TRACE(c.what);
        ct::vec4 centre = kUnset, contact = kUnset;
        ASSERT_EQ(ct::sweep_sphere_quad(&centre, &contact, ctt::seg(c.from, c.to, c.r), floor), c.result);
        if (c.result == 0) {
            // A miss has to leave the output alone here too, whichever part of the quadrangle was
            // tried.
            EXPECT_EQ(centre.x, 99.0f);
            continue;
        }
        EXPECT_VEC_NEAR(centre, c.centre.x, c.centre.y, c.centre.z, 1e-4f);
        EXPECT_VEC_NEAR(contact, c.contact.x, c.contact.y, c.contact.z, 1e-4f);
    }
    // The face-only form misses what only an edge catches; the edge-only form misses the face.
    ct::vec4 centre, contact;
    // The sphere meets the plane at (1.3, 0, 0), which is off the face, so only the edge test can
    // report it.
    EXPECT_EQ(ct::sweep_sphere_quad_face(&centre, &contact, ctt::seg(v3(1.3f, 3, 0), v3(1.3f, -3, 0), 0.5f), floor), 0);
    EXPECT_EQ(ct::sweep_sphere_quad_face(&centre, &contact, ctt::seg(v3(0, 3, 0), v3(0, -3, 0), 0.5f), floor), 1);
    // From the middle the edge at x = 1 is twice the radius away, so the sphere drops through
    // without touching it.
    EXPECT_EQ(ct::sweep_sphere_quad_edges(&centre, &contact, ctt::seg(v3(0, 3, 0), v3(0, -3, 0), 0.5f), floor), 0);
    EXPECT_EQ(ct::sweep_sphere_quad_edges(&centre, &contact, ctt::seg(v3(1.3f, 3, 0), v3(1.3f, -3, 0), 0.5f), floor), 1);
}

TEST(SphereSweep, SweptSphereAgainstTriangle) {
    // The corner order sets the normal: (0, 0, 2) cross (2, 0, 0) points along +y, towards the
    // falling spheres.
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(0, 0, 2), v3(2, 0, 0));  // normal +y
    ct::vec4 centre = kUnset, contact = kUnset;
    ASSERT_EQ(ct::sweep_sphere_triangle(&centre, &contact, ctt::seg(v3(0.5f, 3, 0.5f), v3(0.5f, -3, 0.5f), 0.25f), t), 1);
    EXPECT_VEC_NEAR(centre, 0.5f, 0.25f, 0.5f, 1e-5f);
    EXPECT_VEC_NEAR(contact, 0.5f, 0, 0.5f, 1e-5f);
    // Dropped just beyond the hypotenuse x + z = 2: caught by that edge.
    ASSERT_EQ(ct::sweep_sphere_triangle(&centre, &contact, ctt::seg(v3(1.1f, 3, 1.1f), v3(1.1f, -3, 1.1f), 0.25f), t), 1);
    // The point (1.1, 1.1) is 0.2 / sqrt(2) = 0.141 beyond the hypotenuse, within the radius of
    // 0.25, and its nearest point on that edge is (1, 1).
    EXPECT_VEC_NEAR(contact, 1, 0, 1, 1e-4f);
    EXPECT_EQ(ct::sweep_sphere_triangle_face(&centre, &contact, ctt::seg(v3(1.1f, 3, 1.1f), v3(1.1f, -3, 1.1f), 0.25f), t), 0);
    // Above (0.5, 0.5) the nearest edges are 0.5 away, twice the radius, so this drop belongs to
    // the face alone.
    EXPECT_EQ(ct::sweep_sphere_triangle_edges(&centre, &contact, ctt::seg(v3(0.5f, 3, 0.5f), v3(0.5f, -3, 0.5f), 0.25f), t), 0);
    // At (1.5, 1.5) the hypotenuse is 0.707 away, so neither face nor edge is reached.
    EXPECT_EQ(ct::sweep_sphere_triangle(&centre, &contact, ctt::seg(v3(1.5f, 3, 1.5f), v3(1.5f, -3, 1.5f), 0.25f), t), 0);
}

}  // namespace
