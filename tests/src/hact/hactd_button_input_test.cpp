/*
 * Drives HActButtonInput one frame at a time against a simulated pad and checks its state, result,
 * cue and posted notices. A prompt goes from Start through a lead-in into an open window, and is
 * decided there by a press, by a count of presses or by the window's end. The fixture's m_press
 * records the notices, and the tests compare that record with the prompt's own fields.
 */
#include "src/hact/hact_button_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/src/hact/hactd_input_fixture.h"

namespace {

class HactdButtonInput : public HactdInputTest {
protected:
    // One game frame: the pad first, then the prompt.
    void Step(HActButtonInput& in, uint32_t pressed = 0) {
        // Update takes no pad argument, so the press must already be on the pad when it runs; in
        // the other order the prompt would see the buttons of the frame before.
        PadFrame(pressed);
        in.Update();
    }
    // Reduces the posted requests to their kinds in posting order, so that one comparison catches
    // a missing, repeated or misplaced notice. The values are dropped here and checked separately.
    std::vector<int> Kinds() const {
        std::vector<int> k;
        for (const PressNoticeRequest& r : m_press.Requests()) k.push_back(r.kind);
        return k;
    }
};

TEST_F(HactdButtonInput, ConstructsWithButtonOneAndAnAttachedListener) {
    HActButtonInput in;
    EXPECT_EQ(in.button, 1);
    EXPECT_EQ(in.successCue, kHActCueButtonSuccess);
    EXPECT_EQ(in.state, HActButtonInput::kNeverStarted);
    ASSERT_NE(in.listener, nullptr);
    EXPECT_EQ(in.listener->m_row, 7);
    EXPECT_NE(in.listener->m_slot, nullptr);
}

// The first pressed of 0x2, 0x4, 0x8, 0x1 decides, whatever else is pressed.
TEST_F(HactdButtonInput, ReadsTheFirstButtonInTheFixedOrder) {
    struct Case {
        int32_t expected;
        uint32_t pressed;
        // What ReadButton returns: 0 for none of the four buttons, 1 for the expected one, 2 for a
        // different one.
        int32_t want;
    };
    // The first number is a button index and the second a bit mask, and the two run in different
    // orders: indices 0, 1, 2, 3 have the bits 0x2, 0x1, 0x4, 0x8. With 0x4 | 0x1 down, 0x4 is met
    // first, so index 2 gives 1, while index 1 gives 2 although its own bit is down too.
    const Case cases[] = {
        {0, 0x2, 1}, {1, 0x1, 1}, {2, 0x4, 1}, {3, 0x8, 1},   // each button's own bit
        {1, 0x2, 2},                                           // another button
        {1, 0x0, 0}, {1, 0x10, 0},                             // none of the four
        {2, 0x4 | 0x1, 1}, {1, 0x4 | 0x1, 2},                  // 0x4 is looked at before 0x1
        {0, 0x8 | 0x2, 1}, {3, 0x8 | 0x2, 2},                  // 0x2 before 0x8
    };
    HActButtonInput in;
    for (const Case& c : cases) {
        in.button = c.expected;
        PadFrame(c.pressed);
        EXPECT_EQ(in.ReadButton(), c.want) << c.expected << " " << c.pressed;
    }
}

TEST_F(HactdButtonInput, NormalPromptOpensAfterTheLeadInAndSucceedsOnTheRightButton) {
    HActButtonInput in;
    in.leadIn = 4;
    in.windowEnd = 10;
    in.button = 2;
    in.Start();
    EXPECT_EQ(in.active, 1);
    EXPECT_EQ(in.lastCue, kHActCueButtonStart);
    ASSERT_EQ(m_press.Requests().size(), 1u);
    EXPECT_EQ(m_press.Requests()[0].kind, kPressNoticeStart);
    EXPECT_FLOAT_EQ(m_press.Requests()[0].value, 4.0f);
    in.Start();  // nothing while in the lead-in
    EXPECT_EQ(m_press.Requests().size(), 1u);
    // With a lead-in of 4, these three updates stay inside it and the fourth opens the window. 0x4
    // is the bit of the expected button 2, so an early press that counted would show up as a
    // success.
    for (int i = 0; i < 3; ++i) Step(in, 0x4);  // presses during the lead-in count for nothing
    EXPECT_EQ(in.state, HActButtonInput::kLeadIn);
    Step(in);
    EXPECT_EQ(in.state, HActButtonInput::kWindowOpen);
    EXPECT_EQ(m_press.Requests().back().kind, kPressNoticeWindow);
    EXPECT_FLOAT_EQ(m_press.Requests().back().value, 5.0f);  // 10 - 4 - 1
    Step(in);
    EXPECT_EQ(in.result, HActButtonInput::kNone);
    Step(in, 0x4);
    EXPECT_EQ(in.state, HActButtonInput::kDecided);
    EXPECT_EQ(in.result, HActButtonInput::kSuccess);
    EXPECT_EQ(in.active, 0);
    EXPECT_EQ(in.lastCue, kHActCueButtonSuccess);
    EXPECT_EQ(Kinds(), (std::vector<int>{kPressNoticeStart, kPressNoticeWindow, kPressNoticeSuccess}));
    Step(in, 0x1);  // decided: nothing more
    EXPECT_EQ(in.result, HActButtonInput::kSuccess);
}

struct HactdFailCase {
    const char* what;
    int32_t mash;
    uint32_t leadIn, windowEnd, required;
    uint32_t press;  // pressed on every window frame
    int32_t frames;  // frames to run after Start
    int32_t result;
    // Kind of the last notice posted, or -1 for a prompt that stays undecided and so has no end
    // notice to check.
    int32_t endNotice;
};

TEST_F(HactdButtonInput, DecidesByTimeoutWrongButtonsAndMashCounts) {
    const HactdFailCase cases[] = {
        // A window that ends before its lead-in opens when the lead-in ends and fails the next frame.
        {"window before lead-in", 0, 3, 2, 0, 0, 4, HActButtonInput::kFailure, kPressNoticeFailure},
        {"normal: wrong button fails at once", 0, 1, 50, 0, 0x2, 2, HActButtonInput::kFailure,
         kPressNoticeFailure},
        {"normal: no press until the window end", 0, 1, 6, 0, 0, 6, HActButtonInput::kFailure,
         kPressNoticeFailure},
        {"mash: wrong buttons are ignored", 1, 1, 50, 3, 0x2, 20, HActButtonInput::kNone, -1},
        {"mash: three presses", 1, 1, 50, 3, 0x1, 4, HActButtonInput::kSuccess, kPressNoticeMashEnd},
        {"mash: zero presses succeed on the first window frame", 1, 1, 50, 0, 0, 2, HActButtonInput::kSuccess,
         kPressNoticeMashEnd},
        {"mash: too few presses time out", 1, 1, 4, 9, 0x1, 4, HActButtonInput::kFailure, kPressNoticeMashEnd},
    };
    for (const HactdFailCase& c : cases) {
        // Empties the record, so that back() below can't return a notice left by the previous
        // case.
        m_press.Reset();
        HActButtonInput in;
        in.mash = c.mash;
        in.mashSuccessSound = 1;
        in.leadIn = c.leadIn;
        in.windowEnd = c.windowEnd;
        in.requiredPresses = c.required;
        in.Start();
        // The press is chosen before Step runs, so the frame that opens the window still gets
        // none. In the three-press case frame 1 opens the window and frames 2, 3 and 4 bring the
        // presses, which is why it runs for 4 frames.
        for (int i = 0; i < c.frames; ++i) Step(in, in.state == HActButtonInput::kWindowOpen ? c.press : 0);
        EXPECT_EQ(in.result, c.result) << c.what;
        if (c.endNotice >= 0) {
            EXPECT_EQ(m_press.Requests().back().kind, c.endNotice) << c.what;
        }
        if (c.result == HActButtonInput::kFailure) {
            EXPECT_EQ(in.lastCue, kHActCueButtonFailure) << c.what;
        }
        // A mash prompt keeps its notice up until it is decided, and success and timeout both take
        // it down.
        if (c.mash != 0) {
            EXPECT_EQ(in.noticeShown, c.result == HActButtonInput::kNone ? 1 : 0) << c.what;
        }
    }
}

TEST_F(HactdButtonInput, MashWindowNoticeIsPostedOnceAcrossRetries) {
    HActButtonInput in;
    in.mash = 1;
    in.leadIn = 1;
    in.windowEnd = 3;
    in.requiredPresses = 5;
    in.Start();
    Step(in);
    EXPECT_EQ(Kinds(), (std::vector<int>{kPressNoticeMashStart, kPressNoticeMashWindow}));
    EXPECT_FLOAT_EQ(m_press.Requests().back().value, kPressNoticeMashWindowValue);
    // While the long notice is up, a restart posts no new start notice.
    in.state = HActButtonInput::kDecided;
    // The decided state was written by hand, so no end notice has taken the long one down, and
    // noticeShown carries over into this second run.
    in.Start();
    Step(in);
    EXPECT_EQ(Kinds(), (std::vector<int>{kPressNoticeMashStart, kPressNoticeMashWindow}));
}

TEST_F(HactdButtonInput, DestroyingAnActivePromptClearsTheNotices) {
    m_press.ShowOne();
    {
        // Never started, so its destructor must leave alone the notice that ShowOne put up.
        HActButtonInput idle;
    }
    EXPECT_FALSE(m_press.Cleared());
    {
        // Destroyed during its lead-in, while active, so its destructor has to take the notices
        // down; nothing else would end them once the prompt is gone.
        HActButtonInput in;
        in.leadIn = 5;
        in.Start();
    }
    EXPECT_TRUE(m_press.Cleared());
}

}  // namespace
