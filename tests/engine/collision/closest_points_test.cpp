#include "engine/collision/closest_points.h"

#include <gtest/gtest.h>

#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;

constexpr float kNudge = 1.0f / 65536.0f;

struct SegCase {
    const char* what;
    ct::vec4 a0, a1, b0, b1;
    ct::vec4 want_a, want_b;
    float dist_sq;
};

TEST(ClosestPoints, SegmentPairs) {
    const SegCase cases[] = {
        {"parallel: s = 0", v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0), v3(1, 1, 0), v3(0, 0, 0), v3(0, 1, 0), 1},
        {"crossing one apart", v3(-1, 0, 0), v3(1, 0, 0), v3(0, -1, 1), v3(0, 1, 1), v3(0, 0, 0), v3(0, 0, 1), 1},
        {"A is a point", v3(0, 2, 0), v3(0, 2, 0.00001f), v3(-1, 0, 0), v3(1, 0, 0), v3(0, 2, 0), v3(0, 0, 0), 4},
        {"B is a point", v3(-1, 0, 0), v3(1, 0, 0), v3(3, 1, 0), v3(3.00001f, 1, 0), v3(1, 0, 0), v3(3, 1, 0), 5},
        {"both points", v3(0, 0, 0), v3(0.00001f, 0, 0), v3(0, 3, 0), v3(0, 3, 0.00001f), v3(0, 0, 0),
         v3(0, 3, 0), 9},
        {"B beyond A's end", v3(0, 0, 0), v3(1, 0, 0), v3(3, -1, 0), v3(3, 1, 0), v3(1, 0, 0), v3(3, 0, 0), 4},
        {"B's end nearest (tn > e)", v3(0, 0, 0), v3(0, 0, 4), v3(1, 0, -3), v3(1, 0, -1), v3(0, 0, 0),
         v3(1, 0, -1), 2},
    };
    for (const SegCase& c : cases) {
        ct::vec4 pa{}, pb{};
        const ct::vec4 d = ct::closest_segment_segment(&pa, &pb, ctt::seg(c.a0, c.a1, 7), ctt::seg(c.b0, c.b1, 7));
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(d.x, c.dist_sq, 1e-4f);
        EXPECT_EQ(d.x, d.w);
        EXPECT_VEC_NEAR(pa, c.want_a.x, c.want_a.y, c.want_a.z, 1e-4f);
        EXPECT_VEC_NEAR(pb, c.want_b.x, c.want_b.y, c.want_b.z, 1e-4f);
    }
}

TEST(ClosestPoints, RayPairs) {
    ct::vec4 pa{}, pb{};
    // Pointing away from each other: parallel, the two origins.
    ct::vec4 d = ct::closest_ray_ray(&pa, &pb, ctt::ray_to(v3(0, 0, 0), v3(-1, 0, 0)),
                                     ctt::ray_to(v3(0, 1, 0), v3(1, 0, 0)));
    EXPECT_VEC_NEAR(pa, 0, 0, 0, 1e-6f);
    EXPECT_VEC_NEAR(pb, 0, 1, 0, 1e-6f);
    EXPECT_NEAR(d.x, 1.0f, 1e-6f);
    // Parallel, B's origin ahead of A's: projected onto A.
    d = ct::closest_ray_ray(&pa, &pb, ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)), ctt::ray_to(v3(3, 2, 0), v3(1, 0, 0)));
    EXPECT_VEC_NEAR(pa, 3, 0, 0, 1e-6f);
    EXPECT_VEC_NEAR(pb, 3, 2, 0, 1e-6f);
    // Skew rays crossing ahead of both origins.
    d = ct::closest_ray_ray(&pa, &pb, ctt::ray_to(v3(-2, 0, 0), v3(1, 0, 0)), ctt::ray_to(v3(0, -2, 1), v3(0, 1, 0)));
    EXPECT_VEC_NEAR(pa, 0, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(pb, 0, 0, 1, 1e-5f);
    EXPECT_NEAR(d.x, 1.0f, 1e-5f);
    // The lines cross behind B's origin: B's parameter is raised to 0 and A takes its own projection.
    d = ct::closest_ray_ray(&pa, &pb, ctt::ray_to(v3(-2, 0, 0), v3(1, 0, 0)), ctt::ray_to(v3(0, 2, 1), v3(0, 1, 0)));
    EXPECT_VEC_NEAR(pb, 0, 2, 1, 1e-5f);
    EXPECT_VEC_NEAR(pa, 0, 0, 0, 1e-5f);
    EXPECT_NEAR(d.x, 5.0f, 1e-4f);
}

TEST(ClosestPoints, RayAndSegment) {
    ct::vec4 pr{}, ps{};
    // The segment crosses under the ray ahead of its origin.
    ct::vec4 d = ct::closest_ray_segment(&pr, &ps, ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)),
                                         ctt::seg(v3(2, -1, 1), v3(2, 1, 1)));
    EXPECT_VEC_NEAR(pr, 2, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(ps, 2, 0, 1, 1e-5f);
    EXPECT_NEAR(d.x, 1.0f, 1e-5f);
    // Parallel: the segment point nearest the ray origin, then the ray point nearest it.
    d = ct::closest_ray_segment(&pr, &ps, ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)), ctt::seg(v3(-3, 1, 0), v3(-1, 1, 0)));
    EXPECT_VEC_NEAR(ps, -1, 1, 0, 1e-6f);
    EXPECT_VEC_NEAR(pr, 0, 0, 0, 1e-6f);
    EXPECT_NEAR(d.x, 2.0f, 1e-5f);
    // Segment lying behind the ray origin: its point nearest the origin.
    d = ct::closest_ray_segment(&pr, &ps, ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)), ctt::seg(v3(-2, -1, 0), v3(-2, 1, 0)));
    EXPECT_VEC_NEAR(ps, -2, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(pr, 0, 0, 0, 1e-6f);
}

TEST(ClosestPoints, LineLineIsUnclampedAndParallelGivesAPointBehind) {
    const ct::vec4 p = ct::closest_line_line(ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)), ctt::ray_to(v3(5, 4, 1), v3(0, 1, 0)));
    EXPECT_VEC_NEAR(p, 5, 0, 1, 1e-5f);
    const ct::vec4 q = ct::closest_line_line(ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)), ctt::ray_to(v3(0, 1, 0), v3(1, 0, 0)));
    EXPECT_VEC_NEAR(q, -1, 1, 0, 1e-6f);
}

TEST(ClosestPoints, PointAndQuadrangle) {
    const ct::quadrangle sq = ctt::square_z(0, 0, 1);
    ct::vec4 out{};
    // Above the middle: the projection, h².
    ct::vec4 d = ct::closest_point_quad(&out, v3(0.5f, 0.5f, 2), sq);
    EXPECT_VEC_NEAR(out, 0.5f, 0.5f, 0.0f, 1e-6f);
    EXPECT_EQ(d.x, 4.0f);
    EXPECT_EQ(ct::distance_sq_point_quad(v3(0.5f, 0.5f, 2), sq).x, 4.0f);
    // Beside an edge: the edge point moved 2^-16 towards the centre.
    d = ct::closest_point_quad(&out, v3(2, 0.5f, 0), sq);
    EXPECT_EQ(out.x, 1.0f - kNudge);
    EXPECT_FLOAT_EQ(out.y, 0.5f);
    EXPECT_EQ(d.x, 1.0f);
    EXPECT_EQ(d.w, 1.0f);
    EXPECT_EQ(ct::distance_sq_point_quad(v3(2, 0.5f, 0), sq).x, 1.0f);
    // On an edge: distance 0 and still moved inwards.
    d = ct::closest_point_quad(&out, v3(0.5f, 0, 0), sq);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_FLOAT_EQ(out.y, kNudge);
    // Beyond a corner: edges 0-1 and 1-2 both give the corner, which is moved along the diagonal.
    d = ct::closest_point_quad(&out, v3(2, -1, 0), sq);
    EXPECT_NEAR(d.x, 2.0f, 1e-6f);
    EXPECT_NEAR(out.x, 1.0f - kNudge * 0.70710678f, 1e-7f);
    EXPECT_NEAR(out.y, kNudge * 0.70710678f, 1e-7f);
}

TEST(ClosestPoints, PointAndTriangle) {
    const ct::triangle t = ctt::tri(v3(0, 0, 0), v3(4, 0, 0), v3(0, 4, 0));
    ct::vec4 out{};
    // Beyond corner 0: the corner, moved towards the centre (4/3, 4/3) by 2^-16.
    const ct::vec4 d = ct::closest_point_triangle(&out, v3(-1, -1, 0), t);
    EXPECT_NEAR(d.x, 2.0f, 1e-6f);
    EXPECT_NEAR(out.x, kNudge * 0.70710678f, 1e-7f);
    EXPECT_NEAR(out.y, kNudge * 0.70710678f, 1e-7f);
    EXPECT_NEAR(ct::distance_sq_point_triangle(v3(-1, -1, 0), t).x, 2.0f, 1e-6f);
    // Above the inside: the projection.
    EXPECT_NEAR(ct::closest_point_triangle(&out, v3(1, 1, 3), t).x, 9.0f, 1e-6f);
    EXPECT_VEC_NEAR(out, 1, 1, 0, 1e-6f);
    // Beside the hypotenuse.
    EXPECT_NEAR(ct::distance_sq_point_triangle(v3(3, 3, 0), t).x, 2.0f, 1e-5f);
}

}  // namespace
