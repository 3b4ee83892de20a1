#include "src/minigame/10Hanafuda/hanafuda_game.h"

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "engine/input/input_keyboard.h"
#include "src/input_device_manager.h"
#include "src/render_target/render_target.h"
#include "src/sixaxis_listener.h"
#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/minigame/10Hanafuda/mini10_hanafuda.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace mngHanafuda {

const uint32_t kHanafudaCueSheets[kHanafudaSheetCount] = {1,   145,  1241, 1345, 1346, 1363, 151, 1347,
                                                          1348, 1370, 3,    326,  327,  328,  329};

namespace {

constexpr int32_t kPointsCounter = 2;
constexpr int32_t kCurrentProtagonist = 4;
constexpr uint32_t kSettleNoticeFlags = 0x10000000;
constexpr int32_t kFlagStartedKoiKoi = 574;
constexpr int32_t kFlagFirstVisitDone = 606;
constexpr int32_t kGameModeExplaining = 3;
constexpr int32_t kFlagGoal500 = 1379;
constexpr int32_t kFlagGoal1000 = 1380;
constexpr int32_t kFlagGoalMet = 1393;
constexpr int32_t kFlagGoalMissed = 1394;
constexpr int32_t kKoiKoiPlayedFlag = 965;
constexpr uint32_t kConfirmCue = 0x10002;
constexpr float kLeaveFadeFrames = 180.0f;

int32_t RecordValue(uint32_t at) { return g_pSaveData != nullptr ? g_pSaveData->ReadS32(at) : 0; }
void SetRecordValue(uint32_t at, int32_t value) {
    if (g_pSaveData != nullptr) g_pSaveData->WriteS32(at, value);
}

int32_t PointsHeld() { return g_pSaveData != nullptr ? g_pSaveData->GetCounter(kPointsCounter) : 0; }
void ChangePointsHeld(int32_t change, uint32_t flags) {
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kPointsCounter, change, flags, 0, kCurrentProtagonist);
}

bool MenuBlockedIn(int32_t state) {
    return state == 0 || state == 1 || state == 2 || state == 4 || state == 5 || state == 6;
}

void SelectInputContext(int32_t context) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetContext(context);
}

}  // namespace

int32_t KoiKoiBasicWins() { return RecordValue(kHanafudaBasicWinsAt); }
int32_t KoiKoiAdvancedWins() { return RecordValue(kHanafudaAdvancedWinsAt); }
int32_t KoiKoiWinnings() { return RecordValue(kHanafudaWinningsAt); }
bool IsKoiKoiAdvancedOpen() { return KoiKoiBasicWins() >= kLevelOpensAtWins; }
bool IsKoiKoiExpertOpen() { return KoiKoiAdvancedWins() >= kLevelOpensAtWins; }

const CHanafudaGame::Handler CHanafudaGame::kStateHandlers[kStateCount] = {
    &CHanafudaGame::StateSetup,       &CHanafudaGame::StateAmbience,    &CHanafudaGame::StateLoading,
    // minimal for now: the title menu, settings, rule pages and the round states wait on the
    // screens and the round play.
    &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,
    &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateFirstVisit,
    &CHanafudaGame::StateDealerChoice,     &CHanafudaGame::StateDealerShown,     &CHanafudaGame::StateWaiting,
    &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,
    &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,
    &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,
    &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,
    &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateMatchResult,
    &CHanafudaGame::StateRetry,       &CHanafudaGame::StateForcedEnd,
};

CHanafudaGame::CHanafudaGame() {
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, kHanafudaListenerRow);
    deck = new CCardManager;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    monthCard = new CCard;
    protagonist = GetCurrentProtagonist();
    CScenarioState::SetNamedFlag(kFlagStartedKoiKoi, 1);
    savedPingPong = CRenderTarget::SetPingPong(1);
    SelectInputContext(kHanafudaInputContext);
}

CHanafudaGame::~CHanafudaGame() {
    SelectInputContext(kUiInputContext);
    CRenderTarget::SetPingPong(savedPingPong);
    CActInputDeviceManager::DetachListener(listener);
    DestroyOwnedObject(listener);
    DestroyOwnedObject(deck);
    DestroyOwnedObject(monthCard);
    DestroyOwnedObject(players[0]);
    DestroyOwnedObject(players[1]);
    if (ambience != -1) snd_stream::Stop(uint32_t(ambience), 0);
    // Only the sheets this game asked for are given back, also when it is left before they were all asked for.
    for (int32_t i = 0; i < sheetsLoaded; ++i) snd_cue::ReleaseSheet(kHanafudaCueSheets[i], 0, 1);
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}

void CHanafudaGame::Update() {
    if (state != seenState) {
        seenState = state;
        if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId)))
            pause->SetMenuBlocked(MenuBlockedIn(state) ? 1 : 0);
    }
    if (wait > 0) {
        --wait;
        return;
    }
    if (overlayOpen == 0) {
        if (state >= 0 && state < kStateCount) (this->*kStateHandlers[state])();
        deck->UpdateCards();
        if (state > 10) monthCard->Update();
        if (delayedCueArmed != 0 && ++delayedCueTimer > 30) {
            snd_cue::Play(delayedCue, nullptr, 0, 0);
            delayedCueArmed = 0;
            delayedCueTimer = 0;
        }
    }
    // A quit through the select-button pause ends the game whatever it was doing, once.
    auto* selectPause = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId));
    if (selectPause != nullptr && selectPause->m_quitRequest != 0 && forcedEnd == 0) {
        deck->FinishAllMotions();
        state = kStateForcedEnd;
        stepStarted = 0;
        overlayOpen = 0;
        forcedEnd = 1;
        step = 0;
        phase = 0;
        wait = 0;
    }
}

void CHanafudaGame::Draw(int32_t scenePass) {
    if (scenePass == 0) {
        deck->DrawDeck();
        deck->DrawShadows();
    } else if (scenePass == 10) {
        deck->DrawFaces();
        if (state >= 12 && state <= 26) monthCard->DrawFace(0.85f);
        if (playedCard != nullptr) playedCard->DrawHighlighted(1.0f);
    }
}

void CHanafudaGame::StateSetup() {
    deck->BindMeshes();
    do {
        deck->Shuffle(kDeckPosition);
    } while (!deck->IsDealAcceptable(dealer));
    for (sheetsLoaded = 0; sheetsLoaded < kHanafudaSheetCount; ++sheetsLoaded)
        snd_cue::LoadSheet(kHanafudaCueSheets[sheetsLoaded], nullptr, 1, 0);
    state = kStateAmbience;
}

void CHanafudaGame::StateAmbience() {
    // minimal for now: the den's ambience stream starts with the stream ports.
    step = 0;
    phase = 0;
    state = kStateLoading;
}

void CHanafudaGame::StateLoading() {
    for (uint32_t sheet : kHanafudaCueSheets)
        if (snd_cue::IsSheetReady(sheet) == 0) return;
    state = kStateTitle;
}

void CHanafudaGame::StateFirstVisit() {
    if (step == 0 && CScenarioState::TestNamedFlag(kFlagFirstVisitDone, 1) == 0) {
        // The first visit shows the game's explanation: the table waits while it is up.
        SetActionPauseFlags(GetActionById(kPauseManagerId), 2);
        CScenarioState::SetNamedFlag(kFlagFirstVisitDone, 1);
        step = 1;
        return;
    }
    if (step == 1 && g_pActionManager != nullptr && g_pActionManager->m_gameMode == uint32_t(kGameModeExplaining)) return;
    step = 0;
    state = kStateDealerChoice;
}

void CHanafudaGame::StartMatch(const HanafudaSettings& settings) {
    // Settings outside their lists are taken as the nearest entry rather than read past a table.
    const auto within = [](int32_t v, int32_t last) { return v < 0 ? 0 : v > last ? last : v; };
    difficulty = within(settings.difficulty, 3);
    stakeChoice = within(settings.stakeChoice, 1);
    roundsChoice = within(settings.roundsChoice, 3);
    DestroyOwnedObject(players[0]);
    DestroyOwnedObject(players[1]);
    players[0] = new CHanafudaAgent(0, difficulty, 0);
    players[1] = new CHanafudaAgent(1, difficulty, kCpuRuleMask[difficulty]);
    stakePerPoint = kStakePerPoint[stakeChoice][difficulty];
    // The option only exists once the advanced level is open; until then it keeps its value.
    if (IsKoiKoiAdvancedOpen()) doubleAtSeven = settings.doubleAtSeven;
    sakeCombinations = settings.sakeCombinations;
    rounds = kRoundsByChoice[roundsChoice];
    state = kStateFirstVisit;
}

void CHanafudaGame::StateDealerChoice() {
    // minimal for now: the pick itself (pointer, left and right, confirm) comes with the human player's input,
    // which calls ChooseDealerCard.
    if (stepStarted != 0) return;
    dealerCards[0] = deck->DrawNext();
    do {
        dealerCards[1] = deck->DrawNext();
    } while (dealerCards[0] != nullptr && dealerCards[1] != nullptr && dealerCards[1]->month == dealerCards[0]->month);
    if (dealerCards[0] == nullptr || dealerCards[1] == nullptr) return;
    const float left[4] = {-0.035f, 0.1f, 0.03f, 0.0f};
    const float right[4] = {0.025f, 0.1f, 0.03f, 0.0f};
    dealerCards[0]->MoveTo(left, 1.0f, 0, 0, 0, 0);
    dealerCards[1]->MoveTo(right, 1.0f, 0, 0, 0, 0);
    shownItems |= 0x400000;
    stepStarted = 1;
}

void CHanafudaGame::StateDealerShown() {
    if ((shownItems & 0x20000) == 0 && deck->AreAllIdle()) shownItems |= 0x20000;
    if (++timer < kDealerShownFrames) return;
    snd_cue::Play(kConfirmCue, nullptr, 0, 0);
    shownItems = 0;
    step = 0;
    timer = 0;
    if (protagonist >= 0 && protagonist < 4)
        snd_cue::Play(kProtagonistVoiceSheets[protagonist] << 16 | kRoundVoiceCue, nullptr, 0, 0);
    // minimal for now: the CPU's answering line is armed as the delayed cue by the CPU opponent.
    state = kStateRoundStart;
}

void CHanafudaGame::ChooseDealerCard(int32_t chosen) {
    if (state != kStateDealerChoice || dealerCards[0] == nullptr || dealerCards[1] == nullptr) return;
    const int32_t pick = chosen != 0 ? 1 : 0;
    state = kStateDealerShown;
    timer = 0;
    snd_cue::Play(kConfirmCue, nullptr, 0, 0);
    dealer = dealerCards[pick]->month < dealerCards[1 - pick]->month ? 0 : 1;
    currentPlayer = dealer;
    dealerCards[0]->Flip(0, 0.125f, 0);
    dealerCards[1]->Flip(0, 0.125f, 0);
    stepStarted = 0;
}

void CHanafudaGame::TakeLoss(int32_t loss, uint32_t flags) {
    const int32_t held = PointsHeld();
    if (loss <= 0 || held <= 0) return;
    ChangePointsHeld(-(loss < held ? loss : held), flags);
}

void CHanafudaGame::CountWin() {
    if (difficulty == 0 || difficulty == 1) {
        const int32_t before = KoiKoiBasicWins();
        if (before < kWinCounterCap) SetRecordValue(kHanafudaBasicWinsAt, before + 1);
        if (before == kLevelOpensAtWins - 1) {
            snd_cue::Play(kConfirmCue, nullptr, 0, 0);
            shownItems |= 0x400000;
            advancedOpenedNow = 1;
        }
    } else if (difficulty == 2) {
        const int32_t before = KoiKoiAdvancedWins();
        if (before < kWinCounterCap) SetRecordValue(kHanafudaAdvancedWinsAt, before + 1);
        if (before == kLevelOpensAtWins - 1) {
            snd_cue::Play(kConfirmCue, nullptr, 0, 0);
            shownItems |= 0x400000;
            expertOpenedNow = 1;
        }
    }
}

void CHanafudaGame::Settle() {
    const int32_t score0 = players[0] != nullptr ? players[0]->score : 0;
    const int32_t score1 = players[1] != nullptr ? players[1]->score : 0;
    const int32_t amount = (score0 - score1) * stakePerPoint;
    matchBalance += amount;
    if (amount > 0 && PointsHeld() > 0) ChangePointsHeld(amount, kSettleNoticeFlags);
    if (amount < 0) TakeLoss(-amount, kSettleNoticeFlags);
    if (score0 > score1) CountWin();
    if (amount > 0) {
        const int64_t total = int64_t(KoiKoiWinnings()) + amount;
        SetRecordValue(kHanafudaWinningsAt, int32_t(total > kWinningsCap ? kWinningsCap : total));
    }
}

void CHanafudaGame::StateMatchResult() {
    // minimal for now: the result panel's lines (steps 0-5) wait on the screens; the settlement is step 6.
    if (step < 6) {
        step = 6;
        return;
    }
    if (step == 6) {
        Settle();
        step = 7;
        return;
    }
    // Step 7: the table is readied for another match and the players leave it. minimal for now: the step
    // goes on at once, without waiting for the confirm button of the human player's input.
    if (auto* selectPause = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId))) {
        selectPause->m_menuKind = 1;
        selectPause->m_menuFlag = 1;
    }
    do {
        deck->Shuffle(kDeckPosition);
    } while (!deck->IsDealAcceptable(dealer));
    deck->UpdateCards();
    DestroyOwnedObject(players[0]);
    DestroyOwnedObject(players[1]);
    state = kStateRetry;
    step = 0;
    stepStarted = 0;
    advancedOpenedNow = 0;
    expertOpenedNow = 0;
    SetGamblerGroupFlag(kKoiKoiPlayedFlag);
}

void CHanafudaGame::StartLeaving(int32_t storyAmount) {
    CMissionCommand(nullptr).FadeScreen(1, kLeaveFadeFrames, 0, 0);
    if (ambience != -1) snd_stream::Stop(uint32_t(ambience), int32_t(kLeaveFadeFrames));
    SettleStoryGoals(storyAmount);
    stepStarted = 1;
}

void CHanafudaGame::LeaveAfterFade() {
    if (++timer < kLeaveFrames || leaving != 0) return;
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    leaving = 1;
}

void CHanafudaGame::StateRetry() {
    // minimal for now: the retry window waits on the screens; its "quit" is step 1.
    if (step != 1) return;
    if (leaving == 0 && stepStarted == 0) StartLeaving(matchBalance);
    LeaveAfterFade();
}

void CHanafudaGame::StateForcedEnd() {
    if (leaving == 0 && stepStarted == 0) {
        StartLeaving(0);
        if (players[1] != nullptr) TakeLoss(players[1]->score * stakePerPoint, 0);
        matchBalance = 0;
        timer = 0;
    }
    LeaveAfterFade();
}

void CHanafudaGame::SettleStoryGoals(int32_t amount) {
    if (CScenarioState::TestNamedFlag(kFlagGoal500, 1) != 0)
        CScenarioState::SetNamedFlag(amount >= 500 ? kFlagGoalMet : kFlagGoalMissed, 1);
    if (CScenarioState::TestNamedFlag(kFlagGoal1000, 1) != 0)
        CScenarioState::SetNamedFlag(amount >= 1000 ? kFlagGoalMet : kFlagGoalMissed, 1);
}

CHanafudaGame* GetHanafudaGame() {
    auto* action = dynamic_cast<CActionMini10Hanafuda*>(GetActionById(kHanafudaActionId));
    return action != nullptr ? action->game : nullptr;
}

bool IsKoiKoiHumanTurn() {
    const CHanafudaGame* game = GetHanafudaGame();
    return game != nullptr && game->currentPlayer == 0;
}

}  // namespace mngHanafuda
