#include "engine/input/keyboard_pad.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/input/input_fixture.h"
#include "tests/support/input_files.h"

namespace {

using input_test::InputTest;
using KeyboardPad = InputTest;
namespace pw = plat::window;

class KeyboardPadMouse : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Start();
        pw::control().move_mouse(100, 100);
        Mouse().CreateDirectInputMouse(vqd::pad_devices().joystick);
        ASSERT_NE(Mouse().m_device, nullptr);
    }
    static InputMouse& Mouse() { return *g_pInputMouse.load(); }
    // A frame as the frame tick runs it: the mouse, then the pads.
    static void MouseFrame() {
        input_test::g_now += 16667;
        Mouse().Update();
        vqd::pad_update(0);
    }
};

TEST_F(KeyboardPad, TheDefaultsAndAFileThatMovesSelectToTab) {
    Start();
    Kb().SetContext(6);  // Massage: Options on Tab, Touchpad on Escape
    pw::control().key_down(pw::kVkTab);
    Frame();
    EXPECT_EQ(State(9).held & (vqd::ePadStart | vqd::ePadSelect), vqd::ePadStart);
    pw::control().key_up(pw::kVkTab);
    pw::control().key_down(pw::kVkEscape);
    Frame();
    EXPECT_EQ(State(9).held & (vqd::ePadStart | vqd::ePadSelect), vqd::ePadSelect);
    pw::control().key_up(pw::kVkEscape);

    const std::string path = temp.write("bin/keydef.ini", zelk_test::keydef_text({{"BUTTON_SELECT", "9"}, {"STICK_L_UP", "38"}, {"STICK_R_UP", "73"}}));
    vqd::keydef_load(path.c_str());
    EXPECT_EQ(vqd::keydefs().buttons[8], 9);
    EXPECT_EQ(vqd::keydefs().buttons[10], 9);
    EXPECT_EQ(vqd::keydefs().left_stick[0], 38);
    EXPECT_EQ(vqd::keydefs().right_stick[0], 73);
    EXPECT_EQ(vqd::keydefs().left_stick[1], 0x53);
    EXPECT_EQ(vqd::keydefs().right_stick[1], 0x62);
    EXPECT_EQ(vqd::keydefs().buttons[0], 0x4D);  // a key the file leaves out keeps its value
    EXPECT_TRUE(vqd::keyboard_pad_enabled());
    pw::control().key_down(pw::kVkTab);
    Frame();
    EXPECT_EQ(State(9).held & vqd::ePadSelect, vqd::ePadSelect);
    EXPECT_EQ(State(0).held & vqd::ePadSelect, vqd::ePadSelect);
    EXPECT_EQ(Kb().m_activeDevice, kInputDeviceKeyboardMouse);
    EXPECT_EQ(Status().m_keyboardPadActive, 1);

    vqd::keydef_load((temp.path() + "/missing.ini").c_str());
    EXPECT_EQ(vqd::keydefs().buttons[8], 9);
}

TEST_F(KeyboardPad, TheFileCanTurnTheKeyboardPadOffUntilTheWindowIsActivatedAgain) {
    Start();
    const std::string path = temp.write("keydef.ini", zelk_test::keydef_text({{"COMPOUND_KB_JS", "0"}}));
    vqd::keydef_load(path.c_str());
    EXPECT_FALSE(vqd::keyboard_pad_enabled());
    pw::control().key_down('E');
    Frame();
    EXPECT_EQ(State(9).held, 0u);
    vqd::input_set_keyboard_pad(0);
    vqd::input_set_keyboard_pad(1);
    Frame();
    EXPECT_EQ(State(9).held & vqd::ePadCross, vqd::ePadCross);
}

TEST_F(KeyboardPad, OnThePressAnyButtonScreenEveryReadableKeyIsCross) {
    Start();
    Kb().SetContext(kInputContextPressAnyButton);
    struct Case {
        uint32_t key;
        bool cross;
    };
    for (const Case c : {Case{pw::kVkEscape, true}, Case{'Q', true}, Case{pw::kVkLWin, false}, Case{pw::kVkRWin, false}}) {
        pw::control().key_down(c.key);
        Frame();
        EXPECT_EQ((State(9).held & vqd::ePadCross) != 0, c.cross) << c.key;
        pw::control().key_up(c.key);
    }
}

TEST_F(KeyboardPad, OpposedKeysAndStickDirections) {
    Start();
    pw::control().key_down('W');
    pw::control().key_down('S');
    Frame();
    EXPECT_LT(State(9).left_y, -0.99f);  // up wins
    EXPECT_EQ(State(9).held & (1u << 16), 1u << 16);
    EXPECT_EQ(State(9).held & (1u << 17), 0u);
    pw::control().key_down('D');
    Frame();
    EXPECT_NEAR(State(9).left_x, 0.7071f, 1e-3f);  // a diagonal keeps the stick's full length
    EXPECT_NEAR(State(9).left_y, -0.7071f, 1e-3f);
}

// Enter stands for Cross in the open world, the menus and context 35, unless the context binds Enter itself.
TEST_F(KeyboardPad, EnterIsCrossOnlyWhereTheContextLeavesItUnbound) {
    Start();
    struct Case {
        int32_t context;
        bool cross;
    };
    for (const Case c : {Case{0, true}, Case{kInputContextUI, true}, Case{35, true}, Case{1, false}, Case{6, false}}) {
        Kb().SetContext(c.context);
        pw::control().key_down(pw::kVkReturn);
        Frame();
        EXPECT_EQ((State(9).held & vqd::ePadCross) != 0, c.cross) << c.context;
        pw::control().key_up(pw::kVkReturn);
        Frame();
    }
    // Adventure with Triangle moved onto Enter: Enter is Triangle and no longer Cross.
    std::unique_ptr<BindingTable> t(g_pInputBindingConfig->CopyActiveTable());
    for (InputBinding& b : t->entries[0].bindings)
        if (b.action == eInputAction_Button_Triangle) b.key = pw::kVkReturn;
    g_pInputBindingConfig->SaveBindings(*t);
    Kb().SetContext(0);
    pw::control().key_down(pw::kVkReturn);
    Frame();
    EXPECT_EQ(State(9).held & (vqd::ePadCross | vqd::ePadTriangle), vqd::ePadTriangle);
}

// The emulation's activity lasts only while a key gives input: released keys hand the pads' buttons back to
// the bindings.
TEST_F(KeyboardPad, TheActivityEndsWithTheLastKeyReleased) {
    Start();
    pw::control().key_down('W');
    Frame();
    EXPECT_TRUE(vqd::keyboard_pad_activity());
    pw::control().key_up('W');
    Frame();
    EXPECT_FALSE(vqd::keyboard_pad_activity());
}

// The right stick's key definitions push the right stick their own way (context 3 keeps numeric pad 8, 4 and 6
// on the stick's up, left and right).
TEST_F(KeyboardPad, TheRightStickKeysPushTheRightStickTheirWay) {
    Start();
    Kb().SetContext(3);
    struct Case {
        uint32_t key;
        float x, y;
    };
    for (const Case c : {Case{0x68, 0, -1}, Case{0x64, -1, 0}, Case{0x66, 1, 0}}) {
        pw::control().key_down(c.key);
        Frame();
        EXPECT_NEAR(State(9).right_x, c.x, 1e-3f) << c.key;
        EXPECT_NEAR(State(9).right_y, c.y, 1e-3f) << c.key;
        pw::control().key_up(c.key);
    }
}

TEST_F(KeyboardPad, CaptureTakesTheFirstKeyAndPressesNothing) {
    Start();
    Kb().BeginCapture(1);
    pw::control().key_down('B');
    pw::control().key_down('A');
    Frame();
    EXPECT_EQ(Kb().m_capturedKey, 'A');
    EXPECT_EQ(State(9).held, 0u);
    pw::control().key_up('A');
    pw::control().key_up('B');
    Kb().EndCapture();
    pw::control().key_down(pw::kVkF5);
    Frame();
    EXPECT_EQ(Kb().m_capturedKey, 0x74);
    pw::control().key_up(pw::kVkF5);
    Frame();
    EXPECT_EQ(Kb().m_capturedKey, 300);
}

TEST_F(KeyboardPadMouse, ARightClickIsCircleInAdventureUnlessTheRightButtonIsBound) {
    plat::pad::control().mouse_button(1, true);
    MouseFrame();
    EXPECT_EQ(State(9).held & vqd::ePadCircle, 0u);
    plat::pad::control().mouse_button(1, false);
    MouseFrame();
    EXPECT_EQ(State(9).held & vqd::ePadCircle, vqd::ePadCircle);
    // Bound to an action, the right button is that action's key only.
    std::unique_ptr<BindingTable> t(g_pInputBindingConfig->CopyActiveTable());
    for (InputBinding& b : t->entries[0].bindings)
        if (b.action == eInputAction_Button_Square) b.key = 2;
    g_pInputBindingConfig->SaveBindings(*t);
    plat::pad::control().mouse_button(1, true);
    MouseFrame();
    plat::pad::control().mouse_button(1, false);
    MouseFrame();
    EXPECT_EQ(State(9).held & vqd::ePadCircle, 0u);
}

// The mouse-movement keys are down only while the mouse moves that way; Adventure turns the camera with
// them through the right stick.
TEST_F(KeyboardPadMouse, MouseMovementKeysFollowTheMouse) {
    plat::pad::control().mouse_motion(0, -30, 0);
    MouseFrame();
    EXPECT_TRUE(vqd::keyboard_key_down_raw(kKeyMouseUp));
    EXPECT_FALSE(vqd::keyboard_key_down_raw(kKeyMouseDown));
    EXPECT_TRUE(Kb().IsKeyDown(kKeyMouseUp));
    EXPECT_LT(State(9).right_y, -0.99f);
    MouseFrame();
    EXPECT_FALSE(vqd::keyboard_key_down_raw(kKeyMouseUp));
    EXPECT_EQ(State(9).right_y, 0.0f);
    plat::pad::control().mouse_motion(-40, 0, 0);
    MouseFrame();
    EXPECT_TRUE(Kb().IsKeyDown(kKeyMouseLeft));
    EXPECT_FALSE(Kb().IsKeyDown(kKeyMouseRight));
    plat::pad::control().mouse_motion(0, 0, 120);
    MouseFrame();
    EXPECT_TRUE(Kb().IsKeyDown(kKeyWheelUp));
    EXPECT_FALSE(Kb().IsKeyDown(kKeyWheelDown));
}

}  // namespace
