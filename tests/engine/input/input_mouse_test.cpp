#include "engine/input/input_mouse.h"

#include <gtest/gtest.h>

#include "tests/engine/input/input_fixture.h"

namespace {

using input_test::InputTest;
namespace pw = plat::window;

class Mouse : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Start();
        pw::control().move_mouse(0, 0);
    }
    static InputMouse& M() { return *g_pInputMouse.load(); }
    // Puts the cursor on a virtual-screen point (the window is 1280 x 720 at the origin, no bars).
    static void At(int32_t x, int32_t y) { pw::control().move_mouse(x, y); }
    static void Update() {
        input_test::g_now += 16667;
        M().Update();
    }
};

TEST_F(Mouse, ScreenPointsMapToTheVirtualScreenWithoutTheBars) {
    EXPECT_EQ(M().ScreenToVirtual(1280, 720, {640, 360}).x, 640);
    EXPECT_EQ(M().ScreenToVirtual(1280, 720, {640, 360}).y, 360);
    // Pillar bars of 160 pixels on a 1280 x 720 client: the inner 960 pixels span the virtual width.
    g_InputShellView.letterbox_size = [](int32_t, int32_t, int32_t* x, int32_t* y) {
        *x = 160;
        *y = 0;
    };
    const MousePoint p = M().ScreenToVirtual(1280, 720, {160 + 480, 360});
    EXPECT_EQ(p.x, 640);
    EXPECT_EQ(p.y, 360);
}

TEST_F(Mouse, ListHitTestsReportAChangeOfItemAndKeepTheHover) {
    int32_t index = -1;
    At(300, 110);  // the first of three items 50 high with a gap of 10, from (278, 100)
    EXPECT_TRUE(M().HitTestList(100, 278, 400, 50, 10, 3, &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(M().HitTestList(100, 278, 400, 50, 10, 3, &index));
    EXPECT_EQ(M().m_hover, 1);
    At(300, 155);  // in the gap between the first and second item
    EXPECT_FALSE(M().HitTestList(100, 278, 400, 50, 10, 3, &index));
    EXPECT_EQ(M().m_hover, 0);
    At(300, 160);  // left and top edges inside, right and bottom outside
    EXPECT_TRUE(M().HitTestList(100, 278, 400, 50, 10, 3, &index));
    EXPECT_EQ(index, 1);
    At(278 + 400, 165);
    EXPECT_FALSE(M().HitTestList(100, 278, 400, 50, 10, 3, &index));
    M().m_hover = 1;
    EXPECT_FALSE(M().HitTestList(100, 278, 400, 50, 10, 0, &index));
    EXPECT_EQ(M().m_hover, 1);  // no items: the flag stays
}

TEST_F(Mouse, RegionsAreChosenByKindAndCount) {
    struct Case {
        int32_t count, kind;
        int32_t x, y;
        bool hit;
    };
    const Case kCases[] = {
        {3, 1, 300, 243 + 64, true},   // region 103, second item
        {9, 4, 400, 200, true},        // region 104 whatever the count
        {5, 0, 300, 130, true},        // region 5
        {8, 0, 300, 130, false},       // no region 8
        {3, 2, 300, 130, false},       // no region 203
    };
    for (const Case& c : kCases) {
        int32_t index = -1;
        At(c.x, c.y);
        EXPECT_EQ(M().HitTestRegion(c.count, &index, c.kind), c.hit) << c.count << " " << c.kind;
    }
}

TEST_F(Mouse, GridTestsCountPlusOnePositionsInLines) {
    // Four per line, 21 positions: lines run down (inner) and step right (outer); the last position is the
    // fourth of the fifth line.
    int32_t inner = -1, outer = -1;
    At(12, 12);
    EXPECT_TRUE(M().HitTestGrid(4, 20, 0, 0, 10, 10, 20, 20, 5, 10, &inner, &outer, false, 0, 0, 0));
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(outer, 0);
    int32_t lastInner = -1, lastOuter = -1;
    At(10 + 4 * 25 + 2, 10 + 3 * 30 + 2);
    EXPECT_TRUE(M().HitTestGrid(4, 20, 0, 0, 10, 10, 20, 20, 5, 10, &lastInner, &lastOuter, false, 0, 0, 0));
    EXPECT_EQ(lastOuter, 4);
    EXPECT_EQ(lastInner, 3);
    EXPECT_FALSE(M().HitTestGrid(4, 20, 0, 0, 10, 10, 20, 20, 5, 10, &lastInner, &lastOuter, false, 0, 0, 0));
    At(10 + 5 * 25 + 2, 12);  // a sixth line does not exist
    EXPECT_FALSE(M().HitTestGrid(4, 20, 0, 0, 10, 10, 20, 20, 5, 10, &lastInner, &lastOuter, false, 0, 0, 0));
    EXPECT_EQ(M().m_hover, 0);
}

TEST_F(Mouse, NearestPointBelowTheLimit) {
    const MousePoint points[] = {{100, 100}, {50, 50}, {52, 48}};
    int32_t index = -1;
    EXPECT_FALSE(M().FindNearestPoint(points, 0, &index));
    At(51, 49);
    M().m_hover = 1;
    EXPECT_TRUE(M().FindNearestPoint(points, 3, &index));
    EXPECT_EQ(index, 1);  // a tie keeps the first
    EXPECT_EQ(M().m_hover, 1);
}

TEST_F(Mouse, ClicksOverHoveredItemsBecomeCrossAndRightClicksCircle) {
    M().CreateDirectInputMouse(vqd::pad_devices().joystick);
    int32_t index = -1;
    At(300, 110);
    plat::pad::control().mouse_button(0, true);
    Update();
    EXPECT_EQ(M().GetButtonHeld(0), 0x80);
    plat::pad::control().mouse_button(0, false);
    Update();
    EXPECT_EQ(M().GetButtonReleased(0), 1);
    M().HitTestList(100, 278, 400, 50, 10, 3, &index);
    M().HitTestList(100, 278, 400, 50, 10, 3, &index);  // the selected item again: false, still hovered
    M().UpdateClickCommand();
    EXPECT_EQ(Status().m_injectedButtons, 1);
    // The click reaches the first player's pad for one update.
    Frame();
    EXPECT_EQ(State(0).held & vqd::ePadCross, vqd::ePadCross);
    Frame();
    EXPECT_EQ(State(0).held & vqd::ePadCross, 0u);
    // Beside every item a left click injects nothing; a right click anywhere is circle.
    At(10, 700);
    M().HitTestList(100, 278, 400, 50, 10, 3, &index);
    M().UpdateClickCommand();
    EXPECT_EQ(Status().m_injectedButtons, -1);
    plat::pad::control().mouse_button(1, true);
    Update();
    plat::pad::control().mouse_button(1, false);
    Update();
    M().UpdateClickCommand();
    EXPECT_EQ(Status().m_injectedButtons, 2);
    EXPECT_EQ(Kb().m_activeDevice, kInputDeviceKeyboardMouse);
}

// Horizontal movement is scaled to 16 ms a read; a read sooner than 10 ms after the last one reuses the
// last scaled value once.
TEST_F(Mouse, HorizontalMovementDoesNotDependOnTheFrameRate) {
    M().CreateDirectInputMouse(vqd::pad_devices().joystick);
    At(640, 360);
    Update();
    plat::pad::control().mouse_motion(64, 0, 0);
    input_test::g_now += 32000 - 16667;
    Update();  // 32 ms since the last read
    EXPECT_FLOAT_EQ(M().m_moveRight, 32.0f);
    plat::pad::control().mouse_motion(50, 0, 0);
    input_test::g_now -= 16667 - 5000;
    Update();  // 5 ms later
    EXPECT_FLOAT_EQ(M().m_moveRight, 32.0f);
    input_test::g_now -= 16667 - 5000;
    Update();
    EXPECT_FLOAT_EQ(M().m_moveRight, 0.0f);
    EXPECT_FLOAT_EQ(M().GetMoveX(), 0.0f);
}

TEST_F(Mouse, AWindowWithoutFocusClearsTheFramesInput) {
    M().CreateDirectInputMouse(vqd::pad_devices().joystick);
    At(640, 360);
    plat::pad::control().mouse_button(0, true);
    Update();
    EXPECT_EQ(M().GetButtonHeld(0), 0x80);
    pw::control().activate_other_program();
    Update();
    EXPECT_EQ(M().GetButtonHeld(0), 0);
    EXPECT_EQ(M().m_rectValid, 0);
}

TEST_F(Mouse, TheCursorIsUsableInsideTheWindowOrInFullScreen) {
    At(640, 360);
    Update();
    EXPECT_TRUE(M().IsCursorUsable());
    pw::control().move_mouse(3000, 3000);
    EXPECT_FALSE(M().IsCursorUsable());
    g_InputShellView.display_mode = [] { return 2; };
    EXPECT_TRUE(M().IsCursorUsable());
}

}  // namespace
