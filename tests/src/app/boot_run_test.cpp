// The whole program booting on a generated data tree, and on an empty one, each in a child process of its
// own (the program's globals are its own there) with a temporary home and working folder.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/gpu/control.h"
#include "platform/os/known_folder.h"
#include "platform/window/control.h"
#include "src/app/run_summary.h"
#include "src/app/startup.h"
#include "src/file/first_load.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/sound/sound_system.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace boot_run {

constexpr int kRunFrames = 90;

// Runs body in a forked child whose home and working folder are `folder`, its error output going to
// folder/stderr.txt; answers the child's exit code.
int RunBootChild(const std::string& folder, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder + "/.cache").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (folder + "/Documents").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
        unsetenv("ZELK_HEADLESS_FRAMES");
        plat::os::set_known_folder_root(folder);
        if (chdir(folder.c_str()) != 0) _exit(101);
        if (std::freopen((folder + "/stderr.txt").c_str(), "w", stderr) == nullptr) _exit(102);
        const int code = body();
        std::fflush(stderr);
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// The program's run: the boot load must have finished by its own wait, during the frames. The frames
// count from the game loop's start: before it the boot logo presents while the shaders load, as often as
// the loading takes its 32 ms steps, which depends on the machine and the build (a sanitizer's is slow).
int RunProgram() {
    plat::window::control().set_headless_frames(0);
    g_SoundSystem = SoundSystemRecord{};
    g_FirstLoadReport = FirstLoadReport{};
    std::atomic<bool> ended{false};
    std::thread countdown([&ended] {
        while (!ended.load() && g_LoopRunning.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!ended.load())
            plat::window::control().close_after_presents(kRunFrames);
    });
    // "-Dupli" keeps parallel runs from meeting each other's instance lock.
    const int32_t result = WinMain(nullptr, nullptr, "-Dupli", 1);
    ended.store(true);
    countdown.join();
    if (result != 0) return 110;
    if (plat::window::control().frames_presented() < kRunFrames) return 111;
    if (g_FirstLoadReport.finishesInRun != 1) return 112;
    if (g_FirstLoadReport.skippedBootActions != 0) return 113;
    return 0;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace boot_run
}  // namespace

TEST(BootRun, AGeneratedDataTreeBootsThroughTheBootLoadWithEveryResidentFile) {
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    const int code = boot_run::RunBootChild(temp.path(), [] {
        const uint64_t textsBefore = RunSummaryCollect().logTexts;
        if (const int r = boot_run::RunProgram(); r != 0) return r;
        // Every resident table and file of the tree arrived.
        if (g_FirstLoadReport.residentMissing != 0) return 120;
        if (g_FirstLoadReport.residentLoaded < static_cast<int32_t>(zelk_test::boot_pack_tables().size()) + 4)
            return 121;
        // Every draw of the boot, the frames and the teardown had what it needs bound.
        if (plat::gpu::control().error_count() != 0) return 122;
        // The game ran on its own save data and system data, the boot's fresh game data in place.
        if (g_pSaveData == nullptr || g_pSystemData == nullptr) return 123;
        if (g_pSaveData->GetDifficulty() != 1) return 124;
        // The run wrote no text its summary would count as a failure (the child carries the counts of the tests
        // this process ran before it, so only what the run added is judged).
        if (RunSummaryCollect().logTexts != textsBefore) return 125;
        return 0;
    });
    const std::string log = boot_run::ReadText(temp.file("stderr.txt"));
    EXPECT_EQ(code, 0) << log;
    // Nothing the boot and the first frames read is missing or refused: the run says nothing but the store's
    // confirmation that the user's achievements arrived.
    EXPECT_EQ(log, "Received stats and achievements from Steam\n");
}

TEST(BootRun, WithoutDataTheBootSaysSoAndTheRunStopsCleanly) {
    zelk_test::TempDir temp;
    const int code = boot_run::RunBootChild(temp.path(), [] {
        if (const int r = boot_run::RunProgram(); r != 0) return r;
        if (g_FirstLoadReport.residentLoaded != 0 || g_FirstLoadReport.residentMissing == 0) return 120;
        return 0;
    });
    const std::string log = boot_run::ReadText(temp.file("stderr.txt"));
    EXPECT_EQ(code, 0) << log;
    EXPECT_NE(log.find("CActionFirstLoad: "), std::string::npos) << log;
    EXPECT_NE(log.find("common data files are missing or unreadable (first: data/boot/string_tbl.bin)"),
              std::string::npos)
        << log;
}
