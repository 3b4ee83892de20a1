/*
 * Checks the yes-or-no blocking tests and the polygon visits over a world made of sets, instances
 * of sets and single primitives. A visit hands each polygon it finds to a callback, here record,
 * which appends it to a Log reached through the 64-bit user value and whose answer decides whether
 * the visit goes on. Queries over the whole world pass over a set that is switched off, while an
 * instance of it or its own handle still reaches it; many tests use this to single out one source.
 */
#include "engine/collision/world_visitors.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/collision/primitive_pool.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;
using Blocking = ctt::CollisionWorldTest;
using Visitors = ctt::CollisionWorldTest;

// What one callback call was given. The first corner is copied out, so nothing here refers to the
// polygon once the call is over.
struct Seen {
    uint32_t handle, attribute, kind;
    ct::vec4 corner0;
};

// The calls are counted by the length of seen, so a log used for a second visit goes on from its
// old count.
struct Log {
    std::vector<Seen> seen;
    int answer_after = -1;  // answer 0 once this many calls were made
};

// The polygon comes untyped and kind alone tells how to read it: anything but kVisitTriangle is
// taken as a quadrangle. The entry is stored before the answer is chosen, so with answer_after = 1
// the first call is logged and already answers 0.
int record(uint64_t user, uint32_t handle, uint32_t attribute, uint32_t kind, const void* polygon) {
    Log& log = *reinterpret_cast<Log*>(user);
    const ct::vec4 c0 = kind == ct::kVisitTriangle ? static_cast<const ct::triangle*>(polygon)->corner[0]
                                                   : static_cast<const ct::quadrangle*>(polygon)->corner[0];
    log.seen.push_back(Seen{handle, attribute, kind, c0});
    return log.answer_after >= 0 && int(log.seen.size()) >= log.answer_after ? 0 : 1;
}

// Passes the log's address as the user value, so the log has to outlive the visit.
uint64_t as_user(Log& log) { return reinterpret_cast<uint64_t>(&log); }

TEST_F(Blocking, ASegmentIsBlockedByAFrontFaceOnlyAndStraightDownStillFindsTheFloor) {
    const uint32_t h = add_set(floor_block(0, 0));
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(1, 1, 1), v3(2, -1, 1)), ~0u), 1);
    // The same segment reversed comes up through the floor's back and is not stopped.
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(2, -1, 1), v3(1, 1, 1)), ~0u), 0);
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(1, 5, 1), v3(1, -5, 1)), ~0u), 1);  // straight down
    // A mask of 0 shares no bit with the floor, so nothing can block.
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(1, 5, 1), v3(1, -5, 1)), 0u), 0);
    EXPECT_EQ(ct::segment_test_handle(ctt::seg(v3(1, 5, 1), v3(1, -5, 1)), ~0u, h), 1);
    ct::set_active(h, 0);
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(1, 5, 1), v3(1, -5, 1)), ~0u), 0);
    // Being switched off hides the set from the world query only; asked for by its handle it still
    // blocks.
    EXPECT_EQ(ct::segment_test_handle(ctt::seg(v3(1, 5, 1), v3(1, -5, 1)), ~0u, h), 1);
}

TEST_F(Blocking, BoxesAndOrientedBoxesAgainstSetsInstancesAndPrimitives) {
    const uint32_t h = add_set(floor_block(0, 0));
    // The box reaches from y = -0.05 to 0.15 and so cuts the floor at 0. In the next check its
    // underside is at 0.4.
    EXPECT_EQ(ct::aabox_test(ctt::box(v3(2, 0.05f, 2), v3(0.1f, 0.1f, 0.1f)), ~0u), 1);
    EXPECT_EQ(ct::aabox_test(ctt::box(v3(2, 0.5f, 2), v3(0.1f, 0.1f, 0.1f)), ~0u), 0);
    EXPECT_EQ(ct::aabox_test_handle(ctt::box(v3(2, 0.05f, 2), v3(0.1f, 0.1f, 0.1f)), ~0u, h), 1);
    const ct::vec4 tilt = ctt::quat_axis_angle(v3(1, 0, 0), ctt::kPi / 4);
    // Tilted 45 degrees, the box's lowest edge reaches 0.1 * sqrt(2) below its centre.
    EXPECT_EQ(ct::orbox_test(ctt::obox(v3(2, 0.13f, 2), v3(0.1f, 0.1f, 0.1f), tilt), ~0u), 1);
    // At 0.13 the lowest edge is at 0.13 - 0.141, just below the floor, and at 0.15 just above it.
    // Without the tilt the first box would end at 0.03 and miss, so the pair shows that the
    // rotation is used.
    EXPECT_EQ(ct::orbox_test(ctt::obox(v3(2, 0.15f, 2), v3(0.1f, 0.1f, 0.1f), tilt), ~0u), 0);
    // Through an instance 10 up: the box test continues as an oriented-box test in local space.
    ct::set_active(h, 0);
    const uint32_t inst = ct::add_instance(h, v3(0, 10, 0), ctt::identity_quat());
    EXPECT_EQ(ct::aabox_test(ctt::box(v3(2, 10.05f, 2), v3(0.1f, 0.1f, 0.1f)), ~0u), 1);
    // At the set's own height nothing is left to hit, as only the instance at y = 10 is in play.
    EXPECT_EQ(ct::aabox_test(ctt::box(v3(2, 0.05f, 2), v3(0.1f, 0.1f, 0.1f)), ~0u), 0);
    EXPECT_EQ(ct::aabox_test_handle(ctt::box(v3(2, 10.05f, 2), v3(0.1f, 0.1f, 0.1f)), ~0u, inst), 1);
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(1, 11, 1), v3(1, 9, 1)), ~0u), 1);
}

TEST_F(Blocking, ABoxIsBlockedBySpherePrimitiveOnceWithinItsRadius) {
    const uint32_t s = ct::add_sphere(v3(0, 0, 0, 1), 1, ~0u);
    struct Case {
        float x;
        int want;
    };
    // The box's near face at x - 0.5.
    const Case cases[] = {{1.6f, 0}, {1.49f, 1}, {0.0f, 1}};
    // The near face is at 1.1, 0.99 and -0.5. In the last row the whole box is inside the sphere,
    // its corners 0.866 from the centre, and it must be blocked although the surfaces do not
    // cross.
    for (const Case& c : cases) {
        EXPECT_EQ(ct::aabox_test(ctt::box(v3(c.x, 0, 0), v3(0.5f, 0.5f, 0.5f)), ~0u), c.want) << c.x;
        EXPECT_EQ(ct::aabox_test_handle(ctt::box(v3(c.x, 0, 0), v3(0.5f, 0.5f, 0.5f)), ~0u, s), c.want) << c.x;
    }
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(-2, 0.9f, 0), v3(2, 0.9f, 0)), ~0u), 1);
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(-2, 1.1f, 0), v3(2, 1.1f, 0)), ~0u), 0);
    // The box's underside is at 1.4 - 0.5 = 0.9, within the radius of 1.
    EXPECT_EQ(ct::orbox_test(ctt::obox(v3(0, 1.4f, 0), v3(0.5f, 0.5f, 0.5f)), ~0u), 1);
    EXPECT_EQ(ct::orbox_test(ctt::obox(v3(0, 1.4f, 0), v3(0.5f, 0.5f, 0.5f)), 0u), 0);
    // A quadrangle primitive blocks only from its front.
    ct::add_quadrangle(ctt::square_z(5, 5, 2), 2, ~0u, 0);
    // The sphere at the origin is far from (6, 6), so only the quadrangle can answer, and its
    // front is the side of +z.
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(6, 6, 1), v3(6, 6, -1)), ~0u), 1);
    EXPECT_EQ(ct::segment_test(ctt::seg(v3(6, 6, -1), v3(6, 6, 1)), ~0u), 0);
}

TEST_F(Visitors, ACallbackAnsweringZeroEndsTheWholeVisit) {
    const uint32_t a = add_set(floor_block(0, 0));
    const uint32_t b = add_set(floor_block(0, 0));
    // Left on, this set would add its own two triangles to those of its instance, making 12 calls
    // instead of 10.
    ct::set_active(b, 0);
    ct::add_instance(b, v3(0, 0, 0), ctt::identity_quat());
    // All six faces are 0.5 from the centre of the visiting sphere, whose radius is 1, so each of
    // them is reported.
    ct::add_aabox(ctt::box(v3(2, 0, 2), v3(0.5f, 0.5f, 0.5f)), 1, ~0u);
    Log all;
    ct::visit_sphere(ctt::ball(v3(2, 0, 2), 1), record, as_user(all), ~0u);
    // Two triangles of slot 0, two through the instance, the box's six faces.
    EXPECT_EQ(all.seen.size(), 10u);
    Log first;
    first.answer_after = 1;
    ct::visit_sphere(ctt::ball(v3(2, 0, 2), 1), record, as_user(first), ~0u);
    // A second entry would mean that the answer ended only the walk through the first set and that
    // the instance or the box was still visited.
    ASSERT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(first.seen[0].handle, a);
    // This log already holds one entry, so its next call answers 0 again, and the visit passes
    // that on as its own result.
    EXPECT_EQ(ct::visit_sphere_handle(ctt::ball(v3(2, 0, 2), 1), record, as_user(first), ~0u, a), 0);
}

TEST_F(Visitors, ASetThroughAnInstanceIsVisitedWithItsOwnHandleAndUntransformedPolygons) {
    const uint32_t set = add_set(floor_block(0, 0));
    ct::set_active(set, 0);
    const uint32_t inst = ct::add_instance(set, v3(100, 0, 0), ctt::identity_quat());
    Log log;
    // Taken back by the instance's 100, the box is at (1, 0, 1) in the set's space, where it is
    // small enough to touch just one of the floor's two triangles.
    ct::visit_aabox(ctt::box(v3(101, 0, 1), v3(0.2f, 0.2f, 0.2f)), record, as_user(log), ~0u);
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(log.seen[0].handle, set);
    EXPECT_EQ(log.seen[0].kind, ct::kVisitTriangle);
    EXPECT_EQ(log.seen[0].attribute, 100u);
    // A corner carried into the world would have the instance's 100 added to its x. A callback
    // that needs world positions has to apply the transform itself.
    EXPECT_LT(log.seen[0].corner0.x, 10.0f);
    Log by_handle;
    EXPECT_EQ(ct::visit_aabox_handle(ctt::box(v3(101, 0, 1), v3(0.2f, 0.2f, 0.2f)), record, as_user(by_handle), ~0u, inst), 1);
    EXPECT_EQ(by_handle.seen.size(), 1u);
    // A stale handle visits nothing.
    ct::remove_instance(inst);
    // The callback would answer 1 here, so the 0 comes from the handle being refused.
    EXPECT_EQ(ct::visit_aabox_handle(ctt::box(v3(101, 0, 1), v3(0.2f, 0.2f, 0.2f)), record, as_user(by_handle), ~0u, inst), 0);
}

TEST_F(Visitors, EveryShapeVisitsItsPolygonsAndPrimitiveFaces) {
    add_set(floor_block(0, 0));
    const uint32_t box = ct::add_orbox(ctt::obox(v3(10, 0, 0), v3(1, 1, 1)), 4, ~0u);
    ct::add_sphere(v3(2, 0, 2, 1), 3, ~0u);  // never visited
    Log quad_log;
    // The upright quadrangle at x = 1 cuts the floor along z from 1 to 3 and crosses both
    // triangles. The sphere primitive reaches x = 1 as well but has no polygons to hand out.
    ct::visit_quadrangle(ctt::quad(v3(1, -1, 1), v3(1, -1, 3), v3(1, 1, 3), v3(1, 1, 1)), record, as_user(quad_log), ~0u);
    EXPECT_EQ(quad_log.seen.size(), 2u);
    Log obox_log;
    // The thin box spans x from 10.9 to 11.1 and stays within 0.5 in y and z, so of the six faces
    // it meets only the one at x = 11.
    ct::visit_orbox(ctt::obox(v3(11, 0, 0), v3(0.1f, 0.5f, 0.5f)), record, as_user(obox_log), ~0u);
    ASSERT_EQ(obox_log.seen.size(), 1u);
    EXPECT_EQ(obox_log.seen[0].handle, box);
    EXPECT_EQ(obox_log.seen[0].kind, ct::kVisitQuadrangle);
    EXPECT_EQ(obox_log.seen[0].attribute, 4u);
    Log none;
    // A result of 1 says that the visit ran to its end, not that it found something: the handle is
    // valid, but the sphere is far from the box.
    EXPECT_EQ(ct::visit_sphere_handle(ctt::ball(v3(50, 50, 50), 1), record, as_user(none), ~0u, box), 1);
    EXPECT_TRUE(none.seen.empty());
}

}  // namespace
