/*
 * Tests the debug drawing helpers by reading back what they submit: line batches from a recording
 * context, model copies from the thread's mesh range log, and text from the records a CFont keeps.
 * Tests that need a camera build on CameraAlpha, which sets up a camera manager under the global
 * action manager; DebugText adds a current camera and the global font. Those globals point at
 * fixture members, so TearDown clears them before the fixture goes. Matrices are compared by rows,
 * with the axes in rows 0 to 2 and the position in row 3.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/util/debug_draw_helper.h"
#include "tests/support/recording_context.h"

using Brix::line_vertex;
using Brix::matrix44;
using Brix::vec4;

namespace {

// The vertices of the last line batch the context recorded.
std::vector<line_vertex> SubmittedLines(const zelk_test::recording_context& rc) {
    // The bytes are copied straight into line_vertex objects, so the last draw must have that
    // vertex layout; the first box test checks the stride.
    const std::vector<zelk_test::recorded_draw> draws = rc.draws();
    if (draws.empty()) return {};
    std::vector<line_vertex> v(draws.back().count);
    std::memcpy(v.data(), draws.back().vertices.data(), v.size() * sizeof(line_vertex));
    return v;
}

TEST(DebugDrawBox, AxisAlignedBoxIsOneBatchOfTwelveEdgesOnTheLineTexture) {
    // The default texture differs from the one bound next, so finding 7 afterwards shows that the
    // box bound DefaultTextures[0] itself.
    DefaultTextures[0] = 7;
    vqd::gs_set_texture(3);
    zelk_test::recording_context rc;
    Brix::debug_draw_aabb(vec4{1, 2, 3, 1}, vec4{0.5f, 1, 2, 0}, 0xFF00FF00u);
    const std::vector<zelk_test::recorded_draw> draws = rc.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, 2u);  // a line list
    EXPECT_EQ(draws[0].stride, sizeof(line_vertex));
    EXPECT_EQ(vqd::gs_immediate_detail::texture, 7u);
    const std::vector<line_vertex> v = SubmittedLines(rc);
    ASSERT_EQ(v.size(), 24u);
    const float extent[3] = {1.0f, 2.0f, 4.0f};
    for (size_t e = 0; e < 24; e += 2) {
        const float d[3] = {std::fabs(v[e].x - v[e + 1].x), std::fabs(v[e].y - v[e + 1].y),
                            std::fabs(v[e].z - v[e + 1].z)};
        // An edge of an unturned box changes just one coordinate, by twice the half-extent passed
        // in; a diagonal would change more, a collapsed edge none.
        int changed = 0;
        for (int a = 0; a < 3; ++a) {
            if (d[a] == 0.0f) continue;
            ++changed;
            EXPECT_FLOAT_EQ(d[a], extent[a]) << e;
        }
        EXPECT_EQ(changed, 1) << "edge " << e / 2;
        EXPECT_EQ(v[e].colour, 0xFF00FF00u);
        for (const line_vertex& p : {v[e], v[e + 1]}) {
            EXPECT_FLOAT_EQ(std::fabs(p.x - 1.0f), 0.5f);
            EXPECT_FLOAT_EQ(std::fabs(p.y - 2.0f), 1.0f);
            EXPECT_FLOAT_EQ(std::fabs(p.z - 3.0f), 2.0f);
        }
    }
}

TEST(DebugDrawBox, OrientedBoxIsTurnedByItsQuaternion) {
    const float s = std::sqrt(0.5f);
    zelk_test::recording_context rc;
    // A quarter turn about y.
    Brix::debug_draw_obb(vec4{0, 0, 0, 1}, vec4{2, 1, 0.5f, 0}, vec4{0, s, 0, s}, 0xFFFFFFFFu);
    // The bounds start inside out so that the first vertex replaces them. If no line was recorded
    // they stay at 1e9 and the checks fail.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const line_vertex& p : SubmittedLines(rc)) {
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::fmin(lo[a], c[a]);
            hi[a] = std::fmax(hi[a], c[a]);
        }
    }
    EXPECT_NEAR(hi[0], 0.5f, 1e-5f);  // the z half-extent now lies along x
    EXPECT_NEAR(hi[1], 1.0f, 1e-5f);
    EXPECT_NEAR(hi[2], 2.0f, 1e-5f);
    EXPECT_NEAR(lo[2], -2.0f, 1e-5f);
}

class CameraAlpha : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
    }
    void TearDown() override {
        // A test may have called DestroyAll already, so this can be the second call on an emptied
        // manager.
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionManager manager;
    CActionCameraManager* cameras = nullptr;
};

TEST_F(CameraAlpha, FadesWithTheDistanceToTheCurrentCamera) {
    auto* camera = new CCameraStatic();
    const float eye[3] = {1, 1, 1};
    camera->SetEye(eye);
    cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(camera)));
    struct Case {
        float distance, farDistance, nearDistance;
        int32_t alpha;
    };
    // The alpha is (far - distance) x 255 / far, with the distance raised to near and the result
    // never below 0. Near does not enter the slope: 10 and 2 give 25.5 per unit, not 255 / 8. At
    // 7.5 of 15 the value is 127.5, which must come out as 128.
    const Case cases[] = {
        {0.0f, 15.0f, 0.0f, 255}, {7.5f, 15.0f, 0.0f, 128}, {15.0f, 15.0f, 0.0f, 0}, {40.0f, 15.0f, 0.0f, 0},
        {1.0f, 10.0f, 2.0f, 204},  // limited to near: (10 - 2) x 25.5
        {6.0f, 10.0f, 2.0f, 102},
    };
    for (const Case& c : cases) {
        // The eye is at (1, 1, 1), so moving the point along y alone makes its distance exactly
        // the case's.
        const vec4 point{1.0f, 1.0f + c.distance, 1.0f, 1.0f};
        EXPECT_EQ(Brix::camera_distance_alpha(point, c.farDistance, c.nearDistance), c.alpha) << c.distance;
        if (c.farDistance == Brix::kCameraAlphaFar && c.nearDistance == Brix::kCameraAlphaNear) {
            EXPECT_EQ(Brix::camera_distance_alpha(point), c.alpha) << c.distance;
        }
    }
    manager.DestroyAll();
    EXPECT_EQ(Brix::camera_distance_alpha(vec4{0, 0, 0, 1}), 0);  // no camera manager, no current camera
}

void ExpectRow(const matrix44& m, int row, float x, float y, float z, float w) {
    EXPECT_NEAR(m.m[row][0], x, 1e-5f) << row;
    EXPECT_NEAR(m.m[row][1], y, 1e-5f) << row;
    EXPECT_NEAR(m.m[row][2], z, 1e-5f) << row;
    EXPECT_NEAR(m.m[row][3], w, 1e-5f) << row;
}

TEST(Orient, TheChosenAxisPointsFromOnePointToTheOther) {
    const vec4 from{1, 2, 3, 1};
    // z onto +x: a quarter turn about y.
    matrix44 m = Brix::orient_matrix(Brix::kOrientZ, from, vec4{6, 2, 3, 1});
    // The offset (5, 0, 0) is normalised, so row 2 has length 1. The turn that carries z to x
    // carries x to -z, and row 3 keeps the starting point.
    ExpectRow(m, 2, 1, 0, 0, 0);
    ExpectRow(m, 0, 0, 0, -1, 0);
    ExpectRow(m, 1, 0, 1, 0, 0);
    ExpectRow(m, 3, 1, 2, 3, 1);
    // x onto -x: the half turn about the fallback axis keeps the rows a proper rotation.
    m = Brix::orient_matrix(Brix::kOrientX, from, vec4{-4, 2, 3, 1});
    ExpectRow(m, 0, -1, 0, 0, 0);
    ExpectRow(m, 1, 0, -1, 0, 0);
    // With x and y both reversed, z must stay; reversing x alone would mirror the model.
    ExpectRow(m, 2, 0, 0, 1, 0);
    // Coinciding points: no turn.
    m = Brix::orient_matrix(Brix::kOrientY, from, from);
    ExpectRow(m, 0, 1, 0, 0, 0);
    ExpectRow(m, 1, 0, 1, 0, 0);
}

TEST(Orient, ScaledFormStretchesTheAxisToTheLengthAndTheOthersToTheWidth) {
    const matrix44 m = Brix::orient_scaled(Brix::kOrientY, vec4{0, 0, 0, 1}, vec4{0, 0, 4, 1}, 0.5f);
    ExpectRow(m, 1, 0, 0, 4, 0);
    for (int row : {0, 2}) {
        const float len = std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
        EXPECT_NEAR(len, 0.5f, 1e-5f) << row;
    }
}

class DebugText : public CameraAlpha {
protected:
    void SetUp() override {
        // The base goes first because it creates the camera manager that takes the camera;
        // TearDown runs in the opposite order.
        CameraAlpha::SetUp();
        camera = new CCameraStatic();
        cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(camera)));
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = nullptr;
        CameraAlpha::TearDown();
    }
    CFont font;
    CCameraBase* camera = nullptr;
};

TEST_F(DebugText, PrintsWhereTheCameraShowsThePoint) {
    struct Case {
        vec4 point;
        int32_t x, y;
    };
    // With the camera as constructed, x and y act as screen coordinates from -1 to 1 on 1280 x
    // 720, y growing downwards: 0.5 gives 640 + 0.5 x 640 = 960, and -0.5 gives 360 + 0.5 x 360 =
    // 540.
    const Case cases[] = {{{0, 0, 0.5f, 1}, 640, 360}, {{0.5f, -0.5f, 0, 1}, 960, 540}, {{-1, 1, 0, 1}, 0, 0}};
    for (const Case& c : cases) {
        Brix::print_at_point(c.point, "id %d", 7);
        EXPECT_STREQ(font.m_lastText, "id 7");
        EXPECT_EQ(font.m_lastX, c.x) << c.point.x;
        EXPECT_EQ(font.m_lastY, c.y) << c.point.y;
        EXPECT_EQ(font.m_lastMode, 2);
    }
    const std::string longText(600, 'a');
    Brix::print_at_point(vec4{0, 0, 0, 1}, "%s", longText.c_str());
    EXPECT_EQ(std::strlen(font.m_lastText), 511u);
    Brix::print_at_matrix("m");  // the stack's top stands at the origin
    EXPECT_STREQ(font.m_lastText, "m");
    EXPECT_EQ(font.m_lastX, 640);
}

TEST_F(DebugText, NothingBehindTheCameraOrWithoutAFont) {
    camera->m_projection[11] = 1.0f;  // w = z, as a perspective projection has it
    camera->m_projection[15] = 0.0f;
    // Here w is -1. Dividing by it would bring the point back onto the screen, so it has to be
    // dropped instead.
    Brix::print_at_point(vec4{0, 0, -1, 1}, "behind");
    EXPECT_EQ(font.m_prints, 0);
    Brix::print_at_point(vec4{0, 0, 2, 1}, "ahead");
    EXPECT_EQ(font.m_prints, 1);
    // Clearing the global leaves the font object alive, so its last text can still show that no
    // further print arrived.
    g_pFont = nullptr;
    Brix::print_at_point(vec4{0, 0, 2, 1}, "no font");
    EXPECT_STREQ(font.m_lastText, "ahead");
}

TEST_F(DebugText, UnscaledFormsPrintAtScaleOneAndKeepTheFontsScale) {
    font.m_scaleX = font.m_scaleY = 2.0f;
    Brix::print_at_point_unscaled(vec4{0, 0, 0, 1}, "u");
    // m_lastScaleX is the scale the print was made with, m_scaleX the font's own setting, which
    // must be 2 again afterwards.
    EXPECT_EQ(font.m_lastScaleX, 1.0f);
    EXPECT_EQ(font.m_scaleX, 2.0f);
    Brix::print_at_matrix_unscaled("u");
    EXPECT_EQ(font.m_lastScaleX, 1.0f);
    Brix::print_at_point(vec4{0, 0, 0, 1}, "s");
    EXPECT_EQ(font.m_lastScaleX, 2.0f);
}

TEST_F(DebugText, AxisLabelsOneUnitAlongEachAxisInTheirColours) {
    font.m_colour = 0xFF123456u;
    Brix::draw_axis_labels(0.0f, 0.0f, -0.5f);
    ASSERT_EQ(font.m_prints, 3);
    struct Want {
        const char* text;
        int32_t x, y;
    };
    // X at (1, 0, -0.5) lands at 640 + 640 = 1280, Y at 360 - 360 = 0, and Z at (0, 0, 0.5) stays
    // in the middle, as depth does not move it here.
    const Want want[3] = {{"X", 1280, 360}, {"Y", 640, 0}, {"Z", 640, 360}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(font.m_recent[i].text, want[i].text);
        EXPECT_EQ(font.m_recent[i].x, want[i].x) << i;
        EXPECT_EQ(font.m_recent[i].y, want[i].y) << i;
        EXPECT_EQ(font.m_recent[i].colour, Brix::kAxisLabelColours[i]);
    }
    EXPECT_EQ(font.m_colour, 0xFF123456u);
}

// The model is only passed through to the draw call.
const int kModelStandIn = 0;
const vqd::cgs_model* const kModel = reinterpret_cast<const vqd::cgs_model*>(&kModelStandIn);

std::vector<vqd::gs_mesh_range_draw> DrawsSince(uint32_t start) {
    // The draw count is limited to the size of the entries array, so a larger count does not read
    // past its end. The callers clear the log first and pass 0.
    const vqd::gs_mesh_range_log& log = vqd::gs_thread_mesh_range_log();
    return std::vector<vqd::gs_mesh_range_draw>(log.entries + start, log.entries + std::min(log.draws, vqd::kGsMeshRangeLog));
}

// The copy's position (fourth row) and the direction its z axis was turned onto (third row).
void ExpectCopy(const vqd::gs_mesh_range_draw& d, const vec4& at, const vec4& zAxis) {
    EXPECT_EQ(d.model, kModel);
    EXPECT_EQ(d.first, 0u);
    EXPECT_EQ(d.count, 0xFFFFu);
    // The base matrix is sixteen floats, row after row: 8 to 11 are the z axis, ending in 0, and
    // 12 to 15 the position, ending in 1.
    const float want[8] = {zAxis.x, zAxis.y, zAxis.z, 0.0f, at.x, at.y, at.z, 1.0f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(d.base[8 + i], want[i], 1e-5f) << "lane " << i;
}

TEST(DrawModel, CopiesAtTheSpacingAlongTheSegmentTurnedByIt) {
    struct Case {
        vec4 from, to;
        float spacing;
        int32_t copies;
        float lastStep;  // distance of the last copy from `from`
    };
    // The count is the number of whole steps that fit in the length, plus the copy at the start.
    // Length 3 at 0.7 fits four steps, so five copies; a sixth at 3.5 would pass the end.
    const Case cases[] = {
        {{1, 0, 2, 1}, {1, 0, 5, 1}, 1.0f, 4, 3.0f},    // the end falls on the step: drawn
        {{1, 0, 2, 1}, {1, 0, 5, 1}, 0.7f, 5, 2.8f},    // it does not: the last copy stops short
        {{0, 0, 0, 1}, {-3, 0, 0, 1}, 1.5f, 3, 3.0f},   // along -x
        {{0, 0, 0, 1}, {0, 0, 0.3f, 1}, 1.0f, 1, 0.0f}, // shorter than one step
    };
    for (const Case& c : cases) {
        vqd::gs_thread_mesh_range_log() = {};
        EXPECT_EQ(Brix::draw_model_along(kModel, c.from, c.to, c.spacing), c.copies) << c.spacing;
        const std::vector<vqd::gs_mesh_range_draw> draws = DrawsSince(0);
        ASSERT_EQ(draws.size(), size_t(c.copies));
        const float dx = c.to.x - c.from.x, dz = c.to.z - c.from.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        const vec4 dir{dx / length, 0, dz / length, 0};
        for (int32_t k = 0; k < c.copies; ++k) {
            const float step = k * c.spacing;
            ExpectCopy(draws[k], vec4{c.from.x + dir.x * step, 0, c.from.z + dir.z * step, 1}, dir);
        }
        // Adding the two differences gives the distance only because each segment runs along one
        // axis.
        EXPECT_NEAR(std::fabs(draws.back().base[12] - c.from.x) + std::fabs(draws.back().base[14] - c.from.z),
                    c.lastStep, 1e-4f);
    }
}

TEST(DrawModel, NothingForABadSpacingOrNoModelAndOneUnturnedCopyForAPoint) {
    vqd::gs_thread_mesh_range_log() = {};
    const vec4 a{0, 0, 0, 1}, b{0, 0, 4, 1};
    EXPECT_EQ(Brix::draw_model_along(kModel, a, b, 0.0f), 0);
    EXPECT_EQ(Brix::draw_model_along(kModel, a, b, -1.0f), 0);
    // Ordering comparisons with NaN are false, so a test for spacing <= 0 alone would let it
    // through.
    EXPECT_EQ(Brix::draw_model_along(kModel, a, b, std::nanf("")), 0);
    EXPECT_EQ(Brix::draw_model_along(nullptr, a, b, 1.0f), 0);
    EXPECT_EQ(Brix::draw_model_ring(kModel, &a, 1, 1.0f), 0);
    EXPECT_EQ(vqd::gs_thread_mesh_range_log().draws, 0u);
    const vec4 p{2, 3, 4, 1};
    EXPECT_EQ(Brix::draw_model_along(kModel, p, p, 1.0f), 1);
    ExpectCopy(DrawsSince(0)[0], p, vec4{0, 0, 1, 0});
}

TEST(DrawModel, RingDrawsEverySegmentIncludingTheClosingOneAndEachCornerOnce) {
    vqd::gs_thread_mesh_range_log() = {};
    // A 2 x 3 rectangle: sides of 2 take two copies at spacing 1, sides of 3 take three.
    const vec4 ring[4] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 0, 3, 1}, {0, 0, 3, 1}};
    // Each side leaves its end corner to the next one: 2 + 3 + 2 + 3 = 10. Sides drawn with both
    // ends would give 3 + 4 + 3 + 4 = 14, with two copies on each corner.
    EXPECT_EQ(Brix::draw_model_ring(kModel, ring, 4, 1.0f), 10);
    const std::vector<vqd::gs_mesh_range_draw> draws = DrawsSince(0);
    ASSERT_EQ(draws.size(), 10u);
    const vec4 east{1, 0, 0, 0}, north{0, 0, 1, 0}, west{-1, 0, 0, 0}, south{0, 0, -1, 0};
    // A corner copy takes the direction of the side that begins there, so the one at (2, 0, 0)
    // faces north, not east.
    const struct {
        vec4 at, dir;
    } want[10] = {
        {{0, 0, 0, 1}, east},  {{1, 0, 0, 1}, east},  {{2, 0, 0, 1}, north}, {{2, 0, 1, 1}, north},
        {{2, 0, 2, 1}, north}, {{2, 0, 3, 1}, west},  {{1, 0, 3, 1}, west},  {{0, 0, 3, 1}, south},
        {{0, 0, 2, 1}, south}, {{0, 0, 1, 1}, south},
    };
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ExpectCopy(draws[i], want[i].at, want[i].dir);
    }
}

TEST_F(DebugText, NumberDigitByDigitAlongTheCamerasRightAtAScaleOfFourTenths) {
    font.m_scaleX = font.m_scaleY = 1.5f;
    // Facing +z, then turned a quarter to face +x, where the camera's right is -z: the digits land on the
    // same screen places, 0.4 x 640 apart.
    const float facingX[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    struct Case {
        const float* view;
        int32_t value;
        const char* text;
    };
    // A null view leaves the camera as the case before set it, so the last two still run with
    // facingX. The minus sign takes a place like a digit, and 0 prints one digit, not none.
    const Case cases[] = {{nullptr, 305, "305"}, {facingX, 305, "305"}, {nullptr, -12, "-12"}, {nullptr, 0, "0"}};
    for (const Case& c : cases) {
        if (c.view != nullptr) std::memcpy(camera->m_view, c.view, sizeof camera->m_view);
        const int32_t before = font.m_prints;
        Brix::draw_number_3d(vec4{0, 0, 0, 1}, c.value);
        const int32_t n = int32_t(std::strlen(c.text));
        ASSERT_EQ(font.m_prints - before, n) << c.value;
        for (int32_t i = 0; i < n; ++i) {
            // The records are read as a ring of eight. The cases print 3, 3, 3 and 1 characters,
            // so the third one's are in entries 6, 7 and 0.
            const CFont::PrintRecord& r = font.m_recent[(before + i) % 8];
            EXPECT_EQ(r.text[0], c.text[i]);
            EXPECT_EQ(r.text[1], '\0');
            EXPECT_EQ(r.x, 640 + 256 * i) << c.value << " digit " << i;
            EXPECT_EQ(r.y, 360);
        }
        EXPECT_FLOAT_EQ(font.m_lastScaleX, Brix::kNumber3dScale);
        EXPECT_EQ(font.m_scaleX, 1.5f);
        EXPECT_EQ(font.m_scaleY, 1.5f);
    }
    manager.DestroyAll();  // no camera manager, so no current camera
    cameras = nullptr;
    const int32_t before = font.m_prints;
    Brix::draw_number_3d(vec4{0, 0, 0, 1}, 7);
    EXPECT_EQ(font.m_prints, before);
}

}  // namespace

