// The hole's fly-over camera file as the round leaves it: a load still under way when the round ends is
// cancelled and waited for, not left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "src/file/file_base.h"
#include "src/file/file_manager.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/msg/scenario_state.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/file_system_fixture.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;

// Holds the first read of the file whose path ends in the given name.
class HoldHoleCamera : public zelk_test::RecordingAccess {
public:
    // The length is tested first because subtracting a longer name's size from a short path's
    // would wrap around. The hold is set before the base class opens the file, so the read cannot
    // slip through.
    bool open_read(const char* path, uint32_t file) override {
        const std::string p(path);
        const std::string name = "Camera_Root.cmt";
        if (p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0) hold(file);
        return RecordingAccess::open_read(path, file);
    }
};

class GolfHoleCameraLoad : public file_test::Loaders {
protected:
    // saved_ stays empty unless EnterDir recorded a folder, so a test that never changed directory
    // changes nothing here.
    void TearDown() override {
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        if (!saved_.empty()) (void)!chdir(saved_.c_str());
        file_test::Loaders::TearDown();
    }
    // The round opens the camera files by their data path: run from the folder that holds "data".
    bool EnterDir() {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr) saved_ = cwd;
        return chdir(dir.path().c_str()) == 0;
    }
    std::string saved_;
};

TEST_F(GolfHoleCameraLoad, TheEndOfTheRoundCancelsAHoleCameraFileStillLoading) {
    auto* access = new HoldHoleCamera();
    delete vqd::file_access_set(access);
    dir.write("data/minigame/golf/cam/hole01/Camera_Root.cmt", zelk_test::pattern_bytes(300000));
    ASSERT_TRUE(EnterDir());
    files->m_loadingMode = 0;
    CGolfManager manager;
    // The play is on the heap because deleting it is how the test ends the round.
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 1;
    play->SetupHole();
    CFileBase* file = play->m_pendingFile;
    ASSERT_NE(file, nullptr);
    // Updates run until the file has its buffer but not its data, the half-loaded state this test
    // needs.
    ASSERT_TRUE(zelk_test::eventually([&] {
        files->Update();
        return file->buffer != nullptr;
    }));
    ASSERT_TRUE(access->wait_held()) << "the camera file's read waits in the reader";
    EXPECT_FALSE(file->loaded);
    // The delete below blocks this thread while the read is held, so another thread has to let the
    // read go. The flag is set before release(), so a delete that waited for the read must find it
    // true, while one that returned at once would find it false during the 200 ms sleep.
    std::atomic<bool> released{false};
    std::thread releaser([access, &released] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        released = true;
        access->release();
    });
    // The manager's pointer is cleared first so that it does not keep the address of a deleted
    // play.
    manager.m_play = nullptr;
    delete play;
    // Read before the join, since after it the flag is true whether or not the delete waited.
    const bool waited = released;
    releaser.join();
    EXPECT_TRUE(waited) << "the loader went with the round: its request was cancelled and waited for";
    Pump();
    EXPECT_EQ(files->ActiveRequestCount(), 0);
}

TEST_F(GolfHoleCameraLoad, TheVersusWaitsAtTheHoleStartUntilTheHoleCameraFileHasLoaded) {
    auto* access = new HoldHoleCamera();
    delete vqd::file_access_set(access);
    dir.write("data/minigame/golf/cam/hole01/Camera_Root.cmt", zelk_test::pattern_bytes(3000));
    ASSERT_TRUE(EnterDir());
    files->m_loadingMode = 0;
    CGolfManager manager;
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 1;
    // The mode is set before SetupHole, so the hole is set up as a versus round from the start.
    play->m_mode = 4;
    play->SetupHole();
    CFileBase* file = play->m_pendingFile;
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(zelk_test::eventually([&] {
        files->Update();
        return file->buffer != nullptr;
    }));
    ASSERT_TRUE(access->wait_held());
    // Five updates with the read held give the play several chances to move on too early; it must
    // still be waiting after them.
    for (int i = 0; i < 5; ++i) play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateWaitStage) << "the stage is ready, the file is not";
    access->release();
    // The file is loaded before the play is updated again, so a single update must be enough to
    // leave the wait.
    ASSERT_TRUE(zelk_test::eventually([&] {
        files->Update();
        return file->IsLoaded();
    }));
    play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateCreateCooperatorA) << "the first hole makes the opponent";
    EXPECT_EQ(play->m_subFrames, 0u);
}

}  // namespace
