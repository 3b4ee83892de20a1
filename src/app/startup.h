// The program's start-up and shutdown: the entry (`WinMain`), the requirement and device probes, the
// application and game initialisation and teardown in their fixed order, the graphics-device step, the
// boot logo shown while the first data loads, and the application globals they set.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/system/handle.h"
#include "platform/window/window.h"
#include "src/main/boot_logo.h"

constexpr int32_t kDefaultWindowWidth = 1920;
constexpr int32_t kDefaultWindowHeight = 1080;
constexpr uint32_t kEngineStartScratch = 0x400000;
constexpr uint32_t kPumpThreadStack = 0x80000;
constexpr uint32_t kGraphicsStartFlags = 0x8003;
constexpr uint64_t kDeviceMemoryBlockSize = 0x20000000;
constexpr uint32_t kCollisionWorkBlockSize = 0x44000;
constexpr uint32_t kHeapBlockExtra = 10240;
constexpr uintptr_t kGameCursorResource = 120;
constexpr uintptr_t kAppIconResource = 106;
constexpr uintptr_t kAcceleratorResource = 40266;
constexpr uint32_t kMainClassStyle = 0x100B;
constexpr uint32_t kSubClassStyle = 0x120B;
constexpr const char* kMainWindowClass = "ZELK4_APPLICATION_CLASS";
constexpr const char* kSubWindowClass = "ZELK4_APPLICATION_CLASS_SUB";
constexpr const char* kWindowTitle = "Varnel 4";
constexpr const char* kInstanceMutexName = "zelk4_x64.exe";
constexpr const char* kDupliMutexName = "vosk_hogehoge_dupli.exe";
constexpr const char* kAnotherInstanceText = "Another instance of Varnel 4 is already running.";
constexpr const char* kDirect3DErrorText =
    "Application failed to initialize Direct3D. This might be due to the fact that the available displays on the "
    "system are unsupported or other minimum system requirements have not been met.";
constexpr const char* kDirect3DErrorCaption = "Error initializing application...";
constexpr const char* kCaptureFolder = "./CaptureScreen";
constexpr const char* kKeyDefinitionFile = "bin/keydef.ini";
// The folder-name list handed to the input layer: "Orvo", "Varnel4" and eight empty entries.
constexpr int32_t kInputFolderNameCount = 10;

// ---- application globals (main thread unless said otherwise)
extern plat::window::Instance g_AppInstance;
// Written by the pump thread before it signals the window-created event.
extern std::atomic<plat::window::Window> g_MainWindow;
extern int32_t g_WindowWidth;
extern int32_t g_WindowHeight;
extern int32_t g_TargetAspectWidth;
extern int32_t g_TargetAspectHeight;
extern int32_t g_RenderMode;
extern plat::window::Cursor g_GameCursor;
extern plat::window::Cursor g_ArrowCursor;
extern vqd::engine_handle g_WindowCreatedEvent;
extern vqd::engine_handle g_WindowDestroyedEvent;
extern vqd::engine_handle g_PumpThread;
extern uint32_t g_GameReady;
extern std::atomic<uint32_t> g_LoopRunning;
extern std::atomic<uint32_t> g_PumpStop;
extern std::atomic<uint16_t> g_LanguageWord;
extern void* g_DeviceMemoryBlock;
extern void* g_CollisionWorkBlock;

plat::window::Window GetMainWindowHandle();
// The engine side's way to post window records (the quit record among them) into the main window's ring.
void InstallWindowMessagePoster();
plat::window::Instance GetAppInstanceHandle();

// ---- command line
// Render mode chosen by "-neo_mode" (1), "-4k_mode" (2), "-8k_mode" (3), "-16k_mode" (4), each found by a
// plain case-sensitive substring search, a later match in that order overriding an earlier one; 0 otherwise.
int32_t RenderModeFromCommandLine(const char* commandLine);
bool IsDupliRequested(const char* commandLine);

// ---- game language from the store's language name: "japanese" 0, "tchinese" 1, "koreana" 2, other 3.
int32_t GameLanguageFromStoreName(const char* name);

// ---- the run
int WinMain(plat::window::Instance instance, plat::window::Instance previousInstance, const char* commandLine,
            int showCommand);
bool ProbeDirect3D11();
int32_t AppInit();
int32_t CreateGraphicsDevice();
// Lets the render backend's screen rectangle and unit mapping read the shell's letterbox and render scale
// (run by CreateGraphicsDevice once the backend has started).
void InstallRenderScreenHooks();
int32_t GameInit();
void GameTeardown();
void AppTeardown();

// ---- the boot logo
constexpr uint32_t kBootLogoBytes = 32896;
constexpr uint32_t kBootLogoMinIntervalMs = 32;
struct BootLogoQuad {
    float left, top, right, bottom;
};
// The logo's rectangle for a display of width x height (each raised to 800 x 600 at least) with aspect
// `aspect` and the letterbox offsets (dx, dy).
BootLogoQuad BootLogoGeometry(float width, float height, float aspect, float dx, float dy);
// The logo's rectangle on the display in force: its size and aspect, and the letterbox bars beside or
// above and below the 16:9 picture.
BootLogoQuad BootLogoPlacement();
void BootLogoCreate();
int32_t BootLogoDraw(bool present);
void BootLogoDrawAndPresent();
void BootLogoRelease();
uint32_t BootLogoDrawCount();
