#include "engine/input/input_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/system/debug_output.h"
#include "tests/engine/input/input_fixture.h"

namespace {

using input_test::InputTest;
using Devices = InputTest;
namespace pad = plat::pad;

pad::JoystickSpec Spec(uint16_t vendor, uint16_t product, bool forceFeedback = false) {
    pad::JoystickSpec s;
    s.vendor_id = vendor;
    s.product_id = product;
    s.force_feedback = forceFeedback;
    return s;
}

int32_t SlotOfId(int32_t id) {
    for (int32_t i = vqd::kPadFirstJoystickSlot; i < vqd::kPadDeviceSlots; ++i)
        if (vqd::pad_devices().slots[i].id == id) return i;
    return -1;
}

TEST_F(Devices, EnumerationClassifiesEveryKindOfPad) {
    pad::control().plug_gamepad(0);                               // listed with "IG_": no slot
    pad::control().plug_joystick(Spec(0x28DE, 0x1102));          // the store's virtual pad: ignored
    const int known = pad::control().plug_joystick(Spec(0x054C, 0x0268));
    const int libraryPad = pad::control().plug_joystick(Spec(0x054C, 0x05C4));
    const int ff = pad::control().plug_joystick(Spec(0x1234, 0x0001, true));
    Start();
    const vqd::pad_device_table& t = vqd::pad_devices();
    EXPECT_EQ(t.gamepads_seen, 1);
    EXPECT_EQ(t.next_free_slot, 7);  // the force-feedback pad is listed twice but keeps one slot
    EXPECT_EQ(t.slots[4].id, 0);     // force feedback first
    EXPECT_EQ(t.slots[5].id, 6);
    EXPECT_EQ(t.slots[6].id, 11);    // no pad library: a library model is a joystick of its model
    EXPECT_EQ(Status().m_connectedDeviceCount, 7 + 0 + 1 - 3);
    // Axes ranged, auto-centring off and both effects made for the force-feedback pad only.
    EXPECT_EQ(pad::control().axis_range(ff, pad::kAxisRz), 10000);
    EXPECT_FALSE(pad::control().autocenter(ff));
    const pad::EffectRecord constant = pad::control().effect(ff, pad::EffectKind::constant_force);
    EXPECT_TRUE(constant.created);
    EXPECT_EQ(constant.params.direction[0], 9000);
    EXPECT_EQ(constant.params.axis_count, 2u);
    EXPECT_EQ(pad::control().effect(ff, pad::EffectKind::sine).params.period_us, 5000u);
    EXPECT_FALSE(pad::control().effect(known, pad::EffectKind::constant_force).created);
    EXPECT_EQ(pad::control().live_devices(), 3);
    (void)libraryPad;
    vqd::input_destroy();
    EXPECT_EQ(pad::control().live_devices(), 0);
    EXPECT_EQ(pad::control().live_effects(), 0);
    EXPECT_EQ(pad::control().live_interfaces(), 0);
}

// A pad of a model the pad library reads is announced on the debugger output once, as its joystick device
// is made; other pads are not.
TEST_F(Devices, APadOfALibraryModelIsAnnouncedWhenItsDeviceIsMade) {
    const uint32_t debugFlag = vqd::g_library_context->debug_flag;
    vqd::debug_set_enabled(1);
    pad::control().plug_joystick(Spec(0x054C, 0x0268));
    pad::control().plug_joystick(Spec(0x054C, 0x09CC, true));  // listed by both passes
    testing::internal::CaptureStderr();
    Start();
    const std::string out = testing::internal::GetCapturedStderr();
    vqd::debug_set_enabled(debugFlag);
    const std::string text = "[TAVRO][Input] Creating PS4 Pad Device\n";
    const size_t at = out.find(text);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(text, at + 1), std::string::npos) << out;
    EXPECT_EQ(vqd::pad_devices().next_free_slot, 6);
}

TEST_F(Devices, ThePadLibraryReadsItsPadsInsteadOfTheJoystickInterface) {
    pad::control().set_library_present("libVqdPad_dynamic.dll", true);
    const int libraryPad = pad::control().plug_joystick(Spec(0x054C, 0x05C4));
    Start();
    EXPECT_TRUE(pad::control().library_initialised());
    EXPECT_EQ(vqd::pad_devices().slots[4].id, vqd::kPadIdLibrary);
    EXPECT_EQ(vqd::pad_devices().slots[4].device, nullptr);
    EXPECT_EQ(pad::control().live_devices(), 0);
    pad::LibraryPadInput in;
    in.buttons = 0x4000;  // cross
    in.left_x = 255;
    pad::control().set_library_pad(libraryPad, in);
    Frame();
    EXPECT_EQ(State(4).held & vqd::ePadCross, vqd::ePadCross);
    EXPECT_GT(State(4).left_x, 0.9f);
    EXPECT_EQ(State(4).connected, 1);
    EXPECT_EQ(Kb().m_activeDevice, kInputDeviceLibrary);
    vqd::input_destroy();
    EXPECT_EQ(pad::control().library_open_handles(), 0);
    EXPECT_EQ(pad::control().libraries_loaded(), 0);
}

// The motion sensors and the touch pad of a pad-library pad reach its state as the library gives them, and
// its connected flag follows the library's.
TEST_F(Devices, ThePadLibrarysMotionTouchAndConnectionReachThePadState) {
    pad::control().set_library_present("libVqdPad_dynamic.dll", true);
    const int libraryPad = pad::control().plug_joystick(Spec(0x054C, 0x05C4));
    Start();
    pad::LibraryPadInput in;
    const float orientation[4] = {0.125f, -0.25f, 0.5f, 0.75f};
    const float acceleration[3] = {1.5f, -2.5f, 9.75f};
    const float angular[3] = {-0.375f, 0.625f, 3.25f};
    std::memcpy(in.orientation, orientation, sizeof orientation);
    std::memcpy(in.acceleration, acceleration, sizeof acceleration);
    std::memcpy(in.angular_velocity, angular, sizeof angular);
    for (int i = 0; i < 24; ++i) in.touch[i] = static_cast<uint8_t>(0xA0 + i);
    pad::control().set_library_pad(libraryPad, in);
    Frame();
    const vqd::PadState& s = State(4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.orientation[i], orientation[i]) << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.acceleration[i], acceleration[i]) << i;
        EXPECT_EQ(s.angular_velocity[i], angular[i]) << i;
    }
    EXPECT_EQ(s.acceleration[3], 0.0f);
    EXPECT_EQ(s.angular_velocity[3], 0.0f);
    EXPECT_EQ(std::memcmp(s.touch, in.touch, sizeof in.touch), 0);
    EXPECT_EQ(s.connected, 1);
    in.connected = false;
    pad::control().set_library_pad(libraryPad, in);
    Frame();
    EXPECT_EQ(State(4).connected, 0);
}

// The pad library opens four pads; a fifth pad of a library model stays a joystick of its known model.
TEST_F(Devices, AFifthLibraryPadIsAJoystickOfItsModel) {
    pad::control().set_library_present("libVqdPad_dynamic.dll", true);
    for (int i = 0; i < 5; ++i) pad::control().plug_joystick(Spec(0x054C, 0x05C4));
    Start();
    const vqd::pad_device_table& t = vqd::pad_devices();
    EXPECT_EQ(t.library_handle_count, vqd::kPadLibraryHandles);
    for (int32_t e = 0; e < vqd::kPadLibraryHandles; ++e) EXPECT_GE(SlotOfId(vqd::kPadIdLibrary + e), 0) << e;
    EXPECT_GE(SlotOfId(11), 0);
    EXPECT_EQ(pad::control().library_open_handles(), vqd::kPadLibraryHandles);
}

// Which pad library is loaded: mode 1 none, mode 0 the first one unless the second one's marker file is
// present, mode 3 the second one first.
TEST_F(Devices, TheModeChoosesThePadLibrary) {
    struct Case {
        int32_t mode;
        const char* present;
        bool loaded;
    };
    for (const Case c : {Case{0, "libVqdPad_dynamic.dll", true}, Case{1, "libVqdPad_dynamic.dll", false},
                         Case{0, "libVqdPad2_dynamic.dll", false}, Case{3, "libVqdPad2_dynamic.dll", true}}) {
        pad::control().reset();
        pad::control().set_library_present(c.present, true);
        Start(c.mode);
        EXPECT_EQ(pad::control().library_initialised(), c.loaded) << c.mode << " " << c.present;
        vqd::input_destroy();
    }
}

TEST_F(Devices, PadStatesAreFoundOnlyInsideTheTable) {
    Start();
    for (const int32_t i : {-1, 10}) EXPECT_EQ(vqd::pad_state_at(i), nullptr) << i;
    EXPECT_EQ(vqd::pad_state_at(0), vqd::pad_states());
    EXPECT_EQ(vqd::pad_state_at(9), vqd::pad_states() + 9);
}

TEST_F(Devices, AFailedDeviceCreationLeavesOnlyThatPadOut) {
    const int first = pad::control().plug_joystick(Spec(0x054C, 0x0268));
    pad::control().plug_joystick(Spec(0x0925, 0x8888));
    pad::control().fail_next_device_creation(first);
    Start();
    EXPECT_EQ(vqd::pad_devices().next_free_slot, 5);
    EXPECT_EQ(vqd::pad_devices().slots[4].id, 3);
    EXPECT_EQ(pad::control().live_devices(), 1);
    vqd::input_destroy();
    EXPECT_EQ(pad::control().live_devices(), 0);
}

// More pads than the table's 28 joystick slots: both enumeration passes stop at a full table, at start-up
// and when a device change enumerates again, and every device made is released at teardown.
TEST_F(Devices, MorePadsThanSlotsFillTheTableAndNoMore) {
    struct Case {
        int force_feedback, plain;
    };
    const Case kCases[] = {{29, 0}, {28, 2}, {20, 12}, {0, 31}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.force_feedback << " force-feedback pads, " << c.plain << " plain");
        for (int i = 0; i < c.force_feedback; ++i) pad::control().plug_joystick(Spec(0x1234, 0x0001, true));
        for (int i = 0; i < c.plain; ++i) pad::control().plug_joystick(Spec(0x1234, 0x0002));
        Start();
        const vqd::pad_device_table& t = vqd::pad_devices();
        const auto expectFull = [&] {
            EXPECT_EQ(t.next_free_slot, vqd::kPadDeviceSlots);
            EXPECT_NE(t.joystick, nullptr);
            EXPECT_EQ(pad::control().live_devices() - (g_pInputMouse.load()->m_device != nullptr ? 1 : 0), 28);
            EXPECT_EQ(Status().m_connectedDeviceCount, vqd::kPadDeviceSlots - 3);
            for (int32_t i = vqd::kPadFirstJoystickSlot; i < vqd::kPadDeviceSlots; ++i) {
                EXPECT_NE(t.slots[i].device, nullptr) << "slot " << i;
                EXPECT_EQ(t.slots[i].id, 0) << "slot " << i;
            }
        };
        expectFull();
        // One more pad arrives: the table is built again after a second and is full again.
        Frame();
        pad::control().plug_joystick(Spec(0x1234, 0x0003, true));
        for (int i = 0; i < 70; ++i) Frame();
        ASSERT_EQ(vqd::g_library_context->input_change_pending, 0u);
        expectFull();
        vqd::input_destroy();
        EXPECT_EQ(pad::control().live_devices(), 0);
        EXPECT_EQ(pad::control().live_effects(), 0);
        EXPECT_EQ(pad::control().live_interfaces(), 0);
        pad::control().reset();
    }
}

TEST_F(Devices, AFailedInterfaceDropsThePadStatesButKeepsTheObjects) {
    pad::control().fail_joystick_interface(true);
    EXPECT_LT(vqd::input_create(input_test::kFolders, 10, nullptr, input_test::g_window, 0, 1), 0);
    EXPECT_EQ(vqd::pad_states(), nullptr);
    EXPECT_EQ(vqd::pad_state_count(), 0u);
    EXPECT_NE(g_pInputKeyboard.load(), nullptr);
    vqd::pad_update(0);  // nothing to read, nothing breaks
    vqd::input_destroy();
    EXPECT_EQ(g_pInputKeyboard.load(), nullptr);
}

// Unplugging and plugging back the pad of a second player: lost while it is out, the same player's again
// once it is back, and re-enumeration leaves no device, effect or interface behind.
TEST_F(Devices, APadUnpluggedAndPluggedAgainKeepsItsPlayer) {
    pad::control().plug_gamepad(0);
    const int stick = pad::control().plug_joystick(Spec(0x054C, 0x0268, true));
    Start();
    Frame();
    InputKeyboard& k = Kb();
    k.m_playerPadState[0] = 1;  // gamepad user 0 (slot 0)
    k.m_playerPadState[1] = 5;  // the joystick in slot 4
    k.m_playerDeviceId[1] = vqd::pad_devices().slots[4].id;
    Status().m_twoPlayerMode = 1;
    Frame();
    EXPECT_EQ(Status().m_playerLost[1], 0);

    pad::control().unplug_joystick(stick);
    Frame();
    EXPECT_EQ(vqd::g_library_context->input_change_pending, 1u);
    EXPECT_EQ(vqd::g_library_context->input_arrival, 0u);
    for (int i = 0; i < 30; ++i) Frame();  // half a second: nothing is read
    EXPECT_EQ(vqd::g_library_context->input_change_pending, 1u);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(vqd::g_library_context->input_change_pending, 0u);
    EXPECT_EQ(Status().m_playerLost[1], 1);
    EXPECT_EQ(vqd::pad_devices().next_free_slot, 4);

    pad::control().plug_joystick(Spec(0x054C, 0x0268, true));
    for (int i = 0; i < 70; ++i) Frame();
    Frame();
    EXPECT_EQ(vqd::pad_devices().slots[4].id, 6);
    EXPECT_EQ(Status().m_playerLost[1], 0);
    EXPECT_EQ(k.m_playerPadState[1], 5);
    // The joystick and the system mouse (made when a joystick was first read).
    EXPECT_NE(g_pInputMouse.load()->m_device, nullptr);
    EXPECT_EQ(pad::control().live_devices(), 2);
    EXPECT_EQ(pad::control().live_effects(), 2);
    EXPECT_EQ(pad::control().live_interfaces(), 1);
    EXPECT_EQ(vqd::pad_devices().reference_count, 1);
    vqd::input_destroy();
    EXPECT_EQ(pad::control().live_devices(), 0);
    EXPECT_EQ(pad::control().live_effects(), 0);
    EXPECT_EQ(pad::control().live_interfaces(), 0);
}

TEST_F(Devices, OnlyHidArrivalsAndRemovalsMarkAChange) {
    Start();
    plat::window::DeviceInterfaceBroadcast other;
    other.class_guid.data1 = 0x12345678;
    vqd::pad_on_device_change(plat::window::kDbtDeviceArrival, reinterpret_cast<intptr_t>(&other));
    vqd::pad_on_device_change(0x0007, 0);
    vqd::pad_on_device_change(plat::window::kDbtDeviceArrival, 0);
    EXPECT_EQ(vqd::g_library_context->input_change_pending, 0u);
    pad::control().plug_gamepad(1);
    Pump();
    EXPECT_EQ(vqd::g_library_context->input_change_pending, 1u);
    EXPECT_EQ(vqd::g_library_context->input_arrival, 1u);
}

// Any request runs both motors at full speed, whatever its level and flag (one that turns vibration off
// too); the pulse ends at the first frame without a request once 100 ms have passed.
TEST_F(Devices, GamepadVibrationStartsOnAnyRequestAndStopsAfterItsHold) {
    pad::control().plug_gamepad(0);
    Start();
    pad::Gamepad press;
    press.buttons = pad::kPadA;
    pad::control().set_gamepad(0, press);
    Frame();
    ASSERT_EQ(Status().m_activePadState, 0);
    vqd::PadState& first = State(0);
    const uint8_t kRequests[][2] = {{90, 0xFF}, {90, 0}, {0, 0}};
    for (const auto& request : kRequests) {
        vqd::pad_vibrate(&first, request);
        EXPECT_EQ(pad::control().gamepad_vibration(0).left_speed, 0xFFFF) << int(request[0]) << "/" << int(request[1]);
        EXPECT_EQ(pad::control().gamepad_vibration(0).right_speed, 0xFFFF);
        EXPECT_EQ(first.vibrating, 1);
        input_test::g_now += 50000;
        vqd::pad_vibrate(&first, nullptr);
        EXPECT_EQ(first.vibrating, 1);  // held for at least 100 ms
        input_test::g_now += 60000;
        vqd::pad_vibrate(&first, nullptr);
        EXPECT_EQ(pad::control().gamepad_vibration(0).left_speed, 0);
        EXPECT_EQ(first.vibrating, 0);
    }
    Status().m_vibrationEnabled = 0;
    vqd::pad_vibrate(&first, kRequests[0]);
    EXPECT_EQ(first.vibrating, 0);
}

// In two-player play each player's state vibrates that player's own pad, whoever pressed last.
TEST_F(Devices, TwoPlayerVibrationReachesThePlayersOwnPad) {
    pad::control().plug_gamepad(0);
    pad::control().plug_gamepad(1);
    Start();
    Frame();
    Kb().m_playerPadState[0] = 1;
    Kb().m_playerPadState[1] = 2;
    Status().m_twoPlayerMode = 1;
    pad::Gamepad press;
    press.buttons = pad::kPadB;
    pad::control().set_gamepad(0, press);
    Frame();
    ASSERT_EQ(Status().m_activePadState, 1);  // player 1 pressed last
    ASSERT_EQ(State(8).device_index, 1) << State(2).device_index;
    ASSERT_EQ(vqd::pad_devices().slots[1].id, 1001);
    const uint8_t on[2] = {200, 0xFF};
    vqd::pad_vibrate(&State(8), on);
    EXPECT_EQ(pad::control().gamepad_vibration(1).left_speed, 0xFFFF);
    EXPECT_EQ(pad::control().gamepad_vibration_calls(0), 0u);
}

TEST_F(Devices, JoystickAndLibraryVibrationDriveTheirOwnOutputs) {
    pad::control().set_library_present("libVqdPad_dynamic.dll", true);
    const int ff = pad::control().plug_joystick(Spec(0x1234, 0x0001, true));
    const int libraryPad = pad::control().plug_joystick(Spec(0x054C, 0x09CC));
    Start();
    Frame();
    const int32_t ffSlot = SlotOfId(0), libSlot = SlotOfId(vqd::kPadIdLibrary);
    ASSERT_GE(ffSlot, 4);
    ASSERT_GE(libSlot, 4);
    const uint8_t on[2] = {77, 0xFF};
    // No pad has shown input yet: there is nothing to vibrate.
    ASSERT_EQ(Status().m_activePadState, -1);
    vqd::pad_vibrate(&State(ffSlot), on);
    EXPECT_FALSE(pad::control().effect(ff, pad::EffectKind::constant_force).running);
    EXPECT_EQ(State(ffSlot).vibrating, 0);
    // One player: whichever state asks, the pad that showed input last vibrates.
    pad::control().set_joystick(ff, Joy({0}));
    Frame();
    ASSERT_EQ(Status().m_activePadState, ffSlot);
    vqd::pad_vibrate(&State(0), on);
    EXPECT_TRUE(pad::control().effect(ff, pad::EffectKind::constant_force).running);
    vqd::pad_vibrate(&State(0), nullptr);
    EXPECT_FALSE(pad::control().effect(ff, pad::EffectKind::constant_force).running);
    pad::control().set_joystick(ff, Joy({}));
    pad::LibraryPadInput press;
    press.buttons = 0x4000;
    pad::control().set_library_pad(libraryPad, press);
    Frame();
    ASSERT_EQ(Status().m_activePadState, libSlot);
    vqd::pad_vibrate(&State(ffSlot), on);
    EXPECT_FALSE(pad::control().effect(ff, pad::EffectKind::constant_force).running);
    EXPECT_EQ(pad::control().library_vibration(libraryPad).level, 77);
    EXPECT_EQ(pad::control().library_vibration(libraryPad).flag, 0xFF);
    input_test::g_now += 100000;
    vqd::pad_vibrate(&State(ffSlot), nullptr);
    EXPECT_EQ(pad::control().library_vibration(libraryPad).level, 0);
}

TEST_F(Devices, StatusSensitivitiesAreClampedAndKeptInTheFile) {
    Start();
    EXPECT_EQ(Status().m_controllerSensitivity, 50);
    Status().SetControllerSensitivity(130);
    EXPECT_EQ(Status().m_controllerSensitivity, 100);
    EXPECT_EQ(g_pInputBindingConfig->GetControllerSensitivity(), 100);
    Status().SetMouseSensitivity(-3);
    EXPECT_EQ(g_pInputBindingConfig->GetMouseSensitivity(), 0);
    EXPECT_EQ(Status().CheckFocus(), 1);
    plat::window::control().activate_other_program();
    EXPECT_EQ(Status().CheckFocus(), 0);
}

}  // namespace
