/*
 * Checks the engine's window helpers against the platform window layer, where a uint64_t handle is
 * the platform window pointer cast to an integer. Each test creates a window through the engine,
 * casts the handle back and compares what the platform reports with what the engine returns. The
 * fixture resets the platform around each test, so no test relies on windows left by another.
 */
#include "engine/gs/gs_window.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/gs/gs_init.h"
#include "platform/gpu/control.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace {

using namespace vqd;
namespace win = plat::window;

class GsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        win::control().reset();
    }
    void TearDown() override {
        win::control().reset();
        // The global outlives a test, so it is zeroed here; otherwise the next test would start
        // with the handle of an earlier window.
        g_gs_dummy_window = 0;
    }
};

TEST_F(GsWindow, TheDeviceWindowIsAHiddenPlatformWindowOfItsOwnClass) {
    const uint64_t handle = gs_create_dummy_window();
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(handle, g_gs_dummy_window);
    const auto w = reinterpret_cast<win::Window>(handle);
    ASSERT_TRUE(win::is_window(w));
    EXPECT_FALSE(win::is_window_visible(w));
    EXPECT_EQ(win::get_parent(w), nullptr);  // the desktop as parent makes a top-level window
    // Exact equality also proves that no extra style bit, such as the visible one, is set.
    EXPECT_EQ(uint32_t(win::get_window_long(w, win::kGwlStyle)), kWsOverlappedWindow);
    EXPECT_EQ(uint32_t(win::get_window_long(w, win::kGwlExStyle)), kWsExNoActivate);
    EXPECT_EQ(win::get_window_long(w, win::kGwlpWndProc), reinterpret_cast<intptr_t>(&gs_dummy_window_proc));
    win::Rect outer{};
    ASSERT_TRUE(win::get_window_rect(w, &outer));
    // 64 by 64 is the outer size, frame included, whereas gs_window_create below is checked by its
    // client size.
    EXPECT_EQ(outer.right - outer.left, 64);
    EXPECT_EQ(outer.bottom - outer.top, 64);
    // A second window reuses the registered class.
    const uint64_t again = gs_create_dummy_window();
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, handle);
}

TEST_F(GsWindow, TheDeviceWindowProcedurePaintsAndAcceptsActivation) {
    const auto w = reinterpret_cast<win::Window>(gs_create_dummy_window());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(win::send_message(w, win::kWmPaint, 0, 0), 0);
    EXPECT_EQ(win::send_message(w, win::kWmNcActivate, 1, 0), 0);
    EXPECT_TRUE(win::is_window(w));
    // Everything else takes the default handling: closing destroys the window.
    win::send_message(w, win::kWmClose, 0, 0);
    EXPECT_FALSE(win::is_window(w));
}

TEST_F(GsWindow, AWindowStateIsReadFromThePlatformWindow) {
    const uint64_t handle = gs_window_create(kWsOverlappedWindow, 0, 640, 480);
    ASSERT_NE(handle, 0u);
    const auto w = reinterpret_cast<win::Window>(handle);
    // kSwpNoSize makes the two zero sizes ignored: the window moves to (100, 50) and is shown, and
    // its client area stays 640 by 480.
    win::set_window_pos(w, nullptr, 100, 50, 0, 0, win::kSwpNoSize | win::kSwpShowWindow);
    gs_window_record r;
    ASSERT_TRUE(gs_window_read(handle, &r));
    // Showing the window added the visible bit, so it is masked out before the compare.
    EXPECT_EQ(r.style & ~plat::window::kWsVisible, kWsOverlappedWindow);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.client_width, 640);
    EXPECT_EQ(r.client_height, 480);
    EXPECT_TRUE(r.visible);
    gs_rect client{};
    ASSERT_TRUE(gs_window_client_rect(handle, &client));
    EXPECT_EQ(client.right, 640);

    // Handles that name no live window are refused, never read.
    gs_window_destroy(handle);
    // Covers a destroyed window's handle, null, all bits set and an arbitrary number.
    for (uint64_t dead : std::initializer_list<uint64_t>{handle, 0, ~0ull, 0x1234}) {
        EXPECT_FALSE(gs_window_read(dead, &r)) << dead;
        EXPECT_EQ(gs_window_get(dead), nullptr) << dead;
        EXPECT_FALSE(gs_window_client_rect(dead, &client)) << dead;
    }
}

TEST_F(GsWindow, TheDesktopIsThePrimaryOutput) {
    const gs_rect d = gs_desktop_rect();
    // Differences give the size without assuming where the desktop's origin lies.
    EXPECT_EQ(d.right - d.left, 1920);
    EXPECT_EQ(d.bottom - d.top, 1080);
}

}  // namespace
