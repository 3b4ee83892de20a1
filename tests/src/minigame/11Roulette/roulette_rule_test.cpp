#include "src/minigame/11Roulette/roulette_rule.h"

#include <gtest/gtest.h>

#include "src/action/action_turn_page.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_message.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"

using namespace mng_roulette;

namespace {

class RouletteRules : public roulette_test::RouletteTest {
protected:
    // The table is betting, its board and rule menu on the test's pad.
    void OpenAtBetting() {
        ASSERT_NE(Create(), nullptr);
        ArriveGoodFiles();
        game = main->game;
        board = game->board;
        ASSERT_NE(board->ruleTask, nullptr);
        board->input = &pad;
        board->ruleTask->input = &pad;
        for (int f = 0; f < 3000 && !board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) Step(0);
        ASSERT_TRUE(board->IsInState(&CRouletteTaskLayout::BettingInput));
    }
    void Step(uint32_t buttons) {
        pad.Record(0, 0, 0, 0, 0);
        pad.Record(buttons, 0, 0, 0, 0);
        Frame();
        scene->taskList->Draw(22);
    }
    // Waits for the menu to stand open, then lets it choose the item.
    bool Choose(int32_t item) {
        CRouletteTaskRule* rule = board->ruleTask;
        for (int f = 0; f < 20 && !rule->IsInState(&CRouletteTaskRule::WaitMenu); ++f) Step(0);
        if (!rule->IsInState(&CRouletteTaskRule::WaitMenu) || rule->selectWindow == nullptr) return false;
        shownWith = rule->selectWindow->current;
        rule->selectWindow->automatic = 1;
        rule->selectWindow->automaticChoice = item;
        for (int f = 0; f < 300 && rule->IsInState(&CRouletteTaskRule::WaitMenu); ++f) Step(0);
        return !rule->IsInState(&CRouletteTaskRule::WaitMenu);
    }

    mng_billiard::CBilliardInput pad;
    CRouletteTaskGame* game = nullptr;
    CRouletteTaskLayout* board = nullptr;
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

    for (int f = 0; f < 5 && !rule->IsInState(&CRouletteTaskRule::PageInput); ++f) Step(0);
    ASSERT_TRUE(rule->IsInState(&CRouletteTaskRule::PageInput));
    auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer, rule->viewer);
    EXPECT_TRUE(viewer->IsSetUp());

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
    for (uint64_t i = 0; i < scene->taskList->Count(); ++i) EXPECT_EQ(scene->taskList->At(i)->m_suspendCount, 0) << i;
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
    ASSERT_NE(GetActionById(kTurnPageActionId), nullptr);
    Destroy();
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr);
}

}  // namespace
