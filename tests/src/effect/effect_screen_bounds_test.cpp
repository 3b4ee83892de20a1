#include "src/effect/effect_screen_bounds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/human_draw.h"
#include "src/scene/culling.h"

namespace {
namespace effect_screen_bounds_test {

constexpr EffectMatrix kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

void ExpectRect(const ScreenRect& r, float x0, float y0, float x1, float y1, const char* what) {
    EXPECT_NEAR(r.x0, x0, 1e-5f) << what;
    EXPECT_NEAR(r.y0, y0, 1e-5f) << what;
    EXPECT_NEAR(r.x1, x1, 1e-5f) << what;
    EXPECT_NEAR(r.y1, y1, 1e-5f) << what;
}

TEST(EffectScreenBoundsTest, PointSetsProjectToAClampedRectangleOrNothing) {
    struct Row {
        const char* what;
        float points[3][4];
        float margin;
        int32_t result;
        ScreenRect rect;
    };
    const Row rows[] = {
        // y is up in device space and down on the screen.
        {"inside", {{-0.5f, -0.5f, 0, 1}, {0.5f, 0.0f, 0, 1}, {0.0f, 0.5f, 0, 1}}, 0.0f, 1, {0.25f, 0.25f, 0.75f, 0.75f}},
        {"w = 0 skipped", {{-0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}, {9.0f, 9.0f, 0, 0}}, 0.0f, 1, {0.25f, 0.25f, 0.75f, 0.75f}},
        {"behind skipped", {{-0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}, {9.0f, 9.0f, 0, -1}}, 0.0f, 1, {0.25f, 0.25f, 0.75f, 0.75f}},
        {"left of screen", {{-3.0f, -0.5f, 0, 1}, {-1.0f, 0.5f, 0, 1}, {-2.0f, 0.0f, 0, 1}}, 0.0f, 0, {}},
        {"partly on screen", {{-3.0f, -0.5f, 0, 1}, {0.0f, 3.0f, 0, 1}, {-2.0f, 0.0f, 0, 1}}, 0.0f, 1, {0.0f, 0.0f, 0.5f, 0.75f}},
        // The margin is added before the divide by w = 2.
        {"margin in clip space", {{0, 0, 0, 2}, {0, 0, 0, 2}, {0, 0, 0, 2}}, 0.4f, 1, {0.4f, 0.4f, 0.6f, 0.6f}},
        {"single point", {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}, 0.0f, 0, {}},
    };
    for (const Row& row : rows) {
        ScreenRect r{-1, -1, -1, -1};
        ASSERT_EQ(ProjectPointsToScreenRectMargin(&r, row.points, 3, row.margin, kIdentity), row.result) << row.what;
        if (row.result == 1) ExpectRect(r, row.rect.x0, row.rect.y0, row.rect.x1, row.rect.y1, row.what);
    }
}

TEST(EffectScreenBoundsTest, NodeOriginsAndHumanBonesUseTheTranslationRowsWithTheirMargins) {
    EffectMatrix nodes[kHumanBoundsBoneCount] = {};
    for (EffectMatrix& m : nodes) m[3][3] = 1.0f;
    nodes[0][3][3] = 0.0f;  // w = 0: skipped
    nodes[1][3][3] = 2.0f;
    ScreenRect r{};
    ASSERT_EQ(ProjectNodeOriginsToScreenRect(&r, nodes, 2, kIdentity), 1);  // margin 0.4 at w = 2
    ExpectRect(r, 0.4f, 0.4f, 0.6f, 0.6f, "origins");
    // Bone 13 alone spreads with 0.6; the other bones sit at the origin with 0.4; bone 12 is not read.
    nodes[12][3][0] = 5.0f;
    ASSERT_EQ(ProjectHumanBonesToScreenRect(&r, nodes, kIdentity), 1);
    ExpectRect(r, 0.2f, 0.2f, 0.8f, 0.8f, "bones");
}

// A human draw's node array gives the bone rectangle once it holds the bones read; a shorter one none.
TEST(EffectScreenBoundsTest, AHumanDrawProjectsItsBonesOnceItsArrayHoldsThem) {
    float bones[kHumanBoundsBoneCount][16] = {};
    for (auto& m : bones) m[15] = 1.0f;
    bones[13][12] = -0.5f;  // bone 13 (margin 0.6) to the left
    bones[51][13] = 0.5f;   // the last bone read, up
    struct Case {
        uint32_t count;
        bool withArray;
        int32_t result;
    };
    const Case cases[] = {{kHumanBoundsBoneCount, true, 1}, {72, true, 1}, {kHumanBoundsBoneCount - 1, true, 0},
                          {kHumanBoundsBoneCount, false, 0}};
    for (const Case& c : cases) {
        CHumanDraw draw;
        draw.m_boneCount = c.count;
        draw.m_boneMatrices = c.withArray ? bones : nullptr;
        ScreenRect r{};
        EXPECT_EQ(ProjectHumanToScreenRect(&r, &draw, kIdentity), c.result) << c.count << "/" << c.withArray;
        if (c.result == 1) ExpectRect(r, 0.0f, 0.05f, 0.7f, 0.8f, "human draw");
        draw.m_boneMatrices = nullptr;
    }
    ScreenRect r{};
    EXPECT_EQ(ProjectHumanToScreenRect(&r, nullptr, kIdentity), 0);
}

// The model matrix moves the box; the view volume looks down -z with a quarter-turn field of view.
TEST(EffectScreenBoundsTest, ABoxIsVisibleInViewOnlyWhereTheModelMatrixPutsItInTheVolume) {
    CCullingFOV volume;
    volume.SetPerspective(0x4000, 1.0f, 100.0f, 1.0f);
    CCullingFOV* saved = g_pCullingFOV;
    g_pCullingFOV = &volume;
    struct Row {
        const char* what;
        float tx, ty, tz;
        int32_t visible;
    };
    const Row rows[] = {
        {"ahead", 0, 0, -10, 1}, {"behind", 0, 0, 10, 0}, {"far to the side", 50, 0, -10, 0}, {"beyond far", 0, 0, -200, 0},
        {"straddling the side plane", 10.5f, 0, -10, 1},
    };
    const float centre[3] = {0, 0, 0}, half[3] = {1, 1, 1};
    for (const Row& row : rows) {
        const EffectMatrix model = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {row.tx, row.ty, row.tz, 1}};
        float depth = 0.0f;
        EXPECT_EQ(IsBoxVisibleInView(&depth, centre, half, model, kIdentity), row.visible) << row.what;
    }
    g_pCullingFOV = saved;
}

// A clip matrix with w = x + y + z - 2: of the unit box only corner 7 lies in front of the camera.
TEST(EffectScreenBoundsTest, ABoxThroughTheCameraPlaneReachesTheEdgesItLeavesTowards) {
    const EffectMatrix straddling = {{0.5f, 0, 0, 1}, {0, 0.5f, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, -2}};
    const float centre[3] = {0, 0, 0}, half[3] = {1, 1, 1};
    float corners[8][4];
    EXPECT_EQ(GetBoxCorners(corners, centre, half, kIdentity), 4);
    EXPECT_FLOAT_EQ(corners[0][0], -1.0f);
    EXPECT_FLOAT_EQ(corners[7][2], 1.0f);
    ScreenRect r{};
    ASSERT_EQ(ProjectBoxToScreenRect(&r, corners, straddling), 1);
    ExpectRect(r, 0.0f, 0.0f, 1.0f, 1.0f, "one corner in front");

    const EffectMatrix allBehind = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, -1}};
    EXPECT_EQ(ProjectBoxToScreenRect(&r, corners, allBehind), 0);

    const EffectMatrix inFront = {{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    ASSERT_EQ(ProjectBoxToScreenRect(&r, corners, inFront), 1);
    ExpectRect(r, 0.375f, 0.375f, 0.625f, 0.625f, "all in front");
}

TEST(EffectScreenBoundsTest, FacePlanesFaceInwardsAndClipAPointBackOntoTheBox) {
    const float centre[3] = {1, 2, 3}, half[3] = {1, 2, 0.5f};
    float corners[8][4];
    GetBoxCorners(corners, centre, half, kIdentity);
    float planes[6][4];
    GetBoxFacePlanes(planes, corners);
    const float inside[4] = {1, 2, 3, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(std::sqrt(planes[i][0] * planes[i][0] + planes[i][1] * planes[i][1] + planes[i][2] * planes[i][2]),
                    1.0f, 1e-5f);
        EXPECT_GT(planes[i][0] * inside[0] + planes[i][1] * inside[1] + planes[i][2] * inside[2] + planes[i][3], 0.0f);
    }
    float end[3] = {4, 2, 3};  // leaves through x = 2
    EXPECT_EQ(ClipPointToPlanes(end, inside, planes), 1);
    EXPECT_NEAR(end[0], 2.0f, 1e-5f);
    EXPECT_NEAR(end[1], 2.0f, 1e-5f);
    float stay[3] = {1.5f, 2, 3};
    EXPECT_EQ(ClipPointToPlanes(stay, inside, planes), 6);
    EXPECT_FLOAT_EQ(stay[0], 1.5f);

    float cube[8][4];
    const float sphere[4] = {1, 0, 0, 2};
    EXPECT_EQ(GetSphereBoxCorners(cube, sphere, kIdentity), cube[7]);
    EXPECT_FLOAT_EQ(cube[0][0], -1.0f);
    EXPECT_FLOAT_EQ(cube[7][2], 2.0f);
}

// A unit disc standing upright (normal +z) against the ground plane y = k, heights along +y.
TEST(EffectScreenBoundsTest, TheDiscAreaAbovePlaneGrowsSteadilyAsThePlaneSinks) {
    auto area = [](float planeY, const float* normal) {
        DiscPlaneRecord d{1.0f, {0, 0, 0, 1}, {normal[0], normal[1], normal[2], 0}, {0, 1, 0, -planeY}, {0, 1, 0, 0}};
        float out[2] = {-1, -1};
        DiscAreaAbovePlane(out, d);
        return std::pair<float, float>(out[0], out[1]);
    };
    const float upright[3] = {0, 0, 1}, flat[3] = {0, 1, 0};
    const float pi = 3.14159265f;
    EXPECT_NEAR(area(-2.0f, upright).first, pi, 1e-5f);            // wholly above
    EXPECT_NEAR(area(-2.0f, upright).second, 2.0f * pi, 1e-4f);    // mean height 2 times the area
    EXPECT_EQ(area(2.0f, upright), std::make_pair(0.0f, 0.0f));     // wholly below
    EXPECT_EQ(area(-2.0f, flat), std::make_pair(0.0f, 0.0f));       // parallel to the plane
    // Lowering the plane through the disc never loses area: three quarters submerged or one quarter, the
    // area above only grows, and a disc mostly above is not reported as half of it.
    float previous = -1.0f;
    for (int step = 0; step <= 6; ++step) {
        const float y = 0.9f - 0.3f * float(step);
        const float a = area(y, upright).first;
        EXPECT_GT(a, previous) << y;
        previous = a;
    }
    EXPECT_GT(area(-0.9f, upright).first, 0.5f * pi);
    EXPECT_LE(area(-0.9f, upright).first, pi);
}

}  // namespace effect_screen_bounds_test
}  // namespace
