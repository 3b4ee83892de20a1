// The box contact query over the run-time primitives, and the any-hit segment test.
#include <gtest/gtest.h>

#include "engine/collision/box_contact_query.h"
#include "engine/collision/primitive_pool.h"
#include "tests/engine/collision/collision_world_fixture.h"

namespace {
namespace box_contact_query_test {

ct::orbox UnitBoxAt(float x, float y, float z) { return ct::orbox{{x, y, z, 1.7f}, {1, 1, 1, 0}, {0, 0, 0, 1}}; }

}  // namespace box_contact_query_test
}  // namespace

using BoxContactQuery = ctt::CollisionWorldTest;

TEST_F(BoxContactQuery, ReportsTheLeastPenetratedFaceOfEachOverlappedBox) {
    // A wall whose -x face is at x = 0.7, overlapping the box by 0.3.
    ct::add_aabox(ct::aabox{{1.2f, 0, 0, 1}, {0.5f, 3, 3, 0}}, 0, 0xFFFFFFFF);
    ct::add_aabox(ct::aabox{{20, 0, 0, 1}, {0.5f, 3, 3, 0}}, 0, 0xFFFFFFFF);  // far away
    ct::box_contact contacts[4];
    const int32_t n = BoxOverlapQuery(box_contact_query_test::UnitBoxAt(0, 0, 0), 19, contacts, 4);
    ASSERT_EQ(n, 1);
    EXPECT_FLOAT_EQ(contacts[0].normal.x, -1.0f);
    EXPECT_FLOAT_EQ(contacts[0].point.w, -0.7f);
    EXPECT_FLOAT_EQ(contacts[0].point.x, 0.7f);
}

TEST_F(BoxContactQuery, KeepsToTheCapacityAndTheFilter) {
    for (int i = 0; i < 5; ++i) ct::add_aabox(ct::aabox{{0.5f, 0, float(i) * 0.1f, 1}, {1, 1, 1, 0}}, 0, 0x10);
    ct::box_contact contacts[3];
    EXPECT_EQ(BoxOverlapQuery(box_contact_query_test::UnitBoxAt(0, 0, 0), 0x10, contacts, 3), 3);
    EXPECT_EQ(BoxOverlapQuery(box_contact_query_test::UnitBoxAt(0, 0, 0), 0x3, contacts, 3), 0);
    EXPECT_EQ(BoxOverlapQuery(box_contact_query_test::UnitBoxAt(0, 0, 0), 0x10, contacts, 0), 0);
    EXPECT_EQ(BoxOverlapQuery(box_contact_query_test::UnitBoxAt(0, 0, 0), 0x10, nullptr, 3), 0);
}

TEST_F(BoxContactQuery, SegmentHitAnySeesPrimitivesOfTheMask) {
    ct::add_aabox(ct::aabox{{5, 0, 0, 1}, {0.5f, 1, 1, 0}}, 0, 0x2);
    const ct::segment through{{0, 0, 0, 1}, {1, 0, 0, 0}, {10, 0, 0, 10}};
    const ct::segment shortOf{{0, 0, 0, 1}, {1, 0, 0, 0}, {3, 0, 0, 3}};
    EXPECT_TRUE(ct::segment_hit_any(through, 0x2));
    EXPECT_FALSE(ct::segment_hit_any(through, 0x1));
    EXPECT_FALSE(ct::segment_hit_any(shortOf, 0x2));
}
