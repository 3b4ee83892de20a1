/*
 * Plays an oichokabu table against three opponents as a numbered state machine. Update calls the
 * current step's function once; that function pushes work items onto the transition chain and
 * names the next step, and the following frames run the chain until it is empty, when the next
 * step takes over. Steps and items also push and remove draw items on three further chains, which
 * Draw runs by render pass. The seats make the decisions, and the items learn of them by polling
 * fields such as done and settled. An item that nobody removes therefore holds the flow where it
 * is.
 */
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"

#include "engine/system/debug_output.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_turn_page.h"
#include "src/camera/camera_manager.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_archive_tex.h"
#include "src/file/file_texture.h"
#include "src/minigame/25Oichokabu/oichokabu_player.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace {

constexpr int32_t kPointsCounter = 2;
constexpr int32_t kCurrentProtagonist = 4;
constexpr uint32_t kRulesButton = 1u << 3;
constexpr int32_t kRepeatDelay = 30;
constexpr int32_t kRepeatInterval = 2;
// Seat n has two neighbouring objects in the main layout: frame 2n and name plate 2n + 1, so seat
// 3 has 6 and 7. The Restart calls work out 2 * seat themselves instead of reading this table, so
// a renumbering has to reach both.
constexpr int32_t kSeatFrameObjects[4] = {0, 2, 4, 6};
constexpr int32_t kNamePlateObjects[4] = {1, 3, 5, 7};
constexpr int32_t kHelpObject = 15;
constexpr uint32_t kDealerPlaceNode = 8;
constexpr uint32_t kSeatMarkerPlaceNode = 6;  // of each name plate
constexpr int32_t kResultObjects = 14;
constexpr int32_t kCloseAnim = 2;
constexpr uint32_t kCloseAnimOptions = 4;
constexpr float kDealSpeed = 0.125f;
// Box b is dealt with a delay of 20 * (b + 1), which gives 20, 40, 60 and 80. The dealer's 100
// below continues that row, so changing the step alone would break the even spacing.
constexpr int32_t kDealDelayStep = 20;
constexpr int32_t kDealerDealDelay = 100;
constexpr int32_t kGreetingFrames[3] = {0, 60, 120};
constexpr const char* kCameraName = "COichokabuCamera";
constexpr uint32_t kArchiveHeapCategory = 2;

// Gives null for a missing layout, and the three helpers below test the result. The flow can thus
// address an object without first checking that the layout or the object exists.
CSEObj* Obj(CCSEObjAll* layout, int32_t n) { return layout != nullptr ? layout->GetObj(n) : nullptr; }

void SetHidden(CCSEObjAll* layout, int32_t n, int32_t hidden) {
    if (CSEObj* o = Obj(layout, n)) o->SetHidden(hidden);
}

void Restart(CCSEObjAll* layout, int32_t n) {
    if (CSEObj* o = Obj(layout, n)) {
        // The flag is cleared after the restart, so the object ends up without it whatever Restart
        // does to the flags.
        o->Restart(0);
        o->m_flags &= ~kCseRunPaused;
    }
}

void StopRunningInPause(CCSEObjAll* layout, int32_t n) {
    if (CSEObj* o = Obj(layout, n)) o->m_flags &= ~kCseRunPaused;
}

// This lookup and the next one are made afresh at each call, so no stored pointer can outlive its
// action. The cast yields null both when the action is absent and when the id belongs to another
// type.
CActionSelectPause* SelectPause() { return dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)); }
CActionMinigameBet* BetWindow() { return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId)); }

const PadButtonState* Pad(CSIXAXISListener* listener) { return listener != nullptr ? listener->GetInputState() : nullptr; }

// A stream system without stream ports has nothing that could ever play the ambience: it does not hold the
// table back.
bool AmbiencePlaying(int32_t handle) {
    return snd_stream::IsPlaying(uint32_t(handle)) || snd_stream::State().aixCount == 0;
}

// A sheet that is neither loaded nor loading nor waiting to load will never arrive.
bool IsSheetLost(uint32_t sheet) {
    return snd_cue::IsSheetReady(sheet) == 0 && snd_cue::IsSheetInSlots(sheet) == 0 && snd_cue::IsSheetQueued(sheet) == 0;
}

// Kinds 10 to 13 count, both ends included. DealerDrawExec uses this to pass over a human dealer's
// decision: kind 12 skips it, kind 9 does not.
bool IsSpecialHand(uint32_t kind) { return kind >= 10 && kind <= 13; }

// Cancel closes the viewer once every file it asked for has arrived (a file that could not be read counts as
// arrived), or when it never got set up.
bool ViewerCanClose(const CActionTurnPage& viewer) { return viewer.IsLoaded() || !viewer.IsSetUp(); }

}  // namespace

// ---- chains

void OichokabuChain::Push(CActionMini25Oichokabu* object, OichokabuWorkFn fn) {
    // New nodes go in at the head, so the list runs from newest to oldest and Invoke has to walk
    // it backwards to keep push order. Duplicates are not checked for: an item pushed twice runs
    // twice per run and takes two Remove calls to get rid of.
    auto* node = new OichokabuWork(object, fn);
    node->m_next = head;
    head = node;
}

// Takes out one match, the newest, and does nothing when there is none, so callers may remove an
// item that was perhaps not pushed. Showdown relies on this for the dealer's marker, which is
// pushed only for a human dealer.
void OichokabuChain::Remove(CActionMini25Oichokabu* object, OichokabuWorkFn fn) {
    for (otl::delegate** link = &head; *link != nullptr; link = &(*link)->m_next) {
        auto* node = static_cast<OichokabuWork*>(*link);
        if (node->object != object || node->fn != fn) continue;
        *link = node->m_next;
        node->m_next = nullptr;
        // Invoke works from a copied list of pointers, so an unlinked node may still lie ahead in
        // the current run. The mark makes Invoke skip it: an item removed by an earlier one does
        // not run any more, even in the same frame.
        node->removed = true;
        // A node the running chain still holds is destroyed once the run ends.
        if (invoking != 0) unlinked.push_back(node);
        else delete node;
        return;
    }
}

// Compares the function alone and ignores the object, unlike Remove, which needs both to match.
bool OichokabuChain::Contains(OichokabuWorkFn fn) const {
    for (const otl::delegate* n = head; n != nullptr; n = n->m_next)
        if (static_cast<const OichokabuWork*>(n)->fn == fn) return true;
    return false;
}

int32_t OichokabuChain::Count() const {
    int32_t count = 0;
    for (const otl::delegate* n = head; n != nullptr; n = n->m_next) ++count;
    return count;
}

void OichokabuChain::Invoke() {
    if (head == nullptr) return;
    // The nodes present when the run starts, oldest first: what the items push now waits for the next run.
    std::vector<OichokabuWork*> run;
    for (otl::delegate* n = head; n != nullptr; n = n->m_next) run.push_back(static_cast<OichokabuWork*>(n));
    // A counter rather than a flag, so that a run started from inside another one is handled too.
    // Only the outermost run brings it back to 0 and frees the unlinked nodes; if an inner run
    // freed them, the outer list would still point at deleted nodes.
    ++invoking;
    for (auto it = run.rbegin(); it != run.rend(); ++it)
        if (!(*it)->removed) ((*it)->object->*(*it)->fn)();
    if (--invoking == 0) {
        for (OichokabuWork* node : unlinked) delete node;
        unlinked.clear();
    }
}

// Goes through Remove instead of deleting directly, so that clearing from inside a running item,
// as FailVisit does, keeps the nodes alive until the run ends. The loop terminates because the
// head matches its own object and function and is the first node Remove looks at.
void OichokabuChain::Clear() {
    while (head != nullptr) {
        auto* node = static_cast<OichokabuWork*>(head);
        Remove(node->object, node->fn);
    }
}

// ---- the action

CActionMini25Oichokabu* GetOichokabuAction() {
    return dynamic_cast<CActionMini25Oichokabu*>(GetActionById(kOichokabuActionId));
}

CActionMini25Oichokabu::CActionMini25Oichokabu(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    using A = CActionMini25Oichokabu;
    // The index is the step number used all over the flow. BetExec and BoxDrawExec derive their
    // seat and box from it, at 4 to 6 and 8 to 11, so entries cannot be shifted on their own. The
    // order of play is not quite the order of the table: step 0 leads to 2, 2 to 1 and 1 to 3.
    const StepFn table[kOichokabuStepCount] = {
        &A::InitializeExec,       &A::FirstVisitExec,   &A::MenuExec,       &A::DealExec,
        &A::BetExec,              &A::BetExec,          &A::BetExec,        &A::DealerTurnExec,
        &A::BoxDrawExec,          &A::BoxDrawExec,      &A::BoxDrawExec,    &A::BoxDrawExec,
        &A::DealerSecondCardExec, &A::DealerDrawExec,   &A::ShowdownExec,   &A::ShowdownAfterDrawExec,
        &A::RoundEndExec,         &A::ExitExec,
    };
    for (int32_t i = 0; i < kOichokabuStepCount; ++i) steps[i] = table[i];
    balloons = new CSprPopupTextList;
    balloons->Init(0);
    roundEndWindow = new CSpriteSelectWindow;
    CScenarioState::SetNamedFlag(kOichokabuStartedFlag, 1);
    // At most one of the two goals is set here, because the second flag is looked at only when the
    // first one is not raised.
    if (CScenarioState::TestNamedFlag(kOichokabuGoal300Flag, 1) != 0) goal300 = 1;
    else if (CScenarioState::TestNamedFlag(kOichokabuGoal600Flag, 1) != 0) goal600 = 1;
}

CActionMini25Oichokabu::~CActionMini25Oichokabu() {
    SettleStoryGoals();
    // ruleViewer may be left over from an action that is already gone, so it is only compared with
    // the live action of that id and not dereferenced. A viewer that this table did not open is
    // left alone.
    if (CActionBase* viewer = GetActionById(kTurnPageActionId); viewer != nullptr && viewer == ruleViewer)
        viewer->DestroyNow();
    ruleViewer = nullptr;
    for (int32_t i = 0; i < 4; ++i) {
        DestroyOwnedObject(seatBadges[i]);
        DestroyOwnedObject(playerMarkers[i]);
        DestroyOwnedObject(seatMarkers[i]);
    }
    // Only the sheets this visit asked for are given back.
    if ((sheetsAcquired & 1) != 0) snd_cue::ReleaseSheet(uint32_t(gameSheet), 0, 1);
    if ((sheetsAcquired & 2) != 0) snd_cue::ReleaseSheet(uint32_t(protagonistSheet), 0, 1);
    if (ambience != -1) snd_stream::Stop(uint32_t(ambience), kOichokabuFadeFrames);
    DestroyOwnedObject(roundEndWindow);
    DestroyOwnedObject(balloons);
    COwnedSIXAXISListener::Release(&listener);
    DestroyOwnedObject(mainLayout);
    DestroyOwnedObject(resultLayout);
    DestroyOwnedObject(archive);
    transition.Clear();
    pass10.Clear();
    pass22.Clear();
    pass0.Clear();
    for (COichokabuPlayerBase*& seat : seats) DestroyOwnedObject(seat);
    // Counterpart of the PushRequest made in the constructor; the two have to stay paired.
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    if (cameraId >= 0 && g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(cameraId, 0, 0);
}

int32_t CActionMini25Oichokabu::PointsHeld() const {
    return g_pSaveData != nullptr ? g_pSaveData->GetCounter(kPointsCounter) : 0;
}

// A select pause in state 1, 2 or 5 stops everything here, timers included. An open rule viewer
// stops less: steps, cards and balloons stand still, while the viewer itself, the banner countdown
// and the seats' stamp timers go on. A result banner holds back only the steps, so cards keep
// moving beneath it.
void CActionMini25Oichokabu::Update() {
    if (CActionSelectPause* select = SelectPause();
        select != nullptr && (select->m_state == 1 || select->m_state == 2 || select->m_state == 5))
        return;
    if (mainLayoutReady != 0)
        for (int32_t n : kSeatFrameObjects) StopRunningInPause(mainLayout, n);
    if (GetActionById(kTurnPageActionId) == nullptr || ruleViewer == nullptr) {
        ruleViewer = nullptr;
        if (!UpdateResultBanner()) {
            // A step function has to set nextStep, or it would be called again in the next frame
            // and push its items a second time. The step number changes in the frame that finds
            // the chain empty, and the new step's function follows one frame later. A step that
            // pushes nothing passes through the same way.
            if (nextStep == kOichokabuNoStep) {
                if (currentStep >= 0 && currentStep < kOichokabuStepCount) (this->*steps[currentStep])();
            } else {
                transition.Invoke();
                // Written only when the chain is run, so it still holds the old number in the
                // frame in which the next step's function is called. Code that asks which step's
                // items are at work has to read this field and not currentStep.
                runningStep = currentStep;
                if (transition.IsEmpty()) {
                    currentStep = nextStep;
                    nextStep = kOichokabuNoStep;
                }
            }
        }
        cards.UpdateCards();
        if (balloons != nullptr) balloons->Update();
    }
    UpdateViewer();
    // The banner's countdown runs after the step that started it, also while the rule pictures are open.
    UpdateBannerCountdown();
    for (COichokabuPlayerBase* seat : seats)
        if (seat != nullptr) seat->UpdateStampTimers();
}

// Opens, turns and closes the rule pictures from the pad. During the menu, step 2, this method
// neither opens nor closes them. Opening also needs leaving and viewerBlocked to be zero;
// FailVisit sets both, so the pictures cannot come up once the visit is ending.
void CActionMini25Oichokabu::UpdateViewer() {
    const PadButtonState* pad = Pad(listener);
    auto* viewer = dynamic_cast<CActionTurnPage*>(ruleViewer != nullptr ? GetActionById(kTurnPageActionId) : nullptr);
    if (viewer != nullptr && pad != nullptr) {
        if (pad->GetRepeat(kPadMenuLeft, kRepeatDelay, kRepeatInterval) != 0) viewer->TurnBack();
        if (pad->GetRepeat(kPadMenuRight, kRepeatDelay, kRepeatInterval) != 0) viewer->TurnForward();
    }
    if (currentStep == 2 || pad == nullptr) return;
    if (viewer == nullptr) {
        if ((pad->pressed & kRulesButton) != 0 && leaving == 0 && viewerBlocked == 0) OpenViewer();
    } else if (ViewerCanClose(*viewer) && PadTestButtons(pad, 1u << CancelButtonIndex) != 0) {
        CloseViewer();
    }
}

// Whatever is put aside here is brought back by CloseViewer. helpHiddenByViewer notes that the
// help text was showing, so that closing the pictures does not bring up a text the flow had
// already hidden.
void CActionMini25Oichokabu::OpenViewer() {
    auto* viewer = dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, this));
    if (viewer == nullptr) return;
    viewer->Setup(1, 0, 640.0f, 305.0f, 1024.0f, 512.0f, kOichokabuRulePictures, 8, 0, 1, 0);
    ruleViewer = viewer;
    if (helpShown != 0) {
        HideHelpText();
        helpHiddenByViewer = 1;
    }
    if (CActionMinigameBet* bet = BetWindow()) bet->Deactivate(0);
}

void CActionMini25Oichokabu::CloseViewer() {
    if (CActionBase* viewer = GetActionById(kTurnPageActionId)) viewer->DestroyNow();
    ruleViewer = nullptr;
    if (helpHiddenByViewer != 0) {
        ShowHelpText();
        helpHiddenByViewer = 0;
    }
    // An existing bet action is not reason enough to activate it: betWindowOpen tells whether a
    // stake is being asked for at the moment.
    if (CActionMinigameBet* bet = BetWindow(); bet != nullptr && betWindowOpen != 0) bet->Activate();
}

// Runs once per render pass and picks the chain that belongs to it. Chains run oldest item first,
// so within a pass the push order is the drawing order. On pass 22 the balloons and the help text
// come after all chain items.
void CActionMini25Oichokabu::Draw() {
    switch (SceneCameras.currentPass) {
    case 0:
        pass0.Invoke();
        break;
    case 10:
        pass10.Invoke();
        break;
    case 22:
        pass22.Invoke();
        if (balloons != nullptr) balloons->Draw();
        DrawHelpText();
        break;
    default:
        break;
    }
}

void CActionMini25Oichokabu::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kOichokabuScenePassMask, 1);
    auto* screen = new CDrawBase(this, nullptr, kOichokabuScreenPassMask, 1);
    screen->m_sortKey2D = 0;
}

int32_t CActionMini25Oichokabu::IsSelectMenuRequested() {
    return runningStep == 2 && menu.state == COichokabuMenu::kOpen ? 1 : 0;
}

// Refuses a pause in the menu, at the round end (step 16), while a stake is being asked for and
// whenever the player at turn is human. With no current player yet, only the first three
// conditions count.
bool CActionMini25Oichokabu::CanPause() {
    if (runningStep == 2 || runningStep == 16 || betWindowOpen != 0) return false;
    return currentPlayer == nullptr || !currentPlayer->IsHuman();
}

// ---- step 0: the visit's set-up

void CActionMini25Oichokabu::InitializeExec() {
    // The layouts, sheets and archive are only requested in this step, so none of them may be used
    // here yet. Three waits, LoadWait, SceneWait and ArchiveWait, then run side by side, and the
    // menu follows only when all three have removed themselves, in whichever order that happens.
    cards.BindMeshes();
    mainLayout = new CCSEObjAll(kOichokabuMainLayout, 0);
    resultLayout = new CCSEObjAll(kOichokabuResultLayout, 0);
    transition.Push(this, &CActionMini25Oichokabu::LoadWait);
    COwnedSIXAXISListener::Attach(&listener, 0, kOichokabuListenerRow);
    if (g_pActionCameraManager != nullptr) {
        // The camera lives as long as the visit, beside the other instances rather than in the caller's memory.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* camera = new COichokabuCamera;
        vqd::heap_pop_category();
        camera->SetNameAndRegister(kCameraName);
        const uint32_t id = g_pActionCameraManager->AddCamera(camera);
        if (id == kCameraIdFailure) {
            // No free camera id: the table is seen through the camera that was there.
            vqd::debug_print("oichokabu: the camera could not be registered\n");
            delete camera;
        } else {
            cameraId = int32_t(id);
            g_pActionCameraManager->RequestSwitch(cameraId, 0, 0);
        }
    }
    transition.Push(this, &CActionMini25Oichokabu::SceneWait);
    archive = new CFileArchiveTex(kOichokabuArchivePath, kArchiveHeapCategory, 0, nullptr, 0, false, true);
    transition.Push(this, &CActionMini25Oichokabu::ArchiveWait);

    seats[0] = new COichokabuPlayerHodan;
    // The level 2 flag is tested first and wins if both are set; with neither, the level 0 trio
    // sits down. opponentsLevel also selects the stake limit in OpenBetWindow, so it has to be set
    // together with the seats.
    if (CScenarioState::TestNamedFlag(kOichokabuLevel2Flag, 1) != 0) {
        opponentsLevel = 1;
        seats[1] = new COichokabuPlayerEnemyJuvrel;
        seats[2] = new COichokabuPlayerEnemyKestrum;
        seats[3] = new COichokabuPlayerEnemyDorvan;
    } else if (CScenarioState::TestNamedFlag(kOichokabuLevel3Flag, 1) != 0) {
        opponentsLevel = 2;
        seats[1] = new COichokabuPlayerEnemyFanric;
        seats[2] = new COichokabuPlayerEnemyGilmet;
        seats[3] = new COichokabuPlayerEnemyHurdal;
    } else {
        opponentsLevel = 0;
        seats[1] = new COichokabuPlayerEnemyBessik;
        seats[2] = new COichokabuPlayerEnemyIspen;
        seats[3] = new COichokabuPlayerEnemyElvast;
    }

    const int32_t protagonist = GetCurrentProtagonist();
    // A protagonist outside 0 to 3 falls back to the first sheet rather than reading past the
    // table.
    protagonistSheet = kOichokabuProtagonistSheets[protagonist >= 0 && protagonist < 4 ? protagonist : 0];
    // A refused load holds no reference: only what was taken is given back.
    sheetsAcquired = 0;
    if (snd_cue::LoadSheet(uint32_t(gameSheet), nullptr, 1, 0) != 0) sheetsAcquired |= 1;
    if (snd_cue::LoadSheet(uint32_t(protagonistSheet), nullptr, 1, 0) != 0) sheetsAcquired |= 2;

    cards.Shuffle(table.deckPosition);
    ambience = int32_t(snd_stream::PlayAixFade(kOichokabuAmbience, 0, 100, 1, 0, 0, 0));
    // The low two bits give a seat from 0 to 3: a random 14 makes seat 2 the dealer. Without a
    // random source seat 0 deals.
    dealerSeat = g_pMtRandom != nullptr ? int32_t(g_pMtRandom->Next() & 3u) : 0;
    nextStep = 2;
    pointsAtEntry = PointsHeld();
    entryPointsKept = 1;
}

// Ends the visit after a failed load, and is called from inside a running transition item.
// Clearing the chain marks the remaining waits as removed, so they are skipped in this run, and
// the countdown pushed below starts with the next frame. The caller has to return at once, or it
// would carry on with the set-up. The failed flag keeps a second call from restarting the fade and
// the countdown.
void CActionMini25Oichokabu::FailVisit(const char* what) {
    if (failed != 0) return;
    failed = 1;
    leaving = 1;
    viewerBlocked = 1;
    vqd::debug_print("oichokabu: %s could not be loaded; the game ends\n", what);
    transition.Clear();
    CMissionCommand(nullptr).FadeScreen(1, float(kOichokabuFadeFrames), 0, 0);
    if (ambience != -1) snd_stream::Stop(uint32_t(ambience), kOichokabuFadeFrames);
    leaveCountdown = 0;
    transition.Push(this, &CActionMini25Oichokabu::UpdateLeaveCountdown);
    nextStep = 17;
}

// Polled once a frame until both layouts, both cue sheets and the voices of seats 1 to 3 are
// there. The two ready flags make sure that each layout's follow-up work is done only once,
// although Setup may be called over many frames.
void CActionMini25Oichokabu::LoadWait() {
    if (mainLayoutReady == 0 && mainLayout != nullptr) {
        if (mainLayout->Setup(0) != 0 || mainLayout->IsBuilt()) {
            mainLayoutReady = 1;
            for (int32_t n : kSeatFrameObjects) StopRunningInPause(mainLayout, n);
        } else if (mainLayout->HasFailed()) {
            FailVisit(kOichokabuMainLayout);
            return;
        }
    }
    if (resultLayoutReady == 0 && resultLayout != nullptr) {
        if (resultLayout->Setup(0) != 0 || resultLayout->IsBuilt()) {
            resultLayoutReady = 1;
            for (int32_t n = 0; n < kResultObjects; ++n)
                if (CSEObj* o = Obj(resultLayout, n)) {
                    o->Stop();
                    o->m_flags &= ~kCseRunPaused;
                }
        } else if (resultLayout->HasFailed()) {
            FailVisit(kOichokabuResultLayout);
            return;
        }
    }
    // A start that gave no valid handle is simply tried again in the next frame.
    if (!snd_stream::IsValidHandle(uint32_t(ambience)))
        ambience = int32_t(snd_stream::PlayAixFade(kOichokabuAmbience, 0, 100, 1, 0, 0, 0));
    for (int32_t sheet : {gameSheet, protagonistSheet})
        if (IsSheetLost(uint32_t(sheet))) {
            FailVisit("a cue sheet of the table");
            return;
        }
    if (mainLayoutReady == 0 || resultLayoutReady == 0) return;
    if (snd_cue::IsSheetReady(uint32_t(gameSheet)) == 0 || snd_cue::IsSheetReady(uint32_t(protagonistSheet)) == 0)
        return;
    for (int32_t n = 1; n < 4; ++n)
        if (seats[n] != nullptr && !seats[n]->IsVoiceSheetReady()) return;
    // The den's ambience is waited for, but a stream that never starts does not keep the table shut.
    if (!AmbiencePlaying(ambience) && ++ambienceWaitFrames < kOichokabuAmbienceWaitFrames) return;
    // Reached without the ambience only when the wait has run out. The counter advances only in
    // frames where layouts, sheets and voices are ready, because the returns above come first, so
    // slow loading does not use up the time allowed to the stream.
    if (!AmbiencePlaying(ambience)) vqd::debug_print("oichokabu: the ambience did not start; the table opens without it\n");
    transition.Remove(this, &CActionMini25Oichokabu::LoadWait);
    snd_stream::SetVolume(uint32_t(ambience), 100, kOichokabuFadeFrames);
}

// Holds the visit back only while a stage action exists and is still loading; no stage at all
// counts as ready.
void CActionMini25Oichokabu::SceneWait() {
    if (const auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); stage != nullptr && stage->IsLoaded() == 0)
        return;
    transition.Remove(this, &CActionMini25Oichokabu::SceneWait);
    const uint32_t found = vqd::cgs_texture_find(vqd::gs_make_name_key(kOichokabuBackgroundTexture), 0);
    backgroundTexture = found != 0 ? int32_t(found) : -1;
    // The background has to be pushed before the shadows, as both are on pass 0 and the older item
    // is drawn first.
    pass0.Push(this, &CActionMini25Oichokabu::DrawBackground);
    pass10.Push(this, &CActionMini25Oichokabu::DrawCardFaces);
    pass0.Push(this, &CActionMini25Oichokabu::DrawCardShadows);
    pass22.Push(this, &CActionMini25Oichokabu::DrawCardNumerals);
}

// IsLoaded tells only that loading has ended. Whether it worked is in result, where 1 is the one
// value accepted, and the textures may be looked up only after that test.
void CActionMini25Oichokabu::ArchiveWait() {
    if (archive == nullptr || !archive->IsLoaded()) return;
    if (archive->result != 1) {
        FailVisit(kOichokabuArchivePath);
        return;
    }
    transition.Remove(this, &CActionMini25Oichokabu::ArchiveWait);
    for (int32_t i = 0; i < 5; ++i) frameTextures[i] = archive->FindTexture(kOichokabuFrameTextures[i]);
}

// The seats' textures start at entry 1, so seat 2 reads frameTextures[3]. Any seat outside 0 to 3
// gets -1.
int32_t CActionMini25Oichokabu::GetSeatFrameTexture(int32_t seat) const {
    return seat >= 0 && seat < 4 ? frameTextures[seat + 1] : -1;
}

// ---- steps 1 and 2: the first visit and the title menu

void CActionMini25Oichokabu::FirstVisitExec() {
    // Comes after the menu despite its lower number. The flag is raised in the same block that
    // tests it, so the pause flags are changed on the first visit alone. No item is pushed, and
    // the flow goes straight on to the deal.
    if (CScenarioState::TestNamedFlag(kOichokabuFirstVisitFlag, 1) == 0) {
        SetActionPauseFlags(GetActionById(kPauseManagerId), 2);
        CScenarioState::SetNamedFlag(kOichokabuFirstVisitFlag, 1);
    }
    nextStep = 3;
}

// Creates only what is still null, so coming through the menu again reuses the objects. Layout
// objects 8 and 12 serve as templates for the badges and markers and are hidden below, leaving
// just the copies to be seen. Without a layout the slot is -1 and nothing is created, which is why
// later code tests these pointers.
void CActionMini25Oichokabu::MenuExec() {
    const int32_t slot = mainLayout != nullptr ? mainLayout->GetSlot() : -1;
    for (int32_t i = 0; i < 4 && slot >= 0; ++i) {
        if (seatBadges[i] == nullptr) {
            seatBadges[i] = new CSEObj(slot, 8, 0);
            seatBadges[i]->SetPosition(-100.0f, 0.0f);
        }
        if (playerMarkers[i] == nullptr) playerMarkers[i] = new CSEObj(slot, 12, 0);
        if (seatMarkers[i] == nullptr) {
            seatMarkers[i] = new CSEObj(slot, 12, 0);
            seatMarkers[i]->SetNodeTime(2, float(i));
            // Each seat's marker sits on its name plate; a plate without the place leaves the marker put.
            if (CSEObj* plate = Obj(mainLayout, kNamePlateObjects[i])) {
                float at[2] = {seatMarkers[i]->m_x, seatMarkers[i]->m_y};
                plate->AttachNodePosition(kSeatMarkerPlaceNode, at, 1);
                plate->Evaluate();
                seatMarkers[i]->SetPosition(at[0], at[1]);
            }
        }
    }
    SetHidden(mainLayout, 8, 1);
    SetHidden(mainLayout, 12, 1);
    menu.start = 0;
    transition.Push(this, &CActionMini25Oichokabu::MenuUpdate);
    pass22.Push(this, &CActionMini25Oichokabu::MenuDraw);
    nextStep = 1;
}

void CActionMini25Oichokabu::MenuUpdate() {
    menu.Update();
    if (menu.start == 0) return;
    transition.Remove(this, &CActionMini25Oichokabu::MenuUpdate);
    pass22.Remove(this, &CActionMini25Oichokabu::MenuDraw);
    for (int32_t i = 0; i < 4; ++i) rules.switches[i] = menu.rules[i];
}

void CActionMini25Oichokabu::MenuDraw() {
    if (menu.state == COichokabuMenu::kOpen) menu.Draw();
}

// ---- step 3: the deal

void CActionMini25Oichokabu::DealExec() {
    COichokabuPlayerBase* dealer = Dealer();
    if (dealer != nullptr) dealer->dealer = 1;
    ShowSeatBadges();
    cards.Shuffle(table.deckPosition);
    // The flip gets the same delay as the card's deal, so the two stay together. If no card comes
    // back, the loop ends and the remaining boxes get none in this deal.
    for (int32_t box = 0; box < kOichokabuBoxes; ++box) {
        const int32_t delay = kDealDelayStep * (box + 1);
        mngHanafuda::CCard* card = OichokabuDealCard(cards, table.BoxSlotPosition(box, 0), kDealSpeed, delay);
        if (card == nullptr) break;
        card->Flip(0, 1.0f, delay);
        table.PutBoxCard(box, 0, card);
    }
    table.ClearOwners();
    if (mngHanafuda::CCard* card = OichokabuDealCard(cards, table.DealerSlotPosition(0), kDealSpeed, kDealerDealDelay)) {
        card->Flip(0, 1.0f, kDealerDealDelay);
        table.PutDealerCard(0, card);
    }
    transition.Push(this, &CActionMini25Oichokabu::DealWait);
    nextStep = 4;
    // The plates and the points label are pushed at the first deal only, since a second push would
    // draw them twice. The totals and stake labels further down are pushed at each deal, so they
    // have to be off pass 22 before this step is entered again.
    if (firstDealDone == 0) {
        firstDealDone = 1;
        pass22.Push(this, &CActionMini25Oichokabu::DrawNamePlates);
        pass22.Push(this, &CActionMini25Oichokabu::DrawPointsLabel);
        for (int32_t n : kNamePlateObjects) SetHidden(mainLayout, n, 0);
        Restart(mainLayout, 9);
        Restart(mainLayout, 10);
        Restart(mainLayout, 11);
        for (CSEObj* marker : playerMarkers)
            if (marker != nullptr) marker->SetHidden(1);
        for (int32_t n : {10, 11})
            if (CSEObj* o = Obj(mainLayout, n)) o->SetScreenFit(1);
        for (CSEObj* marker : seatMarkers)
            if (marker != nullptr) marker->SetHidden(0);
    }
    pass22.Push(this, &CActionMini25Oichokabu::DrawTotals);
    pass22.Push(this, &CActionMini25Oichokabu::DrawStakeLabels);
    labelsOn = 1;
    pass10.Push(this, &CActionMini25Oichokabu::DrawSeatMarkers);
    currentPlayer = dealer;
    if (CSEObj* marker = playerMarkers[dealerSeat & 3]) {
        marker->SetNodeTime(2, float(dealerSeat));
        // The dealer's place is node 8 of the marker template; a template without it leaves the marker put.
        if (CSEObj* place = Obj(mainLayout, 12)) {
            float at[2] = {marker->m_x, marker->m_y};
            place->AttachNodePosition(kDealerPlaceNode, at, 1);
            place->Evaluate();
            marker->SetPosition(at[0], at[1]);
        }
        marker->SetHidden(0);
    }
    if (dealer != nullptr && dealer->IsHuman()) ShowHelpText();
    roundOver = 0;
    for (int32_t n : kSeatFrameObjects) SetHidden(mainLayout, n, 1);
    Restart(mainLayout, 2 * dealerSeat);
}

// Waits for the cards to come to rest and meanwhile lets the opponents greet: seat 1 at count 0,
// seat 2 at 60 and seat 3 at 120. Once the cards are idle greetingDone ends the greetings,
// including any whose count has not been reached.
void CActionMini25Oichokabu::DealWait() {
    if (greetingDone == 0) {
        for (int32_t i = 0; i < 3; ++i)
            if (greetingCounter == kGreetingFrames[i] && seats[i + 1] != nullptr) seats[i + 1]->PlayGreeting();
        ++greetingCounter;
    }
    if (!cards.AreAllIdle()) return;
    transition.Remove(this, &CActionMini25Oichokabu::DealWait);
    greetingDone = 1;
    HideHelpText();
}

// ---- steps 4-7: the three stakes and the dealer's turn

void CActionMini25Oichokabu::BetExec() {
    // Steps 4, 5 and 6 give the places after the dealer, wrapping round the table. With the dealer
    // at seat 2, step 4 is seat 3, step 5 is (2 + 2) & 3 = 0 and step 6 is seat 1, so the dealer
    // is passed over.
    const int32_t order = currentStep - 3;  // 1, 2, 3 places after the dealer
    currentPlayer = Seat((dealerSeat + order) & 3);
    if (currentPlayer != nullptr) currentPlayer->StartTurn(1);
    for (int32_t n : kSeatFrameObjects) SetHidden(mainLayout, n, 1);
    if (currentPlayer != nullptr) Restart(mainLayout, 2 * currentPlayer->seat);
    if (currentStep == 4) ShowHelpText();
    transition.Push(this, &CActionMini25Oichokabu::BoxChoice);
    nextStep = currentStep + 1;
}

// Stays on the chain while the stake is asked for but does nothing then, so a cancelled stake can
// return to the choice of box. An opponent's choice ends the item at once; for a human it is
// UpdateBetWindow that removes it, after the stake is decided.
void CActionMini25Oichokabu::BoxChoice() {
    if (betWindowOpen != 0 || currentPlayer == nullptr) return;
    currentPlayer->UpdateBoxChoice();
    if (currentPlayer->done == 0) return;
    if (!currentPlayer->IsHuman()) {
        transition.Remove(this, &CActionMini25Oichokabu::BoxChoice);
        ShowSeatMarker();
        return;
    }
    OpenBetWindow();
    betWindowOpen = 1;
}

void CActionMini25Oichokabu::OpenBetWindow() {
    auto* bet = BetWindow();
    if (bet == nullptr) bet = dynamic_cast<CActionMinigameBet*>(CreateAction(kMinigameBetActionId, this));
    if (bet != nullptr) {
        // The stake is only named here; the round's result is what the points counter is paid.
        bet->m_betFlags &= ~(kMinigameBetCommit | kMinigameBetNotify | kMinigameBetLive);
        // An opponentsLevel outside 0 to 2 takes the limit of level 0.
        bet->Setup(kOichokabuStakeLimits[opponentsLevel >= 0 && opponentsLevel < 3 ? opponentsLevel : 0], kPointsCounter, 0);
    }
    // Pushed from within a running item, so it first runs in the next frame. The press that chose
    // the box is therefore not read by the stake's own input test in the same frame.
    transition.Push(this, &CActionMini25Oichokabu::UpdateBetWindow);
}

// Ends in one of two ways. A decided stake above 0 goes to the player and removes both this item
// and BoxChoice, which lets the step finish. A cancel removes this item alone, so BoxChoice takes
// over again.
void CActionMini25Oichokabu::UpdateBetWindow() {
    CActionMinigameBet* bet = BetWindow();
    if (bet != nullptr && (bet->m_betFlags & kMinigameBetDecided) != 0 && bet->m_value > 0) {
        if (currentPlayer != nullptr) currentPlayer->stake = bet->m_value;
        bet->Deactivate(0);
        bet->Close();
        transition.Remove(this, &CActionMini25Oichokabu::UpdateBetWindow);
        transition.Remove(this, &CActionMini25Oichokabu::BoxChoice);
        if (runningStep == 6) pass10.Remove(this, &CActionMini25Oichokabu::DrawSeatMarkers);
        ShowSeatMarker();
        betWindowOpen = 0;
        SetActionPauseMenu(SelectPause(), 0);
        return;
    }
    if (InputMouse* mouse = g_pInputMouse.load()) mouse->UpdateClickCommand();
    const PadButtonState* pad = Pad(listener);
    // Once the window reports the stake as confirmed, cancel is ignored, so the choice cannot be
    // withdrawn between confirming and deciding.
    const bool busy = bet != nullptr && (bet->m_betFlags & kMinigameBetConfirmed) != 0;
    if (!busy && pad != nullptr && PadTestButtons(pad, 1u << CancelButtonIndex) != 0) {
        betWindowOpen = 0;
        if (bet != nullptr) {
            bet->Deactivate(0);
            bet->Close();
        }
        transition.Remove(this, &CActionMini25Oichokabu::UpdateBetWindow);
        if (currentPlayer != nullptr) {
            currentPlayer->CancelBoxChoice();
            // BoxChoice opens the window whenever it finds done set, so this has to be cleared for
            // the player to choose again. BoxChoice has already had its turn in this run, being
            // the older item, and so does not see the cancel press in the same frame.
            currentPlayer->done = 0;
        }
    }
}

void CActionMini25Oichokabu::DealerTurnExec() {
    if (helpShown != 0) HideHelpText();
    currentPlayer = Dealer();
    if (currentPlayer != nullptr) currentPlayer->StartTurn(1);
    for (int32_t n : kSeatFrameObjects) SetHidden(mainLayout, n, 1);
    Restart(mainLayout, 2 * dealerSeat);
    transition.Push(this, &CActionMini25Oichokabu::DealerFirstCard);
    nextStep = 8;
}

// Polls the dealer over as many frames as taking the card needs; done ends the item and with it
// step 7.
void CActionMini25Oichokabu::DealerFirstCard() {
    if (currentPlayer == nullptr) return;
    currentPlayer->TakeDealerFirstCard();
    if (currentPlayer->done != 0) transition.Remove(this, &CActionMini25Oichokabu::DealerFirstCard);
}

// ---- steps 8-11: the four boxes' draws

void CActionMini25Oichokabu::BoxDrawExec() {
    // Steps 8 to 11 stand for boxes 0 to 3. A box with an owner is played by that seat through
    // BoxDraw, and one without an owner by the dealer through FreeBoxPlay. currentPlayer has to be
    // set accordingly, because the look card and the draw window are drawn from it.
    const int32_t box = currentStep - 8;
    COichokabuPlayerBase* owner = table.Owner(box);
    COichokabuPlayerBase* dealer = Dealer();
    if (owner != nullptr) {
        currentPlayer = owner;
        if (owner->IsHuman() && dealer != nullptr) dealer->PlayDealerCall();
        transition.Push(this, &CActionMini25Oichokabu::BoxDraw);
    } else {
        currentPlayer = dealer;
        transition.Push(this, &CActionMini25Oichokabu::FreeBoxPlay);
    }
    pass10.Push(this, &CActionMini25Oichokabu::DrawLookCard);
    pass22.Push(this, &CActionMini25Oichokabu::DrawCurrentDrawWindow);
    if (currentPlayer != nullptr) currentPlayer->ResetLook();
    nextStep = currentStep + 1;
}

void CActionMini25Oichokabu::BoxDraw() {
    if (currentPlayer == nullptr) return;
    currentPlayer->UpdateBoxDraw();
    if (currentPlayer->done == 0) return;
    // The item takes its two draw items away with it. Left on their chains, they would be pushed a
    // second time by the next box and drawn twice; FreeBoxPlay does the same.
    transition.Remove(this, &CActionMini25Oichokabu::BoxDraw);
    pass10.Remove(this, &CActionMini25Oichokabu::DrawLookCard);
    pass22.Remove(this, &CActionMini25Oichokabu::DrawCurrentDrawWindow);
}

void CActionMini25Oichokabu::FreeBoxPlay() {
    COichokabuPlayerBase* dealer = Dealer();
    if (dealer == nullptr) return;
    dealer->PlayHouseBox();
    if (dealer->done == 0) return;
    transition.Remove(this, &CActionMini25Oichokabu::FreeBoxPlay);
    pass10.Remove(this, &CActionMini25Oichokabu::DrawLookCard);
    pass22.Remove(this, &CActionMini25Oichokabu::DrawCurrentDrawWindow);
}

// ---- steps 12-15: the dealer's cards and the showdown

void CActionMini25Oichokabu::DealerSecondCardExec() {
    currentPlayer = Dealer();
    if (currentPlayer != nullptr) currentPlayer->ResetLook();
    SetActionPauseMenu(SelectPause(), 0);
    transition.Push(this, &CActionMini25Oichokabu::DealerSecondCard);
    nextStep = 13;
}

// Works in two phases: it deals until the dealer is done, then stays on until no result banner is
// showing. Showdown pushes the same item after a draw request, to use the second phase.
void CActionMini25Oichokabu::DealerSecondCard() {
    COichokabuPlayerBase* dealer = Dealer();
    if (dealer == nullptr) return;
    if (dealer->done == 0) {
        dealer->DealDealerSecondCard();
        return;
    }
    if (!UpdateResultBanner()) transition.Remove(this, &CActionMini25Oichokabu::DealerSecondCard);
}

// nextStep is set before the early return, since a step without items still has to say where it
// leads. A human dealer holding a special hand is asked nothing, the chain stays empty and the
// showdown follows.
void CActionMini25Oichokabu::DealerDrawExec() {
    nextStep = 14;
    if (currentPlayer != nullptr && currentPlayer->IsHuman() && IsSpecialHand(currentPlayer->handKind)) return;
    transition.Push(this, &CActionMini25Oichokabu::DealerDrawDecision);
    pass22.Push(this, &CActionMini25Oichokabu::DrawDealerDrawWindow);
}

void CActionMini25Oichokabu::DealerDrawDecision() {
    COichokabuPlayerBase* dealer = Dealer();
    if (dealer == nullptr) return;
    dealer->UpdateDealerDraw();
    if (dealer->done == 0) return;
    transition.Remove(this, &CActionMini25Oichokabu::DealerDrawDecision);
    pass22.Remove(this, &CActionMini25Oichokabu::DrawDealerDrawWindow);
    // Without a third card nextStep remains 14 and the full showdown comes next. With one, step 14
    // is skipped: ShowdownAfterDraw is pushed onto this same chain, so it runs while step 13 is
    // still current, and step 15 follows when it ends.
    if (table.DealerCard(2) == nullptr) return;
    transition.Push(this, &CActionMini25Oichokabu::ShowdownAfterDraw);
    nextStep = 15;
    if (dealer->IsHuman()) pass10.Push(this, &CActionMini25Oichokabu::DrawDealerMarker);
    dealer->BeginSettlement();
    // Written after BeginSettlement, so the item starts from 0 whatever that call leaves in the
    // field. A value still set could end ShowdownAfterDraw after a single update.
    dealer->settled = 0;
}

// Prepares all seats, the dealer included, for settling, whereas the way through a third card
// prepares the dealer alone. Marker and help text are only for a human dealer, who has something
// to choose here.
void CActionMini25Oichokabu::ShowdownExec() {
    currentPlayer = Dealer();
    for (COichokabuPlayerBase* seat : seats)
        if (seat != nullptr) seat->BeginSettlement();
    if (currentPlayer != nullptr && currentPlayer->IsHuman()) {
        pass10.Push(this, &CActionMini25Oichokabu::DrawDealerMarker);
        ShowHelpText();
    }
    transition.Push(this, &CActionMini25Oichokabu::Showdown);
    nextStep = 15;
}

// Polls until the dealer has either settled or asked for another card; settled is tested first and
// wins if both are set. Settling keeps nextStep at 15, and the dealer's settled field is reset so
// that step 15 can wait on it anew.
void CActionMini25Oichokabu::Showdown() {
    COichokabuPlayerBase* dealer = Dealer();
    if (dealer == nullptr) return;
    dealer->UpdateShowdown();
    if (dealer->settled != 0) {
        transition.Remove(this, &CActionMini25Oichokabu::Showdown);
        pass10.Remove(this, &CActionMini25Oichokabu::DrawDealerMarker);
        dealer->BeginSettlement();
        dealer->settled = 0;
        if (dealer->IsHuman()) HideHelpText();
    } else if (dealer->drawRequest != 0) {
        transition.Remove(this, &CActionMini25Oichokabu::Showdown);
        pass10.Remove(this, &CActionMini25Oichokabu::DrawDealerMarker);
        if (dealer->IsHuman()) HideHelpText();
        // The second card lies on the table already: the item only waits for the banners.
        transition.Push(this, &CActionMini25Oichokabu::DealerSecondCard);
        // Replaces the 15 set by ShowdownExec and sends the flow back to DealerDrawExec. From
        // there it comes to step 15 if a third card is drawn, or to the showdown again if not.
        nextStep = 13;
    }
}

// The marker is shown to a human dealer only if at least one other seat is still unsettled. The
// loop stops at the first such seat, because going on would push the marker once per seat while
// ShowdownAfterDraw removes it only once.
void CActionMini25Oichokabu::ShowdownAfterDrawExec() {
    currentPlayer = Dealer();
    if (currentPlayer != nullptr && currentPlayer->IsHuman())
        for (COichokabuPlayerBase* seat : seats)
            if (seat != nullptr && seat != currentPlayer && seat->settled == 0) {
                pass10.Push(this, &CActionMini25Oichokabu::DrawDealerMarker);
                break;
            }
    transition.Push(this, &CActionMini25Oichokabu::ShowdownAfterDraw);
    nextStep = 16;
}

// Serves two steps: 13, when the dealer has just drawn a third card, and 15. It leaves nextStep
// alone, so whoever pushes it has to name the step that follows.
void CActionMini25Oichokabu::ShowdownAfterDraw() {
    COichokabuPlayerBase* dealer = Dealer();
    if (dealer == nullptr) return;
    dealer->UpdateShowdownAfterDraw();
    if (dealer->settled == 0) return;
    transition.Remove(this, &CActionMini25Oichokabu::ShowdownAfterDraw);
    if (dealer->IsHuman()) pass10.Remove(this, &CActionMini25Oichokabu::DrawDealerMarker);
}

// ---- step 17 and leaving

void CActionMini25Oichokabu::ExitExec() {
    transition.Push(this, &CActionMini25Oichokabu::ParkedItem);
    nextStep = kOichokabuParked;
}

// Counts before comparing, so the mission is finished on the call that brings the count to
// kOichokabuLeaveFrames. The item has to be pushed with leaveCountdown at 0, as FailVisit does, or
// the wait is cut short.
void CActionMini25Oichokabu::UpdateLeaveCountdown() {
    if (++leaveCountdown < kOichokabuLeaveFrames) return;
    transition.Remove(this, &CActionMini25Oichokabu::UpdateLeaveCountdown);
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    leaveCountdown = 0;
}

// ---- draw items of the flow

void CActionMini25Oichokabu::DrawCardFaces() { cards.DrawFaces(); }
void CActionMini25Oichokabu::DrawCardShadows() { cards.DrawShadows(); }
void CActionMini25Oichokabu::DrawTotals() { table.DrawTotals(); }
void CActionMini25Oichokabu::DrawStakeLabels() { table.DrawStakeLabels(); }

// Reads currentPlayer at drawing time, so the item follows the seat at turn without being pushed
// again for it; DrawCurrentDrawWindow works the same way.
void CActionMini25Oichokabu::DrawLookCard() {
    if (currentPlayer != nullptr) currentPlayer->DrawLookCard();
}

void CActionMini25Oichokabu::DrawCurrentDrawWindow() {
    if (currentPlayer != nullptr) currentPlayer->DrawDrawWindow();
}

void CActionMini25Oichokabu::DrawDealerDrawWindow() {
    if (COichokabuPlayerBase* dealer = Dealer()) dealer->DrawDealerDrawWindow();
}

// One item covers all seats: it skips the dealer and draws only the seats whose betting field is
// set at that moment.
void CActionMini25Oichokabu::DrawSeatMarkers() {
    for (COichokabuPlayerBase* seat : seats)
        if (seat != nullptr && seat->dealer == 0 && seat->betting != 0) seat->DrawMarker();
}

// Checks for a human dealer again, although the pushes are already limited to that case, so a
// leftover item draws nothing for an opponent who deals.
void CActionMini25Oichokabu::DrawDealerMarker() {
    if (COichokabuPlayerBase* dealer = Dealer(); dealer != nullptr && dealer->IsHuman()) dealer->DrawMarker();
}
