#include "engine/input/keyboard_pad.h"

#include <gtest/gtest.h>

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

    const std::string path = temp.write("bin/keydef.ini", zelk_test::keydef_text({{"BUTTON_SELECT", "9"}, {"STICK_L_UP", "38"}}));
    vqd::keydef_load(path.c_str());
    EXPECT_EQ(vqd::keydefs().buttons[8], 9);
    EXPECT_EQ(vqd::keydefs().buttons[10], 9);
    EXPECT_EQ(vqd::keydefs().left_stick[0], 38);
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
