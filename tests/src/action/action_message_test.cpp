/*
 * Drives the talk window through its commands and checks the counts, layout animations, text areas
 * and drawn arrow that result. Commands change the counts at once, the window's update turns the
 * counts into frame and name plate animations, and the layout pass then moves those animations on.
 * Most tests therefore start from a built window, send commands, run some frames and look at the
 * layout objects. Tests that use a window straight from creation cover its behaviour before the
 * layout has loaded.
 */
#include "src/action/action_message.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/light_manager/light_manager.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/talk_window_layout.h"

namespace {

// The global manager pointer has to be set because CreateAction and IsTalkWindowSteady are given
// no manager. TearDown destroys the actions first, while the pointer and the test layout still
// exist.
class TalkWindowTest : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    // Yields null if the created action is not a talk window, so the tests assert on the result
    // before using it.
    CActionMessage* Make() { return dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr)); }
    // A window whose layout has loaded and whose first update has built it.
    CActionMessage* Built() {
        CActionMessage* w = Make();
        if (w == nullptr) return nullptr;
        zelk_test::CseProjects::Pump();
        w->PostUpdate();
        return w->built != 0 ? w : nullptr;
    }
    // One frame: the window's update, then the layouts' automatic pass.
    static void Frames(CActionMessage* w, int n) {
        for (int i = 0; i < n; ++i) {
            // The update comes first, so a command sent before a single frame has its animation
            // started within that frame.
            w->PostUpdate();
            zelk_test::CseProjects::Frames(1);
        }
    }
    CActionManager manager;
    // The window finds its layout under this project name. The test layout places node n of object
    // o at x = 100 * o + 10 * n and y = 5 * n, so a position tells which node was used.
    zelk_test::CseProjects projects{{{"pjs_window_talk", zelk_test::TalkWindowLayout()}}};
};

// Commands 0 and 1 raise and lower the open count, 2 and 3 the name count, 8 and 9 the phone
// count, and 7 clears the name count in one go. For example 0, 0, 1 leaves the open count at 1,
// while 9, 9 from zero stays at 0. An entry of -1 is padding and is not sent.
TEST_F(TalkWindowTest, CountsNeverGoBelowZero) {
    CActionMessage* w = Make();
    ASSERT_NE(w, nullptr);
    const struct {
        int32_t commands[4];
        int16_t open, name, phone;
    } cases[] = {
        {{0, 0, 1, -1}, 1, 0, 0},
        {{1, -1, -1, -1}, 0, 0, 0},
        {{2, 2, 3, 3}, 0, 0, 0},
        {{2, 2, 7, -1}, 0, 0, 0},
        {{8, 8, 9, -1}, 0, 0, 1},
        {{9, 9, -1, -1}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from zero, so the expected counts do not depend on the case before.
        w->openCount = w->nameCount = w->phoneCount = 0;
        for (int32_t cmd : c.commands)
            if (cmd >= 0) w->Control(cmd);
        EXPECT_EQ(w->openCount, c.open) << c.commands[0];
        EXPECT_EQ(w->nameCount, c.name) << c.commands[0];
        EXPECT_EQ(w->phoneCount, c.phone) << c.commands[0];
    }
    w->Control(13);  // beyond the commands: nothing
    EXPECT_EQ(w->GetKind(), kPauseNoOpinion);
    // A single open is enough to change the window's answer to the pause query from no opinion to
    // blocked.
    w->Control(eMessageOpen);
    EXPECT_EQ(w->GetKind(), kPauseBlocked);
}

// The directional light areas hold while the talk window is open, from its next update on, and let go once
// it has closed or gone.
TEST_F(TalkWindowTest, TheDirectionalLightAreasHoldWhileTheWindowIsOpen) {
    // The light manager is an action under the same manager, and the window acts on it without
    // being handed a pointer.
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    CActionMessage* w = Built();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(lights->dirAreaSwitchOff, 0);
    w->Control(eMessageOpen);
    Frames(w, 1);
    EXPECT_EQ(lights->dirAreaSwitchOff, 1);
    w->Control(eMessageClose);
    // The areas are released by the first update after the close command, without waiting for the
    // closing animation to end.
    Frames(w, 1);
    EXPECT_EQ(lights->dirAreaSwitchOff, 0);
    w->Control(eMessageOpen);
    Frames(w, 1);
    ASSERT_EQ(lights->dirAreaSwitchOff, 1);
    // Destroys the window while it still holds the areas. No update follows, so the release has to
    // come from the destruction itself.
    w->DestroyNow();
    EXPECT_EQ(lights->dirAreaSwitchOff, 0);
}

TEST_F(TalkWindowTest, BeforeTheLayoutLoadsQueriesAnswerTheWideAreaAndNoText) {
    CActionMessage* w = Make();
    ASSERT_NE(w, nullptr);
    // The starting values show which outputs are written: without a layout x and y stay at -1 and
    // -2, while width and ratio are set.
    float x = -1.0f, y = -2.0f, width = 0.0f, ratio = 0.5f;
    w->GetTextArea(&x, &y, &width, &ratio);
    EXPECT_EQ(width, kMessageWideTextWidth);
    EXPECT_EQ(ratio, 0.0f);
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(w->SetupTextFont(0xFFFFFFFFu), 0);
    EXPECT_FALSE(w->IsArrowShown());
    w->Control(eMessagePageEndOn);
    EXPECT_FALSE(w->IsArrowShown());
    // The narrow styles narrow only a built window: before the layout every area is the wide one.
    for (int32_t style = 1; style <= 4; ++style) {
        w->style = style;
        w->GetTextArea(&x, &y, &width, &ratio);
        EXPECT_EQ(width, kMessageWideTextWidth) << style;
        w->GetNameArea(&x, &y, &width, &ratio);
        EXPECT_EQ(width, kMessageWideTextWidth) << style;
    }
}

// Style 2 reads its text position from node 20 of object 4, so x = 400 + 200 = 600 and y = 100.
// Style 4 shares that object but uses node 21, which gives x = 610. Style 5 reads the same nodes
// as style 0.
TEST_F(TalkWindowTest, TextAndNameAreasFollowTheStyle) {
    CActionMessage* w = Built();
    ASSERT_NE(w, nullptr);
    const struct {
        int32_t style;
        int32_t textObject, textNode, nameObject, nameNode;
        float width;
    } cases[] = {
        {0, 0, 10, 1, 4, kMessageWideTextWidth},  {1, 3, 20, 3, 19, kMessageNarrowTextWidth},
        {2, 4, 20, 4, 19, kMessageNarrowTextWidth}, {3, 5, 20, 5, 19, kMessageNarrowTextWidth},
        {4, 4, 21, 4, 19, kMessageNarrowTextWidth}, {5, 0, 10, 1, 4, kMessageWideTextWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        w->SetStyle(c.style);
        float x = 0, y = 0, width = 0, ratio = 0;
        w->GetTextArea(&x, &y, &width, &ratio);
        EXPECT_FLOAT_EQ(x, 100.0f * float(c.textObject) + 10.0f * float(c.textNode));
        EXPECT_FLOAT_EQ(y, 5.0f * float(c.textNode));
        EXPECT_EQ(width, c.width);
        w->GetNameArea(&x, &y, &width, &ratio);
        EXPECT_FLOAT_EQ(x, 100.0f * float(c.nameObject) + 10.0f * float(c.nameNode));
        EXPECT_EQ(width, c.width);
    }
    float x = 0, y = 0, width = 0, ratio = 0;
    w->GetSubTextArea(&x, &y, &width, &ratio);  // node 12 of object 0 in every style
    EXPECT_FLOAT_EQ(x, 120.0f);
    EXPECT_EQ(width, kMessageWideTextWidth);
}

TEST_F(TalkWindowTest, TextShowsOnlyOnceTheFrameHasOpenedAndUntilItIsGone) {
    CActionMessage* w = Built();
    ASSERT_NE(w, nullptr);
    // Starts from -1, a value no check expects, so a ratio left unwritten would fail.
    auto ratio = [&] {
        float x = 0, y = 0, width = 0, r = -1;
        w->GetTextArea(&x, &y, &width, &r);
        return r;
    };
    EXPECT_EQ(ratio(), 0.0f);  // inactive
    w->Control(eMessageOpen);
    Frames(w, 1);
    EXPECT_TRUE(w->layout->GetObj(0)->m_active);
    EXPECT_EQ(ratio(), 0.0f);  // opening
    EXPECT_FALSE(IsTalkWindowSteady());
    // Animation 0 is the opening, 1 the steady state and 2 the closing. The steady one is set by
    // hand here instead of waiting for the opening to run out.
    w->layout->GetObj(0)->SetAnim(1, 0);  // the layout's steady animation follows the opening
    EXPECT_EQ(ratio(), 1.0f);
    EXPECT_TRUE(IsTalkWindowSteady());
    w->Control(eMessageClose);
    Frames(w, 1);
    EXPECT_EQ(w->layout->GetObj(0)->m_animId, 2);  // closing
    // The text stays visible through the closing and goes only when the frame object turns
    // inactive.
    EXPECT_EQ(ratio(), 1.0f);
    Frames(w, 12);
    EXPECT_FALSE(w->layout->GetObj(0)->m_active);  // vanished at its end
    EXPECT_EQ(ratio(), 0.0f);
}

// Style 5 has no frame animation to judge by, so being steady depends on whether the window is
// open.
TEST_F(TalkWindowTest, AFramelessWindowIsSteadyOnceOpen) {
    CActionMessage* w = Built();
    ASSERT_NE(w, nullptr);
    w->SetStyle(5);
    EXPECT_FALSE(IsTalkWindowSteady());  // not open
    w->Control(eMessageOpen);
    Frames(w, 30);
    EXPECT_TRUE(IsTalkWindowSteady());
    w->Control(eMessageClose);
    Frames(w, 30);
    EXPECT_FALSE(IsTalkWindowSteady());
}

// Closing jumps from animation 0 straight to 2 without passing through the steady state. An open
// command during the closing leaves animation 2 running, and the opening starts again only once
// the frame is inactive.
TEST_F(TalkWindowTest, ClosingDuringTheOpeningClosesAtOnceAndReopeningWaitsForTheEnd) {
    CActionMessage* w = Built();
    ASSERT_NE(w, nullptr);
    CSEObj* frame = w->layout->GetObj(0);
    w->Control(eMessageOpen);
    Frames(w, 2);
    ASSERT_EQ(frame->m_animId, 0);
    w->Control(eMessageClose);
    Frames(w, 1);
    EXPECT_EQ(frame->m_animId, 2);
    w->Control(eMessageOpen);
    Frames(w, 1);
    EXPECT_EQ(frame->m_animId, 2);  // active: not restarted
    // Brings the open count back to 0, so the frame can run out and stay inactive until the next
    // open command.
    w->Control(eMessageClose);
    Frames(w, 12);
    EXPECT_FALSE(frame->m_active);
    w->Control(eMessageOpen);
    Frames(w, 1);
    EXPECT_EQ(frame->m_animId, 0);
}

// Object 4 is the frame of style 2, and 0, 3 and 5 belong to other styles. The reset clears the
// counts and stops those three immediately, but its own frame stays active until the next update
// starts its closing animation.
TEST_F(TalkWindowTest, ResetCommandInStyleTwoStopsTheOtherFramesAndClosesItsOwn) {
    CActionMessage* w = Built();
    ASSERT_NE(w, nullptr);
    w->SetStyle(2);
    w->Control(eMessageOpen);
    w->Control(eMessageNamePlateOn);
    // Started by hand so that the reset has something to stop.
    for (int32_t n : {0, 3, 5}) w->layout->GetObj(n)->SetAnim(0, 0);
    Frames(w, 1);
    ASSERT_TRUE(w->layout->GetObj(4)->m_active);
    w->Control(eMessageReset);
    EXPECT_EQ(w->openCount, 0);
    EXPECT_EQ(w->nameCount, 0);
    for (int32_t n : {0, 3, 5}) EXPECT_FALSE(w->layout->GetObj(n)->m_active) << n;
    EXPECT_TRUE(w->layout->GetObj(4)->m_active);
    Frames(w, 1);
    EXPECT_EQ(w->layout->GetObj(4)->m_animId, 2);
}

// The name plate of style 0 is object 1. An update that finds the window closed sets the name
// count to 0, so a name plate command sent while it is closed is lost rather than kept for the
// next opening.
TEST_F(TalkWindowTest, ClosingClearsTheNameCountSoTheNamePlateWaitsForTheNextOpening) {
    CActionMessage* w = Built();
    ASSERT_NE(w, nullptr);
    w->Control(eMessageOpen);
    w->Control(eMessageNamePlateOn);
    Frames(w, 1);
    EXPECT_TRUE(w->layout->GetObj(1)->m_active);
    w->Control(eMessageClose);
    Frames(w, 1);
    EXPECT_EQ(w->nameCount, 0);
    EXPECT_EQ(w->layout->GetObj(1)->m_animId, 2);
    Frames(w, 12);
    w->Control(eMessageNamePlateOn);
    Frames(w, 1);
    EXPECT_EQ(w->nameCount, 0);  // the window is closed: cleared again
    EXPECT_FALSE(w->layout->GetObj(1)->m_active);
}

// Styles 2 and 4 share arrow 3, just as they share layout object 4. The arrow commands act at
// once, without an update: page end on starts animation 0 and page end off starts animation 3.
TEST_F(TalkWindowTest, ArrowCommandsActOnTheArrowOfTheStyle) {
    CActionMessage* w = Built();
    ASSERT_NE(w, nullptr);
    const struct {
        int32_t style, arrow;
    } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // The arrow of the previous case may still be playing animation 3 and would count as
        // active.
        for (CSEObj* a : w->arrows) a->Stop();
        w->SetStyle(c.style);
        w->Control(eMessagePageEndOn);
        for (int32_t a = 0; a < kMessageArrows; ++a)
            EXPECT_EQ(w->arrows[a]->m_active, a == c.arrow) << a;
        EXPECT_EQ(w->arrows[c.arrow]->m_animId, 0);
        w->Control(eMessagePageEndOff);
        EXPECT_EQ(w->arrows[c.arrow]->m_animId, 3);
    }
    w->SetStyle(0);
    w->arrows[0]->Stop();
    w->Control(eMessagePageEndOn);
    EXPECT_TRUE(w->IsArrowShown());
}

TEST_F(TalkWindowTest, StylesOutsideTheSixAreTheStandardStyle) {
    CActionMessage* w = Make();
    ASSERT_NE(w, nullptr);
    for (const int32_t style : {-1, 6, 200}) {
        // Style 3 is set first so that the 0 read afterwards must come from the rejected value and
        // cannot be left over from the case before.
        w->SetStyle(3);
        w->SetStyle(style);
        EXPECT_EQ(w->GetStyle(), 0) << style;
    }
    w->SetStyle(5);
    EXPECT_EQ(w->GetStyle(), 5);
}

TEST_F(TalkWindowTest, DrawsTheShownArrowsGlyphOnItsNode) {
    zelk_test::ScopedBatchList batch;
    CActionMessage* w = Built();
    ASSERT_NE(w, nullptr);
    w->Control(eMessageOpen);
    w->Control(eMessagePageEndOn);
    // Drops whatever was batched while the window was being built, so that only the quads from
    // Draw are examined.
    batch.clear();
    w->Draw();
    bool glyph = false;
    for (const auto& q : zelk_test::batched_quads())
        glyph = glyph || (q.priority == kMessageTextPriority && q.width() > 0.0f &&
                          std::abs(q.centreX() - 110.0f) < 17.0f && std::abs(q.centreY() - 55.0f) < 17.0f);
    EXPECT_TRUE(glyph);  // arrow 0 sits on node 11 of object 0
}

}  // namespace
