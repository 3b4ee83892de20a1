#include "src/minigame/11Roulette/roulette_task_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/entity/entity.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_camera.h"
#include "src/minigame/11Roulette/roulette_entities.h"
#include "src/minigame/11Roulette/roulette_picker.h"
#include "src/minigame/11Roulette/roulette_message.h"
#include "src/minigame/11Roulette/roulette_rule.h"
#include "src/minigame/11Roulette/roulette_sound.h"
#include "src/minigame/11Roulette/roulette_task_wheel.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop.h"
#include "src/scene/shadow_map.h"
#include "engine/gs/shadow_fit.h"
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

// The round's winning number as the test wants it; the real wheels still spin and show it.
class ScriptedNumbers final : public IRouletteNumberSource {
public:
    int32_t Pick(int32_t forcedOutcome) override {
        static constexpr int32_t kFirstOf[4] = {0, 2, 1, 0};
        if (forcedOutcome >= 1 && forcedOutcome <= 3) return kFirstOf[forcedOutcome];
        return next;
    }
    int32_t next = 0;
};

class RouletteGame : public RouletteTest {
protected:
    // The table opens; its numbers come from the test unless the real picker is wanted.
    void Open(bool scriptedNumbers = true) {
        ASSERT_NE(Create(), nullptr);
        game = main->game;
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->board, nullptr);
        if (scriptedNumbers) game->numbers = &numbers;
        game->input = &reportPad;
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
    CRouletteTaskWheel* Table() const { return game->tableWheel; }
    // Frames until the game task is in the state or its job has ended; false when neither happens.
    // A frame with the windows' pass drawn, which runs their blink.
    // Unless told to wait, the player closes the round's report as soon as it waits for him.
    void DrawnFrame() {
        const bool close = closeReport && game != nullptr && game->IsInState(&CRouletteTaskGame::WaitClose);
        reportPad.Record(close ? mng_billiard::BilliardDecideMask() : 0, 0, 0, 0, 0);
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
        numbers.next = number;
        ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting));
        CRouletteTaskLayout* board = game->board;
        board->input = &betPad;
        board->cursorRow = row, board->cursorColumn = column;
        if (chips > 0) {
            const int32_t before = Chips();
            ASSERT_TRUE(roulette_test::StakeThroughWindow(*board, chips, [this](uint32_t buttons) {
                betPad.Record(buttons, 0, 0, 0, 0);
                DrawnFrame();
            }));
            ASSERT_EQ(board->Bet(row == 4 || row == 5 ? 3 : row, column), chips);
            ASSERT_EQ(Chips(), before - chips) << "the stake leaves the chips held";
        }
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
    roulette_test::CueLog cues;
    ScriptedNumbers numbers;
    mng_billiard::CBilliardInput reportPad;
    mng_billiard::CBilliardInput betPad;
    bool closeReport = true;
};

TEST_F(RouletteGame, TheReportStandsUntilThePlayerClosesItAndTheMessageWindowClosesOnYesAndAtTheFarewell) {
    Open();
    SetChips(100);
    PlayRound(5, 12, 7, 17);
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBanner));
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBall, 2));
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitFollow));
    int follow = 0;
    while (game->IsInState(&CRouletteTaskGame::WaitFollow) && follow < 400) {
        DrawnFrame();
        ++follow;
    }
    // The camera's 180-frame move starts in the game's frame and the camera task runs after the game, so the
    // game sees the move's end in the frame after its last.
    EXPECT_EQ(follow + 1, 181) << "the camera follows the ball for 180 frames, the first in the frame it starts";
    closeReport = false;
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitClose));
    EXPECT_EQ(game->board->messageOpen, 1);
    for (int f = 0; f < 300; ++f) DrawnFrame();
    EXPECT_TRUE(game->IsInState(&CRouletteTaskGame::WaitClose)) << "the report waits for the player";
    EXPECT_FALSE(game->board->systemMessage->IsIdle()) << "the report's window waits for the player";
    closeReport = true;
    int closed = 0;
    while (!game->IsInState(&CRouletteTaskGame::WaitAnswer) && closed < 100) {
        DrawnFrame();
        ++closed;
    }
    EXPECT_GE(closed, 15) << "a wait of 15 after the player closed it";
    EXPECT_LT(closed, 20);
    EXPECT_EQ(Chips(), 93 + 252);
    auto* select = scene->msgWindows->GetSelectWindow();
    select->automatic = 1;
    select->automaticChoice = 0;
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::NextRound));
    EXPECT_EQ(game->board->messageOpen, 0) << "yes closes the message window";
    PlayRound(5, 12, 0, 17);
    Answer(false);
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitFarewell));
    EXPECT_EQ(game->board->messageOpen, 0) << "the farewell closes it";
    Destroy();
}

// Every round of a visit is heard through the table's sets: the launch, the call of no more bets (the ball's roll
// stopped) and its banner, the result by its size, and the protagonist's word on it; a round without a bet has no
// result sound and no word.
TEST_F(RouletteGame, EachRoundPlaysItsCuesThroughTheTableSoundSets) {
    using R = RouletteCueRequest;
    struct Round { const char* what; int32_t row, column, chips, number, resultCue, voice; };
    const Round rounds[] = {
        {"7 on 17 pays 252: more than 3 times", 5, 12, 7, 17, 10, 2},
        {"10 on red pays 20", 10, 10, 10, 19, 9, 2},
        {"7 on 17, 18 wins", 5, 12, 7, 18, 8, 5},
        {"no bet", 5, 12, 0, 17, -1, -1},
    };
    Open();
    SetChips(100);
    for (size_t i = 0; i < std::size(rounds); ++i) {
        const Round& r = rounds[i];
        cues.Clear();
        PlayRound(r.row, r.column, r.chips, r.number);
        Answer(i + 1 < std::size(rounds));
        // The wheel's own cues come between; the game's must be there in this order.
        std::vector<R> want = {{R::kPlay, 0, 0}, {R::kStop, 2, 0}, {R::kPlay, 3, 1}, {R::kPlay, 0, 0}, {R::kPlay, 0, 0}};
        if (r.resultCue >= 0) want.push_back({R::kPlay, r.resultCue, 0});
        size_t at = 0;
        for (const R& got : cues.Of(scene->seCommon))
            if (at < want.size() && got == want[at]) ++at;
        EXPECT_EQ(at, want.size()) << r.what << ": common cue " << (at < want.size() ? want[at].index : -1) << " missing";
        int results = 0;
        for (const R& got : cues.Of(scene->seCommon)) results += got.kind == R::kPlay && got.index >= 8 && got.index <= 10;
        EXPECT_EQ(results, r.resultCue >= 0 ? 1 : 0) << r.what;
        const std::vector<R> voice = r.voice >= 0 ? std::vector<R>{{R::kPlay, r.voice, 1}} : std::vector<R>{};
        EXPECT_EQ(cues.Of(scene->seHodan), voice) << r.what;
        if (i + 1 < std::size(rounds)) { ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::NextRound)) << r.what; }
    }
    ASSERT_GT(RunToEnd(), 0);
    Destroy();
}

// What the player does at the board is heard through the common set: chips placed, and the ball's roll hushed
// while a window lies over the board.
TEST_F(RouletteGame, TheBoardPlaysItsCuesThroughTheCommonSet) {
    using R = RouletteCueRequest;
    struct Case { const char* what; uint32_t button; int32_t stake; std::vector<R> want; };
    const Case cases[] = {
        {"quick bet of the last stake", kBoardPadQuickBet, 0, {{R::kPlay, 1, 1}}},
        {"quick bet takes it back", kBoardPadQuickBet, 0, {}},
        {"rule menu", kBoardPadRules, 0, {{R::kVolume, 2, 0.0f}, {R::kVolume, 2, 1.0f}}},
        {"item window, none to open", kBoardPadItem, 0, {{R::kVolume, 2, 0.0f}, {R::kVolume, 2, 1.0f}}},
        // The window opens on the last stake, 3: taken down to 2 and 1 (0 is heard as the interface cue),
        // then typed up to 7, each change heard once.
        {"stake of 7 through the window", 0, 7, std::vector<R>(9, R{R::kPlay, 1, 1})},
    };
    Open();
    SetChips(100);
    numbers.next = 5;
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting));
    CRouletteTaskLayout* board = game->board;
    board->input = &betPad;
    board->cursorRow = 5, board->cursorColumn = 12;
    board->lastStake = 3;
    auto atInput = [&] {
        for (int f = 0; f < 40 && !board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) DrawnFrame();
        return board->IsInState(&CRouletteTaskLayout::BettingInput);
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(atInput()) << c.what;
        cues.Clear();
        if (c.stake > 0) {
            ASSERT_TRUE(roulette_test::StakeThroughWindow(*board, c.stake, [this](uint32_t buttons) {
                betPad.Record(buttons, 0, 0, 0, 0);
                DrawnFrame();
            })) << c.what;
        } else {
            betPad.Record(c.button, 0, 0, 0, 0);
            DrawnFrame();
            betPad.Record(0, 0, 0, 0, 0);
            if (c.button == kBoardPadRules) {
                // The player leaves the rule menu with the cancel button.
                board->ruleTask->input = &betPad;
                for (int f = 0; f < 40 && !board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) {
                    betPad.Record(f % 2 == 0 ? mng_billiard::BilliardCancelMask() : 0u, 0, 0, 0, 0);
                    DrawnFrame();
                }
                betPad.Record(0, 0, 0, 0, 0);
            }
            ASSERT_TRUE(atInput()) << c.what;
        }
        // The wheel's roll, drop and deflector come from the wheel task.
        std::vector<R> got;
        for (const R& r : cues.Of(scene->seCommon))
            if (r.kind == R::kVolume || (r.kind == R::kPlay && r.index == 1)) got.push_back(r);
        EXPECT_EQ(got, c.want) << c.what;
    }
    EXPECT_EQ(board->Bet(3, 12), 7);
    Destroy();
}

TEST_F(RouletteGame, AWonRoundPaysTheChipsRecordsTheStreakAndAsksToGoOn) {
    Open();
    SetChips(100);
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitGreeting));
    ASSERT_NE(Table(), nullptr);
    EXPECT_TRUE(Table()->IsInState(&CRouletteTaskWheel::IdleTurn)) << "the wheel turns freely from the start of the job";
    PlayRound(5, 12, 7, 17);
    EXPECT_EQ(Chips(), 93);
    // The table spin is forced onto the picked number against the simulation's rest pocket.
    EXPECT_EQ(Table()->forceResult, 1);
    EXPECT_EQ(Table()->useRecordedPath, 1);
    EXPECT_EQ(Table()->targetNumber, 17);
    EXPECT_EQ(Table()->preSpinFrames, 60);
    EXPECT_EQ(Table()->referencePocket, game->simulationWheel->restPocket);
    const int32_t frameAtEnd = Table()->pathFrame;
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBall));
    EXPECT_LT(frameAtEnd, kRoulettePathSkipTo);
    EXPECT_GE(Table()->pathFrame, kRoulettePathSkipTo) << "the player ended betting: the ball jumps ahead";
    Answer(false);
    EXPECT_EQ(Table()->settled, 1);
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

// The continue question is answered on the game's pad: a press of the decide button on its first choice
// plays on into the next round.
TEST_F(RouletteGame, TheContinueQuestionIsAnsweredOnThePad) {
    Open();
    SetChips(100);
    PlayRound(5, 12, 7, 17);
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitAnswer));
    bool answered = false;
    for (int f = 0; f < 240 && !answered; ++f) {
        reportPad.Record(0, 0, 0, 0, 0);
        reportPad.Record(f % 2 == 1 ? mng_billiard::BilliardDecideMask() : 0, 0, 0, 0, 0);
        Frame();
        scene->taskList->Draw(22);
        answered = !game->IsInState(&CRouletteTaskGame::WaitAnswer);
    }
    ASSERT_TRUE(answered) << "the question could not be answered on the pad";
    EXPECT_EQ(game->continueAnswer, 1);
    EXPECT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting)) << "yes: the next round's betting";
    Destroy();
}

TEST_F(RouletteGame, TheCancelButtonAsksAndOnlyAYesEndsTheBetting) {
    Open();
    SetChips(100);
    mng_billiard::CBilliardInput pad;
    game->board->input = &pad;
    numbers.next = 5;
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting));
    const int32_t frameAtBetting = Table()->pathFrame;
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
    EXPECT_LT(frameAtBetting + 300, kRoulettePathSkipTo);
    EXPECT_GE(Table()->pathFrame, kRoulettePathSkipTo) << "ended by the player: the ball jumps ahead";
    // The game cut to the wheel at no more bets: the board goes by that shot and casts no chip shadows.
    ASSERT_NE(game->camera, nullptr);
    EXPECT_EQ(game->camera->shot, kRouletteShotWheel);
    CShadowMap::Create();
    ASSERT_TRUE(vqd::gs_shadow_bounds_init(16));
    vqd::gs_shadow_bounds_clear();
    game->board->InvokeHandler(mng_billiard::BilliardDrawBinding(1));
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 0u);
    vqd::gs_shadow_bounds_free();
    CShadowMap::Destroy();
}

// An item chosen from the present window forces the round's result; the choice is gone by the next betting.
TEST_F(RouletteGame, AnItemFromThePresentWindowForcesTheResult) {
    CCCC* service = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(service, nullptr);
    service->state = kCCCCStateReady;  // the dealer's greeting may be asked for
    Open(false);
    // The flags the table queues are flushed, as the talk system does every frame, so the dealer may speak.
    for (int f = 0; f < 300 && !game->IsInState(&CRouletteTaskGame::NextRound); ++f) {
        CScenarioState::FlushQueuedFlags();
        DrawnFrame();
    }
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
    ASSERT_NE(service->shopWindow, nullptr);
    EXPECT_EQ(service->shopWindow->drawOrder, 0x3000) << "the window draws at the table's item-window order";
    // While the window is up the frame loop holds the table (the window puts the game in menu mode): the
    // board waits for the player's choice.
    CMsgShopBase* window = service->shopWindow;
    manager.RunFrame();
    manager.RunFrame();
    ASSERT_EQ(service->shopWindow, window) << "the window is still up";
    EXPECT_TRUE(game->board->IsInState(&CRouletteTaskLayout::ItemChosen)) << "the board waits";
    EXPECT_EQ(scene->options[kRouletteOptionForcedOutcome], 0);
    // The window records item 479 as handed over, as its transaction does, and closes.
    ShopRow* rows = window->AllocateRows(1);
    ASSERT_NE(rows, nullptr);
    rows[0].itemId = 479;
    rows[0].count = 1;
    rows[0].order = 1;
    window->rowCount = 1;
    window->ExecuteTransaction();
    service->CloseShop();
    for (int f = 0; f < 3; ++f) manager.RunFrame();
    for (int f = 0; f < 20 && !game->board->IsInState(&CRouletteTaskLayout::BettingInput); ++f) DrawnFrame();
    EXPECT_EQ(scene->options[kRouletteOptionForcedOutcome], 2);
    game->board->EndBettingByPlayer();
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBall));
    const int32_t target = Table()->targetNumber;
    EXPECT_EQ(BoardNumberColour(target), 1) << "item 479 makes a red number win";
    EXPECT_EQ(scene->options[kRouletteOptionForcedOutcome], 0) << "the picker took the choice";
    ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitResultMark));
    EXPECT_EQ(game->roundResult, target) << "the ball came to rest on it";
}

// A visit through the action: the real wheels play the fixture's ball path, the ball comes to rest in the
// pocket ring where the table shows it, and the number there is the one the picker drew for the forced
// outcome, whether the player ended the betting (the ball jumps ahead) or the bet timer ran out.
TEST_F(RouletteGame, TheRealWheelsBallComesToRestOnTheNumberDrawnForTheForcedOutcome) {
    std::set<int32_t> any;
    for (int32_t n = 0; n < kRoulettePockets; ++n) any.insert(n);
    const std::set<int32_t> black = {2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35};
    const std::set<int32_t> red = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    const std::set<int32_t> zeros = {0, 37};
    struct Case {
        const char* what;
        uint8_t forced;
        bool endedByPlayer;
        const std::set<int32_t>* from;
    };
    const Case cases[] = {{"black, ended by the player", kRouletteForceBlack, true, &black},
                          {"red, the bet timer runs out", kRouletteForceRed, false, &red},
                          {"a zero, ended by the player", kRouletteForceZero, true, &zeros},
                          {"nothing forced, the bet timer runs out", 0, false, &any}};
    Open(false);
    SetChips(100);
    const size_t count = sizeof cases / sizeof cases[0];
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitBetting)) << c.what;
        scene->options[kRouletteOptionForcedOutcome] = c.forced;
        if (c.endedByPlayer) game->board->EndBettingByPlayer();
        ASSERT_TRUE(RunGameUntil(&CRouletteTaskGame::WaitResultMark)) << c.what;
        CRouletteTaskWheel* table = Table();
        ASSERT_EQ(table->settled, 1) << c.what;
        const int32_t result = table->GetResultNumber();
        EXPECT_EQ(result, table->targetNumber) << c.what;
        EXPECT_EQ(game->roundResult, result) << c.what;
        EXPECT_EQ(c.from->count(result), 1u) << c.what << ": " << result;
        // At rest between the turret and the fret heads, low in a pocket, and shown there.
        const RVec at = table->ball.centre;
        const float fromAxis = std::hypot(at.x, at.z);
        EXPECT_GT(fromAxis, 0.1767555f) << c.what;
        EXPECT_LT(fromAxis, 0.20695838f) << c.what;
        EXPECT_LE(at.y, 0.052f) << c.what;
        EntityVec4 shown;
        scene->ball->GetPosition(&shown);
        EXPECT_EQ(shown.x, at.x) << c.what;
        EXPECT_EQ(shown.z, at.z) << c.what;
        Answer(i + 1 < count);
        EXPECT_EQ(game->board->history[0], result) << c.what;
    }
    ASSERT_GT(RunToEnd(), 0);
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
    EXPECT_EQ(Table()->preSpinFrames, 120);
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
