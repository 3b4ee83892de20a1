#include "engine/input/pad_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/engine/input/input_fixture.h"

namespace {

using input_test::InputTest;
using PadUpdate = InputTest;
namespace pad = plat::pad;

pad::JoystickSpec JoySpec(uint16_t vendor, uint16_t product) {
    pad::JoystickSpec s;
    s.vendor_id = vendor;
    s.product_id = product;
    return s;
}

pad::Gamepad Pad(uint16_t buttons, int16_t lx = 0, int16_t ly = 0, uint8_t rt = 0) {
    pad::Gamepad g;
    g.buttons = buttons;
    g.left_x = lx;
    g.left_y = ly;
    g.right_trigger = rt;
    return g;
}

pad::Gamepad RightStick(int16_t ry) {
    pad::Gamepad g;
    g.right_y = ry;
    return g;
}

constexpr uint32_t kCombinedUp = 1u << 24, kCombinedDown = 1u << 25, kPadStickUp = 1u << 28;

TEST_F(PadUpdate, TheSameButtonOnTwoPadsGivesOneBitInTheFirstState) {
    pad::control().plug_gamepad(0);
    const int stick = pad::control().plug_joystick(JoySpec(0x1234, 0x0001));
    Start();
    pad::control().set_gamepad(0, Pad(pad::kPadA));
    pad::control().set_joystick(stick, Joy({0}));
    Frame();
    EXPECT_EQ(State(0).held & 0xFFFF, vqd::ePadCross);
    EXPECT_EQ(State(4).held & 0xFFFF, vqd::ePadCross);
    EXPECT_EQ(State(0).pressed & vqd::ePadCross, vqd::ePadCross);
    EXPECT_EQ(Status().m_morePadsActive, 1);
    Frame();
    EXPECT_EQ(State(0).pressed, 0u);
    pad::control().set_gamepad(0, Pad(0));
    pad::control().set_joystick(stick, Joy({}));
    Frame();
    EXPECT_EQ(State(0).released & vqd::ePadCross, vqd::ePadCross);
}

// The left stick's response curve applies each time a state is finished: once for a pad in slot 0, whose
// state is the merged one, and twice for a pad in another slot (its own state, then the merged state or,
// with two players, the player's copy).
TEST_F(PadUpdate, TheLeftStickIsCurvedOnceFromSlotZeroAndTwiceFromTheOthers) {
    pad::control().plug_gamepad(0);
    const int stick = pad::control().plug_joystick(JoySpec(0x1234, 0x0001));
    Start();
    // 0.35 after the dead zone: r = 0.24 + 0.35 / 1.3157895.
    const float r = 0.24f + 0.35f / 1.3157895f;
    pad::control().set_gamepad(0, Pad(0, static_cast<int16_t>(std::lround(r * 32767))));
    Frame();
    EXPECT_NEAR(State(0).left_x, 0.5f, 2e-3f);
    pad::control().set_gamepad(0, Pad(0));
    pad::control().set_joystick(stick, Joy({}, static_cast<int32_t>(std::lround(r * 10000))));
    Frame();
    EXPECT_NEAR(State(4).left_x, 0.5f, 2e-3f);
    EXPECT_NEAR(State(0).left_x, 0.5f / 0.7f, 3e-3f);
    // Two players: the joystick in slot 4 feeds state 5, which player 2 holds; its copy is state 8.
    Kb().m_playerPadState[1] = 5;
    Status().m_twoPlayerMode = 1;
    Frame();
    EXPECT_NEAR(State(5).left_x, 0.5f, 2e-3f);
    EXPECT_NEAR(State(8).left_x, 0.5f / 0.7f, 3e-3f);
}

TEST_F(PadUpdate, GamepadSticksTriggersAndDirectionBits) {
    pad::control().plug_gamepad(0);
    Start();
    struct Case {
        pad::Gamepad in;
        uint32_t want_set, want_clear;
    };
    const Case kCases[] = {
        {Pad(0, 6553), 0, 0xFFFFFFFFu},                                       // 20%: inside the dead zone
        {Pad(0, 0, 32767), (1u << 16) | kCombinedUp | kPadStickUp, kCombinedDown},  // pushed up
        {Pad(pad::kPadDpadUp, 0, -32767), vqd::ePadUp | (1u << 17), kCombinedUp | kCombinedDown},
        {Pad(0, 0, 0, 48), 0, vqd::ePadR2},  // a trigger counts from above 48
        {Pad(0, 0, 0, 49), vqd::ePadR2, 0},
        {RightStick(32767), (1u << 20) | kCombinedUp, kPadStickUp},  // the right stick joins bits 24-27 only
        {Pad(0, 0, 0, 200), vqd::ePadR2, 0},
    };
    for (const Case& c : kCases) {
        pad::control().set_gamepad(0, c.in);
        Frame();
        const vqd::PadState& s = State(0);
        EXPECT_EQ(s.held & c.want_set, c.want_set) << std::hex << s.held;
        EXPECT_EQ(s.held & c.want_clear, 0u) << std::hex << s.held;
    }
    EXPECT_EQ(State(0).pressure[5], 128);  // a held R2 reads half pressure
    pad::control().set_gamepad(0, Pad(0, 32767));
    Frame();
    EXPECT_FLOAT_EQ(State(0).left_x, 1.0f);
    pad::control().set_gamepad(0, Pad(0, 0, 32767));
    Frame();
    EXPECT_LT(State(0).left_y, -0.99f);  // y grows downwards
    EXPECT_EQ(Kb().m_activeDevice, kInputDeviceGamepad);
    EXPECT_EQ(Status().m_morePadsActive, 0);  // one pad
}

// A gamepad in use makes its kind the active device: the store's input type of the controller on its index
// names the kind, a gamepad otherwise.
TEST_F(PadUpdate, TheStoresInputTypeNamesTheGamepadsKind) {
    ASSERT_TRUE(plat::store::init());
    ASSERT_TRUE(plat::store::controller()->init());
    pad::control().plug_gamepad(0);
    Start();
    struct Case {
        int type;
        int32_t kind;
    };
    for (const Case c : {Case{4, kInputDeviceJoystick}, Case{5, kInputDeviceLibrary}, Case{10, kInputDeviceStoreTyped},
                         Case{7, kInputDeviceGamepad}}) {
        plat::store::control().connect_controller(0, 77, c.type);
        Kb().SetActiveDevice(kInputDeviceKeyboardMouse);
        pad::control().set_gamepad(0, Pad(pad::kPadA));
        Frame();
        EXPECT_EQ(Kb().m_activeDevice, c.kind) << c.type;
        pad::control().set_gamepad(0, Pad(0));
        Frame();
    }
    plat::store::shutdown();
}

TEST_F(PadUpdate, UpOnOnePadAndDownOnAnotherShowBothInTheFirstState) {
    const int first = pad::control().plug_joystick(JoySpec(0x1234, 0x0001));
    const int second = pad::control().plug_joystick(JoySpec(0x1234, 0x0002));
    Start();
    pad::control().set_joystick(first, Joy({13}));   // model 0: button 13 is UP
    pad::control().set_joystick(second, Joy({14}));  // and 14 DOWN
    Frame();
    EXPECT_EQ(State(4).held & (kCombinedUp | kCombinedDown), kCombinedUp);
    EXPECT_EQ(State(5).held & (kCombinedUp | kCombinedDown), kCombinedDown);
    EXPECT_EQ(State(0).held & (kCombinedUp | kCombinedDown), kCombinedUp | kCombinedDown);
}

TEST_F(PadUpdate, JoystickModelsMapButtonsHatsAndTriggers) {
    const int hat = pad::control().plug_joystick(JoySpec(0x0483, 0x0002));    // model 8: the hat drives the pad
    const int xbox = pad::control().plug_joystick(JoySpec(0x045E, 0x02D1));   // model 13: triggers on Z
    Start();
    pad::JoyState h = Joy({1});
    h.pov[0] = 13500;
    pad::control().set_joystick(hat, h);
    pad::JoyState x = Joy({});
    x.z = -8000;  // R2
    pad::control().set_joystick(xbox, x);
    Frame();
    const vqd::PadState& a = State(4);
    EXPECT_EQ(a.held & (vqd::ePadDown | vqd::ePadRight | vqd::ePadCircle), vqd::ePadDown | vqd::ePadRight | vqd::ePadCircle);
    EXPECT_EQ(a.pressure[13], 255);
    EXPECT_EQ(a.pressure[15], 255);
    EXPECT_EQ(a.connected, 1);
    EXPECT_EQ(State(5).held & vqd::ePadR2, vqd::ePadR2);
    EXPECT_EQ(Kb().m_activeDevice, kInputDeviceJoystick);
}

// A hat's eight positions set their direction bits, each at full pressure; any other value sets none.
TEST_F(PadUpdate, EachHatPositionSetsItsDirections) {
    const int hat = pad::control().plug_joystick(JoySpec(0x0483, 0x0002));  // model 8: the hat drives the pad
    Start();
    constexpr uint32_t kDirections = vqd::ePadUp | vqd::ePadDown | vqd::ePadLeft | vqd::ePadRight;
    struct Case {
        uint32_t pov;
        uint32_t bits;
    };
    const Case kCases[] = {
        {0, vqd::ePadUp},
        {4500, vqd::ePadUp | vqd::ePadRight},
        {9000, vqd::ePadRight},
        {13500, vqd::ePadDown | vqd::ePadRight},
        {18000, vqd::ePadDown},
        {22500, vqd::ePadDown | vqd::ePadLeft},
        {27000, vqd::ePadLeft},
        {31500, vqd::ePadUp | vqd::ePadLeft},
        {4501, 0},
        {0xFFFFFFFFu, 0},  // centred
    };
    for (const Case& c : kCases) {
        pad::JoyState h = Joy({});
        h.pov[0] = c.pov;
        pad::control().set_joystick(hat, h);
        Frame();
        const vqd::PadState& s = State(4);
        EXPECT_EQ(s.held & kDirections, c.bits) << c.pov;
        for (int32_t bit = 12; bit < 16; ++bit)
            EXPECT_EQ(s.pressure[bit], (c.bits & (1u << bit)) != 0 ? 255 : 0) << c.pov << " bit " << bit;
    }
}

// A model that reads its triggers from Rx and Ry: L2 from Rx and R2 from Ry, each on its own.
TEST_F(PadUpdate, TriggersOnRxAndRyReadEachTheirOwnAxis) {
    const int stick = pad::control().plug_joystick(JoySpec(0x054C, 0x05C4));  // no pad library: model 11
    Start();
    ASSERT_EQ(vqd::pad_devices().slots[4].id, 11);
    struct Case {
        int32_t rx, ry;
        uint32_t held;
    };
    for (const Case c : {Case{-10000, 10000, vqd::ePadR2}, Case{10000, -10000, vqd::ePadL2},
                         Case{-10000, -10000, 0u}}) {
        pad::JoyState j = Joy({});
        j.rx = c.rx;
        j.ry = c.ry;
        pad::control().set_joystick(stick, j);
        Frame();
        EXPECT_EQ(State(4).held & (vqd::ePadL2 | vqd::ePadR2), c.held) << c.rx << " " << c.ry;
    }
}

// The last of the known joystick models has no button map of its own and reads like an unknown joystick.
TEST_F(PadUpdate, TheLastKnownJoystickModelReadsLikeAnUnknownOne) {
    const int stick = pad::control().plug_joystick(JoySpec(0x045E, 0x02A1));
    Start();
    ASSERT_EQ(vqd::pad_devices().slots[4].id, 14);
    pad::control().set_joystick(stick, Joy({4, 9}));  // model 0: button 4 is L1, button 9 START
    Frame();
    EXPECT_EQ(State(4).held & 0xFFFF, vqd::ePadL1 | vqd::ePadStart);
}

// The engine's hold counters: while held they grow by the step and are at least 1; once released they keep
// a negative sum and are 0 otherwise.
TEST_F(PadUpdate, HoldCountersFollowTheStep) {
    vqd::PadState s{};
    struct Step {
        uint32_t held;
        int32_t step;
        int32_t count;
    };
    const Step kSteps[] = {{1, 0, 1}, {1, 0, 1}, {1, 2, 3}, {0, 0, 0}, {0, -2, -2}, {0, 1, -1}, {1, -5, 1}};
    for (const Step& st : kSteps) {
        s.previous = s.held;
        s.held = st.held;
        vqd::pad_finish_state(&s, st.step);
        EXPECT_EQ(s.hold_count[0], st.count) << st.held << " " << st.step;
    }
}

// Which joystick axes drive the right stick depends on the model: Z and Rz for the models of flag 1, Rx and Ry
// for flag 8, and Rz then Z for an unknown joystick. A swapped pair would turn a pad's camera sideways.
TEST_F(PadUpdate, TheRightStickReadsTheAxesOfTheModel) {
    struct Case {
        pad::JoystickSpec spec;
        const char* model;
        char x_axis, y_axis;  // 'z', 'Z' (Rz), 'x' (Rx), 'y' (Ry)
    };
    const Case kCases[] = {
        {JoySpec(0x1241, 0x5004), "model 1", 'z', 'Z'},
        {JoySpec(0x045E, 0x02D1), "model 13", 'x', 'y'},
        {JoySpec(0x1234, 0x0001), "unknown", 'Z', 'z'},
    };
    int sticks[3];
    for (int i = 0; i < 3; ++i) sticks[i] = pad::control().plug_joystick(kCases[i].spec);
    Start();
    pad::JoyState j = Joy({});
    j.z = 9000;
    j.rz = -7000;
    j.rx = 5000;
    j.ry = -8000;
    const auto axis = [&](char a) {
        switch (a) {
        case 'z': return j.z / 10000.0f;
        case 'Z': return j.rz / 10000.0f;
        case 'x': return j.rx / 10000.0f;
        default: return j.ry / 10000.0f;
        }
    };
    for (int i = 0; i < 3; ++i) pad::control().set_joystick(sticks[i], j);
    Frame();
    for (int i = 0; i < 3; ++i) {
        const Case& c = kCases[i];
        float x = axis(c.x_axis), y = axis(c.y_axis);
        vqd::pad_dead_zone(&x, &y);
        EXPECT_NEAR(State(4 + i).right_x, x, 1e-4f) << c.model;
        EXPECT_NEAR(State(4 + i).right_y, y, 1e-4f) << c.model;
    }
}

TEST_F(PadUpdate, ARemappedButtonWithoutAStandardButtonSetsNoBit) {
    const int stick = pad::control().plug_joystick(JoySpec(0x1234, 0x0001));
    Start();
    // Combat binds the bottom face button to Battle_Dodge; the player moves Dodge to the right stick's push.
    std::unique_ptr<BindingTable> t(g_pInputBindingConfig->CopyActiveTable());
    for (InputBinding& b : t->entries[1].bindings)
        if (b.action == 46) b.pad = 24;
    g_pInputBindingConfig->SaveBindings(*t);
    Kb().SetContext(1);
    pad::control().set_joystick(stick, Joy({0}));
    Frame();
    EXPECT_EQ(State(4).held & 0xFFFF, 0u);
    EXPECT_EQ(Kb().m_lastPadButton, 255);
}

// Keys held when the input layer goes leave nothing behind: the next layer remaps its pads' buttons.
TEST_F(PadUpdate, ANewInputLayerTakesNoKeyboardPadInputFromTheOneBefore) {
    Start();
    plat::window::control().key_down('W');
    Frame();
    ASSERT_TRUE(vqd::keyboard_pad_activity());
    vqd::input_destroy();
    plat::window::control().key_up('W');
    const int stick = pad::control().plug_joystick(JoySpec(0x1234, 0x0001));
    Start();
    std::unique_ptr<BindingTable> t(g_pInputBindingConfig->CopyActiveTable());
    for (InputBinding& b : t->entries[1].bindings)
        if (b.action == 46) b.pad = 24;
    g_pInputBindingConfig->SaveBindings(*t);
    Kb().SetContext(1);
    pad::control().set_joystick(stick, Joy({0}));
    Frame();
    EXPECT_EQ(State(4).held & 0xFFFF, 0u);
}

TEST_F(PadUpdate, AnAssignmentTakesTheFirstPadPressedThatNoPlayerHas) {
    pad::control().plug_joystick(JoySpec(0x1234, 0x0001));
    const int second = pad::control().plug_joystick(JoySpec(0x0925, 0x8888));  // a known model: id 3
    Start();
    ASSERT_EQ(vqd::pad_devices().slots[5].id, 3);
    Frame();
    Kb().BeginPadAssign(0);
    pad::control().set_joystick(second, Joy({2}));  // the pad of state 5
    Frame();
    EXPECT_EQ(Kb().m_playerPadState[0], 6);
    EXPECT_EQ(Kb().m_playerDeviceId[0], vqd::pad_devices().slots[5].id);
    EXPECT_EQ(Kb().m_padAssignRunning, 0);
    // The same pad for the second player: the loop ends without assigning it.
    Kb().BeginPadAssign(1);
    Frame();
    EXPECT_EQ(Kb().m_playerPadState[1], -1);
    EXPECT_EQ(Kb().m_padAssignRunning, 1);
}

// Two players: state 9 comes from slot 9, state 8 is never read, the mouse's click goes to the first
// player only.
TEST_F(PadUpdate, TwoPlayerStatesComeFromTheirOwnSlots) {
    int ids[6];
    for (int i = 0; i < 6; ++i) ids[i] = pad::control().plug_joystick(JoySpec(0x1234, static_cast<uint16_t>(0x10 + i)));
    Start();
    ASSERT_EQ(vqd::pad_devices().next_free_slot, 10);
    Kb().m_playerPadState[0] = 9;
    Kb().m_playerPadState[1] = 5;
    Status().m_twoPlayerMode = 1;
    pad::control().set_joystick(ids[5], Joy({3}));  // slot 9: triangle
    pad::control().set_joystick(ids[3], Joy({1}));  // slot 7: nobody's
    Status().m_injectedButtons = static_cast<int32_t>(vqd::ePadCross);
    Frame();
    EXPECT_EQ(State(9).device_index, 9);
    EXPECT_EQ(State(0).held & 0xFFFF, vqd::ePadTriangle | vqd::ePadCross);
    EXPECT_EQ(State(8).held & 0xFFFF, 0u);
    EXPECT_EQ(State(8).device_index, 4);
    EXPECT_EQ(Status().m_injectedButtons, -1);
    EXPECT_EQ(Status().m_activePadState, 9);
    Frame();  // still held: the player's copy is no new press
    EXPECT_EQ(State(0).held & vqd::ePadTriangle, vqd::ePadTriangle);
    EXPECT_EQ(State(0).pressed & vqd::ePadTriangle, 0u);
}

// Two players: a state that serves neither player still takes its two-player device slot (the one before
// its own number) and is not read; after a one-player frame every state held its own number.
TEST_F(PadUpdate, TwoPlayerStatesOfNoPlayerTakeTheirTwoPlayerSlots) {
    pad::control().plug_gamepad(0);
    const int first = pad::control().plug_joystick(JoySpec(0x1234, 0x0001));
    const int nobodys = pad::control().plug_joystick(JoySpec(0x1234, 0x0002));
    Start();
    Frame();
    for (int32_t i = 0; i < vqd::kPadStateCount; ++i) ASSERT_EQ(State(i).device_index, i);
    Kb().m_playerPadState[0] = 5;  // the joystick in slot 4
    Kb().m_playerPadState[1] = 9;  // the keyboard
    Status().m_twoPlayerMode = 1;
    pad::control().set_joystick(first, Joy({0}));
    pad::control().set_joystick(nobodys, Joy({1}));  // slot 5: state 6, nobody's
    Frame();
    for (int32_t i : {1, 2, 3, 4, 6, 7}) EXPECT_EQ(State(i).device_index, i - 1) << "state " << i;
    EXPECT_EQ(State(5).device_index, 4);
    EXPECT_EQ(State(9).device_index, 9);
    EXPECT_EQ(State(0).held & 0xFFFF, vqd::ePadCross);
    EXPECT_EQ(State(6).held, 0u);  // not read
}

TEST_F(PadUpdate, AWindowWithoutFocusEndsTheUpdateAndKeepsTheRest) {
    pad::control().plug_gamepad(0);
    const int stick = pad::control().plug_joystick(JoySpec(0x1234, 0x0001));
    Start();
    pad::control().set_joystick(stick, Joy({0}));
    Frame();
    ASSERT_EQ(State(4).held & vqd::ePadCross, vqd::ePadCross);
    plat::window::control().activate_other_program();
    pad::control().set_joystick(stick, Joy({}));
    Frame();
    EXPECT_EQ(State(4).held & vqd::ePadCross, vqd::ePadCross);  // not read again
    EXPECT_EQ(State(0).held, 0u);
}

TEST_F(PadUpdate, AnUnpluggedActivePadIsReportedLostAfterASecond) {
    pad::control().plug_gamepad(0);
    Start();
    pad::control().set_gamepad(0, Pad(pad::kPadA));
    Frame();
    ASSERT_EQ(Status().m_activePadState, 0);
    pad::control().unplug_gamepad(0);
    Frame();
    EXPECT_EQ(Status().m_activePadLost, 0);
    for (int i = 0; i < 61; ++i) Frame();
    EXPECT_EQ(Status().m_activePadLost, 1);
    EXPECT_EQ(Status().m_lostPadState, 0);
    EXPECT_EQ(Status().m_activePadState, -1);
    EXPECT_EQ(vqd::g_library_context->input_change_pending, 0u);
}

// With the keyboard as the active pad, a device change counts the keyboards and mice again: fewer than
// at the last enumeration mark the keyboard lost; either way no pad state is active afterwards.
TEST_F(PadUpdate, ADeviceChangeWithTheKeyboardActiveCountsKeyboardsAndMice) {
    namespace pw = plat::window;
    struct Case {
        const char* change;
        bool remove_keyboard, remove_mouse, add_keyboard;
        uint8_t lost;
    };
    const Case kCases[] = {
        {"keyboard unplugged", true, false, false, 1},
        {"mouse unplugged", false, true, false, 1},
        {"another keyboard plugged", false, false, true, 0},
        {"a pad's notification only", false, false, false, 0},
    };
    pw::ClassGuid hid;
    hid.data1 = pad::kHidClassData1;
    hid.data2 = 0xF16F;
    hid.data3 = 0x11CF;
    const uint8_t tail[8] = {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30};
    std::memcpy(hid.data4, tail, 8);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.change);
        const pw::RawDevice keyboard = pw::control().add_raw_device(pw::kRimTypeKeyboard, u"HID#KBD", 0x046D, 1);
        const pw::RawDevice mouse = pw::control().add_raw_device(pw::kRimTypeMouse, u"HID#MOU", 0x046D, 2);
        Start();
        Kb().SetContext(6);
        pw::control().key_down(pw::kVkTab);
        Frame();
        ASSERT_EQ(Status().m_activePadState, 9);
        pw::control().key_up(pw::kVkTab);
        Frame();
        if (c.remove_keyboard) pw::control().remove_raw_device(keyboard);
        if (c.remove_mouse) pw::control().remove_raw_device(mouse);
        const pw::RawDevice added =
            c.add_keyboard ? pw::control().add_raw_device(pw::kRimTypeKeyboard, u"HID#KBD2", 0x046D, 3) : nullptr;
        ASSERT_EQ(pw::control().device_change(!c.remove_keyboard && !c.remove_mouse, hid, u"HID#X"), 1);
        for (int i = 0; i < 70 && vqd::g_library_context->input_change_pending != 0; ++i) Frame();
        ASSERT_EQ(vqd::g_library_context->input_change_pending, 0u);
        EXPECT_EQ(Status().m_keyboardLost, c.lost);
        EXPECT_EQ(Status().m_activePadState, -1);
        EXPECT_EQ(Status().m_activePadLost, 0);
        vqd::input_destroy();
        if (!c.remove_keyboard) pw::control().remove_raw_device(keyboard);
        if (!c.remove_mouse) pw::control().remove_raw_device(mouse);
        if (added != nullptr) pw::control().remove_raw_device(added);
    }
}

TEST_F(PadUpdate, ReadingSuspendedReadsNothing) {
    pad::control().plug_gamepad(0);
    Start();
    vqd::pad_set_read_suspended(1);
    pad::control().set_gamepad(0, Pad(pad::kPadA));
    Frame();
    EXPECT_EQ(State(0).held, 0u);
    vqd::pad_set_read_suspended(0);
    Frame();
    EXPECT_EQ(State(0).held & vqd::ePadCross, vqd::ePadCross);
}

}  // namespace
