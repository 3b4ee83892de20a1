// The visit at the roulette table: rounds of spin, betting, result and settlement until the player stops or
// runs out of chips, then the farewell.
#include "src/minigame/11Roulette/roulette_task_game.h"

#include <cstdio>
#include <cstring>

#include "engine/input/input_keyboard.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_cse.h"
#include "src/minigame/11Roulette/roulette_message.h"
#include "src/minigame/11Roulette/roulette_camera.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_sound.h"
#include "src/minigame/11Roulette/roulette_talk.h"
#include "src/minigame/11Roulette/roulette_task_wheel.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"

namespace mng_roulette {

namespace {
namespace roulette_game {

// Runs one visit to the table as a chain of state handlers, each doing its step and naming the
// next, with the rounds looping until a farewell is chosen. The constructor puts the helper tasks
// into the scene's task list; the handlers then start them and poll whether they are idle. A
// hidden wheel spins ahead on the seed that the visible wheel gets later, and the pocket it stops
// in is handed to the visible launch. Options, totals, sounds and screens are shared through the
// scene, while streaks and sums lie in the save record. A helper that is null is passed over, so
// the chain still reaches its end.
CRouletteScene* Scene() { return CRouletteScene::Instance(); }

// Null without save data, so a caller that touches the bytes directly has to test for it first.
uint8_t* Record() { return g_pSaveData != nullptr ? g_pSaveData->Record() + kRouletteRecordAt : nullptr; }

// The record is raw bytes, so words are copied out rather than read through a cast pointer.
// Without save data this gives 0, and SetRecordWord drops its write.
int32_t RecordWord(int32_t at) {
    const uint8_t* r = Record();
    if (r == nullptr) return 0;
    int32_t v = 0;
    std::memcpy(&v, r + at, sizeof v);
    return v;
}

void SetRecordWord(int32_t at, int32_t v) {
    if (uint8_t* r = Record()) std::memcpy(r + at, &v, sizeof v);
}

int32_t Chips() { return g_pSaveData != nullptr ? g_pSaveData->GetCounter(kCurrentProtagonist, kChipCounter) : 0; }

void SelectInputContext(int32_t context) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetContext(context);
}

// On false the list has not taken the task and the caller still owns it; the constructor deletes
// it in that case.
bool AddToList(mng_billiard::CBilliardTaskBase* task) {
    CRouletteScene* scene = Scene();
    return scene != nullptr && scene->taskList != nullptr && scene->taskList->Add(task);
}

// The table's common cues go through the scene's common set, as the wheel's do.
void PlayCommon(int32_t cue, int32_t restart) {
    CRouletteScene* scene = Scene();
    if (scene != nullptr && scene->seCommon != nullptr) scene->seCommon->PlayCue(cue, restart);
}
CRouletteCSEManager* Screens() {
    CRouletteScene* scene = Scene();
    return scene != nullptr ? scene->cse : nullptr;
}
void StopCommon(int32_t cue) {
    CRouletteScene* scene = Scene();
    if (scene != nullptr && scene->seCommon != nullptr) scene->seCommon->StopCue(cue);
}
}  // namespace roulette_game
}  // namespace

// Passing 0 also overwrites a forced outcome still standing in the byte. The cast keeps the low 8
// bits only, so outcomes have to stay within 255.
int32_t CRoulettePickerNumbers::Pick(int32_t forcedOutcome) {
    if (CRouletteScene* scene = roulette_game::Scene()) scene->options[kRouletteOptionForcedOutcome] = uint8_t(forcedOutcome);
    return m_picker.Pick();
}

// The division drops the remainder: 399 paid on 100 bet gives 3 and cue 9, while 400 gives 4 and
// cue 10. The test of the total comes first to keep a round without a bet from dividing by zero.
int32_t RouletteWinCue(int32_t total, int32_t payout) {
    return total > 0 && payout / total > kRouletteBigWinRatio ? 10 : 9;
}

// Counts up to 5 and stays there: 3 gives 4, while 4, 5 and anything larger give 5.
int32_t RouletteNextStreak(int32_t streak) { return streak < 4 ? streak + 1 : kRouletteMaxStreak; }

CRouletteTaskGame::CRouletteTaskGame() : CRouletteTask(0, kRouletteTaskPrecedence) {
    ResetHandlers();
    // The tasks the game drives run before it in the list, in this order.
    if (CRouletteScene* scene = roulette_game::Scene()) {
        // The cast gives null if the scene's camera is no billiards camera; the view task is then
        // created with a null camera.
        auto* view = new CRouletteTaskCamera(dynamic_cast<mng_billiard::CBilliardCamera*>(scene->camera));
        // The member is set only once the list has accepted the task, so a non-null pointer means
        // a listed task. The same holds for the helpers below, and the destructor deletes none of
        // them.
        if (roulette_game::AddToList(view)) camera = view;
        else delete view;
    }
    board = new CRouletteTaskLayout;
    if (!roulette_game::AddToList(board)) {
        delete board;
        board = nullptr;
    }
    // The board works with the same camera task as the game, so it is linked here, after both have
    // been created; the link may be null.
    if (board != nullptr) board->camera = camera;
    auto* simulation = new CRouletteTaskWheel(kRouletteSpinSimulation);
    if (roulette_game::AddToList(simulation)) simulationWheel = simulation;
    else delete simulation;
    auto* table = new CRouletteTaskWheel(kRouletteSpinTable);
    if (roulette_game::AddToList(table)) tableWheel = table;
    else delete table;
    auto* dealer = new CRouletteTaskTalk;
    if (roulette_game::AddToList(dealer)) talk = dealer;
    else delete dealer;
    if (CRouletteScene* scene = roulette_game::Scene()) {
        scene->options[kRouletteOptionForcedOutcome] = 0;
        // The story flag is read once, here. From then on EventMode goes by the option byte, so a
        // change of the flag during the visit does not alter the rounds or the timing.
        const bool event = CScenarioState::TestNamedFlag(kRouletteEventFlag, 1) != 0;
        scene->options[kRouletteOptionEventMode] = event ? 1 : 0;
        scene->options[kRouletteOptionEventRoundsLeft] = event ? kRouletteEventRounds : 0;
    }
    roulette_game::SelectInputContext(kRouletteInputContextTable);
}

// Closes the record of the visit. EventMode reads the live scene, so this task has to go before
// the scene does; without a scene an event visit would be counted as an ordinary one.
CRouletteTaskGame::~CRouletteTaskGame() {
    using namespace roulette_game;
    if (Record() != nullptr) {
        // The visit is added before the test below, so it counts towards its own five. A visit
        // without a settled bet adds nothing.
        if (betPlaced != 0) SetRecordWord(kRouletteRecordVisits, RecordWord(kRouletteRecordVisits) + 1);
        const bool event = EventMode();
        if (event) {
            SetRecordWord(kRouletteRecordBetSum, 0);
            SetRecordWord(kRouletteRecordVisits, 0);
        }
        // With 4 earlier visits and 600 chips bet in all, a bet in this visit makes 5 visits and
        // sets the counter to 5; with no bet it stays at 4 visits and the counter becomes 0. An
        // event visit has just cleared both sums and also ends at 0.
        const bool regular = !event && RecordWord(kRouletteRecordVisits) >= 5 && RecordWord(kRouletteRecordBetSum) >= 500;
        CScenarioState::SetCounter(kRouletteVisitsCounter, regular ? kRouletteVisitsCounterValue : 0);
    }
    SelectInputContext(kRouletteInputContextNormal);
}

bool CRouletteTaskGame::EventMode() const {
    const CRouletteScene* scene = roulette_game::Scene();
    return scene != nullptr && scene->options[kRouletteOptionEventMode] != 0;
}

// Both the hidden and the visible launch take this figure, so the two spins of a round are started
// with equal lead-ins.
int32_t CRouletteTaskGame::PreSpinFrames() const { return EventMode() ? 120 : 60; }

bool CRouletteTaskGame::IsMessageBusy() const {
    return board != nullptr && board->systemMessage != nullptr && !board->systemMessage->IsIdle();
}

void CRouletteTaskGame::ShowCounters(bool shown) {
    CRouletteCSEManager* screens = roulette_game::Screens();
    if (screens == nullptr) return;
    if (shown) {
        screens->bar.Show();
        screens->betFrame.Show();
        screens->historyNumber.ShowAll();
    } else {
        screens->bar.Hide();
        screens->betFrame.Hide();
        screens->historyNumber.HideAll();
    }
}

// Being idle is not enough, the settled mark must be set too. A missing wheel counts as settled,
// or the states that wait for it would never move on.
bool CRouletteTaskGame::IsSettled(const CRouletteTaskWheel* wheel) {
    return wheel == nullptr || (wheel->IsIdle() && wheel->settled != 0);
}

int32_t CRouletteTaskGame::GetPauseMode() const {
    return board != nullptr && board->ruleMenuOpen != 0 ? kRoulettePauseBlocked : kRoulettePauseAllowed;
}

// Does not launch the hidden wheel: StartSimulation is a separate call, which PrepareBetting makes
// for the rounds after the first.
void CRouletteTaskGame::Start() {
    ResetHandlers();
    m_idle = 0;
    if (camera != nullptr) camera->ShowShot(kRouletteShotTable);
    if (tableWheel != nullptr) tableWheel->StartIdle();
    SetState(&CRouletteTaskGame::Greet);
}

// Takes the game clock as the seed and keeps it in nextSeed, because LaunchTableWheel must give
// the visible wheel the same one. Without an action manager the seed is 0.
void CRouletteTaskGame::StartSimulation() {
    ++simulationsStarted;
    nextSeed = g_pActionManager != nullptr ? int32_t(g_pActionManager->m_gameClock) : 0;
    // Seed, no recorded path, the simulation kind, no forced result, reference pocket and target 0, one
    // step a frame until the round asks for more.
    if (simulationWheel != nullptr) simulationWheel->Launch(nextSeed, 0, kRouletteSpinSimulation, 0, 0, 0, 1, PreSpinFrames());
}

void CRouletteTaskGame::Greet() {
    conversation = EventMode() ? kRouletteTalkGreetingEvent : kRouletteTalkGreeting;
    if (talk != nullptr) talk->Start(uint8_t(conversation));
    SetState(&CRouletteTaskGame::WaitGreeting);
}

void CRouletteTaskGame::WaitGreeting() {
    if (talk != nullptr && !talk->IsIdle()) return;
    SetState(&CRouletteTaskGame::NextRound);
}

// The head of the round loop, entered after the greeting and again after each yes to the continue
// question.
void CRouletteTaskGame::NextRound() { SetState(&CRouletteTaskGame::RunSimulation); }

// The hidden spin was launched at one step a frame. It is sped up here because the visible wheel
// cannot be launched before the hidden ball rests.
void CRouletteTaskGame::RunSimulation() {
    if (simulationWheel != nullptr) simulationWheel->SetStepsPerFrame();
    SetStateNow(&CRouletteTaskGame::WaitSimulation);
}

void CRouletteTaskGame::WaitSimulation() {
    if (!IsSettled(simulationWheel)) return;
    if (camera != nullptr) camera->CutToShot(kRouletteShotWheel);
    // Read only after the wait above, since the rest pocket is final once the wheel has settled.
    // Without a hidden wheel, pocket 0 serves as the reference.
    referencePocket = simulationWheel != nullptr ? simulationWheel->restPocket : 0;
    SetStateNow(&CRouletteTaskGame::LaunchTableWheel);
}

void CRouletteTaskGame::LaunchTableWheel() {
    CRouletteScene* scene = roulette_game::Scene();
    const int32_t forced = scene != nullptr ? scene->options[kRouletteOptionForcedOutcome] : 0;
    // Pick writes the forced value back into the byte it came from, so the picker sees it
    // unchanged. One that is set later, during betting, is taken up in NoMoreBets.
    const int32_t target = numbers != nullptr ? numbers->Pick(forced) : 0;
    // The simulation's seed on the recorded path, shown turned so that the target lies where the simulation's
    // ball came to rest.
    if (tableWheel != nullptr)
        tableWheel->Launch(nextSeed, 1, kRouletteSpinTable, 1, referencePocket, target, 1, PreSpinFrames());
    if (EventMode())
        if (CRouletteCSEManager* screens = roulette_game::Screens()) screens->sashi.Show();
    roulette_game::PlayCommon(0, 0);
    lastCommonCue = 0;
    SetState(&CRouletteTaskGame::PrepareBetting);
}

void CRouletteTaskGame::PrepareBetting() {
    if (board != nullptr) board->ClearBets();
    // Starts the next round's hidden spin while this round is being bet on. This overwrites
    // nextSeed, so it has to come after LaunchTableWheel has used the old seed.
    StartSimulation();
    m_waitTimer = EventMode() ? 240 : 180;
    SetState(&CRouletteTaskGame::OpenBetting);
}

void CRouletteTaskGame::OpenBetting() {
    if (board != nullptr) board->StartBetting();
    SetStateNow(&CRouletteTaskGame::WaitBetting);
}

// Betting ends as soon as either side is done: the board when the player finishes, or the wheel
// when its spin runs out. A missing board or wheel counts as done.
void CRouletteTaskGame::WaitBetting() {
    const bool boardBusy = board != nullptr && !board->IsIdle();
    const bool wheelBusy = tableWheel != nullptr && !tableWheel->IsIdle();
    if (boardBusy && wheelBusy) return;
    SetStateNow(&CRouletteTaskGame::NoMoreBets);
}

void CRouletteTaskGame::NoMoreBets() {
    CRouletteScene* scene = roulette_game::Scene();
    // If the player closed the betting early, the rest of the ball's path is skipped instead of
    // being played out.
    if (board != nullptr && board->endedByPlayer != 0 && tableWheel != nullptr) tableWheel->SkipPath();
    const int32_t forced = scene != nullptr ? scene->options[kRouletteOptionForcedOutcome] : 0;
    // A forced outcome found here was set after the launch had picked its number, so the running
    // spin is given a new target.
    if (forced != 0 && numbers != nullptr && tableWheel != nullptr) {
        tableWheel->SetTarget(numbers->Pick(forced));
        // The byte is cleared here as well, so that a number source that leaves it standing does
        // not force the next round too. The scene needs no test, as a nonzero value can only have
        // come from it.
        scene->options[kRouletteOptionForcedOutcome] = 0;
    }
    // The counters stay hidden through the ball's close-up; ReportResult shows them again.
    ShowCounters(false);
    if (camera != nullptr) camera->CutToShot(kRouletteShotWheel);
    // The ball's roll gives way to the call of no more bets.
    roulette_game::StopCommon(2);
    roulette_game::PlayCommon(3, 1);
    if (CRouletteCSEManager* screens = roulette_game::Screens()) screens->noMoreBets.Show();
    roulette_game::PlayCommon(0, 0);
    lastCommonCue = 0;
    m_waitTimer = 10;
    SetState(&CRouletteTaskGame::BannerStart);
}

void CRouletteTaskGame::BannerStart() {
    roulette_game::PlayCommon(0, 0);
    lastCommonCue = 0;
    SetState(&CRouletteTaskGame::WaitBanner);
}

void CRouletteTaskGame::WaitBanner() {
    CRouletteCSEManager* screens = roulette_game::Screens();
    // Without screens there is no banner to wait for, and the round goes straight on.
    if (screens != nullptr && !screens->noMoreBets.AnimationFinished()) return;
    m_waitTimer = 60;
    SetState(&CRouletteTaskGame::WaitBall);
}

void CRouletteTaskGame::WaitBall() {
    if (!IsSettled(tableWheel)) return;
    SetStateNow(&CRouletteTaskGame::FollowBall);
}

// The timer set up here is the fallback for a missing camera task; with one, the camera itself
// tells when the move is over.
void CRouletteTaskGame::FollowBall() {
    followTimer = 0;
    followLength = kRouletteFollowFrames;
    if (camera != nullptr) camera->StartFollow();
    SetStateNow(&CRouletteTaskGame::WaitFollow);
}

void CRouletteTaskGame::SetFollowPoses() {
    if (camera != nullptr && tableWheel != nullptr)
        camera->SetFollowPoses(tableWheel->GetDisplayAngle(), tableWheel->GetResultNumber());
}

void CRouletteTaskGame::WaitFollow() {
    // The poses are set again on each frame of the move, because they depend on the wheel's
    // present display angle.
    SetFollowPoses();
    if (followTimer < followLength) ++followTimer;
    const bool done = camera != nullptr ? camera->IsDone() : followTimer >= followLength;
    if (!done) return;
    SetState(&CRouletteTaskGame::FollowMore);
}

void CRouletteTaskGame::FollowMore() {
    SetFollowPoses();
    SetStateNow(&CRouletteTaskGame::ShowResult);
}

void CRouletteTaskGame::ShowResult() {
    // The number is kept in roundResult so that the mark on the board, the payout and the win test
    // in Settle all work from one value.
    roundResult = tableWheel != nullptr ? tableWheel->GetResultNumber() : 0;
    if (board != nullptr) {
        board->resultFlag = 1;
        board->ShowResult(roundResult);
    }
    SetState(&CRouletteTaskGame::WaitResultMark);
}

void CRouletteTaskGame::WaitResultMark() {
    if (board != nullptr && !board->IsIdle()) return;
    SetState(&CRouletteTaskGame::ReportResult);
}

void CRouletteTaskGame::ReportResult() {
    using namespace roulette_game;
    CRouletteScene* scene = Scene();
    // Back to the overview whatever the close-up left behind.
    if (camera != nullptr) {
        camera->ShowShot(kRouletteShotTable);
        camera->shot = kRouletteShotTable;
    }
    // The board still holds the round's bets at this point; they are cleared only in the next
    // PrepareBetting. Payout and total are stored now, and Settle uses these stored figures.
    roundPayout = board != nullptr ? board->Payout(roundResult) : 0;
    roundTotal = board != nullptr ? board->TotalBet() : 0;
    if (scene != nullptr) {
        scene->totalBet += roundTotal;
        scene->totalPayout += roundPayout;
    }
    // This sum lasts beyond the visit and is what the destructor compares with 500. A round
    // without a bet adds 0.
    SetRecordWord(kRouletteRecordBetSum, RecordWord(kRouletteRecordBetSum) + roundTotal);
    ShowCounters(true);
    char total[32], payout[32], text[256];
    FormatChips(total, sizeof total, roundTotal, 1);
    FormatChips(payout, sizeof payout, roundPayout, 1);
    std::snprintf(text, sizeof text, BoundOrBuiltIn(RouletteTotalsFormatText, kRouletteReportText), total, payout);
    if (board != nullptr) {
        board->SetMessageOpen(1);
        if (CRouletteTaskSystemMessage* message = board->systemMessage) {
            // An input given to the game replaces the message's own; otherwise the message keeps
            // the one it has.
            if (input != nullptr) message->input = input;
            // The player may finish the report at once.
            message->Show({text, 1});
        }
    }
    SetState(&CRouletteTaskGame::Settle);
}

// Pays out, then updates streak, record and event rounds, and picks the display and cue. It runs
// once per round, because it returns before changing anything while the report is busy and then
// moves to another state.
void CRouletteTaskGame::Settle() {
    using namespace roulette_game;
    // The chips move once the report has been typed out.
    if (IsMessageBusy()) return;
    CRouletteScene* scene = Scene();
    CRouletteCSEManager* screens = Screens();
    resultFlags = 0;
    resultDisplay = nullptr;
    if (g_pSaveData != nullptr && roundPayout != 0)
        g_pSaveData->AddCounter(kChipCounter, roundPayout, kChipsWonNoNotice, 0, kCurrentProtagonist);
    SetRecordWord(kRouletteRecordPaidBack, RecordWord(kRouletteRecordPaidBack) + roundPayout);
    // A round without a bet leaves the streak and the event rounds as they are, shows no win or
    // lose display and keeps resultFlags at 0, which also silences Voice.
    if (roundTotal != 0) {
        betPlaced = 1;
        SetCasinoGroupFlag(kRouletteCasinoPlayedFlag);
        uint8_t* record = Record();
        uint8_t streak = record != nullptr ? record[kRouletteRecordStreak] : 0;
        // A win means that some bet covers the number, even if the payout is smaller than the
        // total bet.
        if (board != nullptr && board->HasWinningBet(roundResult)) {
            streak = uint8_t(RouletteNextStreak(streak));
            lastCommonCue = RouletteWinCue(roundTotal, roundPayout);
            resultFlags = 1;
            if (screens != nullptr) {
                screens->win.Show();
                screens->kira.Show();
                // Only this display is waited for in the next state; the kira display shown with
                // it is not.
                resultDisplay = &screens->win;
            }
        } else {
            streak = 0;
            lastCommonCue = 8;
            resultFlags = 2;
            if (screens != nullptr) {
                screens->lose.Show();
                resultDisplay = &screens->lose;
            }
        }
        roulette_game::PlayCommon(lastCommonCue, 0);
        if (record != nullptr) {
            record[kRouletteRecordStreak] = streak;
            // The best streak only ever rises here: from streak 4 and best 4 a win gives 5 and 5,
            // and a loss after that gives 0 and 5.
            if (streak > record[kRouletteRecordBestStreak]) record[kRouletteRecordBestStreak] = streak;
        }
        // Only rounds with a bet use up an event round. The test for nonzero keeps the unsigned
        // byte from wrapping from 0 to 255.
        if (EventMode() && scene != nullptr && scene->options[kRouletteOptionEventRoundsLeft] != 0)
            --scene->options[kRouletteOptionEventRoundsLeft];
    }
    SetState(&CRouletteTaskGame::WaitResultDisplay);
}

void CRouletteTaskGame::WaitResultDisplay() {
    if (resultDisplay != nullptr) {
        const CSEObj* display = resultDisplay->GetObj();
        if (display != nullptr && !display->IsFinished()) return;
    }
    m_waitTimer = 8;
    SetState(&CRouletteTaskGame::Voice);
}

void CRouletteTaskGame::Voice() {
    // The protagonist cheers a win and sighs at a loss; a round without a bet says nothing.
    CRouletteScene* scene = roulette_game::Scene();
    if (resultFlags != 0 && scene != nullptr && scene->seHodan != nullptr) scene->seHodan->PlayCue((resultFlags & 1) != 0 ? 2 : 5, 1);
    if (board != nullptr && board->systemMessage != nullptr) board->systemMessage->WaitClose();
    SetState(&CRouletteTaskGame::WaitClose);
}

void CRouletteTaskGame::WaitClose() {
    if (IsMessageBusy()) return;
    m_waitTimer = 15;
    SetState(&CRouletteTaskGame::Decide);
}

// The chip test comes first, so a player who runs out in the last event round gets the farewell
// for having no chips. With a minimum of 10, 7 chips end the visit; the extra test for 0 covers a
// minimum of 0.
void CRouletteTaskGame::Decide() {
    CRouletteScene* scene = roulette_game::Scene();
    const int32_t chips = roulette_game::Chips();
    const int32_t minimum = board != nullptr ? board->MinimumBet() : 1;
    if (chips < minimum || chips == 0) {
        farewellKind = 1;
        SetStateNow(&CRouletteTaskGame::Farewell);
        return;
    }
    if (EventMode() && scene != nullptr && scene->options[kRouletteOptionEventRoundsLeft] == 0) {
        farewellKind = 0;
        SetStateNow(&CRouletteTaskGame::Farewell);
        return;
    }
    SetStateNow(&CRouletteTaskGame::AskContinue);
}

void CRouletteTaskGame::AskContinue() {
    // Preset to no, which is the answer AfterAnswer acts on if there is no window to ask in.
    continueAnswer = 0;
    CRouletteScene* scene = roulette_game::Scene();
    CBilliardWindowSet* windows = scene != nullptr ? scene->msgWindows : nullptr;
    if (windows == nullptr) {
        // No window to ask in: the visit ends as if the player had said no.
        SetStateNow(&CRouletteTaskGame::AfterAnswer);
        return;
    }
    windows->SetYesNo(0);
    // The question is answered on the game's pad (the scene's unless one is given): a question without an
    // input could never be answered.
    mng_billiard::CBilliardInputBase* in = input != nullptr ? input : scene->input;
    windows->ShowQuestion(in, 0, 0, 0, BoundOrBuiltIn(ContinueQuestionText, kRouletteContinueText), 1);
    SetState(&CRouletteTaskGame::WaitAnswer);
}

void CRouletteTaskGame::WaitAnswer() {
    CRouletteScene* scene = roulette_game::Scene();
    CBilliardWindowSet* windows = scene != nullptr ? scene->msgWindows : nullptr;
    if (windows != nullptr && !windows->IsSelectIdle()) return;
    if (windows != nullptr) windows->CloseQuestion();
    // Only choice 0 without a cancel is a yes. Both are read after CloseQuestion, so closing the
    // question must leave them standing.
    continueAnswer = windows != nullptr && !windows->IsCancelled() && windows->GetChoice() == 0 ? 1 : 0;
    SetState(&CRouletteTaskGame::AfterAnswer);
}

void CRouletteTaskGame::AfterAnswer() {
    if (continueAnswer != 0) {
        // A yes puts the table back for a new round: betting off, message closed and counters
        // hidden before the loop starts again.
        if (CRouletteScene* scene = roulette_game::Scene()) scene->bettingActive = 0;
        if (board != nullptr) board->SetMessageOpen(0);
        ShowCounters(false);
        m_waitTimer = 15;
        SetState(&CRouletteTaskGame::NextRound);
        return;
    }
    farewellKind = 0;
    SetStateNow(&CRouletteTaskGame::Farewell);
}

void CRouletteTaskGame::Farewell() {
    if (board != nullptr) board->SetMessageOpen(0);
    m_waitTimer = 4;
    SetState(&CRouletteTaskGame::PlayFarewell);
}

void CRouletteTaskGame::PlayFarewell() {
    // Farewell kind 0 gives conversation 2, the plain farewell, and kind 1 gives 3, the one for a
    // player without chips; the talk kinds must keep that order.
    conversation = kRouletteTalkFarewell + farewellKind;
    if (talk != nullptr) talk->Start(uint8_t(conversation));
    SetState(&CRouletteTaskGame::WaitFarewell);
}

void CRouletteTaskGame::WaitFarewell() {
    if (talk != nullptr && !talk->IsIdle()) return;
    // The handlers are unbound before the task reports itself idle, which is how its owner learns
    // that the visit is over.
    Unbind(mng_billiard::kBindState);
    Unbind(mng_billiard::kBindDraw10);
    m_idle = 1;
}

}  // namespace mng_roulette
