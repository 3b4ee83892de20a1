#include "src/activity/hitman.h"

#include <gtest/gtest.h>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/file/file_hitman.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/action/action_pause.h"
#include "src/pause/pause_pages.h"
#include "src/pause/pause_substory_hitman.h"
#include "src/sixaxis_slot.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/held_mode.h"

namespace {


class WantedList : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pActionManager = nullptr;
    }
    // The controller as the page makes it, with a list of `entries` targets and input on.
    CActionHitman* Open(uint32_t entries, int32_t listKind = 2) {
        auto* board = dynamic_cast<CActionHitman*>(CreateAction(kHitmanActionId, nullptr));
        if (board == nullptr) return nullptr;
        board->SetMode(listKind, 0);
        board->GetList()->foundCount = board->GetList()->districtCount = entries;
        zelk_test::CseProjects::Pump();
        Frame(board);
        board->m_inputOn = 1;
        return board;
    }
    void Frame(CActionHitman* board, uint32_t buttons = 0) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        board->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    static uint32_t Decide() { return 1u << ConfirmButtonIndex; }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }

    CActionManager manager;
    zelk_test::CseProjects projects{{{kHitmanLayoutName, zelk_test::simple_csb(1)}}};
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(WantedList, TheCursorScrollsAndWrapsThroughTheList) {
    struct Step {
        uint32_t button;
        int32_t cursor, scroll;
    };
    struct Case {
        uint32_t entries;
        int32_t startCursor, startScroll;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Nine entries, six rows: down on the last row scrolls; at the end it wraps to the top.
        {9, 5, 0, {{kPadMenuDown, 5, 1}, {kPadMenuDown, 5, 2}, {kPadMenuDown, 5, 3}, {kPadMenuDown, 0, 0}}},
        {9, 0, 0, {{kPadMenuUp, 5, 3}, {kPadMenuUp, 4, 3}}},
        // Four entries: up at the first wraps to the last row without scrolling.
        {4, 0, 0, {{kPadMenuUp, 3, 0}, {kPadMenuDown, 0, 0}, {kPadMenuDown, 1, 0}}},
    };
    for (const Case& c : cases) {
        CActionHitman* board = Open(c.entries);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->m_pageSize, int32_t(c.entries < 6 ? c.entries : 6));
        board->m_cursor = c.startCursor;
        board->m_scroll = c.startScroll;
        for (const Step& s : c.steps) {
            Frame(board, s.button);
            EXPECT_EQ(board->m_cursor, s.cursor) << c.entries;
            EXPECT_EQ(board->m_scroll, s.scroll) << c.entries;
        }
        board->DestroyNow();
    }
}

TEST_F(WantedList, AnEmptyListRefusesDecideAndItsMessageClosesTheBoard) {
    CActionHitman* board = Open(0);
    ASSERT_NE(board, nullptr);
    Frame(board, Decide());
    EXPECT_EQ(board->m_requestedView, 0);
    EXPECT_EQ(board->GetPicture(), nullptr);
    board->m_messageMode = 2;
    Frame(board, Decide());
    EXPECT_EQ(board->m_messageMode, 0);
    EXPECT_EQ(board->m_closeRequested, 1);
}

TEST_F(WantedList, DecideOpensTheDetailViewAndCancelReturnsToTheList) {
    CActionHitman* board = Open(3);
    ASSERT_NE(board, nullptr);
    Frame(board, Decide());
    EXPECT_EQ(board->m_requestedView, 2);
    EXPECT_EQ(board->m_viewChanged, 1);
    ASSERT_NE(board->GetPicture(), nullptr);
    EXPECT_EQ(board->GetPicture()->textureFlags, 7u) << "the picture is made with texture flags 7";
    // The page follows: shows view 2, raises view changed and input on once it has switched.
    board->m_shownView = 2;
    zelk_test::CseProjects::Pump();
    Frame(board);
    EXPECT_EQ(board->m_viewChanged, 0);
    board->m_inputOn = 1;
    Frame(board, Decide());
    EXPECT_EQ(board->m_accepted, 1);  // neither flag column is set
    Frame(board, Cancel());
    EXPECT_EQ(board->m_requestedView, 0);
    EXPECT_EQ(board->GetPicture(), nullptr);
    EXPECT_EQ(board->m_closeRequested, 0);
    // Cancel in the list closes the board.
    board->m_shownView = 0;
    Frame(board, Cancel());
    EXPECT_EQ(board->m_closeRequested, 1);
}

// The pause page drives the controller as a player sees it: it opens the board, lets it take input, follows
// the view it asks for and closes it when asked.
TEST_F(WantedList, ThePausePageOpensTheBoardFollowsItsViewsAndClosesIt) {
    CPauseSubstoryHitman page(2, 0);
    EXPECT_EQ(page.GetController(), nullptr);
    page.Open();
    CActionHitman* board = page.GetController();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_listKind, 2);
    board->GetList()->foundCount = board->GetList()->districtCount = 3;
    board->m_messageMode = 0;  // the list has targets now
    zelk_test::CseProjects::Pump();
    Frame(board);
    EXPECT_EQ(board->m_inputOn, 0);
    page.Update();
    EXPECT_EQ(board->m_inputOn, 1);  // the board is up: input goes to it
    Frame(board, kPadMenuDown);
    EXPECT_EQ(board->m_cursor, 1);
    Frame(board, Decide());
    EXPECT_EQ(board->m_requestedView, 2);
    page.Update();
    EXPECT_EQ(board->m_shownView, 2);
    EXPECT_EQ(board->m_viewChanged, 1);
    zelk_test::CseProjects::Pump();
    Frame(board);  // the picture is in: the controller takes the switch over and waits for input
    EXPECT_EQ(board->m_viewChanged, 0);
    EXPECT_EQ(board->m_inputOn, 0);
    page.Update();
    EXPECT_EQ(board->m_inputOn, 1);
    Frame(board, Cancel());
    EXPECT_EQ(board->m_requestedView, 0);
    page.Update();
    EXPECT_EQ(board->m_shownView, 0);
    page.Update();
    Frame(board);
    page.Update();
    Frame(board, Cancel());
    EXPECT_EQ(board->m_closeRequested, 1);
    EXPECT_EQ(page.GetState(), 0);
    page.Update();
    EXPECT_EQ(page.GetState(), 1);
    EXPECT_EQ(page.GetController(), nullptr);
    EXPECT_EQ(GetActionById(kHitmanActionId), nullptr);
}

TEST_F(WantedList, ThePausePageShowsTheEmptyListMessageThatClosesTheBoard) {
    CPauseSubstoryHitman page(1, 0);
    page.Open();
    CActionHitman* board = page.GetController();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_messageMode, 2);
    zelk_test::CseProjects::Pump();
    Frame(board);
    page.Update();
    Frame(board, Decide());
    EXPECT_EQ(board->m_closeRequested, 1);
    page.Update();
    EXPECT_EQ(page.IsFinished(), 1);
    EXPECT_EQ(GetActionById(kHitmanActionId), nullptr);
}

// The board is stepped by the action manager's update pass, which runs it in the field modes and in the
// world-freezing modes a popup or a menu screen holds: there its message still closes on cancel.
TEST_F(WantedList, TheUpdatePassStepsTheBoardInTheFieldAndInTheFreezingModes) {
    for (uint32_t mode : {0u, 3u, 12u, 17u, 18u}) {
        SCOPED_TRACE(testing::Message() << "game mode " << mode);
        CActionHitman* board = Open(3);
        ASSERT_NE(board, nullptr);
        zelk_test::HoldMode(manager, mode);
        board->m_messageMode = 1;
        pads[0].held = pads[0].pressed = Cancel();
        g_pInputDeviceManager->PreUpdate();
        manager.RunFrame();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
        EXPECT_EQ(board->m_closeRequested, 1);
        board->DestroyNow();
        zelk_test::ReleaseMode(manager);
    }
}

TEST_F(WantedList, ClosingThePageTakesTheBoardAway) {
    {
        CPauseSubstoryHitman page;
        page.Open();
        ASSERT_NE(GetActionById(kHitmanActionId), nullptr);
    }
    EXPECT_EQ(GetActionById(kHitmanActionId), nullptr);
}

// The pause root makes the hitman page with its other pages; opening it puts the board up, and the board's
// close request brings the root back to its menu.
TEST_F(WantedList, ThePauseRootsHitmanPageOpensAndClosesTheBoard) {
    auto* root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
    ASSERT_NE(root, nullptr);
    auto* page = dynamic_cast<CPauseSubstoryHitman*>(root->Page(kPausePageHitman));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetActionById(kHitmanActionId), nullptr);
    ASSERT_TRUE(root->OpenPage(kPausePageHitman));
    CActionHitman* board = page->GetController();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(GetActionById(kHitmanActionId), board);
    // The list is empty: the page shows the message that any button dismisses, and the board closes.
    zelk_test::CseProjects::Pump();
    Frame(board);
    page->Update();
    Frame(board, Cancel());
    EXPECT_EQ(board->m_closeRequested, 1);
    EXPECT_EQ(root->OpenPageNumber(), kPausePageHitman);
    root->Update();  // the page closes the board and tells the root, which lets it go in the same frame
    EXPECT_EQ(root->OpenPageNumber(), 0);
    EXPECT_EQ(root->GetRootState(), CActionPauseRoot::kStateMenu);
    EXPECT_EQ(GetActionById(kHitmanActionId), nullptr);
}

// The player reaches the board from the pause menu: the menu's cursor on the hitman row and confirm open
// the hitman page, which puts the board up over the target table.
TEST_F(WantedList, ThePauseMenusHitmanRowOpensTheBoard) {
    auto* root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
    ASSERT_NE(root, nullptr);
    root->Open();
    auto press = [&](uint32_t buttons) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        root->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
        root->Update();
        g_pInputDeviceManager->PostUpdate();
    };
    press(0);  // the opening frame reads no input
    for (int32_t row = 1; row < kPausePageHitman; ++row) press(kPadMenuDown);
    EXPECT_EQ(GetActionById(kHitmanActionId), nullptr);
    press(Decide());
    EXPECT_EQ(root->OpenPageNumber(), kPausePageHitman);
    auto* page = dynamic_cast<CPauseSubstoryHitman*>(root->Page(kPausePageHitman));
    ASSERT_NE(page, nullptr);
    CActionHitman* board = page->GetController();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(GetActionById(kHitmanActionId), board);
    ASSERT_NE(board->GetList(), nullptr);
}

}  // namespace
