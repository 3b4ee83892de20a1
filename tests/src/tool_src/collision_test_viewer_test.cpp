/*
 * Tests the density map, the trail array and the viewer that reads a collision log and draws it.
 * The map tests follow the order a map needs: extend the bounds, fill in points, smooth, then
 * draw. The viewer tests write log text to a temporary file, load it, and check the hit records,
 * trail and maps built from it. Drawing is checked through a recording context that captures
 * shapes and a font object that keeps its recent prints.
 */
#include "src/tool_src/collision_test_viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/scene/draw_node.h"
#include "tests/support/collision_log_writer.h"
#include "tests/support/debug_shape_reader.h"
#include "tests/support/recording_context.h"
#include "tests/support/temp_dir.h"

namespace {

using Map = CActionCollisionTestViewer::CMap;
using zelk_test::collision_log_hit;
using zelk_test::collision_log_hit_line;
using zelk_test::collision_log_line;
using zelk_test::collision_log_mission_line;
using zelk_test::collision_log_player_line;
using zelk_test::recorded_shape;

// Keeps the recorded order, so the first box returned is the first one drawn. The viewer also
// draws spheres, segments and capsules, which would otherwise shift the indices.
std::vector<recorded_shape> Boxes(const std::vector<recorded_shape>& shapes) {
    std::vector<recorded_shape> out;
    for (const recorded_shape& s : shapes)
        if (s.shape == vqd::kShapeAabox) out.push_back(s);
    return out;
}

// A 4 x 4 map over x and z from 0 to 4: every cell one unit wide.
std::unique_ptr<Map> UnitMap(const std::vector<Brix::vec4>& points) {
    // The bounds must be complete before Fill, because a point's cell depends on them. With 4
    // units over 4 cells, x = 1.5 lands in column 1.
    auto map = std::make_unique<Map>(4, 4);
    map->ExtendBounds({0, 0, 0, 0});
    map->ExtendBounds({4, 0, 4, 0});
    map->Fill(points.data(), uint32_t(points.size()));
    return map;
}

TEST(CollisionDensityMap, ANewMapIsZeroWithEmptyBounds) {
    Map map(128, 128);
    ASSERT_NE(map.Cells(), nullptr);
    uint32_t nonzero = 0;
    for (uint32_t i = 0; i < 128u * 128u; ++i) {
        const CollisionMapCell& c = map.Cells()[i];
        // Each comparison chain adds 0 or 1, so a failure gives one total of dirty cells instead
        // of a message for each of the 16,384.
        nonzero += c.count != 0 || c.value != 0 || c.lowY != 0 || c.highY != 0 || c.bottom != 0 || c.top != 0;
    }
    EXPECT_EQ(nonzero, 0u);
    EXPECT_EQ(map.MaxValue(), 0.0f);
    EXPECT_TRUE(map.BoundsEmpty());
}

// One point gives bounds of zero width in x and z, so there is no cell size to divide by. Fill
// must then count nothing, and Smooth and Draw must still cope, while the bounds themselves remain
// readable and not empty.
TEST(CollisionDensityMap, BoundsCollapseOnOnePointAndLeaveTheGridEmpty) {
    zelk_test::recording_context rec;
    Map map(8, 8);
    const Brix::vec4 p{3, 1, -2, 7};
    map.ExtendBounds(p);
    map.Fill(&p, 1);
    map.Smooth(3, 3);
    map.Draw();
    EXPECT_FALSE(map.BoundsEmpty());
    EXPECT_EQ(map.BoundsMin().x, 3.0f);
    EXPECT_EQ(map.BoundsMax().z, -2.0f);
    EXPECT_EQ(map.BoundsMin().w, 7.0f);  // the fourth component as the first point set it
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(map.Cells()[i].count, 0u) << i;
    EXPECT_TRUE(zelk_test::recorded_shapes(rec).empty());
}

// Rows run along z and columns along x, so (1.5, 2.5) in x and z is row 2, column 1. The point at
// 4 would compute index 4, one past the end, and has to be pulled back to 3.
TEST(CollisionDensityMap, PointsFallIntoTheirCellsAndTheMaxEdgeIntoTheLast) {
    struct Case {
        Brix::vec4 p;
        uint32_t row, column;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 0}, {{4, 0, 4, 0}, 3, 3}, {{3.99f, 0, 0.5f, 0}, 0, 3}, {{1.5f, 0, 2.5f, 0}, 2, 1},
    };
    for (const Case& c : cases) {
        auto map = UnitMap({c.p});
        EXPECT_EQ(map->Cell(c.row, c.column)->count, 1u) << c.p.x << "," << c.p.z;
    }
}

// Converting NaN or infinity to an integer cell index is undefined in C++, so such points have to
// be dropped first. The total of 1 also shows that they are not clamped into an edge cell.
TEST(CollisionDensityMap, PointsThatAreNotFiniteAreSkipped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto map = UnitMap({{nan, 0, 1, 0}, {1, 0, inf, 0}, {-inf, 0, 1, 0}, {1, 0, 1, 0}});
    uint32_t total = 0;
    for (uint32_t i = 0; i < 16; ++i) total += map->Cells()[i].count;
    EXPECT_EQ(total, 1u);
    EXPECT_EQ(map->Cell(1, 1)->count, 1u);
}

TEST(CollisionDensityMap, SmoothingWeighsByACircularKernelAndPadsTheBoxes) {
    auto map = UnitMap({{0.5f, 1.0f, 0.5f, 0}, {0.5f, 3.0f, 0.5f, 0}});
    // The pointer is taken before Smooth and read again after it, so smoothing has to write its
    // results into the same cell array.
    const CollisionMapCell* counted = map->Cell(0, 0);
    EXPECT_EQ(counted->count, 2u);
    EXPECT_EQ(counted->lowY, 1.0f);
    EXPECT_EQ(counted->highY, 3.0f);
    map->Smooth(3, 3);
    // The counted heights 1 and 3 are widened by 0.05 on each side, which gives a box some
    // thickness even when its points share one height.
    EXPECT_FLOAT_EQ(counted->bottom, 0.95f);
    EXPECT_FLOAT_EQ(counted->top, 3.05f);
    EXPECT_FLOAT_EQ(counted->value, 2.0f);
    // A 3 x 3 kernel has radius 1.5, so a cell at squared distance d weighs sqrt(1 - d / 2.25).
    // Beside the cell that is 0.745, on the diagonal 0.333, and each is multiplied by the count of
    // 2.
    EXPECT_NEAR(map->Cell(0, 1)->value, std::sqrt(1.0f - 1.0f / 2.25f) * 2.0f, 1e-5f);  // about 0.745 x 2
    EXPECT_NEAR(map->Cell(1, 1)->value, std::sqrt(1.0f - 2.0f / 2.25f) * 2.0f, 1e-5f);
    EXPECT_EQ(map->Cell(0, 2)->value, 0.0f);  // two columns away
    EXPECT_EQ(map->Cell(0, 2)->top, 0.0f);
    EXPECT_EQ(map->MaxValue(), 2.0f);
}

TEST(CollisionDensityMap, CellsDrawAsBoxesFromGreenToOpaqueRed) {
    zelk_test::recording_context rec;
    auto map = UnitMap({{0.5f, 1.0f, 0.5f, 0}, {0.5f, 3.0f, 0.5f, 0}});
    map->Smooth(3, 3);
    map->Draw();
    const std::vector<recorded_shape> boxes = Boxes(zelk_test::recorded_shapes(rec));
    // The densest cell sits in the corner, so of its 3 x 3 kernel only rows 0 to 1 and columns 0
    // to 1 lie inside the grid. Boxes come row by row, which makes the second one row 0, column 1.
    ASSERT_EQ(boxes.size(), 4u);  // the cell and its three neighbours inside the grid
    EXPECT_EQ(boxes[0].colour, 0xFF0000FFu);  // the densest: opaque red, red in the low byte
    const float half[3] = {0.5f, 1.05f, 0.5f};
    // The smoothed heights 0.95 and 3.05 give centre 2.0 and half height 1.05. The fourth
    // component is the length of the half extents, the radius of a sphere around the box, here
    // about 1.27.
    const float centre[4] = {0.5f, 2.0f, 0.5f, std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2])};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(boxes[0].p[i], centre[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(boxes[0].p[4 + i], half[i]) << i;
    // The value relative to the map's maximum drives the colour: 1.49 / 2 is 0.745. Truncation
    // then gives alpha 222, green 40 and red 190, so rounding in the drawing code would fail this
    // test.
    const float t = std::sqrt(1.0f - 1.0f / 2.25f);  // the cell beside it
    const uint32_t side = uint32_t(128 + int32_t(127 * t)) << 24 | uint32_t(int32_t(160 - 160 * t)) << 8 |
                          uint32_t(int32_t(255 * t));
    EXPECT_EQ(boxes[1].colour, side);
    EXPECT_FLOAT_EQ(boxes[1].p[0], 1.5f);
}

TEST(CollisionDensityMap, AMapWithoutCellsFillsSmoothsAndDrawsNothing) {
    zelk_test::recording_context rec;
    // The second size covers overflow: 0xFFFFFFFF squared wraps to 1 in 32 bits, so a product
    // computed that way would look like a tiny valid grid. Both sizes must end with no cell array,
    // and later calls must accept that.
    for (auto size : {0u, 0xFFFFFFFFu}) {
        Map map(size, size);
        EXPECT_EQ(map.Cells(), nullptr);
        const Brix::vec4 points[2] = {{0, 0, 0, 0}, {4, 0, 4, 0}};
        map.ExtendBounds(points[0]);
        map.ExtendBounds(points[1]);
        map.Fill(points, 2);
        map.Smooth(7, 7);
        map.Draw();
        EXPECT_EQ(map.MaxValue(), 0.0f);
        EXPECT_EQ(map.Cell(0, 0), nullptr);
    }
    EXPECT_TRUE(zelk_test::recorded_shapes(rec).empty());
}

// The trail grows by 65,536 entries, or to just past a farther index, and keeps what it held.
TEST(CollisionTrail, GrowsByBlocksAndKeepsItsPoints) {
    TrailArray trail;
    struct Case {
        uint32_t index, capacity;
    };
    // Ascending order matters, because the inner loop stops at the first index not yet written.
    // Index 65536 is one past the first block and adds a second; 300000 lies beyond a third
    // block's 196,608, so capacity becomes exactly 300,001.
    constexpr Case kCases[] = {{0, 65536}, {1, 65536}, {65536, 131072}, {300000, 300001}};
    for (const Case& c : kCases) {
        ASSERT_TRUE(trail.SetAt(c.index, {float(c.index), 0, 0, 0})) << c.index;
        // The test advances length itself after each write, so the trail states how many entries
        // it holds before the next growth.
        trail.length = c.index + 1;
        EXPECT_EQ(trail.capacity, c.capacity) << c.index;
        for (const Case& kept : kCases) {
            if (kept.index > c.index) break;
            // Exact comparison works because a float represents every integer up to 2^24, well
            // above 300,000.
            EXPECT_EQ(trail.data[kept.index].x, float(kept.index)) << c.index << " " << kept.index;
        }
    }
    trail.Free();
    EXPECT_EQ(trail.data, nullptr);
    EXPECT_EQ(trail.capacity, 0u);
    EXPECT_EQ(trail.length, 0u);
}

// Gives each test its own action manager, viewer and temporary directory. The global manager is
// swapped before the viewer is constructed and put back after the actions are destroyed, so both
// happen while the global points at manager_.
class CollisionTestViewer : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_pActionManager;
        g_pActionManager = &manager_;
        viewer_ = new CActionCollisionTestViewer(40, 0, 13, kActionNoParent);
    }
    void TearDown() override {
        manager_.DestroyAll();
        g_pActionManager = saved_;
        // Tests point this global at a CFont on their own stack, which is gone once the test body
        // returns, so the pointer must not reach the next test.
        g_pFont = nullptr;
    }
    // Can be called repeatedly on one viewer: each load replaces the hits and trail of the load
    // before, which the table-driven tests rely on.
    void Load(const std::string& log, int32_t skip = 0) {
        viewer_->LoadLog(dir_.write("test.log", log).c_str(), skip);
    }
    static std::string Hit(uint32_t ct, uint32_t fn, float x, float y, float z, int32_t ft = 0) {
        collision_log_hit h;
        h.ft = ft;
        h.ct = ct;
        h.fn = fn;
        h.p[0] = x;
        h.p[1] = y;
        h.p[2] = z;
        return collision_log_hit_line(h);
    }
    CActionManager manager_;
    CActionManager* saved_ = nullptr;
    // Created in SetUp and not deleted here; teardown goes through manager_.DestroyAll().
    CActionCollisionTestViewer* viewer_ = nullptr;
    zelk_test::TempDir dir_;
};

// Records are keyed by ct and fn together: the first two hits share both and merge, x = 0 and x =
// 2 giving mean 1 and box 0 to 2. The third differs in fn alone and gets its own record.
TEST_F(CollisionTestViewer, HitsOfOnePairMergeIntoAMeanWithABox) {
    Load(Hit(0x1A, 3, 0, 0, 0) + Hit(0x1A, 3, 2, 0, 0) + Hit(0x1A, 4, 5, 1, 5) + Hit(0x1A, 0, 9, 9, 9) +
         "unrelated line\n");
    ASSERT_EQ(viewer_->HitCount(), 2u);
    const CollisionHitRecord* merged = viewer_->Hit(0);
    EXPECT_EQ(merged->ct, 0x1A);
    EXPECT_EQ(merged->fn, 3);
    EXPECT_EQ(merged->count, 2u);
    EXPECT_FLOAT_EQ(merged->meanPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(merged->meanNormal.y, 1.0f);
    EXPECT_EQ(merged->boxMin.x, 0.0f);
    EXPECT_EQ(merged->boxMax.x, 2.0f);
    EXPECT_EQ(viewer_->Hit(1)->fn, 4);
    EXPECT_EQ(viewer_->Hit(1)->count, 1u);
    // fn 0 made no record and did not widen the hit map
    EXPECT_EQ(viewer_->HitMap()->BoundsMax().x, 5.0f);
    EXPECT_EQ(viewer_->TrailLength(), 0u);
    EXPECT_EQ(viewer_->m_selectedTrailPoint, CActionCollisionTestViewer::kNoTrailPoint);
}

TEST_F(CollisionTestViewer, AMissionRequestAfterHitsDiscardsThemAtTheNextTestLine) {
    Load(collision_log_mission_line("m0") + Hit(1, 1, 0, 0, 0) + Hit(1, 2, 8, 0, 8) +
         collision_log_player_line(1, 0, 1, 0x4000) + collision_log_mission_line("m1") +
         collision_log_player_line(2, 0, 2, 0) + Hit(1, 3, 1, 0, 1));
    EXPECT_EQ(viewer_->m_multiMission, 1u);
    ASSERT_EQ(viewer_->HitCount(), 1u);
    EXPECT_EQ(viewer_->Hit(0)->fn, 3);
    EXPECT_EQ(viewer_->TrailLength(), 2u);  // the trail stays
    EXPECT_EQ(viewer_->HitMap()->BoundsMax().x, 8.0f);  // the discarded hits still bound the map
    EXPECT_EQ(viewer_->TrailPoint(0)->w, float(0x4000));
    EXPECT_EQ(viewer_->m_selectedTrailPoint, 0u);

    // Reloading also shows that the flag raised by the previous log is cleared, not carried over.
    Load(collision_log_mission_line("m0") + Hit(1, 1, 0, 0, 0));
    EXPECT_EQ(viewer_->m_multiMission, 0u);  // before any hit a request changes nothing
    EXPECT_EQ(viewer_->HitCount(), 1u);
}

// The second hit has ft 1, so it is dropped when skip is nonzero and kept when skip is 0.
TEST_F(CollisionTestViewer, SkippingNonzeroFtIgnoresThoseHits) {
    const std::string log = Hit(1, 1, 0, 0, 0) + Hit(1, 2, 1, 0, 0, 1);
    for (int32_t skip : {0, 1}) {
        Load(log, skip);
        EXPECT_EQ(viewer_->HitCount(), skip != 0 ? 1u : 2u) << skip;
    }
}

// Lines that are cut or out of form are skipped whole, and reading never runs past a line's end.
TEST_F(CollisionTestViewer, MalformedRecordsAreSkippedWithoutReadingPastTheLine) {
    struct Case {
        const char* what;
        std::string line;
        uint32_t hits, trail;
    };
    // The cases fix the grammar: a tag has to start at its exact place, ry needs its trailing
    // comma while at may be missing, and a triple needs three numbers and a closing bracket. For
    // the overlong line, the part left after the cut must not count as a record either.
    const Case cases[] = {
        {"well formed hit", collision_log_line("ft:0,ct:1,fn:2,p:(1,2,3),n:(0,1,0)"), 1, 0},
        {"well formed player", collision_log_line("<player>p:(1,2,3),ry:10,at:0,"), 0, 1},
        {"player without at", collision_log_line("<player>p:(1,2,3),ry:10,"), 0, 1},
        {"two spaces before player", collision_log_line(" <player>p:(1,2,3),ry:10,at:0,"), 0, 0},
        {"tag not at the start", " " + collision_log_line("ft:0,ct:1,fn:2,p:(1,2,3),n:(0,1,0)"), 0, 0},
        {"ry without comma", collision_log_line("<player>p:(1,2,3),ry:10"), 0, 0},
        {"line ends at p:", collision_log_line("<player>p:"), 0, 0},
        {"hit ends at p:", collision_log_line("ft:0,ct:1,fn:2,p:"), 0, 0},
        {"triple without close", collision_log_line("ft:0,ct:1,fn:2,p:(1,2,3),n:(0,1,0"), 0, 0},
        {"triple short", collision_log_line("ft:0,ct:1,fn:2,p:(1,2),n:(0,1,0)"), 0, 0},
        {"no ft", collision_log_line("ct:1,fn:2,p:(1,2,3),n:(0,1,0)"), 0, 0},
        {"ft without comma", collision_log_line("ft:0"), 0, 0},
        {"CR LF end", collision_log_line("ft:0,ct:1,fn:2,p:(1,2,3),n:(0,1,0)\r"), 1, 0},
        {"line past the buffer", collision_log_line("ft:0,ct:1,fn:2,p:(1,2,3)" + std::string(300, ' ') + ",n:(0,1,0)"), 0, 0},
    };
    for (const Case& c : cases) {
        Load(c.line);
        EXPECT_EQ(viewer_->HitCount(), c.hits) << c.what;
        EXPECT_EQ(viewer_->TrailLength(), c.trail) << c.what;
    }
    Load(collision_log_line("<player>p:(1,2,3),ry:FFFFFFFFFF,at:0,"));
    ASSERT_EQ(viewer_->TrailLength(), 1u);
    // FFFFFFFFFF is hexadecimal and needs 40 bits, so it clamps to 2147483647, which as a float
    // rounds to 2147483648.
    EXPECT_EQ(viewer_->TrailPoint(0)->w, float(INT32_MAX));  // saturated as a 32-bit strtol
}

TEST_F(CollisionTestViewer, AMissingLogLeavesNothingToShow) {
    const int32_t category = vqd::heap_current_category();
    // A good log is loaded first so that there is something to clear; the failed load must not
    // leave the old hits and trail on show.
    Load(Hit(1, 1, 0, 0, 0) + collision_log_player_line(0, 0, 0, 0));
    EXPECT_EQ(vqd::heap_current_category(), category);
    viewer_->LoadLog(dir_.file("missing.log").c_str(), 0);
    EXPECT_EQ(vqd::heap_current_category(), category);  // the category is popped on every way out
    EXPECT_EQ(viewer_->HitCount(), 0u);
    EXPECT_EQ(viewer_->TrailLength(), 0u);
    EXPECT_EQ(viewer_->m_selectedTrailPoint, CActionCollisionTestViewer::kNoTrailPoint);
    ASSERT_NE(viewer_->PlayerMap(), nullptr);
    EXPECT_TRUE(viewer_->PlayerMap()->BoundsEmpty());
}

// The draw node of pass 12 draws the hits, the player map, the count, the warning and the trail capsule.
TEST_F(CollisionTestViewer, TheDrawNodeDrawsHitsMapTextAndCapsule) {
    CFont font;
    g_pFont = &font;
    // The mission request drops the merged pair (1, 1) and raises the warning, leaving the hit at
    // (1, 0.5, 1) as the single record. The two player points span 4 by 4 units, so the player map
    // has an area to draw.
    Load(Hit(1, 1, 0, 0, 0) + Hit(1, 1, 2, 0, 0) + collision_log_mission_line("next") +
         collision_log_player_line(0, 0, 0, 0) + Hit(2, 2, 1, 0.5f, 1) + collision_log_player_line(4, 1, 4, 0));
    viewer_->CreateDrawNode();
    CDrawBase* node = viewer_->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    // Bit 12 of the mask: 1 << 12 is 0x1000.
    EXPECT_EQ(node->GetPassMask(), 0x1000u);
    EXPECT_NE(node->GetVisible(), nullptr);
    EXPECT_TRUE(node->IsRegistered());

    zelk_test::recording_context rec;
    // Reset here so that the count below covers the prints of this one Draw.
    font.m_prints = 0;
    node->Draw();
    const std::vector<recorded_shape> shapes = zelk_test::recorded_shapes(rec);
    ASSERT_GE(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].shape, uint32_t(vqd::kShapeSphere));
    EXPECT_EQ(shapes[0].colour, 0xFF4040FFu);
    const float sphere[4] = {1, 0.5f, 1, 0.05f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(shapes[0].p[i], sphere[i]) << i;
    EXPECT_EQ(shapes[1].shape, uint32_t(vqd::kShapeSegment));
    // Laid out as start, direction, then end with the length in the last component. The line
    // follows the hit's mean normal for 0.25, so y goes from 0.5 to 0.75.
    const float segment[12] = {1, 0.5f, 1, 0, 0, 1, 0, 0, 1, 0.75f, 1, 0.25f};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(shapes[1].p[i], segment[i]) << i;
    EXPECT_FALSE(Boxes(shapes).empty());  // the player map, chosen after construction
    const recorded_shape& capsule = shapes.back();
    EXPECT_EQ(capsule.shape, uint32_t(vqd::kShapeCapsule));
    EXPECT_EQ(capsule.colour, 0xFFFF8080u);
    // The capsule marks the selected trail point, index 0 at the origin, reaching one unit above
    // and one below it. It has the same layout as the segment, with radius 0.05 in the fourth
    // component and length 2 in the last.
    const float want[12] = {0, 1, 0, 0.05f, 0, -1, 0, 0, 0, -1, 0, 2};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(capsule.p[i], want[i]) << i;

    // The first print is the hit count, the second the warning for a log with several missions. A
    // viewer without that flag prints the count alone.
    ASSERT_EQ(font.m_prints, 2);
    EXPECT_STREQ(font.m_recent[0].text, "Num:1\n");
    EXPECT_EQ(font.m_recent[0].x, 128);
    EXPECT_EQ(font.m_recent[0].y, 128);
    EXPECT_EQ(font.m_recent[1].x, 64);
    EXPECT_EQ(font.m_recent[1].y, 664);
    EXPECT_EQ(font.m_recent[1].colour, 0xFF20E0FFu);
    EXPECT_EQ(font.m_align, 9);
    EXPECT_EQ(font.m_size, 16);
}

// Draws without any log loaded, so the empty maps and trail must add no shapes even though map
// drawing is on by default.
TEST_F(CollisionTestViewer, ANewViewerDrawsOnlyTheZeroCount) {
    CFont font;
    g_pFont = &font;
    zelk_test::recording_context rec;
    viewer_->Draw();
    EXPECT_TRUE(zelk_test::recorded_shapes(rec).empty());
    ASSERT_EQ(font.m_prints, 1);
    EXPECT_STREQ(font.m_recent[0].text, "Num:0\n");
    EXPECT_EQ(viewer_->m_showMap, 1u);
    EXPECT_EQ(viewer_->m_mapChoice, 1);
}

TEST_F(CollisionTestViewer, TheMapChoiceSelectsWhichMapIsDrawn) {
    Load(Hit(1, 1, 0, 0, 0) + Hit(1, 2, 4, 0, 4) + collision_log_player_line(0, 0, 0, 0) +
         collision_log_player_line(8, 0, 8, 0));
    struct Case {
        uint32_t show;
        int32_t choice;
        float firstCentreX;  // of the first box, -1 for none
    };
    // The viewer's maps are 128 cells wide. Hits span 0 to 4 and player points 0 to 8, so the
    // first box centres differ, 0.015625 against 0.03125, and reveal which map was drawn.
    const float hitCell = 4.0f / 128.0f, playerCell = 8.0f / 128.0f;
    // Choice 2 selects neither map, and a show flag of 0 hides the map even when the choice is
    // valid.
    const Case cases[] = {{1, 0, hitCell * 0.5f}, {1, 1, playerCell * 0.5f}, {1, 2, -1}, {0, 1, -1}};
    for (const Case& c : cases) {
        viewer_->m_showMap = c.show;
        viewer_->m_mapChoice = c.choice;
        // A new context for each case keeps the boxes of one choice out of the next one's check.
        zelk_test::recording_context rec;
        viewer_->Draw();
        const std::vector<recorded_shape> boxes = Boxes(zelk_test::recorded_shapes(rec));
        if (c.firstCentreX < 0) {
            EXPECT_TRUE(boxes.empty()) << c.choice;
        } else {
            ASSERT_FALSE(boxes.empty()) << c.choice;
            EXPECT_FLOAT_EQ(boxes[0].p[0], c.firstCentreX) << c.choice;
        }
    }
}

}  // namespace
