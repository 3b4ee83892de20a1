#include "port/display_info_request.h"

#include <gtest/gtest.h>

#include <vector>

#include "port/graphics_settings.h"

namespace {

using namespace Brix;

std::vector<std::pair<uint32_t, uint32_t>> g_resizes;
int g_waits = 0;

class DisplayRequests : public ::testing::Test {
protected:
    void SetUp() override {
        g_resizes.clear();
        g_waits = 0;
        render_targets_resize = [](uint32_t w, uint32_t h) { g_resizes.push_back({w, h}); };
        render_frame_done_wait = [] { ++g_waits; };
        clear_display_mode_requests();
        record_display_size(1920, 1080);
    }
    void TearDown() override {
        render_targets_resize = nullptr;
        render_frame_done_wait = nullptr;
        clear_display_mode_requests();
        get_graphics_settings()->applied[kRenderScale] = 100;
    }
};

TEST_F(DisplayRequests, ABurstCollapsesToItsLastRequest) {
    for (int i = 0; i < 3; ++i) queue_display_mode_request(kRequestApplySettings);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_TRUE(g_resizes.empty());
    EXPECT_EQ(process_display_mode_request(), 0);
    ASSERT_EQ(g_resizes.size(), 1u);
    EXPECT_EQ(g_resizes[0], std::make_pair(1920u, 1080u));
    EXPECT_EQ(process_display_mode_request(), 0);  // empty
    EXPECT_EQ(g_resizes.size(), 1u);
}

TEST_F(DisplayRequests, UnknownCodesArePoppedAndDoNothing) {
    queue_display_mode_request(7);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(display_mode_requests().count, 0u);
    EXPECT_TRUE(g_resizes.empty());
}

TEST_F(DisplayRequests, TheRingGrowsInOrder) {
    ring_queue<uint32_t> ring;
    for (uint32_t i = 0; i < 15; ++i) ring.push(i);
    EXPECT_EQ(ring.capacity, 15u);
    // Wrap the indices before growing so the copy has to straighten them.
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ring.pop(), i);
    for (uint32_t i = 15; i < 21; ++i) ring.push(i);
    EXPECT_EQ(ring.capacity, 31u);
    for (uint32_t i = 5; i < 21; ++i) EXPECT_EQ(ring.pop(), i);
    EXPECT_EQ(ring.count, 0u);
    EXPECT_EQ(ring_queue<uint32_t>::next_capacity(31), 47u);
    EXPECT_EQ(ring_queue<uint32_t>::next_capacity(47), 79u);
}

TEST_F(DisplayRequests, SixteenPushesIntoAnEmptyRingKeepTheirOrder) {
    for (uint32_t i = 0; i < 16; ++i) queue_display_mode_request(i);
    ring_queue<uint32_t>& ring = display_mode_requests();
    EXPECT_EQ(ring.capacity, 31u);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ring.pop(), i);
}

TEST_F(DisplayRequests, SmallDisplaysResizeAsEightHundredBySixHundredTimesTheScale) {
    record_display_size(640, 480);
    get_graphics_settings()->applied[kRenderScale] = 150;
    queue_display_mode_request(kRequestResizeTargets);
    EXPECT_EQ(process_display_mode_request(), 0);
    ASSERT_EQ(g_resizes.size(), 1u);
    EXPECT_EQ(g_resizes[0], std::make_pair(1200u, 900u));
    EXPECT_EQ(g_waits, 1);
}

TEST_F(DisplayRequests, ApplyingSettingsTakesTheRenderScaleAsTheTemporaryOne) {
    graphics_settings* s = get_graphics_settings();
    s->applied[kRenderScale] = 75;
    s->set_temp_render_scale(200);
    queue_display_mode_request(kRequestApplySettings);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(s->get_temp_render_scale(), 75);
    s->set_temp_render_scale(100);
}

TEST_F(DisplayRequests, AModeChangeWithoutADeviceRecordsTheSizeAndQueuesTheSettings) {
    get_display_info().current_mode() = {1280, 720, 60, 1, kWindowed, 0, 0};
    const display_mode m{1600, 900, 60, 1, kWindowed, 0, 0};
    EXPECT_EQ(change_display_mode(m, true, true), 0);
    EXPECT_EQ(display_size.width, 1280.0f);
    EXPECT_FLOAT_EQ(display_aspect, 1280.0f / 720.0f);
    EXPECT_EQ(display_mode_requests().count, 1u);
    EXPECT_EQ(get_display_info().mode_update_flag, 0u);
    get_display_info().current_mode() = {};
}

}  // namespace
