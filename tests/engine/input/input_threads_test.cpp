#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/engine/input/input_fixture.h"

namespace {

using input_test::InputTest;
using InputThreads = InputTest;

// The window's thread reports device changes, the application's activation and layout changes and asks
// whether the cursor is usable while the main thread reads the mouse and the pads frame after frame.
TEST_F(InputThreads, TheWindowThreadsFlagsMeetThePadUpdate) {
    plat::pad::control().plug_gamepad(0);
    Start();
    plat::window::DeviceInterfaceBroadcast hid;
    hid.class_guid = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
    std::atomic<bool> stop{false};
    std::atomic<int> usable{0};
    std::thread window([&] {
        for (int i = 0; !stop.load(); ++i) {
            vqd::pad_on_device_change(i % 2 == 0 ? plat::window::kDbtDeviceArrival : plat::window::kDbtDeviceRemoveComplete,
                                      reinterpret_cast<intptr_t>(&hid));
            vqd::input_set_keyboard_pad(i % 3 != 0);
            Kb().SetLayout(i % 2 == 0 ? 0x04070407 : 0x040C040C);
            if (g_pInputMouse.load()->IsCursorUsable()) usable.fetch_add(1);
        }
    });
    plat::pad::Gamepad press;
    press.buttons = plat::pad::kPadA;
    plat::pad::control().set_gamepad(0, press);
    for (int frame = 0; frame < 3000; ++frame) {
        input_test::g_now += 16667;
        g_pInputMouse.load()->Update();
        vqd::pad_update(0);
        (void)Kb().SubstituteKey('Z');
        (void)vqd::keyboard_pad_enabled();
    }
    stop.store(true);
    window.join();
    vqd::input_set_keyboard_pad(1);
    // The changes were taken: after the last one has settled a normal update reads the pad again.
    for (int frame = 0; frame < 130; ++frame) Frame();
    EXPECT_EQ(vqd::g_library_context->input_change_pending, 0u);
    EXPECT_EQ(State(0).held & vqd::ePadCross, vqd::ePadCross);
}

}  // namespace
