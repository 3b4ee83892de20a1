// The box contact query over the collision sets, instances and run-time primitives, and the any-hit
// segment test.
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

TEST_F(BoxContactQuery, SetAndInstancePolygonsComeFirstAsTheirPlanes) {
    // A wall of one quadrangle facing -x at x = 0.7, and a box primitive whose +x face is at x = -0.7.
    const uint32_t set = add_set(zelk_test::write_kctd(zelk_test::kctd_single_leaf(
        {{0.7f, -3, -3}, {0.7f, -3, 3}, {0.7f, 3, 3}, {0.7f, 3, -3}}, {}, {{0, 1, 2, 3}})));
    ASSERT_NE(set, ct::kInvalidHandle);
    ct::add_aabox(ct::aabox{{-1.2f, 0, 0, 1}, {0.5f, 3, 3, 0}}, 0, 0xFFFFFFFF);
    ct::box_contact contacts[4];
    ASSERT_EQ(BoxOverlapQuery(box_contact_query_test::UnitBoxAt(0, 0, 0), 19, contacts, 4), 2);
    EXPECT_FLOAT_EQ(contacts[0].normal.x, -1.0f);  // the set's wall first
    EXPECT_FLOAT_EQ(contacts[0].point.w, -0.7f);
    EXPECT_FLOAT_EQ(contacts[0].point.x, 0.7f);
    EXPECT_EQ(contacts[0].normal.w, 0.0f);  // the polygon's edge flags stay out of the normal
    EXPECT_FLOAT_EQ(contacts[1].normal.x, 1.0f);  // then the primitive's face
    EXPECT_FLOAT_EQ(contacts[1].point.x, -0.7f);
    // The capacity holds for the set's polygons too.
    EXPECT_EQ(BoxOverlapQuery(box_contact_query_test::UnitBoxAt(0, 0, 0), 19, contacts, 1), 1);
    EXPECT_FLOAT_EQ(contacts[0].normal.x, -1.0f);
    // A switched-off set, or a filter its polygons do not share, gives only the primitive.
    ct::set_active(set, 0);
    ASSERT_EQ(BoxOverlapQuery(box_contact_query_test::UnitBoxAt(0, 0, 0), 19, contacts, 4), 1);
    EXPECT_FLOAT_EQ(contacts[0].normal.x, 1.0f);
    ct::set_active(set, 1);
    // The same wall placed by an instance ten units along x answers in world space.
    ASSERT_NE(ct::add_instance(set, ct::vec4{10, 0, 0, 0}, ct::vec4{0, 0, 0, 1}), ct::kInvalidHandle);
    ASSERT_EQ(BoxOverlapQuery(box_contact_query_test::UnitBoxAt(10, 0, 0), 19, contacts, 4), 1);
    EXPECT_FLOAT_EQ(contacts[0].normal.x, -1.0f);
    EXPECT_FLOAT_EQ(contacts[0].point.w, -10.7f);
    EXPECT_FLOAT_EQ(contacts[0].point.x, 10.7f);
}
