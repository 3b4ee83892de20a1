// Shared set-up of the input layer's tests: a temporary roaming folder for "input.ini", a clean window
// system with one focused game window, clean pads and store, the built-in key definitions, and a test
// clock that the tests move forward themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "engine/base/library_context.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_clock.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/keyboard_pad.h"
#include "engine/input/pad_update.h"
#include "platform/os/known_folder.h"
#include "platform/pad/control.h"
#include "platform/store/store.h"
#include "platform/window/control.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"

namespace input_test {

inline const char* const kFolders[2] = {"Orvo", "Varnel4"};
inline int64_t g_now = 0;
inline int64_t test_clock() { return g_now; }
inline plat::window::Window g_window = nullptr;
// The game window's procedure as far as input goes: device changes reach the input layer.
inline intptr_t quiet_proc(plat::window::Window w, uint32_t m, uintptr_t wp, intptr_t lp) {
    if (m == plat::window::kWmDeviceChange) {
        vqd::pad_on_device_change(wp, lp);
        return 1;
    }
    return plat::window::default_window_proc(w, m, wp, lp);
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::window::control().reset();
        plat::pad::control().reset();
        plat::store::control().reset();
        plat::os::set_known_folder_root(temp.path());
        plat::window::WindowClass cls;
        cls.proc = quiet_proc;
        cls.class_name = "INPUT_TEST_CLASS";
        plat::window::register_class(cls);
        g_window = plat::window::create_window(0, "INPUT_TEST_CLASS", "Input", plat::window::kWsPopup, 0, 0, 1280, 720,
                                               nullptr, nullptr, nullptr, nullptr);
        plat::window::control().activate(g_window);
        g_InputShellView = InputShellView{};
        g_InputShellView.main_window = [] { return static_cast<void*>(g_window); };
        g_now = 1000000000;
        vqd::input_set_clock(&test_clock);
        vqd::keydef_reset();
        vqd::library_context* c = vqd::g_library_context;
        c->input_combined_flag = 1;
        c->input_setting = 9;
        c->input_change_pending = 0;
        c->input_arrival = 0;
        c->input_last_change_time = 0;
    }
    void TearDown() override {
        vqd::input_destroy();
        vqd::input_set_clock(nullptr);
        vqd::keydef_reset();
        g_InputShellView = InputShellView{};
        plat::pad::control().reset();
        plat::store::control().reset();
        plat::window::control().reset();
        plat::os::set_known_folder_root("");
        vqd::g_library_context->input_change_pending = 0;
    }

    // The input layer as application start-up creates it.
    void Start(int32_t mode = 0) { ASSERT_GE(vqd::input_create(kFolders, 10, nullptr, g_window, mode, 1), 0); }
    // Takes and dispatches the window's waiting messages.
    static void Pump() {
        plat::window::Msg msg;
        while (plat::window::peek_message(&msg, nullptr, 0, 0, plat::window::kPmRemove)) plat::window::dispatch_message(&msg);
    }
    // One frame: the clock moves on by a frame, the window's messages are handled and the pads are read.
    static void Frame() {
        g_now += 16667;
        Pump();
        vqd::pad_update(0);
    }
    // A plugged joystick's buttons (index, down) and axes.
    static plat::pad::JoyState Joy(std::initializer_list<int> buttons, int32_t x = 0, int32_t y = 0) {
        plat::pad::JoyState s;
        for (int b : buttons) s.buttons[b] = 0x80;
        s.x = x;
        s.y = y;
        return s;
    }
    static vqd::PadState& State(int32_t i) { return vqd::pad_states()[i]; }
    static InputKeyboard& Kb() { return *g_pInputKeyboard.load(); }
    static InputDeviceStatus& Status() { return *g_pInputDeviceStatus; }

    zelk_test::TempDir temp;
};

}  // namespace input_test
