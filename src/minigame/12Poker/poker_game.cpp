/*
 * Runs a poker table as a state machine stepped by Update, from loading and the choice of stakes
 * through deal, betting, board, showdown and payout to the next hand or the way out. Setup builds
 * the owned objects and must come before Start, which seats the players; Teardown undoes it and
 * also runs from the destructor. A handler asks for its successor through RequestState, and Update
 * makes the switch once the cards rest and no menu decision blinks. Handlers share the entry flag,
 * which marks work done once per state. Overlays hand back through returnState.
 */
#include "src/minigame/12Poker/poker_game.h"

#include <cmath>
#include <new>

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/action/action_pause.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "engine/base/heap.h"
#include "engine/input/input_mouse.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/minigame_base.h"
#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_entity.h"
#include "src/minigame/12Poker/poker_menu.h"
#include "src/minigame/12Poker/poker_players.h"
#include "src/minigame/12Poker/poker_random.h"
#include "src/minigame/12Poker/poker_roster.h"
#include "src/minigame/12Poker/poker_screen.h"
#include "src/minigame/12Poker/poker_table.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace mng_poker {

namespace {

constexpr const char kPokerAmbience[] = "/data/sound/stream/amb_casino.aix";
constexpr uint32_t kPokerListenerRow = 7;
constexpr int32_t kPokerPauseManagerId = 42;
constexpr int32_t kFlagFirstPokerVisit = 608;
constexpr int32_t kFlagPokerStarted = 576;
constexpr int32_t kFlagGoal2000 = 1373;
constexpr int32_t kFlagGoal5000 = 1374;
constexpr int32_t kFlagGoalMet = 1393;
constexpr int32_t kFlagGoalMissed = 1394;
constexpr int32_t kCasinoPokerPlayed = 960;
constexpr int32_t kCasinoChips = 1;
constexpr uint32_t kPayoutNoticeFlags = 0x90000000u;
constexpr int32_t kCurrentProtagonistIndex = 4;
constexpr uint32_t kButtonItems = 0x8;
constexpr uint32_t kButtonRules = 0x4;
// Voice sheets of the protagonists 0-3: hand-rank lines, and the second sheet with the losing line.
constexpr uint32_t kVoiceRankSheet[4] = {1244, 1384, 1385, 1386};
constexpr uint32_t kVoiceLoseSheet[4] = {151, 1370, 1347, 1348};

constexpr uint32_t Cue(uint32_t id) { return id; }
constexpr uint32_t kCueDeal = Cue(0x14A0009);
constexpr uint32_t kCueBoard = Cue(0x14A000A);
constexpr uint32_t kCuePayout = Cue(0x14A000B);
constexpr uint32_t kCueLost = Cue(0x14A000C);
constexpr uint32_t kCueRoyal = Cue(0x14A000D);
constexpr uint32_t kCueWon = Cue(0x14A000E);
constexpr uint32_t kCueRoundEnd = Cue(0x14A000F);
constexpr uint32_t kCueCollect = Cue(0x14A0014);
constexpr uint32_t kCueReveal = Cue(0x14A0015);

void PlayPokerCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

// Without save data a read gives 0 and SetRecordU32 drops the write, so callers need no check of
// their own. The save stores signed words; the casts carry the same 32 bits both ways.
uint32_t RecordU32(uint32_t at) { return g_pSaveData != nullptr ? uint32_t(g_pSaveData->ReadS32(at)) : 0; }
void SetRecordU32(uint32_t at, uint32_t value) {
    if (g_pSaveData != nullptr) g_pSaveData->WriteS32(at, int32_t(value));
}

bool NamedFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

}  // namespace

// ---- dealer talk

namespace {
// The running talk when its window is up: the talk a new dealer line replaces.
CMsgPlay* OpenTalkWindow(const CCCC* talk) {
    CMsgPlay* player = talk != nullptr ? talk->talkPlayer : nullptr;
    return player != nullptr && player->IsWindowOpen() != 0 ? player : nullptr;
}
}  // namespace

// Replaces the dealer's current line with a new one. A talk is cancelled only while its window is
// open; the three fields are stored even when there is no talk system, so they describe the last
// line asked for, not necessarily one that is being shown.
void PokerDealerTalk::Request(uint32_t who, int32_t talkVariant, int32_t talkValue) {
    CCCC* talk = GetCCCC();
    if (talk != nullptr) {
        if (CMsgPlay* open = OpenTalkWindow(talk)) {
            // Its release mark lets a line that waits to be let go close its window.
            open->releaseFlag = 1;
            // The speaker field still holds the previous line's speaker here. It is overwritten at
            // the end of the method, so moving that assignment up would cancel under the new
            // speaker's id.
            talk->CancelTalk(int32_t(speaker));
        }
        talk->RequestTalk(int32_t(kPokerDealerSpeaker), uint16_t(talkVariant), 2, int32_t(kPokerDealerSpeaker), 1);
    }
    speaker = who;
    variant = talkVariant;
    value = talkValue;
}

bool PokerDealerTalk::IsRunning() const {
    const CCCC* talk = GetCCCC();
    // With no talk system this reports false, so StateLoading and StateLeave, which wait for the
    // line to end, go on instead of waiting forever.
    return talk != nullptr && talk->IsTalkBusy();
}

void PokerDealerTalk::Close() {
    // The dealer's line must not outlive the table it speaks for.
    CCCC* talk = GetCCCC();
    if (talk != nullptr && talk->IsTalkBusy()) talk->CancelTalk(int32_t(speaker));
    // The cast gives null both when no action has this id and when the action found is of another
    // type, and the reset is then skipped.
    if (auto* window = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) window->Control(eMessageReset);
}

// ---- story goals

void CheckPokerTasksAtEntry() {
    // With neither goal active the result flags keep their old values. With one active the visit
    // starts out as missed, and only CheckPokerTasksAtExit turns that into met, so a visit that
    // ends without passing through StateLeave's entry work stays missed.
    if (!NamedFlag(kFlagGoal2000) && !NamedFlag(kFlagGoal5000)) return;
    CScenarioState::SetNamedFlag(kFlagGoalMet, 0);
    CScenarioState::SetNamedFlag(kFlagGoalMissed, 1);
}

void CheckPokerTasksAtExit(const CPKGame& game) {
    if (game.human == nullptr) return;
    // Both amounts are widened to signed 64 bits before the subtraction, so a loss comes out
    // negative: 1000 chips left of 3000 gives -2000, which meets neither goal, where a 32-bit
    // unsigned difference would wrap to a huge gain.
    const int64_t gain = int64_t(game.human->chips.stack) - int64_t(game.human->startChips);
    // Each threshold counts only with its own flag. A gain of 3000 meets the 2000 goal, but leaves
    // the visit missed when only the 5000 goal is set.
    if ((NamedFlag(kFlagGoal2000) && gain >= 2000) || (NamedFlag(kFlagGoal5000) && gain >= 5000)) {
        CScenarioState::SetNamedFlag(kFlagGoalMet, 1);
        CScenarioState::SetNamedFlag(kFlagGoalMissed, 0);
    }
}

// ---- set-up and teardown

const CPKGame::Handler CPKGame::kHandlers[kPokerStateCount] = {
    &CPKGame::StateNothing,      &CPKGame::StateLoading,   &CPKGame::StateStakes,   &CPKGame::StateOpponents,
    &CPKGame::StateDeal,         &CPKGame::StateRoundStart, &CPKGame::StateTurn,    &CPKGame::StateNextTurn,
    &CPKGame::StateRoundEnd,     &CPKGame::StateBoard,     &CPKGame::StateShowdown, &CPKGame::StateResult,
    &CPKGame::StatePayout,       &CPKGame::StateContinueMenu, &CPKGame::StateReplace, &CPKGame::StateLeave,
    &CPKGame::StateRulesMenu,    &CPKGame::StateItemMenu,  &CPKGame::StateGameOver, &CPKGame::StateNothing,
};

CPKGame::~CPKGame() { Teardown(); }

// Builds everything the table owns, in dependency order: the screens need the table, and the human
// needs the listener. Each early return of 0 leaves setupFailed at 1 and the objects made so far
// in their members, where Teardown finds them; Update then only fades the visit out.
int32_t CPKGame::Setup() {
    // Set before anything can fail and cleared only at the end, so no early return has to record
    // the failure itself.
    setupFailed = 1;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    protagonist = GetCurrentProtagonist();
    sheets[0] = 1;
    sheets[1] = kPokerSheet;
    // Two sheets are used by every visit; the two voice sheets join them only for protagonists 0
    // to 3, the range of the voice tables. Outside it the last two entries stay unrequested.
    int32_t wanted = 2;
    if (protagonist >= 0 && protagonist < 4) {
        sheets[2] = kVoiceRankSheet[protagonist];
        sheets[3] = kVoiceLoseSheet[protagonist];
        wanted = 4;
    }
    // The loop counter is the member itself, so it ends at the number of sheets requested, and
    // Teardown releases exactly that many.
    for (sheetsLoaded = 0; sheetsLoaded < wanted; ++sheetsLoaded) snd_cue::LoadSheet(sheets[sheetsLoaded], nullptr, 1, 0);
    ambience = int32_t(snd_stream::PlayAixFade(kPokerAmbience, 0, 100, 1, 0, 0, 0));

    roster = new (std::nothrow) PokerOpponentRoster;
    if (roster == nullptr) return 0;
    roster->CreateProfiles();
    listener = new (std::nothrow) CSIXAXISListener("mng_poker::CPKGame");
    if (listener == nullptr) return 0;
    CActInputDeviceManager::AttachListener(0, listener, kPokerListenerRow);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    camera = new CPKCamera;
    vqd::heap_pop_category();
    if (camera == nullptr) return 0;
    ++g_EntityChangeCounter;
    camera->SetNameAndRegister("mng_poker::CPKCamera");
    if (g_pActionCameraManager != nullptr) {
        const uint32_t added = g_pActionCameraManager->AddCamera(camera);
        // When the manager refuses the camera, cameraId is not assigned. Teardown relies on this:
        // it deletes the camera itself only while the id is negative.
        if (added != kCameraIdFailure) {
            cameraId = int32_t(added);
            cameraEntry = g_pActionCameraManager->FindCamera(cameraId);
            g_pActionCameraManager->SetCurrentCamera(cameraId, 1);
        }
    }

    table = new (std::nothrow) CPKTable;
    if (table == nullptr || table->Init() == 0) return 0;
    screens = new (std::nothrow) PokerScreen;
    if (screens == nullptr) return 0;
    screens->CreateLayouts();
    screens->SetTable(table);
    human = new (std::nothrow) CPlayer;
    if (human == nullptr || human->Setup() == 0) return 0;
    human->listener = listener;
    deck = new (std::nothrow) PokerDeck;
    if (deck == nullptr || deck->Create() == 0) return 0;
    deck->Shuffle();
    cpus = new (std::nothrow) CNonPlayer[kPokerCpuSeats];
    menu = new (std::nothrow) PokerMenu;
    if (menu == nullptr || menu->Create() == 0) return 0;
    ruleViewer = new (std::nothrow) RulePictureViewer;
    balloons = new (std::nothrow) CSprPopupTextList;
    dealerTalk = new (std::nothrow) PokerDealerTalk;
    if (cpus == nullptr || menu == nullptr || ruleViewer == nullptr || balloons == nullptr || dealerTalk == nullptr)
        return 0;
    balloons->Init(0);
    CheckPokerTasksAtEntry();

    setupFailed = 0;
    RequestState(LOADING);
    drawFlags = 0;
    const uint32_t visits = RecordU32(kPokerVisitCountAt);
    // The visit count saturates: at the cap it is written back as the cap instead of growing or
    // wrapping to 0.
    SetRecordU32(kPokerVisitCountAt, visits >= kPokerVisitCountCap ? kPokerVisitCountCap : visits + 1);
    return 1;
}

// Seats the players and begins the first state. It does nothing after a failed Setup, because
// human, table or cpus may then be null.
void CPKGame::Start() {
    if (setupFailed != 0) return;
    human->SetName(GetCurrentProtagonistName());
    human->protagonist = protagonist >= 0 && protagonist < 4 ? protagonist : 0;
    // The human is added first because the rest of the code takes seat 0 as the human and seat i +
    // 1 as cpus[i]; StateTurn tests for seat 0, and StateNextTurn and StateReplace index cpus with
    // the seat less one.
    table->AddPlayer(human);
    for (int32_t i = 0; i < kPokerCpuSeats; ++i) table->AddPlayer(&cpus[i]);
    ShowActionButton(4, 30);
    state = LOADING;
    if (!NamedFlag(kFlagFirstPokerVisit)) {
        SetActionPauseFlags(GetActionById(kPokerPauseManagerId), 6);
        CScenarioState::SetNamedFlag(kFlagFirstPokerVisit, 1);
    }
    CScenarioState::SetNamedFlag(kFlagPokerStarted, 1);
}

// Releases in an order that keeps users ahead of what they use: the screens go before the table
// they were given, and the human goes before the listener it points to. Every pointer is tested,
// since a failed Setup leaves only some of them filled.
int32_t CPKGame::Teardown() {
    // The destructor calls this again after an explicit Teardown; the mark keeps the action
    // button, the clear request and the camera removal from being issued twice.
    if (tornDown != 0) return 1;
    tornDown = 1;
    ShowActionButton(0, 30);
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    // Only the sheets this game asked for are given back.
    for (int32_t i = 0; i < sheetsLoaded; ++i) snd_cue::ReleaseSheet(sheets[i], 0, 1);
    sheetsLoaded = 0;
    drawFlags = 0;
    if (screens != nullptr) screens->Release();
    DestroyOwnedObject(screens);
    if (table != nullptr) table->Release();
    DestroyOwnedObject(table);
    if (camera != nullptr) {
        if (cameraId >= 0 && g_pActionCameraManager != nullptr) {
            // The camera manager takes it off the registry and deletes it when it runs the request.
            g_pActionCameraManager->RequestRemove(cameraId, 0, 0);
        } else if (cameraId >= 0) {
            // A camera manager that went first deleted every camera it held, this one too.
        } else {
            if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(camera);
            delete camera;
        }
        camera = nullptr;
        cameraId = -1;
        cameraEntry = nullptr;
    }
    if (human != nullptr) human->Release();
    DestroyOwnedObject(human);
    if (cpus != nullptr)
        for (int32_t i = 0; i < kPokerCpuSeats; ++i) cpus[i].Release();
    delete[] cpus;
    cpus = nullptr;
    if (deck != nullptr) deck->Release();
    DestroyOwnedObject(deck);
    if (listener != nullptr) CActInputDeviceManager::DetachListener(listener);
    DestroyOwnedObject(listener);
    if (menu != nullptr) menu->Release();
    DestroyOwnedObject(menu);
    if (roster != nullptr) roster->Release();
    DestroyOwnedObject(roster);
    if (ruleViewer != nullptr) ruleViewer->Close();
    DestroyOwnedObject(ruleViewer);
    if (balloons != nullptr) balloons->Release();
    DestroyOwnedObject(balloons);
    if (dealerTalk != nullptr) dealerTalk->Close();
    DestroyOwnedObject(dealerTalk);
    return 1;
}

void CPKGame::StopAmbience() {
    // The value -1 means no stream is held. It is stored again after each stop, so the paths that
    // end the ambience cannot stop the same handle twice.
    if (ambience == -1) return;
    snd_stream::Stop(uint32_t(ambience), 60);
    ambience = -1;
}

// Only notes the wish; the running handler finishes under its old state and Update makes the
// switch on a later frame. The entry flag is raised at once, so a handler must not clear it after
// this call or the next state would skip its entry work. State 0 cannot be requested, as Update
// reads 0 as nothing pending.
void CPKGame::RequestState(int32_t s) {
    nextState = s;
    entry = 1;
    frameCounter = 0;
    done = 0;
}

// ---- the frame

uint32_t CPKGame::ButtonsPressed(uint32_t mask) const {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? PadTestButtons(pad, mask) : 0;
}

bool CPKGame::ConfirmHeldOrRepeating() const {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad == nullptr) return false;
    const uint32_t confirm = 1u << ConfirmButtonIndex;
    return (pad->held & confirm) != 0 || pad->GetRepeat(confirm, 30, 2) != 0;
}

// One frame of the table. Cards and blink are stepped first because they decide whether the state
// handler may run at all; overlay buttons are tested after the handler, since StateTurn sets the
// humanWaiting they depend on.
void CPKGame::Update() {
    // This test has to stay first: after a failed Setup the deck, camera and menu used below may
    // be null.
    if (setupFailed != 0) {
        LeaveAfterFailedSetup();
        return;
    }
    deck->UpdateCards();
    // The camera manager steps its current camera once a frame; stepping it here as well would glide the
    // shots at twice their pace, so the table steps its camera only while no manager has it current.
    if (g_pActionCameraManager == nullptr || g_pActionCameraManager->GetCurrentCamera() != camera) camera->Update();
    // The decision blink holds the whole table for its frames.
    const bool blinking = menu->IsBlinking() != 0;
    menu->UpdateBlink();
    // While a dealt card is still moving, no handler runs and the screens and balloons are not
    // updated. This is why StateDeal and StateBoard can request their next state at once: it
    // starts only when the cards have come to rest.
    if (deck->AllDealtAtRest() == 0 || blinking) return;
    if (menu->TakeDecided() != 0) drawFlags &= ~kPokerDrawMenu;
    if (nextState != 0) {
        state = nextState;
        nextState = 0;
        // Rearms the guard that QueryPause works off, so a confirm press that caused this change
        // is let go before the menu can block the pause.
        pauseGuard = 1;
    }
    if (state >= 0 && state < kPokerStateCount) (this->*kHandlers[state])();
    if (state >= DEAL && state <= PAYOUT) TestOverlayButtons();
    const uint32_t best = RecordU32(kPokerBestWinningsAt);
    if (human->winnings > best) SetRecordU32(kPokerBestWinningsAt, human->winnings > kPokerWinningsCap ? kPokerWinningsCap : human->winnings);
    screens->Update();
    balloons->Update();
}

// Decides whether the item or rules button opens an overlay this frame. The item window needs the
// human to be choosing an action and no stacked deal to be waiting; the rules menu only needs no
// overlay to be open or on its way.
void CPKGame::TestOverlayButtons() {
    prompt = humanWaiting != 0 && stackedDealArmed == 0 ? 1 : 0;
    if (prompt != 0) {
        // The item button's prompt, shown for this frame.
        CSpriteCommand command;
        command.SetParam(3, 18);
        command.Submit();
    }
    const bool rulesAllowed = state != RULES_MENU && returnState != RULES_MENU && rulesMenuOpen == 0 && itemMenuOpen == 0;
    const bool itemsAllowed = state != ITEM_MENU && returnState != ITEM_MENU && rulesMenuOpen == 0 &&
                              itemMenuOpen == 0 && humanWaiting != 0 && prompt != 0;
    const uint32_t pressed = ButtonsPressed(kButtonItems | kButtonRules);
    int32_t overlay = 0;
    // The item button takes precedence even when it is not allowed: pressed together with the
    // rules button during another seat's turn, it opens nothing, because the rules branch is
    // reached only without it.
    if ((pressed & kButtonItems) != 0) {
        if (itemsAllowed) overlay = ITEM_MENU;
    } else if ((pressed & kButtonRules) != 0 && rulesAllowed) {
        overlay = RULES_MENU;
    }
    if (overlay == 0) return;
    // The overlay only takes the place of the pending state: the entry flag, frame counter and done flag a
    // handler has just set stay as they are, so the state it asked for still runs its entry work once the
    // overlay hands back.
    returnState = nextState != 0 ? nextState : state;
    nextState = overlay;
}

// After a state change the guard stays up until a call finds confirm neither held nor repeating,
// and no opinion is given meanwhile. Once it is down, a drawn menu blocks the pause. The call that
// lowers the guard still returns no opinion.
int32_t CPKGame::QueryPause() {
    if (pauseGuard > 0) {
        if (!ConfirmHeldOrRepeating()) --pauseGuard;
        return kPokerPauseNoOpinion;
    }
    return (drawFlags & kPokerDrawMenu) != 0 ? kPokerPauseBlocked : kPokerPauseNoOpinion;
}

void CPKGame::DrawLights() {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    const float a = -0.7139983f, b = 0.7853982f;
    // The two angles are in radians, about -40.9 and 45 degrees. They give a unit vector of
    // roughly (0.534, -0.655, -0.534), so no normalising is needed.
    const float sun[4] = {std::cos(a) * std::cos(b), std::sin(a), -std::cos(a) * std::sin(b), 0.0f};
    lights->SetShadowDirection(sun);
    lights->SetShadowDensity(0, 0.35f);
    lights->SetShadowDensity(1, 0.35f);
    const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    lights->SetDirLightDir(1, 0, down);
    lights->SetDirLightIntensity(1, 0, 0.98f);
}

void CPKGame::DrawCards() {
    if (deck != nullptr) deck->DrawOverlays();
}

void CPKGame::Draw2D() {
    if (setupFailed != 0) return;
    if (g_pActionManager != nullptr && g_pActionManager->HasOverlayWindow()) return;
    if ((drawFlags & kPokerDrawMenu) != 0) menu->Draw();
    if ((drawFlags & kPokerDrawScreen) != 0) screens->DrawTexts();
    balloons->Draw();
}

// Runs from Update in place of the handlers. The first call starts the fade and uses LEAVE as its
// own mark, later calls count kPokerLeaveFrames, and ENDED makes further calls return at once, so
// the mission is finished a single time.
void CPKGame::LeaveAfterFailedSetup() {
    // The table was never complete: nothing of it is used, the visit only fades out and ends its mission.
    if (state == ENDED) return;
    if (state != LEAVE) {
        state = LEAVE;
        leaveCounter = 0;
        CMissionCommand(nullptr).FadeScreen(1, float(kPokerLeaveFrames), 0, 0);
        if (ambience != -1) snd_stream::Stop(uint32_t(ambience), kPokerLeaveFrames);
        ambience = -1;
        return;
    }
    if (++leaveCounter < kPokerLeaveFrames) return;
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    state = ENDED;
}

// ---- the states

void CPKGame::StateLoading() {
    if (roster->AllLoaded() == 0) return;
    screens->BindObjects();
    if (screens->IsBound() == 0) return;
    if (entry != 0) {
        if (ambience == -1 || !snd_stream::IsPlaying(uint32_t(ambience))) {
            // A stream that never plays (no sound kit) must not hold the table.
            if (ambience != -1 && snd_stream::IsActive(uint32_t(ambience))) return;
        } else {
            snd_stream::SetVolume(uint32_t(ambience), 100, 0);
        }
        dealerTalk->Request(kPokerDealerSpeaker, 0, 0);
        entry = 0;
        return;
    }
    if (!dealerTalk->IsRunning()) RequestState(STAKES);
}

void CPKGame::StateStakes() {
    if (CScenarioState::IsFlagSetByName(kPokerLowStakesFlag) != 0) {
        PokerBetState::SetUnits(5, 10);
        PokerBetState::stakeLevel = 0;
    } else {
        PokerBetState::SetUnits(50, 100);
        PokerBetState::stakeLevel = 1;
    }
    // The roster half follows the stake level set just above, so the stakes must be chosen before
    // StateOpponents takes its opponents.
    roster->ChooseHalf(PokerBetState::stakeLevel == 1 ? 1 : 0);
    RequestState(OPPONENTS);
}

void CPKGame::StateOpponents() {
    for (int32_t i = 0; i < kPokerCpuSeats; ++i) {
        cpus[i].SetProfile(roster->TakeOpponent(i));
        cpus[i].ApplyProfile();
    }
    screens->RequestShow(0x800);
    RequestState(DEAL);
}

// Starts a hand. The turn marker is moved from the dealer seat to hand out the blinds: the first
// stop gets the little blind, the second the big blind. StateRoundStart later finds the opening
// player by the little blind flag, so the flags must be set before the first round.
void CPKGame::StateDeal() {
    screens->RequestShow(0x1000);
    screens->RequestShow(0x200);
    screens->RequestShow(0x40);
    camera->SetShot(1);
    drawFlags |= kPokerDrawScreen;
    table->SetTurn(table->dealerSeat);
    table->NextTurn();
    if (CPlayerBase* p = table->PlayerAt(table->turnSeat)) p->flags |= kFlagLittleBlind;
    table->NextTurn();
    if (CPlayerBase* p = table->PlayerAt(table->turnSeat)) p->flags |= kFlagBigBlind;
    table->ClearPot();
    // The shuffle comes before the private cards are dealt. Each seat then takes two cards in a
    // row, from seat 0 upwards, rather than one card per lap.
    deck->Shuffle();
    for (int32_t s = 0; s < kPokerSeats; ++s)
        if (CPlayerBase* p = table->PlayerAt(s))
            for (int32_t n = 0; n < 2; ++n) p->GiveCard(deck->Deal());
    PokerBetState::SetRound(1);
    PlayPokerCue(kCueDeal);
    human->ShowPrivateCards();
    RequestState(ROUND_START);
}

void CPKGame::StateRoundStart() {
    // Every betting round opens at the little blind, even if that player has folded; StateTurn
    // passes over a seat that is out of the hand.
    table->SetTurnToPlayer(table->FindPlayerWithFlags(kFlagLittleBlind));
    for (int32_t s = 0; s < kPokerSeats; ++s)
        if (CPlayerBase* p = table->PlayerAt(s)) p->turns = 0;
    // Set by StateBoard, so the opponents comment only after new board cards and not at the first
    // round of a hand. The mark is cleared even when the human has folded and nobody speaks.
    if (boardDealt != 0) {
        boardDealt = 0;
        if (human->IsInHand())
            for (int32_t i = 0; i < kPokerCpuSeats; ++i)
                if (cpus[i].IsInHand()) cpus[i].SayHandComment(balloons);
    }
    PokerBetState::StartRound();
    RequestState(TURN);
    screens->ShowStreetIndicator();
    if (!human->IsInHand())
        for (int32_t i = 0; i < kPokerCpuSeats; ++i) cpus[i].thinkDelay = 15;
}

// Runs the current seat until its Turn returns 1, over as many frames as that takes. A seat out of
// the hand counts as done at once. Table checks and the move to NEXT_TURN happen only on the frame
// the seat is done.
void CPKGame::StateTurn() {
    CPlayerBase* p = table->PlayerAt(table->turnSeat);
    if (p == nullptr) return;
    const bool humanTurn = table->turnSeat == 0;
    bool seatDone = false;
    // The flag makes this block run once per turn, though the handler comes back each frame.
    // StateNextTurn clears it; left standing, the seat's next turn would start with its old
    // action.
    if (p->IsInHand() && (p->flags & kFlagTurnStarted) == 0) {
        p->flags |= kFlagTurnStarted;
        p->action = kActionNone;
        screens->HideActedLabels();
        if (humanTurn) humanTurnFrames = 0;
    }
    if (!p->IsInHand()) {
        seatDone = true;
    } else if ((p->flags & kFlagTurnStarted) != 0 && p->Turn() == 1) {
        if (humanTurn)
            humanRealChoice = !(p->action == kActionBlind || (p->action == kActionRoundOver && (p->flags & kFlagOption) == 0));
        p->flags &= ~kFlagOption;
        p->chips.SplitPile();
        screens->RequestShow(0x10);
        seatDone = true;
    }
    if (humanTurn && !seatDone) ++humanTurnFrames;
    humanWaiting = humanTurn && human->action == kActionNone && !seatDone ? 1 : 0;
    // The menu is requested on the first waiting frame and afterwards only when the cursor has
    // moved. The entry flag is spent here and not at the top, so it is still up if the human's
    // first frame is not yet a waiting one.
    if (humanWaiting != 0) {
        if (entry != 0) {
            screens->RequestShow(0x1);
            screens->RequestMenu(human->cursor, 2);
            entry = 0;
        } else if (human->cursorMoved != 0) {
            screens->RequestMenu(human->cursor, 2);
        }
    }
    if (!seatDone) return;
    humanWaiting = 0;
    table->Check();
    if (humanTurn && humanRealChoice != 0) {
        screens->RequestHide(0x1);
        screens->RequestShow(0x4);
        human->ResetCursor();
        // Each opponent is told the human's action and the frames it took, but only for a real
        // choice, so blinds and forced endings do not enter what they observe.
        for (int32_t i = 0; i < kPokerCpuSeats; ++i) cpus[i].Observe(human->action, human->turnFrames);
        humanRealChoice = 0;
    }
    RequestState(NEXT_TURN);
}

void CPKGame::StateNextTurn() {
    CPlayerBase* p = table->PlayerAt(table->turnSeat);
    if (p != nullptr) p->flags &= ~kFlagTurnStarted;
    if ((p != nullptr && p->action == kActionRoundOver) || PokerBetState::foldWin != 0) {
        RequestState(ROUND_END);
        return;
    }
    table->NextTurn();
    // With the human out, each opponent gets a delay before acting. The test for seat 0 also keeps
    // the index from becoming -1.
    if (!human->IsInHand() && table->turnSeat != 0) cpus[table->turnSeat - 1].thinkDelay = 30;
    RequestState(TURN);
}

// Closes a betting round: announces it, moves all piles into the pot and picks the way on. A fold
// win goes straight to PAYOUT, past SHOWDOWN and RESULT, so DetermineWinners does not run for it;
// round 4 leads to the showdown, earlier rounds to more board cards.
void CPKGame::StateRoundEnd() {
    const bool foldWin = PokerBetState::foldWin != 0;
    if (entry != 0) {
        entry = 0;
        if (!foldWin) {
            screens->RequestShow(PokerBetState::round == 4 ? 0x100 : 0x80);
            PlayPokerCue(kCueRoundEnd);
        }
    }
    // The announcement is waited for only while the human is in the hand. After a fold the piles
    // are collected on the first frame.
    if (human->IsInHand() && screens->IsShown(0x100 | 0x80) != 0) return;
    uint32_t collected = 0;
    for (int32_t s = 0; s < kPokerSeats; ++s) {
        CPlayerBase* p = table->PlayerAt(s);
        if (p == nullptr) continue;
        collected += p->chips.pile;
        table->AddToPot(p->chips.pile);
        p->ClearPile();
        p->chips.SplitPile();
        // Players still in the hand start the next round without an action. The others keep
        // theirs, which StateShowdown reads to leave the cards of a FALLD seat alone.
        if (p->IsInHand()) p->action = kActionNone;
    }
    if (collected != 0) {
        PlayPokerCue(kCueCollect);
        const uint32_t pot = table->pot;
        // The display variant follows the pot after collecting: 500 gives 1, 501 to 1500 give 0,
        // and 1501 or more gives 2.
        screens->RequestPotShow(pot <= 500 ? 1 : pot <= 1500 ? 0 : 2);
    }
    if (foldWin) {
        RequestState(PAYOUT);
    } else if (PokerBetState::round == 4) {
        camera->SetShot(2);
        screens->RequestHide(0x200);
        RequestState(SHOWDOWN);
    } else {
        PokerBetState::AdvanceRound();
        RequestState(BOARD);
    }
    screens->RequestHide(0x10);
}

void CPKGame::StateBoard() {
    deck->Burn();
    // StateRoundEnd has already advanced the round, so the first board comes in round 2 with three
    // cards, and rounds 3 and 4 add one each, five in all.
    const int32_t count = PokerBetState::round == 2 ? 3 : 1;
    // Stacking comes after the burn and before the first board card, so that the deal below draws
    // from the arranged deck. The mark is cleared because one item serves one board.
    if (stackedDealArmed != 0) {
        human->judgement.StackDeck(uint8_t(count), deck);
        stackedDealArmed = 0;
        prompt = 0;
    }
    for (int32_t n = 0; n < count; ++n) {
        CCard* card = deck->Deal();
        if (card == nullptr) break;
        table->AddBoardCard(card);
        // The same card goes to the table and to each player still in the hand, so the hands
        // evaluated at the showdown hold the board as well.
        for (int32_t s = 0; s < kPokerSeats; ++s)
            if (CPlayerBase* p = table->PlayerAt(s); p != nullptr && p->IsInHand()) p->GiveBoardCard(card);
    }
    table->StartBoardMotion();
    PlayPokerCue(kCueBoard);
    boardDealt = 1;
    RequestState(ROUND_START);
}

void CPKGame::StateShowdown() {
    // All hands are evaluated before any card is turned, since DetermineWinners and the result
    // voice read the ranks in the next state.
    for (int32_t s = 0; s < kPokerSeats; ++s)
        if (CPlayerBase* p = table->PlayerAt(s); p != nullptr && p->IsInHand()) p->judgement.Evaluate();
    for (int32_t s = 1; s < kPokerSeats; ++s) {
        CPlayerBase* p = table->PlayerAt(s);
        if (p == nullptr || p->action == FALLD) continue;
        p->StartPrivateMotion(0);
        PlayPokerCue(kCueReveal);
    }
    if (human->action != FALLD) {
        human->RevealPrivateCards();
        PlayPokerCue(kCueReveal);
    }
    RequestState(RESULT);
}

void CPKGame::StateResult() {
    if (entry != 0) {
        entry = 0;
        // The winners must be entered first; the highlighting loop walks that list, and the voice
        // and cue read the human's result.
        DetermineWinners();
        screens->RequestShow(1, 1);
        for (int32_t w = 0; w < table->winnerCount; ++w) table->WinnerAt(w)->HighlightHand();
        PlayResultVoice();
        if (human->result == 1)
            PlayPokerCue(human->judgement.rank == ROYAL_STRAIGHT_FLUSH ? kCueRoyal : kCueWon);
        else
            PlayPokerCue(kCueLost);
        return;
    }
    if (screens->FrameCountReached() != 0) RequestState(PAYOUT);
}

// Builds a cue id with the sheet in the upper 16 bits and the line in the lower. Protagonist 0
// winning with rank 3 gives 1244 << 16 | 2, which is 0x04DC0002; losing gives 0x00970009 whatever
// the rank. A protagonist or winning rank out of range gives 0, which PlayResultVoice takes as
// silence.
uint32_t ResultVoiceCue(int32_t protagonist, int32_t won, int32_t rank) {
    if (protagonist < 0 || protagonist > 3) return 0;
    if (won == 0) return kVoiceLoseSheet[protagonist] << 16 | 9;
    if (rank < 1 || rank > 9) return 0;
    return kVoiceRankSheet[protagonist] << 16 | uint32_t(rank - 1);
}

void CPKGame::PlayResultVoice() {
    const uint32_t cue = ResultVoiceCue(human->protagonist, human->result == 1 ? 1 : 0, human->judgement.rank);
    if (cue != 0) snd_cue::Play(cue, nullptr, 0, 0);
}

namespace {
// A card's strength at a comparison position: the ace is highest, except at the last card of a straight,
// where the wheel's ace counts as the lowest.
int32_t CompareValue(int32_t rank, bool straightMode) { return straightMode || rank != kAce ? rank : kRankCount; }
}  // namespace

// Keeps the players whose hand rank is the best, then narrows them card by card until one is left
// or five cards are compared. Whoever remains is a winner, so a tie enters several. It needs the
// ranks from StateShowdown and hands ordered by importance; with nobody in the hand it enters no
// one.
void CPKGame::DetermineWinners() {
    CPlayerBase* candidates[kPokerSeats] = {};
    int32_t n = 0;
    int32_t best = -1;
    for (int32_t s = 0; s < kPokerSeats; ++s)
        if (CPlayerBase* p = table->PlayerAt(s); p != nullptr && p->IsInHand() && p->judgement.rank > best)
            best = p->judgement.rank;
    for (int32_t s = 0; s < kPokerSeats; ++s)
        if (CPlayerBase* p = table->PlayerAt(s); p != nullptr && p->IsInHand() && p->judgement.rank == best) {
            candidates[n++] = p;
        }
    // Card by card over the ordered hands; suits never decide, so equal hands share the pot.
    for (int32_t i = 0; i < 5 && n > 1; ++i) {
        const bool straightMode = (best == STRAIGHT || best == STRAIGHT_FLUSH) && i == 4;
        int32_t value[kPokerSeats];
        for (int32_t c = 0; c < n; ++c) value[c] = CompareValue(candidates[c]->GetCardRank(i), straightMode);
        // Sorts the candidates by their value at this position, highest first. With values 8, 11,
        // 11 the order becomes 11, 11, 8; two candidates equal the top, n drops to 2, and the
        // third is out for the remaining cards.
        for (int32_t a = 0; a < n - 1; ++a) {
            int32_t top = a;
            for (int32_t c = a + 1; c < n; ++c)
                if (value[c] > value[top]) top = c;
            if (top == a) continue;
            CPlayerBase* moved = candidates[top];
            const int32_t v = value[top];
            // Shifting keeps equal cards in their seat order.
            for (int32_t c = top; c > a; --c) {
                candidates[c] = candidates[c - 1];
                // The values move along with their players; otherwise the next pass and the count
                // of equal leaders would compare the wrong cards.
                value[c] = value[c - 1];
            }
            candidates[a] = moved;
            value[a] = v;
        }
        int32_t keep = 1;
        while (keep < n && value[keep] == value[0]) ++keep;
        n = keep;
    }
    for (int32_t c = 0; c < n; ++c) table->AddWinner(candidates[c]);
}

// Splits the pot on its first frame, then counts one chip per winner per frame until the share is
// used up or confirm pays the rest at once. The running share and remainder are members because
// the count spans many frames. No winners means no share and no division by zero.
void CPKGame::StatePayout() {
    const int32_t n = table->winnerCount;
    if (entry != 0) {
        entry = 0;
        // A pot of 1003 for three winners gives a share of 334 and a remainder of 1.
        payoutShare = n > 0 ? table->pot / uint32_t(n) : 0;
        payoutRemainder = n > 0 ? table->pot % uint32_t(n) : 0;
        payoutRemainderSeat = payoutRemainder != 0 ? int32_t(PokerRandom().Next() & 3) : 0;
        PlayPokerCue(kCuePayout);
        // The save data learns the human's whole winnings at once; the stack counts them up chip by chip.
        uint32_t toHuman = human->result == 1 ? payoutShare : 0;
        // Without a remainder the seat is 0 too, but then 0 is added, so the total stays right.
        if (payoutRemainderSeat == 0) toHuman += payoutRemainder;
        if (toHuman != 0) {
            if (g_pSaveData != nullptr)
                g_pSaveData->AddCounter(kCasinoChips, int32_t(toHuman), kPayoutNoticeFlags, 0, kCurrentProtagonistIndex);
            human->winnings = human->winnings + toHuman > kPokerWinningsCap ? kPokerWinningsCap : human->winnings + toHuman;
        }
    }
    const bool skip = payoutShare != 0 && human->IsConfirmPressed() != 0;
    if (payoutShare != 0) {
        // A skip pays what is left of the share, not the original one, so pressing confirm halfway
        // does not pay a chip twice.
        const uint32_t step = skip ? payoutShare : 1;
        for (int32_t w = 0; w < n; ++w) {
            table->TakeFromPot(step);
            table->WinnerAt(w)->chips.AddToStack(step);
        }
        payoutShare -= step;
        if (payoutRemainder > 0) {
            const uint32_t step2 = skip ? payoutRemainder : 1;
            table->TakeFromPot(step2);
            if (CPlayerBase* p = table->PlayerAt(payoutRemainderSeat)) p->chips.AddToStack(step2);
            payoutRemainder -= step2;
        }
        // While counting, the frame that pays the last chip also returns here; the next one finds
        // the share at 0 and moves on. A skip falls through in the same frame.
        if (!skip) return;
    }
    // A pot of fewer chips than winners has no share to count, but its remainder still reaches its seat.
    if (payoutRemainder > 0) {
        table->TakeFromPot(payoutRemainder);
        if (CPlayerBase* p = table->PlayerAt(payoutRemainderSeat)) p->chips.AddToStack(payoutRemainder);
        payoutRemainder = 0;
    }
    screens->RequestHide(0x400);
    RequestState(human->CanContinue() != 0 ? CONTINUE_MENU : GAME_OVER);
}

void CPKGame::StateContinueMenu() {
    SetCasinoGroupFlag(kCasinoPokerPlayed);
    if (entry != 0) {
        entry = 0;
        drawFlags |= kPokerDrawMenu;
        menu->Build(kPokerMenuContinue);
        menu->cursor = menu->firstItem;
    }
    menu->HandleInput(listener);
    const InputMouse* mouse = g_pInputMouse.load();
    if (ListenerButton(listener, ConfirmButtonIndex) == 0 && (mouse == nullptr || mouse->GetButtonTrigger(0) == 0)) return;
    // Item 0 plays on: the hands and table are reset before the dealer moves on, and REPLACE looks
    // for players who cannot continue. Any other item leaves, with the dealer's closing line that
    // StateLeave waits for.
    if (menu->cursor == 0) {
        screens->HideFoldLabels();
        for (int32_t s = 0; s < kPokerSeats; ++s)
            if (CPlayerBase* p = table->PlayerAt(s)) p->ResetHand();
        table->ResetHand();
        table->NextDealer();
        screens->RequestHide(0x40);
        RequestState(REPLACE);
    } else {
        dealerTalk->Request(kPokerDealerSpeaker, 1, 0);
        screens->RequestHideActionLabels();
        RequestState(LEAVE);
    }
    // The blink started here holds Update, so the state requested above begins only after it, with
    // the menu already hidden.
    menu->Decide();
}

// Swaps opponents who cannot continue, all at the same time, in three timed steps: farewell for 60
// frames, new profiles for 20, greeting for 70, 150 frames together. With nobody to replace it
// goes to DEAL at once.
void CPKGame::StateReplace() {
    Replacement& r = replacement;
    if (entry != 0) {
        entry = 0;
        r = Replacement{};
        for (int32_t i = 0; i < kPokerCpuSeats; ++i) {
            if (cpus[i].CanContinue() != 0) continue;
            r.seats[r.count] = i + 1;
            r.leaving[r.count] = cpus[i].profile;
            // The newcomer is drawn here, while the leaving profile is still marked in use; that
            // mark is taken off only in step 1, when the seat changes over.
            r.arriving[r.count] = roster->NextOpponent();
            ++r.count;
        }
        if (r.count == 0) {
            RequestState(DEAL);
            return;
        }
    }
    screens->RequestHide(0x40);
    // Starts a step's work once; the frames after it only count up to the step's length.
    if (r.stepRunning == 0) {
        r.stepRunning = 1;
        r.frames = 0;
        for (int32_t k = 0; k < r.count; ++k) {
            CNonPlayer& cpu = cpus[r.seats[k] - 1];
            if (r.step == 0) {
                cpu.SayGreeting(balloons, 1);
                screens->PlaySeatChange(r.seats[k], 1);
            } else if (r.step == 1) {
                if (r.arriving[k] != nullptr) {
                    cpu.SetProfile(r.arriving[k]);
                    cpu.ApplyProfile();
                }
                if (r.leaving[k] != nullptr) r.leaving[k]->inUse = 0;
            } else {
                cpu.SayGreeting(balloons, 0);
                screens->PlaySeatChange(r.seats[k], 0);
            }
        }
        r.stepLength = r.step == 0 ? 60 : r.step == 1 ? 20 : 70;
    }
    if (++r.frames < r.stepLength) return;
    r.stepRunning = 0;
    if (++r.step > 2) RequestState(DEAL);
}

void CPKGame::StateLeave() {
    // Nothing starts until the dealer has finished, so the closing line is not cut by the fade.
    // The entry flag waits with it, and the goals are judged once, on the first frame after the
    // line.
    if (dealerTalk->IsRunning()) return;
    if (entry != 0) {
        entry = 0;
        CheckPokerTasksAtExit(*this);
        CMissionCommand(nullptr).FadeScreen(1, float(kPokerLeaveFrames), 0, 0);
        if (ambience != -1) snd_stream::Stop(uint32_t(ambience), kPokerLeaveFrames);
        ambience = -1;
        leaveCounter = 0;
        return;
    }
    if (++leaveCounter < kPokerLeaveFrames) return;
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    RequestState(ENDED);
}

// The rules menu overlay. Going back leaves the entry flag alone: the interrupted state continues where it
// stopped, or runs its entry work when it had not yet begun.
void CPKGame::StateRulesMenu() {
    if (rulesMenuOpen == 0) {
        rulesStep = 0;
        rulesMenuOpen = 1;
        ruleViewer->open = 0;
        menu->Build(kPokerMenuRules);
        menu->cursor = menu->firstItem;
        drawFlags |= kPokerDrawMenu;
        return;
    }
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    const uint32_t cancel = 1u << CancelButtonIndex;
    if (ruleViewer->open != 0) {
        // A viewer that never came up (or went) has nothing to wait for: the overlay ends.
        if (ruleViewer->Viewer() == nullptr) {
            ruleViewer->Close();
            ruleViewer->open = 0;
            CloseRulesMenu();
            return;
        }
        if (pad == nullptr) return;
        if (ruleViewer->picture == 0 || ruleViewer->picture == 1) {
            if ((pad->pressed & kPadMenuRight) != 0) ruleViewer->PageForward();
            if ((pad->pressed & kPadMenuLeft) != 0) ruleViewer->PageBack();
        }
        // Cancel counts only once the picture is loaded, so a viewer still loading is not closed
        // by the button. The menu is drawn again because its decision blink had hidden it.
        if (pad->GetRepeat(cancel, 30, 2) != 0 && ruleViewer->Loaded() != 0) {
            ruleViewer->Close();
            rulesStep = 0;
            ruleViewer->open = 0;
            drawFlags |= kPokerDrawMenu;
        }
        return;
    }
    if (rulesStep == 1) {
        if (menu->cursor == 0 || menu->cursor == 1) {
            ruleViewer->open = 1;
            ruleViewer->picture = menu->cursor;
            ruleViewer->Open(menu->cursor);
        } else {
            CloseRulesMenu();
        }
        return;
    }
    menu->HandleInput(listener);
    // Confirm is ignored when cancel is pressed in the same frame, which lets the cancel test
    // below close the menu.
    const bool confirm = pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0 && PadTestButtons(pad, cancel) == 0;
    const InputMouse* mouse = g_pInputMouse.load();
    if (confirm || (mouse != nullptr && mouse->GetButtonTrigger(0) != 0)) {
        if (menu->cursor == 0 || menu->cursor == 1) {
            menu->Decide();
            rulesStep = 1;
        } else {
            CloseRulesMenu();
        }
        return;
    }
    if (pad != nullptr && PadTestButtons(pad, cancel) != 0) CloseRulesMenu();
}

void CPKGame::CloseRulesMenu() {
    // The state is set directly rather than through RequestState, which would raise the entry flag
    // and make an interrupted state repeat its entry work.
    state = returnState;
    returnState = 0;
    rulesMenuOpen = 0;
    itemMenuOpen = 0;
    // While a blink runs, the menu is left drawn and no closing cue is played; Update hides the
    // menu when it takes the decision.
    if (menu->IsBlinking() == 0) {
        snd_cue::Play(kPokerCueClose, nullptr, 0, 0);
        drawFlags &= ~kPokerDrawMenu;
    }
    menu->cursor = menu->firstItem;
}

// The item window overlay: the window holds the table while it is up; the first update after it closed
// reads the item used.
void CPKGame::StateItemMenu() {
    // The first call opens the window and hides what the screens show; ShowRemembered below is its
    // counterpart and must run on the way out. The armed deal is used by StateBoard, and until
    // then TestOverlayButtons offers no further item.
    if (itemMenuOpen == 0) {
        OpenPokerItemWindow();
        itemMenuOpen = 1;
        screens->HideAllVisible();
        return;
    }
    if (PokerItemWindowOpen()) return;
    if (LastPokerItemUsed() == kPokerStackingItem) stackedDealArmed = 1;
    screens->ShowRemembered();
    state = returnState;
    returnState = 0;
    rulesMenuOpen = 0;
    itemMenuOpen = 0;
}

// The first frame gives one opponent, picked at random, a different line from the others, and lets
// the dealer speak. Later frames count from the 0 that RequestState set, and the state ends once
// the count exceeds kPokerGameOverFrames; StateLeave still waits if the dealer is talking.
void CPKGame::StateGameOver() {
    if (entry != 0) {
        entry = 0;
        const int32_t r = int32_t(PokerRandom().Next() % 3);
        for (int32_t i = 0; i < kPokerCpuSeats; ++i) cpus[i].SayGameOver(balloons, i == r ? 0 : 1);
        dealerTalk->Request(kPokerDealerSpeaker, 2, 0);
        screens->RequestHideActionLabels();
        return;
    }
    if (++frameCounter > kPokerGameOverFrames) RequestState(LEAVE);
}

}  // namespace mng_poker
