#include "engine/collision/polygon_collector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"

namespace {

using ctt::v3;
using Gather = ctt::CollisionWorldTest;

// Six floor triangles side by side over [0, 6] x [0, 2] at height 0 (attributes 100-105).
std::vector<uint8_t> six_triangles() {
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<uint32_t, 3>> t;
    for (int i = 0; i < 3; ++i) {
        const float x = float(2 * i);
        const uint32_t b = uint32_t(v.size());
        v.push_back({x, 0, 0});
        v.push_back({x, 0, 2});
        v.push_back({x + 2, 0, 0});
        v.push_back({x + 2, 0, 2});
        t.push_back({b, b + 1, b + 2});
        t.push_back({b + 2, b + 1, b + 3});
    }
    return zelk_test::write_kctd(zelk_test::kctd_single_leaf(v, t, {}));
}

struct Buffer {
    std::vector<ct::gathered_polygon> records;
    ct::polygon_collector c;
    explicit Buffer(uint32_t capacity, uint8_t options = ct::kCollectorBounds) : records(capacity) {
        c.buffer = records.data();
        c.capacity = capacity;
        c.options = options;
    }
};

TEST_F(Gather, AFullBufferKeepsWhatFitsAndDropsTheRest) {
    add_set(six_triangles());
    Buffer b(4);
    EXPECT_EQ(ct::gather_polygons(&b.c, ctt::ball(v3(3, 0.5f, 1), 5), ~0u), 4u);
    EXPECT_EQ(b.c.count, 4u);
    Buffer all(16);
    EXPECT_EQ(ct::gather_polygons(&all.c, ctt::ball(v3(3, 0.5f, 1), 5), ~0u), 6u);
    // The mask decides.
    EXPECT_EQ(ct::gather_polygons(&all.c, ctt::ball(v3(3, 0.5f, 1), 5), 0u), 0u);
}

TEST_F(Gather, RecordsCarryWorldCornersKindAttributeMaskAndBounds) {
    add_set(six_triangles());
    Buffer b(8);
    ASSERT_EQ(ct::gather_polygons(&b.c, ctt::ball(v3(1, 0.5f, 0.5f), 0.6f), ~0u), 1u);
    const ct::gathered_polygon& g = b.records[0];
    EXPECT_EQ(g.kind, ct::kGatheredTriangle);
    EXPECT_EQ(g.attribute, 100u);
    EXPECT_EQ(g.mask, 0xFFFFFFFFu);
    EXPECT_EQ(g.flags, 0x70000000u);
    EXPECT_FLOAT_EQ(g.normal.y, 1.0f);
    // A triangle repeats corner 0, w included.
    EXPECT_EQ(std::memcmp(&g.corner[3], &g.corner[0], sizeof g.corner[0]), 0);
    EXPECT_EQ(g.corner[0].w, 0.0f);
    EXPECT_FLOAT_EQ(g.bounds_centre.x, 1.0f);
    EXPECT_FLOAT_EQ(g.bounds_half.z, 1.0f);
    EXPECT_FLOAT_EQ(b.c.half.x, 1.0f);
    // Without the bounds option nothing is boxed and the casts answer nothing.
    Buffer plain(8, 0);
    ASSERT_EQ(ct::gather_polygons(&plain.c, ctt::ball(v3(1, 0.5f, 0.5f), 0.6f), ~0u), 1u);
    EXPECT_EQ(plain.records[0].bounds_half.x, 0.0f);
    EXPECT_EQ(plain.c.half.x, 0.0f);
    ct::hit_result r;
    EXPECT_EQ(ct::gathered_segment_cast(&r, ctt::seg(v3(0.5f, 1, 0.5f), v3(0.5f, -1, 0.5f)), ~0u, plain.c), 0);
    EXPECT_EQ(ct::gathered_segment_cast(&r, ctt::seg(v3(0.5f, 1, 0.5f), v3(0.5f, -1, 0.5f)), ~0u, b.c), 1);
}

TEST_F(Gather, ABoxGatherVisitsEveryLeafAndGathersAPolygonOncePerLeaf) {
    // Every leaf of the two-level set lists the floor: a box across two leaves gathers it twice.
    const std::vector<std::array<float, 3>> v = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}};
    add_set(zelk_test::write_kctd(zelk_test::kctd_two_levels(v, {{0, 1, 2}}, {})));
    Buffer b(8);
    EXPECT_EQ(ct::gather_aabox(&b.c, ctt::box(v3(1, 0, 1), v3(0.5f, 0.5f, 0.5f)), ~0u), 2u);
    EXPECT_EQ(ct::gather_orbox(&b.c, ctt::obox(v3(1, 0, 1), v3(0.5f, 0.5f, 0.5f)), ~0u), 2u);
    // A box above the floor touches nothing.
    EXPECT_EQ(ct::gather_aabox(&b.c, ctt::box(v3(1, 1, 1), v3(0.5f, 0.5f, 0.5f)), ~0u), 0u);
}

TEST_F(Gather, QuadrangleAndOrientedBoxGathersFindWhatTheyCross) {
    add_set(six_triangles());
    Buffer b(8);
    // An upright square across x = 3 crossing the floor: the two triangles around x = 3.
    const ct::quadrangle wall = ctt::quad(v3(3, -1, 0.5f), v3(3, -1, 1.5f), v3(3, 1, 1.5f), v3(3, 1, 0.5f));
    EXPECT_EQ(ct::gather_quadrangle(&b.c, wall, ~0u), 2u);  // the two triangles of [2, 4] it crosses
    // A thin box turned 45 degrees about Y around (5, 0, 1).
    const ct::orbox turned = ctt::obox(v3(5, 0, 1), v3(0.2f, 0.1f, 0.2f), ctt::quat_axis_angle(v3(0, 1, 0), ctt::kPi / 4));
    EXPECT_GE(ct::gather_orbox(&b.c, turned, ~0u), 1u);
    for (uint32_t i = 0; i < b.c.count; ++i) EXPECT_GE(b.records[i].attribute, 104u);
}

TEST_F(Gather, AGatherThroughAnInstanceComesOutInWorldSpace) {
    const uint32_t set = add_set(six_triangles());
    ct::set_active(set, 0);
    const uint32_t inst = ct::add_instance(set, v3(0, 10, 0), ctt::quat_axis_angle(v3(0, 0, 1), ctt::kPi));
    ASSERT_NE(inst, ct::kInvalidHandle);
    // Turned upside down about Z and lifted: the floor becomes a ceiling at y = 10 over x in [-6, 0].
    Buffer b(8);
    ASSERT_EQ(ct::gather_polygons(&b.c, ctt::ball(v3(-1, 10, 0.5f), 0.3f), ~0u), 1u);
    const ct::gathered_polygon& g = b.records[0];
    EXPECT_NEAR(g.normal.y, -1.0f, 1e-5f);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(g.corner[k].y, 10.0f, 1e-5f);
        EXPECT_LE(g.corner[k].x, 1e-5f);
    }
    EXPECT_NEAR(g.corner[0].w, ct::dot(g.normal, g.corner[0]), 1e-5f);
    EXPECT_EQ(ct::gather_polygons_handle(&b.c, ctt::ball(v3(-1, 10, 0.5f), 0.3f), ~0u, inst), 1u);
    // The box gather through an instance becomes an oriented-box gather.
    EXPECT_EQ(ct::gather_aabox(&b.c, ctt::box(v3(-1, 10, 0.5f), v3(0.2f, 0.2f, 0.2f)), ~0u), 1u);
    EXPECT_EQ(ct::gather_aabox_handle(&b.c, ctt::box(v3(-1, 10, 0.5f), v3(0.2f, 0.2f, 0.2f)), ~0u, set), 0u);
}

TEST_F(Gather, BoxPrimitivesGiveTheirOverlappingFacesAndQuadranglesThemselves) {
    const uint32_t h = ct::add_aabox(ctt::box(v3(0, 0, 0), v3(1, 1, 1)), 77, ~0u);
    Buffer b(16);
    // A thin box over the +X face only.
    ASSERT_EQ(ct::gather_aabox(&b.c, ctt::box(v3(1.05f, 0, 0), v3(0.1f, 0.2f, 0.2f)), ~0u), 1u);
    EXPECT_EQ(b.records[0].flags, ct::kGatheredBoxFaceFlags);
    EXPECT_EQ(b.records[0].kind, ct::kGatheredQuadrangle);
    EXPECT_EQ(b.records[0].attribute, 77u);
    EXPECT_FLOAT_EQ(b.records[0].normal.x, 1.0f);
    // A corner region touches three faces.
    EXPECT_EQ(ct::gather_aabox(&b.c, ctt::box(v3(1, 1, 1), v3(0.1f, 0.1f, 0.1f)), ~0u), 3u);
    EXPECT_EQ(ct::gather_aabox_handle(&b.c, ctt::box(v3(1, 1, 1), v3(0.1f, 0.1f, 0.1f)), ~0u, h), 3u);
    EXPECT_EQ(ct::gather_aabox_handle(&b.c, ctt::box(v3(1, 1, 1), v3(0.1f, 0.1f, 0.1f)), 0u, h), 0u);  // the mask decides
    // An oriented-box primitive's faces are turned with it.
    ct::remove(h);
    ct::add_orbox(ctt::obox(v3(0, 0, 0), v3(1, 1, 1), ctt::quat_axis_angle(v3(0, 1, 0), ctt::kPi / 4)), 5, ~0u);
    // Its vertical edge lies at x = sqrt(2) on the X axis, 0.186 from (1.6, 0, 0).
    ASSERT_EQ(ct::gather_polygons(&b.c, ctt::ball(v3(1.6f, 0, 0), 0.15f), ~0u), 0u);
    ASSERT_EQ(ct::gather_polygons(&b.c, ctt::ball(v3(1.6f, 0, 0), 0.25f), ~0u), 2u);
    EXPECT_NEAR(std::fabs(b.records[0].normal.x), std::sqrt(0.5f), 1e-5f);
    // A quadrangle primitive comes whole, with its tag bits as flags; a sphere primitive never.
    const ct::quadrangle q = ctt::square_z(-5, -5, 2);
    ct::add_quadrangle(q, 9, ~0u, 0x20000000);
    ct::add_sphere(v3(-4, -4, 0, 1), 3, ~0u);
    ASSERT_EQ(ct::gather_polygons(&b.c, ctt::ball(v3(-4, -4, 0.1f), 0.5f), ~0u), 1u);
    EXPECT_EQ(b.records[0].flags, 0x20000000u);
    EXPECT_EQ(b.records[0].attribute, 9u);
}

TEST_F(Gather, CollectFormsAppendAndReportTheirGrowth) {
    add_set(six_triangles());
    Buffer b(16);
    ASSERT_EQ(ct::gather_polygons(&b.c, ctt::ball(v3(1, 0.5f, 0.5f), 0.6f), ~0u), 1u);
    EXPECT_EQ(ct::collect_sphere(&b.c, ctt::ball(v3(5, 0.5f, 1.5f), 0.6f), ~0u), 1u);
    EXPECT_EQ(b.c.count, 2u);
    EXPECT_EQ(ct::collect_aabox(&b.c, ctt::box(v3(3, 0, 1), v3(0.1f, 0.1f, 0.1f)), ~0u), 2u);
    EXPECT_EQ(b.c.count, 4u);
}

TEST_F(Gather, GatheredListCastsAndTests) {
    add_set(six_triangles());
    ct::add_aabox(ctt::box(v3(3, 1, 1), v3(0.5f, 0.5f, 0.5f)), 1, ~0u);
    Buffer b(32);
    ASSERT_GT(ct::gather_aabox(&b.c, ctt::box(v3(3, 1, 1), v3(4, 2, 2)), ~0u), 6u);
    ct::hit_result r;
    // Down through the box onto the floor: the box's top face first.
    ASSERT_EQ(ct::gathered_segment_cast(&r, ctt::seg(v3(3, 3, 1), v3(3, -1, 1)), ~0u, b.c), 1);
    EXPECT_EQ(r.flags, 0xA0000000u);
    EXPECT_EQ(r.attribute, 0xFFFFFFFFu);
    EXPECT_EQ(r.polygon, 0u);
    EXPECT_NEAR(r.distance, 1.5f, 1e-5f);
    EXPECT_NEAR(r.point.y, 1.5f, 1e-5f);
    // From below, the floor faces away and the box's bottom face is hit instead.
    ASSERT_EQ(ct::gathered_segment_cast(&r, ctt::seg(v3(3, -1, 1), v3(3, 3, 1)), ~0u, b.c), 1);
    EXPECT_NEAR(r.point.y, 0.5f, 1e-5f);
    ASSERT_EQ(ct::gathered_segment_cast(&r, ctt::seg(v3(5, -1, 1), v3(5, 3, 1)), ~0u, b.c), 0);
    EXPECT_EQ(ct::gathered_segment_test(ctt::seg(v3(5, 1, 1), v3(5, -1, 1)), ~0u, b.c), 1);
    EXPECT_EQ(ct::gathered_segment_test(ctt::seg(v3(5, -1, 1), v3(5, 1, 1)), ~0u, b.c), 0);

    ASSERT_EQ(ct::gathered_sphere_overlap(&r, ctt::ball(v3(5, 0.3f, 1), 0.5f), ~0u, b.c), 1);
    EXPECT_EQ(r.flags, 0xA0000000u);
    EXPECT_NEAR(r.distance, 0.3f, 1e-5f);
    EXPECT_NEAR(r.position.y, 0.5025f, 1e-5f);

    const ct::vec4 m = v3(0, -4, 0);
    const ct::moving_sphere fall{v3(5, 3, 1, 0.5f), v3(0, -1, 0), v3(5, -1, 1, 4), m};
    ASSERT_EQ(ct::gathered_sphere_sweep(&r, fall, ~0u, b.c), 1);
    EXPECT_NEAR(r.distance, 2.5f, 1e-4f);
    EXPECT_EQ(r.flags, 0xA0000000u);
    EXPECT_EQ(r.polygon, 0u);
    EXPECT_EQ(r.attribute, 0xFFFFFFFFu);
    // Already resting on the floor (a record after the first): a start hit, still without polygon number
    // or attribute.
    const ct::moving_sphere resting{v3(5, 0.3f, 1, 0.5f), v3(0, -1, 0), v3(5, -0.7f, 1, 1), v3(0, -1, 0)};
    ASSERT_EQ(ct::gathered_sphere_sweep(&r, resting, ~0u, b.c), 1);
    EXPECT_EQ(r.flags, 0xB0000000u);
    EXPECT_EQ(r.distance, 0.0f);
    EXPECT_EQ(r.polygon, 0u);
    EXPECT_EQ(r.attribute, 0xFFFFFFFFu);

    EXPECT_EQ(ct::gathered_obb_test(ctt::obox(v3(5, 0.05f, 1), v3(0.1f, 0.1f, 0.1f)), ~0u, b.c), 1);
    EXPECT_EQ(ct::gathered_obb_test(ctt::obox(v3(5, 0.5f, 1), v3(0.1f, 0.1f, 0.1f)), ~0u, b.c), 0);
}

TEST_F(Gather, AnInstanceMovedAlongXIsGatheredWhereItStands) {
    const uint32_t set = add_set(six_triangles());
    ct::set_active(set, 0);
    ASSERT_NE(ct::add_instance(set, v3(20, 0, 0), ctt::identity_quat()), ct::kInvalidHandle);
    Buffer b(8);
    // The floor now lies over [20, 26]; the point (21, 0, 0.5) is on its first triangle only.
    ASSERT_EQ(ct::gather_aabox(&b.c, ctt::box(v3(21, 0, 0.5f), v3(0.2f, 0.2f, 0.2f)), ~0u), 1u);
    EXPECT_EQ(b.records[0].attribute, 100u);
    EXPECT_NEAR(b.records[0].corner[0].x, 20.0f, 1e-5f);
    ASSERT_EQ(ct::gather_orbox(&b.c, ctt::obox(v3(21, 0, 0.5f), v3(0.2f, 0.2f, 0.2f)), ~0u), 1u);
    EXPECT_EQ(b.records[0].attribute, 100u);
    // Where the set itself lies nothing is left.
    EXPECT_EQ(ct::gather_aabox(&b.c, ctt::box(v3(1, 0, 0.5f), v3(0.2f, 0.2f, 0.2f)), ~0u), 0u);
}

TEST_F(Gather, ARecordsBoxTakesAllFourCorners) {
    // A convex quadrangle whose last corner sticks out beyond the other three on x and y.
    const ct::quadrangle kite = ctt::quad(v3(30, 0, 0), v3(32, 0, 0), v3(32, 2, 0), v3(29, 3, 0));
    ct::add_quadrangle(kite, 0, ~0u, 0);
    Buffer b(4);
    ASSERT_EQ(ct::gather_polygons(&b.c, ctt::ball(v3(30.5f, 0.5f, 0.1f), 0.5f), ~0u), 1u);
    EXPECT_FLOAT_EQ(b.records[0].bounds_centre.x, 30.5f);
    EXPECT_FLOAT_EQ(b.records[0].bounds_half.x, 1.5f);
    EXPECT_FLOAT_EQ(b.records[0].bounds_centre.y, 1.5f);
    EXPECT_FLOAT_EQ(b.records[0].bounds_half.y, 1.5f);
    EXPECT_FLOAT_EQ(b.c.half.x, 1.5f);
}

TEST_F(Gather, GatheredListQueriesHonourTheMaskTheFrontSideAndTheMotion) {
    add_set(six_triangles());
    Buffer b(32);
    ASSERT_EQ(ct::gather_aabox(&b.c, ctt::box(v3(3, 1, 1), v3(4, 2, 2)), ~0u), 6u);
    ct::hit_result r;
    // A query mask that shares no bit with the records' masks finds nothing.
    EXPECT_EQ(ct::gathered_segment_cast(&r, ctt::seg(v3(5, 1, 1), v3(5, -1, 1)), 0u, b.c), 0);
    EXPECT_EQ(ct::gathered_segment_test(ctt::seg(v3(5, 1, 1), v3(5, -1, 1)), 0u, b.c), 0);
    EXPECT_EQ(ct::gathered_sphere_overlap(&r, ctt::ball(v3(5, 0.3f, 1), 0.5f), 0u, b.c), 0);
    EXPECT_EQ(ct::gathered_obb_test(ctt::obox(v3(5, 0.05f, 1), v3(0.1f, 0.1f, 0.1f)), 0u, b.c), 0);
    const ct::moving_sphere fall{v3(5, 3, 1, 0.5f), v3(0, -1, 0), v3(5, -1, 1, 4), v3(0, -4, 0)};
    EXPECT_EQ(ct::gathered_sphere_sweep(&r, fall, 0u, b.c), 0);
    // A centre behind the floor does not overlap it.
    EXPECT_EQ(ct::gathered_sphere_overlap(&r, ctt::ball(v3(5, -0.3f, 1), 0.5f), ~0u, b.c), 0);
    // Overlapping the floor's edge at the start and moving on away from it: the overlap lies behind the
    // motion and is ignored.
    EXPECT_EQ(ct::gathered_sphere_sweep(&r, ctt::moving(v3(6.3f, 0.3f, 1), 0.5f, v3(2, -0.2f, 0)), ~0u, b.c), 0);
}

class ScratchGather : public Gather {
protected:
    void SetUp() override {
        Gather::SetUp();
        block_ = static_cast<uint8_t*>(std::aligned_alloc(128, kBlockSize));
        ASSERT_EQ(ct::init_world(block_, kBlockSize), 0);
    }
    void TearDown() override {
        ct::shutdown_world();
        std::free(block_);
        Gather::TearDown();
    }
    static constexpr uint32_t kBlockSize = 16384 + 128 * 8;
    uint8_t* block_ = nullptr;
};

TEST_F(ScratchGather, ANullBufferTakesTheScratchRecordsOnlyOnTheThreadThatOwnsThem) {
    add_set(six_triangles());
    ct::polygon_collector c;
    c.options = ct::kCollectorBounds;
    EXPECT_EQ(ct::gather_polygons(&c, ctt::ball(v3(3, 0.5f, 1), 5), ~0u), 6u);
    EXPECT_EQ(static_cast<void*>(c.buffer), static_cast<void*>(block_));
    EXPECT_EQ(c.capacity, 8u);
    // Another thread's null-buffer gather gets no room and leaves the records alone.
    const ct::gathered_polygon before = c.buffer[0];
    uint32_t other_count = 99;
    ct::polygon_collector other;
    std::thread t([&] { other_count = ct::gather_polygons(&other, ctt::ball(v3(3, 0.5f, 1), 5), ~0u); });
    t.join();
    EXPECT_EQ(other_count, 0u);
    EXPECT_EQ(other.buffer, nullptr);
    EXPECT_EQ(std::memcmp(&before, &c.buffer[0], sizeof before), 0);
}

TEST_F(Gather, ManyThreadsGatherWithTheirOwnBuffersWhileTheTreeIsRebuilt) {
    add_set(six_triangles());
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int round = 0; round < 20; ++round) {
        // New primitives mark the tree dirty: the threads race for the rebuild claim.
        const uint32_t h = ct::add_aabox(ctt::box(v3(3, 0.5f, 1), v3(0.2f, 0.2f, 0.2f)), 1, ~0u);
        threads.clear();
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                Buffer b(64);
                for (int i = 0; i < 10; ++i) {
                    // Six floor triangles and the box's six faces.
                    if (ct::gather_polygons(&b.c, ctt::ball(v3(3, 0.5f, 1), 5), ~0u) != 12u) ++wrong[size_t(t)];
                    ct::hit_result r;
                    if (!ct::gathered_segment_cast(&r, ctt::seg(v3(3, 3, 1), v3(3, -1, 1)), ~0u, b.c)) ++wrong[size_t(t)];
                }
            });
        }
        for (std::thread& t : threads) t.join();
        ct::remove(h);
    }
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[size_t(t)], 0) << t;
}

}  // namespace
