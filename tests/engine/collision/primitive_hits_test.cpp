#include "engine/collision/primitive_hits.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/primitive_pool.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;

using PrimitiveHits = ctt::CollisionWorldTest;

ct::hit_result blank() {
    ct::hit_result r{};
    r.distance = ct::kFloatMax;
    return r;
}

const ct::ct_primitive& prim(uint32_t handle) { return *ct::find_primitive(handle); }

TEST(PrimitiveHelpers, FaceNormalsSumNearEdgesAndTurnWithTheBox) {
    const ct::aabox b = ctt::box(v3(0, 0, 0), v3(1, 2, 3));
    EXPECT_VEC_NEAR(ct::aabox_face_normal(b, v3(1, 0.5f, 0)), 1, 0, 0, 1e-6f);
    EXPECT_VEC_NEAR(ct::aabox_face_normal(b, v3(0.2f, -2, 1)), 0, -1, 0, 1e-6f);
    EXPECT_VEC_NEAR(ct::aabox_face_normal(b, v3(1, 2, 0)), 0.70710678f, 0.70710678f, 0, 1e-6f);
    EXPECT_VEC_NEAR(ct::aabox_face_normal(b, v3(-1, -2, 3)), -0.57735027f, -0.57735027f, 0.57735027f, 1e-6f);
    const ct::orbox ob = ctt::obox(v3(5, 0, 0), v3(1, 2, 3), ctt::quat_axis_angle(v3(0, 0, 1), ctt::kQuarterTurn));
    // The box's +X face now faces +Y.
    EXPECT_VEC_NEAR(ct::orbox_face_normal(ob, v3(5, 1, 0)), 0, 1, 0, 1e-5f);
    ct::vec4 p;
    EXPECT_NEAR(ct::closest_point_orbox(&p, v3(5, 4, 0), ob), 9.0f, 1e-5f);
    EXPECT_VEC_NEAR(p, 5, 1, 0, 1e-5f);
    EXPECT_EQ(ct::closest_point_orbox(&p, v3(5.5f, 0.5f, 0), ob), 0.0f);
    const ct::quadrangle q = ctt::square_z(0, 0, 1);
    EXPECT_EQ(ct::intersect_ray_quad(&p, ctt::ray_to(v3(0.5f, 0.5f, 2), v3(0, 0, -1)), q), 1);
    EXPECT_VEC_NEAR(p, 0.5f, 0.5f, 0, 1e-6f);
    EXPECT_EQ(ct::intersect_ray_quad(&p, ctt::ray_to(v3(0.5f, 0.5f, 2), v3(0, 0, 1)), q), 0);  // behind
    EXPECT_EQ(ct::intersect_ray_quad(&p, ctt::ray_to(v3(0.5f, 0.5f, 2), v3(1, 0, 0)), q), 0);  // parallel
}

TEST_F(PrimitiveHits, RaysAndSegments) {
    const uint32_t box = ct::add_aabox(ctt::box(v3(5, 0, 0), v3(1, 1, 1)), 3, ~0u);
    const uint32_t obox = ct::add_orbox(ctt::obox(v3(5, 10, 0), v3(1, 1, 1), ctt::quat_axis_angle(v3(0, 0, 1), ctt::kPi / 4)), 4, ~0u);
    const uint32_t quad = ct::add_quadrangle(ctt::square_z(-1, -1, 2, -3), 5, ~0u, 0);
    const uint32_t ball = ct::add_sphere(v3(0, 0, 5, 1), 6, ~0u);
    ct::hit_result r = blank();
    // A ray starting inside a box reports nothing for it.
    EXPECT_EQ(prim(box).cast_ray(&r, ctt::ray_to(v3(5, 0, 0), v3(1, 0, 0))), 0);
    EXPECT_EQ(prim(obox).cast_ray(&r, ctt::ray_to(v3(5, 10, 0), v3(1, 0, 0))), 0);
    // Hitting an edge exactly: the normalised sum of both faces.
    r.polygon = 9;
    ASSERT_EQ(prim(box).cast_ray(&r, ctt::ray_to(v3(0, 5, 0), v3(1, -1, 0))), 1);
    EXPECT_VEC_NEAR(r.point, 4, 1, 0, 1e-5f);
    EXPECT_VEC_NEAR(r.normal, -0.70710678f, 0.70710678f, 0, 1e-5f);
    EXPECT_EQ(r.flags, 0xC0000000u);
    EXPECT_EQ(r.handle, box);
    EXPECT_EQ(r.attribute, 3u);
    EXPECT_EQ(r.polygon, 0u);
    // The turned box's corner tip at x = 5 - sqrt(2).
    ASSERT_EQ(prim(obox).cast_ray(&r, ctt::ray_to(v3(0, 10, 0), v3(1, 0, 0))), 1);
    EXPECT_NEAR(r.distance, 5 - std::sqrt(2.0f), 1e-5f);
    // A segment ending just short of the box: nothing, although the ray would hit.
    EXPECT_EQ(prim(box).cast_segment(&r, ctt::seg(v3(0, 0, 0), v3(3.99f, 0, 0))), 0);
    ASSERT_EQ(prim(box).cast_segment(&r, ctt::seg(v3(0, 0, 0), v3(4.01f, 0, 0))), 1);
    EXPECT_NEAR(r.distance, 4.0f, 1e-6f);
    // The quadrangle faces +z: met from above, not from below or going away.
    ASSERT_EQ(prim(quad).cast_ray(&r, ctt::ray_to(v3(0, 0, 0), v3(0, 0, -1))), 1);
    EXPECT_NEAR(r.distance, 3.0f, 1e-6f);
    EXPECT_VEC_NEAR(r.normal, 0, 0, 1, 0);
    EXPECT_EQ(prim(quad).cast_ray(&r, ctt::ray_to(v3(0, 0, -5), v3(0, 0, 1))), 0);
    EXPECT_EQ(prim(quad).cast_ray(&r, ctt::ray_to(v3(0, 0, -5), v3(0, 0, -1))), 0);
    EXPECT_EQ(prim(quad).cast_segment(&r, ctt::seg(v3(0, 0, 0), v3(0, 0, -2.9f))), 0);
    ASSERT_EQ(prim(quad).cast_segment(&r, ctt::seg(v3(0, 0, 0), v3(0, 0, -3.1f))), 1);
    // A ray starting inside a sphere hits at its origin, normal from the centre to the origin.
    ASSERT_EQ(prim(ball).cast_ray(&r, ctt::ray_to(v3(0, 0.5f, 5), v3(1, 0, 0))), 1);
    EXPECT_EQ(r.distance, 0.0f);
    EXPECT_VEC_NEAR(r.position, 0, 0.5f, 5, 1e-6f);
    EXPECT_VEC_NEAR(r.normal, 0, 1, 0, 1e-6f);
    EXPECT_VEC_NEAR(r.point, 0, 1, 5, 1e-6f);
    ASSERT_EQ(prim(ball).cast_segment(&r, ctt::seg(v3(-5, 0, 5), v3(5, 0, 5))), 1);
    EXPECT_NEAR(r.distance, 4.0f, 1e-5f);
    EXPECT_EQ(prim(ball).cast_segment(&r, ctt::seg(v3(-5, 0, 5), v3(-3, 0, 5))), 0);
    EXPECT_EQ(prim(ball).cast_segment(&r, ctt::seg(v3(-5, 0, 5), v3(-1.5f, 0, 5))), 0);  // half a unit short
    // A ray leaving a sphere it does not start in: its line crosses the sphere behind the origin.
    EXPECT_EQ(prim(ball).cast_ray(&r, ctt::ray_to(v3(-5, 0, 5), v3(-1, 0, 0))), 0);
}

TEST_F(PrimitiveHits, SphereOverlaps) {
    const uint32_t box = ct::add_aabox(ctt::box(v3(0, 0, 0), v3(1, 1, 1)), 0, ~0u);
    const uint32_t obox = ct::add_orbox(ctt::obox(v3(10, 0, 0), v3(1, 1, 1)), 0, ~0u);
    const uint32_t quad = ct::add_quadrangle(ctt::square_z(-1, -1, 2, 20), 0, ~0u, 0);
    const uint32_t ball = ct::add_sphere(v3(0, 10, 0, 1), 0, ~0u);
    ct::hit_result r = blank();
    EXPECT_EQ(prim(box).overlap_sphere(&r, ctt::ball(v3(0.5f, 0, 0), 2)), 0);  // centre inside
    EXPECT_EQ(prim(box).overlap_sphere(&r, ctt::ball(v3(2, 0, 0), 1)), 0);    // just touching: not below
    ASSERT_EQ(prim(box).overlap_sphere(&r, ctt::ball(v3(1.5f, 0, 0), 1)), 1);
    EXPECT_NEAR(r.distance, 0.5f, 1e-6f);
    EXPECT_VEC_NEAR(r.point, 1, 0, 0, 0);
    EXPECT_VEC_NEAR(r.position, 2.0025f, 0, 0, 1e-6f);
    EXPECT_VEC_NEAR(r.normal, 1, 0, 0, 1e-6f);
    EXPECT_EQ(prim(obox).overlap_sphere(&r, ctt::ball(v3(10, 0.5f, 0), 1)), 0);
    ASSERT_EQ(prim(obox).overlap_sphere(&r, ctt::ball(v3(10, -1.5f, 0), 1)), 1);
    EXPECT_VEC_NEAR(r.normal, 0, -1, 0, 1e-6f);
    ASSERT_EQ(prim(quad).overlap_sphere(&r, ctt::ball(v3(0, 0, 20.5f), 1)), 1);
    EXPECT_NEAR(r.distance, 0.5f, 1e-6f);
    EXPECT_VEC_NEAR(r.position, 0, 0, 21.0025f, 1e-5f);
    EXPECT_EQ(prim(quad).overlap_sphere(&r, ctt::ball(v3(0, 0, 19.5f), 1)), 0);  // centre behind the face
    // Sphere against a sphere primitive: pushed out along the line of centres; a centre inside gives none.
    ASSERT_EQ(prim(ball).overlap_sphere(&r, ctt::ball(v3(0, 11.5f, 0), 1)), 1);
    EXPECT_NEAR(r.distance, 0.5f, 1e-6f);
    EXPECT_VEC_NEAR(r.point, 0, 11, 0, 1e-6f);
    EXPECT_VEC_NEAR(r.position, 0, 12.0025f, 0, 1e-5f);
    EXPECT_EQ(prim(ball).overlap_sphere(&r, ctt::ball(v3(0, 10.5f, 0), 1)), 0);
    EXPECT_EQ(prim(ball).overlap_sphere(&r, ctt::ball(v3(0, 13, 0), 1)), 0);
}

TEST_F(PrimitiveHits, SphereSweeps) {
    const uint32_t box = ct::add_aabox(ctt::box(v3(0, 0, 0), v3(1, 1, 1)), 0, ~0u);
    const uint32_t obox = ct::add_orbox(ctt::obox(v3(10, 0, 0), v3(1, 1, 1)), 0, ~0u);
    const uint32_t quad = ct::add_quadrangle(ctt::square_z(-1, -1, 2, 20), 0, ~0u, 0);
    const uint32_t ball = ct::add_sphere(v3(0, 10, 0, 1), 0, ~0u);
    ct::hit_result r = blank();
    // Touching at the start and moving towards the box: distance 0, the start as position.
    ASSERT_EQ(prim(box).sweep_sphere(&r, ctt::moving(v3(1.3f, 0, 0), 0.5f, v3(-1, 0, 0))), 1);
    EXPECT_EQ(r.flags, 0xD0000000u);
    EXPECT_EQ(r.distance, 0.0f);
    EXPECT_VEC_NEAR(r.position, 1.3f, 0, 0, 0);
    EXPECT_EQ(prim(box).sweep_sphere(&r, ctt::moving(v3(1.3f, 0, 0), 0.5f, v3(1, 0, 0))), 0);  // moving away
    ASSERT_EQ(prim(box).sweep_sphere(&r, ctt::moving(v3(5, 0, 0), 0.5f, v3(-10, 0, 0))), 1);
    EXPECT_EQ(r.flags, 0xC0000000u);
    EXPECT_NEAR(r.distance, 3.5f, 1e-5f);
    EXPECT_VEC_NEAR(r.point, 1, 0, 0, 1e-5f);
    ASSERT_EQ(prim(obox).sweep_sphere(&r, ctt::moving(v3(10, 5, 0), 0.5f, v3(0, -10, 0))), 1);
    EXPECT_NEAR(r.distance, 3.5f, 1e-5f);
    EXPECT_VEC_NEAR(r.normal, 0, 1, 0, 1e-5f);
    ASSERT_EQ(prim(quad).sweep_sphere(&r, ctt::moving(v3(0, 0, 25), 0.5f, v3(0, 0, -10))), 1);
    EXPECT_NEAR(r.distance, 4.5f, 1e-5f);
    ASSERT_EQ(prim(quad).sweep_sphere(&r, ctt::moving(v3(0, 0, 20.3f), 0.5f, v3(0, 0, -1))), 1);
    EXPECT_EQ(r.flags, 0xD0000000u);
    EXPECT_EQ(prim(quad).sweep_sphere(&r, ctt::moving(v3(0, 0, 25), 0.5f, v3(0, 0, 10))), 0);  // not facing
    EXPECT_EQ(prim(quad).sweep_sphere(&r, ctt::moving(v3(0, 0, 20.3f), 0.5f, v3(0.5f, 0, 0))), 0);  // sliding along it
    ASSERT_EQ(prim(ball).sweep_sphere(&r, ctt::moving(v3(-5, 10, 0), 1, v3(10, 0, 0))), 1);
    EXPECT_EQ(r.flags, 0xC0000000u);
    EXPECT_NEAR(r.distance, 3.0f, 1e-5f);
    EXPECT_VEC_NEAR(r.point, -1, 10, 0, 1e-5f);
    // Starting inside the sphere primitive: reported as touching at the start when moving into it.
    ASSERT_EQ(prim(ball).sweep_sphere(&r, ctt::moving(v3(-1.5f, 10, 0), 1, v3(3, 0, 0))), 1);
    EXPECT_EQ(r.flags, 0xD0000000u);
    EXPECT_EQ(r.distance, 0.0f);
    EXPECT_EQ(prim(ball).sweep_sphere(&r, ctt::moving(v3(-1.5f, 10, 0), 1, v3(-3, 0, 0))), 0);
}

}  // namespace
