#include "engine/collision/primitive_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;

using PrimitiveTree = ctt::CollisionWorldTest;

ct::hit_result empty_result() {
    ct::hit_result r{};
    r.distance = ct::kFloatMax;
    return r;
}

// Every slot listed anywhere in the tree.
std::multiset<uint32_t> listed_slots() {
    std::multiset<uint32_t> out;
    for (uint32_t n = 0; n < ct::primitive_tree_node_count(); ++n) {
        uint32_t count = 0;
        const uint16_t* list = ct::primitive_tree_list(n, &count);
        for (uint32_t i = 0; i < count; ++i) out.insert(list[i]);
    }
    return out;
}

void rebuild() { ct::primitives_end_query(ct::primitives_begin_query()); }

TEST_F(PrimitiveTree, NineStayOneLeafAndTenSpreadAlongXSplit) {
    for (int i = 0; i < 9; ++i) ct::add_sphere(v3(float(i) * 3, 0, 0, 1), 0, ~0u);
    rebuild();
    EXPECT_EQ(ct::primitive_tree_node_count(), 1u);
    uint32_t count = 0;
    ct::primitive_tree_list(0, &count);
    EXPECT_EQ(count, 9u);
    ct::add_sphere(v3(27, 0, 0, 1), 0, ~0u);
    rebuild();
    EXPECT_EQ(ct::primitive_tree_node_count(), 3u);
    EXPECT_EQ(listed_slots().size(), 10u);
    // The root keeps nothing of its own; its children split the row at its middle along x.
    ct::primitive_tree_list(0, &count);
    EXPECT_EQ(count, 0u);
    for (uint32_t n = 1; n < 3; ++n) {
        const uint16_t* list = ct::primitive_tree_list(n, &count);
        EXPECT_EQ(count, 5u);
        const bool low = ct::primitive_bounds[list[0]][0].x < 13.5f;
        for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(ct::primitive_bounds[list[i]][0].x < 13.5f, low);
    }
}

TEST_F(PrimitiveTree, TenOnOneSideOfEveryAxisEndInOneLeafAfterTwoRetries) {
    // One large box puts the root's centre at its own centre, on the low side of the nine small ones.
    ct::add_aabox(ctt::box(v3(0.5f, 0.5f, 0.5f), v3(100, 100, 100)), 0, ~0u);
    for (int i = 0; i < 9; ++i) ct::add_sphere(v3(0.6f + 0.01f * float(i), 0.7f, 0.8f, 0.1f), 0, ~0u);
    rebuild();
    EXPECT_EQ(ct::primitive_tree_node_count(), 1u);
    uint32_t count = 0;
    ct::primitive_tree_list(0, &count);
    EXPECT_EQ(count, 10u);
}

TEST_F(PrimitiveTree, RemovalRebuildsAndSwitchingDoesNot) {
    std::vector<uint32_t> h;
    for (int i = 0; i < 40; ++i) h.push_back(ct::add_sphere(v3(float(i % 7) * 4, float(i / 7) * 4, 0, 1), 0, ~0u));
    rebuild();
    EXPECT_EQ(listed_slots().size(), 40u);
    ct::remove_primitive(h[12]);
    EXPECT_TRUE(ct::primitive_tree_dirty());
    rebuild();
    const std::multiset<uint32_t> after = listed_slots();
    EXPECT_EQ(after.size(), 39u);
    EXPECT_EQ(after.count(ct::handle_slot(h[12])), 0u);
    // Each live slot is listed exactly once.
    for (uint32_t s : after) EXPECT_EQ(after.count(s), 1u);

    ct::set_active(h[20], 0);
    EXPECT_FALSE(ct::primitive_tree_dirty());
    EXPECT_EQ(ct::primitives_begin_query(), ct::kClaimClean);
    // The switched-off sphere is skipped by the walk: the ray finds the one behind it.
    ct::hit_result r = empty_result();
    const ct::vec4 target = ct::get_sphere(h[20])->centre;
    ASSERT_EQ(ct::primitives_ray_cast(ct::kClaimClean, &r, ctt::ray_to(v3(target.x, target.y, 10), v3(0, 0, -1)), ~0u), 0);
    ct::set_active(h[20], 1);
    r = empty_result();
    ASSERT_EQ(ct::primitives_ray_cast(ct::primitives_begin_query(), &r, ctt::ray_to(v3(target.x, target.y, 10), v3(0, 0, -1)), ~0u), 1);
    EXPECT_EQ(r.handle, h[20]);
    EXPECT_NEAR(r.distance, 9.0f, 1e-5f);
}

TEST_F(PrimitiveTree, WalksKeepTheNearestHitAndHonourTheMask) {
    const uint32_t near_box = ct::add_aabox(ctt::box(v3(5, 0, 0), v3(1, 1, 1)), 11, 0x1);
    const uint32_t far_box = ct::add_aabox(ctt::box(v3(10, 0, 0), v3(1, 1, 1)), 12, 0x3);
    const uint32_t ball = ct::add_sphere(v3(20, 0, 0, 1), 13, 0x2);
    ct::hit_result r = empty_result();
    const ct::ray along_x = ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0));
    ASSERT_EQ(ct::primitives_ray_cast(ct::primitives_begin_query(), &r, along_x, ~0u), 1);
    EXPECT_EQ(r.handle, near_box);
    EXPECT_EQ(r.flags, 0xC0000000u);
    EXPECT_EQ(r.attribute, 11u);
    EXPECT_EQ(r.polygon, 0u);
    EXPECT_NEAR(r.distance, 4.0f, 1e-6f);
    EXPECT_VEC_NEAR(r.normal, -1, 0, 0, 1e-6f);
    // Mask 2 sees only the far box and the sphere.
    r = empty_result();
    ASSERT_EQ(ct::primitives_ray_cast(ct::primitives_begin_query(), &r, along_x, 0x2), 1);
    EXPECT_EQ(r.handle, far_box);
    // A distance to beat that is already smaller keeps the result untouched.
    r = empty_result();
    r.distance = 3.0f;
    EXPECT_EQ(ct::primitives_ray_cast(ct::primitives_begin_query(), &r, along_x, ~0u), 0);
    // The segment is shortened after each accepted hit, so farther primitives are not tested beyond it.
    r = empty_result();
    ASSERT_EQ(ct::primitives_segment_cast(ct::primitives_begin_query(), &r, ctt::seg(v3(30, 0, 0), v3(0, 0, 0)), ~0u), 1);
    EXPECT_EQ(r.handle, ball);
    EXPECT_NEAR(r.distance, 9.0f, 1e-5f);
    // Sphere overlap (widened by 0.002) and sweep.
    r = empty_result();
    ASSERT_EQ(ct::primitives_sphere_overlap(ct::primitives_begin_query(), &r, v3(5, 1.5f, 0, 0.499f), ~0u), 1);
    EXPECT_EQ(r.handle, near_box);
    EXPECT_NEAR(r.distance, 0.5f, 1e-6f);
    EXPECT_VEC_NEAR(r.position, 5, 1 + 0.501f + 0.0025f, 0, 1e-5f);
    r = empty_result();
    ASSERT_EQ(ct::primitives_sphere_sweep(ct::primitives_begin_query(), &r, ctt::moving(v3(0, 0, 0), 0.5f, v3(30, 0, 0)), 0x2), 1);
    EXPECT_EQ(r.handle, far_box);
    EXPECT_VEC_NEAR(r.position, 8.5f, 0, 0, 1e-4f);
    EXPECT_NEAR(r.distance, 8.5f, 1e-4f);
}

TEST_F(PrimitiveTree, EqualDistancesKeepTheFirstInWalkOrder) {
    // Two boxes whose faces the ray meets at the same distance (one above the other, the ray on the seam).
    const uint32_t a = ct::add_aabox(ctt::box(v3(5, 1, 0), v3(1, 1, 1)), 1, ~0u);
    ct::add_aabox(ctt::box(v3(5, -1, 0), v3(1, 1, 1)), 2, ~0u);
    ct::hit_result r = empty_result();
    ASSERT_EQ(ct::primitives_ray_cast(ct::primitives_begin_query(), &r, ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)), ~0u), 1);
    EXPECT_EQ(r.handle, a);  // a single leaf walks its list in slot order
}

// Spheres along the six half-axes at distances growing by `ratio` (each of radius a quarter of its distance,
// `copies` at each spot): every split of such a layout peels the farthest spot off into a leaf of its own,
// so the tree becomes a long chain of small leaves, two nodes per spot.
std::vector<uint32_t> geometric_rays(int spots_per_ray, float ratio, int copies, float nearest) {
    std::vector<uint32_t> handles;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            float d = nearest;
            for (int i = 0; i < spots_per_ray; ++i, d *= ratio) {
                float p[3] = {0, 0, 0};
                p[axis] = sign * d;
                for (int c = 0; c < copies; ++c) handles.push_back(ct::add_sphere(v3(p[0], p[1], p[2], d * 0.25f), 0, ~0u));
            }
        }
    return handles;
}

// Every live primitive of the rays is found: a ray dropped onto it from one radius off its surface, across
// its own half-axis, meets it before anything else, whichever way the tree was left (a capped tree or the
// walk over every slot).
void expect_every_primitive_found(const std::vector<uint32_t>& handles) {
    for (uint32_t h : handles) {
        const ct::vec4 c = ct::get_sphere(h)->centre;
        const int across = c.x != 0.0f ? 1 : c.y != 0.0f ? 2 : 0;
        float from[3] = {c.x, c.y, c.z}, dir[3] = {0, 0, 0};
        from[across] += 2.0f * c.w;
        dir[across] = -1.0f;
        ct::hit_result r = empty_result();
        ASSERT_EQ(ct::primitives_ray_cast(ct::primitives_begin_query(), &r,
                                          ctt::ray_to(v3(from[0], from[1], from[2]), v3(dir[0], dir[1], dir[2])), ~0u),
                  1)
            << c.x << " " << c.y << " " << c.z;
        const ct::vec4 got = ct::get_sphere(r.handle)->centre;
        EXPECT_TRUE(got.x == c.x && got.y == c.y && got.z == c.z) << c.x << " " << c.y << " " << c.z;
    }
}

// A layout that would need far more than the 1023 nodes the 10-bit child numbers can name: the build stops
// at the cap, the node it could not split keeping all its primitives, and every primitive stays listed once
// and is found by a query.
TEST_F(PrimitiveTree, ALayoutNeedingMoreNodesThanTheCapStopsThereAndStillFindsEveryPrimitive) {
    // Distances 2^-60 to 2^60 on each half-axis: 726 spheres, about two nodes each.
    const std::vector<uint32_t> handles = geometric_rays(121, 2.0f, 1, std::ldexp(1.0f, -60));
    ASSERT_EQ(handles.size(), 726u);
    rebuild();
    EXPECT_EQ(ct::primitive_tree_node_count(), ct::kPrimitiveTreeNodes);
    EXPECT_FALSE(ct::primitive_tree_linear());
    const std::multiset<uint32_t> listed = listed_slots();
    EXPECT_EQ(listed.size(), handles.size());
    for (uint32_t h : handles) EXPECT_EQ(listed.count(ct::handle_slot(h)), 1u) << h;
    // Some node holds more than a leaf's nine: the one the cap left unsplit.
    uint32_t largest = 0;
    for (uint32_t n = 0; n < ct::primitive_tree_node_count(); ++n) {
        uint32_t count = 0;
        ct::primitive_tree_list(n, &count);
        largest = std::max(largest, count);
    }
    EXPECT_GT(largest, ct::kPrimitiveLeafSize);
    expect_every_primitive_found(handles);
}

TEST_F(PrimitiveTree, EmptyPoolHasNoTree) {
    ct::hit_result r = empty_result();
    EXPECT_EQ(ct::primitives_begin_query(), ct::kClaimClean);
    EXPECT_EQ(ct::primitives_ray_cast(ct::kClaimClean, &r, ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)), ~0u), 0);
    EXPECT_EQ(r.flags, 0u);
    const uint32_t h = ct::add_sphere(v3(0, 0, 0, 1), 0, ~0u);
    ct::remove_primitive(h);
    rebuild();
    EXPECT_EQ(ct::primitive_tree_node_count(), 0u);
}

TEST_F(PrimitiveTree, ASecondClaimWaitsForTheFirstWalk) {
    ct::add_sphere(v3(5, 0, 0, 1), 0, ~0u);
    const int32_t first = ct::primitives_begin_query();
    ASSERT_EQ(first, ct::kClaimRebuilt);
    const int32_t second = ct::primitives_begin_query();
    ASSERT_EQ(second, ct::kClaimWait);
    std::atomic<bool> done{false};
    ct::hit_result waiting = empty_result();
    std::thread other([&] {
        ct::primitives_ray_cast(second, &waiting, ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)), ~0u);
        done.store(true);
    });
    // The waiting walk cannot have finished: the first claim still holds the dirty bit.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    ct::hit_result mine = empty_result();
    EXPECT_EQ(ct::primitives_ray_cast(first, &mine, ctt::ray_to(v3(0, 0, 0), v3(1, 0, 0)), ~0u), 1);
    other.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(waiting.flags, 0xC0000000u);
    EXPECT_EQ(ct::primitives_begin_query(), ct::kClaimClean);
}

TEST_F(PrimitiveTree, ManyThreadsQueryWhileTheTreeIsRebuilt) {
    // Each round the game thread changes the pool; then several threads query at once, the first of them
    // rebuilding and the others waiting. All must see the same nearest hit.
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::vector<uint32_t> handles;
    for (int round = 0; round < kRounds; ++round) {
        if (handles.size() > 30) {
            ct::remove_primitive(handles.front());
            handles.erase(handles.begin());
        }
        handles.push_back(ct::add_aabox(ctt::box(v3(float(round % 9) * 3 + 3, float(round % 5) - 2, 0), v3(1, 1, 1)), uint32_t(round), ~0u));
        uint32_t got[kThreads] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&got, t] {
                ct::hit_result r{};
                r.distance = ct::kFloatMax;
                ct::primitives_ray_cast(ct::primitives_begin_query(), &r, ctt::ray_to(v3(0, 0.5f, 0), v3(1, 0, 0)), ~0u);
                got[t] = r.flags ? r.handle : ct::kInvalidHandle;
            });
        }
        for (std::thread& th : threads) th.join();
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t], got[0]) << "round " << round;
        EXPECT_FALSE(ct::primitive_tree_dirty());
    }
    EXPECT_EQ(ct::primitives_begin_query(), ct::kClaimClean);
}

}  // namespace
