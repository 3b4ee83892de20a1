/*
 * Exercises the geometric queries for closest points, segment crossings, outline tests, box
 * numbering and hull extent, mostly against one unit square. Its first three corners also serve as
 * a triangle. Many queries return a feature or hit code and write their point or parameter through
 * a pointer, so the tests check both the code and what was written. Lines and segments are given
 * as start and direction in the parameter tests, but as two end points in the crossing and plane
 * tests.
 */
#include "engine/physics/narrow_geometry.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using pair_test::v3;

// The unit square in the z = 0 plane, counter-clockwise seen from +z.
const vec4 kSquare[4] = {v3(0, 0, 0), v3(1, 0, 0), v3(1, 1, 0), v3(0, 1, 0)};
const vec4 kUp = v3(0, 0, 1);

void expect_vec(const vec4& got, const vec4& want, float tol = 1e-6f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Edge i runs from corner i to the next one, so on the unit square edge 0 is y = 0 and edge 1 is x
// = 1. A point's height above the plane must not change the feature chosen, which is why some
// cases have z above zero.
TEST(NarrowGeometry, ClosestPointOnQuadClassifiesVertexEdgeAndFace) {
    struct Case {
        vec4 p;
        int feature;
        vec4 point;
    };
    const Case cases[] = {
        {v3(2, 0, 0), kFeatureVertex + 1, v3(1, 0, 0)},        // on the edge's line beyond vertex 1
        {v3(-1, -1, 3), kFeatureVertex + 0, v3(0, 0, 0)},
        {v3(0.5f, -1, 0), kFeatureEdge + 0, v3(0.5f, 0, 0)},
        {v3(1.5f, 0.25f, 2), kFeatureEdge + 1, v3(1, 0.25f, 0)},
        {v3(0.25f, 0.75f, 2), kFeatureFace, v3(0.25f, 0.75f, 0)},
    };
    for (const Case& c : cases) {
        int f = -1;
        const vec4 q = closest_point_on_quad(c.p, kSquare, kUp, &f);
        EXPECT_EQ(f, c.feature) << c.p.x << "," << c.p.y;
        expect_vec(q, c.point);
    }
    const vec4 tri[3] = {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)};
    int f = -1;
    // (1, 1) drops onto the slanted edge x + y = 1 at its middle, (0.5, 0.5). That edge runs from
    // corner 1 to corner 2, hence edge 1.
    expect_vec(closest_point_on_triangle(v3(1, 1, 0), tri, kUp, &f), v3(0.5f, 0.5f, 0));
    EXPECT_EQ(f, kFeatureEdge + 1);
}

// A corner counts as switched on when either edge that meets there is on. The face case is still
// accepted with three of the four edges off. Zero means no feature, and the output point is then
// left untouched.
TEST(NarrowGeometry, GatedClosestPointRefusesSwitchedOffFeatures) {
    const uint32_t only_edge0 = kPolygonEdgeBit0;
    struct Case {
        vec4 p;
        int want;
    };
    const Case cases[] = {
        {v3(2, 2, 1), 0},                      // vertex 2: edges 1 and 2 are off
        {v3(2, -1, 1), kFeatureVertex + 1},    // vertex 1: edge 0 is on
        {v3(0.5f, 0.5f, 1), kFeatureFace},
        {v3(0.5f, -1, 1), kFeatureEdge + 0},
        {v3(0.5f, 2, 1), 0},                   // edge 2 is off
    };
    for (const Case& c : cases) {
        vec4 out = v3(9, 9, 9);
        // The low 28 bits are set as well, to show that they do not switch on any edge.
        EXPECT_EQ(closest_point_on_quad_gated(c.p, kSquare, kUp, only_edge0 | 0x0FFFFFFFu, &out), c.want) << c.p.x;
        if (c.want == 0) expect_vec(out, v3(9, 9, 9));  // not moved to another feature
    }
    const vec4 tri[3] = {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)};
    vec4 out{};
    // Triangle vertex 0 is switched on by edge 2 (bit 30).
    EXPECT_EQ(closest_point_on_triangle_gated(v3(-1, -1, 0), tri, kUp, 1u << 30, &out), kFeatureVertex + 0);
    // The nearest feature is vertex 1, where edges 0 and 1 meet. Both are off, so the answer is
    // zero even though edge 2 is on.
    EXPECT_EQ(closest_point_on_triangle_gated(v3(2, -1, 0), tri, kUp, 1u << 30, &out), 0);
}

TEST(NarrowGeometry, ClosestParametersOfLinesAndSegments) {
    float t = -1, s = -1;
    // Crossing lines.
    closest_params_lines(v3(-1, 0, 0), v3(2, 0, 0), v3(0, -1, 1), v3(0, 2, 0), &t, &s);
    // The first line reaches x = 0 at -1 + 2t = 0 and the second reaches y = 0 at -1 + 2s = 0. The
    // gap of 1 in z does not affect either value.
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(s, 0.5f);
    // Parallel: t stays at the middle of the first, s matches it.
    closest_params_lines(v3(0, 0, 0), v3(1, 0, 0), v3(2, 1, 0), v3(1, 0, 0), &t, &s);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // The middle of the first is x = 0.5, and 2 + s = 0.5 gives s = -1.5.
    EXPECT_FLOAT_EQ(s, -1.5f);
    // The same pair as segments: s = -1.5 is outside 0 to 1, so the result is 0. Starting the
    // second at x = 0.2 gives s = 0.3, which is inside.
    EXPECT_EQ(closest_params_segments_inside(v3(0, 0, 0), v3(1, 0, 0), v3(2, 1, 0), v3(1, 0, 0), &t, &s), 0);
    EXPECT_EQ(closest_params_segments_inside(v3(0, 0, 0), v3(1, 0, 0), v3(0.2f, 1, 0), v3(1, 0, 0), &t, &s), 1);
    EXPECT_FLOAT_EQ(s, 0.3f);
    // Nearest points just past either end of the first segment are not inside it.
    EXPECT_EQ(closest_params_segments_inside(v3(-1, 0, 0), v3(2, 0, 0), v3(1.1f, -1, 1), v3(0, 2, 0), &t, &s), 0);
    // t = (1.1 + 1) / 2 = 1.05, so the parameters are written even when the result is 0.
    EXPECT_FLOAT_EQ(t, 1.05f);
    EXPECT_EQ(closest_params_segments_inside(v3(-1, 0, 0), v3(2, 0, 0), v3(-1.1f, -1, 1), v3(0, 2, 0), &t, &s), 0);
    EXPECT_EQ(closest_params_segments_inside(v3(-1, 0, 0), v3(2, 0, 0), v3(0.9f, -1, 1), v3(0, 2, 0), &t, &s), 1);
    // Clamped: the second segment lies beyond the first's end.
    closest_params_segments_clamped(v3(0, 0, 0), v3(1, 0, 0), v3(3, -1, 0), v3(0, 2, 0), &t, &s);
    // Unclamped, t would be 3. It is held at 1, and s = 0.5 is the point of the second segment
    // level with that end.
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(s, 0.5f);
    closest_params_segments_clamped(v3(0, 0, 0), v3(1, 0, 0), v3(0.5f, 2, 0), v3(0, 1, 0), &t, &s);
    // The second segment starts at y = 2 and points away, so its unclamped s of -2 is held at 0.
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
}

TEST(NarrowGeometry, SegmentCrossesQuadOnlyFromFrontToBack) {
    float t = -1;
    // The height falls from 1 to -3 and reaches the plane after a quarter of the way, t = 0.25.
    // With y greater than x the point lies in the half made of corners 0, 2 and 3.
    EXPECT_EQ(segment_crosses_quad(v3(0.25f, 0.75f, 1), v3(0.25f, 0.75f, -3), kSquare, &t), 1);  // 2nd triangle
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_EQ(segment_crosses_quad(v3(0.75f, 0.25f, 2), v3(0.75f, 0.25f, 0), kSquare, &t), 1);  // ends on the plane
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_EQ(segment_crosses_quad(v3(0.25f, 0.75f, -1), v3(0.25f, 0.75f, 1), kSquare, &t), 0);  // back to front
    EXPECT_EQ(segment_crosses_quad(v3(0.75f, 0.25f, -1), v3(0.75f, 0.25f, 1), kSquare, &t), 0);
    EXPECT_EQ(segment_crosses_quad(v3(-1, 0.5f, 0), v3(2, 0.5f, 0), kSquare, &t), 0);  // in the plane
    EXPECT_EQ(segment_crosses_quad(v3(1.5f, 0.5f, 1), v3(1.5f, 0.5f, -1), kSquare, &t), 0);  // beside it
    EXPECT_EQ(segment_crosses_quad(v3(0.5f, 0.5f, 3), v3(0.5f, 0.5f, 1), kSquare, &t), 0);   // stops short
    EXPECT_EQ(segment_crosses_quad(v3(1, 1, 1), v3(1, 1, -1), kSquare, &t), 1);  // through a corner
    const vec4 tri[3] = {kSquare[0], kSquare[1], kSquare[2]};
    // The triangle covers just the half where y is at most x, so this point, which hits the quad,
    // misses here.
    EXPECT_EQ(segment_crosses_triangle(v3(0.25f, 0.75f, 1), v3(0.25f, 0.75f, -1), tri, &t), 0);
    EXPECT_EQ(segment_crosses_triangle(v3(0.75f, 0.25f, 1), v3(0.75f, 0.25f, -1), tri, &t), 1);
}

// The arguments are start, end, a point on the plane, its normal and a depth limit. Result 1 is a
// crossing from front to back, with the crossing point written. Result 2 means the start is
// already behind but by less than the limit, and the end projected onto the plane is written. A
// start exactly at the limit gives 0.
TEST(NarrowGeometry, SegmentToPlane) {
    vec4 out{};
    const vec4 v = v3(0, 0, 0), n = v3(0, 1, 0);
    EXPECT_EQ(segment_to_plane(v3(0, 1, 0), v3(0, 0, 0), v, n, 1.0f, &out), 0);  // E on the plane
    EXPECT_EQ(segment_to_plane(v3(0, 1, 0), v3(2, -1, 0), v, n, 1.0f, &out), 1);
    expect_vec(out, v3(1, 0, 0));
    EXPECT_EQ(segment_to_plane(v3(0, -0.5f, 0), v3(3, -0.8f, 0), v, n, 1.0f, &out), 2);
    expect_vec(out, v3(3, 0, 0));
    EXPECT_EQ(segment_to_plane(v3(0, -1, 0), v3(3, -2, 0), v, n, 1.0f, &out), 0);  // S behind by the limit
}

TEST(NarrowGeometry, PointInOutlinesIncludeTheBorder) {
    phys::cquad q;
    q.normal = kUp;
    for (int i = 0; i < 4; ++i) q.corner[i] = kSquare[i];
    // The height along the normal is ignored: a point 7 above the square still counts as within
    // its outline.
    EXPECT_EQ(point_in_quad_outline(q, v3(0.5f, 0.5f, 7)), 1);
    EXPECT_EQ(point_in_quad_outline(q, v3(1, 0.5f, 0)), 1);
    EXPECT_EQ(point_in_quad_outline(q, v3(1.01f, 0.5f, 0)), 0);
    phys::ctriangle t;
    t.normal = kUp;
    t.corner[0] = kSquare[0], t.corner[1] = kSquare[1], t.corner[2] = kSquare[2];
    EXPECT_EQ(point_in_triangle_outline(t, v3(0.75f, 0.25f, -2)), 1);
    EXPECT_EQ(point_in_triangle_outline(t, v3(0.25f, 0.75f, 0)), 0);
    EXPECT_EQ(point_in_quad(v3(0, 0, 0), kSquare), 1);
    EXPECT_EQ(point_in_quad(v3(-0.01f, 0.5f, 0), kSquare), 0);
    // (0.5, 0.5) lies on the diagonal, which is the triangle's border and counts as inside. Moving
    // x to 0.6 goes inward and to 0.4 goes out.
    EXPECT_EQ(point_in_triangle(v3(0.5f, 0.5f, 0), kSquare[0], kSquare[1], kSquare[2]), 1);
    EXPECT_EQ(point_in_triangle(v3(0.6f, 0.5f, 0), kSquare[0], kSquare[1], kSquare[2]), 1);
    EXPECT_EQ(point_in_triangle(v3(0.4f, 0.5f, 0), kSquare[0], kSquare[1], kSquare[2]), 0);
}

TEST(NarrowGeometry, BoxNumbering) {
    phys::cbox box;
    box.centre = vec4{0, 0, 0, 0};
    // The w of each axis repeats the half size along it, so these values must agree with box.half.
    box.axis[0] = vec4{1, 0, 0, 1}, box.axis[1] = vec4{0, 1, 0, 2}, box.axis[2] = vec4{0, 0, 1, 3};
    box.half = vec4{1, 2, 3, 0};
    vec4 c[8];
    box_corners(box, c);
    expect_vec(c[0], v3(-1, 2, 3));
    expect_vec(c[6], v3(1, -2, -3));
    // Every face's corners lie on its plane and wind outward.
    for (int f = 0; f < 6; ++f) {
        const vec4 n = box_face_normal(box, f);
        const vec4* v0 = &c[kBoxFaceCorners[f][0]];
        const vec4 g = ct::cross(c[kBoxFaceCorners[f][1]] - *v0, c[kBoxFaceCorners[f][2]] - *v0);
        // The cross product of two directions from the first corner points outward only if the
        // corners are wound counter-clockwise seen from outside.
        EXPECT_GT(ct::dot(g, n), 0.0f) << f;
        for (int k = 1; k < 4; ++k) EXPECT_NEAR(ct::dot(c[kBoxFaceCorners[f][k]] - *v0, n), 0.0f, 1e-6f);
    }
    EXPECT_TRUE(box_faces_adjacent(4, 1));
    EXPECT_TRUE(box_faces_adjacent(1, 4));
    EXPECT_TRUE(box_faces_adjacent(0, 3));
    // Faces 0 and 1, 2 and 3, and 4 and 5 are opposite pairs and share no edge.
    EXPECT_FALSE(box_faces_adjacent(0, 1));
    EXPECT_FALSE(box_faces_adjacent(2, 3));
    EXPECT_FALSE(box_faces_adjacent(5, 4));
}

TEST(NarrowGeometry, HullExtentNeverGoesBelowZero) {
    cphys_rigid_convex hull;
    pair_test::make_cube_hull(hull, 1.0f, v3(5, 0, 0));
    EXPECT_NEAR(hull_extent_along(hull, v3(1, 0, 0)), 1.0f, 1e-5f);
    // The direction is not normalised first: (1, 1, 0) against the corner (1, 1) gives 1 + 1 = 2,
    // not the length along a unit vector.
    EXPECT_NEAR(hull_extent_along(hull, v3(1, 1, 0)), 2.0f, 1e-5f);
    // Shift every vertex behind the centre along x.
    for (uint32_t i = 0; i < hull.vertex_count; ++i) hull.vertices[i].x -= 3.0f;
    // Measured from the centre, the vertices now run from x = -4 to -2. The largest projection is
    // negative, so the result is held at zero.
    EXPECT_EQ(hull_extent_along(hull, v3(1, 0, 0)), 0.0f);
}

}  // namespace
