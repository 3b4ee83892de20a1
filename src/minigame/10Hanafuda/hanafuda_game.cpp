/*
 * Runs a koi-koi match as a state machine, from loading through choosing the dealer and settling
 * the points to leaving the table. Each frame Update calls the handler of the current state from
 * kStateHandlers and then advances the cards and the delayed cue, unless the wait counter or the
 * overlay holds the table. Handlers move on by writing state and keep their progress in the shared
 * fields step, stepStarted and timer, so a state has to leave these as the next one expects them.
 * StartMatch builds the two players and FinishMatch removes them, while deck, screen, table and
 * judge last as long as the game. Points, wins and winnings live in the save data.
 */
#include "src/minigame/10Hanafuda/hanafuda_game.h"

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_turn_page.h"
#include "engine/gs/texture_handle.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/name_key.h"
#include "engine/input/input_keyboard.h"
#include "src/input_device_manager.h"
#include "src/render_target/render_target.h"
#include "src/sixaxis_listener.h"
#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_input.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/minigame/10Hanafuda/hanafuda_player.h"
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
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
#include "src/string_tbl/text_tables.h"
#include "engine/input/input_mouse.h"

#include <cstdio>
#include <cstring>

namespace mngHanafuda {

// StateSetup loads the sheets in this order and the destructor gives back the first sheetsLoaded
// of them. The last four, 326 to 329, are the CPU voices of levels 0 to 3; all are loaded because
// the level is chosen later.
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
constexpr float kLeaveFadeFrames = 180.0f;
constexpr int32_t kAmbienceSettleFrames = 2;   // stream frames for a port to take up its stream
constexpr int32_t kAmbienceGiveUpFrames = 300;  // a stream that never starts is given up after 5 s
constexpr int32_t kFirstLayout = 0;
constexpr int32_t kDealerHitGrid[10] = {1, 2, 0, 0, 244, 514, 94, 141, 44, 44};

// Without save data a record reads as 0 and a write is dropped, so the game can run without it.
int32_t RecordValue(uint32_t at) { return g_pSaveData != nullptr ? g_pSaveData->ReadS32(at) : 0; }
void SetRecordValue(uint32_t at, int32_t value) {
    if (g_pSaveData != nullptr) g_pSaveData->WriteS32(at, value);
}

void ChangePointsHeld(int32_t change, uint32_t flags) {
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kPointsCounter, change, flags, 0, kCurrentProtagonist);
}


// These are setup, ambience, loading, title, settings and the first of the two page states; the
// second page state, 7, does not block the menu.
bool MenuBlockedIn(int32_t state) {
    return state == 0 || state == 1 || state == 2 || state == 4 || state == 5 || state == 6;
}

void SelectInputContext(int32_t context) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetContext(context);
}

}  // namespace

// The opponent at each level is one of the string table's four gambler nicknames.
const char* KoiKoiOpponentName(int32_t level) {
    // A level outside 0-3 takes the nearest name: -1 gives entry 0 and 7 gives entry 3. Callers
    // get an empty string instead of null.
    const char* name = GamblerNicknameTexts2[level < 0 ? 0 : level > 3 ? 3 : level];
    return name != nullptr ? name : "";
}

int32_t PointsHeld() { return g_pSaveData != nullptr ? g_pSaveData->GetCounter(kPointsCounter) : 0; }

int32_t KoiKoiBasicWins() { return RecordValue(kHanafudaBasicWinsAt); }
int32_t KoiKoiAdvancedWins() { return RecordValue(kHanafudaAdvancedWinsAt); }
int32_t KoiKoiWinnings() { return RecordValue(kHanafudaWinningsAt); }
// Both gates read the saved counter on each call, so a win recorded by CountWin can open the next
// level at once.
bool IsKoiKoiAdvancedOpen() { return KoiKoiBasicWins() >= kLevelOpensAtWins; }
bool IsKoiKoiExpertOpen() { return KoiKoiAdvancedWins() >= kLevelOpensAtWins; }

// The position in this table is the state number, so a handler added in the middle shifts every
// state after it, along with the plain numbers used in MenuBlockedIn, Update and Draw.
const CHanafudaGame::Handler CHanafudaGame::kStateHandlers[kStateCount] = {
    &CHanafudaGame::StateSetup,       &CHanafudaGame::StateAmbience,    &CHanafudaGame::StateLoading,
    // State 3 is not used.
    &CHanafudaGame::StateWaiting,     &CHanafudaGame::StateTitle,       &CHanafudaGame::StateSettings,
    &CHanafudaGame::StatePages,       &CHanafudaGame::StatePages,       &CHanafudaGame::StateFirstVisit,
    &CHanafudaGame::StateDealerChoice, &CHanafudaGame::StateDealerShown, &CHanafudaGame::StateRoundStart,
    &CHanafudaGame::StateDeal,        &CHanafudaGame::StateSpecialHand, &CHanafudaGame::StateChooseHand,
    &CHanafudaGame::StatePlayCard,    &CHanafudaGame::StateChooseField, &CHanafudaGame::StateAnnounce,
    &CHanafudaGame::StateAfterCapture, &CHanafudaGame::StateDrawFromDeck, &CHanafudaGame::StateShowCombinations,
    &CHanafudaGame::StateKoiKoiChoice, &CHanafudaGame::StateEndOfTurn,  &CHanafudaGame::StateSettleRound,
    &CHanafudaGame::StateNoCombination, &CHanafudaGame::StateNextRound, &CHanafudaGame::StateMatchResult,
    &CHanafudaGame::StateRetry,       &CHanafudaGame::StateForcedEnd,
};

CHanafudaGame::CHanafudaGame() {
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, kHanafudaListenerRow);
    screen = new CHanafudaScreen;
    deck = new CCardManager;
    table = new CCardTable;
    judge = new CYakuJudge;
    // Paired with the PushClearRequest at the end of the destructor.
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    // This card is not one of the deck's 48: UpdateCards does not move it and AreAllIdle does not
    // wait for it.
    monthCard = new CCard;
    protagonist = GetCurrentProtagonist();
    // A protagonist outside 0-3 gets an empty name; snprintf cuts a long one to the buffer and
    // terminates it.
    const char* name = protagonist >= 0 && protagonist < 4 ? ProtagonistFullNameTexts[protagonist] : nullptr;
    std::snprintf(playerName, sizeof playerName, "%s", name != nullptr ? name : "");
    opponentName = KoiKoiOpponentName(0);
    CScenarioState::SetNamedFlag(kFlagStartedKoiKoi, 1);
    // The previous setting is kept so that the destructor can restore it.
    savedPingPong = CRenderTarget::SetPingPong(1);
    SelectInputContext(kHanafudaInputContext);
}

CHanafudaGame::~CHanafudaGame() {
    SelectInputContext(kUiInputContext);
    CRenderTarget::SetPingPong(savedPingPong);
    // Detached before it is destroyed, so that the input manager is not left with a pointer to a
    // dead listener.
    CActInputDeviceManager::DetachListener(listener);
    DestroyOwnedObject(listener);
    DestroyOwnedObject(screen);
    DestroyOwnedObject(deck);
    DestroyOwnedObject(table);
    DestroyOwnedObject(judge);
    DestroyOwnedObject(monthCard);
    DestroyOwnedObject(players[0]);
    DestroyOwnedObject(players[1]);
    if (ambience != -1) snd_stream::Stop(uint32_t(ambience), 0);
    // Only the sheets this game asked for are given back, also when it is left before they were all asked for.
    for (int32_t i = 0; i < sheetsLoaded; ++i) snd_cue::ReleaseSheet(kHanafudaCueSheets[i], 0, 1);
    // A viewer still up goes after the table (its kill is deferred): it must put back the menus' context, not ours.
    if (CActionTurnPage* viewer = LivePageViewer()) viewer->SetSavedKeyMapContext(kUiInputContext);
    ClosePageViewer();
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}

void CHanafudaGame::Update() {
    // Runs once after each change of state, and before the wait below, so the menu's block is up
    // to date even while the table is held.
    if (state != seenState) {
        seenState = state;
        if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId)))
            pause->SetMenuBlocked(MenuBlockedIn(state) ? 1 : 0);
    }
    // A wait of 3 skips three whole frames: no handler runs, no card moves, and a quit request is
    // noticed only afterwards.
    if (wait > 0) {
        --wait;
        return;
    }
    if (overlayOpen != 0) {
        // While the overlay is open the table, its cards and the delayed cue stand still.
        UpdateOverlay();
    } else {
        // The handler below still runs in the frame that opens the overlay, which is why
        // StateDealerChoice checks overlayOpen after showing its message.
        if (state >= kStateDealerChoice && state <= kStateMatchResult && overlayStage == 0 &&
            ButtonsPressed(listener, kMenuButton) != 0)
            OpenOverlay();
        if (state >= 0 && state < kStateCount) (this->*kStateHandlers[state])();
        // Updated after the handler, so a move requested in this frame starts counting its delay
        // in this frame.
        deck->UpdateCards();
        if (state > 10) monthCard->Update();
        // With the timer starting at 0, the cue plays in the 31st frame after it was armed. A new
        // delayed cue shares this one slot.
        if (delayedCueArmed != 0 && ++delayedCueTimer > 30) {
            snd_cue::Play(delayedCue, nullptr, 0, 0);
            delayedCueArmed = 0;
            delayedCueTimer = 0;
        }
    }
    // A quit through the select-button pause ends the game whatever it was doing, once.
    auto* selectPause = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId));
    // forcedEnd locks this block after its first run; otherwise each frame would reset stepStarted
    // and the leaving would start over.
    if (selectPause != nullptr && selectPause->m_quitRequest != 0 && forcedEnd == 0) {
        deck->FinishAllMotions();
        state = kStateForcedEnd;
        // StateForcedEnd begins its work only while stepStarted is 0. Closing the overlay matters
        // too, since no handler runs while it is open.
        stepStarted = 0;
        overlayOpen = 0;
        forcedEnd = 1;
        step = 0;
        phase = 0;
        wait = 0;
    }
}

// The passes are layers: the stack and the shadows come in pass 0, before the faces in pass 10,
// and the screens follow in pass 22.
void CHanafudaGame::Draw(int32_t scenePass) {
    if (scenePass == 0) {
        screen->DrawBackground();
        deck->DrawDeck();
        deck->DrawShadows();
    } else if (scenePass == 10) {
        deck->DrawFaces();
        // The month card shows from the deal (12) to the match result (26), at 0.85 of its own
        // scale.
        if (state >= 12 && state <= 26) monthCard->DrawFace(0.85f);
        if (playedCard != nullptr) playedCard->DrawHighlighted(1.0f);
    } else if (scenePass == 22) {
        // The screens give way to the pause screens.
        if (GetActionById(kPauseRootMinigameId) == nullptr) DrawScreens();
    }
}

void CHanafudaGame::SetUpCamera() {
    CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr) return;
    camera->SetEye(kCameraEye);
    camera->SetTarget(kCameraTarget);
    std::memcpy(camera->m_up, kCameraUp, sizeof camera->m_up);
    camera->SetFov(kCameraFov);
}

void CHanafudaGame::StateSetup() {
    screen->LoadLayouts();
    deck->BindMeshes();
    SetUpCamera();
    // The order is judged for whoever is dealer now and laid again until it passes.
    do {
        deck->Shuffle(kDeckPosition);
    } while (!deck->IsDealAcceptable(dealer));
    uint8_t key[32];
    frameTexture = uint32_t(vqd::gs_find_resource_by_key(MakeNameKey(key, kFrameTextureName), 1));
    // The member itself is the loop counter, as the destructor relies on it to know how many
    // sheets to release.
    for (sheetsLoaded = 0; sheetsLoaded < kHanafudaSheetCount; ++sheetsLoaded)
        snd_cue::LoadSheet(kHanafudaCueSheets[sheetsLoaded], nullptr, 1, 0);
    state = kStateAmbience;
}

void CHanafudaGame::StateAmbience() {
    // Passes through up to three stages over several frames: wait for idle ports and start the
    // stream, wait until it plays, then set its volume and move on. An ambience of -1 means that
    // no stream is held.
    if (ambience == -1) {
        if (!snd_stream::AllPortsIdle()) return;
        const uint32_t handle = snd_stream::PlayAix(kAmbienceStream, 1, 0, 0, 0);
        // A den without its ambience still plays: only a stream that started is waited on.
        if (handle != snd_stream::kNoHandle) {
            ambience = int32_t(handle);
            return;
        }
    } else if (!snd_stream::IsPlaying(uint32_t(ambience))) {
        // A stream whose port fell idle again never found its file: the table goes on in silence.
        const uint32_t handle = uint32_t(ambience);
        ++timer;
        // With the timer starting at 0, the first check gives up only on an invalid handle; from
        // the second on, an inactive stream also fails, and the 300th ends the wait in any case.
        const bool failed = !snd_stream::IsValidHandle(handle) ||
                            (timer >= kAmbienceSettleFrames && !snd_stream::IsActive(handle)) ||
                            timer >= kAmbienceGiveUpFrames;
        if (!failed) return;
        snd_stream::Stop(handle, 0);
        ambience = -1;
    } else {
        snd_stream::SetAixVolume(uint32_t(ambience), kAmbienceFadeFrames, kAmbienceVolume);
    }
    step = 0;
    phase = 0;
    timer = 0;
    state = kStateLoading;
}

void CHanafudaGame::StateLoading() {
    // Binding is tried again each frame. The items are set up only once all of them are bound and
    // all cue sheets are ready, so the title cannot appear half loaded.
    screen->BindItems();
    if (!screen->AreItemsBound()) return;
    // The sheet table's own name for "available".
    for (uint32_t sheet : kHanafudaCueSheets)
        if (snd_cue::IsSheetReady(sheet) == 0) return;
    screen->SetUpItems();
    ShowTitleItems();
    state = kStateTitle;
}

void CHanafudaGame::ShowTitleItems() {
    // Follows the same condition under which StartMatch accepts the doubling option.
    if (IsKoiKoiAdvancedOpen()) screen->ShowItem(kFirstLayout, kItemDoubleLamp);
    for (int32_t item : {kItemPointsHeld, kItemName0, kItemName1, kItemMonth, kItemSakeLamp})
        screen->ShowItem(kFirstLayout, item);
}

// On a first visit step 0 opens the explanation and step 1 holds the table while the game mode is
// still the explaining one. On later visits the flag is already set and the state passes straight
// on to the dealer choice.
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
    // Limited before use, because these values index the rule mask, stake and rounds tables below:
    // a difficulty of 5 becomes 3 and one of -2 becomes 0.
    difficulty = within(settings.difficulty, 3);
    stakeChoice = within(settings.stakeChoice, 1);
    roundsChoice = within(settings.roundsChoice, 3);
    // Players of an earlier match go first, as their pointers are overwritten next.
    DestroyOwnedObject(players[0]);
    DestroyOwnedObject(players[1]);
    players[0] = new CHanafudaPlayer;
    players[1] = new CHanafudaAgent(1, difficulty, kCpuRuleMask[difficulty]);
    stakePerPoint = kStakePerPoint[stakeChoice][difficulty];
    // The option only exists once the advanced level is open; until then it keeps its value.
    if (IsKoiKoiAdvancedOpen()) doubleAtSeven = settings.doubleAtSeven;
    sakeCombinations = settings.sakeCombinations;
    // The judge keeps its own copy of the option, so it has to be passed on at each start.
    judge->sakeCombinations = sakeCombinations;
    rounds = kRoundsByChoice[roundsChoice];
    opponentName = KoiKoiOpponentName(difficulty);
    screen->HideItem(kFirstLayout, kItemPointsHeld);
    state = kStateFirstVisit;
}

void CHanafudaGame::StateDealerChoice() {
    // The first pass lays out the two cards; stepStarted then sends the following frames to the
    // input part.
    if (stepStarted == 0) {
        screen->ShowItem(kFirstLayout, kItemMessage);
        shownItems |= ShownBit(kItemMessage);
        // An overlay opened in this same frame has already hidden what was showing: the question stays
        // hidden under it and comes back with the rest when it closes.
        if (overlayOpen != 0) screen->HideItem(kFirstLayout, kItemMessage);
        dealerCards[0] = deck->DrawNext();
        // Cards of the first card's month are passed over, because ChooseDealerCard compares the
        // months and has no answer for a tie. A month has four cards, so at most three are
        // skipped.
        do {
            dealerCards[1] = deck->DrawNext();
        } while (dealerCards[0] != nullptr && dealerCards[1] != nullptr &&
                 dealerCards[1]->month == dealerCards[0]->month);
        if (dealerCards[0] == nullptr || dealerCards[1] == nullptr) {
            // A deck drawn out offers no two months: a fresh one is laid for the next frame's draw.
            do {
                deck->Shuffle(kDeckPosition);
            } while (!deck->IsDealAcceptable(dealer));
            return;
        }
        const float left[4] = {-0.035f, 0.1f, 0.03f, 0.0f};
        const float right[4] = {0.025f, 0.1f, 0.03f, 0.0f};
        dealerCards[0]->MoveTo(left, 1.0f, 0, 0, 0, 0);
        dealerCards[1]->MoveTo(right, 1.0f, 0, 0, 0, 0);
        dealerPick = 0;
        stepStarted = 1;
        return;
    }
    // The pick follows the pointer only when it reaches the other card, so the cursor cue sounds
    // once per change and not in every frame of hovering.
    if (InputMouse* mouse = ActiveMouse()) {
        const int32_t* g = kDealerHitGrid;
        int32_t inner = -1, outer = -1;
        if (mouse->HitTestGrid(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], &inner, &outer, false, 0,
                               0, 0) &&
            outer >= 0 && outer < 2 && outer != dealerPick) {
            dealerPick = outer;
            snd_cue::Play(kCursorCue, nullptr, 0, 0);
        }
    }
    // With two cards, left and right both just swap the pick.
    if (ButtonsPressed(listener, kPadMenuLeft | kPadMenuRight) != 0) {
        dealerPick = 1 - dealerPick;
        snd_cue::Play(kCursorCue, nullptr, 0, 0);
    }
    if (ConfirmPressed(listener)) ChooseDealerCard(dealerPick);
}

void CHanafudaGame::StateDealerShown() {
    // The banner waits for the turned cards to come to rest, and its bit in shownItems keeps it
    // from being shown twice. The timer below runs from the choice, whether or not the cards are
    // still moving.
    if ((shownItems & ShownBit(kItemDealerBanner)) == 0 && deck->AreAllIdle()) {
        screen->ShowItem(kFirstLayout, kItemDealerBanner);
        shownItems |= ShownBit(kItemDealerBanner);
    }
    if (++timer < kDealerShownFrames) return;
    snd_cue::Play(kConfirmCue, nullptr, 0, 0);
    screen->HideItem(kFirstLayout, kItemMessage);
    screen->HideItem(kFirstLayout, kItemDealerBanner);
    shownItems = 0;
    step = 0;
    timer = 0;
    for (float& f : dealerFramePosition) f = 0.0f;
    // A cue number holds the sheet in its upper 16 bits and the cue in the lower 16;
    // kCardStartCue, 0x910015, is cue 0x15 on sheet 145.
    if (protagonist >= 0 && protagonist < 4)
        snd_cue::Play(kProtagonistVoiceSheets[protagonist] << 16 | kRoundVoiceCue, nullptr, 0, 0);
    // The opponent's line goes through the delayed cue, so it follows the protagonist's instead of
    // sounding over it.
    if (players[1] != nullptr) players[1]->RoundStartCue();
    state = kStateRoundStart;
}

void CHanafudaGame::ChooseDealerCard(int32_t chosen) {
    // A call in another state, or before both cards are laid out, is ignored.
    if (state != kStateDealerChoice || dealerCards[0] == nullptr || dealerCards[1] == nullptr) return;
    const int32_t pick = chosen != 0 ? 1 : 0;
    dealerPick = pick;  // the frame stays on the chosen card while the dealer is shown
    state = kStateDealerShown;
    timer = 0;
    snd_cue::Play(kConfirmCue, nullptr, 0, 0);
    // The earlier month deals: picking month 2 against month 7 makes the human (0) dealer, picking
    // the 7 makes it the CPU (1).
    dealer = dealerCards[pick]->month < dealerCards[1 - pick]->month ? 0 : 1;
    currentPlayer = dealer;
    screen->ShowItem(kFirstLayout, dealer == 0 ? kItemDealer0 : kItemDealer1);
    // Both cards are turned face up, an eighth of the remaining turn per frame.
    dealerCards[0]->Flip(0, 0.125f, 0);
    dealerCards[1]->Flip(0, 0.125f, 0);
    // Lets a later dealer choice lay out two new cards.
    stepStarted = 0;
}

// Takes no more than the player has: a loss of 300 with 120 held costs 120. A loss of 0 or less
// changes nothing, so a negative amount cannot pay out.
void CHanafudaGame::TakeLoss(int32_t loss, uint32_t flags) {
    const int32_t held = PointsHeld();
    if (loss <= 0 || held <= 0) return;
    ChangePointsHeld(-(loss < held ? loss : held), flags);
}

void CHanafudaGame::CountWin() {
    int32_t* openedNow = nullptr;
    uint32_t counterAt = 0;
    // Difficulties 0 and 1 share the basic counter, 2 has the advanced one, and a win at 3 is not
    // counted, as it opens nothing further.
    if (difficulty == 0 || difficulty == 1) {
        counterAt = kHanafudaBasicWinsAt;
        openedNow = &advancedOpenedNow;
    } else if (difficulty == 2) {
        counterAt = kHanafudaAdvancedWinsAt;
        openedNow = &expertOpenedNow;
    } else {
        return;
    }
    const int32_t before = RecordValue(counterAt);
    if (before < kWinCounterCap) SetRecordValue(counterAt, before + 1);
    // Compares the count from before this win with one below the threshold, so the message and
    // sound come only with the win that reaches it and not with later ones.
    if (before == kLevelOpensAtWins - 1) {
        snd_cue::Play(kConfirmCue, nullptr, 0, 0);
        screen->ShowItem(kFirstLayout, kItemMessage);
        shownItems |= ShownBit(kItemMessage);
        *openedNow = 1;
    }
}

void CHanafudaGame::Settle() {
    const int32_t score0 = players[0] != nullptr ? players[0]->score : 0;
    const int32_t score1 = players[1] != nullptr ? players[1]->score : 0;
    // With scores of 30 and 12 and a stake of 10 per point, the human wins (30 - 12) * 10 = 180. A
    // tie gives 0: no points move, no win is counted and the winnings stay.
    const int32_t amount = (score0 - score1) * stakePerPoint;
    // The balance takes the full amount even where TakeLoss can collect only part of it.
    matchBalance += amount;
    // A win is paid out only to a player who still holds points.
    if (amount > 0 && PointsHeld() > 0) ChangePointsHeld(amount, kSettleNoticeFlags);
    if (amount < 0) TakeLoss(-amount, kSettleNoticeFlags);
    if (score0 > score1) CountWin();
    if (amount > 0) {
        // Added in 64 bits, so the sum cannot overflow before it is cut to the cap.
        const int64_t total = int64_t(KoiKoiWinnings()) + amount;
        SetRecordValue(kHanafudaWinningsAt, int32_t(total > kWinningsCap ? kWinningsCap : total));
    }
}

void CHanafudaGame::FinishMatch() {
    snd_cue::Play(kConfirmCue, nullptr, 0, 0);
    screen->HideItem(kFirstLayout, kItemResult);
    screen->HideItem(kFirstLayout, kItemMessage);
    shownItems = 0;
    // This has to follow the clearing of shownItems above, or the message's bit would be lost.
    if (PointsHeld() < kPlayAgainMinPoints) {
        screen->ShowItem(kFirstLayout, kItemMessage);
        shownItems |= ShownBit(kItemMessage);
    }
    if (auto* selectPause = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId))) {
        selectPause->m_menuKind = 1;
        selectPause->m_menuFlag = 1;
    }
    table->Clear();
    // Lays the deck for a possible next match, judged for the dealer as it stands after this one.
    do {
        deck->Shuffle(kDeckPosition);
    } while (!deck->IsDealAcceptable(dealer));
    deck->UpdateCards();
    DestroyOwnedObject(players[0]);
    DestroyOwnedObject(players[1]);
    for (int32_t item : {kItemDealer0, kItemDealer1, kItemName0, kItemName1, kItemMonth, kItemDoubleLamp, kItemSakeLamp})
        screen->HideItem(kFirstLayout, item);
    state = kStateRetry;
    step = 0;
    stepStarted = 0;
    // These marks from CountWin belong to the match just ended; left set, they would carry over
    // into the next result.
    advancedOpenedNow = 0;
    expertOpenedNow = 0;
    SetGamblerGroupFlag(kKoiKoiPlayedFlag);
}

// Step 0 shows the result, steps 1 to 5 bring its lines, step 6 settles, and step 7 waits for the
// confirm button.
void CHanafudaGame::StateMatchResult() {
    if (step == 0) {
        screen->ShowItem(kFirstLayout, kItemResult);
        shownItems |= ShownBit(kItemResult);
        step = 1;
        return;
    }
    if (step <= 5) {
        // One more result line each step: at the confirm button, or after 76 frames.
        ++timer;
        if (ConfirmPressed(listener)) {
            snd_cue::Play(kConfirmCue, nullptr, 0, 0);
            ++step;
            timer = 0;
        } else if (timer >= kResultLineFrames) {
            // The protagonist's comment comes only when the second line runs out its time; a press
            // of the confirm button skips it. A tie gets the same cue as a loss.
            if (step == 2 && protagonist >= 0 && protagonist < 4) {
                const int32_t score0 = players[0] != nullptr ? players[0]->score : 0;
                const int32_t score1 = players[1] != nullptr ? players[1]->score : 0;
                const uint32_t cue = score1 < score0 ? kResultWonCue : kResultOtherCue;
                snd_cue::Play(kProtagonistVoiceSheets[protagonist] << 16 | cue, nullptr, 0, 0);
            }
            ++step;
            timer = 0;
        }
        return;
    }
    // Settling has a step of its own, which is left in the same frame, so points and records
    // change once per match.
    if (step == 6) {
        Settle();
        step = 7;
        return;
    }
    if (ConfirmPressed(listener)) FinishMatch();
}

// Starts the screen fade and fades the ambience over the same 180 frames. stepStarted marks the
// leaving as begun, which keeps StateForcedEnd from starting it again.
void CHanafudaGame::StartLeaving(int32_t storyAmount) {
    CMissionCommand(nullptr).FadeScreen(1, kLeaveFadeFrames, 0, 0);
    if (ambience != -1) snd_stream::Stop(uint32_t(ambience), int32_t(kLeaveFadeFrames));
    SettleStoryGoals(storyAmount);
    stepStarted = 1;
}

void CHanafudaGame::LeaveAfterFade() {
    // Counts frames from the caller's reset of the timer; once leaving is set, the mission is not
    // finished a second time.
    if (++timer < kLeaveFrames || leaving != 0) return;
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    leaving = 1;
}

void CHanafudaGame::StateForcedEnd() {
    if (leaving == 0 && stepStarted == 0) {
        // An amount of 0 is below both limits, so an active story goal counts as missed when the
        // game is quit.
        StartLeaving(0);
        // Quitting costs the opponent's score so far at the full stake, without setting the
        // human's own score against it: 7 points at a stake of 10 cost 70, or what is held if that
        // is less.
        if (players[1] != nullptr) TakeLoss(players[1]->score * stakePerPoint, 0);
        matchBalance = 0;
        timer = 0;
    }
    LeaveAfterFade();
}

// Each goal is judged only if its flag is set: an amount of 700 meets the goal of 500 and misses
// the one of 1000.
void CHanafudaGame::SettleStoryGoals(int32_t amount) {
    if (CScenarioState::TestNamedFlag(kFlagGoal500, 1) != 0)
        CScenarioState::SetNamedFlag(amount >= 500 ? kFlagGoalMet : kFlagGoalMissed, 1);
    if (CScenarioState::TestNamedFlag(kFlagGoal1000, 1) != 0)
        CScenarioState::SetNamedFlag(amount >= 1000 ? kFlagGoalMet : kFlagGoalMissed, 1);
}

// Null while no koi-koi action is running, so callers have to check the result.
CHanafudaGame* GetHanafudaGame() {
    auto* action = dynamic_cast<CActionMini10Hanafuda*>(GetActionById(kHanafudaActionId));
    return action != nullptr ? action->game : nullptr;
}

// False without a running game, so a card captured elsewhere causes no pad vibration in
// CCard::Update.
bool IsKoiKoiHumanTurn() {
    const CHanafudaGame* game = GetHanafudaGame();
    return game != nullptr && game->currentPlayer == 0;
}

}  // namespace mngHanafuda
