#include "engine/collision/world_queries.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/primitive_pool.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;
using WorldQueries = ctt::CollisionWorldTest;

// A set holding one wall facing -X at x, over y and z in [0, 4].
std::vector<uint8_t> wall_block(float x, uint32_t version = 0x50000) {
    const std::vector<std::array<float, 3>> v = {{x, 0, 0}, {x, 4, 0}, {x, 0, 4}, {x, 4, 4}};
    return zelk_test::write_kctd(zelk_test::kctd_single_leaf(v, {{0, 2, 1}, {1, 2, 3}}, {}, version));
}

ct::moving_sphere query_sweep_of(ct::vec4 from, ct::vec4 to, float radius) {
    const ct::vec4 m = ct::with_w(to - from, 0.0f);
    return ct::moving_sphere{ct::with_w(from, radius), ct::safe_normalize(m), ct::with_w(to, std::sqrt(ct::dot(m, m))),
                             m};
}

TEST_F(WorldQueries, AnEmptyWorldAnswersNothing) {
    ct::hit_result r{};
    const auto check = [&](int got, const char* what) {
        EXPECT_EQ(got, 0) << what;
        EXPECT_EQ(r.flags, 0u) << what;
        EXPECT_EQ(r.distance, ct::kFloatMax) << what;
        r.flags = 7;
        r.distance = 1;
    };
    check(ct::ray_cast(&r, ctt::ray_to(v3(0, 5, 0), v3(0, -1, 0)), ~0u), "ray");
    check(ct::segment_cast(&r, ctt::seg(v3(0, 5, 0), v3(0, -5, 0)), ~0u), "segment");
    check(ct::sphere_overlap(&r, ctt::ball(v3(0, 0, 0), 3), ~0u), "overlap");
    check(ct::sphere_sweep(&r, query_sweep_of(v3(0, 5, 0), v3(0, -5, 0), 1), ~0u), "sweep");
    check(ct::ground_cast(&r, v3(0, 5, 0), ~0u), "ground");
}

TEST_F(WorldQueries, TheNearestSetWinsAndTiesKeepTheLowerSlot) {
    // Slots 0-7 with far-off floors, then walls at 4 (slot 3) and 6 (slot 7) along the segment.
    std::vector<uint32_t> h;
    for (int i = 0; i < 8; ++i) {
        if (i == 3) {
            h.push_back(add_set(wall_block(4)));
        } else if (i == 7) {
            h.push_back(add_set(wall_block(6)));
        } else {
            h.push_back(add_set(floor_block(100.0f + 10 * float(i), 100)));
        }
    }
    ct::hit_result r{};
    ASSERT_EQ(ct::segment_cast(&r, ctt::seg(v3(0, 2, 2), v3(10, 2, 2)), ~0u), 1);
    EXPECT_EQ(r.handle, h[3]);
    EXPECT_NEAR(r.distance, 4.0f, 1e-5f);
    // Slot 7 on its own finds its wall at 6; slot 3 switched off leaves it to slot 7.
    ASSERT_EQ(ct::segment_cast_handle(&r, ctt::seg(v3(0, 2, 2), v3(10, 2, 2)), ~0u, h[7]), 1);
    EXPECT_NEAR(r.distance, 6.0f, 1e-5f);
    ct::set_active(h[3], 0);
    ASSERT_EQ(ct::segment_cast(&r, ctt::seg(v3(0, 2, 2), v3(10, 2, 2)), ~0u), 1);
    EXPECT_EQ(r.handle, h[7]);
    // A switched-off set still answers by its handle.
    ASSERT_EQ(ct::segment_cast_handle(&r, ctt::seg(v3(0, 2, 2), v3(10, 2, 2)), ~0u, h[3]), 1);
    EXPECT_EQ(r.handle, h[3]);
    ct::set_active(h[3], 1);
    // The same wall in two slots: the lower slot's hit is kept.
    ct::remove(h[7]);
    const uint32_t twin = add_set(wall_block(4));
    ASSERT_EQ(ct::handle_slot(twin), 7u);
    ASSERT_EQ(ct::ray_cast(&r, ctt::ray_to(v3(0, 2, 2), v3(1, 0, 0)), ~0u), 1);
    EXPECT_EQ(r.handle, h[3]);
    // The same wall again through an instance placed where it stands: the set's hit is kept.
    ASSERT_NE(ct::add_instance(h[3], v3(0, 0, 0), ctt::identity_quat()), ct::kInvalidHandle);
    ASSERT_EQ(ct::ray_cast(&r, ctt::ray_to(v3(0, 2, 2), v3(1, 0, 0)), ~0u), 1);
    EXPECT_EQ(r.handle, h[3]);
}

TEST_F(WorldQueries, EveryQueryFindsAFloorInTheWorld) {
    const uint32_t h = add_set(floor_block(0, 0));
    ct::hit_result r{};
    ASSERT_EQ(ct::ground_cast(&r, v3(1, 3, 1), ~0u), 1);
    EXPECT_NEAR(r.distance, 3.0f, 1e-5f);
    EXPECT_EQ(r.handle, h);
    ASSERT_EQ(ct::ray_cast(&r, ctt::ray_to(v3(1, 3, 1), v3(0, -1, 0)), ~0u), 1);
    EXPECT_NEAR(r.point.y, 0.0f, 1e-5f);
    ASSERT_EQ(ct::sphere_overlap(&r, ctt::ball(v3(1, 0.25f, 1), 0.5f), ~0u), 1);
    EXPECT_NEAR(r.position.y, 0.5025f, 1e-5f);
    ASSERT_EQ(ct::sphere_sweep(&r, query_sweep_of(v3(1, 3, 1), v3(1, -3, 1), 0.5f), ~0u), 1);
    EXPECT_NEAR(r.distance, 2.5f, 1e-4f);
    EXPECT_EQ(r.flags, ct::kHitFlag);
    // The mask decides.
    EXPECT_EQ(ct::ground_cast(&r, v3(1, 3, 1), 0u), 0);
}

TEST_F(WorldQueries, ThePointProbeGivesTheGroundBelowAndItsNormalOrLeavesTheOutputs) {
    add_set(floor_block(0, 0));
    ct::vec4 at{9, 9, 9, 9}, n{9, 9, 9, 9};
    ASSERT_TRUE(ct::point_probe(v3(1, 3, 1), 64, &at, &n));
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 0.0f, 1e-5f);
    EXPECT_NEAR(at.z, 1.0f, 1e-5f);
    EXPECT_EQ(at.w, 1.0f);
    EXPECT_NEAR(n.y, 1.0f, 1e-5f);
    EXPECT_EQ(n.w, 0.0f);
    // Below the floor, or with a mask the floor lacks: no hit, outputs untouched.
    at = n = ct::vec4{9, 9, 9, 9};
    EXPECT_FALSE(ct::point_probe(v3(1, -3, 1), 64, &at, &n));
    EXPECT_FALSE(ct::point_probe(v3(1, 3, 1), 0u, &at, &n));
    EXPECT_EQ(at.y, 9.0f);
    EXPECT_EQ(n.y, 9.0f);
}

TEST_F(WorldQueries, AHitThroughAnInstanceIsInWorldSpaceWithTheInstanceHandle) {
    const uint32_t set = add_set(wall_block(2));  // wall facing -X at x = 2
    ct::set_active(set, 0);                        // only the instance places it in the world
    // Turned a quarter about Y (local +X becomes world -Z) and moved to (10, 0, 10).
    const uint32_t inst = ct::add_instance(set, v3(10, 0, 10), ctt::quat_axis_angle(v3(0, 1, 0), ctt::kQuarterTurn));
    ASSERT_NE(inst, ct::kInvalidHandle);
    ct::hit_result r{};
    // In the world the wall lies at z = 8, facing +Z.
    ASSERT_EQ(ct::segment_cast(&r, ctt::seg(v3(12, 2, 12), v3(12, 2, 4)), ~0u), 1);
    EXPECT_EQ(r.handle, inst);
    EXPECT_NEAR(r.point.z, 8.0f, 1e-4f);
    EXPECT_NEAR(r.point.x, 12.0f, 1e-4f);
    EXPECT_NEAR(r.normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(r.normal.w, 0.0f);
    EXPECT_NEAR(r.distance, 4.0f, 1e-4f);
    EXPECT_EQ(r.attribute, 100u);
    // The single-handle form does the same; a freed and reused node refuses the old handle.
    ASSERT_EQ(ct::segment_cast_handle(&r, ctt::seg(v3(12, 2, 12), v3(12, 2, 4)), ~0u, inst), 1);
    EXPECT_EQ(r.handle, inst);
    ct::remove_instance(inst);
    EXPECT_EQ(ct::segment_cast_handle(&r, ctt::seg(v3(12, 2, 12), v3(12, 2, 4)), ~0u, inst), 0);
    // Freed nodes go to the back of the free list: take nodes until the old one is in use again.
    uint32_t again = ct::kInvalidHandle;
    for (int i = 0; i < ct::kInstanceNodes && (again == ct::kInvalidHandle || ct::handle_slot(again) != ct::handle_slot(inst)); ++i) {
        again = ct::add_instance(set, v3(10, 0, 10), ctt::identity_quat());
    }
    ASSERT_EQ(ct::handle_slot(again), ct::handle_slot(inst));
    EXPECT_EQ(ct::segment_cast_handle(&r, ctt::seg(v3(12, 2, 12), v3(12, 2, 4)), ~0u, inst), 0);
}

TEST_F(WorldQueries, SetHitsShortenTheSegmentForPrimitivesAndTheNearerPrimitiveWins) {
    add_set(wall_block(4));
    // A box primitive beyond the wall is not reported; one before it is.
    const uint32_t far = ct::add_aabox(ctt::box(v3(6, 2, 2), v3(0.5f, 0.5f, 0.5f)), 7, ~0u);
    ct::hit_result r{};
    ASSERT_EQ(ct::segment_cast(&r, ctt::seg(v3(0, 2, 2), v3(10, 2, 2)), ~0u), 1);
    EXPECT_NE(r.handle, far);
    EXPECT_EQ(r.flags, ct::kHitFlag);
    const uint32_t near = ct::add_aabox(ctt::box(v3(2, 2, 2), v3(0.5f, 0.5f, 0.5f)), 9, ~0u);
    ASSERT_EQ(ct::segment_cast(&r, ctt::seg(v3(0, 2, 2), v3(10, 2, 2)), ~0u), 1);
    EXPECT_EQ(r.handle, near);
    EXPECT_EQ(r.attribute, 9u);
    EXPECT_NEAR(r.distance, 1.5f, 1e-5f);
    EXPECT_EQ(r.flags & ct::kHitPrimitive, ct::kHitPrimitive);
    // By handle.
    ASSERT_EQ(ct::segment_cast_handle(&r, ctt::seg(v3(0, 2, 2), v3(10, 2, 2)), ~0u, far), 1);
    EXPECT_NEAR(r.distance, 5.5f, 1e-5f);
    EXPECT_EQ(ct::segment_cast_handle(&r, ctt::seg(v3(0, 2, 2), v3(10, 2, 2)), 0u, far), 0);
}

TEST_F(WorldQueries, ASetHitShortensTheSweepForThePrimitives) {
    add_set(wall_block(4));
    const uint32_t beyond = ct::add_sphere(v3(6, 2, 2, 0.5f), 3, ~0u);
    ct::hit_result r{};
    ASSERT_EQ(ct::sphere_sweep(&r, query_sweep_of(v3(0, 2, 2), v3(10, 2, 2), 0.5f), ~0u), 1);
    EXPECT_NE(r.handle, beyond);
    EXPECT_NEAR(r.distance, 3.5f, 1e-4f);
    EXPECT_NEAR(r.position.x, 3.5f, 1e-4f);
    // The sphere primitive alone is found by its handle.
    ASSERT_EQ(ct::sphere_sweep_handle(&r, query_sweep_of(v3(0, 2, 2), v3(10, 2, 2), 0.5f), ~0u, beyond), 1);
    EXPECT_NEAR(r.distance, 5.0f, 1e-4f);
}

TEST_F(WorldQueries, GroundCastThroughATurnedInstanceFallsAlongTheWorldDown) {
    const uint32_t set = add_set(floor_block(0, 0));
    ct::set_active(set, 0);
    // Lifted by 5 and tilted about z: the floor's plane in the world is y = 5 + x tan(a), its normal
    // (-sin a, cos a, 0). The probe must fall straight down in the world, not along the instance's own down.
    const float a = 0.5f;
    const uint32_t inst = ct::add_instance(set, v3(0, 5, 0), ctt::quat_axis_angle(v3(0, 0, 1), a));
    const float floor_y = 5.0f + std::tan(a);
    const auto check = [&](const ct::hit_result& r, const char* what) {
        EXPECT_EQ(r.handle, inst) << what;
        EXPECT_NEAR(r.point.x, 1.0f, 1e-4f) << what;
        EXPECT_NEAR(r.point.z, 1.0f, 1e-4f) << what;
        EXPECT_NEAR(r.point.y, floor_y, 1e-4f) << what;
        EXPECT_NEAR(r.position.y, floor_y, 1e-4f) << what;
        EXPECT_NEAR(r.normal.x, -std::sin(a), 1e-4f) << what;
        EXPECT_NEAR(r.normal.y, std::cos(a), 1e-4f) << what;
        EXPECT_NEAR(r.distance, 8.0f - floor_y, 1e-4f) << what;
    };
    ct::hit_result r{};
    ASSERT_EQ(ct::ground_cast(&r, v3(1, 8, 1), ~0u), 1);
    check(r, "world");
    ASSERT_EQ(ct::ground_cast_handle(&r, v3(1, 8, 1), ~0u, inst), 1);
    check(r, "handle");
    EXPECT_EQ(ct::ground_cast_handle(&r, v3(1, 8, 1), ~0u, set), 1);  // the set itself, unmoved
    EXPECT_NEAR(r.distance, 8.0f, 1e-5f);
}

TEST_F(WorldQueries, AnInstanceHitBeforeAPrimitiveIsKept) {
    const uint32_t set = add_set(wall_block(2));
    ct::set_active(set, 0);
    const uint32_t inst = ct::add_instance(set, v3(0, 0, 0), ctt::identity_quat());
    ct::add_sphere(v3(6, 2, 2, 0.5f), 3, ~0u);
    ct::hit_result r{};
    ASSERT_EQ(ct::sphere_sweep(&r, query_sweep_of(v3(0, 2, 2), v3(10, 2, 2), 0.5f), ~0u), 1);
    EXPECT_EQ(r.handle, inst);
    EXPECT_NEAR(r.distance, 1.5f, 1e-4f);
}

}  // namespace
