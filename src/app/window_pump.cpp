#include "src/app/window_pump.h"

#include <atomic>
#include <condition_variable>
#include <initializer_list>
#include <mutex>

#include "engine/base/heap.h"
#include "engine/gs/device_create.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/release_queue.h"
#include "engine/system/debug_output.h"
#include "engine/gs/render_frame_event.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/system/event.h"
#include "engine/system/shell_hooks.h"
#include "platform/os/event.h"
#include "platform/window/input.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/app/game_loop.h"
#include "src/app/message_ring.h"
#include "src/app/startup.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_pause.h"
#include "src/action/action_title.h"
#include "src/save_data/system_data.h"
#include "src/scene/render_target_table.h"
#include "src/sound/movie_action.h"

using namespace plat::window;

std::atomic<uint32_t> g_WindowDestroying{0};
uint32_t g_InSizeMove = 0;
std::atomic<uint8_t> g_SizeMoveCopy{0};
std::atomic<uint8_t> g_AltHeld{0};
std::atomic<uint8_t> g_RefocusPending{0};
std::atomic<uint32_t> g_AltEnterPending{0};
std::atomic<uint32_t> g_LastSizeWidth{0};
std::atomic<uint32_t> g_LastSizeHeight{0};
std::atomic<uint32_t> g_ModifierBits{0};
uint8_t g_RenderDebugSwitch = 1;
std::atomic<float> g_SavedMasterVolumeFactor{1.0f};

namespace {

constexpr int32_t kHeapCategoryInstance = 2;
constexpr int32_t kHeapCategoryTemp = 12;

Hook s_keyboardHook = nullptr;

// Wakes a pump thread that has nothing left to retrieve (its window is gone) once the stop is raised.
std::mutex s_pumpWakeMutex;
std::condition_variable s_pumpWake;

uint32_t LowWord(uint64_t v) { return static_cast<uint32_t>(v & 0xFFFF); }
uint32_t HighWord(uint64_t v) { return static_cast<uint32_t>((v >> 16) & 0xFFFF); }

void Queue(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    QueueWindowMessage(message, reinterpret_cast<uint64_t>(window), wparam, static_cast<uint64_t>(lparam));
}

void SetEngineEvent(vqd::engine_handle handle) {
    if (plat::os::Event* e = vqd::event_lookup(handle)) e->set();
}

// The display's mode-change flag, written by exchange since the pump thread reads it.
std::atomic_ref<uint32_t> ModeChangeFlag() { return std::atomic_ref<uint32_t>(get_display_info().mode_update_flag); }

Brix::graphics_settings& Settings() { return Brix::graphics_settings::instance(); }

// The applied window mode: 0 exclusive full screen, 1 window, 2 borderless.
int32_t AppliedWindowMode() { return Settings().get_window_mode(false); }

bool GraphicsUp() { return vqd::g_gs_context != nullptr && vqd::g_gs_context->device_context != nullptr; }

void BackBufferToWindowSize() {
    if (!GraphicsUp()) return;
    g_WindowWidth = static_cast<int32_t>(vqd::g_gs_context->back_buffer_width);
    g_WindowHeight = static_cast<int32_t>(vqd::g_gs_context->back_buffer_height);
}

// The device's buffers are made on this thread, so they need a heap category that can hold them.
void ResizeBackBuffer(uint32_t width, uint32_t height) {
    if (!GraphicsUp()) return;
    vqd::heap_push_category(kHeapCategoryInstance, 0);
    vqd::gs_resize_back_buffers(width < 2 ? 1 : width, height < 2 ? 1 : height, 0);
    vqd::heap_pop_category();
}

void SetFullscreenState(bool on) {
    if (!GraphicsUp()) return;
    vqd::heap_push_category(kHeapCategoryInstance, 0);
    vqd::gs_set_fullscreen_state(on);
    vqd::heap_pop_category();
}

bool FocusLossPopupOpen() { return g_FocusLossPopup != nullptr; }

// Whether the swap chain holds exclusive full screen (no device: it does not).
bool SwapChainFullscreen() {
    if (!GraphicsUp()) return false;
    vqd::cgs_device* device = vqd::gs_device_of(vqd::g_gs_context);
    return device != nullptr && vqd::gs_device_is_fullscreen(device);
}

// Only a window that holds exclusive full screen stays topmost while it has no focus.
bool KeepsExclusiveFullscreen() { return AppliedWindowMode() == 0 && SwapChainFullscreen(); }

// Handlers that touch the swap chain first let the render thread finish its frame.
void WaitRenderFrameDone() {
    if (plat::os::Event* e = vqd::event_lookup(RenderFrameDoneEvent)) e->wait(plat::os::kInfinite);
}

// After each message: the cursor the frame asked for, while the cursor counts as inside the window.
void SetPumpCursor() {
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse == nullptr || !mouse->IsCursorUsable()) return;
    if (g_CursorVisible.load(std::memory_order_relaxed) == 0) {
        set_cursor(nullptr);
    } else {
        set_cursor(CSystemData::GetOption(g_pSystemData, kSystemOptionGameCursor) != 0 ? g_GameCursor : g_ArrowCursor);
    }
}

}  // namespace

const WindowMessageHandlerEntry WindowMessageHandlerTable[kWindowMessageHandlerCount] = {
    {kWmSize, OnWindowSize},         {kWmEnterSizeMove, OnEnterSizeMove}, {kWmExitSizeMove, OnExitSizeMove},
    {kWmKillFocus, OnFocusLost},     {kWmSetFocus, OnFocusGained},        {kWmSysCommand, OnSysCommand},
    {kWmCommand, OnCommand},         {kWmDestroy, OnDestroy},             {kWmDeviceChange, OnDeviceChange},
    {kWmNull, OnFocusReturn},
};

WindowMessageHandler FindWindowMessageHandler(uint32_t message) {
    for (const WindowMessageHandlerEntry& e : WindowMessageHandlerTable)
        if (e.message == message) return e.handler;
    return nullptr;
}

void StopMessagePump() {
    {
        std::lock_guard<std::mutex> guard(s_pumpWakeMutex);
        g_PumpStop.exchange(1);
    }
    s_pumpWake.notify_all();
    // A thread blocked in its retrieval needs one more message to see the flag.
    if (Window w = g_MainWindow.load()) post_message(w, kWmNull, 0, 0);
}

uint32_t MessagePumpThread(uint64_t) {
    Window window = create_window(kWsExTopmost, kMainWindowClass, kWindowTitle, kWsOverlappedWindow, kCwUseDefault,
                                  kCwUseDefault, g_WindowWidth, g_WindowHeight, nullptr, nullptr, g_AppInstance,
                                  nullptr);
    g_MainWindow.store(window);
    MainWindowHandle = window;  // the engine's copy, read after the window-created event
    SetEngineEvent(g_WindowCreatedEvent);
    s_keyboardHook = set_hook(kWhKeyboardLl, LowLevelKeyboardHook, g_AppInstance, 0);

    // Without a window there is nothing to pump: start-up skips to its end and stops this thread.
    bool retrieving = window != nullptr;
    while (g_PumpStop.load() == 0) {
        if (!retrieving) {
            // The window is gone (or the window system shut down): a retrieval would fail at once, so wait for
            // the stop instead of spinning.
            std::unique_lock<std::mutex> lock(s_pumpWakeMutex);
            s_pumpWake.wait(lock, [] { return g_PumpStop.load() != 0; });
            break;
        }
        Msg msg;
        const int got = get_message(&msg, window, 0, 0);
        if (got <= 0) {
            retrieving = false;
            continue;
        }
        translate_message(&msg);
        dispatch_message(&msg);
        SetPumpCursor();
    }

    ClearWindowMessages();
    if (s_keyboardHook != nullptr) unhook(s_keyboardHook);
    s_keyboardHook = nullptr;
    return 0;
}

intptr_t MainWndProc(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
    case kWmDestroy:
        g_WindowDestroying = 1;
        Queue(window, message, wparam, lparam);
        post_quit_message(0);
        SetEngineEvent(g_WindowDestroyedEvent);
        return 0;
    case kWmSize:
        g_LastSizeWidth = LowWord(static_cast<uint64_t>(lparam));
        g_LastSizeHeight = HighWord(static_cast<uint64_t>(lparam));
        if (wparam == kSizeMaximized || (wparam == kSizeRestored && g_InSizeMove == 0))
            Queue(window, message, wparam, lparam);
        return 0;
    case kWmSetFocus:
        g_MasterVolumeFactor = g_SavedMasterVolumeFactor.load();
        g_AltHeld.exchange(0);
        if (g_RefocusPending.exchange(0) != 0) {
            Queue(window, kWmNull, wparam, lparam);
            set_active_window(window);
            vqd::input_set_keyboard_pad(1);
            g_AppActive = 1;
            return 0;
        }
        Queue(window, message, wparam, lparam);
        return 0;
    case kWmKillFocus:
        g_SavedMasterVolumeFactor = g_MasterVolumeFactor.load();
        g_MasterVolumeFactor = kUnfocusedMasterVolume;
        if (AppliedWindowMode() == 0 && g_LoopRunning.load() != 0 && g_AltHeld.load() == 0) {
            g_AltHeld.exchange(0);
            g_RefocusPending.exchange(1);
            set_foreground_window(window);
            return 0;
        }
        clip_cursor(nullptr);
        g_AppActive = 0;
        // Whether the loss may pause the game is decided when the record is taken (OnFocusLost).
        if (g_WindowDestroying == 0) Queue(window, message, wparam, lparam);
        return 0;
    case kWmActivateApp:
        g_AppActive = static_cast<uint32_t>(wparam);
        vqd::input_set_keyboard_pad(wparam != 0 ? 1 : 0);
        return 0;
    case kWmGetMinMaxInfo: {
        auto* info = reinterpret_cast<MinMaxInfo*>(lparam);
        if (info == nullptr) return 0;
        Rect r{0, 0, kMinimumClientWidth, kMinimumClientHeight};
        adjust_window_rect_ex(&r, static_cast<uint32_t>(get_window_long(window, kGwlStyle)), false,
                              static_cast<uint32_t>(get_window_long(window, kGwlExStyle)));
        info->min_track_size = Point{r.right - r.left, r.bottom - r.top};
        info->max_track_size = Point{0x7FFFFFFF, 0x7FFFFFFF};
        return 0;
    }
    case kWmInputLangChange:
        if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetLayout(static_cast<uintptr_t>(lparam));
        g_LanguageWord.store(static_cast<uint16_t>(HighWord(static_cast<uint64_t>(lparam))));
        return 1;
    case kWmChar:
        if (InputKeyboard* keyboard = g_pInputKeyboard.load())
            keyboard->m_lastCharacter.store(static_cast<uint16_t>(wparam & 0xFFFF));
        return 1;
    case kWmSysKeyDown:
        g_AltHeld.exchange(1);
        return default_window_proc(window, message, wparam, lparam);
    case kWmSysKeyUp:
        g_AltHeld.exchange(0);
        return default_window_proc(window, message, wparam, lparam);
    case kWmCommand:
        switch (LowWord(wparam)) {
        case kCmdReloadGraphicsSettings:
            Queue(window, message, wparam, lparam);
            break;
        case kCmdToggleRenderSwitch:
            g_RenderDebugSwitch = g_RenderDebugSwitch != 0 ? 0 : 1;
            Brix::set_render_switch(g_RenderDebugSwitch);
            vqd::debug_print("DBG_SSAO");
            break;
        case kCmdPrintSsao:
            vqd::debug_print("DBG_SSAO");
            break;
        default:
            break;
        }
        return 0;
    case kWmSysCommand:
        if ((wparam & 0xFFF0) == kScKeyMenu && lparam == kAltEnterKey) {
            // One record per press sequence: later presses wait until the first has been handled. The
            // movie's pause is decided when the record is taken (OnSysCommand).
            if (g_AltEnterPending.exchange(1) != 0) return 0;
            Queue(window, kWmSysCommand, wparam, kAltEnterKey);
            return 0;
        }
        if ((wparam & 0xFFF0) == kScScreenSave) return 0;
        return default_window_proc(window, message, wparam, lparam);
    case kWmSizing:
        return 1;
    case kWmDeviceChange:
        vqd::pad_on_device_change(wparam, lparam);
        return 1;
    case kWmEnterSizeMove:
        g_InSizeMove = 1;
        g_SizeMoveCopy.exchange(1);
        Queue(window, message, wparam, lparam);
        return 0;
    case kWmExitSizeMove:
        g_InSizeMove = 0;
        g_SizeMoveCopy.exchange(0);
        Queue(window, message, wparam, lparam);
        return 0;
    default:
        return default_window_proc(window, message, wparam, lparam);
    }
}

intptr_t LowLevelKeyboardHook(int code, uintptr_t wparam, intptr_t lparam) {
    if (code == kHcAction && lparam != 0) {
        const auto* data = reinterpret_cast<const KeyboardHookData*>(lparam);
        const uint32_t vk = data->vk_code;
        if (wparam == kWmKeyDown) {
            if (vk == kVkLWin || vk == kVkRWin) g_ModifierBits.fetch_or(kModifierWindowsKey);
            if (vk == kVkLShift || vk == kVkRShift) g_ModifierBits.fetch_or(kModifierShiftKey);
            const uint32_t both = kModifierWindowsKey | kModifierShiftKey;
            // Windows+Shift+Left/Right would move the window to another monitor while the game runs.
            if ((vk == kVkLeft || vk == kVkRight) && IsAppActive() && (g_ModifierBits.load() & both) == both)
                return 1;
        } else if (wparam == kWmKeyUp) {
            if (vk == kVkLWin || vk == kVkRWin) g_ModifierBits.fetch_and(~kModifierWindowsKey);
            if (vk == kVkLShift || vk == kVkRShift) g_ModifierBits.fetch_and(~kModifierShiftKey);
        }
    }
    return call_next_hook(s_keyboardHook, code, wparam, lparam);
}

uint8_t OnWindowSize(intptr_t*, Window, uint32_t, uintptr_t wparam, intptr_t lparam) {
    if (wparam != kSizeRestored && wparam != kSizeMaximized) return 1;
    const uint32_t width = LowWord(static_cast<uint64_t>(lparam)), height = HighWord(static_cast<uint64_t>(lparam));
    WaitRenderFrameDone();
    ResizeBackBuffer(width, height);
    Brix::record_display_size(width < 2 ? 1 : width, height < 2 ? 1 : height);
    if (g_GameReady != 0 && ModeChangeFlag().load() == 0) {
        RenderTargetsResize(&g_RenderTargetTable, 0);
        BackBufferToWindowSize();
    }
    return 1;
}

uint8_t OnEnterSizeMove(intptr_t*, Window, uint32_t, uintptr_t, intptr_t) {
    g_SizeMoveCopy.exchange(1);
    return 1;
}

uint8_t OnExitSizeMove(intptr_t*, Window window, uint32_t, uintptr_t, intptr_t) {
    g_SizeMoveCopy.exchange(0);
    if (!GraphicsUp()) return 1;
    // The pump thread may be writing a newer size: work with one reading of it.
    const uint32_t width = g_LastSizeWidth.load(), height = g_LastSizeHeight.load();
    if (vqd::g_gs_context->back_buffer_width == width && vqd::g_gs_context->back_buffer_height == height) return 1;
    WaitRenderFrameDone();
    ResizeBackBuffer(width, height);
    // A size-move that ended on a minimised window leaves a pending size of 0, which the screen-size
    // constants cannot divide by: like the back buffer they take 1 there.
    Brix::record_display_size(width < 2 ? 1 : width, height < 2 ? 1 : height);
    if (window == GetMainWindowHandle() && g_LoopRunning.load() != 0 && AppliedWindowMode() == 1) {
        Settings().set_window_width(static_cast<int32_t>(width), false);
        Settings().set_window_height(static_cast<int32_t>(height), false);
        Settings().save_version();
    }
    if (g_GameReady != 0) RenderTargetsResize(&g_RenderTargetTable, 0);
    BackBufferToWindowSize();
    return 1;
}

uint8_t OnFocusLost(intptr_t*, Window window, uint32_t, uintptr_t, intptr_t) {
    if (g_WindowDestroying != 0) return 1;
    // Decided here on the main thread, where the action tree and the mission may be read; a refusal is
    // recorded so that the pause opens once it is allowed.
    g_FocusPauseRequest = (IsPauseOnFocusLossAllowed(1) && !FocusLossPopupOpen()) ? 1 : 0;
    PauseForFocusLoss(1);
    if (g_GameReady != 0 && AppliedWindowMode() == 0 && GraphicsUp()) {
        WaitRenderFrameDone();
        SetFullscreenState(false);
        show_window_async(window, kSwMinimize);
    }
    if (!KeepsExclusiveFullscreen()) set_window_pos(window, kHwndNoTopmost, 0, 0, 0, 0, kSetWindowPosNotTopmostFlags);
    return 1;
}

uint8_t OnFocusGained(intptr_t*, Window window, uint32_t, uintptr_t, intptr_t) {
    g_AppActive = 1;
    g_DeferredFocusPauseRequest = 0;
    if (!FocusLossPopupOpen()) {
        bool blocked = false;
        if (g_pActionManager != nullptr)
            for (int32_t id : {256, 244, 245, 246, 247})
                if (g_pActionManager->GetById(id) != nullptr) blocked = true;
        if (!blocked) PauseForFocusLoss(0);
        // A focus-pause popup that is closing lets the game go on at once.
        if (auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(kCommonPopupId)))
            if (popup->m_state == 12 || popup->m_state == 13) PauseForFocusLoss(0);
    }
    if (g_GameReady != 0 && g_LoopRunning.load() != 0 && AppliedWindowMode() == 0) {
        Settings().apply_display_mode();
        ModeChangeFlag().exchange(0);
    }
    if (!KeepsExclusiveFullscreen()) set_window_pos(window, kHwndTopmost, 0, 0, 0, 0, kSetWindowPosTopmostFlags);
    return 1;
}

uint8_t OnSysCommand(intptr_t*, Window window, uint32_t, uintptr_t wparam, intptr_t lparam) {
    const uint32_t command = static_cast<uint32_t>(wparam & 0xFFF0);
    if (command == kScMaximize) {
        show_window(window, kSwMaximize);
    } else if (command == kScRestore) {
        show_window(window, kSwRestore);
    } else if (command == kScKeyMenu && lparam == kAltEnterKey) {
        // A playing movie stops while the mode changes, and the focus pause follows it.
        auto* movie = dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId));
        if (movie != nullptr && movie->GetState() == kMovieStatePlaying && IsPauseOnFocusLossAllowed(0)) {
            movie->SetPaused(true);
            if (!FocusLossPopupOpen()) g_DeferredFocusPauseRequest = 1;
        }
        Brix::display_info& info = get_display_info();
        if (info.remote_desktop == 0 && g_GameReady != 0 && g_LoopRunning.load() != 0 && ModeChangeFlag().load() == 0)
            ToggleFullscreen();
        // Cleared in every case: in a remote-desktop session nothing toggles, and a pending flag left set
        // would swallow every later Alt+Enter.
        g_AltEnterPending.exchange(0);
        ModeChangeFlag().exchange(0);
    }
    return 1;
}

uint8_t OnCommand(intptr_t*, Window, uint32_t, uintptr_t wparam, intptr_t) {
    if (LowWord(wparam) != kCmdReloadGraphicsSettings) return 1;
    if (g_GameReady != 0 && ModeChangeFlag().load() == 0) {
        Settings().load_startup();
        ModeChangeFlag().exchange(0);
        BackBufferToWindowSize();
    }
    return 1;
}

uint8_t OnDestroy(intptr_t*, Window window, uint32_t, uintptr_t, intptr_t) {
    if (g_GameQuitFlag == 0) {
        vqd::heap_push_category(kHeapCategoryTemp, 0);
        Queue(window, kWmQuit, 0, 0);
        vqd::heap_pop_category();
    }
    return 1;
}

uint8_t OnDeviceChange(intptr_t*, Window, uint32_t, uintptr_t wparam, intptr_t lparam) {
    vqd::pad_on_device_change(wparam, lparam);
    return 1;
}

uint8_t OnFocusReturn(intptr_t*, Window, uint32_t, uintptr_t, intptr_t) {
    WaitRenderFrameDone();
    SetFullscreenState(true);
    return 1;
}

int32_t ToggleFullscreen() {
    WaitRenderFrameDone();
    vqd::heap_push_category(kHeapCategoryTemp, 0);
    ModeChangeFlag().exchange(1);
    vqd::gs_toggle_fullscreen(static_cast<uint32_t>(Settings().get_output_id(false)));
    const Brix::display_mode& mode = get_display_info().current_mode();
    Brix::record_display_size(mode.width, mode.height);
    const int32_t result = Settings().apply(true);
    RefreshWindowSizeAfterToggle(1);
    ModeChangeFlag().exchange(0);
    vqd::heap_pop_category();
    return result;
}

void RefreshWindowSizeAfterToggle(uint32_t) {
    Settings().capture_current_mode();
    Settings().save_version();
    const Brix::display_mode& mode = get_display_info().current_mode();
    g_WindowWidth = mode.width > 800 ? static_cast<int32_t>(mode.width) : 800;
    g_WindowHeight = mode.height > 600 ? static_cast<int32_t>(mode.height) : 600;
    // An open pause menu shows the new mode on its options page.
    if (CActionPauseRoot* root = GetPauseRoot()) root->ForwardDisplayModeChanged();
    // So does the title's options page.
    if (auto* title = dynamic_cast<CActionTitle*>(GetActionById(kTitleActionId))) title->ForwardRefreshDisplayModes();
}

void ResetWindowState() {
    g_AppActive = 0;
    g_WindowDestroying = 0;
    g_InSizeMove = 0;
    g_SizeMoveCopy.store(0);
    g_AltHeld.store(0);
    g_RefocusPending.store(0);
    g_AltEnterPending.store(0);
    g_LastSizeWidth = 0;
    g_LastSizeHeight = 0;
    g_ModifierBits.store(0);
    g_RenderDebugSwitch = 1;
    g_MasterVolumeFactor = 1.0f;
    g_SavedMasterVolumeFactor = 1.0f;
}
