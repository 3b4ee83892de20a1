#include "platform/pad/pad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/pad/control.h"
#include "platform/window/control.h"
#include "platform/window/input.h"

namespace {

namespace pad = plat::pad;

class Pads : public ::testing::Test {
protected:
    void SetUp() override {
        plat::window::control().reset();
        pad::control().reset();
    }
    void TearDown() override {
        pad::control().reset();
        plat::window::control().reset();
    }
};

bool Collect(const pad::DeviceInstance& d, void* context) {
    static_cast<std::vector<pad::DeviceInstance>*>(context)->push_back(d);
    return true;
}

TEST_F(Pads, PluggedPadsAreListedAsJoysticksAndRawDevices) {
    pad::control().plug_gamepad(2);
    pad::JoystickSpec ff;
    ff.vendor_id = 0x054C;
    ff.product_id = 0x0268;
    ff.force_feedback = true;
    const int id = pad::control().plug_joystick(ff);
    pad::JoystickInterface* joystick = nullptr;
    ASSERT_EQ(pad::joystick_interface_create(&joystick), pad::kOk);
    std::vector<pad::DeviceInstance> all, feedback;
    joystick->enum_devices(pad::kClassGameController, &Collect, &all, pad::kEnumAttachedOnly);
    joystick->enum_devices(pad::kClassGameController, &Collect, &feedback, pad::kEnumAttachedOnly | pad::kEnumForceFeedback);
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_TRUE(all[0].product == pad::product_guid(0x045E, 0x028E));
    EXPECT_EQ(feedback[0].product.data1, 0x0268054Cu);
    EXPECT_EQ(feedback[0].product.data4[2], 'P');
    uint32_t count = 0;
    plat::window::get_raw_input_device_list(nullptr, &count);
    EXPECT_EQ(count, 2u);

    pad::Device* device = nullptr;
    ASSERT_EQ(joystick->create_device(feedback[0].instance, &device), pad::kOk);
    EXPECT_EQ(device->acquire(), pad::kInvalidParam);  // no data format yet
    ASSERT_EQ(device->set_data_format(pad::DataFormat::joystick), pad::kOk);
    ASSERT_EQ(device->acquire(), pad::kOk);
    pad::JoyState in;
    in.buttons[3] = 0x80;
    in.x = -500;
    pad::control().set_joystick(id, in);
    pad::JoyState out;
    ASSERT_EQ(device->get_state(&out, sizeof(out)), pad::kOk);
    EXPECT_EQ(out.buttons[3], 0x80);
    EXPECT_EQ(out.x, -500);
    pad::Effect* effect = nullptr;
    pad::EffectParams params;
    params.axis_count = 2;
    ASSERT_EQ(device->create_effect(pad::EffectKind::sine, params, &effect), pad::kOk);
    effect->start(1);
    EXPECT_TRUE(pad::control().effect(id, pad::EffectKind::sine).running);
    // Unplugged: reads fail, the device can no longer be acquired, the effect stops.
    pad::control().unplug_joystick(id);
    EXPECT_EQ(device->get_state(&out, sizeof(out)), pad::kInputLost);
    EXPECT_EQ(device->acquire(), pad::kUnplugged);
    EXPECT_FALSE(pad::control().effect(id, pad::EffectKind::sine).running);
    effect->release();
    device->release();
    joystick->release();
    EXPECT_EQ(pad::control().live_devices(), 0);
    EXPECT_EQ(pad::control().live_interfaces(), 0);
}

TEST_F(Pads, GamepadsReportStateAndKeepTheirVibration) {
    pad::GamepadState s;
    EXPECT_EQ(pad::gamepad_get_state(0, &s), pad::kPadNotConnected);
    pad::control().plug_gamepad(0);
    pad::Gamepad g;
    g.buttons = pad::kPadY;
    g.left_y = 1234;
    pad::control().set_gamepad(0, g);
    ASSERT_EQ(pad::gamepad_get_state(0, &s), pad::kPadSuccess);
    EXPECT_EQ(s.pad.buttons, pad::kPadY);
    EXPECT_EQ(s.pad.left_y, 1234);
    const pad::GamepadVibration v{100, 200};
    EXPECT_EQ(pad::gamepad_set_vibration(0, &v), pad::kPadSuccess);
    EXPECT_EQ(pad::control().gamepad_vibration(0).right_speed, 200);
    EXPECT_EQ(pad::gamepad_set_vibration(4, &v), pad::kPadNotConnected);
}

TEST_F(Pads, TheLibraryIsAbsentUnlessMadePresent) {
    EXPECT_EQ(pad::load_library("libVqdPad_dynamic.dll"), nullptr);
    pad::control().set_library_present("libVqdPad_dynamic.dll", true);
    pad::Library lib = pad::load_library("libVqdPad_dynamic.dll");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(pad::library_entry(lib, "Other"), nullptr);
    pad::PadLibrary* api = pad::library_entry(lib, "libVqdPad_GetInterface")();
    EXPECT_LT(api->open(1, 0, 0, 0), 0);  // not initialised
    api->initialise();
    pad::JoystickSpec ps4;
    ps4.vendor_id = 0x054C;
    ps4.product_id = 0x05C4;
    const int id = pad::control().plug_joystick(ps4);
    const int32_t h = api->open(1, 0, 0, 0);
    ASSERT_GE(h, 0);
    EXPECT_LT(api->open(2, 0, 0, 0), 0);
    uint8_t state[pad::kLibraryStateSize];
    api->read(h, state);
    EXPECT_EQ(state[4], 0x80);
    EXPECT_EQ(state[76], 1);
    const uint8_t level[2] = {9, 0xFF};
    api->set_vibration(h, level);
    EXPECT_EQ(pad::control().library_vibration(id).level, 9);
    api->shut_down();
    pad::free_library(lib);
    EXPECT_EQ(pad::control().libraries_loaded(), 0);
}

TEST_F(Pads, AScriptRunsOneFramePerCall) {
    pad::control().plug_gamepad(1);
    std::vector<pad::PadControl::Step> frames;
    for (uint16_t b : {pad::kPadA, pad::kPadB}) frames.push_back([b](pad::PadControl& c) {
        pad::Gamepad g;
        g.buttons = b;
        c.set_gamepad(1, g);
    });
    pad::control().script(frames);
    pad::GamepadState s;
    ASSERT_TRUE(pad::control().next_frame());
    pad::gamepad_get_state(1, &s);
    EXPECT_EQ(s.pad.buttons, pad::kPadA);
    ASSERT_TRUE(pad::control().next_frame());
    pad::gamepad_get_state(1, &s);
    EXPECT_EQ(s.pad.buttons, pad::kPadB);
    EXPECT_FALSE(pad::control().next_frame());
}

}  // namespace
