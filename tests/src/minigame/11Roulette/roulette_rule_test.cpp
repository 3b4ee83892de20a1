/*
 * Drives the rule menu of the betting table and the page viewer it opens, and checks what stops
 * meanwhile, how pages turn and how each way out leads back. Step feeds one pad to both the board
 * and the rule task, runs a table frame, delivers files and then updates the viewer. OpenAtBetting
 * must come first in a test, since it creates the table and hooks up the pad. Choose and
 * OpenPicture build on Step to reach the menu and an open picture. Tests that need real pages read
 * them from a temporary folder through a file manager that TearDown takes down again.
 */
#include "src/minigame/11Roulette/roulette_rule.h"

#include <gtest/gtest.h>

#include "src/action/action_turn_page.h"
#include "src/file/file_texture.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_message.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "src/minigame/11Roulette/roulette_task_wheel.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/sound_core_fixture.h"

using namespace mng_roulette;
using roulette_test::ScriptedMouse;

namespace {

// The file system runs under the table; the rule pictures are read from a folder of the test once a
// picture opens (the table's own files arrive by hand, as in the other table tests).
class RouletteRules : public roulette_test::RouletteTestOn<zelk_test::FileSystemTest> {
protected:
    // The table goes first, because a viewer it still has open uses the textures, graphics layer
    // and file manager released after it.
    void TearDown() override {
        Destroy();
        // The page textures go before the graphics layer does.
        manager.DestroyAll();
        graphics.reset();
        if (files != nullptr) {
            // Cancelling and then waiting leaves no read running when the manager is deleted; the
            // global pointer is cleared before that, so it does not dangle.
            files->CancelAll();
            files->WaitAll();
            g_pFileManager = nullptr;
            delete files;
            // The earlier file access is put back only when ReadPicturesFromFolder replaced it,
            // which is when files is set.
            vqd::file_access_set(previousAccess);
        }
        RouletteTestOn::TearDown();
    }
    // Writes the topics' pages and starts a file manager over them, with a graphics layer for their textures.
    void ReadPicturesFromFolder() {
        graphics = std::make_unique<zelk_test::ScopedGraphics>(false);
        // Topics without a picture are passed over. The page number is appended to the picture's
        // name, so a topic with three pages gets files ending in 0.dds, 1.dds and 2.dds.
        for (const RouletteRuleTopic& topic : kRouletteRuleTopics)
            for (uint32_t page = 0; topic.picture != nullptr && page < topic.pages; ++page)
                dir.write(std::string(topic.picture) + std::to_string(page) + ".dds", zelk_test::small_dds(page + 1));
        access = std::make_unique<zelk_test::RootedAccess>(dir.path());
        // The access in force before is kept, so that TearDown can restore it before the rooted
        // one is destroyed with the fixture.
        previousAccess = vqd::file_access_set(access.get());
        files = new CFileManager(64);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
    }

    // The table is betting, its board and rule menu on the test's pad.
    void OpenAtBetting() {
        ASSERT_NE(Create(), nullptr);
        ArriveGoodFiles();
        game = main->game;
        board = game->board;
        ASSERT_NE(board->ruleTask, nullptr);
        // Board and rule task share one pad, so a test need not know which of them is listening
        // when it presses a button.
        board->input = &pad;
        board->ruleTask->input = &pad;
        for (int f = 0; f < 3000 && !board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) Step(0);
        ASSERT_TRUE(board->IsInState(&CRouletteTaskLayout::BettingInput));
    }
    // Runs one frame with the given buttons freshly pressed. The order matters: the table acts
    // first, then its file requests are completed, then the viewer sees them, so a picture asked
    // for in this frame can arrive within the same Step.
    void Step(uint32_t buttons) {
        pad.Record(0, 0, 0, 0, 0);
        pad.Record(buttons, 0, 0, 0, 0);
        Frame();
        scene->taskList->Draw(22);
        // The page viewer is an action of its own, stepped by the action manager after the table.
        if (files != nullptr && !filesHeld) {
            // Waiting for the reads before the update makes arrival independent of disk speed;
            // with filesHeld set, neither happens and the requests stay open.
            files->WaitAll();
            files->Update();
        }
        // With no viewer registered the lookup gives null, the cast passes it on, and nothing is
        // updated.
        if (auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId))) viewer->Update();
    }
    // Waits for the menu to stand open, then lets it choose the item.
    bool Choose(int32_t item) {
        // Fails if the menu is not open within 20 frames, or if it is still waiting 300 frames
        // after the choice was set.
        CRouletteTaskRule* rule = board->ruleTask;
        for (int f = 0; f < 20 && !rule->IsInState(&CRouletteTaskRule::WaitMenu); ++f) Step(0);
        if (!rule->IsInState(&CRouletteTaskRule::WaitMenu) || rule->selectWindow == nullptr) return false;
        // Noted before the automatic choice can move the selection, so shownWith holds the item
        // the menu opened on.
        shownWith = rule->selectWindow->current;
        rule->selectWindow->automatic = 1;
        rule->selectWindow->automaticChoice = item;
        for (int f = 0; f < 300 && rule->IsInState(&CRouletteTaskRule::WaitMenu); ++f) Step(0);
        return !rule->IsInState(&CRouletteTaskRule::WaitMenu);
    }

    // Opens the picture of a topic and waits until its pages can turn.
    CActionTurnPage* OpenPicture(int32_t topic) {
        // A test may have set up the folder itself; a second file manager would replace the first
        // one and leak it.
        if (files == nullptr) ReadPicturesFromFolder();
        Step(kBoardPadRules);
        if (!Choose(topic)) return nullptr;
        CRouletteTaskRule* rule = board->ruleTask;
        for (int f = 0; f < 5 && !rule->IsInState(&CRouletteTaskRule::PageInput); ++f) Step(0);
        // The viewer is looked up only after the wait for PageInput. Its fade must then run down
        // to 0 before the caller presses anything; null comes back if the rule task is not taking
        // page input at the end.
        auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
        for (int f = 0; f < 300 && viewer != nullptr && viewer->FadeCount() > 0; ++f) Step(0);
        return rule->IsInState(&CRouletteTaskRule::PageInput) ? viewer : nullptr;
    }
    void WaitTurned(CActionTurnPage* viewer) {
        // A turn direction of 0 means no turn is running, so this returns at once when a press was
        // ignored.
        for (int f = 0; f < 600 && viewer->TurnDir() != 0; ++f) Step(0);
    }

    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    zelk_test::TempDir dir;
    std::unique_ptr<zelk_test::RootedAccess> access;
    vqd::isl_file_access* previousAccess = nullptr;
    // Owned by the fixture and deleted in TearDown. Null means that no picture folder was set up,
    // and Step and TearDown then leave out all file work.
    CFileManager* files = nullptr;
    // While set, the files asked for do not arrive.
    bool filesHeld = false;
    mng_billiard::CBilliardInput pad;
    CRouletteTaskGame* game = nullptr;
    CRouletteTaskLayout* board = nullptr;
    // Stays -1 until Choose has found an open menu, so it cannot be mistaken for the first topic.
    int32_t shownWith = -1;
};

TEST_F(RouletteRules, TheMenuStopsTheTableAndReopensOnTheLastTopicAfterItsPictures) {
    OpenAtBetting();
    const int32_t timer = board->betTimer;
    Step(kBoardPadRules);
    CRouletteTaskRule* rule = board->ruleTask;
    ASSERT_TRUE(Choose(2));
    EXPECT_EQ(shownWith, 0) << "the first opening selects the first topic";
    EXPECT_EQ(game->GetPauseMode(), kRoulettePauseBlocked) << "no pause while the rule menu is open";
    EXPECT_GT(board->m_suspendCount, 0);
    EXPECT_GT(game->tableWheel->m_suspendCount, 0) << "the wheel and the ball stop";
    EXPECT_EQ(board->systemMessage->m_suspendCount, 0) << "the text goes on";

    // This test sets up no picture folder: it needs the viewer to be opened and closed, not its
    // pages to be loaded.
    for (int f = 0; f < 5 && !rule->IsInState(&CRouletteTaskRule::PageInput); ++f) Step(0);
    ASSERT_TRUE(rule->IsInState(&CRouletteTaskRule::PageInput));
    auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer, rule->viewer);
    EXPECT_TRUE(viewer->IsSetUp());

    // Cancel on a picture leads back to the menu rather than to the table, so Choose can wait for
    // the menu again.
    Step(mng_billiard::BilliardCancelMask());
    ASSERT_TRUE(Choose(kRouletteRuleBackItem));
    EXPECT_EQ(shownWith, 2) << "the menu came back on the topic last chosen";
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << "the picture was closed";

    for (int f = 0; f < 5 && !board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) Step(0);
    EXPECT_TRUE(board->IsInState(&CRouletteTaskLayout::BettingInput));
    EXPECT_TRUE(rule->IsIdle());
    EXPECT_EQ(rule->selectWindow, nullptr);
    EXPECT_EQ(board->ruleMenuOpen, 0);
    EXPECT_EQ(game->GetPauseMode(), kRoulettePauseAllowed);
    // Suspends are counted, so each one needs its own resume; a single one left over would keep
    // that task standing still after the menu has closed.
    for (uint64_t i = 0; i < scene->taskList->Count(); ++i) EXPECT_EQ(scene->taskList->At(i)->m_suspendCount, 0) << i;
    // The timer counts down, and a few frames of betting around the menu may use it up by at most
    // 40: from 1000 it may fall to 960, not lower.
    EXPECT_GE(board->betTimer, timer - 40) << "the bet timer stood still while the menu was open";
}

TEST_F(RouletteRules, BackAndTheCancelButtonBothCloseTheMenu) {
    OpenAtBetting();
    struct Case { const char* what; bool cancel; };
    for (const Case& c : {Case{"戻る", false}, Case{"cancel", true}}) {
        Step(kBoardPadRules);
        CRouletteTaskRule* rule = board->ruleTask;
        for (int f = 0; f < 20 && !rule->IsInState(&CRouletteTaskRule::WaitMenu); ++f) Step(0);
        ASSERT_TRUE(rule->IsInState(&CRouletteTaskRule::WaitMenu)) << c.what;
        // Cancel is pressed on the pad and gets up to 10 frames to close the menu; the back item
        // is chosen through the window and needs one more frame after that.
        if (c.cancel) {
            Step(mng_billiard::BilliardCancelMask());
            for (int f = 0; f < 10 && !rule->IsIdle(); ++f) Step(0);
        } else {
            ASSERT_TRUE(Choose(kRouletteRuleBackItem)) << c.what;
            Step(0);
        }
        EXPECT_TRUE(rule->IsIdle()) << c.what;
        EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << c.what << ": no picture";
        for (int f = 0; f < 5 && !board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) Step(0);
        EXPECT_TRUE(board->IsInState(&CRouletteTaskLayout::BettingInput)) << c.what;
    }
}

TEST_F(RouletteRules, LeavingTheTableWithAPictureOpenTakesThePageViewerAlong) {
    OpenAtBetting();
    Step(kBoardPadRules);
    ASSERT_TRUE(Choose(0));
    for (int f = 0; f < 5 && !board->ruleTask->IsInState(&CRouletteTaskRule::PageInput); ++f) Step(0);
    // Without this check the last one would also pass if no viewer had ever been opened.
    ASSERT_NE(GetActionById(kTurnPageActionId), nullptr);
    Destroy();
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr);
}

TEST_F(RouletteRules, LeftAndRightTurnThePicturesPagesButNotPastEitherEnd) {
    OpenAtBetting();
    CActionTurnPage* viewer = OpenPicture(2);  // the strategy topic: three pages
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->PageIndex(), 0u);
    // The rows run on one viewer and depend on their order: the page goes 0, 0, 1, 2, 2, 1, so
    // both ends are tried while standing on them.
    struct Case {
        const char* what;
        uint32_t button;
        bool turns;
        uint32_t page;
    } cases[] = {
        {"back on the first page", kRulePadLeft, false, 0},
        {"forward", kRulePadRight, true, 1},
        {"forward to the last", kRulePadRight, true, 2},
        {"forward on the last page", kRulePadRight, false, 2},
        {"back", kRulePadLeft, true, 1},
    };
    for (const Case& c : cases) {
        Step(c.button);
        // The direction has to be read right after the press, because WaitTurned runs the turn to
        // its end and leaves 0 behind.
        EXPECT_EQ(viewer->TurnDir() != 0, c.turns) << c.what;
        WaitTurned(viewer);
        EXPECT_EQ(viewer->PageIndex(), c.page) << c.what;
        EXPECT_TRUE(board->ruleTask->IsInState(&CRouletteTaskRule::PageInput)) << c.what << ": the picture stays";
    }
}

// While the pictures are still on their way the pages do not turn, and leaving waits for them: the viewer
// is not torn down under its loads.
TEST_F(RouletteRules, APictureStillLoadingNeitherTurnsNorClosesUntilItHasArrived) {
    OpenAtBetting();
    // The folder is set up before the menu opens, so that the hold is in place when the picture
    // asks for its files. OpenPicture is not used here, since it would wait for the fade.
    ReadPicturesFromFolder();
    filesHeld = true;
    Step(kBoardPadRules);
    ASSERT_TRUE(Choose(2));  // the strategy topic: three pages
    CRouletteTaskRule* rule = board->ruleTask;
    for (int f = 0; f < 5 && !rule->IsInState(&CRouletteTaskRule::PageInput); ++f) Step(0);
    ASSERT_TRUE(rule->IsInState(&CRouletteTaskRule::PageInput));
    auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
    ASSERT_NE(viewer, nullptr);
    for (int f = 0; f < 20; ++f) Step(0);
    // Makes sure the hold works; with loaded pages the checks below would test nothing.
    ASSERT_FALSE(viewer->IsLoaded());

    Step(kRulePadRight);
    EXPECT_EQ(viewer->TurnDir(), 0) << "no turn before the pages have arrived";
    // The cancel is accepted but not finished: the rule task moves to ClosePicture and remains
    // there for as long as the files are held.
    Step(mng_billiard::BilliardCancelMask());
    for (int f = 0; f < 10; ++f) Step(0);
    EXPECT_TRUE(rule->IsInState(&CRouletteTaskRule::ClosePicture));
    EXPECT_EQ(GetActionById(kTurnPageActionId), viewer) << "the loading viewer stays";

    // From here Step delivers the files, the viewer becomes loaded, and the pending close goes
    // through without another button press.
    filesHeld = false;
    for (int f = 0; f < 30 && !rule->IsInState(&CRouletteTaskRule::WaitMenu); ++f) Step(0);
    EXPECT_TRUE(rule->IsInState(&CRouletteTaskRule::WaitMenu)) << "closed once loaded, back at the menu";
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr);
    // The viewer is gone by now, so a pointer kept here would dangle.
    EXPECT_EQ(rule->viewer, nullptr) << "the task let go of the viewer";
}

TEST_F(RouletteRules, TheMousesSecondButtonLeavesThePictureForTheMenu) {
    OpenAtBetting();
    ScriptedMouse mouse;
    struct Case {
        int32_t button;
        bool leaves;
    } cases[] = {{0, false}, {1, true}};
    // Both clicks share this one picture, so button 0, which must leave it open, has to come
    // before button 1, which closes it.
    ASSERT_NE(OpenPicture(1), nullptr);
    CRouletteTaskRule* rule = board->ruleTask;
    for (const Case& c : cases) {
        mouse.Click(c.button, true);
        Step(0);
        // The release comes one frame after the press, so the table sees the button down for a
        // whole frame.
        mouse.Click(c.button, false);
        // For button 0 the loop runs its full 30 frames, which gives a wrong exit time to show up.
        for (int f = 0; f < 30 && !rule->IsInState(&CRouletteTaskRule::WaitMenu); ++f) Step(0);
        EXPECT_EQ(rule->IsInState(&CRouletteTaskRule::WaitMenu), c.leaves) << "button " << c.button;
        EXPECT_EQ(GetActionById(kTurnPageActionId) == nullptr, c.leaves) << "button " << c.button;
    }
    EXPECT_EQ(rule->selectWindow->current, 1) << "back on the topic whose picture was shown";
}

}  // namespace
