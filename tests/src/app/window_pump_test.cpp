#include <gtest/gtest.h>

#include <thread>
#include <cstring>

#include "engine/gs/display_manager.h"
#include "engine/system/engine_start.h"
#include "engine/system/event.h"
#include "engine/system/thread.h"
#include "engine/base/library_context.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/system/facade.h"
#include "engine/base/ini_document.h"
#include "platform/os/known_folder.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/temp_dir.h"
#include "platform/os/event.h"
#include "platform/window/control.h"
#include "src/sound/sound_system.h"
#include "platform/window/input.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/app/game_loop.h"
#include "src/app/message_ring.h"
#include "src/app/startup.h"
#include "src/app/window_pump.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/main/system_state.h"
#include "src/mission/mission_flags.h"
#include "src/scene/render_target_table.h"
#include "src/sound/movie_action.h"

using namespace plat::window;

namespace {

// The window procedure's own answers, on a window of this thread (no pump thread).
class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        control().reset();
        ClearWindowMessages();
        ResetWindowState();
        ResetFrameTickState();
        WindowClass cls;
        cls.proc = MainWndProc;
        cls.class_name = "window_proc_test";
        ASSERT_NE(register_class(cls), 0);
        window = create_window(0, "window_proc_test", "t", kWsOverlappedWindow, 0, 0, 1024, 768, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ClearWindowMessages();
        get_display_info().remote_desktop = 0;
    }
    void TearDown() override {
        get_display_info().remote_desktop = 0;
        ClearWindowMessages();
        ResetWindowState();
        ResetFrameTickState();  // the destroy handler's tests set the game's quit flag
        control().reset();
        g_SoundSystem = savedSound;
    }
    Window window = nullptr;
    // The focus messages pause and resume the sound; the next test finds the record as this one did.
    const SoundSystemRecord savedSound = g_SoundSystem;
};

TEST_F(WindowProcTest, AltEnterTwiceBeforeAPassQueuesOneRecord) {
    EXPECT_EQ(MainWndProc(window, kWmSysCommand, kScKeyMenu, kAltEnterKey), 0);
    EXPECT_EQ(MainWndProc(window, kWmSysCommand, kScKeyMenu, kAltEnterKey), 0);
    ASSERT_EQ(WindowMessageCount(), 1u);
    QueuedWindowMessage record{};
    ASSERT_TRUE(PopWindowMessage(&record));
    EXPECT_EQ(record.message, kWmSysCommand);
    EXPECT_EQ(record.lparam, 13u);
    // Once handled, the next press queues again.
    intptr_t slot = 0;
    OnSysCommand(&slot, window, kWmSysCommand, kScKeyMenu, kAltEnterKey);
    EXPECT_EQ(g_AltEnterPending.load(), 0u);
    MainWndProc(window, kWmSysCommand, kScKeyMenu, kAltEnterKey);
    EXPECT_EQ(WindowMessageCount(), 1u);
}

TEST_F(WindowProcTest, RemoteDesktopAltEnterDoesNotSwallowLaterPresses) {
    get_display_info().remote_desktop = 1;
    MainWndProc(window, kWmSysCommand, kScKeyMenu, kAltEnterKey);
    uint32_t ending = 0;
    EXPECT_EQ(DispatchOneWindowMessage(&ending), 0);
    EXPECT_EQ(g_AltEnterPending.load(), 0u);
    MainWndProc(window, kWmSysCommand, kScKeyMenu, kAltEnterKey);
    EXPECT_EQ(WindowMessageCount(), 1u);
}

TEST_F(WindowProcTest, MinimizedSizeChangesLastSizeButQueuesNothing) {
    MainWndProc(window, kWmSize, kSizeMinimized, (300 << 16) | 400);
    EXPECT_EQ(g_LastSizeWidth, 400u);
    EXPECT_EQ(g_LastSizeHeight, 300u);
    EXPECT_EQ(WindowMessageCount(), 0u);
    // A restore during a size-move waits for its end; a maximise is queued at once.
    g_InSizeMove = 1;
    MainWndProc(window, kWmSize, kSizeRestored, (300 << 16) | 400);
    EXPECT_EQ(WindowMessageCount(), 0u);
    MainWndProc(window, kWmSize, kSizeMaximized, (300 << 16) | 400);
    EXPECT_EQ(WindowMessageCount(), 1u);
}

// A size of 0 (a size-move or a size record ending on a minimised window) gives a back buffer of 1 and
// screen-size constants of 1, never a division by zero; a real size comes through unchanged.
TEST_F(WindowProcTest, ScreenSizeConstantsNeverDivideByAZeroSize) {
    const Brix::display_size_values savedSize = Brix::display_size;
    const float savedAspect = Brix::display_aspect;
    vqd::engine_start(0x400000);
    {
        zelk_test::ScopedGraphics graphics(false);  // on the engine's handle table
        struct Case {
            bool exitSizeMove;
            uint32_t width, height;
            float expectWidth, expectHeight;
        };
        const Case cases[] = {
            {true, 0, 0, 1, 1},       {true, 0, 500, 1, 500},     {true, 640, 360, 640, 360},
            {false, 0, 0, 1, 1},      {false, 700, 0, 700, 1},    {false, 800, 450, 800, 450},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.exitSizeMove << " " << c.width << "x" << c.height);
            intptr_t slot = 0;
            const intptr_t size = intptr_t((uintptr_t(c.height) << 16) | c.width);
            if (c.exitSizeMove) {
                // The pending size is what the window procedure recorded at the last WM_SIZE.
                OnEnterSizeMove(&slot, window, kWmEnterSizeMove, 0, 0);
                MainWndProc(window, kWmSize, kSizeMinimized, size);
                OnExitSizeMove(&slot, window, kWmExitSizeMove, 0, 0);
            } else {
                OnWindowSize(&slot, window, kWmSize, kSizeRestored, size);
            }
            EXPECT_EQ(Brix::display_size.width, c.expectWidth);
            EXPECT_EQ(Brix::display_size.height, c.expectHeight);
            EXPECT_EQ(Brix::display_size.inverse_width, 1.0f / c.expectWidth);
            EXPECT_EQ(Brix::display_size.inverse_height, 1.0f / c.expectHeight);
            EXPECT_EQ(Brix::display_aspect, c.expectWidth / c.expectHeight);
        }
    }
    ClearWindowMessages();
    vqd::engine_stop();
    Brix::display_size = savedSize;
    Brix::display_aspect = savedAspect;
}

// A size record resizes the render targets to the new display size once the game is ready and no
// display-mode change is under way; a minimised window resizes nothing.
TEST_F(WindowProcTest, SizeRecordsResizeTheRenderTargetsOnceTheGameIsReady) {
    struct Case {
        uint32_t ready, modeChange;
        uintptr_t kind;
        bool resized;
    };
    const Case cases[] = {
        {0, 0, kSizeRestored, false}, {1, 0, kSizeRestored, true}, {1, 0, kSizeMaximized, true},
        {1, 1, kSizeRestored, false}, {1, 0, kSizeMinimized, false},
    };
    const float scale = Brix::graphics_settings::instance().get_render_scale_factor(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ready << c.modeChange << c.kind);
        g_GameReady = c.ready;
        get_display_info().mode_update_flag = c.modeChange;
        g_RenderTargetTable = RenderTargetTable{};
        intptr_t slot = 0;
        OnWindowSize(&slot, window, kWmSize, c.kind, (900 << 16) | 1600);
        EXPECT_EQ(g_RenderTargetTable.resizes, c.resized ? 1u : 0u);
        if (c.resized) {
            EXPECT_EQ(g_RenderTargetTable.width, uint32_t(1600 * scale));
            EXPECT_EQ(g_RenderTargetTable.height, uint32_t(900 * scale));
        }
    }
    g_GameReady = 0;
    get_display_info().mode_update_flag = 0;
    g_RenderTargetTable = RenderTargetTable{};
}

// The end of a size-move, through the window procedure and the game loop's dispatch: nothing when the back
// buffer has the pending size already; otherwise the back buffer takes it, the settings file keeps it only
// for the main window in window mode 1 once start-up has placed the window, and the render targets follow
// it only once the game is ready.
TEST_F(WindowProcTest, TheEndOfASizeMoveKeepsTheSizeAndRebuildsTheTargetsOnlyWhenItShould) {
    struct Case {
        const char* what;
        bool sameSize, mainWindow, placed;
        int32_t windowMode;
        uint32_t ready;
        bool saved, rebuilt;
    };
    const Case cases[] = {
        {"everything", false, true, true, 1, 1, true, true},
        {"unchanged size", true, true, true, 1, 1, false, false},
        {"another window", false, false, true, 1, 1, false, true},
        {"not placed yet", false, true, false, 1, 1, false, true},
        {"full screen", false, true, true, 0, 1, false, true},
        {"borderless", false, true, true, 2, 1, false, true},
        {"game not ready", false, true, true, 1, 0, true, false},
    };
    const Brix::display_size_values savedSize = Brix::display_size;
    const float savedAspect = Brix::display_aspect;
    zelk_test::TempDir dir;
    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    const auto savedRecord = settings.applied;
    settings.close();
    settings.path_built = 0;
    plat::os::set_known_folder_root(dir.path());
    vqd::engine_start(0x400000);
    {
        zelk_test::ScopedGraphics graphics(false);
        settings.init();
        const std::string file = dir.path() + "/config/Orvo/Varnel4/graphics.ini";
        const auto fileValue = [&file](const char* key) {
            vqd::ini_document* doc = vqd::ini_document_create(file.c_str(), 0, nullptr);
            const int32_t v = doc != nullptr ? vqd::ini_get_int(doc, "GraphicSettings", key, -1) : -1;
            if (doc != nullptr) vqd::ini_document_release(doc);
            return v;
        };
        uint32_t width = 640;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const uint32_t before = vqd::g_gs_context->back_buffer_width;
            if (!c.sameSize) width += 16;
            const uint32_t w = c.sameSize ? before : width, h = c.sameSize ? vqd::g_gs_context->back_buffer_height : 480;
            const int32_t fileWidth = fileValue("window_width"), fileHeight = fileValue("window_height");
            g_MainWindow.store(c.mainWindow ? window : nullptr);
            g_LoopRunning.store(c.placed ? 1 : 0);
            settings.set_window_mode(c.windowMode, false);
            g_GameReady = c.ready;
            g_RenderTargetTable = RenderTargetTable{};
            MainWndProc(window, kWmEnterSizeMove, 0, 0);
            MainWndProc(window, kWmSize, kSizeRestored, intptr_t((uintptr_t(h) << 16) | w));
            MainWndProc(window, kWmExitSizeMove, 0, 0);
            uint32_t ending = 0;
            while (WindowMessageCount() != 0) DispatchOneWindowMessage(&ending);
            EXPECT_EQ(vqd::g_gs_context->back_buffer_width, w);
            EXPECT_EQ(vqd::g_gs_context->back_buffer_height, h);
            EXPECT_EQ(fileValue("window_width"), c.saved ? int32_t(w) : fileWidth);
            EXPECT_EQ(fileValue("window_height"), c.saved ? int32_t(h) : fileHeight);
            EXPECT_EQ(g_RenderTargetTable.resizes, c.rebuilt ? 1u : 0u);
        }
        settings.close();
    }
    ClearWindowMessages();
    vqd::engine_stop();
    g_MainWindow.store(nullptr);
    g_LoopRunning.store(0);
    g_GameReady = 0;
    g_RenderTargetTable = RenderTargetTable{};
    plat::os::set_known_folder_root("");
    settings.path_built = 0;
    settings.applied = savedRecord;
    Brix::display_size = savedSize;
    Brix::display_aspect = savedAspect;
}

// After the Alt+Enter toggle the mode now in force becomes the settings' display keys, saved in
// "graphics.ini" at once: a full-screen or borderless mode gives the resolution, a windowed one the window
// size, and the game's window size never drops below 800 x 600.
TEST_F(WindowProcTest, TheToggledModeIsWrittenToTheSettingsFile) {
    struct Case {
        const char* what;
        Brix::display_mode mode;
        int32_t resolution[2], window[2];
        int32_t gameWindow[2];
    };
    const Case cases[] = {
        {"full screen", {1600, 900, 59940, 1000, 0, 0, 0}, {1600, 900}, {-5, -6}, {1600, 900}},
        {"windowed", {640, 480, 60, 1, 1, 0, 0}, {-3, -4}, {640, 480}, {800, 600}},
        {"borderless", {1920, 1080, 60, 1, 2, 0, 0}, {1920, 1080}, {-5, -6}, {1920, 1080}},
    };
    zelk_test::TempDir dir;
    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    const auto savedRecord = settings.applied;
    const auto savedPending = settings.pending;
    const Brix::display_mode savedMode = get_display_info().current_mode();
    const int32_t savedWidth = g_WindowWidth, savedHeight = g_WindowHeight;
    settings.close();
    settings.path_built = 0;
    plat::os::set_known_folder_root(dir.path());
    settings.init();
    const std::string file = dir.path() + "/config/Orvo/Varnel4/graphics.ini";
    const auto fileValue = [&file](const char* key) {
        vqd::ini_document* doc = vqd::ini_document_create(file.c_str(), 0, nullptr);
        const int32_t v = doc != nullptr ? vqd::ini_get_int(doc, "GraphicSettings", key, -1) : -1;
        if (doc != nullptr) vqd::ini_document_release(doc);
        return v;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Marks in the keys the mode must leave alone.
        settings.applied[Brix::kResolutionX] = -3, settings.applied[Brix::kResolutionY] = -4;
        settings.applied[Brix::kWindowWidth] = -5, settings.applied[Brix::kWindowHeight] = -6;
        get_display_info().current_mode() = c.mode;
        RefreshWindowSizeAfterToggle(1);
        EXPECT_EQ(fileValue("window_mode"), int32_t(c.mode.kind));
        EXPECT_EQ(fileValue("refresh_rate_num"), int32_t(c.mode.refresh_numerator));
        EXPECT_EQ(fileValue("refresh_rate_denom"), int32_t(c.mode.refresh_denominator));
        EXPECT_EQ(fileValue("resolution_x"), c.resolution[0]);
        EXPECT_EQ(fileValue("resolution_y"), c.resolution[1]);
        EXPECT_EQ(fileValue("window_width"), c.window[0]);
        EXPECT_EQ(fileValue("window_height"), c.window[1]);
        EXPECT_EQ(std::memcmp(settings.pending.slots, settings.applied.slots, sizeof settings.applied.slots), 0)
            << "the options page starts from the new mode";
        EXPECT_EQ(g_WindowWidth, c.gameWindow[0]);
        EXPECT_EQ(g_WindowHeight, c.gameWindow[1]);
    }
    settings.close();
    plat::os::set_known_folder_root("");
    settings.path_built = 0;
    settings.applied = savedRecord;
    settings.pending = savedPending;
    get_display_info().current_mode() = savedMode;
    g_WindowWidth = savedWidth, g_WindowHeight = savedHeight;
}

// The window procedure runs on the pump thread while the handlers run on the main thread: what the one
// writes and the other reads (the destroying flag, the last size) is shared without a data race.
TEST_F(WindowProcTest, HandlersReadWhatTheWindowProcedureWritesWithoutARace) {
    Brix::graphics_settings::instance().set_window_mode(1, false);
    std::thread pump([this] {
        for (uint32_t i = 0; i < 500; ++i) {
            MainWndProc(window, kWmSize, kSizeMinimized, intptr_t(((i + 1) << 16) | (i + 2)));
            if (i == 250) MainWndProc(window, kWmDestroy, 0, 0);
        }
    });
    intptr_t slot = 0;
    for (int i = 0; i < 500; ++i) {
        OnFocusLost(&slot, window, kWmKillFocus, 0, 0);
        OnExitSizeMove(&slot, window, kWmExitSizeMove, 0, 0);
    }
    pump.join();
    EXPECT_EQ(g_WindowDestroying, 1u);
    EXPECT_EQ(g_LastSizeWidth, 501u);
    EXPECT_EQ(g_LastSizeHeight, 500u);
    ClearWindowMessages();
    ResetFrameTickState();
}

TEST_F(WindowProcTest, MinimumTrackingSizeIsAClientOf800By600) {
    MinMaxInfo info;
    MainWndProc(window, kWmGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
    Rect r{0, 0, 800, 600};
    adjust_window_rect_ex(&r, kWsOverlappedWindow, false, 0);
    EXPECT_EQ(info.min_track_size.x, r.right - r.left);
    EXPECT_EQ(info.min_track_size.y, r.bottom - r.top);
    EXPECT_GT(info.min_track_size.x, 800);
    EXPECT_EQ(info.max_track_size.x, 0x7FFFFFFF);
}

TEST_F(WindowProcTest, DestroyQueuesItsRecordAndTheHandlerQueuesQuitUnlessTheGameQuits) {
    MainWndProc(window, kWmDestroy, 0, 0);
    EXPECT_EQ(g_WindowDestroying, 1u);
    QueuedWindowMessage record{};
    ASSERT_TRUE(PopWindowMessage(&record));
    EXPECT_EQ(record.message, kWmDestroy);
    intptr_t slot = 0;
    OnDestroy(&slot, window, kWmDestroy, 0, 0);
    ASSERT_TRUE(PopWindowMessage(&record));
    EXPECT_EQ(record.message, kWmQuit);
    g_GameQuitFlag = 1;
    OnDestroy(&slot, window, kWmDestroy, 0, 0);
    EXPECT_TRUE(IsWindowMessageRingEmpty());
}

TEST_F(WindowProcTest, KillFocusLowersVolumeAndSetFocusRestoresIt) {
    Brix::graphics_settings::instance().set_window_mode(1, false);  // a window: losing focus pauses
    g_MasterVolumeFactor = 0.75f;
    MainWndProc(window, kWmKillFocus, 0, 0);
    EXPECT_FLOAT_EQ(g_MasterVolumeFactor, kUnfocusedMasterVolume);
    EXPECT_EQ(g_AppActive, 0u);
    EXPECT_EQ(WindowMessageCount(), 1u);
    MainWndProc(window, kWmSetFocus, 0, 0);
    EXPECT_FLOAT_EQ(g_MasterVolumeFactor, 0.75f);
    EXPECT_EQ(WindowMessageCount(), 2u);
}

// The window procedure only queues and flags: whether the focus pause or the movie's pause may open is
// decided on the main thread when the record is taken, since it reads the action tree and the mission.
TEST_F(WindowProcTest, PauseDecisionsWaitForTheMainThread) {
    Brix::graphics_settings::instance().set_window_mode(1, false);
    CMission mission;
    mission.m_kind = 200;
    CurrentMissionStandIn = &mission;
    g_pActionManager = new CActionManager();
    g_LoopRunning.store(1);
    ScreenFadeReset();
    auto* movie = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, nullptr));
    ASSERT_NE(movie, nullptr);
    movie->m_state = kMovieStatePlaying;

    MainWndProc(window, kWmKillFocus, 0, 0);
    EXPECT_EQ(g_FocusPauseRequest.load(), 0u);
    uint32_t ending = 0;
    EXPECT_EQ(DispatchOneWindowMessage(&ending), 0);
    EXPECT_EQ(g_FocusPauseRequest.load(), 1u);
    EXPECT_EQ(g_DeferredFocusPauseRequest.load(), 0u);

    MainWndProc(window, kWmSysCommand, kScKeyMenu, kAltEnterKey);
    EXPECT_FALSE(movie->m_paused);
    EXPECT_EQ(DispatchOneWindowMessage(&ending), 0);
    EXPECT_TRUE(movie->m_paused);
    EXPECT_EQ(g_DeferredFocusPauseRequest.load(), 1u);

    g_pActionManager->DestroyAll();
    delete g_pActionManager;
    g_pActionManager = nullptr;
    CurrentMissionStandIn = nullptr;
    g_LoopRunning.store(0);
    ResetFrameTickState();
}

// The window stays topmost only while it holds exclusive full screen: in window mode 0 with a swap chain
// that is not (or no longer) full screen, losing the focus lets other windows over it, and gaining it
// puts it on top again.
TEST_F(WindowProcTest, TopmostFollowsTheSwapChainsFullScreenState) {
    auto topmost = [this] { return (get_window_long(window, kGwlExStyle) & kWsExTopmost) != 0; };
    for (int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Brix::graphics_settings::instance().set_window_mode(mode, false);
        set_window_pos(window, kHwndTopmost, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize);
        ASSERT_TRUE(topmost());
        intptr_t slot = 0;
        OnFocusLost(&slot, window, kWmKillFocus, 0, 0);
        EXPECT_FALSE(topmost());
        OnFocusGained(&slot, window, kWmSetFocus, 0, 0);
        EXPECT_TRUE(topmost());
    }
    Brix::graphics_settings::instance().set_window_mode(1, false);
    ResetFrameTickState();
}

TEST_F(WindowProcTest, FocusLostInFullScreenTakesTheForegroundBackAndQueuesAFocusReturn) {
    Brix::graphics_settings::instance().set_window_mode(0, false);
    g_LoopRunning.store(1);
    // The window takes the foreground back at once; the focus it gets again queues the focus-return
    // record instead of a focus record, and no focus-loss record is queued.
    MainWndProc(window, kWmKillFocus, 0, 0);
    EXPECT_EQ(g_RefocusPending.load(), 0u);
    QueuedWindowMessage record{};
    ASSERT_TRUE(PopWindowMessage(&record));
    EXPECT_EQ(record.message, kWmNull);
    EXPECT_EQ(FindWindowMessageHandler(record.message), OnFocusReturn);
    EXPECT_TRUE(IsWindowMessageRingEmpty());
    EXPECT_EQ(get_foreground_window(), window);
    // With Alt held (Alt+Tab) the focus goes and its record is queued.
    g_AltHeld.store(1);
    MainWndProc(window, kWmKillFocus, 0, 0);
    ASSERT_TRUE(PopWindowMessage(&record));
    EXPECT_EQ(record.message, kWmKillFocus);
    g_LoopRunning.store(0);
    Brix::graphics_settings::instance().set_window_mode(1, false);
}

// What the window procedure hands the input layer: the active flag, the typed character, the keyboard
// layout and device changes (both directly and through a queued device-change record).
TEST_F(WindowProcTest, InputLayerHearsActivationCharactersLayoutsAndDevices) {
    zelk_test::TempDir temp;
    plat::os::set_known_folder_root(temp.path());
    const char* folders[kInputFolderNameCount] = {"Orvo", "Varnel4"};
    vqd::input_system_start(folders, vqd::kPadStateCount, nullptr, nullptr, 1);
    vqd::library_context* c = vqd::g_library_context;
    MainWndProc(window, kWmActivateApp, 0, 0);
    EXPECT_EQ(c->input_combined_flag, 0u);  // the keyboard pad follows the activation
    MainWndProc(window, kWmActivateApp, 1, 0);
    EXPECT_EQ(c->input_combined_flag, 1u);
    EXPECT_EQ(g_AppActive.load(), 1u);
    EXPECT_EQ(MainWndProc(window, kWmChar, 0x12345, 0), 1);
    EXPECT_EQ(g_pInputKeyboard.load()->m_lastCharacter, 0x2345);
    EXPECT_EQ(MainWndProc(window, kWmInputLangChange, 0, 0x04070407), 1);
    EXPECT_EQ(g_pInputKeyboard.load()->GetLayoutKind(), 2);  // German
    EXPECT_EQ(g_LanguageWord.load(), 0x0407);
    // A HID device arriving: the change waits for the next pad update.
    DeviceInterfaceBroadcast hid;
    hid.class_guid = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
    c->input_change_pending = 0;
    EXPECT_EQ(MainWndProc(window, kWmDeviceChange, 0x8000, reinterpret_cast<intptr_t>(&hid)), 1);
    EXPECT_EQ(c->input_change_pending, 1u);
    EXPECT_EQ(c->input_arrival, 1u);
    EXPECT_EQ(WindowMessageCount(), 0u);  // handled at once, never queued
    // A device-change record queued by another sender reaches the input layer through its handler.
    QueueWindowMessage(kWmDeviceChange, reinterpret_cast<uint64_t>(window), 0x8004, reinterpret_cast<uint64_t>(&hid));
    uint32_t ending = 0;
    EXPECT_EQ(DispatchOneWindowMessage(&ending), 0);
    EXPECT_EQ(c->input_arrival, 0u);
    c->input_change_pending = 0;
    vqd::input_system_stop();
    plat::os::set_known_folder_root("");
}

TEST_F(WindowProcTest, HandlerTableInItsOrder) {
    const uint32_t want[] = {5, 561, 562, 8, 7, 274, 273, 2, 537, 0};
    for (int i = 0; i < kWindowMessageHandlerCount; ++i) EXPECT_EQ(WindowMessageHandlerTable[i].message, want[i]);
    EXPECT_EQ(FindWindowMessageHandler(537), OnDeviceChange);
    EXPECT_EQ(FindWindowMessageHandler(100), nullptr);
}

KeyboardHookData Key(uint32_t vk) {
    KeyboardHookData d;
    d.vk_code = vk;
    return d;
}
intptr_t Hook(uintptr_t message, uint32_t vk) {
    KeyboardHookData d = Key(vk);
    return LowLevelKeyboardHook(kHcAction, message, reinterpret_cast<intptr_t>(&d));
}

TEST(KeyboardHook, WindowsShiftArrowIsSwallowedOnlyWhileActive) {
    ResetWindowState();
    g_AppActive = 1;
    Hook(kWmKeyDown, kVkLWin);
    Hook(kWmKeyDown, kVkLShift);
    EXPECT_EQ(g_ModifierBits.load(), kModifierWindowsKey | kModifierShiftKey);
    EXPECT_EQ(Hook(kWmKeyDown, kVkLeft), 1);
    EXPECT_EQ(Hook(kWmKeyDown, kVkRight), 1);
    EXPECT_EQ(Hook(kWmKeyDown, kVkUp), 0);
    g_AppActive = 0;
    EXPECT_EQ(Hook(kWmKeyDown, kVkLeft), 0);
    g_AppActive = 1;
    Hook(kWmKeyUp, kVkLShift);
    EXPECT_EQ(Hook(kWmKeyDown, kVkLeft), 0);
    EXPECT_EQ(g_ModifierBits.load(), kModifierWindowsKey);
    ResetWindowState();
}

// The real pump thread with its window, and the game loop on this thread.
class PumpAndLoop : public ::testing::Test {
protected:
    void SetUp() override {
        control().reset();
        control().set_headless_frames(0);
        ClearWindowMessages();
        ResetWindowState();
        ResetFrameTickState();
        ClearSystemState();
        g_SystemState.quitRequest = 0;
        vqd::engine_start(0x400000);
        WindowClass cls;
        cls.proc = MainWndProc;
        cls.class_name = kMainWindowClass;
        ASSERT_NE(register_class(cls), 0);
        g_PumpStop.store(0);
        g_MainWindow.store(nullptr);
        g_WindowCreatedEvent = vqd::event_create(0);
        g_WindowDestroyedEvent = vqd::event_create(0);
        g_PumpThread = vqd::thread_create(MessagePumpThread, 0, "message_pump_thread", vqd::kThreadAnyProcessor, 0,
                                          kPumpThreadStack);
        vqd::event_lookup(g_WindowCreatedEvent)->wait(plat::os::kInfinite);
        ASSERT_NE(GetMainWindowHandle(), nullptr);
        g_LoopRunning.store(1);
    }
    void TearDown() override {
        StopMessagePump();
        vqd::thread_join(g_PumpThread);
        vqd::event_destroy(g_WindowCreatedEvent);
        vqd::event_destroy(g_WindowDestroyedEvent);
        g_PumpThread = g_WindowCreatedEvent = g_WindowDestroyedEvent = 0;
        g_LoopRunning.store(0);
        g_MainWindow.store(nullptr);
        vqd::engine_stop();
        ClearWindowMessages();
        ResetFrameTickState();
        // The pump's stop and the window's destroy mark stay set once the loop has ended; a later run
        // (a whole program in a child among them) must start without them.
        g_PumpStop.store(0);
        ResetWindowState();
        g_SystemState.quitRequest = 0;
        control().reset();
        g_SoundSystem = savedSound;
    }
    // The loop's last pass stops every sound; the next test finds the record as this one did.
    const SoundSystemRecord savedSound = g_SoundSystem;
};

TEST_F(PumpAndLoop, OneRecordPerPassEachFollowedByAFrame) {
    ClearWindowMessages();
    QueueWindowMessage(100, 0, 0, 0);  // no handler: dropped, the frame still runs
    QueueWindowMessage(100, 0, 0, 0);
    QueueWindowMessage(kWmQuit, 0, 0, 0);
    const uint32_t before = g_FrameTickCount;
    GameLoop();
    // Two passes with a frame each, the quit pass without one, then the last frame after the quit.
    EXPECT_EQ(g_FrameTickCount - before, 3u);
    EXPECT_TRUE(IsQuitRequested());
    // A quit record with the game-quit flag clear leaves the window to its owner.
    EXPECT_EQ(g_WindowDestroying, 0u);
    EXPECT_EQ(g_PumpStop.load(), 1u);
}

TEST_F(PumpAndLoop, GameQuitClosesTheWindowAndWaitsForItsEnd) {
    g_GameQuitFlag = 1;
    QueueWindowMessage(kWmNull, 0, 0, 0);
    GameLoop();
    // The loop closed the window itself: its destruction was under way before the loop returned.
    EXPECT_EQ(g_WindowDestroying, 1u);
    EXPECT_TRUE(vqd::event_lookup(g_WindowDestroyedEvent)->is_set());
}

TEST_F(PumpAndLoop, UserCloseEndsTheLoopThroughTheQuitRecord) {
    control().close(GetMainWindowHandle());
    GameLoop();
    EXPECT_FALSE(is_window(GetMainWindowHandle()));
    EXPECT_EQ(g_GameQuitFlag, 0u);
    EXPECT_TRUE(IsQuitRequested());
}

}  // namespace
