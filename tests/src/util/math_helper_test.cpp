/*
 * Exercises the angle, bit, quaternion, sorting, stepping and identifier helpers, then line
 * queries against registered collision sets, the corners and edges of debug boxes, and the heap
 * category stack. Most tests compare small tables of inputs with known results. Two of them change
 * state that outlives a call, the registered sets and the category stack, so they undo their
 * change before they end.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/collision_world.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"
#include "src/util/collision_query.h"
#include "tests/support/kctd_writer.h"
#include "src/util/debug_draw_helper.h"
#include "src/util/math_helper.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

using Brix::vec4;

namespace {

struct AngleCase {
    vec4 to;
    int32_t yaw;
};
// A full turn is 0x10000, so 0x4000 is a quarter. Zero looks along +z and the angle grows towards
// +x.
const AngleCase kYaw[] = {
    {{0, 0, 1, 0}, 0},
    {{1, 0, 0, 0}, 0x4000},
    {{-1, 0, 0, 0}, -0x4000},
    {{0, 5, 2, 0}, 0},  // height does not count
};

TEST(MathHelper, YawAngleFromTheOrigin) {
    const vec4 origin{0, 0, 0, 0};
    for (const AngleCase& c : kYaw) EXPECT_EQ(CalcYawAngle16(origin, c.to), c.yaw) << c.to.x << "," << c.to.z;
}

TEST(MathHelper, ElevationAngleUsesHorizontalLength) {
    const vec4 from{1, 1, 1, 0};
    // Straight up has a horizontal length of 0 and must still give a quarter turn. The offset (3,
    // 0, 4) is level, and (1, 1, 0) rises as far as it runs: an eighth, 0x2000.
    EXPECT_EQ(CalcElevationAngle16(from, vec4{1, 2, 1, 0}), 0x4000);
    EXPECT_EQ(CalcElevationAngle16(from, vec4{4, 1, 5, 0}), 0);
    EXPECT_EQ(CalcElevationAngle16(from, vec4{2, 2, 1, 0}), 0x2000);
}

TEST(MathHelper, BitCounts) {
    struct Case {
        uint32_t v;
        uint32_t bits, lz;
    };
    // Zero is the edge case: it has no set bit to find, and its leading zeros must be the full
    // width of 32.
    const Case cases[] = {{0, 0, 32}, {1, 1, 31}, {0x80000000u, 1, 0}, {0xFFFFFFFFu, 32, 0}, {0x00F0F000u, 8, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(CountBits(c.v), c.bits) << c.v;
        EXPECT_EQ(CountLeadingZeros(c.v), c.lz) << c.v;
    }
    EXPECT_EQ(Brix::count_bits64(~0ull), 64u);
    EXPECT_EQ(Brix::count_bits64(0x8000000000000001ull), 2u);
    EXPECT_EQ(Brix::count_leading_zeros64(0), 64u);
    EXPECT_EQ(Brix::count_leading_zeros64(1), 63u);
    EXPECT_EQ(Brix::count_leading_zeros64(1ull << 40), 23u);
}

void ExpectQuat(const vec4& q, float x, float y, float z, float w) {
    // The signs count: -q is the same turn as q but would fail here.
    EXPECT_NEAR(q.x, x, 1e-5f);
    EXPECT_NEAR(q.y, y, 1e-5f);
    EXPECT_NEAR(q.z, z, 1e-5f);
    EXPECT_NEAR(q.w, w, 1e-5f);
}

TEST(MathHelper, QuatBetweenTwoVectors) {
    vec4 q;
    ExpectQuat(*QuatFromTwoVectors(&q, vec4{0, 0, 1, 0}, vec4{0, 0, 1, 0}), 0, 0, 0, 1);
    // Opposite: a half turn about from x X.
    ExpectQuat(*QuatFromTwoVectors(&q, vec4{0, 0, 1, 0}, vec4{0, 0, -1, 0}), 0, 1, 0, 0);
    // Along x the first axis is zero: the second candidate (-from.z, 0, from.x).
    ExpectQuat(*QuatFromTwoVectors(&q, vec4{1, 0, 0, 0}, vec4{-1, 0, 0, 0}), 0, 0, 1, 0);
    // A quarter turn from z to x about y.
    const float h = std::sqrt(0.5f);
    ExpectQuat(*QuatFromTwoVectors(&q, vec4{0, 0, 1, 0}, vec4{1, 0, 0, 0}), 0, h, 0, h);
    // q still holds the last result; z turned onto x has the yaw that CalcYawAngle16 gives for +x.
    EXPECT_EQ(Brix::quat_yaw16(q), 0x4000);
}

TEST(MathHelper, SortByKeyAscending) {
    std::vector<Brix::keyed_pair> pairs = {{1, 5.0f}, {2, -1.0f}, {3, 3.5f}, {4, 3.5f}, {5, 0.0f}, {6, 9.0f},
                                           {7, 2.0f}, {8, -7.0f}, {9, 4.0f}};
    SortByKey(pairs.data(), static_cast<int32_t>(pairs.size()));
    // Ids 3 and 4 share the key 3.5 and their order is not checked, so the sort need not be
    // stable.
    for (size_t i = 1; i < pairs.size(); ++i) EXPECT_LE(pairs[i - 1].key, pairs[i].key);
    EXPECT_EQ(pairs.front().id, 8u);
    EXPECT_EQ(pairs.back().id, 6u);
    Brix::keyed_pair one{42, 1.0f};
    SortByKey(&one, 1);
    EXPECT_EQ(one.id, 42u);
    std::vector<Brix::keyed_pair> same(20, Brix::keyed_pair{1, 2.0f});
    SortByKey(same.data(), 20);
    EXPECT_EQ(same[19].key, 2.0f);
}

TEST(MathHelper, SortByKeyStaysInsideItsRangeWhenTheEndKeysOverflow) {
    // FLT_MAX + FLT_MAX is infinite: a pivot taken from that sum would send the left scan past the end.
    // The element behind the range is a guard that must not be touched.
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case { std::vector<float> keys; };
    const Case kCases[] = {
        {{kMax, 0.0f, kMax}}, {{-kMax, 0.0f, -kMax}}, {{kMax, -kMax, 1.0f, kMax}}, {{kInf, 1.0f, -kInf, 2.0f}},
    };
    for (const Case& c : kCases) {
        std::vector<Brix::keyed_pair> pairs;
        for (size_t i = 0; i < c.keys.size(); ++i) pairs.push_back({uint32_t(i), c.keys[i]});
        // The guard's key is infinite, like one of the keys in the last case, so its id, 99
        // against 0 to 3, is what shows whether it was swapped.
        pairs.push_back({99, kInf});
        SortByKey(pairs.data(), static_cast<int32_t>(c.keys.size()));
        for (size_t i = 1; i < c.keys.size(); ++i) EXPECT_LE(pairs[i - 1].key, pairs[i].key) << c.keys[0];
        EXPECT_EQ(pairs.back().id, 99u);
    }
}

TEST(MathHelper, Identifiers) {
    Brix::id128 a{{1, 2, 3, 4}}, b{{1, 2, 3, 4}};
    EXPECT_TRUE(Brix::id128_equal(a, b));
    // Only the last word differs, so a comparison that stopped early would still find them equal.
    b.words[3] = 5;
    EXPECT_FALSE(Brix::id128_equal(a, b));
    EXPECT_FALSE(Brix::id128_is_invalid(a));
    Brix::id128_invalidate(&a);
    EXPECT_TRUE(Brix::id128_is_invalid(a));
}

TEST(MathHelper, StepIndexAndValue) {
    struct Case {
        int32_t value;
        bool up, down, wrap;
        int32_t want;
    };
    // The range is 0 to 5. A step past an end stays there or, with wrap, goes to the other end.
    // The 9 starts outside and is brought to 5 although both directions are set.
    const Case cases[] = {
        {3, true, false, false, 4}, {5, true, false, false, 5}, {5, true, false, true, 0}, {0, false, true, true, 5},
        {0, false, true, false, 0}, {9, true, true, false, 5},  {2, false, false, true, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Brix::step_index(c.value, 0, 5, c.up, c.down, c.wrap), c.want) << c.value;
    EXPECT_FLOAT_EQ(Brix::step_value(0.9f, 0.0f, 1.0f, 0.25f, true, false, false), 1.0f);
    // Wrapping lands on the other end itself and does not carry the overshoot of 0.25 over.
    EXPECT_FLOAT_EQ(Brix::step_value(1.0f, 0.0f, 1.0f, 0.25f, true, false, true), 0.0f);
    EXPECT_FLOAT_EQ(Brix::step_value(0.5f, 0.0f, 1.0f, 0.25f, false, true, false), 0.25f);
}

TEST(MathHelper, LowerInPlace) {
    // An array, not a pointer to the literal, because the text is changed where it stands.
    char text[] = "Data/Shader/SH_X.par";
    EXPECT_STREQ(Brix::lower_in_place(text), "data/shader/sh_x.par");
}

TEST(CollisionQuery, SegmentOfTwoPointsAndMissReturnsTo) {
    ct::segment seg;
    MakeLineSegment(&seg, vec4{1, 2, 3, 0}, vec4{1, 2, 7, 0});
    // The direction has length 1 and end[3] holds the distance, 7 - 3 = 4. Two equal points must
    // give zeros, not the NaN of a division by 0.
    EXPECT_FLOAT_EQ(seg.direction[2], 1.0f);
    EXPECT_FLOAT_EQ(seg.end[3], 4.0f);
    MakeLineSegment(&seg, vec4{1, 2, 3, 0}, vec4{1, 2, 3, 0});
    EXPECT_FLOAT_EQ(seg.direction[0] + seg.direction[1] + seg.direction[2], 0.0f);
    EXPECT_FLOAT_EQ(seg.end[3], 0.0f);
    // Starts at 9 so that the 0 below can only come from the call.
    uint8_t hit = 9;
    const vec4 to{1, 2, 3, 0};
    const vec4 r = CheckLineCollision(&hit, to, to, 0xFFFFFFFF, nullptr);
    EXPECT_EQ(hit, 0);
    EXPECT_FLOAT_EQ(r.x, 1.0f);
    EXPECT_FLOAT_EQ(r.z, 3.0f);
}

TEST(CollisionQuery, AHitReturnsThePositionOnTheSurface) {
    // A floor at height 0 over [0, 4] x [0, 4].
    std::vector<uint8_t> block = zelk_test::write_kctd(
        zelk_test::kctd_single_leaf({{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {4, 0, 4}}, {{0, 1, 2}, {2, 1, 3}}, {}));
    const uint32_t set = ct::register_set(block.data(), uint32_t(block.size()));
    ASSERT_NE(set, ct::kInvalidHandle);
    uint8_t hit = 0;
    ct::hit_result record{};
    const vec4 r = CheckLineCollision(&hit, vec4{1, 3, 1, 5}, vec4{1, -3, 1, 5}, 0xFFFFFFFF, &record);
    // The query names no world or set, so a floor left registered could be hit by later queries.
    ct::remove(set);
    EXPECT_EQ(hit, 1);
    // The line falls from 3 to -3 at x = z = 1 and meets the floor halfway. The 5 in w comes from
    // the input points.
    EXPECT_FLOAT_EQ(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.w, 5.0f);
    EXPECT_EQ(record.handle, set);
}

TEST(DebugDraw, BoxEdgesJoinCornersThatDifferInOneAxis) {
    vec4 corners[8];
    Brix::box_corners_aabb(vec4{10, 0, 0, 0}, vec4{1, 2, 3, 0}, corners);
    EXPECT_FLOAT_EQ(corners[0].x, 9.0f);
    EXPECT_FLOAT_EQ(corners[7].z, 3.0f);
    Brix::line_vertex lines[Brix::kBoxEdgeVertexCount];
    Brix::box_edge_vertices(corners, 0xFF00FF00u, lines);
    for (int e = 0; e < 12; ++e) {
        const int a = Brix::kBoxEdgeCorners[2 * e], b = Brix::kBoxEdgeCorners[2 * e + 1];
        // Each bit of a corner's index picks the side on one axis, so an edge joins two indices
        // that differ in a single bit.
        EXPECT_EQ(__builtin_popcount(a ^ b), 1) << e;
        EXPECT_EQ(lines[2 * e].colour, 0xFF00FF00u);
    }
    // A quarter turn about y swaps the x and z extents.
    const float h = std::sqrt(0.5f);
    Brix::box_corners_obb(vec4{0, 0, 0, 0}, vec4{1, 1, 3, 0}, vec4{0, h, 0, h}, corners);
    EXPECT_NEAR(std::fabs(corners[7].x), 3.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(corners[7].z), 1.0f, 1e-5f);
}

}  // namespace

// The scope pops whatever its push put on the stack: a push of a bad pair puts the current pair on again,
// and the scope's pop takes exactly that off, leaving the outer category in force.
TEST(MathHelper, ACategoryScopePopsWhatItsPushPutOn) {
    const int32_t before = vqd::heap_current_category();
    // The outer category must differ from the one in force, or the checks could not tell a lost
    // push from a kept one.
    const int32_t outer = before == vqd::eHEAP_CATEGORY_STAGE ? vqd::eHEAP_CATEGORY_MISSION : vqd::eHEAP_CATEGORY_STAGE;
    ASSERT_EQ(vqd::heap_push_category(outer, 0), 0u);
    for (int32_t bad : {-1, 15, 99}) {
        {
            MemoryCategoryScopeExit scope(vqd::heap_push_category(bad, 0));
            EXPECT_EQ(vqd::heap_current_category(), outer) << bad;
        }
        // Had the push of a bad id put nothing on, the scope's pop would have taken the outer pair
        // off and this would fail.
        EXPECT_EQ(vqd::heap_current_category(), outer) << bad;
    }
    {
        MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0));
        EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_TEMP);
    }
    EXPECT_EQ(vqd::heap_current_category(), outer);
    // One pop takes the outer pair off: nothing the scopes pushed is left behind it.
    vqd::heap_pop_category();
    EXPECT_EQ(vqd::heap_current_category(), before);
}
