#include "src/app/game_loop.h"

#include <cstring>

#include "engine/gs/mouse_state.h"
#include "engine/system/event.h"
#include "engine/system/job.h"
#include "engine/system/time.h"
#include "platform/help/help.h"
#include "port/display_info_request.h"
#include "platform/os/event.h"
#include "platform/store/store.h"
#include "platform/window/window.h"
#include "engine/base/heap.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/system/facade.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_staff_roll.h"
#include "src/action/screen_fade.h"
#include "src/app/message_ring.h"
#include "src/app/run_summary.h"
#include "src/app/startup.h"
#include "src/app/window_pump.h"
#include "src/action/action_camera.h"
#include "src/colosseum/arena_result.h"
#include "src/cse/font.h"
#include "src/file/file_manager.h"
#include "src/file/first_load.h"
#include "src/file/loading.h"
#include "src/hact/hact_manager.h"
#include "src/human_preload.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_pause.h"
#include "src/menu/select_pause.h"
#include "src/pause/pause_option.h"
#include "src/minigame/04Darts/mini04_darts.h"
#include "src/minigame/minigame_base.h"
#include "src/msg/ccc.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/save_data/save_data.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_title.h"
#include "src/action/action_turn_page.h"
#include "src/sound/movie_action.h"
#include "src/sound/sound_system.h"
#include "src/util/pad_vibration.h"

int64_t g_FrameStartTime = 0;
uint32_t g_FrameTimeUsec = 0;
uint32_t g_FrameTickCount = 0;
std::atomic<uint32_t> g_FocusPauseRequest{0};
std::atomic<uint32_t> g_DeferredFocusPauseRequest{0};
CActionBase* g_FocusLossPopup = nullptr;
uint32_t g_NoFocusPopupFlag = 1;
std::atomic<uint32_t> g_CursorVisible{0};
uint32_t g_GameQuitFlag = 0;
uint32_t g_SoundPauseMemo = 0;
int32_t g_LastPauseMode = kNoPauseOpinion;
CActionBase* g_PadLostPopup = nullptr;
uint8_t g_PadPopupShown = 0;
uint8_t g_PadRestorePending = 0;
int32_t g_PreviousPadCount = 0;
int32_t g_PadGraceCountdown = kPadGraceStart;

namespace {

FrameTickObserver s_frameTickObserver = nullptr;

// Ids of the actions during which the focus pause must not open (shops, menus, popups and the like).
// The pause root lives on between openings: it blocks only while it is open.
constexpr int32_t kFocusPauseBlockers[] = {77, 78, 80, 84, 85, 105, 132, 133, 134, 135, 226, 243, 244, 245, 246, 247};
constexpr int32_t kFocusPauseMinMissionType = 200;
constexpr int32_t kBattleFinishEffectId = 118;
// Mission types in which a running heat action does not hold the focus pause back.
constexpr int32_t kHActPauseMissionFirst = 401;
constexpr int32_t kHActPauseMissionLast = 414;
constexpr int32_t kLoadingScreenId = 65;
constexpr uint32_t kLoadingBusyBit = 1u << 28;
constexpr int32_t kFocusPausePopupType = 244;
constexpr int32_t kPadLostPopupType = 247;
constexpr int32_t kPopupKindFocusPause = 18;
constexpr int32_t kPopupKindPadLost = 24;
constexpr int32_t kPopupOpenFlags = 7;
constexpr int32_t kHeapCategorySoundId = 7;
constexpr int32_t kPadGraceFrames = 60;
constexpr int32_t kPadGraceFramesHalved = 30;
constexpr int32_t kOichokabuActionId = 272;
// Intro movies during which the focus pause never opens.
constexpr const char* kIntroMovies[] = {"ci_us.usm", "ci_jp.usm"};

bool Exists(int32_t id) { return g_pActionManager != nullptr && g_pActionManager->GetById(id) != nullptr; }

bool SelectPauseBusy() {
    auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId));
    return select != nullptr && select->IsBusy();
}

void LoopWaitEngineEvent(vqd::engine_handle handle) {
    if (plat::os::Event* e = vqd::event_lookup(handle)) e->wait(plat::os::kInfinite);
}

// Opens a common popup of the menu layer with a message kind; the popup, or null.
CActionBase* OpenCommonPopup(int32_t type, int32_t kind) {
    CActionBase* popup = PushMenuAction(type, nullptr, 1);
    if (auto* common = dynamic_cast<CActionCommonPopup*>(popup)) common->Open(kind, 0, kPopupOpenFlags);
    return popup;
}

// Focus pause, after the action manager's frame. A pause that was refused is retried once it is allowed.
void StepFocusPause() {
    bool open = false;
    if (g_DeferredFocusPauseRequest != 0 && IsPauseOnFocusLossAllowed(0)) {
        g_FocusPauseRequest = 1;
        g_DeferredFocusPauseRequest = 0;
        open = true;
    } else if (g_FocusPauseRequest.load() != 0) {
        open = true;
    }
    if (open && g_FocusLossPopup == nullptr) {
        g_FocusPauseRequest = 0;
        if (SelectPauseBusy()) return;
        g_FocusLossPopup = OpenCommonPopup(kFocusPausePopupType, kPopupKindFocusPause);
        if (g_FocusLossPopup != nullptr) g_NoFocusPopupFlag = 0;
    }
    if (g_FocusLossPopup != nullptr && g_NoFocusPopupFlag != 0) g_FocusLossPopup = nullptr;
}

// A darts game that is not showing its score detail (no darts game: nothing to hide the pointer for).
bool DartsHidesCursor() {
    CActionBase* action = g_pActionManager != nullptr ? g_pActionManager->GetById(kMini04DartsActionId) : nullptr;
    const auto* darts = dynamic_cast<const CActionMini04Darts*>(action);
    return darts != nullptr && !darts->IsInScoreDetail();
}

// The oichokabu table lets the pointer be hidden unless it answers that its game may not pause (its turn
// is the player's); without the table nothing holds the pointer on screen.
bool OichokabuHidesCursor() {
    auto* table = dynamic_cast<CActionMinigame*>(GetActionById(kOichokabuActionId));
    return table == nullptr || table->CanPause();
}

// A choice window of the message player is open: the player may choose with the pointer.
bool MessageChoiceOpen() {
    const CCCC* messages = GetCCCC();
    return messages != nullptr && messages->m_choice != nullptr;
}

// Whether the cursor is to be shown this frame, from the pause mode m and the active input device.
void StepCursorVisibility() {
    const int32_t type = g_pMissionManager != nullptr ? g_pMissionManager->GetPauseType() : kNoPauseOpinion;
    const int32_t m = g_pActionManager != nullptr ? g_pActionManager->GetPauseMode(type) : kNoPauseOpinion;
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    const int32_t k = keyboard != nullptr ? keyboard->GetActiveDevice() : kInputDeviceKeyboardMouse;
    const bool mouse = k == kInputDeviceKeyboardMouse;
    const bool bit27 = IsMissionFlagBit27() != 0;
    uint32_t visible = g_CursorVisible.load(std::memory_order_relaxed);
    if (m != kNoPauseOpinion) {
        // A minigame's context override (2: none).
        const int32_t inputMode = keyboard != nullptr ? keyboard->m_contextOverride : kInputNoOverride;
        const bool hide = (ScreenFadeIsBlack() && ScreenFadeIsOpaque()) ||
                          (m == 0 && !MessageChoiceOpen() && !Exists(147) && !Exists(148)) || (m == 1 && !Exists(62)) ||
                          (bit27 && m != 2 && inputMode != 2 && m != 35 && !Exists(277) && OichokabuHidesCursor()) ||
                          m == 28 || !mouse || m == 11;
        visible = hide ? 0 : 1;
        if (mouse && (IsPopupOpen() || Exists(141) || SelectPauseBusy())) visible = 1;
    }
    if (bit27 && (m == 11 || m == 12 || m == 15 || m == 36) && mouse) visible = 1;
    if (Exists(62) && mouse) visible = 1;
    if (bit27 && (m == 20 || m == 23)) visible = 0;
    // Mode 24 hides the pointer in a darts game, except for the rule pictures' page viewer and the score detail.
    if (bit27 && m == 24 && !Exists(kTurnPageActionId) && DartsHidesCursor()) visible = 0;
    if (m != kNoPauseOpinion && m != g_LastPauseMode) {
        if (keyboard != nullptr) keyboard->SetContext(m);
        g_LastPauseMode = m;
    }
    g_CursorVisible.store(visible, std::memory_order_relaxed);
    // A shown cursor is a pointer: the mouse clips it only in full screen.
    if (InputMouse* mouse = g_pInputMouse.load()) mouse->m_pointerMode.store(static_cast<uint8_t>(visible));
}

// The popup shown when a pad is lost, and the grace frames after the last common popup.
void StepPadLostPopup() {
    InputDeviceStatus* pads = g_pInputDeviceStatus;
    if (pads == nullptr) return;
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    const uint8_t assigning = keyboard != nullptr ? keyboard->m_padAssignRunning : 0;
    const bool lost = pads->m_connectedDeviceCount < g_PreviousPadCount;
    if (g_PadLostPopup != nullptr && PopupIsFinished(g_PadLostPopup)) {
        g_PadLostPopup = nullptr;
        g_PadPopupShown = 0;
    }
    // A player whose pad was lost has had a new one assigned: two-player play goes on.
    if (g_PadRestorePending != 0 && g_PadLostPopup == nullptr && assigning == 0) {
        pads->m_twoPlayerMode = 1;
        g_PadRestorePending = 0;
    }
    const bool commonPopup = Exists(kCommonPopupId);
    if (!commonPopup) {
        if (g_PadGraceCountdown > 0) --g_PadGraceCountdown;
    } else {
        g_PadGraceCountdown =
            g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved() ? kPadGraceFramesHalved : kPadGraceFrames;
    }
    const bool playerLost = pads->m_playerLost[0] != 0 || pads->m_playerLost[1] != 0;
    const bool twoPlayer = pads->m_twoPlayerMode != 0;
    const bool needed = (twoPlayer && playerLost) || (!twoPlayer && pads->m_activePadLost != 0) || lost;
    if (needed && g_PadPopupShown == 0 && g_PadLostPopup == nullptr && !commonPopup && g_PadGraceCountdown == 0) {
        g_PadLostPopup = OpenCommonPopup(kPadLostPopupType, kPopupKindPadLost);
        if (g_PadLostPopup != nullptr) g_PadPopupShown = 1;
        // A key capture on the options page would wait for a button of the lost pad, and a value edit for its
        // stick: either is cancelled, and the page stays open. The page lives as long as the pause menu's root, so
        // with neither under way there is nothing to cancel (and no cancel cue to play in the middle of play).
        if (CPauseOption* page = g_PadLostPopup != nullptr ? g_pCurrentPauseOption : nullptr)
            if (page->IsCapturing() || page->m_editing != 0) page->CancelCapture();
    }
    if (g_PadLostPopup != nullptr && twoPlayer && g_PadPopupShown != 0 && assigning == 0) {
        const int32_t player = pads->m_playerLost[0] != 0 ? 0 : (pads->m_playerLost[1] != 0 ? 1 : -1);
        if (player < 0) return;
        pads->m_playerLost[player] = 0;
        pads->m_twoPlayerMode = 0;
        g_PadRestorePending = 1;
        if (keyboard != nullptr) {
            keyboard->m_playerPadState[player] = -1;
            keyboard->m_playerDeviceId[player] = -1;
            keyboard->BeginPadAssign(player);
        }
    }
}

// Ends the run the way the game's own quit does: the window is closed and the pump stopped.
void CloseWindowAndWait() {
    if (plat::window::Window w = GetMainWindowHandle()) {
        plat::window::post_message(w, plat::window::kWmClose, 0, 0);
        LoopWaitEngineEvent(g_WindowDestroyedEvent);
    }
}

}  // namespace

int32_t DispatchOneWindowMessage(uint32_t* endingMessage) {
    QueuedWindowMessage record{};
    if (!PopWindowMessage(&record)) return 0;
    if (record.message == plat::window::kWmQuit || g_GameQuitFlag != 0) {
        if (endingMessage != nullptr) *endingMessage = record.message;
        return 1;
    }
    if (WindowMessageHandler handler = FindWindowMessageHandler(record.message)) {
        intptr_t result = 0;
        handler(&result, reinterpret_cast<plat::window::Window>(record.window), record.message,
                static_cast<uintptr_t>(record.wparam), static_cast<intptr_t>(record.lparam));
    }
    return 0;
}

// What the common popups call when they close: the focus pause's popup ends the focus pause, and the quit
// question's yes quits to the desktop.
void OnFocusPopupClosed() {
    PauseForFocusLoss(0);
    // The frame forgets the closed popup, so the next focus loss opens a new one.
    g_NoFocusPopupFlag = 1;
}
void QuitFromPopup() {
    g_GameQuitFlag = 1;
    // The quit record goes into the ring the loop reads, so the loop ends at its next pass.
    Brix::post_quit_message();
}

void InstallPopupShellCalls() { g_PopupShellCalls = PopupShellCalls{&OnFocusPopupClosed, &QuitFromPopup}; }

void GameLoop() {
    InstallPopupShellCalls();
    uint32_t cookie = kHelpCookieUnset;
    plat::help::help_command(nullptr, nullptr, plat::help::kHelpInitialize, reinterpret_cast<uintptr_t>(&cookie));
    bool closeWindow = false;
    for (;;) {
        Brix::process_display_mode_request();
        uint32_t ending = 0;
        if (DispatchOneWindowMessage(&ending) != 0) {
            closeWindow = g_GameQuitFlag != 0;
            break;
        }
        if (FrameTick() < 0) {
            // A frame that ends the game leaves the same way as the game's own quit: returning here with
            // the window open would leave the pump thread running into the join at teardown.
            closeWindow = true;
            break;
        }
    }
    // After the user's close the window is already gone; after the game's own quit it is closed here.
    if (closeWindow) CloseWindowAndWait();
    StopMessagePump();
    if (g_pFileManager != nullptr) {
        g_pFileManager->CancelAll();
        g_pFileManager->WaitAll();
    }
    if (g_pActionManager != nullptr) {
        if (auto* firstLoad = dynamic_cast<CActionFirstLoad*>(g_pActionManager->GetById(kFirstLoadActionId)))
            CActionFirstLoad::FinishLoading(firstLoad);
    }
    SoundStopAll();
    RequestQuit();
    FrameTick();
    plat::help::help_command(nullptr, nullptr, plat::help::kHelpUninitialize, cookie);
}

void SetFrameTickObserver(FrameTickObserver observer) { s_frameTickObserver = observer; }

int32_t FrameTick() {
    if (s_frameTickObserver != nullptr) s_frameTickObserver(kFrameTickBegin);
    g_FrameStartTime = vqd::time_counter();
    if (g_pFont != nullptr) g_pFont->UpdatePages();
    g_TickStartTime = vqd::time_counter();
    ServiceSaveRequest();
    plat::store::run_callbacks();
    // Pads are not read while the store's gamepad text entry has them.
    vqd::pad_set_read_suspended(g_GamepadTextInputFlag != 0 ? 1 : 0);
    // The mouse, the devices' outputs and the mouse buttons are read only while the window is active and
    // not being moved or sized.
    if (IsAppActive() && g_SizeMoveCopy.load() == 0) {
        if (InputMouse* mouse = g_pInputMouse.load()) mouse->Update();
        vqd::input_system_update(0);
        vqd::mouse_update();
    }
    if (g_pInputDeviceManager != nullptr) g_pInputDeviceManager->PreUpdate();
    UpdatePadVibration();
    if (g_pMissionManager != nullptr) g_pMissionManager->Step();
    StageHumanPreloadMissionStep();

    int32_t result = 0;
    if (g_pActionManager != nullptr) result = static_cast<int32_t>(g_pActionManager->RunFrame());

    if (g_pInputDeviceManager != nullptr) g_pInputDeviceManager->PostUpdate();
    StepFocusPause();
    StepCursorVisibility();
    StepPadLostPopup();
    if (g_pInputDeviceStatus != nullptr) g_PreviousPadCount = g_pInputDeviceStatus->m_connectedDeviceCount;
    vqd::job_frame_end();

    g_FrameTimeUsec = vqd::time_ticks_to_usec(static_cast<uint64_t>(vqd::time_counter() - g_TickStartTime));
    ++g_FrameTickCount;
    RunSummaryFrameEnd();
    if (s_frameTickObserver != nullptr) s_frameTickObserver(kFrameTickEnd);
    return result;
}

void PauseForFocusLoss(uint8_t pause) {
    // The credits hold their scroll while the application is paused, also over the title.
    if (auto* roll = dynamic_cast<CActionStaffroll*>(GetActionById(kStaffrollActionId))) roll->SetPaused(pause != 0 ? 1 : 0);
    // The title's press-start prompt and its music are left running: the title neither pauses nor resumes.
    if (auto* title = dynamic_cast<CActionTitle*>(GetActionById(kTitleActionId))) {
        if (title->IsPressStartShowing() || title->IsMusicStarted()) return;
    }
    vqd::heap_push_category(kHeapCategorySoundId, 0);
    SoundSetSystemPause(pause != 0);
    vqd::heap_pop_category();
    vqd::heap_push_category(kHeapCategorySoundId, 0);
    SoundStreamSetPause(pause != 0, 0);
    vqd::heap_pop_category();
    // The boats of a boat chase and the arena result's gauge-roll sound pause and resume with the focus.
    if (auto* chase = dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame))) chase->PauseSounds(pause != 0);
    if (auto* result = dynamic_cast<CActionTougijyoResult*>(GetActionById(kTougijyoResultActionId))) result->PauseRollSound(pause != 0);
    // The voice player keeps its own pause: a resume only undoes the pause taken here.
    if (!SoundVoiceIsPaused() && pause == 1) {
        SoundVoiceSetPaused(true);
        g_SoundPauseMemo = 1;
    } else if (SoundVoiceIsPaused() && pause != 1 && g_SoundPauseMemo != 0) {
        SoundVoiceSetPaused(pause != 0);
        g_SoundPauseMemo = 0;
    }
    if (g_pMissionManager != nullptr && pause == 0 && g_pMissionManager->GetPauseType() != 1) {
        if (auto* bgm = dynamic_cast<CActionSoundBGMManager*>(
                g_pActionManager != nullptr ? g_pActionManager->GetById(kBgmManagerActionId) : nullptr)) {
            bgm->Resume();
            // The streams come back at the volumes the player's place gives them, at once.
            bgm->ApplyRangeVolumesNow();
        }
    }
}

bool IsPauseOnFocusLossAllowed(uint8_t record) {
    bool allowed = true;
    CMission* mission = GetCurrentMission();
    if (mission == nullptr || g_pActionManager == nullptr || g_LoopRunning.load() == 0) {
        allowed = false;
    } else {
        if (mission->m_kind < kFocusPauseMinMissionType) allowed = false;
        if (auto* movie = dynamic_cast<CActionMovie*>(g_pActionManager->GetById(kMovieActionId))) {
            for (const char* intro : kIntroMovies)
                if (movie->GetFileName() != nullptr && std::strstr(movie->GetFileName(), intro) != nullptr)
                    allowed = false;
        }
        for (int32_t id : kFocusPauseBlockers)
            if (Exists(id)) allowed = false;
        if (SelectPauseBusy() || IsPauseMenuOpen()) allowed = false;
        if (IsMissionFlagBit30() != 0) {
            // A battle: not while it is finishing, while the camera runs its special mode, or while a
            // heat action plays outside the mission types that allow it.
            if (Exists(kBattleFinishEffectId)) allowed = false;
            if (auto* camera = dynamic_cast<CActionCamera*>(GetActionById(kCameraActionId)))
                if (camera->IsNotInSpecialMode() == 0) allowed = false;
            if (IsHActActive() && (mission->m_kind < kHActPauseMissionFirst || mission->m_kind > kHActPauseMissionLast))
                allowed = false;
        }
        if (IsMissionFlagBit27() != 0 && g_pActionManager->m_gameMode == 12) allowed = false;
        if (!ScreenFadeIsClear()) allowed = false;
        if (auto* loading = dynamic_cast<CActionLoading*>(g_pActionManager->GetById(kLoadingScreenId)))
            if ((loading->GetLoadingFlags() & kLoadingBusyBit) != 0) allowed = false;
    }
    if (record != 0) g_DeferredFocusPauseRequest = allowed ? 0 : 1;
    return allowed;
}

int32_t ServiceSaveRequest() {
    g_SystemState.current = g_SystemState.pending;
    if (GetSystemRequestBits(0xFFFFFFFF) == 0) return -1;
    int32_t written = -1;
    if (GetSystemRequestBits(kSaveRequestKind0) != 0) {
        written = 0;
        if (g_pSaveData != nullptr) g_pSaveData->WriteSlot(0, 0);
        SetSystemRequestBits(kSaveRequestKind0, false);
    } else if (GetSystemRequestBits(kSaveRequestKind1) != 0) {
        written = 1;
        if (g_pSaveData != nullptr) g_pSaveData->WriteSlot(1, 0);
        SetSystemRequestBits(kSaveRequestKind1, false);
    }
    vqd::sleep(1);
    return written;
}

bool IsSaveIdle() { return true; }
// The one system status word (nothing on this platform writes it); the hard-disk check waits on 4.
bool IsSystemStatus5() { return GetStorageState() == 5; }
bool IsSystemStatus2() { return GetStorageState() == 2; }
bool IsSystemStatus4() { return GetStorageState() == 4; }

// The system pause of the sound layer: the state bits and the sound categories go together.
void EnterSoundSystemPause() {
    SetSystemStateBits(kSoundPauseStateBits, true);
    SoundSetSystemPause(true);
}
void LeaveSoundSystemPause() {
    SetSystemStateBits(kSoundPauseStateBits, false);
    SoundSetSystemPause(false);
}

void ResetFrameTickState() {
    g_LastPauseMode = kNoPauseOpinion;
    g_PadLostPopup = nullptr;
    g_PadPopupShown = 0;
    g_PadRestorePending = 0;
    g_PreviousPadCount = 0;
    g_PadGraceCountdown = kPadGraceStart;
    g_FrameStartTime = g_TickStartTime = 0;
    g_FrameTimeUsec = 0;
    RunSummaryResetFrames();
    g_FocusPauseRequest = 0;
    g_DeferredFocusPauseRequest = 0;
    g_FocusLossPopup = nullptr;
    g_NoFocusPopupFlag = 1;
    g_CursorVisible = 0;
    g_GameQuitFlag = 0;
    g_SoundPauseMemo = 0;
}
