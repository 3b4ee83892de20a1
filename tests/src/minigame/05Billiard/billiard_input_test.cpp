/*
 * Feeds button masks and stick values into the billiards input and checks the presses, repeats and
 * averages that come out. The first tests call Record themselves, one call standing for one frame.
 * The pad tests instead write a pad-state table, have the device manager poll it with PreUpdate
 * and then PostUpdate, and call Update on the pad, which reads its slot through a listener. The
 * last fixture adds a keyboard, a mouse and a scene, which together decide whether mouse movement
 * is added to a pad's right stick.
 */
#include "src/minigame/05Billiard/billiard_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/action/action_manager.h"
#include "src/input_device_manager.h"

namespace {

using mng_billiard::CBilliardInput;

// Sets the frame-rate ratio for one test and puts it back.
class FrameRate {
public:
    explicit FrameRate(float ratio) : m_saved(g_FrameRateRatio) { g_FrameRateRatio = ratio; }
    ~FrameRate() { g_FrameRateRatio = m_saved; }

private:
    float m_saved;
};

// The frames (1-based) on which a button held from frame 1 fires its repeat.
std::vector<uint32_t> RepeatFrames(uint32_t frames) {
    CBilliardInput in;
    std::vector<uint32_t> fired;
    for (uint32_t f = 1; f <= frames; ++f) {
        in.Record(0x4, 0, 0, 0, 0);
        if (in.IsRepeat(0x4) != 0) fired.push_back(f);
    }
    return fired;
}

TEST(BilliardInput, RepeatDelayAndIntervalFollowTheFrameRate) {
    struct Case {
        float ratio;
        int32_t delay, interval;
        std::vector<uint32_t> firstFires;
    };
    // The press itself fires on frame 1; the repeat then fires at the delay and at each interval
    // after it. At ratio 1 that is 30, 32, 34, and at 0.5 both values halve to 15 and 1. At 0.01
    // the scaled values would fall below one frame and are held at 1, so no frame is skipped.
    const Case kCases[] = {
        {1.0f, 30, 2, {1, 30, 32, 34}},
        {0.5f, 15, 1, {1, 15, 16, 17}},  // 30 frames a second: every frame after the delay
        {0.01f, 1, 1, {1, 2, 3, 4}},     // both at least one frame
    };
    for (const Case& c : kCases) {
        FrameRate rate(c.ratio);
        EXPECT_EQ(mng_billiard::BilliardRepeatDelay(), c.delay) << c.ratio;
        EXPECT_EQ(mng_billiard::BilliardRepeatInterval(), c.interval) << c.ratio;
        const std::vector<uint32_t> fired = RepeatFrames(40);
        // This must be an ASSERT, because begin() + 4 below would run past the end of a shorter
        // list.
        ASSERT_GE(fired.size(), 4u) << c.ratio;
        EXPECT_EQ(std::vector<uint32_t>(fired.begin(), fired.begin() + 4), c.firstFires) << c.ratio;
    }
}

TEST(BilliardInput, HoldCounterStopsAtSixThousandAndKeepsRepeating) {
    FrameRate rate(1.0f);
    CBilliardInput in;
    // Five records more than the cap: an uncapped counter would stand at 6005, where 6005 - 30 is
    // odd and an interval of 2 would not fire.
    for (int f = 0; f < 6005; ++f) in.Record(0x1, 0, 0, 0, 0);
    EXPECT_EQ(in.holdFrames[0], 6000u);
    // (6000 - 30) is even: a capped counter fires every frame from now on, never stops.
    EXPECT_EQ(in.IsRepeat(0x1), 0x1u);
    in.Record(0x1, 0, 0, 0, 0);
    EXPECT_EQ(in.IsRepeat(0x1), 0x1u);
    in.Record(0, 0, 0, 0, 0);
    EXPECT_EQ(in.holdFrames[0], 0u);
    EXPECT_EQ(in.IsRepeat(0x1), 0u);
}

TEST(BilliardInput, EdgesComeFromTheFrameBefore) {
    CBilliardInput in;
    in.Record(0x3, 0, 0, 0, 0);
    EXPECT_EQ(in.IsPressed(0xFF), 0x3u);
    // From 0x3 to 0x6, bit 0x4 is new, bit 0x1 has gone, and bit 0x2 is down in both records, so
    // it is held but neither pressed nor released.
    in.Record(0x6, 0, 0, 0, 0);
    EXPECT_EQ(in.IsPressed(0xFF), 0x4u);
    EXPECT_EQ(in.released, 0x1u);
    EXPECT_EQ(in.IsHeld(0x2), 0x2u);
    EXPECT_EQ(in.IsDecided(0x4), 0x4u);
    EXPECT_EQ(in.previousButtons, 0x3u);
    // A press and release between two records never shows.
    in.Record(0x6, 0, 0, 0, 0);
    EXPECT_EQ(in.IsPressed(0xFF), 0u);
}

TEST(BilliardInput, StickAveragesDivideByThreeFromTheFirstFrame) {
    CBilliardInput in;
    // The average spans three frames, and those not yet recorded count as zero: 0.9 / 3 gives 0.3,
    // so a sudden push reaches the average gradually.
    in.Record(0, 0.9f, -0.3f, 0.6f, 0.0f);
    EXPECT_FLOAT_EQ(in.GetLeftXAverage(), 0.3f);
    EXPECT_FLOAT_EQ(in.GetLeftYAverage(), -0.1f);
    in.Record(0, 0.3f, 0, 0, 0);
    in.Record(0, 0.6f, 0, 0, 0.3f);
    EXPECT_FLOAT_EQ(in.GetLeftX(), 0.6f);
    EXPECT_FLOAT_EQ(in.GetLeftXAverage(), 0.6f);
    in.Record(0, 0.0f, 0, 0, 0);  // the oldest value (0.9) is gone
    EXPECT_FLOAT_EQ(in.GetLeftXAverage(), 0.3f);
    EXPECT_FLOAT_EQ(in.GetRightYAverage(), 0.1f);
    EXPECT_FLOAT_EQ(in.GetRightX(), 0.0f);
}

TEST(BilliardInput, TheNullInputNeverPressesAnything) {
    mng_billiard::CBilliardInputNull in;
    EXPECT_TRUE(in.IsConnected());
    EXPECT_EQ(in.GetButtons() | in.IsPressed(~0u) | in.IsRepeat(~0u) | in.IsHeld(~0u) | in.IsDecided(~0u), 0u);
    EXPECT_EQ(in.GetLeftX() + in.GetRightY() + in.GetLeftXAverage(), 0.0f);
}

TEST(BilliardInputPad, WithoutAnInputSystemThePadIsSilentAndDisconnected) {
    // No device manager is created in this test, so the pad finds no state to read; Update must
    // still complete and leave the buttons at zero.
    mng_billiard::CBilliardInputPad pad(8);
    EXPECT_EQ(pad.padIndex, 8);
    EXPECT_EQ(pad.GetInputState(), nullptr);
    pad.Update();
    EXPECT_EQ(pad.GetButtons(), 0u);
    EXPECT_FALSE(pad.IsConnected());
    EXPECT_EQ(pad.IsDecided(~0u), 0u);
}

}  // namespace


namespace {

// A live input device manager over a pad-state table the test writes.
class BilliardPadSlots : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        // The table and count are in place before the manager is built. The manager registers
        // itself in g_pInputDeviceManager, which is why the result of new is dropped and TearDown
        // deletes through that global.
        c->input_device_table = m_pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        // The context must not keep pointing at m_pads, since the array dies with the fixture
        // while the context lives on for later tests.
        c->input_device_table = nullptr;
        c->input_device_count = 0;
    }
    void Poll() {
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
    }
    vqd::PadState m_pads[vqd::kPadStateCount] = {};
};

TEST_F(BilliardPadSlots, ThePadReadsItsSlotThroughItsOwnListener) {
    // A local pad is destroyed at the end of the test body, so its listener leaves the slot before
    // TearDown deletes the manager.
    mng_billiard::CBilliardInputPad pad(0);
    ASSERT_NE(pad.listener, nullptr);
    EXPECT_EQ(pad.listener->m_slot, g_pInputDeviceManager->GetSlot(0));
    m_pads[0].held = 0x5;
    m_pads[0].pressed = 0x5;
    m_pads[0].left_x = 0.5f;
    m_pads[0].right_y = -0.25f;
    m_pads[0].device_index = -1;
    Poll();
    pad.Update();
    EXPECT_EQ(pad.listener->m_row, 6) << "moved from row 7 to row 6";
    EXPECT_EQ(pad.GetButtons(), 0x5u);
    EXPECT_EQ(pad.IsPressed(0x4), 0x4u);
    EXPECT_FLOAT_EQ(pad.GetLeftX(), 0.5f);
    EXPECT_FLOAT_EQ(pad.GetRightY(), -0.25f);
    EXPECT_FALSE(pad.IsConnected()) << "no device feeds the slot";
    m_pads[0].device_index = 2;
    Poll();
    // No pad.Update comes between the poll and this check: the connection follows the slot
    // directly, while the buttons wait for Update to record them.
    EXPECT_TRUE(pad.IsConnected());
    m_pads[0].held = 0;
    m_pads[0].pressed = 0;
    Poll();
    pad.Update();
    EXPECT_EQ(pad.GetButtons(), 0u);
    EXPECT_EQ(pad.released, 0x5u);
}

TEST_F(BilliardPadSlots, ThePadOutlivesOrFollowsItsSlotSafely) {
    auto* pad = new mng_billiard::CBilliardInputPad(8);
    EXPECT_NE(pad->listener, nullptr);
    delete pad;  // detaches its listener from the slot
    // Each row is checked, not just the starting one, since a listener can change rows, as the
    // test above shows with 7 and 6.
    for (int32_t row = 0; row < kInputListenerRows; ++row)
        EXPECT_EQ(g_pInputDeviceManager->GetSlot(8)->RowCount(row), 0) << row;
}

}  // namespace

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"

namespace {

// A hall with live pad slots, a keyboard and a mouse: the frame's mouse movement may join a pad's right stick.
class BilliardPadMouse : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = m_pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        savedKeyboard = g_pInputKeyboard.load();
        savedMouse = g_pInputMouse.load();
        g_pInputKeyboard.store(&keyboard);
        g_pInputMouse.store(&mouse);
        scene = std::make_unique<CBilliardScene>(0);
    }
    void TearDown() override {
        // The scene was made last and goes first, while the device manager and the input globals
        // still stand; the rest is undone in reverse order too.
        scene.reset();
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        BilliardHallTest::TearDown();
    }
    vqd::PadState m_pads[vqd::kPadStateCount] = {};
    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputKeyboard* savedKeyboard = nullptr;
    InputMouse* savedMouse = nullptr;
    std::unique_ptr<CBilliardScene> scene;
};

// The mouse turns the right stick only while the keyboard and mouse are active with the mouse in use; in
// two-player play only when the deciding slot (the pad's own with two pads, else the first) is driven by them.
TEST_F(BilliardPadMouse, MouseMovementJoinsTheRightStickOnlyForTheDecidingSlot) {
    struct Case {
        const char* what;
        bool versus;
        uint8_t twoPads;
        uint8_t slot;
        int32_t activeDevice;
        uint8_t pointerMode;
        int32_t kind0, kind1;  // the device kinds of player slots 0 and 1
        bool joins;
    };
    // In one-player play the device kinds do not count: the first row joins with both at 0, and
    // the next two stay out with both at 1. In the versus rows the two kinds differ, so the result
    // shows which slot was asked.
    const Case kCases[] = {
        {"one player, keyboard and mouse", false, 0, 0, 1, 1, 0, 0, true},
        {"one player, the pad is the active device", false, 0, 0, 0, 1, 1, 1, false},
        {"one player, the mouse not in use", false, 0, 0, 1, 0, 1, 1, false},
        {"versus, one pad: slot 0 decides for the second pad", true, 0, 8, 1, 1, 1, 0, true},
        {"versus, one pad: slot 1's kind does not count", true, 0, 8, 1, 1, 0, 1, false},
        {"versus, two pads: the second pad's own slot decides", true, 1, 8, 1, 1, 0, 1, true},
        {"versus, two pads: slot 0's kind does not count for the second pad", true, 1, 8, 1, 1, 1, 0, false},
        {"versus, two pads: the first pad is decided by slot 0", true, 1, 0, 1, 1, 1, 0, true},
    };
    for (const Case& c : kCases) {
        Flag(622, c.versus ? 1 : 0);
        scene->m_matchSettings.twoPads = c.twoPads;
        keyboard.SetActiveDevice(c.activeDevice);
        mouse.m_pointerMode = c.pointerMode;
        keyboard.m_playerDeviceKind[0] = c.kind0;
        keyboard.m_playerDeviceKind[1] = c.kind1;
        mouse.m_moveRight = 5.0f;  // 0.2 of a stick
        mouse.m_moveDown = 2.5f;   // 0.1
        m_pads[c.slot].right_x = 0.25f;
        m_pads[c.slot].right_y = -0.5f;
        mng_billiard::CBilliardInputPad pad(c.slot);
        ASSERT_NE(pad.listener, nullptr) << c.what;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        pad.Update();
        // Joined movement is added to the stick, not put in its place: 0.25 + 0.2 = 0.45 on x and
        // -0.5 + 0.1 = -0.4 on y.
        EXPECT_FLOAT_EQ(pad.GetRightX(), c.joins ? 0.45f : 0.25f) << c.what;
        EXPECT_FLOAT_EQ(pad.GetRightY(), c.joins ? -0.4f : -0.5f) << c.what;
        EXPECT_FLOAT_EQ(pad.GetLeftX(), 0.0f) << c.what << ": the left stick is the pad's alone";
    }
}

}  // namespace
