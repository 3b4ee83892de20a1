#include "src/minigame/11Roulette/roulette_task_game.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/msg/ccc.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"
#include "tests/support/bare_conversation.h"

namespace {

using namespace mng_roulette;
using roulette_test::RouletteTest;

TEST(RouletteSettlement, ABigWinPlaysTheLouderCue) {
    struct Case { int32_t total, payout, cue; };
    const Case cases[] = {{10, 40, 10}, {10, 30, 9}, {10, 39, 9}, {7, 252, 10}, {100, 200, 9}};
    for (const Case& c : cases) EXPECT_EQ(RouletteWinCue(c.total, c.payout), c.cue) << c.total << " " << c.payout;
}

TEST(RouletteSettlement, TheStreakStopsAtFive) {
    const int32_t want[] = {1, 2, 3, 4, 5, 5, 5};
    int32_t streak = 0;
    for (int32_t w : want) EXPECT_EQ(streak = RouletteNextStreak(streak), w);
}

class RouletteGame : public RouletteTest {
protected:
    void Open() {
        ASSERT_NE(Create(), nullptr);
        game = main->game;
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->board, nullptr);
        ArriveGoodFiles();
    }
    int32_t Chips() const { return g_pSaveData->GetCounter(kCurrentProtagonist, kChipCounter); }
    void SetChips(int32_t n) { g_pSaveData->AddCounter(kChipCounter, n - Chips(), kChipsNoNotice, 0, kCurrentProtagonist); }
    uint8_t* Record() const { return g_pSaveData->Record() + kRouletteRecordAt; }
    int32_t Word(int32_t at) const {
        int32_t v = 0;
        std::memcpy(&v, Record() + at, sizeof v);
        return v;
    }
    void SetWord(int32_t at, int32_t v) { std::memcpy(Record() + at, &v, sizeof v); }
    CRouletteScriptedWheel* Table() const { return dynamic_cast<CRouletteScriptedWheel*>(game->tableWheel); }
    CRouletteScriptedWheel* Simulation() const { return dynamic_cast<CRouletteScriptedWheel*>(game->simulationWheel); }
    // Frames until the game task is in the state or its job has ended; false when neither happens.
    // A frame with the windows' pass drawn, which runs their blink.
    void DrawnFrame() {
        Frame();
        scene->taskList->Draw(22);
    }
    int RunToEnd() {
        for (int f = 1; f <= 6000; ++f) {
            DrawnFrame();
            if (mission.finishes != 0) return f;
        }
        return -1;
    }
    bool RunGameUntil(CRouletteTaskGame::Handler state, int n = 6000) {
        for (int f = 0; f < n; ++f) {
            DrawnFrame();
            if (game->IsInState(state)) return true;
            if (game->IsIdle() && main->IsInState(&CRouletteTaskMain::Finish)) return false;
        }
        return false;
    }
    // One round: the number that will win, the bet (none when chips is 0) and the player ending the betting.
    void PlayRound(int32_t row, int32_t column, int32_t chips, int32_t number) {
        game->scriptedNumbers.next = number;
        ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting));
        CRouletteTaskLayout* board = game->board;
        board->cursorRow = row, board->cursorColumn = column;
        if (chips > 0) ASSERT_EQ(board->DecideStake(chips), chips);
        board->EndBettingByPlayer();
    }
    // Waits for the continue question and answers it.
    void Answer(bool yes) {
        ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitAnswer));
        auto* select = scene->msgWindows->GetSelectWindow();
        ASSERT_NE(select, nullptr);
        select->automatic = 1;
        select->automaticChoice = yes ? 0 : 1;
    }

    CRouletteTaskGame* game = nullptr;
};

TEST_F(RouletteGame, AWonRoundPaysTheChipsRecordsTheStreakAndAsksToGoOn) {
    Open();
    SetChips(100);
    PlayRound(5, 12, 7, 17);
    EXPECT_EQ(Chips(), 93);
    // The table spin is forced onto the picked number against the simulation's rest pocket.
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Table()->params.forceResult, 1);
    EXPECT_EQ(Table()->params.useRecordedPath, 1);
    EXPECT_EQ(Table()->params.targetNumber, 17);
    EXPECT_EQ(Table()->params.preSpinFrames, 60);
    EXPECT_EQ(Table()->idleStarts, 1) << "the wheel turns freely from the start of the job";
    Answer(false);
    EXPECT_EQ(Table()->skips, 1) << "the player ended betting: the ball jumps ahead";
    EXPECT_EQ(game->roundResult, 17);
    EXPECT_EQ(Chips(), 93 + 252);
    EXPECT_EQ(scene->totalBet, 7);
    EXPECT_EQ(scene->totalPayout, 252);
    EXPECT_EQ(Record()[kRouletteRecordStreak], 1);
    EXPECT_EQ(Record()[kRouletteRecordBestStreak], 1);
    EXPECT_EQ(Word(kRouletteRecordPaidBack), 252);
    EXPECT_EQ(Word(kRouletteRecordBetSum), 7);
    EXPECT_EQ(game->lastCommonCue, 10);
    EXPECT_EQ(game->resultFlags, 1);
    EXPECT_EQ(game->board->history[0], 17);
    ASSERT_GT(RunToEnd(), 0) << "no: the farewell, and the visit ends";
    EXPECT_EQ(game->conversation, 2);
    Destroy();
    EXPECT_EQ(Word(kRouletteRecordVisits), 1) << "a visit with a settled bet is counted";
}

TEST_F(RouletteGame, TheCancelButtonAsksAndOnlyAYesEndsTheBetting) {
    Open();
    SetChips(100);
    mng_billiard::CBilliardInput pad;
    game->board->input = &pad;
    game->scriptedNumbers.next = 5;
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting));
    for (int32_t yes : {0, 1}) {
        for (int f = 0; f < 5 && !game->board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) DrawnFrame();
        ASSERT_TRUE(game->board->IsInState(&CRouletteTaskLayout::BettingInput));
        pad.Record(mng_billiard::BilliardCancelMask(), 0, 0, 0, 0);
        DrawnFrame();
        pad.Record(0, 0, 0, 0, 0);
        for (int f = 0; f < 3 && !game->board->IsInState(&CRouletteTaskLayout::WaitEndAnswer); ++f) DrawnFrame();
        ASSERT_TRUE(game->board->IsInState(&CRouletteTaskLayout::WaitEndAnswer));
        auto* select = scene->msgWindows->GetSelectWindow();
        select->automatic = 1;
        select->automaticChoice = yes != 0 ? 0 : 1;
        for (int f = 0; f < 200 && game->board->IsInState(&CRouletteTaskLayout::WaitEndAnswer); ++f) DrawnFrame();
        if (yes == 0) {
            EXPECT_FALSE(game->board->IsIdle()) << "no: betting goes on";
            EXPECT_TRUE(game->IsInState(&CRouletteTaskGame::WaitBetting));
            for (int f = 0; f < 3; ++f) DrawnFrame();
        } else {
            EXPECT_TRUE(game->board->IsIdle());
            EXPECT_EQ(game->board->endedByPlayer, 1);
        }
    }
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBall));
    EXPECT_EQ(Table()->skips, 1);
}

// An item chosen from the present window forces the round's result; the choice is gone by the next betting.
TEST_F(RouletteGame, AnItemFromThePresentWindowForcesTheResult) {
    CCCC* service = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(service, nullptr);
    Open();
    SetChips(100);
    mng_billiard::CBilliardInput pad;
    game->board->input = &pad;
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting));
    for (int f = 0; f < 5 && !game->board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) DrawnFrame();
    pad.Record(kBoardPadItem, 0, 0, 0, 0);
    DrawnFrame();
    pad.Record(0, 0, 0, 0, 0);
    for (int f = 0; f < 20 && !game->board->IsInState(&CRouletteTaskLayout::ItemChosen); ++f) DrawnFrame();
    ASSERT_TRUE(game->board->IsInState(&CRouletteTaskLayout::ItemChosen)) << "the present window is open";
    service->m_shopItems[0] = 479;
    service->m_shopItemCount = 1;
    for (int f = 0; f < 20 && !game->board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) DrawnFrame();
    EXPECT_EQ(scene->options[kRouletteOptionForcedOutcome], 2);
    game->board->EndBettingByPlayer();
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBall));
    EXPECT_EQ(BoardNumberColour(Table()->params.targetNumber), 1) << "item 479 makes a red number win";
    EXPECT_EQ(scene->options[kRouletteOptionForcedOutcome], 0);
}

TEST_F(RouletteGame, LosingTheLastChipEndsTheVisitWithoutTheQuestion) {
    Open();
    Record()[kRouletteRecordStreak] = 3;
    Record()[kRouletteRecordBestStreak] = 4;
    SetChips(7);
    PlayRound(5, 12, 7, 18);
    ASSERT_GT(RunToEnd(), 0);
    EXPECT_FALSE(game->IsInState(&CRouletteTaskGame::WaitAnswer));
    EXPECT_EQ(game->farewellKind, 1);
    EXPECT_EQ(game->conversation, 3);
    EXPECT_EQ(Chips(), 0);
    EXPECT_EQ(Record()[kRouletteRecordStreak], 0);
    EXPECT_EQ(Record()[kRouletteRecordBestStreak], 4);
    EXPECT_EQ(game->lastCommonCue, 8);
    EXPECT_EQ(scene->totalBet, 7) << "a lost round still counts its bet";
    EXPECT_EQ(scene->totalPayout, 0);
}

TEST_F(RouletteGame, ARoundWithoutABetLeavesTheStreakAndCountersAndOneChipStillPlays) {
    Open();
    Record()[kRouletteRecordStreak] = 2;
    SetChips(1);
    PlayRound(5, 12, 0, 18);
    Answer(true);
    EXPECT_EQ(Record()[kRouletteRecordStreak], 2);
    EXPECT_EQ(game->resultFlags, 0) << "no win or lose display";
    EXPECT_EQ(game->betPlaced, 0);
    PlayRound(5, 12, 0, 3);
    Answer(false);
    ASSERT_GT(RunToEnd(), 0);
    Destroy();
    EXPECT_EQ(Word(kRouletteRecordVisits), 0);
}

TEST_F(RouletteGame, AnEventVisitPlaysFiveBettingRoundsAndResetsTheRegularCounts) {
    Flag(kRouletteEventFlag);
    SetWord(kRouletteRecordBetSum, 900);
    SetWord(kRouletteRecordVisits, 7);
    Open();
    ASSERT_EQ(scene->options[kRouletteOptionEventMode], 1);
    SetChips(100);
    PlayRound(5, 12, 0, 3);  // a round without a bet does not count
    Answer(true);
    EXPECT_EQ(scene->options[kRouletteOptionEventRoundsLeft], kRouletteEventRounds);
    EXPECT_EQ(Table()->params.preSpinFrames, 120);
    for (int32_t round = 0; round < 5; ++round) {
        PlayRound(1, 2, 1, 3);
        if (round < 4) Answer(true);
    }
    ASSERT_GT(RunToEnd(), 0) << "the fifth betting round ends the visit without the question";
    EXPECT_EQ(scene->options[kRouletteOptionEventRoundsLeft], 0);
    EXPECT_EQ(game->farewellKind, 0);
    EXPECT_EQ(game->conversation, 2);
    EXPECT_EQ(Chips(), 100 + 5 * (72 - 1)) << "event payouts are doubled";
    Destroy();
    EXPECT_EQ(Word(kRouletteRecordBetSum), 0);
    EXPECT_EQ(Word(kRouletteRecordVisits), 0);
    EXPECT_EQ(CScenarioState::GetCounter(kRouletteVisitsCounter), 0);
}

TEST_F(RouletteGame, ARegularPlayerIsMarkedAfterFiveVisitsAndFiveHundredChips) {
    struct Case { int32_t visits, sum, counter; };
    const Case cases[] = {{4, 493, kRouletteVisitsCounterValue}, {3, 493, 0}, {4, 492, 0}};
    for (const Case& c : cases) {
        SetWord(kRouletteRecordVisits, c.visits);
        SetWord(kRouletteRecordBetSum, c.sum);
        Open();
        SetChips(100);
        PlayRound(1, 2, 7, 1);
        Answer(false);
        ASSERT_GT(RunToEnd(), 0);
        Destroy();
        mission.finishes = 0;
        EXPECT_EQ(CScenarioState::GetCounter(kRouletteVisitsCounter), c.counter) << c.visits << " " << c.sum;
    }
}

}  // namespace
