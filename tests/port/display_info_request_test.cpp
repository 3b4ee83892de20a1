/*
 * Checks how queued display requests turn into render-target resizes and recorded display sizes. A
 * caller queues a code and process_display_mode_request() pops one per call; the tests read the
 * outcome from the global render-target table, whose resizes field counts the rebuilds. The queue,
 * the settings, the current mode and the frame event are globals too, so fixtures and tests put
 * them back for the next test. The last fixture repeats the mode change with a started device.
 */
#include "port/display_info_request.h"

#include <gtest/gtest.h>

#include "engine/gs/post_process.h"
#include "engine/gs/render_globals.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/gs/render_frame_event.h"
#include "engine/system/event.h"
#include "engine/system/handle.h"
#include "platform/os/event.h"
#include "platform/window/input.h"
#include "port/graphics_settings.h"
#include "src/scene/render_target_table.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

using namespace Brix;

class DisplayRequests : public ::testing::Test {
protected:
    void SetUp() override {
        g_RenderTargetTable = RenderTargetTable{};
        clear_display_mode_requests();
        record_display_size(1920, 1080);
    }
    void TearDown() override {
        clear_display_mode_requests();
        // SetUp does not reset the settings, so a scale left at 75 or 150 would change the target
        // sizes of later tests.
        get_graphics_settings()->applied[kRenderScale] = 100;
    }
    static std::pair<uint32_t, uint32_t> target_size() {
        return {g_RenderTargetTable.width, g_RenderTargetTable.height};
    }
};

TEST_F(DisplayRequests, ABurstCollapsesToItsLastRequest) {
    // The first two calls below pop a request but skip the resize, since more of the burst waits
    // behind; the last one does the work once for all three.
    for (int i = 0; i < 3; ++i) queue_display_mode_request(kRequestApplySettings);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(g_RenderTargetTable.resizes, 0u);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(g_RenderTargetTable.resizes, 1u);
    EXPECT_EQ(target_size(), std::make_pair(1920u, 1080u));
    EXPECT_EQ(process_display_mode_request(), 0);  // empty
    EXPECT_EQ(g_RenderTargetTable.resizes, 1u);
}

TEST_F(DisplayRequests, UnknownCodesArePoppedAndDoNothing) {
    queue_display_mode_request(7);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(display_mode_requests().count, 0u);
    EXPECT_EQ(g_RenderTargetTable.resizes, 0u);
}

TEST_F(DisplayRequests, TheRingGrowsInOrder) {
    ring_queue<uint32_t, 15> ring;
    for (uint32_t i = 0; i < 15; ++i) ring.push(i);
    EXPECT_EQ(ring.capacity, 15u);
    // Wrap the indices before growing so the copy has to straighten them.
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ring.pop(), i);
    // Ten values remain after the pops, five more fill the 15 slots across the wrapped end, and
    // the value 20 is the sixteenth: it forces the growth to 31.
    for (uint32_t i = 15; i < 21; ++i) ring.push(i);
    EXPECT_EQ(ring.capacity, 31u);
    for (uint32_t i = 5; i < 21; ++i) EXPECT_EQ(ring.pop(), i);
    EXPECT_EQ(ring.count, 0u);
    // Growth goes 15, 31, 47, 79: steps of 16, 16 and 32.
    EXPECT_EQ((ring_queue<uint32_t, 15>::next_capacity(31)), 47u);
    EXPECT_EQ((ring_queue<uint32_t, 15>::next_capacity(47)), 79u);
}

TEST_F(DisplayRequests, SixteenPushesIntoAnEmptyRingKeepTheirOrder) {
    for (uint32_t i = 0; i < 16; ++i) queue_display_mode_request(i);
    ring_queue<uint32_t, 15>& ring = display_mode_requests();
    // The sixteenth push is the one past 15. The codes are popped straight from the ring, so none
    // is acted on.
    EXPECT_EQ(ring.capacity, 31u);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ring.pop(), i);
}

TEST_F(DisplayRequests, SmallDisplaysResizeAsEightHundredBySixHundredTimesTheScale) {
    record_display_size(640, 480);
    get_graphics_settings()->applied[kRenderScale] = 150;
    queue_display_mode_request(kRequestResizeTargets);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(g_RenderTargetTable.resizes, 1u);
    // 640 x 480 is raised to the floor of 800 x 600, then scaled by 150 percent: 800 * 1.5 = 1200
    // and 600 * 1.5 = 900.
    EXPECT_EQ(target_size(), std::make_pair(1200u, 900u));
}

TEST_F(DisplayRequests, ApplyingSettingsTakesTheRenderScaleAsTheTemporaryOne) {
    graphics_settings* s = get_graphics_settings();
    s->applied[kRenderScale] = 75;
    s->set_temp_render_scale(200);
    queue_display_mode_request(kRequestApplySettings);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(s->get_temp_render_scale(), 75);
    // The post-processing passes draw at the scale the scene now draws at, not the one the rebuild copied.
    EXPECT_EQ(vqd::g_postfx.settings.temp_render_scale, 75);
    // TearDown restores the applied scale but not the temporary one.
    s->set_temp_render_scale(100);
}

TEST_F(DisplayRequests, AModeChangeWithoutADeviceRecordsTheSizeAndQueuesTheSettings) {
    // This mode, not the requested 1600 x 900, is the one recorded below: without a device the
    // request does not take effect.
    get_display_info().current_mode() = {1280, 720, 60, 1, kWindowed, 0, 0};
    const display_mode m{1600, 900, 60, 1, kWindowed, 0, 0};
    plat::window::Rect clip{10, 10, 200, 200};
    plat::window::clip_cursor(&clip);
    EXPECT_EQ(change_display_mode(m, true, true), 0);
    plat::window::Rect now{};
    plat::window::get_clip_cursor(&now);
    EXPECT_NE(now.right, 200);  // the clip rectangle is released
    EXPECT_EQ(display_size.width, 1280.0f);
    EXPECT_FLOAT_EQ(display_aspect, 1280.0f / 720.0f);
    EXPECT_EQ(display_mode_requests().count, 1u);
    EXPECT_EQ(get_display_info().mode_update_flag, 0u);
    get_display_info().current_mode() = {};
}

// A change while no mode is in force (nothing enumerated, no device) records a size of at least 1 x 1:
// the inverses and the aspect that the letterbox and the 2-D mapping read stay finite.
TEST_F(DisplayRequests, AModeChangeWithNoModeInForceKeepsTheSizesFinite) {
    struct Case {
        uint32_t width, height;
        float wantWidth, wantHeight;
    };
    // A zero side is raised to 1 on its own and the other side is kept: 1280 x 0 becomes 1280 x 1,
    // with an aspect of 1280 and an inverse height of 1.
    for (const Case c : {Case{0, 0, 1, 1}, Case{1280, 0, 1280, 1}, Case{0, 720, 1, 720}}) {
        get_display_info().current_mode() = {c.width, c.height, 60, 1, kWindowed, 0, 0};
        EXPECT_EQ(change_display_mode(display_mode{1600, 900, 60, 1, kWindowed, 0, 0}, true, false), 0);
        EXPECT_EQ(display_size.width, c.wantWidth) << c.width << " x " << c.height;
        EXPECT_EQ(display_size.height, c.wantHeight) << c.width << " x " << c.height;
        EXPECT_TRUE(std::isfinite(display_size.inverse_width) && std::isfinite(display_size.inverse_height));
        EXPECT_FLOAT_EQ(display_aspect, c.wantWidth / c.wantHeight);
        // The render targets follow a finite size too.
        EXPECT_GT(g_RenderTargetTable.width, 0u);
    }
    get_display_info().current_mode() = {};
}

TEST_F(DisplayRequests, ADeferredResizeQueuesTheSettingsInstead) {
    // The second argument asks for a deferred resize: the table stays as it is and one settings
    // request is queued for a later process call.
    RenderTargetsResize(&g_RenderTargetTable, 1);
    EXPECT_EQ(g_RenderTargetTable.resizes, 0u);
    ASSERT_EQ(display_mode_requests().count, 1u);
    EXPECT_EQ(display_mode_requests().pop(), kRequestApplySettings);
}

// The waits before a resize take the render thread's frame-completion event; a stale handle is not
// waited for.
TEST_F(DisplayRequests, RequestsWaitForTheRenderThreadsFrame) {
    ASSERT_EQ(vqd::handle_table_init(64), 0u);
    const vqd::engine_handle done = vqd::event_create(0);
    ASSERT_NE(done, vqd::kNullHandle);
    RenderFrameDoneEvent = done;
    std::atomic<bool> frame_finished{false};
    std::thread render([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Stored before the event is set, so a request that returned without waiting would find it
        // still false during the 30 ms sleep.
        frame_finished = true;
        vqd::event_lookup(done)->set();
    });
    queue_display_mode_request(kRequestResizeTargets);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_TRUE(frame_finished);
    EXPECT_EQ(g_RenderTargetTable.resizes, 1u);
    // The thread uses the event until it ends, so the join must precede the destroy.
    render.join();

    vqd::event_destroy(done);
    EXPECT_EQ(resolve_engine_handle(done, vqd::kHandleTypeEvent), nullptr);
    // RenderFrameDoneEvent still holds the destroyed handle here. The resize must go ahead, as no
    // one could set that event any more.
    queue_display_mode_request(kRequestResizeTargets);
    EXPECT_EQ(process_display_mode_request(), 0);
    EXPECT_EQ(g_RenderTargetTable.resizes, 2u);
    RenderFrameDoneEvent = vqd::kNullHandle;
    vqd::handle_table_release();
}

TEST(WindowMessages, AQuitPostsMessageEighteenWithNoParameters) {
    // Static storage lets the poster lambda use it without a capture; it outlives the test, hence
    // the clear.
    static std::vector<std::tuple<uint32_t, uint64_t, uint64_t>> posted;
    posted.clear();
    post_quit_message();  // nothing installed: nothing posted, no crash
    window_message_poster = [](uint32_t m, uint64_t w, uint64_t l) { posted.emplace_back(m, w, l); };
    post_quit_message();
    window_message_poster = nullptr;
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], std::make_tuple(18u, uint64_t(0), uint64_t(0)));
}

// The developer switch decides whether frames run on the render thread.
TEST(RenderSwitch, PassesWhetherTheFlagIsSet) {
    // The flag is stored as 0 or 1, so 7 reads back as 1.
    set_render_switch(7);
    EXPECT_EQ(vqd::g_render.render_thread_enabled.load(), 1u);
    set_render_switch(0);
    EXPECT_EQ(vqd::g_render.render_thread_enabled.load(), 0u);
}

// With a started device a mode change goes through the graphics layer's display-mode operation: the
// graphics context and the display information see the new back buffer; a refused mode records nothing.
class DisplayModeWithDevice : public render_test::RenderBackend {
protected:
    // Overriding hides the base tear-down, so it is called by name; the current mode is cleared
    // last for tests that expect no mode in force.
    void TearDown() override {
        clear_display_mode_requests();
        render_test::RenderBackend::TearDown();
        get_display_info().current_mode() = {};
    }
};

TEST_F(DisplayModeWithDevice, AModeChangeResizesTheBackBufferThroughTheGraphicsLayer) {
    vqd::gs_set_render_thread_enabled(0);
    const display_mode m{1024, 768, 60, 1, kWindowed, 0, 0};
    ASSERT_GE(change_display_mode(m, true, true), 0);
    ASSERT_NE(vqd::g_gs_context, nullptr);
    EXPECT_EQ(vqd::g_gs_context->back_buffer_width, 1024u);
    EXPECT_EQ(vqd::g_gs_context->back_buffer_height, 768u);
    EXPECT_EQ(vqd::g_gs_context->swap_chain.width, 1024u);
    // With a device the requested mode does become the current one, unlike the case without a
    // device.
    EXPECT_EQ(get_display_info().current_mode(), m);
    EXPECT_EQ(display_size.width, 1024.0f);
    // Half a size is refused by the swap chain: the failure comes back and the sizes stay.
    const display_mode bad{0, 600, 60, 1, kWindowed, 0, 0};
    EXPECT_LT(change_display_mode(bad, true, true), 0);
    EXPECT_EQ(vqd::g_gs_context->back_buffer_width, 1024u);
    EXPECT_EQ(get_display_info().current_mode(), m);
}

}  // namespace
