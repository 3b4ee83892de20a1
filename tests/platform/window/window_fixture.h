// Shared set-up of the window-system tests: a clean window system and display profile, and a window
// procedure that records what it receives and leaves the rest to the default procedure.
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/os/message_box.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace window_test {

// One call of the window procedure with its raw parameters, so a test can check order and contents
// after the fact.
struct Received {
    plat::window::Window window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

// Guards the list because a procedure runs on the thread that owns the window, while the test may
// read from another.
inline std::mutex g_mutex;
inline std::vector<Received> g_received;
// The minimum tracking size the recording procedure answers (0: leave the system's).
inline int32_t g_min_track_x = 0, g_min_track_y = 0;

inline intptr_t recording_proc(plat::window::Window w, uint32_t m, uintptr_t wp, intptr_t lp) {
    {
        // The lock ends before the default procedure runs: that may send further messages (a close
        // leads to a destroy), which re-enter this function on the same thread and would deadlock
        // on a held non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_received.push_back({w, m, wp, lp});
    }
    if (m == plat::window::kWmGetMinMaxInfo && g_min_track_x > 0) {
        auto* info = reinterpret_cast<plat::window::MinMaxInfo*>(lp);
        info->min_track_size = {g_min_track_x, g_min_track_y};
        return 0;
    }
    return plat::window::default_window_proc(w, m, wp, lp);
}

// Returns a copy, so a caller can walk it unlocked while a pump thread goes on recording.
inline std::vector<Received> received() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_received;
}

inline std::vector<uint32_t> messages() {
    std::vector<uint32_t> out;
    for (const Received& r : received()) out.push_back(r.message);
    return out;
}

inline void clear_received() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_received.clear();
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset must come before the registration below, since registering a name twice
        // returns 0 and would fail the assertion in the next test.
        plat::window::control().reset();
        plat::gpu::control().reset();
        plat::os::message_box_control().clear();
        clear_received();
        g_min_track_x = g_min_track_y = 0;
        plat::window::WindowClass cls;
        cls.style = 0x100B;
        cls.proc = recording_proc;
        cls.class_name = "TEST_CLASS";
        ASSERT_NE(plat::window::register_class(cls), 0);
    }
    void TearDown() override { plat::window::control().reset(); }

    plat::window::Window make_window(uint32_t style = plat::window::kWsOverlappedWindow, int32_t w = 1920,
                                     int32_t h = 1080) {
        return plat::window::create_window(0, "TEST_CLASS", "Test", style, plat::window::kCwUseDefault,
                                           plat::window::kCwUseDefault, w, h, nullptr, nullptr, nullptr, nullptr);
    }

    // Takes and dispatches every message already waiting; returns how many.
    int pump() {
        int n = 0;
        plat::window::Msg msg;
        while (plat::window::peek_message(&msg, nullptr, 0, 0, plat::window::kPmRemove)) {
            // The quit is already removed here, is not dispatched and is not counted; a later
            // retrieval will not see it again.
            if (msg.message == plat::window::kWmQuit) break;
            plat::window::translate_message(&msg);
            plat::window::dispatch_message(&msg);
            ++n;
        }
        return n;
    }
};

}  // namespace window_test
