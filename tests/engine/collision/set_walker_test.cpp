#include "engine/collision/set_walker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/collision/closest_points.h"
#include "engine/collision/collision_set.h"
#include "engine/collision/polygon_overlap.h"
#include "engine/collision/shape_cast.h"
#include "engine/collision/sphere_sweep.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;
using zelk_test::KctdCell;
using zelk_test::KctdSet;

using Vertices = std::vector<std::array<float, 3>>;
using Tris = std::vector<std::array<uint32_t, 3>>;
using Quads = std::vector<std::array<uint32_t, 4>>;

class SetWalker : public ctt::CollisionWorldTest {
protected:
    // Registers the set and attaches a fresh walker to it.
    ct::set_walker& walker_for(const KctdSet& set) {
        handle_ = add_set(zelk_test::write_kctd(set));
        EXPECT_NE(handle_, ct::kInvalidHandle);
        std::memset(static_cast<void*>(&walker_), 0, sizeof walker_);
        walker_.reset().attach(ct::set_of_handle(handle_), handle_);
        return walker_;
    }
    ct::set_walker& fresh() {
        std::memset(static_cast<void*>(&walker_), 0, sizeof walker_);
        walker_.reset().attach(ct::set_of_handle(handle_), handle_);
        return walker_;
    }

    uint32_t handle_ = ct::kInvalidHandle;
    ct::set_walker walker_;
};

// A 4 x 4 floor at height 0 over [0, 4] in x and z, as two triangles and one quadrangle lying beside it
// over [4, 8]: triangles 0-1 (attributes 100, 101), quadrangle 2 (attribute 102).
KctdSet floor_set() {
    const Vertices v = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {4, 0, 4}, {8, 0, 0}, {8, 0, 4}};
    return zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {2, 1, 3}}, {{2, 3, 5, 4}});
}

TEST_F(SetWalker, SegmentDownOntoTheFloorReportsPointDistanceAttributeAndFlags) {
    ct::set_walker& w = walker_for(floor_set());
    ct::hit_result r{};
    ASSERT_EQ(w.segment_cast(&r, ctt::seg(v3(1, 5, 1), v3(1.2f, -5, 1)), ~0u), 1);
    EXPECT_EQ(r.flags, ct::kHitFlag);
    EXPECT_NEAR(r.point.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.point.x, 1.1f, 1e-5f);
    EXPECT_EQ(r.point.x, r.position.x);
    EXPECT_NEAR(r.distance, std::sqrt(0.01f + 25.0f), 1e-4f);
    EXPECT_EQ(r.polygon, 0u);
    EXPECT_EQ(r.attribute, 100u);
    EXPECT_EQ(r.handle, handle_);
    uint32_t flags_word;
    std::memcpy(&flags_word, &r.normal.w, 4);
    EXPECT_EQ(flags_word, 0x70000000u);
    EXPECT_FLOAT_EQ(r.normal.y, 1.0f);

    // The quadrangle beside it, straight down (the downward walk).
    ASSERT_EQ(fresh().segment_cast(&r, ctt::seg(v3(6, 3, 2), v3(6, -3, 2)), ~0u), 1);
    EXPECT_EQ(r.polygon, 2u);
    EXPECT_EQ(r.attribute, 102u);
    EXPECT_NEAR(r.distance, 3.0f, 1e-5f);
}

TEST_F(SetWalker, SegmentsThatCannotHitReturnZero) {
    walker_for(floor_set());
    struct Case {
        const char* what;
        ct::vec4 a, b;
        uint32_t mask;
    };
    const Case cases[] = {
        {"ends before reaching the root", v3(2, 40, 2), v3(2, 30, 2), ~0u},
        {"points away from the root", v3(2, 40, 2), v3(2, 50, 2), ~0u},
        {"back face from below", v3(1, -1, 1), v3(1, 1, 1), ~0u},
        {"mask shares no bit", v3(1, 1, 1), v3(1, -1, 1), 0u},
        {"shorter than 2^-16", v3(1, 0.00001f, 1), v3(1, 0.0000095f, 1), ~0u},
        {"shorter than 2^-16 across the floor", v3(1, 0.000004f, 1), v3(1, -0.000004f, 1), ~0u},
        {"misses beside the floor", v3(-1, 1, 1), v3(-1, -1, 1), ~0u},
        {"runs parallel in the plane", v3(-1, 0, 1), v3(9, 0, 1), ~0u},
    };
    for (const Case& c : cases) {
        ct::hit_result r{};
        EXPECT_EQ(fresh().segment_cast(&r, ctt::seg(c.a, c.b), c.mask), 0) << c.what;
        EXPECT_EQ(r.flags, 0u) << c.what;
    }
}

TEST_F(SetWalker, APlanePointWithinTwoThousandthsOfAnEdgeCountsAsInside) {
    walker_for(floor_set());
    ct::hit_result r{};
    // Just outside the edge x = 0 of triangle 0.
    EXPECT_EQ(fresh().segment_cast(&r, ctt::seg(v3(-0.0015f, 1, 1), v3(-0.0015f, -1, 1.01f)), ~0u), 1);
    EXPECT_EQ(r.polygon, 0u);
    EXPECT_NEAR(r.point.x, -0.0015f, 1e-6f);
    EXPECT_EQ(fresh().segment_cast(&r, ctt::seg(v3(-0.0025f, 1, 1), v3(-0.0025f, -1, 1.01f)), ~0u), 0);
}

TEST_F(SetWalker, RayReachIsTwiceTheRootRadius) {
    ct::set_walker& w = walker_for(floor_set());
    const float reach = 2.0f * w.cells[1].centre[3];
    ct::hit_result r{};
    EXPECT_EQ(w.ray_cast(&r, ctt::ray_to(v3(2, reach - 1.0f, 2), v3(0, -1, 0)), ~0u), 1);
    EXPECT_NEAR(r.distance, reach - 1.0f, 1e-3f);
    EXPECT_EQ(fresh().ray_cast(&r, ctt::ray_to(v3(2, reach + 1.0f, 2), v3(0, -1, 0)), ~0u), 0);
}

TEST_F(SetWalker, GroundCastFindsTheFloorBelowAndNothingFromUnderneath) {
    ct::set_walker& w = walker_for(floor_set());
    ct::hit_result r{};
    ASSERT_EQ(w.ground_cast(&r, v3(3, 2.5f, 3), ~0u), 1);
    EXPECT_NEAR(r.distance, 2.5f, 1e-5f);
    EXPECT_NEAR(r.point.y, 0.0f, 1e-6f);
    EXPECT_EQ(fresh().ground_cast(&r, v3(3, -0.5f, 3), ~0u), 0);
}

// Root of half size 4 at the origin split into eight leaves (cell 2 + octant); every leaf lists the
// polygons given for it.
KctdSet eight_leaves(const Vertices& v, const Tris& tris, const std::array<std::vector<uint32_t>, 8>& lists) {
    KctdSet set;
    set.vertices = v;
    set.vertices.push_back({-4, -4, -4});
    set.vertices.push_back({4, 4, 4});
    // Each leaf gets its own copy of its triangles, so its run is consecutive.
    KctdCell root;
    root.centre = {0, 0, 0, 4 * 1.7320508f * 1.01f};
    root.half = 4;
    for (int k = 0; k < 8; ++k) root.child[k] = uint16_t(2 + k);
    set.cells.push_back(root);
    const KctdSet flat = zelk_test::kctd_single_leaf(v, tris, {});
    for (int k = 0; k < 8; ++k) {
        KctdCell leaf;
        leaf.half = 2;
        leaf.centre = {(k & 1) ? 2.f : -2.f, (k & 2) ? 2.f : -2.f, (k & 4) ? 2.f : -2.f, 0};
        leaf.first_triangle = uint32_t(set.triangles.size());
        for (uint32_t i : lists[k]) set.triangles.push_back(flat.triangles[i]);
        leaf.triangle_count = uint32_t(lists[k].size());
        const int bits[6] = {1, 1, 2, 2, 4, 4};
        const bool high_side[6] = {false, true, false, true, true, false};
        for (int f = 0; f < 6; ++f) {
            const bool at_high = (k & bits[f]) != 0;
            leaf.neighbour[f] = at_high == high_side[f] ? 0 : uint16_t(2 + (k ^ bits[f]));
        }
        set.cells.push_back(leaf);
    }
    for (KctdCell& c : set.cells) c.first_quad = uint32_t(set.triangles.size());
    return set;
}

// Two walls facing -X across y, z in [0.1, 3.9]: triangle 0 at x = 3 (listed in the first leaf the
// segment walks and in its own leaf), triangle 1 at x = 1 (listed only in its own leaf).
Vertices two_walls() {
    return {{3, 0.1f, 0.1f}, {3, 3.9f, 0.1f}, {3, 0.1f, 3.9f}, {1, 0.1f, 0.1f}, {1, 3.9f, 0.1f}, {1, 0.1f, 3.9f}};
}

TEST_F(SetWalker, AFartherPolygonOfTheFirstLeafDoesNotHideANearerOneOfALaterLeaf) {
    // Leaf 6 (x < 0, y >= 0, z >= 0) lists the far wall; leaf 7 (x >= 0) lists both.
    std::array<std::vector<uint32_t>, 8> lists{};
    lists[6] = {0};
    lists[7] = {0, 1};
    ct::set_walker& w = walker_for(eight_leaves(two_walls(), {{0, 2, 1}, {3, 5, 4}}, lists));
    ct::hit_result r{};
    ASSERT_EQ(w.segment_cast(&r, ctt::seg(v3(-3.5f, 1, 1), v3(3.5f, 1, 1)), ~0u), 1);
    EXPECT_NEAR(r.point.x, 1.0f, 1e-5f);
    EXPECT_NEAR(r.distance, 4.5f, 1e-5f);
    // When the first leaf's hit lies inside that leaf, the walk ends there.
    lists[6] = {0, 1};
    lists[7] = {};
    Vertices v = two_walls();
    for (auto& p : v) p[0] -= 4.0f;  // walls at x = -1 and x = -3
    ct::set_walker& w2 = walker_for(eight_leaves(v, {{0, 2, 1}, {3, 5, 4}}, lists));
    ASSERT_EQ(w2.segment_cast(&r, ctt::seg(v3(-3.5f, 1, 1), v3(3.5f, 1, 1)), ~0u), 1);
    EXPECT_NEAR(r.point.x, -3.0f, 1e-5f);
}

TEST_F(SetWalker, StraightDownSkipsWallsAndCeilingsAndWalksDownThroughLeaves) {
    // A floor in the lower leaves (y = -3) and a wall crossing the upper ones.
    const Vertices v = {{-3.9f, -3, -3.9f}, {-3.9f, -3, 3.9f}, {3.9f, -3, -3.9f},
                        {0.5f, -3.9f, -3.9f}, {0.5f, 3.9f, -3.9f}, {0.5f, -3.9f, 3.9f}};
    std::array<std::vector<uint32_t>, 8> lists{};
    for (int k = 0; k < 8; ++k) lists[k] = (k & 2) ? std::vector<uint32_t>{1} : std::vector<uint32_t>{0, 1};
    ct::set_walker& w = walker_for(eight_leaves(v, {{0, 1, 2}, {3, 4, 5}}, lists));
    ct::hit_result r{};
    ASSERT_EQ(w.segment_cast(&r, ctt::seg(v3(0.5f, 3, -1), v3(0.5f, -3.5f, -1)), ~0u), 1);
    EXPECT_EQ(r.normal.y, 1.0f);
    EXPECT_NEAR(r.distance, 6.0f, 1e-5f);
}

TEST_F(SetWalker, StraightDownAHitBelowTheLeafsFloorDoesNotHideANearerFloorOfTheLeafBelow) {
    // Two floors over the whole root; the upper leaves list only triangle 0, the lower leaves only
    // triangle 1. The probe falls from y = 3 through leaf 2 (upper) into leaf 0 (lower).
    struct Case {
        const char* what;
        float floor0, floor1;
        float want_y;
    };
    const Case cases[] = {
        // Triangle 0's hit lies below the upper leaf: the lower leaf's nearer floor wins.
        {"far floor listed above", -3.0f, -1.0f, -1.0f},
        // Triangle 0's hit lies inside the upper leaf: the walk ends there.
        {"hit inside the first leaf", 1.0f, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const Vertices v = {{-3.9f, c.floor0, -3.9f}, {-3.9f, c.floor0, 3.9f}, {3.9f, c.floor0, -3.9f},
                            {-3.9f, c.floor1, -3.9f}, {-3.9f, c.floor1, 3.9f}, {3.9f, c.floor1, -3.9f}};
        std::array<std::vector<uint32_t>, 8> lists{};
        for (int k = 0; k < 8; ++k) lists[k] = (k & 2) ? std::vector<uint32_t>{0} : std::vector<uint32_t>{1};
        ct::set_walker& w = walker_for(eight_leaves(v, {{0, 1, 2}, {3, 4, 5}}, lists));
        ct::hit_result r{};
        ASSERT_EQ(w.segment_cast(&r, ctt::seg(v3(-1, 3, -1), v3(-1, -3.5f, -1)), ~0u), 1) << c.what;
        EXPECT_NEAR(r.point.y, c.want_y, 1e-5f) << c.what;
        EXPECT_NEAR(r.distance, 3.0f - c.want_y, 1e-5f) << c.what;
        // The ground probe takes the same downward walk.
        ASSERT_EQ(fresh().ground_cast(&r, v3(-1, 3, -1), ~0u), 1) << c.what;
        EXPECT_NEAR(r.point.y, c.want_y, 1e-5f) << c.what;
    }
}

TEST_F(SetWalker, SphereOverlapReportsTheNearestFacingPolygonAndPushesOut) {
    walker_for(floor_set());
    ct::hit_result r{};
    ASSERT_EQ(fresh().sphere_overlap(&r, ctt::ball(v3(1, 0.5f, 1), 1.0f), ~0u), 1);
    EXPECT_NEAR(r.distance, 0.5f, 1e-5f);
    EXPECT_NEAR(r.point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(r.position.y, 1.0025f, 1e-5f);
    EXPECT_EQ(r.attribute, r.polygon + 100u);
    // Within radius + 0.002 still counts; beyond it not.
    EXPECT_EQ(fresh().sphere_overlap(&r, ctt::ball(v3(2, 1.0019f, 2), 1.0f), ~0u), 1);
    EXPECT_EQ(fresh().sphere_overlap(&r, ctt::ball(v3(2, 1.0021f, 2), 1.0f), ~0u), 0);
    // A centre behind the floor never reports it.
    EXPECT_EQ(fresh().sphere_overlap(&r, ctt::ball(v3(2, -0.1f, 2), 1.0f), ~0u), 0);
    // A centre on the surface is pushed out along the normal.
    ASSERT_EQ(fresh().sphere_overlap(&r, ctt::ball(v3(5, 0, 2), 0.5f), ~0u), 0);  // behind (dot = 0)
    // Beside the floor's edge the centre is pushed out away from the closest point, not along the normal.
    ASSERT_EQ(fresh().sphere_overlap(&r, ctt::ball(v3(2, 0.3f, -0.4f), 1.0f), ~0u), 1);
    EXPECT_NEAR(r.point.z, 0.0f, 1e-4f);
    EXPECT_NEAR(r.position.y, 0.6f * 1.0025f, 1e-4f);
    EXPECT_NEAR(r.position.z, -0.8f * 1.0025f, 1e-4f);
}

TEST_F(SetWalker, SphereWhollyOutsideTheRootLeavesTheResultUntouched) {
    walker_for(floor_set());
    ct::hit_result r{};
    r.flags = 0x12345678;
    r.distance = 7.0f;
    EXPECT_EQ(fresh().sphere_overlap(&r, ctt::ball(v3(40, 40, 40), 1.0f), ~0u), 0);
    EXPECT_EQ(r.flags, 0x12345678u);
    ct::moving_sphere far{v3(40, 40, 40, 1), v3(1, 0, 0), v3(41, 40, 40, 1), v3(1, 0, 0)};
    EXPECT_EQ(fresh().sphere_sweep(&r, far, ~0u), 0);
    EXPECT_EQ(r.distance, 7.0f);
}

ct::moving_sphere sweep_of(ct::vec4 from, ct::vec4 to, float radius) {
    const ct::vec4 m = ct::with_w(to - from, 0.0f);
    const float len = std::sqrt(ct::dot(m, m));
    return ct::moving_sphere{ct::with_w(from, radius), ct::safe_normalize(m), ct::with_w(to, len), m};
}

TEST_F(SetWalker, ShortSweepsUseTheEnclosingSphereAndLongOnesTheSweptBox) {
    walker_for(floor_set());
    ct::hit_result r{};
    ct::set_walker& a = fresh();
    a.sphere_sweep(&r, sweep_of(v3(2, 3, 2), v3(2, 2.8f, 2), 1.0f), ~0u);
    EXPECT_NEAR(a.origin.w, 1.1f, 1e-6f);
    EXPECT_NEAR(a.origin.y, 2.9f, 1e-6f);
    EXPECT_EQ(a.swept_box.half.x, 0.0f);
    ct::set_walker& b = fresh();
    b.sphere_sweep(&r, sweep_of(v3(2, 3, 2), v3(2, 2.7f, 2), 1.0f), ~0u);
    EXPECT_NEAR(b.swept_box.half.y, 1.15f, 1e-6f);
    EXPECT_NEAR(b.swept_box.centre.y, 2.85f, 1e-6f);
}

TEST_F(SetWalker, SweepsReportFirstContactStartOverlapsAndIgnoreWhatTheyLeave) {
    walker_for(floor_set());
    ct::hit_result r{};
    ASSERT_EQ(fresh().sphere_sweep(&r, sweep_of(v3(2, 3, 2), v3(2, -1, 2), 1.0f), ~0u), 1);
    EXPECT_EQ(r.flags, ct::kHitFlag);
    EXPECT_NEAR(r.distance, 2.0f, 1e-4f);
    EXPECT_NEAR(r.position.y, 1.0f, 1e-4f);
    // Starting on the floor and moving into it: distance 0 at the start.
    ASSERT_EQ(fresh().sphere_sweep(&r, sweep_of(v3(2, 0.5f, 2), v3(2.5f, -1, 2), 1.0f), ~0u), 1);
    EXPECT_EQ(r.flags, 0x90000000u);
    EXPECT_EQ(r.distance, 0.0f);
    EXPECT_EQ(r.position.y, 0.5f);
    // Moving away from it: ignored.
    EXPECT_EQ(fresh().sphere_sweep(&r, sweep_of(v3(2, 0.5f, 2), v3(2, 3, 2), 1.0f), ~0u), 0);
    // Parallel to it: never reported.
    EXPECT_EQ(fresh().sphere_sweep(&r, sweep_of(v3(-2, 1.5f, 2), v3(9, 1.5f, 2), 1.0f), ~0u), 0);
    // Sliding along it while touching it: not reported either.
    EXPECT_EQ(fresh().sphere_sweep(&r, sweep_of(v3(1, 0.5f, 2), v3(3, 0.5f, 2), 1.0f), ~0u), 0);
}

TEST_F(SetWalker, StraightDownPassesThroughTheBackOfACeiling) {
    // A ceiling at y = 2 facing down over [0, 4] in x and z, and nothing else.
    const Vertices v = {{0, 2, 0}, {4, 2, 0}, {0, 2, 4}};
    ct::set_walker& w = walker_for(zelk_test::kctd_single_leaf(v, {{0, 1, 2}}, {}));
    ASSERT_LT(w.polygons[0].normal[1], 0.0f);
    ct::hit_result r{};
    EXPECT_EQ(w.segment_cast(&r, ctt::seg(v3(1, 3, 1), v3(1, 1, 1)), ~0u), 0);
    EXPECT_EQ(r.flags, 0u);
    // From below, going up, it is hit.
    EXPECT_EQ(fresh().segment_cast(&r, ctt::seg(v3(1, 1, 1), v3(1, 3, 1)), ~0u), 1);
}

// Two triangles touched at the same distance: the first one found keeps the hit, for overlaps, sweeps
// and start overlaps of sweeps.
TEST_F(SetWalker, OfTwoPolygonsAtTheSameDistanceTheFirstFoundKeepsTheHit) {
    walker_for(floor_set());  // triangles 0 and 1 share the edge from (0, 0, 4) to (4, 0, 0)
    ct::hit_result r{};
    ASSERT_EQ(fresh().sphere_overlap(&r, ctt::ball(v3(2, 0.5f, 2), 1.0f), ~0u), 1);
    EXPECT_EQ(r.polygon, 0u);
    ASSERT_EQ(fresh().sphere_sweep(&r, sweep_of(v3(2, 3, 2), v3(2, -1, 2), 1.0f), ~0u), 1);
    EXPECT_EQ(r.polygon, 0u);
    ASSERT_EQ(fresh().sphere_sweep(&r, sweep_of(v3(2, 0.5f, 2), v3(2, -1, 2), 1.0f), ~0u), 1);
    EXPECT_EQ(r.flags, 0x90000000u);
    EXPECT_EQ(r.polygon, 0u);
}

// Random triangles in a box, an octree over them, and the same questions answered by a loop over every
// polygon: the walks must find the same nearest answer.
struct Soup {
    Vertices v;
    Tris tris;
};

Soup random_soup(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f), off(-2.5f, 2.5f);
    Soup s;
    for (int i = 0; i < count; ++i) {
        const float cx = pos(rng), cy = pos(rng), cz = pos(rng);
        const uint32_t base = uint32_t(s.v.size());
        for (int k = 0; k < 3; ++k) s.v.push_back({cx + off(rng), cy + off(rng), cz + off(rng)});
        s.tris.push_back({base, base + 1, base + 2});
    }
    return s;
}

ct::triangle triangle_of(const Soup& s, int i) {
    const auto& t = s.tris[size_t(i)];
    auto p = [&](int k) { return v3(s.v[t[k]][0], s.v[t[k]][1], s.v[t[k]][2]); };
    return ctt::tri(p(0), p(1), p(2));
}

// Within 0.002 of an edge (squared distance below 0.000004).
bool near_edge(ct::vec4 p, const ct::triangle& t) {
    for (int i = 0; i < 3; ++i) {
        const ct::vec4 a = t.corner[i], e = t.corner[(i + 1) % 3] - a;
        const float u = std::fmin(1.0f, std::fmax(0.0f, ct::dot(p - a, e) / ct::dot(e, e)));
        if (ct::distance_sq(p, a + e * u) < 0.000004f) return true;
    }
    return false;
}

TEST_F(SetWalker, OctreeWalksAgreeWithALoopOverEveryPolygon) {
    const Soup soup = random_soup(7, 400);
    const KctdSet set = zelk_test::kctd_octree(soup.v, soup.tris, {}, 5, 6);
    ASSERT_GT(set.cells.size(), 60u);
    walker_for(set);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-24.0f, 24.0f), rad(0.2f, 3.0f);
    int hits = 0, overlaps = 0, sweeps = 0;
    for (int q = 0; q < 300; ++q) {
        const ct::vec4 a = v3(pos(rng), pos(rng), pos(rng)), b = v3(pos(rng), pos(rng), pos(rng));
        const ct::segment s = ctt::seg(a, b);
        float want = ct::kFloatMax;
        for (int i = 0; i < int(soup.tris.size()); ++i) {
            const ct::triangle t = triangle_of(soup, i);
            if (!(ct::dot(s.direction, t.normal) < 0.0f)) continue;
            ct::vec4 p;
            if (!ct::intersect_segment_plane(&p, s, ct::plane_of(t))) continue;
            if (!ct::point_in_polygon(p, t) && !near_edge(p, t)) continue;
            want = std::fmin(want, std::sqrt(ct::distance_sq(p, a)));
        }
        ct::hit_result r{};
        const int got = fresh().segment_cast(&r, s, ~0u);
        ASSERT_EQ(got, want < ct::kFloatMax ? 1 : 0) << q;
        if (got) {
            EXPECT_NEAR(r.distance, want, 1e-3f) << q;
            ++hits;
        }

        const float radius = rad(rng);
        const ct::sphere ball = ctt::ball(a, radius);
        float best = (radius + 0.002f) * (radius + 0.002f);
        bool any = false;
        for (int i = 0; i < int(soup.tris.size()); ++i) {
            const ct::triangle t = triangle_of(soup, i);
            ct::vec4 p;
            const float d2 = ct::closest_point_triangle(&p, a, t).x;
            if (d2 < best && ct::dot(p - a, t.normal) < 0.0f) {
                best = d2;
                any = true;
            }
        }
        const int o = fresh().sphere_overlap(&r, ball, ~0u);
        ASSERT_EQ(o, any ? 1 : 0) << q;
        if (o) {
            EXPECT_NEAR(r.distance, std::sqrt(best), 1e-4f) << q;
            ++overlaps;
        }

        const ct::moving_sphere m = sweep_of(a, b, radius);
        float first = ct::kFloatMax;
        for (int i = 0; i < int(soup.tris.size()); ++i) {
            const ct::triangle t = triangle_of(soup, i);
            if (!(ct::dot(m.direction, t.normal) < 0.0f)) continue;
            ct::vec4 p, c;
            if (ct::test_sphere_triangle(ct::sphere{m.start}, t)) {
                ct::closest_point_triangle(&p, m.start, t);
                if (ct::dot(m.direction, p - m.start) >= 0.0f) first = 0.0f;
                continue;
            }
            if (ct::sweep_sphere_triangle(&c, &p, ct::segment{m.start, m.direction, m.end}, t) == ct::kNoContact) continue;
            if (ct::dot(m.direction, p - m.start) < 0.0f) continue;
            first = std::fmin(first, std::sqrt(ct::distance_sq(c, m.start)));
        }
        const int sw = fresh().sphere_sweep(&r, m, ~0u);
        ASSERT_EQ(sw, first < ct::kFloatMax ? 1 : 0) << q;
        if (sw) {
            EXPECT_NEAR(r.distance, first, 1e-3f) << q;
            ++sweeps;
        }
    }
    // The random queries really exercise every walk.
    EXPECT_GT(hits, 30);
    EXPECT_GT(overlaps, 10);
    EXPECT_GT(sweeps, 50);
}

TEST_F(SetWalker, AStartOnTheRootFaceIsNotClipped) {
    ct::set_walker& w = walker_for(floor_set());
    const ct::set_cell& root = w.cells[1];
    const ct::vec4 on_face = v3(2, root.centre[1] + root.half + 0.00001f, 2);
    ct::hit_result r{};
    ASSERT_EQ(w.segment_cast(&r, ctt::seg(on_face, v3(2, -1, 2)), ~0u), 1);
    EXPECT_EQ(w.current.start.y, on_face.y);  // the walk started from the given start
    const ct::vec4 outside = v3(2, root.centre[1] + root.half + 0.01f, 2);
    ASSERT_EQ(fresh().segment_cast(&r, ctt::seg(outside, v3(2, -1, 2)), ~0u), 1);
    EXPECT_NEAR(walker_.current.start.y, root.centre[1] + root.half, 1e-4f);  // clipped to the root
    EXPECT_NEAR(r.distance, outside.y, 1e-4f);  // still measured from the given start
}

TEST_F(SetWalker, BigAndLittleEndianSetsWalkAlike) {
    const Soup soup = random_soup(3, 120);
    KctdSet set = zelk_test::kctd_octree(soup.v, soup.tris, {}, 4, 4);
    const uint32_t little = add_set(zelk_test::write_kctd(set));
    set.big_endian = true;
    const uint32_t big = add_set(zelk_test::write_kctd(set));
    ASSERT_NE(little, ct::kInvalidHandle);
    ASSERT_NE(big, ct::kInvalidHandle);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> pos(-24.0f, 24.0f);
    int hits = 0;
    for (int q = 0; q < 100; ++q) {
        const ct::segment s = ctt::seg(v3(pos(rng), pos(rng), pos(rng)), v3(pos(rng), pos(rng), pos(rng)));
        const ct::sphere ball = ctt::ball(v3(pos(rng), pos(rng), pos(rng)), 3.0f);
        ct::hit_result a{}, b{};
        for (int pass = 0; pass < 2; ++pass) {
            ct::set_walker wa{}, wb{};
            wa.reset().attach(ct::set_of_handle(little), little);
            wb.reset().attach(ct::set_of_handle(big), big);
            const int ga = pass == 0 ? wa.segment_cast(&a, s, ~0u) : wa.sphere_overlap(&a, ball, ~0u);
            const int gb = pass == 0 ? wb.segment_cast(&b, s, ~0u) : wb.sphere_overlap(&b, ball, ~0u);
            ASSERT_EQ(ga, gb) << q;
            if (ga) {
                ++hits;
                EXPECT_EQ(a.distance, b.distance) << q;
                EXPECT_EQ(a.polygon, b.polygon) << q;
                EXPECT_EQ(a.attribute, b.attribute) << q;
            }
        }
    }
    EXPECT_GT(hits, 10);
}

TEST_F(SetWalker, WithinHalfExtentsIgnoresW) {
    EXPECT_EQ(ct::within_half_extents(v3(1, -2, 3, 100), v3(1, 2, 3, 0)), 1);
    EXPECT_EQ(ct::within_half_extents(v3(1, -2.001f, 3), v3(1, 2, 3)), 0);
}

}  // namespace
