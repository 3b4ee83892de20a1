/*
 * Checks how a 1280 x 720 page is scaled to the display and how positions, lengths, glyph sizes
 * and quads snap to whole display pixels. Each test records a display size before it calls the
 * functions, because they take no size of their own and answer for the recorded one. The tables
 * then compare results in page units, so an expected snap is the page value times the scale,
 * rounded, and divided by the scale again.
 */
#include "port/input_guide/ui_scale.h"

#include <gtest/gtest.h>

#include <limits>

#include "port/display_info_request.h"

namespace {

// Each test sets the display through the platform layer's record and puts the previous one back.
class UiScale : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Brix::display_size; }
    void TearDown() override { Brix::display_size = saved_; }
    Brix::display_size_values saved_{};
};

TEST_F(UiScale, TheScaleFitsTheLayoutInsideTheDisplay) {
    struct Case {
        uint32_t width, height;
        float screen, x, y;
    };
    // The x scale is width / 1280, the y scale is height / 720 and the screen scale is the
    // smaller: 2560 x 1080 gives 2.0 and 1.5, hence 1.5. A recorded 0 x 0 is raised to 800 x 600
    // as well, so no scale becomes zero.
    constexpr Case kCases[] = {
        {1920, 1080, 1.5f, 1.5f, 1.5f},
        {1280, 1024, 1.0f, 1.0f, 1024.0f / 720.0f},  // taller than 16:9: the width decides
        {2560, 1080, 1.5f, 2.0f, 1.5f},              // wider: the height decides
        {640, 480, 0.625f, 0.625f, 600.0f / 720.0f},  // raised to 800 x 600, which is taller than 16:9
        {0, 0, 0.625f, 0.625f, 600.0f / 720.0f},
    };
    for (const Case& c : kCases) {
        Brix::record_display_size(c.width, c.height);
        EXPECT_FLOAT_EQ(GetUiScreenScale(), c.screen) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(GetUiScaleX(), c.x) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(GetUiScaleY(), c.y) << c.width << "x" << c.height;
    }
}

TEST_F(UiScale, GlyphPixelSizeAddsJustUnderAHalfAndKeepsTheSmallestAtlas) {
    struct Case {
        uint32_t width, height;
        float size;
        int32_t want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 1920 x 1080 a size of 16 becomes 16 * 1.5 = 24. At 1280 x 720 the scale is 1: 10 is
    // raised to 24, and 24.5 stays at 24 because the sum falls just short of 25. NaN and 0.5 give
    // -1, and 1e30 ends at INT32_MAX.
    const Case cases[] = {
        {1920, 1080, 16.0f, 24}, {1920, 1080, 20.0f, 30}, {1920, 1080, 0.5f, -1}, {1920, 1080, nan, -1},
        {1280, 720, 10.0f, 24},  {1280, 720, 24.5f, 24},  {1280, 720, 24.75f, 25}, {1280, 720, 1e30f, INT32_MAX},
    };
    for (const Case& c : cases) {
        Brix::record_display_size(c.width, c.height);
        EXPECT_EQ(GlyphPixelSize(c.size), c.want) << c.height << " " << c.size;
    }
}

TEST_F(UiScale, SnappingRoundsToTheNearestPixelAndTiesToEven) {
    struct Case {
        uint32_t width, height;
        float in, want;
    };
    constexpr Case kCases[] = {
        {1920, 1080, 100.3f, 100.0f},  // 150.45 -> 150, at 1.5
        {2560, 1440, 75.25f, 75.0f},   // 150.5 -> 150 at 2.0: the tie goes to the even pixel
        {2560, 1440, 75.75f, 76.0f},   // 151.5 -> 152
    };
    // These displays are all 16:9, so x, y and lengths share one scale and a single expected value
    // serves every call.
    for (const Case& c : kCases) {
        Brix::record_display_size(c.width, c.height);
        EXPECT_FLOAT_EQ(SnapUiX(c.in), c.want) << c.in;
        EXPECT_FLOAT_EQ(SnapUiY(c.in), c.want) << c.in;
        EXPECT_FLOAT_EQ(SnapUiLength(c.in), c.want) << c.in;
        // SnapUiPoint rewrites its arguments in place, so it gets copies and the case's input
        // stays as it was.
        float x = c.in, y = c.in;
        SnapUiPoint(&x, &y);
        EXPECT_FLOAT_EQ(x, c.want) << c.in;
        EXPECT_FLOAT_EQ(y, c.want) << c.in;
    }
    Brix::record_display_size(2560, 1080);  // x at 2.0, y at 1.5: the point snaps each axis on its own
    float x = 100.3f, y = 100.3f;
    SnapUiPoint(&x, &y);
    EXPECT_FLOAT_EQ(x, 100.5f);  // 200.6 -> 201
    EXPECT_FLOAT_EQ(y, 100.0f);
}

TEST_F(UiScale, AQuadNearItsNativeSizeIsPlacedOnWholePixelsAtThatSize) {
    Brix::record_display_size(1920, 1080);
    struct Case {
        float height;
        int32_t n;
        bool snapped;
    };
    constexpr Case kCases[] = {
        {16.0f, 24, true},   // 24 display pixels, on the size
        {12.0f, 24, false},  // 18 pixels: 6 away, more than 4.8
        {18.0f, 24, true},   // 27 pixels: 3 away
        {60.0f, 90, false},  // 90 and larger never snap
    };
    for (const Case& c : kCases) {
        float x = 0, y = 0, w = 0, h = 0;
        SnapQuadToNativeSize(100.3f, 50.1f, 33.0f, c.height, c.n, 2.0f, &x, &y, &w, &h);
        // A snapped quad takes its size from n and the aspect 2.0, not from the 33 and the height
        // passed in: n = 24 gives 48 x 24 pixels, which is 32 x 16 page units at 1.5. A quad that
        // does not snap keeps even its fractional position.
        if (c.snapped) {
            EXPECT_FLOAT_EQ(x, 100.0f) << c.height;
            EXPECT_FLOAT_EQ(y, 50.0f) << c.height;  // 75.15 -> 75
            EXPECT_FLOAT_EQ(w, float(c.n) * 2.0f / 1.5f) << c.height;
            EXPECT_FLOAT_EQ(h, float(c.n) / 1.5f) << c.height;
        } else {
            EXPECT_FLOAT_EQ(x, 100.3f) << c.height;
            EXPECT_FLOAT_EQ(y, 50.1f) << c.height;
            EXPECT_FLOAT_EQ(w, 33.0f) << c.height;
            EXPECT_FLOAT_EQ(h, c.height) << c.height;
        }
    }
}

}  // namespace
