/*
 * Steps the billiard message and choice windows through whole frames with made-up button masks and
 * checks when they open, answer, close and draw. A test first sets the text or the choices, then
 * opens the window, then runs frames and reads the state back from the window set. Timing is
 * counted in calls of Frame, so each extra frame in a test shifts its expected numbers. The
 * drawing tests also install a font and an action manager in the game's globals and inspect the
 * quads that were batched.
 */
#include "src/minigame/05Billiard/billiard_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/sixaxis_slot.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/drawn_quads.h"

namespace {

using mng_billiard::BilliardCancelMask;
using mng_billiard::BilliardDecideMask;
using mng_billiard::CBilliardInput;

// A window set over its own list, stepped a frame at a time with a recorded input.
struct Windows {
    // The order of these members matters: the set adds its windows to the list when it is built
    // and removes them when it is destroyed, so the list has to be there before it and outlast it.
    CBilliardTaskList list;
    CBilliardWindowSet set{&list};
    CBilliardInput input;

    // One frame with these buttons held.
    void Frame(uint32_t held = 0) {
        // The buttons are recorded before the update so that the windows react to them in this
        // same frame. The same mask in two frames running is a held button; a fresh press needs a
        // frame without it in between.
        input.Record(held, 0, 0, 0, 0);
        list.Update();
        list.PostUpdate();
        list.LateUpdate();
        list.Draw(22);
    }
    // Frames until the choice window is idle (at most a few seconds).
    int FramesUntilSelectIdle() {
        // The count starts at 1 and a frame is run before the first check, so a window that is
        // already idle gives 1 and not 0. These frames hold no buttons.
        for (int f = 1; f <= 300; ++f) {
            Frame();
            if (set.IsSelectIdle()) return f;
        }
        return -1;
    }
};

TEST(BilliardWindowSet, AddsItsThreeWindowsAndRemovesThemAgain) {
    CBilliardTaskList list;
    {
        // The inner scope ends the set while the list still lives, so the count after it shows
        // what the set's destructor removed.
        CBilliardWindowSet set(&list);
        ASSERT_EQ(list.Count(), 3u);
        EXPECT_EQ(list.At(0), set.GetWindow(1)) << "the one-line window first";
        EXPECT_EQ(list.At(1), set.GetWindow(0));
        EXPECT_EQ(list.At(2), set.GetSelectWindow());
        EXPECT_TRUE(set.IsMessageIdle() && set.IsSelectIdle() && set.IsTextIdle());
    }
    EXPECT_EQ(list.Count(), 0u);
}

TEST(BilliardWindowSet, YesNoCancelAndDecidingNoChooseTheSameItemButOnlyCancelIsCancelling) {
    struct Case {
        const char* what;
        uint32_t press;       // pressed on the first frame after the window opened
        uint32_t thenPress;   // pressed on a later frame (0 none)
        // Item 0 is yes and item 1 is no. Deciding at once gives 0, so the question opens on yes.
        int32_t choice;
        bool cancelled;
    };
    const Case kCases[] = {
        {"cancel", BilliardCancelMask(), 0, 1, true},
        {"down, then decide on no", kPadMenuDown, BilliardDecideMask(), 1, false},
        {"decide on yes", BilliardDecideMask(), 0, 0, false},
    };
    for (const Case& c : kCases) {
        Windows w;
        w.set.SetYesNo(1);
        w.set.ShowQuestion(&w.input, 0, 0, 0, "Again?", 0);
        EXPECT_FALSE(w.set.IsSelectIdle()) << c.what;
        w.Frame();
        w.Frame(c.press);
        if (c.thenPress != 0) {
            w.Frame();
            w.Frame(c.thenPress);
        }
        // A decision still has its blink to run here, while a cancel is already over; waiting for
        // idle covers both before the choice is read.
        EXPECT_GE(w.FramesUntilSelectIdle(), 0) << c.what;
        EXPECT_EQ(w.set.GetChoice(), c.choice) << c.what;
        EXPECT_EQ(w.set.IsCancelled(), c.cancelled) << c.what;
    }
}

TEST(BilliardWindowSet, ADecisionBlinksBeforeTheChoiceIsIdleButACancelEndsAtOnce) {
    Windows w;
    w.set.SetYesNo(1);
    w.set.ShowQuestion(&w.input, 0, 0, 0, "Again?", 0);
    w.Frame(BilliardDecideMask());
    EXPECT_FALSE(w.set.IsSelectIdle());
    // The frame that took the decision is not part of the count: the 44 frames follow it.
    EXPECT_EQ(w.FramesUntilSelectIdle(), 44) << "the 44-frame decision blink";

    Windows c;
    c.set.SetYesNo(1);
    c.set.ShowQuestion(&c.input, 0, 0, 0, "Again?", 0);
    c.Frame(BilliardCancelMask());
    EXPECT_TRUE(c.set.IsSelectIdle());
}

TEST(BilliardWindowSet, ALockedChoiceIgnoresInputForThirtyFrames) {
    Windows w;
    w.set.SetYesNo(1);
    w.set.ShowQuestion(&w.input, 0, 0, 0, "Again?", 1);
    // Even frames press and odd frames release, so every press is a fresh one: f = 0 decide, f = 2
    // cancel, f = 4 down, f = 6 decide again. The last locked frame, f = 29, holds nothing, which
    // makes the cancel after the loop a fresh press too.
    for (int f = 0; f < 30; ++f) {
        // Every other frame a fresh press of decide, cancel or down: all ignored.
        const uint32_t buttons[3] = {BilliardDecideMask(), BilliardCancelMask(), kPadMenuDown};
        w.Frame(f % 2 == 0 ? buttons[(f / 2) % 3] : 0);
        EXPECT_FALSE(w.set.IsSelectIdle()) << f;
        EXPECT_EQ(w.set.GetChoice(), 0) << f;
    }
    w.Frame(BilliardCancelMask());
    EXPECT_TRUE(w.set.IsSelectIdle()) << "the 31st frame takes the cancel";
    EXPECT_TRUE(w.set.IsCancelled());
}

TEST(BilliardWindowSet, APressHeldWhenTheChoiceOpensMustBeReleasedFirst) {
    Windows w;
    w.set.SetYesNo(1);
    // Recording the button before the question opens is what makes it count as already held;
    // without this line the first frame would be a fresh press and decide.
    w.input.Record(BilliardDecideMask(), 0, 0, 0, 0);
    w.set.ShowQuestion(&w.input, 0, 0, 0, "Again?", 0);
    w.Frame(BilliardDecideMask());
    w.Frame(BilliardDecideMask());
    EXPECT_FALSE(w.set.IsSelectIdle());
    // Not being idle proves little by itself, because a window that has taken a decision also
    // stays busy while it blinks. Only the blink flag tells the two apart.
    EXPECT_EQ(w.set.GetSelectWindow()->selectWindow.IsBlinking(), false);
    w.Frame();
    w.Frame(BilliardDecideMask());
    EXPECT_TRUE(w.set.GetSelectWindow()->selectWindow.IsBlinking());
}

TEST(BilliardSelectWindow, HoldingDownStopsOnTheLastItemAndAFreshPressWraps) {
    Windows w;
    w.set.ClearChoices();
    for (const char* t : {"a", "b", "c"}) w.set.AddChoice(t);
    w.set.ShowQuestion(&w.input, 0, 0, 0, "Which?", 0);
    mng_billiard::CBilliardTaskSelectWindow* select = w.set.GetSelectWindow();
    w.Frame();
    // The repeat carries the cursor from 0 over 1 to 2 and then has to leave it there for the rest
    // of the 120 frames.
    for (int f = 0; f < 120; ++f) w.Frame(kPadMenuDown);  // held with repeat
    EXPECT_EQ(select->current, 2);
    // The empty frame releases the button; otherwise the next frame would continue the hold and
    // stay on item 2.
    w.Frame();
    w.Frame(kPadMenuDown);
    EXPECT_EQ(select->current, 0) << "a fresh press wraps";
    w.Frame();
    w.Frame(kPadMenuUp);
    EXPECT_EQ(select->current, 2);
}

TEST(BilliardSelectWindow, AnAutomaticChoiceMovesAfterThirtyFramesAndDecidesAfterSixty) {
    Windows w;
    w.set.SetYesNo(0);
    w.set.ShowQuestion(&w.input, 0, 1, 1, "CPU?", 0);
    mng_billiard::CBilliardTaskSelectWindow* select = w.set.GetSelectWindow();
    int moved = -1, blinked = -1;
    for (int f = 1; f <= 80; ++f) {
        w.Frame(BilliardCancelMask());  // a player's buttons do not take part
        // Each variable keeps the first frame on which its condition held. Thirty frames pass
        // before the move, so it shows on frame 31, and thirty more before the decision, so the
        // blink shows on frame 61.
        if (moved < 0 && select->current == 1) moved = f;
        if (blinked < 0 && select->selectWindow.IsBlinking()) blinked = f;
    }
    EXPECT_EQ(moved, 31);
    EXPECT_EQ(blinked, 61);
    EXPECT_FALSE(select->cancelled);
}

TEST(BilliardSelectWindow, EightItemsAtMost) {
    mng_billiard::CBilliardTaskSelectWindow select;
    for (int i = 0; i < 10; ++i) select.AddItem("item");
    EXPECT_EQ(select.count, 8);
    select.AddItem(nullptr);
    select.Clear();
    EXPECT_EQ(select.count, 0);
    select.AddItem("a much longer text than the thirty-two bytes an item holds");
    // The last of the 32 bytes is needed for the terminator, which leaves 31 characters of the
    // text.
    EXPECT_EQ(std::strlen(select.items[0]), 31u);
}

TEST(BilliardMsgWindow, MessagesEndByLifetimeByDecideOrAfterHalfTheLifetimeForTheCpu) {
    struct Case {
        const char* what;
        // Both are bit masks over the players: 1 stands for player 0 and 2 for the next one. With
        // `players` at 0 nobody can end the message, even if it is dismissable.
        uint32_t players, automatic;
        // A lifetime of -1 sets no time limit. Otherwise it is counted in frames; in the CPU row
        // half of 120 is 60, the window closes on the frame after that, 61, and is idle on 62.
        int32_t dismissable, lifetime;
        int pressAt;  // frame of a decide press, 0 none
        int closedAt;  // frame the message is idle again, -1 never within 200 frames
    };
    const Case kCases[] = {
        // A window closes in the frame its lifetime runs out and is idle once its closing step has run.
        {"lifetime 10", 0, 0, 0, 10, 0, 11},
        {"plain text", 0, 0, 0, -1, 3, -1},
        {"dismissed by player 0", 1, 0, 1, -1, 5, 6},
        {"not dismissable", 1, 0, 0, -1, 5, -1},
        {"no player may end it", 0, 0, 1, -1, 5, -1},
        {"the CPU ends it after half its lifetime", 2, 2, 1, 120, 0, 62},
    };
    for (const Case& c : kCases) {
        Windows w;
        w.set.SetMessage(&w.input, 0, c.players, c.automatic, "Nice shot", c.dismissable, c.lifetime, 0, 0, 32, 80, 48, -1);
        EXPECT_EQ(w.set.GetWindow(0)->depth, mng_billiard::kBilliardPlainDepth) << c.what;
        w.set.OpenMessage();
        int closed = -1;
        // The loop stops at the first idle frame, so a message that never closes leaves `closed`
        // at -1.
        for (int f = 1; f <= 200 && closed < 0; ++f) {
            w.Frame(f == c.pressAt ? BilliardDecideMask() : 0);
            if (w.set.IsMessageIdle()) closed = f;
        }
        EXPECT_EQ(closed, c.closedAt) << c.what;
    }
}

TEST(BilliardMsgWindow, PlainTextStaysUntilClosedAndIsCutAt255Bytes) {
    Windows w;
    const std::string longText(400, 'x');
    w.set.ShowText(&w.input, 0, longText.c_str());
    mng_billiard::CBilliardTaskMsgWindow* window = w.set.GetWindow(0);
    EXPECT_EQ(std::strlen(window->text), 255u);
    EXPECT_EQ(window->y, 272);
    // Every odd frame is a fresh decide press, fifty in all, and none of them may close plain
    // text.
    for (int f = 0; f < 100; ++f) w.Frame(f % 2 ? BilliardDecideMask() : 0);
    EXPECT_FALSE(w.set.IsTextIdle());
    w.set.CloseText();
    w.Frame();
    EXPECT_TRUE(w.set.IsTextIdle());
    // Closing a window that is not open only ends it.
    w.set.CloseText();
    EXPECT_TRUE(w.set.IsTextIdle());
}

TEST(BilliardMsgWindow, WithoutTheScreensTheOneLineWindowClosesInOneStep) {
    Windows w;
    w.set.ShowText(&w.input, 1, "Break!");
    w.Frame();
    mng_billiard::CBilliardTaskMsgWindow* window = w.set.GetWindow(1);
    EXPECT_EQ(window->open, 1);
    w.set.CloseText();
    // Without the scene's screens there is no leave animation to wait for (the scene test holds one).
    EXPECT_TRUE(window->IsInState(&mng_billiard::CBilliardTaskMsgWindow::Closing));
    w.Frame();
    EXPECT_TRUE(w.set.IsTextIdle());
}

TEST(BilliardWindowSet, AQuestionSitsAboveItsChoices) {
    Windows w;
    w.set.SetYesNo(1);
    w.set.ShowQuestion(&w.input, 0, 0, 0, "Again?", 0);
    mng_billiard::CBilliardTaskMsgWindow* question = w.set.GetWindow(0);
    const int32_t h = question->GetHeight();
    // Each y is the centre of its window, and the two windows with the gap of 20 between them are
    // centred on 0 as one block. With h = 100 the block is 100 + 20 + 144 = 264 high and starts at
    // -132, so the question sits at 50 - 132 = -82 and the choices at -82 + 50 + 20 + 72 = 60,
    // ending at 132.
    EXPECT_EQ(question->y, h / 2 - (h + 20 + 144) / 2);
    EXPECT_EQ(w.set.GetSelectWindow()->y, question->y + h / 2 + 20 + 144 / 2);
    EXPECT_EQ(w.set.GetSelectWindow()->current, 0);
}

TEST(BilliardWindowDrawing, ShownWindowsDrawInTheTwoDimensionalPassOnly) {
    CActionManager manager;
    g_pActionManager = &manager;
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    Windows w;
    w.set.SetYesNo(1);
    w.set.SetMessage(&w.input, 0, 0, 0, "Help", 0, -1, 222, 252, 28, 16, 16, 0xD000);
    w.set.OpenMessage();
    w.Frame();
    // Frame has already drawn pass 22, so its quads must be dropped before a single pass can be
    // looked at alone.
    batch.clear();
    w.list.Draw(10);
    EXPECT_TRUE(zelk_test::batched_quads().empty()) << "pass 10 draws no window";
    w.list.Draw(22);
    const std::vector<zelk_test::DrawnQuad> frame = zelk_test::batched_quads();
    ASSERT_FALSE(frame.empty()) << "the message's popup frame";
    bool atDepth = false;
    for (const zelk_test::DrawnQuad& q : frame) atDepth |= q.priority == 0xD001;
    EXPECT_TRUE(atDepth) << "the frame lies just behind the text's depth";
    EXPECT_STREQ(font.m_lastText, "Help");
    // The window's position is an offset from the point (640, 360): 640 + 222 = 862 across and 360
    // + 252 = 612 down.
    EXPECT_EQ(font.m_lastX, 640 + 222);
    EXPECT_EQ(font.m_lastY, 360 + 252);

    batch.clear();
    w.set.CloseMessage();
    w.Frame();
    batch.clear();
    w.list.Draw(22);
    EXPECT_TRUE(zelk_test::batched_quads().empty()) << "a closed message draws nothing";
    w.set.ShowQuestion(&w.input, 0, 0, 0, "Again?", 0);
    // This closes the question's text only. The choice window has its own shown state, which
    // CloseQuestion ends further down without needing another frame.
    w.set.CloseMessage();
    w.Frame();
    batch.clear();
    w.list.Draw(22);
    EXPECT_FALSE(zelk_test::batched_quads().empty()) << "the choice window stays shown until hidden";
    w.set.CloseQuestion();
    batch.clear();
    w.list.Draw(22);
    EXPECT_TRUE(zelk_test::batched_quads().empty());
    // The globals point at locals of this test and must be cleared before those go out of scope.
    g_pFont = nullptr;
    g_pActionManager = nullptr;
}

// A message is not drawn over a running talk and comes back once the talk has ended.
TEST(BilliardWindowDrawing, AMessageGivesWayToARunningTalk) {
    CActionManager manager;
    CActionManager* savedManager = g_pActionManager;
    g_pActionManager = &manager;
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    Windows w;
    w.set.SetMessage(&w.input, 0, 0, 0, "Help", 0, -1, 222, 252, 28, 16, 16, 0xD000);
    w.set.OpenMessage();
    w.Frame();
    CMsgPlay player;
    struct Case {
        const char* what;
        bool talking;
        bool drawn;
    };
    // No frame runs between the two cases, so the message stays open throughout and the difference
    // comes from a check made while drawing.
    for (const Case& c : {Case{"a talk runs", true, false}, Case{"the talk has ended", false, true}}) {
        talk->talkPlayer = c.talking ? &player : nullptr;
        // Without this the font could still hold "Help" from an earlier draw, and a message that
        // was not drawn would look as if it had been.
        font.m_lastText[0] = 0;
        batch.clear();
        w.list.Draw(22);
        EXPECT_EQ(!zelk_test::batched_quads().empty(), c.drawn) << c.what;
        EXPECT_EQ(std::strcmp(font.m_lastText, "Help") == 0, c.drawn) << c.what;
    }
    // The talk lets go of the local player and is destroyed and flushed while this test's manager
    // is still the installed one.
    talk->talkPlayer = nullptr;
    talk->DestroyNow();
    manager.FlushDestroyQueue();
    g_pFont = nullptr;
    g_pActionManager = savedManager;
}

}  // namespace
