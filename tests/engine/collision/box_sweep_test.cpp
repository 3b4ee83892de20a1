#include "engine/collision/box_sweep.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/box_overlap.h"
#include "engine/collision/oriented_point.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::kPi;
using ctt::kUnset;
using ctt::v3;


TEST(BoxSweep, FacesAreWoundCounterClockwiseAboutTheirOutwardNormals) {
    const ct::aabox b = ctt::box(v3(10, 20, 30), v3(1, 2, 3));
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        ct::quadrangle q;
        ASSERT_EQ(ct::aabb_face_quad(b, &q, f), &q);
        const int axis = f / 2;
        const float sign = (f & 1) ? -1.0f : 1.0f;
        EXPECT_EQ(q.normal[axis], sign);
        EXPECT_EQ(q.normal[(axis + 1) % 3], 0.0f);
        EXPECT_EQ(q.corner[0].w, ct::dot(q.normal, q.corner[0]));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q.corner[i][axis], b.centre[axis] + sign * b.half[axis]);
            const ct::vec4 turn = ct::cross(q.corner[(i + 1) % 4] - q.corner[i], q.corner[(i + 2) % 4] - q.corner[(i + 1) % 4]);
            EXPECT_GT(ct::dot(turn, q.normal), 0.0f) << "corner " << i;
        }
    }
}

TEST(BoxSweep, BoxAgainstBox) {
    struct Case {
        const char* what;
        ct::vec4 ca, va, cb, vb;
        int result;
        float t;
        ct::vec4 at;  // A's centre at t
    };
    const Case cases[] = {
        {"A runs into B at t 0.25", v3(0, 0, 0), v3(4, 0, 0), v3(3, 0, 0), v3(0, 0, 0), 1, 0.25f, v3(1, 0, 0)},
        // With no zero component of the relative motion nothing caps the exit at 1: contact is reported
        // after the step.
        {"diagonal approach reports t 4", v3(0, 0, 0), v3(2, 2, 2), v3(10, 10, 10), v3(0, 0, 0), 1, 4.0f, v3(8, 8, 8)},
        {"already overlapping", v3(0, 0, 0), v3(4, 0, 0), v3(1.5f, 0.5f, 0), v3(0, 0, 0), 2, 0.0f, v3(0, 0, 0)},
        {"both moving towards each other", v3(0, 0, 0), v3(2, 0, 0), v3(4, 0, 0), v3(-2, 0, 0), 1, 0.5f, v3(1, 0, 0)},
        {"apart and not closing", v3(0, 0, 0), v3(-4, 0, 0), v3(3, 0, 0), v3(0, 0, 0), 0, 0, v3(0, 0, 0)},
        {"passing beside", v3(0, 3, 0), v3(6, 0, 0), v3(3, 0, 0), v3(0, 0, 0), 0, 0, v3(0, 0, 0)},
        {"reaching it only after the step", v3(0, 0, 0), v3(0.5f, 0, 0), v3(3, 0, 0), v3(0, 0, 0), 0, 0, v3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ct::vec4 ca = kUnset, cb = kUnset, t = kUnset;
        const int r = ct::sweep_aabb_aabb(&ca, &cb, &t, ctt::moving_box(c.ca, v3(1, 1, 1), c.va),
                                          ctt::moving_box(c.cb, v3(1, 1, 1), c.vb));
        ASSERT_EQ(r, c.result);
        if (r == 0) continue;
        EXPECT_NEAR(t.x, c.t, 1e-6f);
        EXPECT_EQ(t.y, t.x);
        EXPECT_VEC_NEAR(ca, c.at.x, c.at.y, c.at.z, 1e-5f);
        EXPECT_VEC_NEAR(cb, c.cb.x + c.t * c.vb.x, c.cb.y + c.t * c.vb.y, c.cb.z + c.t * c.vb.z, 1e-5f);
    }
}

TEST(BoxSweep, BoxAgainstPlane) {
    const ct::plane ground = ctt::plane_through(v3(0, 1, 0), v3(3, 0, 3));
    ct::vec4 centre = kUnset, contact = kUnset, t = kUnset;
    // Falling flat: the contact is the middle of the bottom face (the zero normal components stay put).
    ASSERT_EQ(ct::sweep_aabb_plane(&centre, &contact, &t, ctt::moving_box(v3(0, 5, 0), v3(1, 1, 1), v3(0, -10, 0)), ground), 1);
    EXPECT_NEAR(t.x, 0.4f, 1e-6f);
    EXPECT_VEC_NEAR(centre, 0, 1, 0, 1e-5f);
    EXPECT_VEC_NEAR(contact, 0, 0, 0, 1e-5f);
    // Resting on it: touching at the start, the bottom face's middle projected.
    ASSERT_EQ(ct::sweep_aabb_plane(&centre, &contact, &t, ctt::moving_box(v3(0, 1, 0), v3(1, 1, 1), v3(5, 0, 0)), ground), 2);
    EXPECT_EQ(t.x, 0.0f);
    EXPECT_VEC_NEAR(contact, 0, 0, 0, 1e-6f);
    // Sliding parallel, and moving away.
    EXPECT_EQ(ct::sweep_aabb_plane(&centre, &contact, &t, ctt::moving_box(v3(0, 2, 0), v3(1, 1, 1), v3(5, 0, 0)), ground), 0);
    EXPECT_EQ(ct::sweep_aabb_plane(&centre, &contact, &t, ctt::moving_box(v3(0, 2, 0), v3(1, 1, 1), v3(0, 5, 0)), ground), 0);
    EXPECT_EQ(ct::sweep_aabb_plane(&centre, &contact, &t, ctt::moving_box(v3(0, 9, 0), v3(1, 1, 1), v3(0, -5, 0)), ground), 0);
    // A slanted plane is met by the box corner nearest to it.
    const ct::plane slope = ctt::plane_through(v3(0.6f, 0.8f, 0), v3(0, 0, 0));
    ASSERT_EQ(ct::sweep_aabb_plane(&centre, &contact, &t, ctt::moving_box(v3(0, 5, 0), v3(1, 1, 1), v3(0, -10, 0)), slope), 1);
    // The reach towards the plane is 0.6 + 0.8 = 1.4: the centre stops 1.4 / 0.8 above the origin.
    EXPECT_NEAR(centre.y, 1.75f, 1e-5f);
    EXPECT_VEC_NEAR(contact, -1, 0.75f, 0, 1e-5f);
    EXPECT_NEAR(ct::dot(slope.normal, contact), 0.0f, 1e-5f);
}

TEST(BoxSweep, BoxFallingFlatOntoQuadrangle) {
    const ct::quadrangle floor = ctt::floor_y(3);
    ct::vec4 centre = kUnset, contact = kUnset, t = kUnset;
    ASSERT_EQ(ct::sweep_aabb_quad(&centre, &contact, &t, ctt::moving_box(v3(0.5f, 5, 0.3f), v3(1, 1, 1), v3(0, -10, 0)), floor), 1);
    EXPECT_NEAR(t.x, 0.4f, 1e-6f);
    EXPECT_VEC_NEAR(centre, 0.5f, 1, 0.3f, 1e-5f);
    EXPECT_VEC_NEAR(contact, 0.5f, 0, 0.3f, 1e-5f);
    // Half over the edge: the middle of the part under the box.
    ASSERT_EQ(ct::sweep_aabb_quad(&centre, &contact, &t, ctt::moving_box(v3(2.5f, 5, 0), v3(1, 1, 1), v3(0, -10, 0)), floor), 1);
    EXPECT_VEC_NEAR(contact, 2.25f, 0, 0, 1e-5f);
    // Beside it, and resting on it.
    EXPECT_EQ(ct::sweep_aabb_quad(&centre, &contact, &t, ctt::moving_box(v3(4.5f, 5, 0), v3(1, 1, 1), v3(0, -10, 0)), floor), 0);
    ASSERT_EQ(ct::sweep_aabb_quad(&centre, &contact, &t, ctt::moving_box(v3(0.5f, 1, 0), v3(1, 1, 1), v3(0, -10, 0)), floor), 2);
    EXPECT_EQ(t.x, 0.0f);
    EXPECT_NEAR(contact.y, 0.0f, 1e-6f);
    // Not moving and not touching: no leading face.
    EXPECT_EQ(ct::sweep_aabb_quad(&centre, &contact, &t, ctt::moving_box(v3(0, 5, 0), v3(1, 1, 1), v3(0, 0, 0)), floor), 0);
    EXPECT_EQ(ct::sweep_aabb_quad_edges(&centre, &contact, &t, ctt::moving_box(v3(0, 5, 0), v3(1, 1, 1), v3(0, 0, 0)), floor), 0);
}

// A large quadrangle through the origin with a normal that has no zero component.
ct::quadrangle slanted_quad(ct::vec4 n, float size) {
    const ct::vec4 u = ct::safe_normalize(ct::cross(n, v3(0, 0, 1)));
    const ct::vec4 w = ct::cross(n, u);
    return ctt::quad_n(n, (u + w) * -size, (u - w) * size, (u + w) * size, (w - u) * size);
}

TEST(BoxSweep, BoxFallingCornerFirstOntoQuadrangle) {
    const ct::vec4 n = v3(0.48f, 0.8f, 0.36f);
    const ct::quadrangle big = slanted_quad(n, 5);
    ct::vec4 centre = kUnset, contact = kUnset, t = kUnset;
    const ct::moving_aabox box = ctt::moving_box(v3(0, 4, 0), v3(0.5f, 0.5f, 0.5f), v3(0, -8, 0));
    ASSERT_EQ(ct::sweep_aabb_quad(&centre, &contact, &t, box, big), 1);
    EXPECT_NEAR(t.x, 0.371875f, 1e-5f);
    EXPECT_VEC_NEAR(contact, -0.5f, 0.525f, -0.5f, 1e-4f);  // the corner nearest the plane
    // A small quadrangle whose middle lies under the box but which the lowest corner misses: met later
    // by the boundary stage, with the contact on the quadrangle and inside the box's footprint.
    const ct::quadrangle small = slanted_quad(n, 0.2f);
    ASSERT_EQ(ct::sweep_aabb_quad(&centre, &contact, &t, box, small), 1);
    EXPECT_GT(t.x, 0.371875f);
    EXPECT_LE(t.x, 1.0f);
    EXPECT_NEAR(ct::dot(n, contact), 0.0f, 1e-4f);
    EXPECT_LE(std::fabs(contact.x), 0.5f + 1e-4f);
    EXPECT_LE(std::fabs(contact.z), 0.5f + 1e-4f);
}

TEST(BoxSweep, PolygonEdgeRunsIntoABoxFace) {
    // A wall in the plane x = 0 spanning y, z in [0, 2]; the box slides past it diagonally, so its +Z face
    // reaches the wall's edge z = 0 at t 0.5 while straddling the wall.
    const ct::quadrangle wall = ctt::quad(v3(0, 0, 0), v3(0, 0, 2), v3(0, 2, 2), v3(0, 2, 0));
    ct::vec4 centre = kUnset, contact = kUnset, t = kUnset;
    const ct::moving_aabox box = ctt::moving_box(v3(-3, 1, -2), v3(0.5f, 0.5f, 0.5f), v3(6, 0, 3));
    ASSERT_EQ(ct::sweep_aabb_quad(&centre, &contact, &t, box, wall), 1);
    EXPECT_NEAR(t.x, 0.5f, 1e-5f);
    EXPECT_VEC_NEAR(centre, 0, 1, -0.5f, 1e-4f);
    EXPECT_NEAR(contact.x, 0.0f, 1e-5f);
    EXPECT_NEAR(contact.z, 0.0f, 1e-5f);
    EXPECT_GE(contact.y, 0.5f - 1e-5f);
    EXPECT_LE(contact.y, 1.5f + 1e-5f);
    // The edge stage alone finds the same contact; a box passing wholly beside the wall finds none.
    ASSERT_EQ(ct::sweep_aabb_quad_edges(&centre, &contact, &t, box, wall), 1);
    EXPECT_NEAR(t.x, 0.5f, 1e-5f);
    EXPECT_EQ(ct::sweep_aabb_quad(&centre, &contact, &t, ctt::moving_box(v3(-3, 1, -2), v3(0.5f, 0.5f, 0.5f), v3(6, 0, 1)), wall), 0);
}

TEST(BoxSweep, BoxAgainstTriangle) {
    const ct::triangle t = ctt::tri(v3(-3, 0, -3), v3(-3, 0, 3), v3(3, 0, -3));  // normal +y, x + z <= 0
    ct::vec4 centre = kUnset, contact = kUnset, tt = kUnset;
    ASSERT_EQ(ct::sweep_aabb_triangle(&centre, &contact, &tt, ctt::moving_box(v3(-1, 5, -1), v3(0.5f, 0.5f, 0.5f), v3(0, -10, 0)), t), 1);
    EXPECT_NEAR(tt.x, 0.45f, 1e-6f);
    EXPECT_VEC_NEAR(contact, -1, 0, -1, 1e-5f);
    EXPECT_EQ(ct::sweep_aabb_triangle(&centre, &contact, &tt, ctt::moving_box(v3(2, 5, 2), v3(0.5f, 0.5f, 0.5f), v3(0, -10, 0)), t), 0);
    const ct::triangle wall = ctt::tri(v3(0, 0, 0), v3(0, 0, 2), v3(0, 2, 0));
    ASSERT_EQ(ct::sweep_aabb_triangle_edges(&centre, &contact, &tt, ctt::moving_box(v3(-3, 0.5f, -2), v3(0.5f, 0.5f, 0.5f), v3(6, 0, 3)), wall), 1);
    EXPECT_NEAR(tt.x, 0.5f, 1e-5f);
}

TEST(BoxSweep, BoxAgainstOrientedBox) {
    ct::vec4 centre = kUnset, contact = kUnset, t = kUnset;
    // Face to face with an unturned box: the middle of the shared square.
    const ct::orbox plain = ctt::obox(v3(0, 0, 0), v3(1, 1, 1));
    ASSERT_EQ(ct::sweep_aabb_obb(&centre, &contact, &t, ctt::moving_box(v3(-5, 0, 0), v3(0.5f, 0.5f, 0.5f), v3(10, 0, 0)), plain), 1);
    EXPECT_NEAR(t.x, 0.35f, 1e-6f);
    EXPECT_VEC_NEAR(centre, -1.5f, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(contact, -1, 0, 0, 1e-5f);
    // Falling onto the top of a box turned about y.
    const ct::orbox turned_y = ctt::obox(v3(0, 0, 0), v3(2, 1, 2), ctt::quat_axis_angle(v3(0, 1, 0), kPi / 6));
    ASSERT_EQ(ct::sweep_aabb_obb(&centre, &contact, &t, ctt::moving_box(v3(0, 5, 0), v3(0.5f, 0.5f, 0.5f), v3(0, -10, 0)), turned_y), 1);
    EXPECT_NEAR(t.x, 0.35f, 1e-5f);
    EXPECT_VEC_NEAR(contact, 0, 1, 0, 1e-4f);
    // Running into the edge of a box turned 45 degrees about z: the edge touches the box's leading face.
    const ct::orbox diamond = ctt::obox(v3(0, 0, 0), v3(1, 1, 1), ctt::quat_axis_angle(v3(0, 0, 1), kPi / 4));
    ASSERT_EQ(ct::sweep_aabb_obb(&centre, &contact, &t, ctt::moving_box(v3(-5, 0, 0), v3(0.5f, 0.5f, 0.5f), v3(10, 0, 0)), diamond), 1);
    EXPECT_NEAR(t.x, (5.0f - 0.5f - std::sqrt(2.0f)) / 10.0f, 1e-5f);
    EXPECT_VEC_NEAR(centre, -0.5f - std::sqrt(2.0f), 0, 0, 1e-4f);
    EXPECT_VEC_NEAR(contact, -std::sqrt(2.0f), 0, 0, 1e-4f);
    // Overlapping at the start: the oriented box's point nearest the box centre.
    const ct::moving_aabox inside = ctt::moving_box(v3(-1.5f, 0.2f, 0), v3(0.5f, 0.5f, 0.5f), v3(3, 0, 0));
    ASSERT_EQ(ct::sweep_aabb_obb(&centre, &contact, &t, inside, diamond), 2);
    EXPECT_EQ(t.x, 0.0f);
    const ct::vec4 nearest = ClampPointToOrientedBox(inside.centre, diamond);
    EXPECT_VEC_NEAR(contact, nearest.x, nearest.y, nearest.z, 0);
    // Passing beside, and standing still apart.
    EXPECT_EQ(ct::sweep_aabb_obb(&centre, &contact, &t, ctt::moving_box(v3(-5, 3, 0), v3(0.5f, 0.5f, 0.5f), v3(10, 0, 0)), diamond), 0);
    EXPECT_EQ(ct::sweep_aabb_obb(&centre, &contact, &t, ctt::moving_box(v3(-5, 0, 0), v3(0.5f, 0.5f, 0.5f), v3(0, 0, 0)), diamond), 0);
}

// The first time on [0, 1] at which the moving box overlaps the oriented box, found by stepping the
// overlap test along the path; -1 when it never does.
float first_overlap(const ct::moving_aabox& box, const ct::orbox& obb) {
    constexpr int kSteps = 20000;
    for (int i = 0; i <= kSteps; ++i) {
        const float t = float(i) / kSteps;
        if (ct::test_aabb_obb(ct::aabox{ct::with_w(box.centre + box.motion * t, box.centre.w), box.half}, obb) != 0) return t;
    }
    return -1.0f;
}

TEST(BoxSweep, BoxPassingCloseBesideATurnedBox) {
    // Boxes turned about one world axis, so two of their faces have a normal along that axis and the
    // other four a normal with a zero component on it. Each path passes close beside the turned box
    // where a box face or edge reaches such a face's plane beside the face: nothing is touched. The
    // same path with the box a tenth larger does touch, and the sweep finds the first touch.
    struct Case {
        const char* what;
        int axis;
        float angle;
        ct::vec4 half, c, h, v;
    };
    const Case cases[] = {
        {"about x, past the +X face", 0, 0.54f, v3(1.245f, 0.785f, 0.545f), v3(0.12f, 1.76f, 0.8f),
         v3(0.746f, 0.254f, 0.233f), v3(1.74f, -0.68f, -1.35f)},
        {"about y, past the +Y face", 1, 1.215f, v3(0.515f, 0.72f, 1.325f), v3(3.72f, 1.32f, 0.32f),
         v3(0.719f, 0.242f, 0.749f), v3(-2.49f, -0.48f, -1.6f)},
        {"about z, past the -Z face", 2, -1.425f, v3(1.345f, 1.1f, 1.285f), v3(-3.52f, 2.92f, 3.04f),
         v3(0.599f, 0.707f, 0.221f), v3(3.85f, -1.48f, -7.25f)},
        {"about z, past a side face", 2, 0.405f, v3(0.685f, 0.915f, 0.9f), v3(1.84f, -2.4f, -0.4f),
         v3(0.62f, 0.773f, 0.266f), v3(-3.86f, 0.73f, -0.1f)},
        {"about z, past another side face", 2, -1.215f, v3(0.615f, 1.115f, 1.405f), v3(-2.64f, -1, 0.2f),
         v3(0.311f, 0.674f, 0.311f), v3(2.2f, 3.83f, 0.05f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ct::vec4 axis = v3(c.axis == 0, c.axis == 1, c.axis == 2);
        const ct::orbox obb = ctt::obox(v3(0, 0, 0), c.half, ctt::quat_axis_angle(axis, c.angle));
        ct::vec4 centre = kUnset, contact = kUnset, t = kUnset;
        const ct::moving_aabox beside = ctt::moving_box(c.c, c.h, c.v);
        ASSERT_LT(first_overlap(beside, obb), 0.0f);
        EXPECT_EQ(ct::sweep_aabb_obb(&centre, &contact, &t, beside, obb), 0);

        const ct::moving_aabox larger = ctt::moving_box(c.c, c.h * 1.1f, c.v);
        const float touch = first_overlap(larger, obb);
        ASSERT_GT(touch, 0.0f);
        ASSERT_EQ(ct::sweep_aabb_obb(&centre, &contact, &t, larger, obb), 1);
        EXPECT_NEAR(t.x, touch, 2e-4f);
        EXPECT_LE(ct::dot(ClampPointToOrientedBox(contact, obb) - contact, ClampPointToOrientedBox(contact, obb) - contact), 1e-6f);
    }
}

TEST(BoxSweep, ClampPointToOrientedBox) {
    const ct::orbox diamond = ctt::obox(v3(1, 0, 0), v3(1, 1, 1), ctt::quat_axis_angle(v3(0, 0, 1), kPi / 4));
    EXPECT_VEC_NEAR(ClampPointToOrientedBox(v3(1.2f, 0.3f, 0.5f), diamond), 1.2f, 0.3f, 0.5f, 1e-6f);  // inside
    EXPECT_VEC_NEAR(ClampPointToOrientedBox(v3(-3, 0, 0), diamond), 1 - std::sqrt(2.0f), 0, 0, 1e-5f);  // the tip
    EXPECT_VEC_NEAR(ClampPointToOrientedBox(v3(1, 0, 4), diamond), 1, 0, 1, 1e-6f);                  // the top face
}

}  // namespace
