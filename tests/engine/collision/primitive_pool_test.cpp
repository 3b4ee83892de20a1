/*
 * Exercises the fixed-size pool of collision primitives through its public calls: adding shapes,
 * looking them up by handle, switching them off and on, and removing them. An add fills a slot's
 * record and its primitive_bounds entry, marks the tree dirty and returns a handle packing the
 * generation from bit 20, the slot from bit 8 and the primitive flag 0x40. The tests share that
 * global pool, and their exact slot numbers depend on it being empty at the start.
 */
#include "engine/collision/primitive_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;

using PrimitivePool = ctt::CollisionWorldTest;

// The w of a slot's half extents carries integer bits, not a float, so they are copied out with
// memcpy. A taken slot holds its number shifted left by two with bit 0 set, so slot 2 gives 9;
// removal leaves 0.
uint32_t leaf_word(uint32_t slot) {
    uint32_t w;
    std::memcpy(&w, &ct::primitive_bounds[slot][1].w, 4);
    return w;
}

// Every slot is either active, inactive or free, so the three counts must sum to the pool size
// whatever was added, switched or removed before.
void expect_counts_add_up() {
    uint32_t a = 0, i = 0, f = 0;
    ct::primitive_counts(&a, &i, &f);
    EXPECT_EQ(a + i + f, ct::kPrimitivePoolSize);
}

TEST_F(PrimitivePool, FirstPrimitiveTakesSlotZeroWithGenerationOne) {
    EXPECT_FALSE(ct::primitive_tree_dirty());
    const uint32_t h = ct::add_sphere(v3(0, 0, 0, 1), 77, 0x3);
    // Generation 1 in slot 0: (1 << 20) | (0 << 8) | 0x40.
    EXPECT_EQ(h, 0x00100040u);
    EXPECT_TRUE(ct::primitive_tree_dirty());
    const ct::ct_primitive* p = ct::find_primitive(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, uint32_t(ct::kPrimitiveSphere));
    EXPECT_EQ(p->attribute, 77u);
    EXPECT_EQ(p->mask, 0x3u);
    // A unit sphere's bounds: centre, radius times sqrt(3), half extents 1.
    EXPECT_VEC_NEAR(ct::primitive_bounds[0][0], 0, 0, 0, 0);
    EXPECT_NEAR(ct::primitive_bounds[0][0].w, 1.7320508f, 1e-6f);
    EXPECT_VEC_NEAR(ct::primitive_bounds[0][1], 1, 1, 1, 0);
    EXPECT_EQ(leaf_word(0), 1u);
    ASSERT_NE(ct::get_sphere(h), nullptr);
    EXPECT_EQ(ct::get_sphere(h)->centre.w, 1.0f);
    // A typed getter checks the kind as well as the handle, so a live sphere's handle gives null
    // here.
    EXPECT_EQ(ct::get_aabox(h), nullptr);
    expect_counts_add_up();
}

TEST_F(PrimitivePool, BoundsEntriesFollowTheShape) {
    const uint32_t box = ct::add_aabox(ctt::box(v3(1, 2, 3), v3(1, 2, 3)), 0, ~0u);
    const uint32_t turned = ct::add_orbox(ctt::obox(v3(0, 0, 0), v3(2, 1, 1), ctt::quat_axis_angle(v3(0, 0, 1), ctt::kQuarterTurn)), 0, ~0u);
    const uint32_t quad = ct::add_quadrangle(ctt::square_z(0, 0, 2, 1), 0, ~0u, 0x30000000);
    EXPECT_EQ(ct::handle_slot(box), 0u);
    EXPECT_EQ(ct::handle_slot(turned), 1u);
    EXPECT_EQ(ct::handle_slot(quad), 2u);
    EXPECT_VEC_NEAR(ct::primitive_bounds[0][0], 1, 2, 3, 0);
    // The radius is the length of the half extents: sqrt(1 + 4 + 9).
    EXPECT_NEAR(ct::primitive_bounds[0][0].w, std::sqrt(14.0f), 1e-6f);
    EXPECT_VEC_NEAR(ct::primitive_bounds[1][1], 1, 2, 1, 1e-6f);  // turned a quarter: x and y swap
    // Turning a box leaves its radius alone: sqrt(4 + 1 + 1), although its axis-aligned half
    // extents changed.
    EXPECT_NEAR(ct::primitive_bounds[1][0].w, std::sqrt(6.0f), 1e-6f);
    EXPECT_VEC_NEAR(ct::primitive_bounds[2][0], 1, 1, 1, 0);
    // The square is flat in z, so its half extent there is 0.
    EXPECT_VEC_NEAR(ct::primitive_bounds[2][1], 1, 1, 0, 0);
    EXPECT_EQ(leaf_word(2), (2u << 2) | 1u);
    // The quadrangle keeps its tag in state bits 28-31.
    EXPECT_EQ(ct::lookup_primitive(quad)->state, 0x30000000u | ct::kPrimitiveStateActive);
    ASSERT_NE(ct::get_quadrangle(quad), nullptr);
    EXPECT_EQ(ct::get_quadrangle(quad)->corner[2].x, 2.0f);
    EXPECT_NE(ct::get_orbox(turned), nullptr);
    EXPECT_NE(ct::get_aabox(box), nullptr);
    EXPECT_EQ(ct::get_orbox(box), nullptr);
    EXPECT_EQ(ct::get_aabox(turned), nullptr);
    EXPECT_EQ(ct::get_aabox(quad), nullptr);
    // All four edge bits of a tag are kept.
    const uint32_t edged = ct::add_quadrangle(ctt::square_z(0, 0, 2, 1), 0, ~0u, 0xF0000000);
    EXPECT_EQ(ct::lookup_primitive(edged)->state, 0xF0000000u | ct::kPrimitiveStateActive);
}

TEST_F(PrimitivePool, SlotsAreReusedOldestFirstAndRunOut) {
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < ct::kPrimitivePoolSize; ++i) {
        handles.push_back(ct::add_aabox(ctt::box(v3(float(i), 0, 0), v3(0.5f, 0.5f, 0.5f)), i, ~0u));
        ASSERT_NE(handles.back(), ct::kInvalidHandle);
    }
    // A full pool refuses the add with kInvalidHandle, and the counts must still add up
    // afterwards.
    EXPECT_EQ(ct::add_sphere(v3(0, 0, 0, 1), 0, ~0u), ct::kInvalidHandle);
    expect_counts_add_up();
    ct::remove_primitive(handles[5]);
    EXPECT_EQ(leaf_word(5), 0u);
    // Slot 5 is the only free one, so the add must land there; its generation goes from 1 to 2,
    // which makes the new handle differ from handles[5].
    const uint32_t again = ct::add_sphere(v3(0, 0, 0, 1), 0, ~0u);
    EXPECT_EQ(ct::handle_slot(again), 5u);
    EXPECT_EQ(again >> 20, 2u);
    // One slot taken and freed until its generation is 0xFFF: the next take gives generation 1.
    uint32_t h = again;
    // The generation fills the handle's top 12 bits, so 0xFFF is its largest value. Wrapping skips
    // 0 and restarts at 1.
    while ((h >> 20) != 0xFFF) {
        ct::remove_primitive(h);
        h = ct::add_sphere(v3(0, 0, 0, 1), 0, ~0u);
        ASSERT_EQ(ct::handle_slot(h), 5u);
    }
    ct::remove_primitive(h);
    h = ct::add_sphere(v3(0, 0, 0, 1), 0, ~0u);
    EXPECT_EQ(h, 0x00100540u);
}

TEST_F(PrimitivePool, RemovingAndSwitching) {
    const uint32_t a = ct::add_sphere(v3(0, 0, 0, 1), 0, ~0u);
    const uint32_t b = ct::add_sphere(v3(5, 0, 0, 1), 0, ~0u);
    // Switching off keeps it in the tree (no rebuild needed) but hides it from lookups for queries.
    ct::primitives_end_query(ct::primitives_begin_query());  // rebuilds and leaves the tree clean
    EXPECT_FALSE(ct::primitive_tree_dirty());
    EXPECT_EQ(ct::set_primitive_active(a, 0), 0u);
    EXPECT_FALSE(ct::primitive_tree_dirty());
    // find_primitive returns active primitives only, while lookup_primitive still returns the
    // record of one that is switched off.
    EXPECT_EQ(ct::find_primitive(a), nullptr);
    EXPECT_NE(ct::lookup_primitive(a), nullptr);
    ct::set_primitive_active(a, 0);  // already off: nothing moves
    uint32_t active = 0, inactive = 0;
    // A count the caller does not want may be passed as null.
    ct::primitive_counts(&active, &inactive, nullptr);
    EXPECT_EQ(active, 1u);
    EXPECT_EQ(inactive, 1u);
    ct::set_active(a, 1);  // through the world's switch
    EXPECT_NE(ct::find_primitive(a), nullptr);

    ct::remove(b);
    EXPECT_TRUE(ct::primitive_tree_dirty());
    EXPECT_EQ(ct::find_primitive(b), nullptr);
    ASSERT_NE(ct::lookup_primitive(b), nullptr);  // the slot keeps the handle until it is taken again
    EXPECT_EQ(ct::lookup_primitive(b)->kind, uint32_t(ct::kPrimitiveFree));
    ct::remove_primitive(b);  // twice: nothing
    uint32_t free_slots = 0;
    ct::primitive_counts(&active, &inactive, &free_slots);
    EXPECT_EQ(active, 1u);
    EXPECT_EQ(inactive, 0u);
    // Only a is still held; a second removal that freed b's slot again would upset this count.
    EXPECT_EQ(free_slots, ct::kPrimitivePoolSize - 1);
    // Switching returns 0 on success and nonzero for a handle whose primitive was removed, which
    // stays hidden.
    EXPECT_NE(ct::set_primitive_active(b, 1), 0u);
    EXPECT_EQ(ct::find_primitive(b), nullptr);
    EXPECT_EQ(ct::find_primitive(ct::kInvalidHandle), nullptr);
    // This differs from a's live handle only in the missing 0x40 bit.
    EXPECT_EQ(ct::find_primitive(0x00100000), nullptr);  // no primitive flag
    EXPECT_EQ(ct::find_primitive(0x00100040 | (1024u << 8)), nullptr);  // slot beyond the pool
    expect_counts_add_up();
}

}  // namespace
