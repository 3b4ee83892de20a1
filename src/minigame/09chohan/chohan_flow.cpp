// The chohan table's life: building the scene, the frame update and its states from loading to leaving.
#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/chohan_placement.h"

#include <cstdio>

#include "engine/input/input_keyboard.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/camera/camera_manager.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/effect/effect_event_play.h"
#include "src/entity/entity_registry.h"
#include "src/hud/press_notice.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/wanderer/random15.h"

namespace NameChohan {

// Setup loads these sheets, StateLoad polls them and Teardown releases them, each by walking this
// array. The three stay in step as long as a sheet is added or removed here together with
// kSheetCount.
const uint32_t kChohanFixedSheets[kSheetCount] = {150, 238, 3, 602};
// Indexed by protagonistIndex, as are the start cues below and kProtagonistModels. The rows of
// these tables must keep the same protagonist order, and each needs four entries because the index
// runs from 0 to 3.
const uint32_t kChohanProtagonistSheets[4] = {151, 1370, 1347, 1348};
const uint32_t kChohanProtagonistTalks[4] = {0x1400003, 0x1AE002C, 0x1AE002D, 0x1AE002E};
const uint32_t kChohanDoubleUpStartCues[4] = {0x970001, 0x55A0001, 0x5430001, 0x5440001};

namespace {

constexpr const char* kAmbience = "data/sound/stream/amb_toba.aix";
constexpr const char* kLayoutName = "pjs_mg_chouhan";
constexpr const char* kGamblerFile = "data/minigame/chohan/bakuto%s.bin";
constexpr const char* kProtagonistModels[4] = {"c_cm_hodan", "c_cm_sekimon", "c_cm_torigai", "c_cm_minegawa"};
constexpr int32_t kPauseManagerActionId = 42;
constexpr int32_t kFadeFrames = 60;
// The placement entry of the companion's seat.
constexpr int32_t kCompanionSeat = 6;
// After a failed load the table waits this long on its message before the visit ends.
constexpr int32_t kFailedLoadFrames = 120;
constexpr const char* kLoadFailedText = "賭場の準備ができませんでした";
constexpr float kMessageX = 640.0f;
constexpr float kMessageY = 360.0f;
// StateContinue reads cursor 1 as leaving the table, so the order of the two entries carries
// meaning. The padding spaces are part of the text handed to the choice window.
const char* const kContinueChoice[2] = {"           続ける           ", "やめる"};
const char* const kDoubleUpChoice[2] = {"            はい            ", "           いいえ           "};
// StateDoubleUpBet stores the index of the chosen text directly in side, so this order must agree
// with the values of kCho and kHan.
const char* const kSides[2] = {"丁", "半"};

// The pointer is loaded once into a local, so the one tested is also the one used. Without a
// keyboard object the call does nothing.
void SelectInputContext(int32_t context) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetContext(context);
}

// The remainder stays below 100, so a test such as "< 20" comes out true for about one roll in
// five.
int32_t FlowPercent() { return Random15() % 100; }

void Fade(int32_t direction, int32_t frames) { CMissionCommand(nullptr).FadeScreen(direction, float(frames), 0, 0); }

void EndMission() {
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
}

// The objects of the action-button prompt's layout that the table moves out of the way and puts back.
constexpr int32_t kHudObjectHiddenAtTable = 5;
constexpr int32_t kHudObjectRestoredAfterTable = 6;

// Each link can be absent: the prompt, its layout and the object itself. The move is then skipped
// without notice. Only the upper bound of the index is tested, so callers must pass zero or more.
void MoveHudObject(int32_t object, float x, float y) {
    CActionButton* hud = CActionButton::Live();
    CCSEObjAll* layout = hud != nullptr ? hud->GetLayout() : nullptr;
    if (layout == nullptr || object >= layout->GetObjCount()) return;
    if (CSEObj* o = layout->GetObj(object)) o->SetPosition(x, y);
}

// The game modes in which the table's layout is drawn fully transparent (the pause-like screens).
bool HidesTableLayout() {
    return g_pActionManager != nullptr && (g_pActionManager->m_gameMode == 3 || g_pActionManager->m_gameMode == 4);
}

// The protagonist sits on his cushion, a little above his placement entry.
constexpr float kProtagonistLift = 0.02f;

// Looked up anew at each use instead of being kept, since the manager can be gone by the time
// Teardown runs. A missing action and one of another type both give null, which callers have to
// test.
CActionCameraManager* Cameras() { return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)); }

// Puts a person of the mat on the entity manager's active list under its class name; that runs its set-up.
void PlaceHuman(ChohanBaseHuman* h, const char* name) {
    // The companion exists only on some visits, and other people may be absent too, so null is
    // accepted. The active flag goes on before registration because registering starts the set-up.
    if (h == nullptr) return;
    h->SetFlags(h->GetFlags() | kEntityFlagActive);
    h->SetNameAndRegister(name);
}

template <class T>
void DeleteHuman(T*& h) {
    // The pointer comes in by reference so that the owner's own field ends up null. The entity
    // manager must drop the person before the delete, or its active list would keep a pointer to
    // freed memory.
    if (h == nullptr) return;
    h->Release();
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(h);
    delete h;
    h = nullptr;
}

}  // namespace

// ---- the talk slot

void ChohanTalkSlot::Reset() {
    talk = GetCCCC();
    value = -1;
    counter = 0;
    firstExplanation = 0;
    id = kTalkTable;
}

// A talk runs while the service has a player for it; a service that is busy otherwise does not hold the table.
bool ChohanTalkSlot::Running() const { return talk != nullptr && talk->talkPlayer != nullptr; }

void ChohanTalkSlot::Show(uint32_t talkId, int32_t entryIndex, int32_t v) {
    // Cancel works on the stored id, so the running talk has to be cancelled before id is
    // overwritten with the new one; otherwise the request would name the wrong talk.
    if (Running()) {
        vqd::debug_print("会話強制終了\n");
        Cancel();
    }
    if (talkId == kTalkUnlock) firstExplanation = 1;
    if (talk != nullptr) talk->RequestTalk(int32_t(talkId), uint16_t(entryIndex), 2, int32_t(talkId), 1);
    // The bookkeeping is updated even when there is no talk service, so the states can go through
    // the same steps without one. Setting counter to zero restarts the wait that Finished imposes.
    ++requests;
    id = talkId;
    entry = entryIndex;
    value = v;
    counter = 0;
}

bool ChohanTalkSlot::Finished() const {
    // Nothing running counts as finished. Otherwise the text must be fully revealed, counter must
    // have passed 20 and the page must be the last: with stepCount 3, stepIndex 2 qualifies
    // because 2 + 1 >= 3. StateHint uses this to move on before the talk has closed.
    if (!Running()) return true;
    const CMsgPlay* player = talk->talkPlayer;
    if (player->talk == nullptr) return false;  // not yet on a page
    const bool pageShown = player->revealed >= player->total;
    const bool lastPage = player->stepIndex + 1 >= int32_t(player->talk->stepCount);
    return pageShown && counter > 20 && lastPage;
}

void ChohanTalkSlot::Cancel() {
    if (talk == nullptr) return;
    // A talk cut short closes as well: its end condition lets it go at once.
    if (talk->talkPlayer != nullptr) talk->talkPlayer->releaseFlag = 1;
    // Uses the id of the latest Show, so this must run while id still names the talk to be ended.
    talk->CancelTalk(int32_t(id));
}

// ---- construction and set-up

CChohanGame::CChohanGame() {
    talk.Reset();
    // Taken at construction, but handed back to the normal context by Teardown and not by the
    // destructor.
    SelectInputContext(kChohanInputContext);
}

// Deletes none of the scene's objects. Teardown does that, so it has to run before the game object
// is destroyed.
CChohanGame::~CChohanGame() = default;

CActionMinigameBet* CChohanGame::StakeWindow() const {
    return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
}

// Builds the scene in dependency order and leaves the loads running. StateLoad then waits for them
// frame by frame, so nothing here may assume that a sheet, the gambler file or the layout has
// already arrived.
void CChohanGame::Setup() {
    // The mask keeps the index inside the four-entry tables whatever the current protagonist's
    // number is; 5, for example, would become 1.
    protagonistIndex = GetCurrentProtagonist() & 3;
    companionPresent = (g_pMissionManager != nullptr && GetCurrentMission() != nullptr &&
                        CScenarioState::TestNamedFlag(14, 1))
                           ? 1
                           : 0;
    hintShown = 0;
    // Both fields are set alike, so Update sees no state change on the first frame. That is why
    // entry has to be raised by hand here.
    state = nextState = kStateLoad;
    entry = 1;
    ShowActionButton(4, 30);
    guideRequested = guideShown = guideHoldOff = 0;
    talk.value = -1;
    bettorsCho = bettorsHan = 0;
    totalCho = totalHan = 0;
    timer = 0;
    previousTimer = -1;
    timerAccumulator = 0.0f;
    for (uint32_t sheet : kChohanFixedSheets) snd_cue::LoadSheet(sheet, nullptr, 1, 0);
    snd_cue::LoadSheet(kChohanProtagonistSheets[protagonistIndex], nullptr, 1, 0);

    camera = new CCameraChohan;
    camera->SetFlags(camera->GetFlags() | kEntityFlagActive);
    camera->SetNameAndRegister("CCameraChohan");
    // -1 means that no manager holds the camera. Teardown goes by the sign of this id to decide
    // who deletes the camera, so it must become zero or more only after a successful AddCamera.
    cameraId = -1;
    if (CActionCameraManager* cameras = Cameras()) {
        const uint32_t id = cameras->AddCamera(camera);
        if (id != kCameraIdFailure) {
            cameraId = int32_t(id);
            cameras->RequestSwitch(cameraId, 1, 0);
        }
    }
    // Without a camera id the table keeps its camera to itself (it holds still) and plays on the camera in use.
    camera->BuildView();

    protagonist = new ChohanHodan(kProtagonistModels[protagonistIndex], 0xC000, 4);
    // Assigned before PlaceHuman because registration runs the person's set-up, and the value
    // should be in place by then. The same order is kept for the lookout's flag below.
    protagonist->lift = kProtagonistLift;
    PlaceHuman(protagonist, "ChohanHodan");
    shaker = new CTuboFuriHuman("c_cw_tsubofuri", 0x4000, 2);
    PlaceHuman(shaker, "CTuboFuriHuman");
    lookout = new ChohanMihariHuman("GambleGuest", 0x4000, 1, 7, 1136, 170);
    lookout->lookFlag = true;
    PlaceHuman(lookout, "ChohanMihariHuman");
    // The companion is the one optional person at the table: on visits without one the pointer
    // stays null, and the states test it before each use. The protagonist, shaker and lookout are
    // used there without such a test.
    if (companionPresent) {
        companion = new ChohanMihariHuman("c_ck_tamsel13", 0xC000, kCompanionSeat, 7, 4192, 170);
        PlaceHuman(companion, "ChohanMihariHuman");
    }
    CreateGamblers();

    char path[96];
    std::snprintf(path, sizeof path, kGamblerFile, GetLanguageSuffix());
    // No buffer of the table's own: the load reads the file into one it allocates.
    gamblerFile = new CFileMinigameChohan(path, 2, kFileLoadCallerBuffer);

    // Created before the windows below because they are built on this object. Its own set-up
    // completes later: Update keeps calling it until it reports 1.
    layout = new CCSEObjAll(kLayoutName, 0);
    betBoard = new CBetBoard(layout);
    choiceWindow = new CChoiceWindow(layout);
    history = new CResultHistory(layout);
    pointWindow = new CPointWindow(layout);
    balloons = new CSprPopupTextList;
    balloons->Init(0);
    moneyWindow = new CMoneyWindow(layout);
    betWindow = new CBetWindow(layout);

    if (StakeWindow() == nullptr) CreateAction(kMinigameBetActionId, nullptr);
    COwnedSIXAXISListener::Attach(&listener, 0, 7);

    stake = 9999;
    SetUpMoney();

    // The effect player may already exist, so it is created only when missing and then fetched by
    // id. The cast can still give null, in which case the table runs without its two effects.
    if (GetActionById(kEffectEventPlayActionId) == nullptr) CreateAction(kEffectEventPlayActionId, nullptr);
    effects = dynamic_cast<CActEffectEventPlay*>(GetActionById(kEffectEventPlayActionId));
    if (effects != nullptr) {
        effects->Play(10, false);
        effects->Play(11, false);
    }

    reputation.Load();
    DrawHint();

    ambientHandle = int32_t(snd_stream::PlayAixFade(kAmbience, 0, 100, 1, 0, 0, 0));
    // Zero is folded into -1, leaving one value for "no stream". The later tests, including the
    // wait in StateLoad, compare with -1 only.
    if (ambientHandle == 0) ambientHandle = -1;
    SetStakeFromRecords(ChohanThrowRecord());

    detailRequestPending = 0;
    detailRequestValue = 1;
    Fade(1, kFadeFrames);
    CScenarioState::SetNamedFlag(kFlagChohanVisited, 1);
    MoveHudObject(kHudObjectHiddenAtTable, 0.0f, -100.0f);
    notEnoughMoneyPending = 0;
}

// Takes down what Setup built. protagonistIndex must still hold the value chosen there, or a
// different protagonist's sheet would be released. Deleted objects have their pointers cleared
// because Update and Draw decide by null what can still be stepped or drawn.
void CChohanGame::Teardown() {
    SelectInputContext(kNormalInputContext);
    snd_cue::ReleaseSheet(kChohanProtagonistSheets[protagonistIndex], 0, 0);
    for (uint32_t sheet : kChohanFixedSheets) snd_cue::ReleaseSheet(sheet, 0, 0);
    for (CMngChohanNPC*& g : gamblers) DeleteHuman(g);
    DeleteHuman(shaker);
    DeleteHuman(protagonist);
    DeleteHuman(lookout);
    DeleteHuman(companion);
    // The stored pointer is compared with the action now registered under that id before it is
    // used. If the effect player was removed in the meantime, the stale pointer is not followed.
    if (effects != nullptr && GetActionById(kEffectEventPlayActionId) == effects) {
        effects->CheckFinished(10);
        effects->CheckFinished(11);
    }
    effects = nullptr;
    // A visit can end with a loop still sounding: StateSettle starts one that otherwise runs until
    // the next StateClose, and a player who leaves does not get that far.
    StopLoopCue();
    delete layout;
    layout = nullptr;
    delete betBoard;
    betBoard = nullptr;
    delete choiceWindow;
    choiceWindow = nullptr;
    delete history;
    history = nullptr;
    delete pointWindow;
    pointWindow = nullptr;
    if (balloons != nullptr) balloons->Release();
    delete balloons;
    balloons = nullptr;
    delete moneyWindow;
    moneyWindow = nullptr;
    delete betWindow;
    betWindow = nullptr;
    delete gamblerFile;
    gamblerFile = nullptr;
    COwnedSIXAXISListener::Release(&listener);
    if (cameraId >= 0) {
        // The camera manager owns a registered camera: it switches back and deletes it. A manager already gone
        // has deleted it with the rest of its cameras.
        if (CActionCameraManager* cameras = Cameras()) cameras->RequestRemove(cameraId, 0, 0);
    } else {
        // A camera that was never accepted by the manager still belongs to the table, so it is
        // deleted here.
        delete camera;
    }
    camera = nullptr;
    cameraId = -1;
    ResetHudLayout();
    // After an ordinary exit StateEnd has already stopped the stream and stored -1. This catches
    // visits that end without passing through it, such as a failed load.
    if (ambientHandle != -1) snd_stream::Stop(uint32_t(ambientHandle), 30);
    ambientHandle = -1;
    MoveHudObject(kHudObjectRestoredAfterTable, 0.0f, 0.0f);
    ShowActionButton(0, 30);
}

// ---- the frame

void CChohanGame::EveryHuman(void (*f)(ChohanBaseHuman*, int32_t), int32_t v) {
    for (ChohanBaseHuman* h : {static_cast<ChohanBaseHuman*>(lookout), static_cast<ChohanBaseHuman*>(shaker),
                           static_cast<ChohanBaseHuman*>(protagonist), static_cast<ChohanBaseHuman*>(companion)})
        if (h != nullptr) f(h, v);
    for (CMngChohanNPC* g : gamblers)
        if (g != nullptr) f(g, v);
}

// A frame takes up the pending state first, then steps the people, runs the state and finally
// steps the windows. A state that sets nextState therefore hands over at the start of the
// following frame, with entry raised for the new state.
void CChohanGame::Update() {
    // Set-up is retried each frame until it returns 1. layoutReady then stops further calls and
    // lets StateLoad go on.
    if (layout != nullptr && !layoutReady && layout->Setup(0) == 1) layoutReady = 1;
    if (guideHoldOff > 0) --guideHoldOff;
    // The request lasts for one frame only. Whatever wants a button guide has to ask again each
    // frame, and the guide goes away once nobody does.
    guideRequested = 0;
    talk.Step();
    if (betBoard != nullptr) betBoard->ClearPreview();
    // Detail changes reach the people at this single point of the frame. Several requests raised
    // since the last pass collapse into the latest value.
    if (detailRequestPending) {
        detailRequestPending = 0;
        EveryHuman([](ChohanBaseHuman* h, int32_t v) { h->SetDetailFlag(v); }, detailRequestValue);
    }
    if (nextState != state) {
        state = nextState;
        entry = 1;
    }
    EveryHuman([](ChohanBaseHuman* h, int32_t) { h->Step(); }, 0);

    // When this says no, only the state is skipped: the windows, the history and the guide below
    // still run. EndStateFrame is called just for frames that were begun.
    if (BeginStateFrame(talk.Idle())) {
        switch (state) {
        case kStateLoad: StateLoad(); break;
        case kStateIntro: StateIntro(); break;
        case kStateFirstExplanation: StateFirstExplanation(); break;
        case kStateGreeting: StateGreeting(); break;
        case kStateShake: StateShake(); break;
        case kStateBet: StateBet(); break;
        case kStateClose: StateClose(); break;
        case kStateSettle: StateSettle(); break;
        case kStateSuspicionTalk: StateSuspicionTalk(); break;
        case kStateUnlock: StateUnlock(); break;
        case kStateContinue: StateContinue(); break;
        case kStateLeave: StateLeave(); break;
        case kStateEnd: StateEnd(); break;
        case kStateBroke: StateBroke(); break;
        case kStateHint: StateHint(); break;
        case kStateDoubleUpOffer: StateDoubleUpOffer(); break;
        case kStateDoubleUpStart: StateDoubleUpStart(); break;
        case kStateDoubleUpBet: StateDoubleUpBet(); break;
        case kStateCheatSetup: StateCheatSetup(); break;
        case kStateCheatReveal: StateCheatReveal(); break;
        default: break;
        }
        EndStateFrame();
    }

    // An open history holds back the choice window, balloons, money and point windows and also the
    // timer, since AdvanceTimer sits in the other branch. The current state still runs, but its
    // timed steps wait until the history closes.
    if (history != nullptr && history->open) {
        if (guideRequested != 0 && guideRequested != 2) {
            guideHoldOff = 5;
            guideShown = 0;
        }
        if (guideHoldOff == 0) guideShown = 2;
    } else {
        // The press that closed the history this frame is not the choice's.
        if (choiceWindow != nullptr && !itemPhase && (history == nullptr || !history->closing)) choiceWindow->Step();
        if (balloons != nullptr) balloons->Update();
        if (moneyWindow != nullptr) moneyWindow->Step();
        if (pointWindow != nullptr) pointWindow->Step();
        // The timer advances by the scaled frame step, so the states' frame numbers follow the
        // game's speed. Without an action manager one step per frame is assumed.
        AdvanceTimer(g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f);
    }
    if (history != nullptr) history->Step();
    if (guideRequested != 0) {
        // A change of guide leaves a short gap. If 1 is shown and 2 is requested, guideShown drops
        // to 0 and the hold-off to 5; the countdown at the top of Update reaches 0 five frames
        // later, and guide 2 appears in that frame.
        if (guideShown != 0 && guideShown != guideRequested) {
            guideHoldOff = 5;
            guideShown = 0;
        } else if (guideHoldOff == 0) {
            guideShown = guideRequested;
        }
        // The button guide of the action-button prompt, once the hold-off after a change has run out.
        if (guideShown == guideRequested) {
            CSpriteCommand command;
            if (guideShown == 1) command.SetParam(3, 18);
            else if (guideShown == 2) command.SetParam(1, 40);
            command.Submit();
        }
    }
}

// An overlay window suppresses the whole drawing. The history is drawn last, and while it is open
// it replaces the other windows; in the hint state the balloons and the bet board are left out as
// well.
void CChohanGame::Draw() {
    if (g_pActionManager != nullptr && g_pActionManager->HasOverlayWindow()) return;
    // Alpha is written again on each draw, so the layout comes back by itself when a hiding game
    // mode ends. During loading it is left alone because its set-up may not be complete.
    if (state != kStateLoad && layout != nullptr)
        for (int32_t i = 0; i < layout->GetObjCount(); ++i)
            if (CSEObj* obj = layout->GetObj(i)) obj->SetAlpha(HidesTableLayout() ? 0.0f : 1.0f);
    if (itemPhase && !itemUsed) return;
    if (history == nullptr || !history->open) {
        if (choiceWindow != nullptr && !itemPhase) choiceWindow->Draw();
        if (betWindow != nullptr) betWindow->Draw();
        if (moneyWindow != nullptr) moneyWindow->Draw();
        if (pointWindow != nullptr) pointWindow->Draw();
        if (state != kStateHint) {
            if (balloons != nullptr) balloons->Draw();
            if (betBoard != nullptr) betBoard->Draw(bettorsCho, bettorsHan, totalCho, totalHan);
        }
    }
    if (history != nullptr) history->Draw();
}

// ---- sound

void CChohanGame::PlayCue(uint32_t cue) {
    lastCue = cue;
    snd_cue::Play(cue, nullptr, 0, 0);
}

// Only one loop handle is stored, so the former loop must be stopped first. Overwriting its handle
// would leave it playing with no way to stop it.
void CChohanGame::PlayLoopCue(uint32_t cue) {
    StopLoopCue();
    loopCue = cue;
    loopCueHandle = snd_cue::Play(cue, nullptr, 0, 0);
}

void CChohanGame::StopLoopCue() {
    // Both 0 and -1 count as "nothing playing", because Play's result is stored unchecked and -1
    // is the idle mark set here.
    if (loopCueHandle != -1 && loopCueHandle != 0) snd_cue::Stop(uint32_t(loopCueHandle), 1);
    loopCueHandle = -1;
    loopCue = 0;
}

// ---- the states

void CChohanGame::FailLoad() {
    // Once set, StateLoad skips its checks and only waits for the end of the visit, so the failure
    // is reported a single time.
    loadFailed = 1;
    vqd::debug_print("%s: %s\n", kLoadFailedText, gamblerFile != nullptr ? gamblerFile->path : "");
    // The message stays up on the screen until the visit ends.
    if (balloons != nullptr)
        balloons->Add(kMessageX, kMessageY, kMessageX, kMessageY, kLoadFailedText, 0xFFFFFFFFu, 0, kFailedLoadFrames);
    Fade(1, kFadeFrames);
}

// Polls everything Setup started and returns at the first item that is not ready. The intro begins
// only in a frame in which all the checks pass together.
void CChohanGame::StateLoad() {
    if (loadFailed) {
        // The table has said it cannot open; the visit ends as any other does.
        if (TimerPasses(kFailedLoadFrames)) EndMission();
        return;
    }
    // A file or layout that is only slow keeps the table waiting; one that failed can never arrive.
    if ((gamblerFile != nullptr && gamblerFile->IsDone() && gamblerFile->Result() != 1) ||
        (layout != nullptr && layout->HasFailed())) {
        FailLoad();
        // Update notices a new state only when nextState differs from state, so going from loading
        // to loading needs a forced entry.
        ForceState(kStateLoad);
        return;
    }
    // A finished file has succeeded by this point, since the test above has already taken out the
    // failed ones.
    if (gamblerFile == nullptr || !gamblerFile->IsDone() || !layoutReady) return;
    for (uint32_t sheet : kChohanFixedSheets)
        if (snd_cue::IsSheetReady(sheet) == 0) return;
    if (snd_cue::IsSheetReady(kChohanProtagonistSheets[protagonistIndex]) == 0) return;
    // The stream holds up loading only if one was started; with no handle the table opens without
    // ambience.
    if (ambientHandle != -1 && !snd_stream::IsPlaying(uint32_t(ambientHandle))) return;
    if (!protagonist->IsDrawReady() || !shaker->IsDrawReady()) return;
    for (CMngChohanNPC* g : gamblers)
        if (!g->IsDrawReady()) return;
    ChangeState(kStateIntro);
}

void CChohanGame::StateIntro() {
    if (entry) {
        if (ambientHandle != -1) snd_stream::SetVolume(uint32_t(ambientHandle), 100, 120);
        Fade(0, kFadeFrames);
        moneyWindow->Open(moneyShown);
        camera->ShotIntro();
        protagonist->SetIntroPose();
        shaker->SetLookSolver(true);
        lookout->SetLookSolver(true);
    }
    if (timer >= IntroFrames()) ChangeState(IntroNextState());
}

void CChohanGame::StateFirstExplanation() {
    // Recorded on entry, before the talk has run, so the explanation counts as given even if it is
    // cut short.
    if (entry) {
        CScenarioState::SetNamedFlag(kFlagFirstExplanation, 1);
        talk.Show(kTalkUnlock, 3);
        explanationFrames = 0;
        return;
    }
    if (!talk.Idle()) return;
    // Counts calls after the talk has gone idle. The timer would not do, because it has been
    // running during the talk. The pause flag is set on the 20th such call and the greeting
    // follows on the 61st.
    ++explanationFrames;
    if (explanationFrames == 20) SetActionPauseFlags(GetActionById(kPauseManagerActionId), 2);
    if (explanationFrames > 60) ChangeState(kStateGreeting);
}

void CChohanGame::StateGreeting() {
    if (entry) {
        talk.Show(kTalkTable, Level());
        camera->ShotGreeting();
        return;
    }
    if (talk.Idle()) ChangeState(kStateShake);
}

// Runs the throw for plain bets, double-ups and cheat throws alike. doubleUpCount selects the line
// spoken, and cheatWatch adds the watching step while the cup is moving.
void CChohanGame::StateShake() {
    if (entry) {
        for (CMngChohanNPC* g : gamblers) g->ResetToSeat();
        if (doubleUpCount > 0) talk.Show(kTalkShake, Level());
        else talk.Show(kTalkTable, 4);
        shaker->StartThrow();
        camera->ShotShake();
        shaker->ShowCup(true);
        if (companion != nullptr) companion->SetExpression(5);
        protagonist->SetExpression(5);
        itemApplied = 0;
    }
    // The throw's count moves with the frame's step, so at the doubled step it meets only even frames.
    const float step = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    // Adding 0.5 before the cast rounds to the nearest whole step: 1.0 gives 1 and 2.0 gives 2,
    // while a value such as 1.9 would be cut to 1 without it.
    shaker->UpdateThrow(int32_t(step + 0.5f));
    if (cheatWatch) UpdateCheatWatch();
    if (TimerPasses(160)) {
        camera->ShotPullBack();
        RequestDetailFlag(1);
    }
    if (timer >= 200) {
        shaker->throwing = false;
        // The resolved cheat is tested first because it can happen within a double-up series,
        // where the second test would also be true and would lead straight to the ordinary bet.
        ChangeState(cheatResolved ? kStateCheatReveal : doubleUpCount > 0 ? kStateDoubleUpBet : kStateBet);
    }
}

void CChohanGame::ClearBets() {
    bettorsCho = bettorsHan = 0;
    totalCho = totalHan = 0;
}

// Passes through stages held in fields: the gamblers bet, a short pause follows, a hint may
// interrupt, and then the player bets. Each stage returns until it is done. StateHint relies on
// these fields to come back in the middle of the sequence.
void CChohanGame::StateBet() {
    if (entry) {
        // The flag covers the current throw while the counter holds those still to come. With 2
        // left, this throw gets the bonus and 1 remains.
        itemBonusThrow = itemBonusThrows > 0 ? 1 : 0;
        if (itemBonusThrows > 0) --itemBonusThrows;
        PlayLoopCue(0x960004);
        cursorMemory = -1;
        DrawDice();
        DrawHint();
        betBoard->Show();
        sideChosen = 0;
        amountPhase = 0;
        specialBet = 0;
        specialKind = kSpecialNone;
        stakeOpened = 0;
        amountTaken = 0;
        ClearBets();
        if (doubleUpCount > 0) talk.Show(kTalkShake, Level() + 4);
        else talk.Show(kTalkTable, 5);
        protagonist->StartMotion(3066);
        postBetCounter = 0;
        bettingDone = 0;
        return;
    }
    if (!bettingDone) {
        bettingDone = PlaceGamblerBets() ? 1 : 0;
        return;
    }
    // Values 0 to 19 make twenty waiting calls after the last gambler's bet. At 20 the pause is
    // over, which is the value StateHint stores to skip it.
    if (postBetCounter <= 19) {
        ++postBetCounter;
        return;
    }
    // The event moves to 2 before the state is left. StateHint returns to this same state, and
    // with the value still at 1 it would be sent back to the hint again.
    if (hintEvent == 1) {
        hintEvent = 2;
        ChangeState(kStateHint);
        return;
    }
    // The item menu comes first, and the history button is read only while the menu is not busy,
    // so one press cannot serve both.
    const bool itemBusy = UpdateItemMenu();
    if (!itemBusy) StepHistoryButton(*history, listener);
    const bool historyBusy = history->open;
    // An open history or item menu normally blocks the bet. A pending shortage of money or a
    // blinking choice goes through regardless, so that what has already begun can finish.
    if (!(notEnoughMoneyPending || choiceWindow->blinking || (!historyBusy && !itemBusy))) return;
    if (!UpdatePlayerBet()) return;
    talk.Cancel();
    // Only plain bets enter the cho and han counts and the board. A special bet belongs to neither
    // side and is left out of the totals.
    if (specialKind == kSpecialNone) {
        if (side == kCho) {
            ++bettorsCho;
            totalCho += uint32_t(amount);
        } else {
            ++bettorsHan;
            totalHan += uint32_t(amount);
        }
        betBoard->AddPlayerEntry(side, amount, PlayerMood());
    }
    moneyWindow->CountTo(moneyShown);
    ChangeState(kStateClose);
}

// The dice are settled on entry, well before Reveal at 258, so the reveal shows the final throw.
// The shaker's motion starts at 134, and 340 leaves time to see the result before settlement.
void CChohanGame::StateClose() {
    if (entry) {
        lookout->lookFlag = true;
        FixDiceBeforeReveal();
        StopLoopCue();
        camera->ShotClose();
        if (doubleUpCount > 0) talk.Show(kTalkShake, 8);
        else talk.Show(kTalkTable, 6);
        RequestDetailFlag(1);
        lookout->SetLookSolver(false);
    }
    if (TimerPasses(134)) shaker->StartMotion(3063);
    if (TimerPasses(258)) Reveal();
    if (timer >= 340) ChangeState(kStateSettle);
}

// The order on entry matters: payout, streak and suspicion are worked out while amount still holds
// the bet, and the streak cue is picked after the streak has been updated.
void CChohanGame::StateSettle() {
    if (entry) {
        shaker->StartMotion(3062);
        PlayLoopCue(0x960003);
        ComputePayout();
        UpdateStreak();
        AddSuspicionDelta();
        // The player's stake is settled: nothing of it carries into the next throw.
        amount = 0;
        pointWindow->CountTo(payout);
        betBoard->Hide();
        // With double-up unlocked the payout is held back, because StateDoubleUpOffer may stake it
        // again. It is paid there when the player declines or after the fifth throw.
        if (!doubleUpUnlocked) PayOut();
        // The gamblers place bets in StateBet only, so double-up throws are not entered in their
        // results.
        if (doubleUpCount == 0)
            for (CMngChohanNPC* g : gamblers) g->RecordResult(parity);
        streakIndex = StreakCueIndex(reputation.streak);
        cheatState = 0;
        cheatWatch = 0;
        // The revealed cheat's throw is settled: the next shake is an ordinary one again.
        cheatResolved = 0;
        RequestDetailFlag(0);
        hintReactionFrames = 0;
        // The hint reaction is used only when a hint was given and the player made a plain bet. It
        // also lengthens the state: 241 frames after a win and 361 after a loss, against the usual
        // minimum of 81.
        if (!hintShown || specialKind != kSpecialNone) {
            camera->ShotResult();
            if (doubleUpCount > 0) PlayCue(DoubleUpResultCue(won != 0, doubleUpCount));
            else PlayCue(won ? kChohanWinCues[protagonistIndex][streakIndex]
                             : kChohanLossCues[protagonistIndex][streakIndex]);
        } else {
            camera->ShotHint();
            PlayCue(0x970002);
            hintReactionFrames = won ? 241 : 361;
        }
        if (won) shaker->SetExpression(4);
        PlayResultMotions();
        StepHintReaction();
        // Lines are stored in blocks of four, one per level, so the level must stay within 0 to 3.
        // At level 2 a plain win uses entry 9 and a loss 13; a level of 4 would run from the win
        // block into the loss block.
        const int32_t l = Level();
        if (doubleUpCount > 0) talk.Show(kTalkShake, won ? l + 9 : l + 13);
        else talk.Show(kTalkTable, won ? l + 7 : l + 11);
        shaker->Talk(30);
        UpdateGamblerComments();
        return;
    }
    UpdateGamblerComments();
    if (TimerPasses(2)) shaker->ShowCup(false);
    StepHintReaction();
    const bool reactionOver = hintReactionFrames == 0 || timer >= hintReactionFrames;
    if (reactionOver && talk.Idle() && timer >= 81) {
        shaker->ReleaseLook();
        protagonist->RestoreLookWeight();
        // Saved before the update, since StateSuspicionTalk compares it with the new level to tell
        // a rise from a fall.
        levelBefore = reputation.level;
        const bool changed = reputation.Update(suspicionDelta);
        const int32_t next = AfterSettleState(changed);
        // When the suspicion talk comes next, the clean-up waits until that talk is over, and
        // StateSuspicionTalk makes the call itself. Other routes do it at once.
        if (next != kStateSuspicionTalk) LeaveSettlement();
        ChangeState(next);
    }
}

void CChohanGame::LeaveSettlement() {
    // hintShown decides whether the camera has to return from the hint shot, so it is read here
    // before being cleared.
    if (hintShown && specialKind == kSpecialNone) camera->ShotResult();
    hintShown = 0;
    shaker->SetExpression(5);
}

// The two formulas use separate entries. A rise to level 2 gives 4 and a fall to level 2 gives 6;
// rises cover 3 to 5 and falls 6 to 8. Afterwards the next state is asked for with "no change", as
// the change has now been spoken about.
void CChohanGame::StateSuspicionTalk() {
    if (entry) {
        // A risen level warns the player; a lowered one eases off.
        if (Level() > levelBefore) talk.Show(kTalkSuspicion, Level() + 2);
        else talk.Show(kTalkSuspicion, 8 - Level());
        return;
    }
    if (!talk.Idle()) return;
    LeaveSettlement();
    ChangeState(AfterSettleState(false));
}

// Announces a new bet kind in two talks: stage 1 is the announcement, stage 2 the explanation.
// With nothing opened the stage stays 0 and the state passes on to the continue question. A lost
// throw does not even call CheckUnlock.
void CChohanGame::StateUnlock() {
    if (entry) {
        unlockShownStage = 0;
        lastUnlock = -1;
        // Only a won throw can open a new bet kind.
        if (won && CheckUnlock(ChohanThrowRecord()) >= 0) {
            PlayCue(0x960006);
            talk.Show(kTalkSuspicion, lastUnlock);
            shaker->StartMotions(3273, 3062);
            shaker->SetExpression(4);
            shaker->Talk(120);
            camera->ShotUnlock();
            unlockShownStage = 1;
        }
        return;
    }
    if (!talk.Idle()) return;
    if (unlockShownStage == 1) {
        camera->ShotResult();
        talk.Show(kTalkUnlock, lastUnlock);
        unlockShownStage = 2;
        return;
    }
    ChangeState(kStateContinue);
}

void CChohanGame::StateContinue() {
    if (entry) {
        // Every double-up series ends here (paid, lost or at its fifth throw).
        if (tableStake > 0) {
            stake = tableStake;
            // Zero marks that no stake is waiting to be restored, so a later plain round leaves
            // stake untouched.
            tableStake = 0;
        }
        talk.Show(kTalkTable, Level() + 15);
        shaker->Talk(70);
        pointWindow->Close();
        // Called on entry, so once per round. A double-up series arrives here only at its end and
        // is therefore counted a single time here, however many throws it had.
        CountChohanThrow();
        return;
    }
    if (timer < 60 || !talk.Idle()) return;
    if (!choiceWindow->AskYesNo(kContinueChoice[0], kContinueChoice[1])) return;
    if (choiceWindow->cursor == 1) {
        ChangeState(kStateLeave);
    } else {
        // Must be cleared before the next shake, which uses it to pick its talk and the betting
        // state that follows.
        doubleUpCount = 0;
        ChangeState(kStateShake);
    }
}

// A suspicious house has more to say: once the leave talk moves past its first page the shaker turns to
// the player again.
void CChohanGame::StepLeaveTalkPages() {
    const CMsgPlay* player = talk.Running() ? talk.talk->talkPlayer : nullptr;
    // A negative leavePageTurned means the first page is still up. The timer value stored at the
    // turn both stops this block from repeating and serves as the start of the level 3 delay: a
    // turn at 90 changes the expression at 270.
    if (leavePageTurned < 0 && player != nullptr && player->stepIndex > 0) {
        leavePageTurned = timer;
        if (Level() == 2) {
            shaker->StartMotions(3273, 3062);
            shaker->SetExpression(12);
            shaker->Talk(140);
            shaker->ReleaseLook();
            shaker->LookLater(kPlaceShaker, 1.0f, 0.3f, 0.5f, 240);
        } else if (Level() == 3) {
            shaker->Talk(130);
        }
    }
    if (leavePageTurned >= 0 && Level() == 3 && TimerPasses(leavePageTurned + 180)) {
        shaker->SetExpression(13);
        shaker->ReleaseLook();
    }
}

// The farewell has two parts: the gesture chosen by level on entry, and a later one from
// StepLeaveTalkPages for levels 2 and 3. The leave is counted only after the talk has ended.
void CChohanGame::StateLeave() {
    if (entry) {
        leavePageTurned = -1;
        talk.Show(kTalkTable, Level() + 19);
        camera->ShotLeave();
        // The shaker sees the player off as warmly as the house trusts him.
        switch (Level()) {
        case 0:
            shaker->StartMotions(3273, 3062);
            shaker->SetExpression(12);
            shaker->Talk(75);
            break;
        case 1:
            shaker->SetExpression(12);
            shaker->Talk(60);
            shaker->LookLater(kPlaceShaker, 1.0f, 0.3f, 0.5f, 40);
            break;
        default:
            shaker->ChangeMotionNow(3062);
            shaker->SetExpression(2);
            shaker->LookAt(kPlaceShaker, 1.0f, 0.0f, 0.0f);
            shaker->Talk(60);
            break;
        }
        return;
    }
    if (Level() == 1 && TimerPasses(40)) shaker->SetExpression(2);
    StepLeaveTalkPages();
    if (!talk.Idle()) return;
    CountChohanLeave();
    SetGamblerGroupFlag(kChohanPlayedFlag);
    ChangeState(kStateEnd);
}

void CChohanGame::StateEnd() {
    if (entry) {
        // Runs before Save so that late changes, such as the 50 points StateBroke takes off, are
        // part of what is stored.
        reputation.Update(suspicionDelta);
        reputation.Save();
    }
    if (TimerPasses(20)) {
        if (ambientHandle != -1) snd_stream::Stop(uint32_t(ambientHandle), 60);
        // Clearing the handle keeps Teardown from stopping the same stream a second time.
        ambientHandle = -1;
        Fade(1, kFadeFrames);
    }
    // The fade begins at 20 and lasts 60 frames, so the mission ends about 60 frames after it is
    // complete. endRequested keeps the request single, as Update may go on running afterwards.
    if (TimerPasses(140) && !endRequested) {
        endRequested = 1;
        EndMission();
    }
}

void CChohanGame::StateBroke() {
    if (entry) {
        suspicionDelta -= 50;
        talk.Show(ProtagonistTalk(), 6);
        broke = 0;
        return;
    }
    // broke is both stage and time stamp: 0 means the protagonist's line is still running, any
    // other value is the timer at which the house answered.
    if (broke == 0) {
        if (!talk.Idle()) return;
        talk.Show(kTalkTable, 23);
        shaker->StartMotions(3273, 3062);
        shaker->Talk(75);
        shaker->SetExpression(0);
        camera->ShotLeave();
        broke = timer;
        // A stamp of 0 would be taken for the first stage and start the answer again, so it is
        // moved to 1.
        if (broke == 0) broke = 1;
        return;
    }
    if (timer - broke > 120) ChangeState(kStateEnd);
}

void CChohanGame::StateHint() {
    if (entry) {
        camera->ShotHint();
        RequestDetailFlag(0);
        PlayCue(0x96000E);
        // Both speakers choose by the hinted side, entry 5 for han and 4 otherwise, so the reply
        // requested at 160 matches this line.
        talk.Show(kTalkHint, hintParity == kHan ? 5 : 4);
        protagonist->SetLookSolver(true);
        if (companion != nullptr) companion->SetLookSolver(true);
        hintShown = 1;
    }
    if (companion != nullptr) {
        if (TimerPasses(0) || entry) companion->Talk(20);
        if (TimerPasses(80)) companion->Talk(10);
    }
    if (TimerPasses(80)) protagonist->LookAt(kCompanionSeat, 0.0f, 0.5f, 0.0f);
    if (TimerPasses(160)) {
        camera->ShotPullBack();
        RequestDetailFlag(1);
        talk.Show(ProtagonistTalk(), hintParity == kHan ? 5 : 4, 1);
    }
    // Finished lets the state move on while the last page is still up, where Idle is used
    // elsewhere. The timer condition keeps the test from applying before the reply has been
    // requested and given some time.
    if (timer > 180 && talk.Finished()) {
        camera->ShotPullBack();
        RequestDetailFlag(1);
        protagonist->SetLookSolver(false);
        if (companion != nullptr) companion->SetLookSolver(false);
        // Back to the same bet: the dice and the bets already placed stay, and the player's input starts.
        ForceState(kStateBet);
        // The three timer fields are set together so that they agree. With previousTimer equal to
        // timer there is no interval in which an earlier time mark could count as just passed.
        timer = 2000;
        previousTimer = 2000;
        timerAccumulator = 2000.0f;
        // Together with the 20 below, this makes StateBet skip the gamblers' bets and the pause
        // and go straight to the player's input.
        bettingDone = 1;
        postBetCounter = 20;
    }
}

// Spoken entries follow the throw count: 1 to 4 give 17 to 20, and the fifth gives 21. After the
// fifth there is no question, and the payout is handed over automatically.
void CChohanGame::StateDoubleUpOffer() {
    if (entry) {
        if (doubleUpCount >= 5) talk.Show(kTalkShake, 21);
        else if (doubleUpCount > 0) talk.Show(kTalkShake, 16 + doubleUpCount);
        else talk.Show(kTalkTable, Level() + 26);
        return;
    }
    if (TimerPasses(20)) pointWindow->Open(payout);
    if (!talk.Idle()) return;
    if (doubleUpCount >= 5) {
        PayOut();
        pointWindow->Close();
        ChangeState(kStateContinue);
        return;
    }
    if (!choiceWindow->AskYesNo(kDoubleUpChoice[0], kDoubleUpChoice[1])) return;
    if (choiceWindow->cursor == 1) {
        PayOut();
        pointWindow->Close();
        ChangeState(kStateUnlock);
    } else {
        // count keeps the value from before the increment, so 0 marks the start of a series. With
        // a table stake of 1000 and a payout of 2000, tableStake becomes 1000 and stake 2000;
        // later acceptances change stake but leave tableStake alone.
        const int32_t count = doubleUpCount++;
        // The payout is staked on the double-up's own throws only: the table's stake comes back when the
        // series is over, so that the next plain bet is offered at the table's limit again.
        if (count == 0) tableStake = stake;
        stake = payout;
        amount = payout;
        if (count == 0) ChangeState(kStateDoubleUpStart);
        else ChangeState(FlowPercent() < 20 ? kStateCheatSetup : kStateShake);
    }
}

void CChohanGame::StateDoubleUpStart() {
    if (entry) PlayCue(kChohanDoubleUpStartCues[protagonistIndex]);
    if (timer >= 100) ChangeState(kStateShake);
}

// Only a side is asked for, because StateDoubleUpOffer has already put the payout into amount.
// After a resolved cheat the betting line is not spoken and the cup is shown again instead.
void CChohanGame::StateDoubleUpBet() {
    if (entry) {
        cursorMemory = -1;
        RequestDetailFlag(1);
        DrawDice();
        ClearBets();
        if (companion != nullptr) companion->SetExpression(5);
        protagonist->SetExpression(5);
        protagonist->StartMotion(3066);
        if (cheatResolved) shaker->ShowCup(true);
        else talk.Show(kTalkShake, Level() + 4);
        specialKind = kSpecialNone;
        return;
    }
    // Input waits for 81 steps of the timer and for the history to be closed. The item menu is
    // then offered first, except after a resolved cheat.
    if (history->open || timer < 81) return;
    if (!cheatResolved && UpdateItemMenu()) return;
    const int32_t d = choiceWindow->ChooseText(kSides, 2, false, 0);
    // A negative result means no choice has been made yet; otherwise the index itself is the side.
    if (d < 0) return;
    side = d;
    shaker->SetExpression(5);
    if (cheatResolved) talk.Cancel();
    ChangeState(kStateClose);
}

// Prepares the watch before the throw, since StateShake is where it is updated. The lookout's flag
// is off for the length of this scene and goes back on just before the shake begins, after 100
// frames.
void CChohanGame::StateCheatSetup() {
    if (entry) {
        lookout->lookFlag = false;
        ArmCheatWatch(0);
        camera->ShotCheat();
        shaker->ShowCup(true);
        shaker->ShowDice(true);
        shaker->diceInHand = true;
        shaker->StartMotion(3061);
    }
    if (TimerPasses(40)) {
        // The shaker and the lookout exchange a look before the throw.
        shaker->SetLookSolver(true);
        lookout->SetLookSolver(true);
        shaker->LookAt(kPlaceLookout, 0.0f, 0.0f, 0.0f);
        lookout->LookAt(kPlaceShaker, 0.0f, 0.0f, 0.5f);
    }
    if (timer > 99) {
        lookout->LookAt(kPlaceShaker, 0.0f, 0.0f, 0.0f);
        lookout->lookFlag = true;
        ChangeState(kStateShake);
    }
}

}  // namespace NameChohan
