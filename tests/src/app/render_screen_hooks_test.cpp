// The shell's answers to the render backend's screen questions: the render scale that the unit mapping
// applies, and the letterbox state that the screen rectangle follows.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/transform_state.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "port/letterbox.h"
#include "src/app/startup.h"
#include "tests/support/recording_context.h"

namespace {

class RenderScreenHooks : public ::testing::Test {
protected:
    void SetUp() override {
        previousScale_ = Brix::graphics_settings::instance().get_render_scale(false);
        c_ = rc_.context();
        c_->transform.screen_size_2d = vqd::float4{{1000.0f, 500.0f, 1.0f / 1000.0f, 1.0f / 500.0f}};
        c_->transform.viewport_origin = vqd::float4{{10.0f, 20.0f, 0.0f, 0.0f}};
    }
    void TearDown() override {
        vqd::gs_set_screen_hooks(nullptr);
        Brix::graphics_settings::instance().set_render_scale(previousScale_, false);
    }
    zelk_test::recording_context rc_;
    vqd::render_context* c_ = nullptr;
    int32_t previousScale_ = 100;
};

TEST_F(RenderScreenHooks, TheUnitMappingTakesTheAppliedRenderScale) {
    Brix::graphics_settings::instance().set_render_scale(50, false);
    const float unit[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    float screen[4] = {};
    // Without the shell's answers the backend maps at scale 1.
    vqd::gs_unit_to_screen(unit, screen);
    EXPECT_FLOAT_EQ(screen[0], 1010.0f);
    InstallRenderScreenHooks();
    vqd::gs_unit_to_screen(unit, screen);
    EXPECT_FLOAT_EQ(screen[0], 0.5f * 1000.0f + 10.0f);
    EXPECT_FLOAT_EQ(screen[1], 0.5f * 500.0f + 20.0f);
}

TEST_F(RenderScreenHooks, TheScreenRectangleLetterboxesOnlyWhileTheShellShowsTheBars) {
    InstallRenderScreenHooks();
    // A target the size of the design screen, asked for as a whole with flag 2.
    c_->transform.target_size = vqd::float4{{1280.0f, 720.0f, 1.0f / 1280.0f, 1.0f / 720.0f}};
    vqd::g_render.screen_2d_size[0] = 1280;
    vqd::g_render.screen_2d_size[1] = 720;
    ASSERT_EQ(Brix::is_letterbox_active(), 0);
    vqd::gs_set_screen_rect(nullptr, 2);
    EXPECT_EQ(c_->transform.screen_rect[0], 0);
    EXPECT_EQ(c_->transform.screen_rect[2], 1280);
    // Flag 8 letterboxes whatever is asked, with the bars the shell reports: a 5:4 window under a 16:9
    // picture has bars above and below.
    Brix::record_display_size(1280, 1024);
    float bx = 0.0f, by = 0.0f;
    Brix::get_letterbox_size(&bx, &by, false);
    Brix::record_display_size(1920, 1080);
    ASSERT_GT(by, 1.0f);
    Brix::record_display_size(1280, 1024);
    vqd::gs_set_screen_rect(nullptr, 8);
    EXPECT_EQ(c_->transform.screen_rect[0], int32_t(std::lround(bx)));
    EXPECT_EQ(c_->transform.screen_rect[1], int32_t(std::lround(by)));
    EXPECT_EQ(c_->transform.screen_rect[3], 720 - int32_t(std::lround(by)));
    Brix::record_display_size(1920, 1080);
}

}  // namespace
