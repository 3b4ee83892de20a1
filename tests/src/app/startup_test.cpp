#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/collision/sctd_block.h"
#include "engine/system/engine_start.h"
#include "platform/gpu/control.h"
#include "platform/os/instance_lock.h"
#include "platform/store/store.h"
#include "platform/sysreq/sysreq.h"
#include "platform/os/known_folder.h"
#include "platform/os/message_box.h"
#include "platform/window/control.h"
#include "port/display_info_request.h"
#include "src/app/app_information.h"
#include "src/app/game_loop.h"
#include "src/app/startup.h"
#include "src/app/window_pump.h"
#include "src/main/system_state.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_keyboard.h"
#include "src/input_device_manager.h"
#include "src/action/action_manager.h"
#include "src/app_info.h"
#include "src/app/telemetry.h"
#include "src/file/file_manager.h"
#include "src/mission/mission_manager.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"
#include "src/save_data/achievements.h"
#include "src/sound/sound_system.h"
#include "engine/gs/builtin_shader.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/render_context.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/http_listener.h"
#include "tests/support/temp_dir.h"

namespace {

struct ModeCase {
    const char* commandLine;
    int32_t want;
};
constexpr ModeCase kModeCases[] = {
    {"", 0},
    {"-neo_mode", 1},
    {"-4k_mode -neo_mode", 2},  // the order of the words does not matter
    {"-neo_mode -4k_mode", 2},
    {"-x-8k_modes", 3},  // a plain substring search
    {"-16k_mode -8k_mode", 4},
    {"-4K_MODE", 0},  // case-sensitive
};

TEST(StartupCommandLine, RenderModeByLastMatchingOption) {
    for (const ModeCase& c : kModeCases) EXPECT_EQ(RenderModeFromCommandLine(c.commandLine), c.want) << c.commandLine;
    EXPECT_EQ(RenderModeFromCommandLine(nullptr), 0);
}

TEST(StartupCommandLine, DupliIsASubstring) {
    EXPECT_TRUE(IsDupliRequested("game.exe -Dupli"));
    EXPECT_FALSE(IsDupliRequested("game.exe -dupli"));
}

struct LanguageCase {
    const char* name;
    int32_t want;
};
constexpr LanguageCase kLanguages[] = {
    {"japanese", 0}, {"tchinese", 1}, {"koreana", 2}, {"korean", 3}, {"english", 3}, {"Japanese", 3}, {"", 3},
};

TEST(StartupLanguage, StoreNameGivesGameLanguage) {
    for (const LanguageCase& c : kLanguages) EXPECT_EQ(GameLanguageFromStoreName(c.name), c.want) << c.name;
    EXPECT_EQ(GameLanguageFromStoreName(nullptr), 3);
}

TEST(BootLogo, SixteenByNineCornerAndSize) {
    const BootLogoQuad q = BootLogoGeometry(1280.0f, 720.0f, 1280.0f / 720.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(q.right, 0.925f * 1280.0f);
    EXPECT_FLOAT_EQ(q.bottom, 0.925f * 720.0f);
    EXPECT_FLOAT_EQ(q.bottom - q.top, 256.0f);
    EXPECT_NEAR(q.right - q.left, 256.0f, 1e-3f);  // square when the aspect is the screen's
}

// On the display in force the logo keeps to the 16:9 picture: on a 1280 x 1024 display the picture has
// bars of 152 pixels above and below, and the logo's corner sits at 92.5 % of the picture.
TEST(BootLogo, PlacedInThePictureOfTheDisplayInForce) {
    struct Case {
        uint32_t width, height;
        BootLogoQuad want;
    };
    const float s1024 = 256.0f * 1024.0f / 720.0f;
    const float s1080 = 256.0f * 1080.0f / 720.0f;
    const Case cases[] = {
        {1280, 1024, {1184.0f - s1024, 818.0f - s1024, 1184.0f, 818.0f}},
        // 2560 x 1080: pillars of 320 pixels; the corner at 92.5 % of the 1920-wide picture.
        {2560, 1080, {2096.0f - s1080, 999.0f - s1080, 2096.0f, 999.0f}},
        {1920, 1080, {1776.0f - s1080, 999.0f - s1080, 1776.0f, 999.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Brix::record_display_size(c.width, c.height);
        const BootLogoQuad q = BootLogoPlacement();
        EXPECT_NEAR(q.left, c.want.left, 0.01f);
        EXPECT_NEAR(q.top, c.want.top, 0.01f);
        EXPECT_NEAR(q.right, c.want.right, 0.01f);
        EXPECT_NEAR(q.bottom, c.want.bottom, 0.01f);
    }
    Brix::record_display_size(0, 0);
}

TEST(BootLogo, TallAndWideScreensKeepTheCornerInThePicture) {
    // 4:3: the picture is letterboxed, the bottom moves up by the aspect ratio plus the offset.
    const BootLogoQuad tall = BootLogoGeometry(1024.0f, 768.0f, 4.0f / 3.0f, 0.0f, 96.0f);
    EXPECT_FLOAT_EQ(tall.right, 0.925f * 1024.0f);
    EXPECT_NEAR(tall.bottom, 0.925f * 768.0f * (4.0f / 3.0f) / (16.0f / 9.0f) + 96.0f, 1e-3f);
    // 21:9: pillarboxed, the right edge moves in.
    const BootLogoQuad wide = BootLogoGeometry(2520.0f, 1080.0f, 2520.0f / 1080.0f, 210.0f, 0.0f);
    EXPECT_NEAR(wide.right, 0.925f * 2520.0f * (16.0f / 9.0f) / (2520.0f / 1080.0f) + 210.0f, 1e-2f);
    EXPECT_FLOAT_EQ(wide.bottom, 0.925f * 1080.0f);
    // Tiny displays count as 800 x 600.
    const BootLogoQuad tiny = BootLogoGeometry(320.0f, 200.0f, 4.0f / 3.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(tiny.right, 0.925f * 800.0f);
}

// Gives a child run a home of its own: the settings, data and document folders and everything the
// program derives from the home lie in `home`, never in the real user's.
void UseTemporaryHome(const std::string& home) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    plat::os::set_known_folder_root(home);
}

// Runs body in a forked child (the whole program's globals are its own there) with `home` as its home,
// and returns its exit code.
int RunInChild(const std::string& home, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        UseTemporaryHome(home);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerThreads = 1;  // the sanitizer's background thread may start during the run
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kSanitizerThreads = 1;
#else
constexpr int kSanitizerThreads = 0;
#endif
#else
constexpr int kSanitizerThreads = 0;
#endif

// No thread of the program is left: only the caller (and a sanitizer's own thread) remain.
bool NoThreadLeft(int before) {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n >= before && n <= before + kSanitizerThreads;
}

int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

class StartupRun : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("ZELK_HEADLESS_FRAMES");
        // The runs count their headless frames and presented frames from a fresh window system, as a
        // program does at its start.
        plat::window::control().reset();
        // Each test takes its instance lock in its own folder, so tests running side by side never meet.
        plat::os::set_known_folder_root(temp.path());
    }
    void TearDown() override { plat::os::set_known_folder_root(""); }
    zelk_test::TempDir temp;
};

TEST_F(StartupRun, WholeRunStopsCleanlyAfterTheHeadlessFrames) {
    const std::string folder = temp.path();
    const int code = RunInChild(temp.path(), [&] {
        if (chdir(folder.c_str()) != 0) return 101;
        plat::os::set_known_folder_root(folder);
        const int before = ThreadCount();  // a sanitizer may keep a thread of its own
        plat::window::control().set_headless_frames(12);
        g_SoundSystem = SoundSystemRecord{};
        // "-Dupli" keeps parallel test runs from meeting each other's instance lock.
        if (WinMain(nullptr, nullptr, "-Dupli -4k_mode", 1) != 0) return 102;
        if (plat::window::control().frames_presented() < 12) return 103;
        if (!NoThreadLeft(before)) return 104;
        if (g_RenderMode != 2) return 105;
        if (g_WindowDestroying != 1) return 106;
        // The game heap and its tracking table are gone; what the platform kept is still readable, and the
        // exit-time destructors of that state run without touching the released heap.
        if (vqd::heap_is_initialised() || vqd::g_heap_tracking_table.records != nullptr) return 107;
        if (plat::window::control().frames_presented() < 12) return 108;
        // The game's managers and the input objects are gone again; the sound system ran and was released.
        if (g_pActionManager != nullptr || g_pFileManager != nullptr || g_pMissionManager != nullptr ||
            g_pInputDeviceManager != nullptr || g_pInputKeyboard.load() != nullptr || g_pSteamAchievements != nullptr)
            return 109;
        if (!g_SoundSystem.released || g_SoundSystem.started || g_SoundSystem.shutdowns != 1) return 110;
        // The input settings were written below the two folder names and closed with their version.
        if (g_pInputBindingConfig != nullptr) return 111;
        std::ifstream settings(folder + "/config/Orvo/Varnel4/input.ini");
        const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
        if (text.find("[Version]") == std::string::npos || text.find("VersionNumber=4") == std::string::npos ||
            text.find("[Adventure]") == std::string::npos)
            return 112;
        // The collision data blocks' teardown ran once, after the collision system's.
        if (ct::sctd_shutdown_count() != 1) return 113;
        if (!ct::sctd_shutdown_followed_world()) return 114;
        std::exit(0);
    });
    EXPECT_EQ(code, 0);
}

// What the frames of a run saw of the view volume and the occluder set (written by the frame observer).
struct CullingSeen {
    int frames = 0;
    int withVolume = 0;
    int withOccluders = 0;
    int volumeSet = 0;  // frames whose volume a camera had set up (a far depth in front of the eye)
};
CullingSeen g_CullingSeen;

void WatchCulling(int32_t phase) {
    if (phase != kFrameTickEnd) return;
    ++g_CullingSeen.frames;
    if (g_pCullingFOV != nullptr) ++g_CullingSeen.withVolume;
    if (g_pOccluderSet != nullptr && g_pPackedView != nullptr && g_pPackedView == g_pOccluderSet->packed)
        ++g_CullingSeen.withOccluders;
    if (g_pCullingFOV != nullptr && g_pCullingFOV->m_farDepth[0] < 0.0f) ++g_CullingSeen.volumeSet;
}

// The game initialisation creates the main camera's view volume and the occluder set that every frame's
// culling reads, and the teardown destroys both.
TEST_F(StartupRun, EveryFrameCullsWithTheViewVolumeAndOccluderSetTheGameCreated) {
    const std::string folder = temp.path();
    const int code = RunInChild(temp.path(), [&] {
        if (chdir(folder.c_str()) != 0) return 101;
        plat::os::set_known_folder_root(folder);
        plat::window::control().set_headless_frames(6);
        g_SoundSystem = SoundSystemRecord{};
        g_CullingSeen = {};
        SetFrameTickObserver(&WatchCulling);
        const int32_t result = WinMain(nullptr, nullptr, "-Dupli", 1);
        SetFrameTickObserver(nullptr);
        if (result != 0) return 102;
        if (g_CullingSeen.frames < 6) return 103;
        if (g_CullingSeen.withVolume != g_CullingSeen.frames) return 104;
        if (g_CullingSeen.withOccluders != g_CullingSeen.frames) return 105;
        if (g_pCullingFOV != nullptr || g_pOccluderSet != nullptr || g_pPackedView != nullptr) return 106;
        if (g_CullingSeen.volumeSet == 0) return 107;  // the current camera sets the volume up
        std::exit(0);
    });
    EXPECT_EQ(code, 0);
}

// An application-information object that counts its releases (published by a frame observer in place
// of the shell's own).
class CountingAppInfo : public capp_info_impl {
public:
    void ClearTitleCode() override {
        ++releases;
        capp_info_impl::ClearTitleCode();
    }
    int releases = 0;
};
CountingAppInfo g_CountingAppInfo;
bool g_CountingAppInfoPublished = false;

void PublishCountingAppInfo(int32_t phase) {
    if (phase != kFrameTickEnd || g_CountingAppInfoPublished) return;
    SetAppInfo(&g_CountingAppInfo);
    g_CountingAppInfoPublished = true;
}

// The teardown releases whichever application-information object is published and unpublishes it.
TEST_F(StartupRun, TeardownReleasesThePublishedApplicationInformation) {
    const std::string folder = temp.path();
    const int code = RunInChild(temp.path(), [&] {
        if (chdir(folder.c_str()) != 0) return 101;
        plat::os::set_known_folder_root(folder);
        plat::window::control().set_headless_frames(3);
        g_SoundSystem = SoundSystemRecord{};
        SetFrameTickObserver(&PublishCountingAppInfo);
        const int32_t result = WinMain(nullptr, nullptr, "-Dupli", 1);
        SetFrameTickObserver(nullptr);
        if (result != 0) return 102;
        if (g_CountingAppInfo.releases != 1) return 103;
        if (!IsAppInfoMissing()) return 104;
        if (g_CountingAppInfo.GetTitleCode()[0] != '\0') return 105;
        std::exit(0);
    });
    EXPECT_EQ(code, 0);
}

// The run reads its telemetry endpoint from the setting: with one, the open event (from the service
// thread) and the close event (at shutdown) reach its "/event" path; without one nothing is posted, even
// when an address was set before the run.
TEST_F(StartupRun, TelemetryFollowsTheEndpointSetting) {
    const std::string folder = temp.path();
    struct Case {
        bool configured;
        size_t wantRequests;
    };
    for (const Case c : {Case{true, 2}, Case{false, 0}}) {
        // The listener's thread starts after the fork (a sanitizer refuses a fork of a threaded process);
        // its address reaches the child through a pipe.
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeEnds[1]);
            char address[128] = {};
            ssize_t got = 0;
            while (got < static_cast<ssize_t>(sizeof address) - 1) {
                const ssize_t n = read(pipeEnds[0], address + got, sizeof address - 1 - got);
                if (n <= 0) break;
                got += n;
            }
            if (chdir(folder.c_str()) != 0) _exit(101);
            UseTemporaryHome(folder);
            plat::window::control().set_headless_frames(3);
            if (c.configured) {
                setenv(kDrelmEndpointSetting, address, 1);
            } else {
                unsetenv(kDrelmEndpointSetting);
                DrelmSetEndpoint(address);
            }
            _exit(WinMain(nullptr, nullptr, "-Dupli", 1) == 0 ? 0 : 102);
        }
        close(pipeEnds[0]);
        zelk_test::HttpListener listener;
        const std::string address = listener.address();
        const ssize_t written = write(pipeEnds[1], address.c_str(), address.size());
        close(pipeEnds[1]);
        EXPECT_EQ(written, static_cast<ssize_t>(address.size()));
        int status = 0;
        waitpid(pid, &status, 0);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 200;
        EXPECT_EQ(code, 0) << c.configured;
        if (c.wantRequests != 0) {
            ASSERT_TRUE(listener.wait_for(c.wantRequests, 5000));
        }
        const auto requests = listener.requests();
        ASSERT_EQ(requests.size(), c.wantRequests) << c.configured;
        if (c.wantRequests == 0) continue;
        const char* names[] = {"\"eventName\": \"Game Session-Open\"", "\"eventName\": \"Game Session-Close\""};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(requests[i].method, "POST");
            EXPECT_EQ(requests[i].path, "/event");
            EXPECT_NE(requests[i].body.find(names[i]), std::string::npos) << requests[i].body;
            bool json = false;
            for (const std::string& h : requests[i].headers) json = json || h == "Content-Type: application/json";
            EXPECT_TRUE(json);
        }
    }
}

TEST_F(StartupRun, SecondInstanceIsToldAndEndsWithZero) {
    plat::os::InstanceLock first;
    ASSERT_TRUE(first.acquire(kInstanceMutexName));
    const int code = RunInChild(temp.path(), [] {
        if (WinMain(nullptr, nullptr, "", 1) != 0) return 101;
        const auto calls = plat::os::message_box_control().calls();
        if (calls.size() != 1 || calls[0].text != kAnotherInstanceText || !calls[0].caption.empty()) return 102;
        if (plat::window::control().frames_presented() != 0) return 103;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(StartupRun, DupliStartsBesideARunningInstance) {
    plat::os::InstanceLock first;
    ASSERT_TRUE(first.acquire(kInstanceMutexName));
    const std::string folder = temp.path();
    const int code = RunInChild(temp.path(), [&] {
        if (chdir(folder.c_str()) != 0) return 101;
        plat::os::set_known_folder_root(folder);
        plat::window::control().set_headless_frames(2);
        if (WinMain(nullptr, nullptr, "-Dupli", 1) != 0) return 102;
        return plat::window::control().frames_presented() >= 2 ? 0 : 103;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(StartupRun, DeviceFailureShowsTheErrorBoxAndStillStopsEveryThread) {
    const std::string folder = temp.path();
    const int code = RunInChild(temp.path(), [&] {
        if (chdir(folder.c_str()) != 0) return 101;
        plat::os::set_known_folder_root(folder);
        plat::gpu::control().fail_device_creation(true);
        const int before = ThreadCount();
        if (WinMain(nullptr, nullptr, "-Dupli", 1) != 0) return 102;
        bool shown = false;
        for (const auto& call : plat::os::message_box_control().calls())
            if (call.text == kDirect3DErrorText && call.caption == kDirect3DErrorCaption &&
                call.type == plat::os::kMbIconError)
                shown = true;
        if (!shown) return 103;
        if (plat::window::control().frames_presented() != 0) return 104;  // the game never ran
        if (!NoThreadLeft(before)) return 105;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(StartupProbe, MissingDirect3D11EndsTheRunOnlyWhenTheRequirementBoxSaysSo) {
    zelk_test::TempDir home;
    const int code = RunInChild(home.path(), [] {
        plat::gpu::control().fail_device_creation(true);
        plat::sysreq::control().set_failing(false);
        if (!ProbeDirect3D11()) return 101;  // the box lets the program go on
        plat::sysreq::control().set_failing(true);
        if (WinMain(nullptr, nullptr, "-Dupli", 1) != -1) return 102;
        const auto shown = plat::sysreq::control().requirements_shown();
        if (shown.empty() || shown.back() != u"(DirectX 11)") return 103;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// What the first frame saw of the display request and of the mode in force.
struct DisplaySeen {
    bool seen = false;
    Brix::display_params request{};
    Brix::display_mode mode{};
};
DisplaySeen g_DisplaySeen;

void WatchDisplayRequest(int32_t phase) {
    if (phase != kFrameTickEnd || g_DisplaySeen.seen) return;
    g_DisplaySeen = {true, get_display_info().params, get_display_info().current_mode()};
}

// The device is made from the saved settings: the request handed to the display information holds the
// window's place and size, and the store's big-picture mode marks it and asks for exclusive full screen.
TEST_F(StartupRun, DeviceRequestComesFromTheSavedSettings) {
    struct Case {
        bool bigPicture;
        int32_t wantKind;
        int32_t wantMark;
    };
    for (const Case c : {Case{false, Brix::kWindowed, 0}, Case{true, Brix::kFullScreen, 1}}) {
        const std::string folder = temp.path();
        temp.write("config/Orvo/Varnel4/graphics.ini",
                   "[System]\nversion_number=1\n[GraphicSettings]\nwindow_mode=1\nwindow_width=1280\n"
                   "window_height=720\nwindow_left=16\nwindow_top=8\nresolution_x=1600\nresolution_y=900\n"
                   "refresh_rate_num=60\nrefresh_rate_denom=1\n");
        const int code = RunInChild(temp.path(), [&] {
            if (chdir(folder.c_str()) != 0) return 101;
            plat::os::set_known_folder_root(folder);
            plat::window::control().set_headless_frames(2);
            plat::store::control().set_big_picture_mode(c.bigPicture);
            g_SoundSystem = SoundSystemRecord{};
            g_DisplaySeen = {};
            SetFrameTickObserver(&WatchDisplayRequest);
            const int32_t result = WinMain(nullptr, nullptr, "-Dupli", 1);
            SetFrameTickObserver(nullptr);
            if (result != 0) return 102;
            if (!g_DisplaySeen.seen) return 103;
            const int32_t* p = g_DisplaySeen.request.v;
            if (p[0] != 16 || p[1] != 8 || p[12] != 1280 || p[13] != 720) return 104;
            if (p[6] != 1600 || p[7] != 900 || p[10] != 60 || p[11] != 1) return 105;
            if (p[8] != c.wantKind) return 106;
            if (p[17] != c.wantMark) return 107;
            if (int32_t(g_DisplaySeen.mode.kind) != c.wantKind) return 108;
            std::exit(0);
        });
        EXPECT_EQ(code, 0) << "big picture " << c.bigPicture;
    }
}
}  // namespace

namespace {

TEST(BootLogoDrawing, PresentedDrawsAtMostOnceIn32MsAndQuitFails) {
    vqd::engine_start(kEngineStartScratch);  // the engine's clock times the draws
    // The clock reads every span as 0 ms until the sleep below: the draws that follow are within 32 ms of
    // each other however busy the machine is.
    double& msPerTick = vqd::g_library_context->time_ms_per_tick;
    const double realMsPerTick = msPerTick;
    msPerTick = 0.0;
    BootLogoCreate();  // without a device: no texture, but the logo is live and drawn once
    EXPECT_TRUE(IsBootLogoLive());
    const uint32_t afterCreate = BootLogoDrawCount();
    EXPECT_EQ(afterCreate, 61u);
    BootLogoDrawAndPresent();  // within 32 ms of the last draw
    EXPECT_EQ(BootLogoDrawCount(), afterCreate);
    BootLogoRedraw();  // the frame's redraw does not present and is never held back
    EXPECT_EQ(BootLogoDrawCount(), afterCreate + 1);
    RequestQuit();
    EXPECT_EQ(BootLogoDraw(false), 0);
    msPerTick = realMsPerTick;
    usleep(40000);
    EXPECT_EQ(BootLogoDraw(true), static_cast<int32_t>(0x80004005u));  // presented, then the quit is reported
    ClearSystemState();
    g_SystemState.quitRequest = 0;
    BootLogoRelease();
    EXPECT_FALSE(IsBootLogoLive());
    BootLogoRedraw();
    EXPECT_EQ(BootLogoDrawCount(), afterCreate + 3);  // the two draws above counted; the redraw after release did not
    vqd::engine_stop();
}

// The logo's quad chooses its own stages: at start-up none is chosen yet, and over the first frames the
// frame's last drawing has left its own. A draw without a vertex stage is refused by the device.
TEST(BootLogoDrawing, DrawsWithItsOwnStagesWhateverWasChosenBefore) {
    vqd::engine_start(kEngineStartScratch);
    {
        zelk_test::ScopedGraphics graphics(false);  // on the engine's handle table
        const vqd::cgs_device_context* dc = vqd::g_gs_context->device_context;
        BootLogoCreate();
        EXPECT_EQ(plat::gpu::control().error_count(), 0u);
        struct Before {
            const char* what;
            uint16_t vertex, pixel;
        };
        const Before kBefore[] = {{"no stages", 0, 0}, {"a position-only pass", vqd::kBuiltinVertex2d0NoColor, 12}};
        for (const Before& b : kBefore) {
            vqd::render_context* c = vqd::gs_current_render_context();
            ASSERT_NE(c, nullptr);
            c->vs_index = b.vertex, c->ps_index = b.pixel;
            c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
            BootLogoRedraw();
            vqd::gs_flush_immediate(1);
            EXPECT_EQ(plat::gpu::control().error_count(), 0u) << b.what;
            EXPECT_EQ(dc->applied_vs_index, vqd::kBuiltinVertex2dNoColor) << b.what;
            EXPECT_EQ(dc->applied_ps_index, vqd::kBuiltinPixelDecal) << b.what;
            vqd::gs_flip(0);
        }
        BootLogoRelease();
    }
    vqd::engine_stop();
    plat::window::control().reset();  // the flips counted presented frames
}

}  // namespace
