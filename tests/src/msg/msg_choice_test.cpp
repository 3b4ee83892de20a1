/*
 * Drives a conversation's choice window through gtest: a test fills a request, opens it with
 * OpenChoice, moves it on with Frame, Press or Point, then checks the window's fields and what the
 * callback recorded. MsgChoices holds the request builder and the shared Result, and the fixtures
 * derived from it add a mouse, an archive of icons or a set of pictures. Confirming, cancelling or
 * timing out only settles the choice; the callback count is checked after one more Frame. Window
 * state therefore has to be read before that Frame, because m_choice is expected to be null
 * afterwards.
 */
#include "src/msg/msg_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/input/input_mouse.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/file/file_texture.h"
#include "src/menu/action_pic_sel.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_state_writer.h"

namespace {

using msg_test::MsgWorld;

// The starting values match no outcome the tests expect, so a callback that never ran cannot pass
// for option 0 without a timeout.
struct Result {
    int32_t calls = 0;
    int32_t index = -2;
    int32_t timedOut = -1;
};
// user must point to a Result that is still alive when the window reports. calls is counted up
// rather than set, so a second report would show as 2.
void Record(int32_t index, int32_t timedOut, void* user) {
    auto* r = static_cast<Result*>(user);
    ++r->calls;
    r->index = index;
    r->timedOut = timedOut;
}

class MsgChoices : public MsgWorld {
protected:
    // InitChoiceRequest has to run first, since every field not set here keeps its default. The
    // texts repeat after five options: option 5 is "zero" again and option 11 is "one", which lets
    // the scrolling tests ask for 12 or 14 rows. user points at the fixture's own result, so one
    // Result collects the reports of all windows opened in a test.
    SMsgChoiceRequest Request(int32_t count) {
        SMsgChoiceRequest r;
        InitChoiceRequest(&r);
        static const char* const kTexts[] = {"zero", "one", "two", "three", "four"};
        for (int32_t i = 0; i < count; ++i) r.options[i].text = kTexts[i % 5];
        r.count = count;
        r.callback = &Record;
        r.user = &result;
        return r;
    }
    Result result;
};

TEST_F(MsgChoices, InitialRequestHasNoTestsAndClosesOnItsResult) {
    SMsgChoiceRequest r;
    InitChoiceRequest(&r);
    // Option 31 is checked to show that the defaults reach far beyond the first options. A request
    // that sets only a few options relies on this.
    EXPECT_EQ(r.options[31].flagGroup, 65535);
    EXPECT_EQ(r.options[0].condition, -1);
    EXPECT_EQ(r.options[0].colour, -1);
    EXPECT_EQ(r.bindToTalk, 1);
    EXPECT_EQ(r.closeOnResult, 1);
    EXPECT_EQ(r.count, 0);
}

TEST_F(MsgChoices, AllOptionsFailingClosesOnTheFirstUpdateWithoutACallback) {
    SMsgChoiceRequest r = Request(2);
    r.options[0].flagGroup = 3;  // flag 3/1 must be set: it is clear
    r.options[0].flagBit = 1;
    r.options[0].expected = 1;
    r.options[1].condition = 4;
    r.options[1].expected = 9;
    // Opening succeeds even though neither option can be shown. It is the following Frame that
    // removes the window, so a requester cannot take a non-null return as a promise of a callback.
    ASSERT_NE(conversation->OpenChoice(r), nullptr);
    Frame();
    EXPECT_EQ(conversation->m_choice, nullptr);
    EXPECT_EQ(result.calls, 0);
    EXPECT_EQ(g_MsgChoiceOpenCount.load(), 0);
}

TEST_F(MsgChoices, AnOptionIsShownOnlyWhileItsStoryConditionHasTheExpectedResult) {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "F_ONE"}});
    d.namedFlags.assign(60, {0, 0});
    d.conditions = {{{0, 1, 1}}};  // condition 0: flag (0, 1) set
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    // The guard also destroys the state when an ASSERT leaves the test early. It is declared after
    // image, so it is destroyed first and the state is gone before the bytes it was created from
    // are freed.
    struct Loaded {
        ~Loaded() { CScenarioState::Destroy(); }
    } loaded;
    // With flag (0, 1) set, condition 0 gives 1. Option 1 expects 1 and stays, option 2 expects 0
    // and drops out, and option 0 has no test.
    CScenarioState::SetFlag(0, 1, 1);
    SMsgChoiceRequest r = Request(3);
    r.options[1].condition = 0;
    r.options[1].expected = 1;  // holds
    r.options[2].condition = 0;
    r.options[2].expected = 0;  // fails
    ASSERT_NE(conversation->OpenChoice(r), nullptr);
    Frame();
    ASSERT_NE(conversation->m_choice, nullptr);
    ASSERT_EQ(conversation->m_choice->m_shownCount, 2);
    // m_shownIndex maps a shown row to its index in the request.
    EXPECT_EQ(conversation->m_choice->m_shownIndex[0], 0);
    EXPECT_EQ(conversation->m_choice->m_shownIndex[1], 1);
}

TEST_F(MsgChoices, CancelModeTwoChoosesTheLastOption) {
    SMsgChoiceRequest r = Request(3);
    r.cancelMode = 2;
    conversation->OpenChoice(r);
    for (int i = 0; i < 3; ++i) Press(kMsgChoiceUp);  // none → first → wraps to the last → middle
    Press(kMsgChoiceDown);  // the last
    EXPECT_EQ(conversation->m_choice->m_cursor, 2);
    Press(1u << CancelButtonIndex);
    // The callback is checked after this extra Frame. choiceResult on the conversation must carry
    // the same index as the callback.
    Frame();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.index, 2);
    EXPECT_EQ(result.timedOut, 0);
    EXPECT_EQ(conversation->choiceResult, 2);
    EXPECT_EQ(conversation->m_choice, nullptr);
}

TEST_F(MsgChoices, TimesOutWhenTheElapsedTimeReachesTheLimit) {
    SMsgChoiceRequest r = Request(2);
    r.timeLimit = 120.0f;
    conversation->OpenChoice(r);
    // The limit counts updates here: after 119 of them the choice is still open, and update 120
    // reaches 120.0.
    for (int i = 0; i < 119; ++i) Frame();
    EXPECT_EQ(conversation->m_choice->m_done, 0);
    EXPECT_EQ(conversation->m_choice->m_cursor, 0) << "the cursor came to the first option after half a second";
    Frame();  // update 120
    // The timeout is only marked in update 120. The window must survive that update, and the next
    // Frame delivers index 0, the option under the cursor.
    ASSERT_NE(conversation->m_choice, nullptr);
    EXPECT_EQ(conversation->m_choice->m_timedOut, 1);
    Frame();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.timedOut, 1);
    EXPECT_EQ(result.index, 0);
}

TEST_F(MsgChoices, ShufflesOptionsAndKeepsASingleOne) {
    SMsgChoiceRequest one = Request(1);
    one.shuffle = 1;
    conversation->OpenChoice(one);
    EXPECT_EQ(conversation->m_choice->m_shownCount, 1);
    EXPECT_EQ(conversation->m_choice->m_shownIndex[0], 0);
    // The first window has to be closed, because OpenChoice returns a window that is already open
    // and would ignore the new request.
    conversation->CloseChoice();
    SMsgChoiceRequest five = Request(5);
    five.shuffle = 1;
    conversation->OpenChoice(five);
    // One bit is set for each request index. Indices 0 to 4 give 1 + 2 + 4 + 8 + 16 = 31 in any
    // order, while a duplicate leaves a gap: 0, 1, 1, 3, 4 would give 27.
    int32_t seen = 0;
    for (int32_t i = 0; i < 5; ++i) seen |= 1 << conversation->m_choice->m_shownIndex[i];
    EXPECT_EQ(seen, 31) << "every option once";
}

TEST_F(MsgChoices, BindsThePlayersActiveFlagWhileShown) {
    CMsgPlay* p = Start(zelk_test::one_talk_image({{"x", -1, {}}}));
    ASSERT_TRUE(RunUntil(p, 6));
    // Request leaves bindToTalk at its default of 1. The player's active flag is then expected to
    // be the opposite of the window's shown state: 0 when open, 1 when hidden, 0 when shown again
    // and 1 once closed.
    SMsgChoiceRequest r = Request(2);
    conversation->OpenChoice(r);
    EXPECT_EQ(p->active, 0);
    conversation->m_choice->SetShown(0);
    EXPECT_EQ(p->active, 1);
    conversation->m_choice->SetShown(1);
    EXPECT_EQ(p->active, 0);
    conversation->CloseChoice();
    EXPECT_EQ(p->active, 1);
}

TEST_F(MsgChoices, DrawsTheRowsAndTheDescriptionUnderTheCursor) {
    SMsgChoiceRequest r = Request(2);
    r.options[1].description = "about one";
    conversation->OpenChoice(r);
    const int32_t before = font.m_prints;
    Press(kMsgChoiceDown);
    // The cursor starts on no row, so the first press reaches option 0 and this one option 1, the
    // only option with a description. The final check also fixes the drawing order: the
    // description is printed after the row texts.
    Press(kMsgChoiceDown);
    EXPECT_GT(font.m_prints, before);
    EXPECT_STREQ(font.m_lastText, "about one");
}

// The choice with the mouse in use: the pointer at a point of the 1280 x 720 screen, the left button
// clicked or the wheel turned in the frame.
class MsgChoicesWithMouse : public MsgChoices {
protected:
    // The exchange installs the test's mouse and keeps the previous pointer in one step, so
    // TearDown can put it back.
    void SetUp() override {
        MsgChoices::SetUp();
        saved = g_pInputMouse.exchange(&mouse);
    }
    // The global pointer is restored before the fixture goes, or it would be left pointing at a
    // destroyed mouse member.
    void TearDown() override {
        g_pInputMouse.store(saved);
        MsgChoices::TearDown();
    }
    // Runs exactly one Frame with the given input. The click, wheel and changed values are cleared
    // afterwards so that a later plain Frame does not repeat them, while the pointer stays where
    // it was put.
    void Point(int32_t x, int32_t y, int32_t click = 0, float wheelDown = 0.0f) {
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
        mouse.m_clicks[0] = click;
        mouse.m_wheelDown = wheelDown;
        mouse.m_changed = 1;
        Frame();
        mouse.m_clicks[0] = 0;
        mouse.m_wheelDown = 0.0f;
        mouse.m_changed = 0;
    }
    InputMouse mouse;
    InputMouse* saved = nullptr;
};

TEST_F(MsgChoicesWithMouse, ThePointersRowTakesTheCursorAndAClickOnItChoosesIt) {
    conversation->OpenChoice(Request(3));  // rows centred at y 275, 315 and 355 of the window at x 465-815
    struct Step {
        int32_t x, y;
        int32_t cursor;
    };
    // Each point lies within 5 units of a row centre: 320 is near 315 (row 1), 280 near 275 (row
    // 0) and 350 near 355 (row 2). The last point has the same height as the one before but lies
    // right of x 815, so the cursor must stay on 2.
    const Step steps[] = {{640, 320, 1}, {500, 280, 0}, {800, 350, 2}, {900, 350, 2} /* beside the window */};
    for (const Step& st : steps) {
        Point(st.x, st.y);
        EXPECT_EQ(conversation->m_choice->m_cursor, st.cursor) << st.x << "," << st.y;
    }
    EXPECT_EQ(conversation->m_choice->m_lastCue, int32_t(kMsgChoiceCueMove));
    // The cursor is still on row 2 here, so the click has to move it and choose in the same frame.
    // The next Frame reports the result.
    Point(640, 280, 1);  // a click on the first row
    Frame();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.index, 0);
    EXPECT_EQ(conversation->m_choice, nullptr);
}

TEST_F(MsgChoicesWithMouse, TheWheelAndClicksPastALongListScrollItByARow) {
    conversation->OpenChoice(Request(14));  // 8 of 14 rows shown: 6 hidden
    CMsgChoice* choice = conversation->m_choice;
    Point(640, 315);  // the pointer takes a row first
    ASSERT_GE(choice->m_cursor, 0);
    Point(640, 315, 0, 1.0f);
    EXPECT_EQ(choice->m_firstRow, 1);
    // m_rowY is relative to the window, so m_windowY is added to get the screen position of the
    // last visible row.
    const float lastRowY = choice->m_windowY + choice->m_rowY[kMsgChoiceVisibleRows - 1];
    // Rows are 40 apart, so this point is where the next row would be. The click moves the first
    // row from 1 to 2 instead of choosing.
    Point(640, int32_t(lastRowY) + 40, 1);  // a click just below the list
    EXPECT_EQ(choice->m_firstRow, 2);
    EXPECT_EQ(result.calls, 0) << "a click beside the rows chooses nothing";
    EXPECT_GE(choice->m_cursor, choice->m_firstRow) << "the cursor stays on a shown row";
}

TEST_F(MsgChoices, ALongListDrawsItsFrameAndBlinksTheArrowsOnTheSidesWithHiddenRows) {
    conversation->OpenChoice(Request(12));
    CMsgChoice* choice = conversation->m_choice;
    // Draws the list once and returns the number of quads in the arrow colour, with the top edge
    // of the highest one in *top. *top stays at 1e9 when no arrow is drawn, so it means something
    // only if the count is above 0. The frame is recognised by its width of 350, the window's span
    // from x 465 to 815.
    auto arrows = [&](float* top) {
        zelk_test::ScopedBatchList batch;
        choice->DrawList();
        int32_t n = 0, frames = 0;
        *top = 1e9f;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) {
            if (q.colour[0] == 0xFF00FFFFu) {
                ++n;
                *top = std::min(*top, q.top());
            }
            if (std::fabs(q.width() - 350.0f) < 0.01f) ++frames;
        }
        EXPECT_GE(frames, 1) << "the select window's frame";
        return n;
    };
    const float firstY = choice->m_windowY + choice->m_rowY[0];
    const float lastY = choice->m_windowY + choice->m_rowY[kMsgChoiceVisibleRows - 1];
    float top = 0.0f;
    ASSERT_GT(arrows(&top), 0) << "rows hidden below: the lower arrow, in the first half of the second";
    EXPECT_NEAR(top, lastY + 28.0f, 0.01f);
    // Thirty updates are half of the blink cycle: the arrow seen just after opening is gone after
    // these, and an arrow is visible again after the next thirty.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(arrows(&top), 0) << "the second half of the second";
    // Scrolled to the end, only the upper arrow is left.
    choice->SetCursor(11, -1);
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_GT(arrows(&top), 0);
    EXPECT_NEAR(top, firstY - 44.0f, 0.01f);
}

TEST_F(MsgChoices, AnOpenChoiceIsReturnedAndAnUnknownKindOpensNothing) {
    SMsgChoiceRequest two = Request(2);
    CMsgChoice* first = conversation->OpenChoice(two);
    ASSERT_NE(first, nullptr);
    Press(kMsgChoiceDown);
    // The cursor is kept to show that the second OpenChoice neither replaces the window nor resets
    // its position.
    const int32_t cursor = first->m_cursor;
    SMsgChoiceRequest five = Request(5);
    EXPECT_EQ(conversation->OpenChoice(five, kMsgChoiceWithPictures), first) << "the open window, not a new one";
    EXPECT_EQ(conversation->m_choice->m_shownCount, 2);
    EXPECT_EQ(conversation->m_choice->m_cursor, cursor);
    EXPECT_EQ(g_MsgChoiceOpenCount.load(), 1);
    conversation->CloseChoice();
    // Kind 3 is not a known kind. The open count has to stay at 0, so a refused request must not
    // be counted as an open window.
    EXPECT_EQ(conversation->OpenChoice(two, 3), nullptr);
    EXPECT_EQ(conversation->m_choice, nullptr);
    EXPECT_EQ(g_MsgChoiceOpenCount.load(), 0);
}

// A conversation that starts while the player chooses does not duck the music; its end, once the window
// has gone, runs the whole restore; with no window open a conversation ducks at once.
TEST_F(MsgChoices, AConversationStartedWhileAChoiceIsOpenLeavesTheMusicUnducked) {
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(bgm, nullptr);
    SMsgChoiceRequest two = Request(2);
    ASSERT_NE(conversation->OpenChoice(two), nullptr);
    // The window is still open, so the start of the conversation is only noted in m_duckDeferred
    // and m_duckingApplies stays 0.
    bgm->BeginTalkDuck();
    EXPECT_EQ(bgm->m_duckingApplies, 0);
    EXPECT_EQ(bgm->m_duckDeferred, 1);
    // Two fields with similar names are at work: m_duckDeferral is back at 0 once the window
    // closes, while m_duckDeferred is checked only after EndTalkDuck.
    conversation->CloseChoice();
    EXPECT_EQ(bgm->m_duckDeferral, 0) << "the window's end lifts the deferral";
    bgm->EndTalkDuck();
    EXPECT_EQ(bgm->m_duckDeferred, 0);
    bgm->BeginTalkDuck();
    EXPECT_EQ(bgm->m_duckingApplies, 1) << "without a window the conversation ducks";
    EXPECT_FLOAT_EQ(bgm->m_duckFactor, 0.7f);
    bgm->EndTalkDuck();
}

// The icon archive and the icons of options 0 and 2 (option 1 has no icon).
class MsgIconChoices : public MsgChoices {
protected:
    // The base SetUp must come first because the graphics layer uses its handle table. The archive
    // has to be written before a test opens the choice that loads it.
    void SetUp() override {
        MsgChoices::SetUp();
        graphics.emplace(false);  // on the file system fixture's handle table
        dir.write("data/icons.par", zelk_test::write_par({{"a.dds", zelk_test::small_dds(1)}, {"c.dds", zelk_test::small_dds(3)}}));
        std::snprintf(paths.archive, sizeof paths.archive, "data/icons.par");
        // The archive stores the entry as "a.dds", while the option's path names it as if
        // data/icons.par were a directory called data/icons.
        std::snprintf(paths.options[0], sizeof paths.options[0], "data/icons/a.dds");
        std::snprintf(paths.options[2], sizeof paths.options[2], "data/icons/c.dds");
    }
    void TearDown() override {
        manager.DestroyAll();  // the icons' textures go before the graphics layer, and it before the handle table
        graphics.reset();
        MsgChoices::TearDown();
    }
    // Held in an optional so that it can be created after the base SetUp and destroyed before the
    // base TearDown.
    std::optional<zelk_test::ScopedGraphics> graphics;
    SMsgChoiceIconPaths paths{};
};

TEST_F(MsgIconChoices, IconsLoadAfterTheArchiveAndDrawBesideTheirRowsOnceAllHaveArrived) {
    SMsgChoiceRequest r = Request(3);
    auto* choice = dynamic_cast<CMsgChoiceIcon*>(conversation->OpenChoice(r, kMsgChoiceWithIcons, &paths));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->m_icons[0], nullptr) << "no icon loader before the archive is in";
    // The wait is limited to 10 updates, so a load that never finishes fails at the ASSERT below
    // instead of hanging the test.
    for (int i = 0; i < 10 && !choice->AreIconsLoaded(); ++i) Frame();
    ASSERT_TRUE(choice->AreIconsLoaded());
    EXPECT_GE(choice->IconTexture(0), 0);
    EXPECT_EQ(choice->IconTexture(1), -1);
    EXPECT_GE(choice->IconTexture(2), 0);
    zelk_test::ScopedBatchList batch;
    choice->DrawList();
    std::vector<zelk_test::DrawnQuad> icons;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
        if (q.texture == choice->IconTexture(0) || q.texture == choice->IconTexture(2)) icons.push_back(q);
    ASSERT_EQ(icons.size(), 2u);
    // The batch keeps its own order: top row first here.
    std::sort(icons.begin(), icons.end(), [](const zelk_test::DrawnQuad& a, const zelk_test::DrawnQuad& b) {
        return a.centreY() < b.centreY();
    });
    for (size_t i = 0; i < icons.size(); ++i) {
        // Option 1 has no icon, so after sorting by height the second quad belongs to row 2.
        const int32_t row = i == 0 ? 0 : 2;
        EXPECT_NEAR(icons[i].width(), 40.0f, 0.01f);
        EXPECT_NEAR(icons[i].height(), 40.0f, 0.01f);
        EXPECT_EQ(icons[i].texture, choice->IconTexture(row));
        // Distances from the first icon are compared, not absolute positions, so a constant offset
        // between an icon and its row does not matter.
        EXPECT_NEAR(icons[i].centreY() - icons[0].centreY(), choice->m_rowY[row] - choice->m_rowY[0], 0.01f);
        EXPECT_NEAR(icons[i].centreX(), icons[0].centreX(), 0.01f);
    }
    // Once loaded it behaves as the plain choice.
    Press(kMsgChoiceDown);
    Confirm();
    Frame();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(conversation->m_choice, nullptr);
}

TEST_F(MsgIconChoices, AMissingArchiveStillLetsTheChoiceRunWithoutIcons) {
    std::snprintf(paths.archive, sizeof paths.archive, "data/none.par");
    std::snprintf(paths.options[0], sizeof paths.options[0], "data/none/a.dds");
    paths.options[2][0] = '\0';
    auto* choice = dynamic_cast<CMsgChoiceIcon*>(conversation->OpenChoice(Request(2), kMsgChoiceWithIcons, &paths));
    ASSERT_NE(choice, nullptr);
    for (int i = 0; i < 10 && !choice->AreIconsLoaded(); ++i) Frame();
    // A failed load must also count as finished, otherwise the choice would wait for icons that
    // never come. The icon then has texture -1.
    EXPECT_TRUE(choice->AreIconsLoaded());
    EXPECT_EQ(choice->IconTexture(0), -1);
    Press(kMsgChoiceDown);
    Confirm();
    Frame();
    EXPECT_EQ(result.calls, 1);
}

// Five pictures in two rows: options 0-1, then 2-4.
class MsgPictureChoices : public MsgChoices {
protected:
    // count must not exceed 5, the size of kPictures. The picture set and chosen are fixture
    // members because the window writes its result through the pointer after this call has
    // returned. The last argument, 3, becomes the column count of the picture screen.
    CMsgChoicePicture* Open(int32_t count, int32_t cancelMode = 0) {
        SMsgChoiceRequest r = Request(count);
        r.cancelMode = cancelMode;
        pictures.result = &chosen;
        for (int32_t i = 0; i < count; ++i) pictures.pictures[i] = kPictures[i];
        return dynamic_cast<CMsgChoicePicture*>(conversation->OpenChoice(r, kMsgChoiceWithPictures, &pictures, 3));
    }
    static constexpr const char* kPictures[5] = {"p0.dds", "p1.dds", "p2.dds", "p3.dds", "p4.dds"};
    SMsgChoicePictureSet pictures{};
    int32_t chosen = -7;
};

TEST_F(MsgPictureChoices, TheScreenIsFilledStartedAndFollowsTheCursor) {
    CMsgChoicePicture* choice = Open(5);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->m_visibleRows, 4);
    auto* screen = dynamic_cast<CActionPicSel*>(GetActionById(kPictureSelectActionId));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->m_count, 5);
    EXPECT_STREQ(screen->m_pictures[3], "p3.dds");
    EXPECT_STREQ(screen->m_texts[3], "three");
    EXPECT_EQ(screen->m_columns, 3);
    EXPECT_FALSE(screen->IsStarted());
    // The screen is filled when the choice opens but starts only with the first update.
    Frame();
    EXPECT_TRUE(screen->IsStarted());
    Press(kMsgChoiceRight);
    EXPECT_EQ(screen->m_cursor, 0) << "the first press puts the cursor on the grid";
    Press(kMsgChoiceRight);
    EXPECT_EQ(screen->m_cursor, 1);
    choice->SetShown(0);
    EXPECT_EQ(screen->m_shown, 0);
    choice->SetShown(1);
    EXPECT_EQ(screen->m_shown, 1);
    conversation->CloseChoice();
    // Closing the window only queues the screen for destruction. The queue has to be flushed
    // before the lookup by id returns null.
    manager.FlushDestroyQueue();
    EXPECT_EQ(GetActionById(kPictureSelectActionId), nullptr) << "the screen goes with the window";
}

TEST_F(MsgPictureChoices, LeftAndRightWrapInsideTheRowUpAndDownSwitchHalves) {
    CMsgChoicePicture* choice = Open(5);
    ASSERT_NE(choice, nullptr);
    Press(kMsgChoiceRight);  // onto option 0
    struct Step {
        uint32_t button;
        int32_t cursor;
    };
    // The steps form one path, each starting where the last ended: 0, 1, 0, 1, 3, 4, 2, 4, 1. Down
    // from option 1 keeps column 1 and gives 2 + 1 = 3. Up from option 4 leaves column 2, which
    // the two-option row lacks, so it ends in column 1. Changing one step shifts all later
    // expectations.
    const Step steps[] = {
        {kMsgChoiceRight, 1}, {kMsgChoiceRight, 0},  // the first row is options 0 and 1
        {kMsgChoiceLeft, 1},  {kMsgChoiceDown, 3},   // the same column of the second row
        {kMsgChoiceRight, 4}, {kMsgChoiceRight, 2},  // the second row is options 2 to 4
        {kMsgChoiceLeft, 4},  {kMsgChoiceUp, 1},     // the first row is shorter: its last column
    };
    for (const Step& s : steps) {
        Press(s.button);
        EXPECT_EQ(choice->m_cursor, s.cursor) << std::hex << s.button;
    }
}

TEST_F(MsgPictureChoices, TheChosenPictureGoesToResultSlotZeroAndTheRequestersVariable) {
    CMsgChoicePicture* choice = Open(5, 1);
    ASSERT_NE(choice, nullptr);
    Frame();
    auto* screen = dynamic_cast<CActionPicSel*>(GetActionById(kPictureSelectActionId));
    ASSERT_NE(screen, nullptr);
    Press(kMsgChoiceRight);
    Press(kMsgChoiceDown);
    // Right puts the cursor on option 0, and Down keeps column 0, which in the second row is
    // option 2.
    ASSERT_EQ(choice->m_cursor, 2);
    Confirm();
    // The variable and result slot 0 are filled as soon as the choice is confirmed, one Frame
    // before the callback count is checked.
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(conversation->resultSlots[0], 2);
    EXPECT_EQ(screen->m_shown, 0) << "the running screen is hidden on close";
    // This update also removes the first window, which the second Open below needs in order to get
    // a new one.
    Frame();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.index, 2);
    // Cancel mode 1 chooses the first picture.
    chosen = -7;
    Open(5, 1);
    Frame();
    Press(kMsgChoiceRight);  // onto the first picture
    Press(1u << CancelButtonIndex);
    EXPECT_EQ(chosen, 0);
}

}  // namespace
