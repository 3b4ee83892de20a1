// The game window and its message-pump thread: the window procedure that answers most messages at once
// and queues the state-changing ones into the window-message ring, the low-level keyboard hook, the ten
// handlers the game loop dispatches records to, and the Alt+Enter full-screen toggle.
#pragma once

#include <atomic>
#include <cstdint>

#include "port/app_active.h"
#include "platform/window/window.h"

constexpr uint32_t kCmdReloadGraphicsSettings = 40265;
constexpr uint32_t kCmdDebug40267 = 40267;
constexpr uint32_t kCmdDebug40268 = 40268;
constexpr uint32_t kCmdToggleRenderSwitch = 40269;
constexpr uint32_t kCmdPrintSsao = 40270;
constexpr intptr_t kAltEnterKey = 13;
constexpr float kUnfocusedMasterVolume = 0.0001f;
constexpr int32_t kMinimumClientWidth = 800;
constexpr int32_t kMinimumClientHeight = 600;
constexpr uint32_t kModifierWindowsKey = 0x8;
constexpr uint32_t kModifierShiftKey = 0x4;
constexpr uint32_t kSetWindowPosNotTopmostFlags = 0x4013;
constexpr uint32_t kSetWindowPosTopmostFlags = 0x4003;
constexpr int kWindowMessageHandlerCount = 10;

// ---- window-state flags
// g_AppActive and IsAppActive: port/app_active.h.
// Written on the pump thread, read by the handlers on the main thread.
extern std::atomic<uint32_t> g_WindowDestroying;
extern uint32_t g_InSizeMove;
extern std::atomic<uint8_t> g_SizeMoveCopy;
extern std::atomic<uint8_t> g_AltHeld;
extern std::atomic<uint8_t> g_RefocusPending;
extern std::atomic<uint32_t> g_AltEnterPending;
extern std::atomic<uint32_t> g_LastSizeWidth;
extern std::atomic<uint32_t> g_LastSizeHeight;
extern std::atomic<uint32_t> g_ModifierBits;
extern uint8_t g_RenderDebugSwitch;
// The sound layer's master volume factor (the sound core owns it) and the copy saved while the window is
// unfocused.
// Written by the window's thread on a focus change, read by the sound code on the main thread.
extern std::atomic<float> g_MasterVolumeFactor;
extern std::atomic<float> g_SavedMasterVolumeFactor;

using WindowMessageHandler = uint8_t (*)(intptr_t* result, plat::window::Window window, uint32_t message,
                                         uintptr_t wparam, intptr_t lparam);
struct WindowMessageHandlerEntry {
    uint32_t message;
    WindowMessageHandler handler;
};
extern const WindowMessageHandlerEntry WindowMessageHandlerTable[kWindowMessageHandlerCount];

// The first table entry for the message, or null (the record is then dropped).
WindowMessageHandler FindWindowMessageHandler(uint32_t message);

uint32_t MessagePumpThread(uint64_t argument);
// Raises the pump-stop flag and wakes the pump thread wherever it waits, so that it can be joined.
void StopMessagePump();
intptr_t MainWndProc(plat::window::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t LowLevelKeyboardHook(int code, uintptr_t wparam, intptr_t lparam);

uint8_t OnWindowSize(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);
uint8_t OnEnterSizeMove(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);
uint8_t OnExitSizeMove(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);
uint8_t OnFocusLost(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);
uint8_t OnFocusGained(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);
uint8_t OnSysCommand(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);
uint8_t OnCommand(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);
uint8_t OnDestroy(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);
uint8_t OnDeviceChange(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);
uint8_t OnFocusReturn(intptr_t*, plat::window::Window, uint32_t, uintptr_t, intptr_t);

int32_t ToggleFullscreen();
void RefreshWindowSizeAfterToggle(uint32_t flag);

// Back to the state at program start (flags, modifier bits, saved volume); for a new run in one process.
void ResetWindowState();
