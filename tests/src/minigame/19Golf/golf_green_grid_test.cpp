// The green's height levels gathered from real collision polygons, their ordering into contour lines, the
// distance rings of the nearest-the-pin game and the arc and lines they are drawn with, read back from the
// recorded draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/gs/constant_groups.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/transform_state.h"
#include "port/display_info_request.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/msg/scenario_state.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/display_size_scope.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;
using mng_golf::GolfVec;

GolfVec GridTestCup(int32_t hole) {
    const mng_golf::GolfPoint c = mng_golf::kHoleCup[hole];
    return {c.x, c.y, c.z, 0};
}

// A square of one ground kind centred on (x, z), its height y + slope (z - centre z), as two triangles.
std::vector<uint8_t> GreenSquare(int32_t kind, GolfVec centre, float half, float slope) {
    const float x0 = centre.x - half, x1 = centre.x + half, z0 = centre.z - half, z1 = centre.z + half;
    const std::vector<std::array<float, 3>> v = {{x0, centre.y - slope * half, z0},
                                                 {x0, centre.y + slope * half, z1},
                                                 {x1, centre.y - slope * half, z0},
                                                 {x1, centre.y + slope * half, z1}};
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {2, 1, 3}}, {});
    for (zelk_test::KctdPolygon& t : set.triangles) t.attribute = uint32_t(kind) << 8;
    return zelk_test::write_kctd(set);
}

class GolfGreenGrid : public golf_test::GolfGround {
protected:
    void SetUp() override {
        golf_test::GolfGround::SetUp();
        play = new CGolfPlay(nullptr);
        golf.m_play = play;
        play->m_manager = &golf;
        golf.m_hole = 1;
        display.emplace();
        Brix::record_display_size(1280, 720);
    }
    void TearDown() override {
        display.reset();
        golf.m_play = nullptr;
        delete play;
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        golf_test::GolfGround::TearDown();
    }
    GolfVec* Row(uint32_t r) const { return play->m_gridPoints + r * mng_golf::kGolfGridRowPoints; }
    uint32_t Count(uint32_t r) const { return play->m_gridCounts[r]; }
    void Fill(uint32_t r, const std::vector<GolfVec>& points) {
        for (size_t i = 0; i < points.size(); ++i) Row(r)[i] = points[i];
        play->m_gridCounts[r] = uint32_t(points.size());
    }
    void ClearRows() {
        for (uint32_t r = 0; r < mng_golf::kGolfGridRows; ++r) play->m_gridCounts[r] = 0;
    }

    CGolfManager golf;
    CGolfPlay* play = nullptr;
    std::optional<zelk_test::DisplaySizeScope> display;
};

// One triangle of the kind with its corners in this order.
std::vector<uint8_t> GroundTriangle(int32_t kind, GolfVec a, GolfVec b, GolfVec c) {
    const std::vector<std::array<float, 3>> v = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, {{0, 1, 2}}, {});
    for (zelk_test::KctdPolygon& t : set.triangles) t.attribute = uint32_t(kind) << 8;
    return zelk_test::write_kctd(set);
}

TEST(GolfLevelCrossing, TheCrossingOfAnEdgeWithAHeightIsItsPointAnEndTheMiddleOfALevelEdgeOrZero) {
    const struct {
        GolfVec p, q;
        float a;
        GolfVec at;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 2, 4, 0}, 1, {0, 1, 2, 0}},
        {{0, 2, 4, 0}, {0, 0, 0, 0}, 1, {0, 1, 2, 0}},
        {{1, 3, 0, 0}, {5, 3, 2, 0}, 3, {3, 3, 1, 0}},  // a level edge at its height: its middle
        {{1, 3, 0, 0}, {5, 7, 2, 0}, 3, {1, 3, 0, 0}},
        {{1, 3, 0, 0}, {5, 7, 2, 0}, 7, {5, 7, 2, 0}},
        {{1, 3, 0, 0}, {5, 7, 2, 0}, 8, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const GolfVec r = CGolfPlay::LevelCrossing(c.p, c.q, c.a);
        EXPECT_NEAR(r.x, c.at.x, 1e-5f) << c.a;
        EXPECT_NEAR(r.y, c.at.y, 1e-5f) << c.a;
        EXPECT_NEAR(r.z, c.at.z, 1e-5f) << c.a;
    }
}

TEST_F(GolfGreenGrid, TheGridLevelsRunInStepsOfThreeHundredthsAroundTheCupAndHalfAUnitLowerOnHoleFive) {
    const struct {
        int32_t hole;
        float offset;
    } cases[] = {{1, 0.0f}, {5, -0.5f}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        golf.m_hole = uint32_t(c.hole);
        const GolfVec cup = GridTestCup(c.hole);
        add_set(GreenSquare(mng_golf::GroundGreen, cup, 30.0f, 0.1f));
        play->BuildGreenGrid();
        for (uint32_t r : {0u, 16u, 63u}) {
            ASSERT_GT(Count(r), 0u) << "hole " << c.hole << " row " << r;
            const float level = cup.y + (float(r) - 16.0f) * 0.03f + c.offset;
            for (uint32_t k = 0; k < Count(r); ++k) EXPECT_NEAR(Row(r)[k].y, level, 1e-4f) << c.hole << " " << r;
        }
    }
}

TEST_F(GolfGreenGrid, GroundThatIsNotGreenOrWhoseFirstCornerStandsOnTheCentreAddsNoPoints) {
    const GolfVec cup = GridTestCup(1);
    const struct {
        const char* what;
        int32_t kind;
        GolfVec corner;  // the triangle's first corner
        bool adds;
    } cases[] = {
        {"fairway", 37, cup + GolfVec{-3, 0, -3, 0}, false},
        {"green with its first corner on the cup", 36, cup + GolfVec{0.2f, 0, 0.1f, 0}, false},
        {"green with its first corner off the cup", 36, cup + GolfVec{0.4f, 0, 0.1f, 0}, true},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        add_set(GroundTriangle(c.kind, c.corner, cup + GolfVec{-10, -0.4f, 10, 0}, cup + GolfVec{10, 1.2f, 10, 0}));
        play->BuildGreenGrid();
        uint32_t points = 0;
        for (uint32_t r = 0; r < mng_golf::kGolfGridRows; ++r) points += Count(r);
        EXPECT_EQ(points > 0, c.adds) << c.what;
    }
}

// A square of green around (x, z) at height y rising by `slope` along z, as one quadrilateral or as two
// triangles.
std::vector<uint8_t> GreenSquareAs(bool quad, GolfVec centre, float half, float slope) {
    const float x0 = centre.x - half, x1 = centre.x + half, z0 = centre.z - half, z1 = centre.z + half;
    const std::vector<std::array<float, 3>> v = {{x0, centre.y - slope * half, z0},
                                                 {x0, centre.y + slope * half, z1},
                                                 {x1, centre.y - slope * half, z0},
                                                 {x1, centre.y + slope * half, z1}};
    zelk_test::KctdSet set = quad ? zelk_test::kctd_single_leaf(v, {}, {{0, 1, 3, 2}})
                                  : zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {2, 1, 3}}, {});
    for (zelk_test::KctdPolygon& t : set.triangles) t.attribute = uint32_t(mng_golf::GroundGreen) << 8;
    for (zelk_test::KctdPolygon& q : set.quads) q.attribute = uint32_t(mng_golf::GroundGreen) << 8;
    return zelk_test::write_kctd(set);
}

TEST_F(GolfGreenGrid, OnHoleNineOnlyTheGreensTrianglesCountItsQuadrilateralsAreLeftOut) {
    const struct {
        const char* what;
        int32_t hole;
        GolfVec centre;  // the hole's grid centre; the square's height is the cup's
        bool quad;
        bool adds;
    } cases[] = {
        {"hole 9, a quadrilateral", 9, {-12.708f, 0, -183.332f, 0}, true, false},
        {"hole 9, the same square as two triangles", 9, {-12.708f, 0, -183.332f, 0}, false, true},
        {"hole 1, a quadrilateral", 1, GridTestCup(1), true, true},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        golf.m_hole = uint32_t(c.hole);
        const GolfVec at{c.centre.x, GridTestCup(c.hole).y, c.centre.z, 0};
        add_set(GreenSquareAs(c.quad, at, 10.0f, 0.1f));
        play->BuildGreenGrid();
        uint32_t points = 0;
        for (uint32_t r = 0; r < mng_golf::kGolfGridRows; ++r) points += Count(r);
        EXPECT_EQ(points > 0, c.adds) << c.what;
    }
}

TEST_F(GolfGreenGrid, OnHoleEightTheGreenBeyondTheCupIsGatheredTooAndItsSecondCopyIsDropped) {
    golf.m_hole = 8;
    // A triangle more than 25 from the cup but within 25 of both other centres of the hole, so that it is
    // gathered twice. Its lowest edge lies below every level and its top above them, so each level crosses
    // its two sloping edges 1 to 5 apart.
    add_set(GroundTriangle(mng_golf::GroundGreen, {-8.9f, 5.0f, -376.0f, 0}, {-4.1f, 5.0f, -376.0f, 0},
                           {-6.5f, 8.0f, -373.0f, 0}));
    play->BuildGreenGrid();
    for (uint32_t r = 0; r < mng_golf::kGolfGridRows; ++r) {
        // Two crossings kept once, then one more point for each of the hole's two smoothing passes.
        ASSERT_EQ(Count(r), 4u) << "row " << r;
        for (uint32_t k = 0; k < Count(r); ++k) {
            EXPECT_GT(Row(r)[k].x, -8.9f) << r;
            EXPECT_LT(Row(r)[k].x, -4.1f) << r;
        }
    }
}

TEST_F(GolfGreenGrid, OrderingDropsPointsCloserThanOneClosesLoopsAndEachSmoothingPassAddsOnePoint) {
    const struct {
        const char* what;
        int32_t hole;
        std::vector<GolfVec> points;
        uint32_t count;
    } cases[] = {
        // A straight line of four points 2 apart, given out of order: P = 1 on hole 1, 5 on hole 2.
        {"one segment, one pass", 1, {{4, 0, 0, 0}, {0, 0, 0, 0}, {6, 0, 0, 0}, {2, 0, 0, 0}}, 5},
        {"one segment, five passes", 2, {{4, 0, 0, 0}, {0, 0, 0, 0}, {6, 0, 0, 0}, {2, 0, 0, 0}}, 9},
        {"a point 0.5 from another is dropped", 1, {{0, 0, 0, 0}, {2, 0, 0, 0}, {2.5f, 0, 0, 0}, {4, 0, 0, 0}}, 4},
        {"a single point gains a copy", 1, {{3, 0, 3, 0}}, 2},
    };
    for (const auto& c : cases) {
        golf.m_hole = uint32_t(c.hole);
        ClearRows();
        Fill(7, c.points);
        play->OrderGreenContours();
        EXPECT_EQ(Count(7), c.count) << c.what;
    }
    // A closed square of side 3: its two ends, less than 5 apart, move a quarter of the way to each other.
    golf.m_hole = 1;
    ClearRows();
    Fill(7, {{0, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 3, 0}, {0, 0, 3, 0}});
    play->OrderGreenContours();
    ASSERT_EQ(Count(7), 5u);
    // The line starts at the point farthest from the hole's reference, (3, 0, 3), and ends at (0, 0, 3).
    EXPECT_NEAR(Row(7)[0].x, 2.25f, 1e-5f);
    EXPECT_NEAR(Row(7)[0].z, 3.0f, 1e-5f);
    EXPECT_NEAR(Row(7)[4].x, 0.75f, 1e-5f);
    EXPECT_NEAR(Row(7)[4].z, 3.0f, 1e-5f);
    // Ends 5 or more apart stay where they are.
    ClearRows();
    Fill(7, {{0, 0, 0, 0}, {3, 0, 0, 0}, {6, 0, 0, 0}, {6, 0, 3, 0}, {6, 0, 6, 0}});
    play->OrderGreenContours();
    ASSERT_EQ(Count(7), 6u);
    EXPECT_NEAR(Row(7)[0].x, 6.0f, 1e-5f);
    EXPECT_NEAR(Row(7)[0].z, 6.0f, 1e-5f);
    EXPECT_NEAR(Row(7)[5].x, 0.0f, 1e-5f);
}

TEST_F(GolfGreenGrid, OnHoleThreeTwoPointsOfRowTwentyChangePlacesWhenTheRowHoldsThem) {
    golf.m_hole = 3;
    const struct {
        uint32_t n;  // a straight line, 1.5 apart, starting farthest from the hole's reference
        bool swapped;
    } cases[] = {{30, true}, {26, false}};
    for (const auto& c : cases) {
        ClearRows();
        std::vector<GolfVec> line(c.n);
        for (uint32_t i = 0; i < c.n; ++i) line[i] = {-10.0f + float(i) * 1.5f, 0, 0, 0};
        Fill(20, line);
        play->OrderGreenContours();
        ASSERT_EQ(Count(20), c.n + 1);
        if (c.swapped) {
            EXPECT_GT(Row(20)[26].x, Row(20)[27].x) << "the midpoints at 26 and 27 are the wrong way round";
        } else {
            EXPECT_FLOAT_EQ(Row(20)[26].x, -10.0f + 25 * 1.5f) << "too short: nothing changes places";
        }
    }
}

TEST_F(GolfGreenGrid, ARowNeverGrowsPastItsPlaces) {
    const struct {
        uint32_t n;
        uint32_t after;
    } cases[] = {{4094, 4095}, {4095, 4095}, {4096, 4096}};
    for (const auto& c : cases) {
        ClearRows();
        std::vector<GolfVec> line(c.n);
        for (uint32_t i = 0; i < c.n; ++i) line[i] = {float(i) * 1.5f, 0, 0, 0};
        Fill(3, line);
        play->OrderGreenContours();
        EXPECT_EQ(Count(3), c.after) << c.n;
    }
}

TEST_F(GolfGreenGrid, TheNearestPinRingsDrawFiveVertexStripsInsideAndFourVertexStripsOnTheLastBand) {
    const GolfVec cup = GridTestCup(2);
    golf.m_hole = 2;
    add_set(GreenSquare(mng_golf::GroundGreen, cup, 40.0f, 0.0f));
    const struct {
        int32_t mode;
        uint32_t frames;
        int32_t five, four;
        uint32_t left;
    } cases[] = {{1, 2, 12 + 24 + 48 + 96, 192, 1}, {1, 0, 0, 0, 0}, {0, 2, 0, 0, 2}};
    for (const auto& c : cases) {
        play->m_mode = c.mode;
        play->m_ringFrames = c.frames;
        zelk_test::recording_context rec;
        play->DrawPracticeRings();
        int32_t five = 0, four = 0;
        for (const zelk_test::recorded_draw& d : rec.draws()) {
            if (d.stride != 16) continue;
            if (d.count == 5) ++five;
            if (d.count == 4) ++four;
        }
        EXPECT_EQ(five, c.five) << c.mode << " " << c.frames;
        EXPECT_EQ(four, c.four) << c.mode << " " << c.frames;
        EXPECT_EQ(play->m_ringFrames, c.left) << c.mode << " " << c.frames;
    }
    EXPECT_EQ(Count(0), 13u);
    EXPECT_EQ(Count(4), 193u);
    EXPECT_EQ(Count(5), 193u);
    EXPECT_NEAR(Row(1)[0].x, cup.x + 2.1872f, 1e-3f);
    EXPECT_NEAR(Row(1)[0].y, cup.y + 0.025f, 1e-4f) << "the bands stand just above the ground";
}

TEST_F(GolfGreenGrid, ABandWithAShortInnerRingNeverReadsPastIt) {
    const GolfVec cup = GridTestCup(6);
    golf.m_hole = 6;
    // Only the ground out to 5.5 from the cup on the +x side: the rings beyond find fewer points.
    add_set(GreenSquare(mng_golf::GroundGreen, cup + GolfVec{3, 0, 0, 0}, 2.5f, 0.0f));
    // What earlier builds left in the rows' places beyond their counts.
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t k = 0; k < 400; ++k) Row(r)[k] = {999, 999, 999, 0};
    play->m_mode = 1;
    play->m_ringFrames = 1;
    zelk_test::recording_context rec;
    play->DrawPracticeRings();
    for (const zelk_test::recorded_draw& d : rec.draws()) {
        ASSERT_EQ(d.stride, 16u);
        for (uint32_t v = 0; v < d.count; ++v) {
            float p[3];
            std::memcpy(p, d.vertices.data() + v * 16, sizeof p);
            EXPECT_LT(std::fabs(p[0] - cup.x), 12.0f) << "every vertex is a point that was cast";
            EXPECT_LT(std::fabs(p[1] - cup.y), 0.1f);
        }
    }
}

TEST_F(GolfGreenGrid, TheImpactBandArcSpans54Or36DegreesAndNothingForANarrowBand) {
    const struct {
        float band;
        uint32_t quads;
    } cases[] = {{0.2f, 27}, {0.06f, 18}, {0.04f, 9}, {0.01f, 0}};
    for (const auto& c : cases) {
        zelk_test::recording_context rec;
        play->DrawImpactBandArc(c.band);
        const auto draws = rec.draws();
        if (c.quads == 0) {
            EXPECT_TRUE(draws.empty()) << c.band;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u) << c.band;
        EXPECT_EQ(draws[0].count, 4 * c.quads) << c.band;
        float first[2];
        std::memcpy(first, draws[0].vertices.data(), sizeof first);
        const float t = (-45.0f - 9.0f * float(c.quads / 9)) * 3.14159265f / 180.0f;
        EXPECT_NEAR(first[0], 415.0f - 156.75f * std::sin(t), 1e-2f) << "the inner edge at the first angle";
        EXPECT_NEAR(first[1], 320.0f + 209.0f * std::cos(t), 1e-2f);
        uint32_t colour;
        std::memcpy(&colour, draws[0].vertices.data() + 12, 4);
        EXPECT_EQ(colour, 0x9600FFFFu);
    }
}

TEST_F(GolfGreenGrid, ContourRowsAreColouredByTheirHeightOverTheCupAndSaturateAtTwentySteps) {
    const struct {
        float t;
        uint32_t colour;
    } cases[] = {{0.5f, 0xFF00F906u}, {-30.0f, 0xFFFF0000u}, {30.0f, 0xFF0000FFu}, {-10.0f, 0xFF788700u}, {0.0f, 0xFF00FF00u}};
    for (const auto& c : cases) EXPECT_EQ(CGolfPlay::ContourColour(c.t), c.colour) << c.t;
}

TEST_F(GolfGreenGrid, TheContourLinesOfTheGreenAreDrawnInTheirRowsColourAndNoneWhenEveryRowIsFilled) {
    const GolfVec cup = GridTestCup(1);
    zelk_test::recording_context rec;
    const float eye[3] = {cup.x, cup.y + 30, cup.z + 30}, at[3] = {cup.x, cup.y, cup.z}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, at, up);
    vqd::gs_set_perspective_radians(1.0f, 0.1f, 500.0f, 16.0f / 9.0f);
    play->m_camera->m_eye = {eye[0], eye[1], eye[2], 0};
    play->m_camera->ApplyEye(0);
    ClearRows();
    // One open line of five points 2 apart, 0.0165 above the cup: t = 0.55 (clear of the truncation edges).
    std::vector<GolfVec> line;
    for (int32_t i = 0; i < 5; ++i) line.push_back(cup + GolfVec{float(i) * 2.0f - 4.0f, 0.0165f, 0, 0});
    Fill(10, line);
    Fill(11, line);  // the row before the first empty one is not drawn
    rec.clear();
    play->DrawGreenContours();
    const auto draws = rec.draws();
    // Three corners of two halves each, then the open end to the last point.
    ASSERT_EQ(draws.size(), 7u);
    for (const zelk_test::recorded_draw& d : draws) {
        ASSERT_EQ(d.count, 4u);
        uint32_t colour;
        std::memcpy(&colour, d.vertices.data() + 12, 4);
        EXPECT_EQ(colour, 0xFF00F806u);
    }
    for (uint32_t r = 0; r < mng_golf::kGolfGridRows; ++r) Fill(r, line);
    rec.clear();
    play->DrawGreenContours();
    EXPECT_TRUE(rec.draws().empty()) << "with every row filled there is no last row";
}

TEST_F(GolfGreenGrid, AContourSegmentWithAnEndBehindTheNearPlaneIsNotDrawn) {
    zelk_test::recording_context rec;
    const float eye[3] = {0, 2, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, at, up);
    vqd::gs_set_perspective_radians(1.0f, 0.5f, 500.0f, 16.0f / 9.0f);
    const struct {
        GolfVec b;
        size_t draws;
    } cases[] = {{{2, 0, 0, 0}, 1}, {{2, 2, 20, 0}, 0}, {{0, 2, 9.8f, 0}, 0}};
    for (const auto& c : cases) {
        rec.clear();
        play->DrawGridLine(GolfVec{-2, 0, 0, 0}, c.b, 0xFF00FF00u);
        EXPECT_EQ(rec.draws().size(), c.draws) << c.b.z;
    }
}

}  // namespace

namespace {

TEST_F(GolfGreenGrid, OnHoleNineAShortClosedRowEndsOnItsOwnPointsNotBeforeTheRow) {
    golf.m_hole = 9;
    const GolfVec cup = GridTestCup(9);
    zelk_test::recording_context rec;
    const float eye[3] = {cup.x, cup.y + 30, cup.z + 30}, at[3] = {cup.x, cup.y, cup.z}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, at, up);
    vqd::gs_set_perspective_radians(1.0f, 0.1f, 500.0f, 16.0f / 9.0f);
    play->m_camera->m_eye = {eye[0], eye[1], eye[2], 0};
    play->m_camera->ApplyEye(0);
    ClearRows();
    for (uint32_t r = 6; r <= 20; ++r) Fill(r, {cup + GolfVec{-1, 0, 0, 0}, cup + GolfVec{1, 0, 0, 0}});
    // The place just before row 17 holds a point far off to the side.
    Row(16)[mng_golf::kGolfGridRowPoints - 1] = cup + GolfVec{500, 0, 0, 0};
    Row(16)[mng_golf::kGolfGridRowPoints - 2] = cup + GolfVec{500, 0, 0, 0};
    rec.clear();
    play->DrawGreenContours();
    ASSERT_FALSE(rec.draws().empty());
    for (const zelk_test::recorded_draw& d : rec.draws())
        for (uint32_t v = 0; v < d.count; ++v) {
            float p[2];
            std::memcpy(p, d.vertices.data() + v * 16, sizeof p);
            EXPECT_LT(std::fabs(p[0] - 640.0f), 400.0f) << "a vertex from outside the row";
        }
}

}  // namespace

namespace {

TEST_F(GolfGreenGrid, TheGroundBelowAPointStandsJustAboveTheGroundOrOneAboveThePointWithoutGround) {
    AddPlane(37, 2.0f, 0.0f, 50.0f);
    const struct {
        GolfVec p;
        GolfVec below;
    } cases[] = {
        {{3, 2.5f, 4, 0}, {3, 2.0165f, 4, 0}},
        {{3, 1.5f, 4, 0}, {3, 2.0165f, 4, 0}},  // cast from 1 above: ground a little above the point is found
        {{80, 5, 0, 0}, {80, 6, 0, 0}},
    };
    for (const auto& c : cases) {
        const GolfVec r = CGolfPlay::GroundPointBelow(c.p);
        EXPECT_NEAR(r.x, c.below.x, 1e-4f);
        EXPECT_NEAR(r.y, c.below.y, 1e-4f) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(r.z, c.below.z, 1e-4f);
    }
}

}  // namespace

namespace {

// The next shot from the green builds the grid from the green around the cup; from elsewhere it leaves the
// rows as they were. The fixture is one green triangle beside the cup of hole 1 whose corners stand 0.05
// below and above the cup, so that only the levels at -0.03, 0 and +0.03 cross it, each on its two sloping
// edges: A (1, -0.05, 0) to B (1, 0.05, 4), and C (5, 0.05, 0) back to A (from the cup, in x, y, z). The edge
// B to C lies level above every crossing level. Each row's two points are ordered from the one farther from
// the hole's reference (which stands on the cup), the closed line's ends move a quarter of the way towards
// each other, and the one smoothing pass of hole 1 puts their midpoint between them.
TEST_F(GolfGreenGrid, TheNextShotFromTheGreenBuildsEachLevelsContourOfTheGreenAroundTheCup) {
    const GolfVec cup = GridTestCup(1);
    add_set(GroundTriangle(mng_golf::GroundGreen, cup + GolfVec{1, -0.05f, 0, 0}, cup + GolfVec{1, 0.05f, 4, 0},
                           cup + GolfVec{5, 0.05f, 0, 0}));
    struct Row3 {
        uint32_t row;
        float x[3], z[3];  // from the cup
    };
    const Row3 expected[] = {
        {15, {1.6f, 1.4f, 1.2f}, {0.2f, 0.4f, 0.6f}},
        {16, {2.5f, 2.0f, 1.5f}, {0.5f, 1.0f, 1.5f}},
        {17, {3.4f, 2.6f, 1.8f}, {0.8f, 1.6f, 2.4f}},
    };
    const struct {
        const char* what;
        int32_t ground;
        bool built;
    } cases[] = {{"on the green", mng_golf::GroundGreen, true}, {"on the fairway", mng_golf::GroundFairway, false}};
    for (const auto& c : cases) {
        ClearRows();
        Fill(40, {{7, 7, 7, 0}});  // what an earlier build left
        mng_golf::CGolfPlayer* g = play->m_currentGolfer;
        ASSERT_NE(g, nullptr);
        g->m_hole = 1;
        g->m_stroke = 1;
        g->m_ball->m_pos = cup + GolfVec{0, 0, 3, 0};
        g->m_ball->m_groundKind = c.ground;
        play->NextShot(0);
        EXPECT_EQ(g->m_club == 13, c.built) << c.what << ": the putter is taken on the green";
        EXPECT_EQ(Count(40), c.built ? 0u : 1u) << c.what;
        if (!c.built) continue;
        for (uint32_t r = 0; r < mng_golf::kGolfGridRows; ++r) {
            if (r < 15 || r > 17) { EXPECT_EQ(Count(r), 0u) << "row " << r; }
        }
        for (const Row3& e : expected) {
            ASSERT_EQ(Count(e.row), 3u) << "row " << e.row;
            const float level = cup.y + (float(e.row) - 16.0f) * 0.03f;
            for (uint32_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(Row(e.row)[k].x - cup.x, e.x[k], 2e-3f) << e.row << " " << k;
                EXPECT_NEAR(Row(e.row)[k].y, level, 1e-4f) << e.row << " " << k;
                EXPECT_NEAR(Row(e.row)[k].z - cup.z, e.z[k], 2e-3f) << e.row << " " << k;
            }
        }
    }
}

}  // namespace

namespace {

// A frame-memory draw with the vertex stage and the 2-D screen mapping row it is drawn under, as the
// executing side folds the packets' state snapshots in order.
struct StagedDraw {
    uint16_t stage;
    std::array<float, 4> mapping;  // clip = (x m0 + m2, y m1 + m3)
    zelk_test::recorded_draw draw;
};

// The vertex constant group that holds the 2-D screen mapping (register 58) and where in it the row sits.
constexpr uint32_t kMappingRegister = 58;

std::vector<StagedDraw> StagedDraws(const zelk_test::recording_context& rec, uint16_t stage) {
    const uint32_t group = vqd::g_render.vs_block_group[kMappingRegister / 4];
    const uint32_t first = uint32_t(std::countr_zero(vqd::g_render.vs_group_mask[group])) * 4;
    std::vector<StagedDraw> out;
    std::array<float, 4> mapping{};
    const auto draws = rec.draws();
    size_t next = 0;
    for (const vqd::cpacket* h : rec.packets()) {
        if (vqd::gs_packet_kind_of(h) != vqd::kPacketDrawUp) continue;
        const auto* p = reinterpret_cast<const vqd::cpacket_draw_up*>(h);
        if (h->state_mask & 0x10) stage = p->base.vs_index;
        if (h->state_mask & (uint64_t{1} << (32 + group))) {
            const uint8_t* bank = const_cast<zelk_test::recording_context&>(rec).context()->data_buffer +
                                  p->base.vs_bank_offsets[group - 1];
            std::memcpy(mapping.data(), bank + (kMappingRegister - first) * 16, sizeof mapping);
        }
        out.push_back({stage, mapping, draws[next++]});
    }
    return out;
}

TEST_F(GolfGreenGrid, InTheWorldPassTheContourLinesAndTheArcAreDrawnInScreenPixelsAndTheWorldStageComesBack) {
    // The shader tables as a started renderer has them: the 2-D stage reads the group of the mapping row.
    const auto savedGroups = std::to_array(vqd::g_render.vs_group_mask);
    const auto savedBlocks = std::to_array(vqd::g_render.vs_block_group);
    const vqd::gs_shader_constant_record savedStage = vqd::g_render.vs_table[vqd::kSys2dVertexShader];
    vqd::gs_init_constant_groups();
    vqd::g_render.vs_table[vqd::kSys2dVertexShader].block_mask = ~uint64_t{0};

    Brix::record_display_size(1920, 1080);
    const GolfVec cup = GridTestCup(1);
    zelk_test::recording_context rec;
    vqd::render_context* c = rec.context();
    // What the world pass leaves: its viewport's 2-D size, the scene camera, a world vertex stage.
    c->transform.screen_size_2d = {{1920.0f, 1080.0f, 1.0f / 1920.0f, 1.0f / 1080.0f}};
    const float eye[3] = {cup.x + 3, cup.y + 8, cup.z + 12}, at[3] = {cup.x, cup.y, cup.z}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, at, up);
    vqd::gs_set_perspective_radians(1.0f, 0.1f, 500.0f, 16.0f / 9.0f);
    play->m_camera->m_eye = {eye[0], eye[1], eye[2], 0};
    play->m_camera->ApplyEye(0);
    constexpr uint16_t kWorldStage = 7;
    c->vs_index = kWorldStage;
    c->dirty |= 1u << vqd::kDirtyVertexShader;

    ClearRows();
    std::vector<GolfVec> line;  // an open line of five points 2 apart beside the cup
    for (int32_t i = 0; i < 5; ++i) line.push_back(cup + GolfVec{float(i) * 2.0f - 4.0f, 0.0165f, 1.0f, 0});
    Fill(10, line);
    Fill(11, line);
    CGolfBall* ball = play->m_golfer1->m_ball;
    ball->m_groundKind = mng_golf::GroundGreen;
    play->m_golfer1->m_club = 5;
    play->m_impactBand = 0.2f;
    play->m_hudHoldFrames = 0;
    play->m_landingHoldFrames = 0;
    play->SetUpdateHandler(&CGolfPlay::UpdateAddress);
    play->SetDrawHandler(&CGolfPlay::DrawPlay);
    golf.m_drawHandler = &CGolfManager::DrawRound;
    rec.clear();
    golf.Draw();

    const std::vector<StagedDraw> staged = StagedDraws(rec, kWorldStage);
    uint32_t contours = 0, arcs = 0;
    for (const StagedDraw& d : staged) {
        if (d.draw.stride != 16 || (d.draw.count != 4 && d.draw.count != 108)) continue;
        const bool arc = d.draw.count == 108;
        arcs += arc;
        EXPECT_EQ(d.stage, vqd::kSys2dVertexShader) << (arc ? "the arc" : "a contour line") << " is drawn in pixels";
        const float w = arc ? 1024.0f : 1920.0f, h = arc ? 768.0f : 1080.0f;
        EXPECT_FLOAT_EQ(d.mapping[0], 2.0f / w);
        EXPECT_FLOAT_EQ(d.mapping[1], -2.0f / h);
        EXPECT_FLOAT_EQ(d.mapping[2], -1.0f);
        EXPECT_FLOAT_EQ(d.mapping[3], 1.0f);
        if (arc || contours++ != 0) continue;
        // The first line starts at the row's first point lifted a quarter unit toward the eye; in clip space
        // its pixel lands where the camera's view and projection put that point.
        EntityVec4 camera{};
        play->m_camera->GetPosition(&camera);
        const GolfVec toEye{camera.x - line[0].x, camera.y - line[0].y, camera.z - line[0].z, 0};
        const float len = std::sqrt(toEye.x * toEye.x + toEye.y * toEye.y + toEye.z * toEye.z);
        const float p[3] = {line[0].x + toEye.x / len * 0.25f, line[0].y + toEye.y / len * 0.25f,
                            line[0].z + toEye.z / len * 0.25f};
        float unit[4];
        vqd::gs_project_to_screen(p, unit);
        float v[2];
        std::memcpy(v, d.draw.vertices.data(), sizeof v);
        EXPECT_NEAR(v[0] * d.mapping[0] + d.mapping[2], 2.0f * unit[0] - 1.0f, 1e-3f);
        EXPECT_NEAR(v[1] * d.mapping[1] + d.mapping[3], 1.0f - 2.0f * unit[1], 1e-3f);
    }
    EXPECT_EQ(contours, 7u);
    EXPECT_EQ(arcs, 1u);
    EXPECT_EQ(c->vs_index, kWorldStage) << "the world strips drawn next go through the view again";

    std::copy(savedGroups.begin(), savedGroups.end(), vqd::g_render.vs_group_mask);
    std::copy(savedBlocks.begin(), savedBlocks.end(), vqd::g_render.vs_block_group);
    vqd::g_render.vs_table[vqd::kSys2dVertexShader] = savedStage;
}

}  // namespace
