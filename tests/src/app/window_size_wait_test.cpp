// A size change waits for the render thread's frame before the back buffer and the render targets follow.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/gs/display_manager.h"
#include "engine/gs/render_frame_event.h"
#include "engine/system/engine_start.h"
#include "engine/system/event.h"
#include "platform/os/event.h"
#include "platform/window/window.h"
#include "src/app/startup.h"
#include "src/app/window_pump.h"
#include "src/scene/render_target_table.h"

namespace {
namespace window_size_wait_test {

TEST(WindowSizeWait, TheTargetsAreResizedOnceAndOnlyAfterTheRenderThreadsFrameIsDone) {
    vqd::engine_start(0x400000);
    const vqd::engine_handle saved = RenderFrameDoneEvent;
    RenderFrameDoneEvent = vqd::event_create(0);  // the render thread is still drawing its frame
    ASSERT_NE(vqd::event_lookup(RenderFrameDoneEvent), nullptr);
    g_GameReady = 1;
    get_display_info().mode_update_flag = 0;
    g_RenderTargetTable = RenderTargetTable{};

    std::thread handler([] {
        intptr_t slot = 0;
        OnWindowSize(&slot, nullptr, plat::window::kWmSize, plat::window::kSizeRestored, (720 << 16) | 1280);
    });
    // Give the handler every chance to run ahead; while the frame is not done it must not have touched the
    // targets (it blocks on the event, so this holds however long the pause is).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint32_t before = g_RenderTargetTable.resizes;
    vqd::event_lookup(RenderFrameDoneEvent)->set();
    handler.join();

    EXPECT_EQ(before, 0u);
    EXPECT_EQ(g_RenderTargetTable.resizes, 1u);

    vqd::event_destroy(RenderFrameDoneEvent);
    RenderFrameDoneEvent = saved;
    g_GameReady = 0;
    g_RenderTargetTable = RenderTargetTable{};
    vqd::engine_stop();
}

}  // namespace window_size_wait_test
}  // namespace
