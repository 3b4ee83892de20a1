#include "src/app/game_loop.h"

#include "engine/system/event.h"
#include "engine/system/job.h"
#include "engine/system/time.h"
#include "platform/help/help.h"
#include "port/display_info_request.h"
#include "platform/os/event.h"
#include "platform/store/store.h"
#include "platform/window/control.h"
#include "platform/window/window.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/app/message_ring.h"
#include "src/app/startup.h"
#include "src/app/window_pump.h"
#include "src/main/system_state.h"
#include "src/mission/mission_flags.h"
#include "src/util/pad_vibration.h"

int64_t g_FrameStartTime = 0;
int64_t g_TickStartTime = 0;
uint32_t g_FrameTimeUsec = 0;
uint32_t g_FocusPauseRequest = 0;
uint32_t g_DeferredFocusPauseRequest = 0;
CActionBase* g_FocusLossPopup = nullptr;
uint32_t g_NoFocusPopupFlag = 1;
uint32_t g_CursorVisible = 0;
uint32_t g_GameQuitFlag = 0;
uint32_t g_SoundPauseMemo = 0;

namespace {

// A 32-bit status word nothing writes; the hard-disk check asks it.
uint32_t s_systemStatus = 0;

// Ids of the actions during which the focus pause must not open (shops, menus, popups and the like).
constexpr int32_t kFocusPauseBlockers[] = {77, 78, 80, 84, 85, 104, 105, 132, 133, 134, 135, 226, 243, 244, 245, 246, 247};
constexpr int32_t kFocusPauseMinMissionType = 200;
constexpr int32_t kBattleFinishEffectId = 118;
constexpr int32_t kLoadingScreenId = 65;

bool Exists(int32_t id) { return g_pActionManager != nullptr && g_pActionManager->GetById(id) != nullptr; }

void WaitEngineEvent(vqd::engine_handle handle) {
    if (plat::os::Event* e = vqd::event_lookup(handle)) e->wait(plat::os::kInfinite);
}

// Focus pause, after the action manager's frame. A pause that was refused is retried once it is allowed.
void StepFocusPause() {
    if (g_DeferredFocusPauseRequest != 0 && IsPauseOnFocusLossAllowed(0)) {
        g_FocusPauseRequest = 1;
        g_DeferredFocusPauseRequest = 0;
    }
    if (g_FocusPauseRequest != 0 && g_FocusLossPopup == nullptr) {
        // The focus-loss popup belongs to the menu layer's common popup; the request is consumed here.
        g_FocusPauseRequest = 0;
    }
    if (g_FocusLossPopup != nullptr && g_NoFocusPopupFlag != 0) g_FocusLossPopup = nullptr;
}

// Ends the run the way the game's own quit does: the window is closed and the pump stopped.
void CloseWindowAndWait() {
    if (plat::window::Window w = GetMainWindowHandle()) {
        plat::window::post_message(w, plat::window::kWmClose, 0, 0);
        WaitEngineEvent(g_WindowDestroyedEvent);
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

void GameLoop() {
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
            // A frame that ends the game leaves the same way as the game's own quit.
            closeWindow = true;
            break;
        }
    }
    // After the user's close the window is already gone; after the game's own quit it is closed here.
    if (closeWindow) CloseWindowAndWait();
    StopMessagePump();
    RequestQuit();
    FrameTick();
    plat::help::help_command(nullptr, nullptr, plat::help::kHelpUninitialize, cookie);
}

int32_t FrameTick() {
    g_FrameStartTime = vqd::time_counter();
    g_TickStartTime = vqd::time_counter();
    ServiceSaveRequest();
    plat::store::run_callbacks();
    UpdatePadVibration();

    int32_t result = 0;
    if (g_pActionManager != nullptr) result = static_cast<int32_t>(g_pActionManager->RunFrame());

    StepFocusPause();
    vqd::job_frame_end();

    // Headless runs count presented frames here, at the frame's end, until the render backend's present
    // reports them itself.
    plat::window::control().frame_presented();

    g_FrameTimeUsec = vqd::time_ticks_to_usec(static_cast<uint64_t>(vqd::time_counter() - g_TickStartTime));
    return result;
}

void PauseForFocusLoss(uint8_t pause) {
    // The voice player keeps its own pause: a resume only undoes the pause taken here.
    if (pause == 1) {
        g_SoundPauseMemo = 1;
    } else if (g_SoundPauseMemo != 0) {
        g_SoundPauseMemo = 0;
    }
}

bool IsPauseOnFocusLossAllowed(uint8_t record) {
    bool allowed = true;
    CMission* mission = GetCurrentMission();
    if (mission == nullptr || g_pActionManager == nullptr || g_LoopRunning.load() == 0) {
        allowed = false;
    } else {
        if (mission->m_kind < kFocusPauseMinMissionType) allowed = false;
        for (int32_t id : kFocusPauseBlockers)
            if (Exists(id)) allowed = false;
        if (IsMissionFlagBit27() != 0 && g_pActionManager->m_gameMode == 12) allowed = false;
        if (Exists(kBattleFinishEffectId)) allowed = false;
        if (Exists(kLoadingScreenId)) allowed = false;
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
        SetSystemRequestBits(kSaveRequestKind0, false);
    } else if (GetSystemRequestBits(kSaveRequestKind1) != 0) {
        written = 1;
        SetSystemRequestBits(kSaveRequestKind1, false);
    }
    vqd::sleep(1);
    return written;
}

bool IsSaveIdle() { return true; }
bool IsSystemStatus5() { return s_systemStatus == 5; }
bool IsSystemStatus2() { return s_systemStatus == 2; }
bool IsSystemStatus4() { return s_systemStatus == 4; }

void EnterSoundSystemPause() { SetSystemStateBits(kSoundPauseStateBits, true); }
void LeaveSoundSystemPause() { SetSystemStateBits(kSoundPauseStateBits, false); }

void ResetFrameTickState() {
    g_FrameStartTime = g_TickStartTime = 0;
    g_FrameTimeUsec = 0;
    g_FocusPauseRequest = 0;
    g_DeferredFocusPauseRequest = 0;
    g_FocusLossPopup = nullptr;
    g_NoFocusPopupFlag = 1;
    g_CursorVisible = 0;
    g_GameQuitFlag = 0;
    g_SoundPauseMemo = 0;
}
