// A started sound core for one test: the engine's file system reading from a temporary folder (so that
// "data/snda2/NAME.acb" paths resolve there, and one read can be held), a reset headless sound kit, an
// installed sheet table and helpers that write cue sheets and step frames. Header-only: only tests that
// link the sound core use it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system/disk_file_access.h"
#include "engine/system/file_access.h"
#include "platform/sound/control.h"
#include "src/action/action_manager.h"
#include "src/action/action_root.h"
#include "src/file/file_manager.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/sound_data_writer.h"
#include "tests/support/temp_dir.h"

namespace zelk_test {

// Relative paths resolve inside a root folder; the next read can be held until the test lets it go.
class RootedAccess : public vqd::isl_file_access {
public:
    explicit RootedAccess(std::string root) : root_(std::move(root)) {}
    bool open_read(const char* path, uint32_t file) override { return inner_.open_read(map(path).c_str(), file); }
    bool open_write(const char* path, uint32_t file) override { return inner_.open_write(map(path).c_str(), file); }
    bool remove(const char* path) override { return inner_.remove(map(path).c_str()); }
    bool close(uint32_t file) override { return inner_.close(file); }
    bool exists(const char* path) override { return inner_.exists(map(path).c_str()); }
    int64_t read(uint32_t file, void* buffer, uint32_t count) override { return inner_.read(file, buffer, count); }
    int64_t write(uint32_t file, const void* buffer, uint32_t count) override {
        return inner_.write(file, buffer, count);
    }
    int64_t size(uint32_t file) override { return inner_.size(file); }
    int64_t seek(uint32_t file, int64_t offset, uint32_t origin) override { return inner_.seek(file, offset, origin); }
    int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (hold_next_) {
                hold_next_ = false;
                holding_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !holding_; });
            }
        }
        return inner_.read_at(file, buffer, count, offset);
    }

    // The next read waits in the reader thread until release().
    void hold_next() {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_next_ = true;
    }
    bool wait_held() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return holding_; });
    }
    bool is_held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return holding_;
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = false;
        hold_next_ = false;
        changed_.notify_all();
    }

private:
    std::string map(const char* path) const {
        return path != nullptr && path[0] != '/' ? root_ + "/" + path : std::string(path != nullptr ? path : "");
    }
    std::string root_;
    vqd::csl_file_access inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool hold_next_ = false;
    bool holding_ = false;
};

class SoundCoreTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        access_ = new RootedAccess(dir_.path());
        previous_ = vqd::file_access_set(access_);
        plat::sound::control().reset();
        // Cue sheets are read by loaders of the game's file manager, stepped with every frame here.
        files_ = new CFileManager(64);
        files_->m_loadingMode = 1;
        files_->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files_;
        StartUpSoundCore();
        snd_cue::CreateVoicePools();
        snd_cue::Core().volumes.se = 1.0f;
        g_MasterVolumeFactor = 1.0f;
    }
    void TearDown() override {
        snd_cue::StopEverything();
        ShutdownSoundMemory();
        snd_cue::ClearSheetTable();
        snd_cue::Core().volumes.se = 0.0f;
        snd_cue::Core().initialised = 0;
        plat::sound::control().reset();
        if (manager_ != nullptr) {
            manager_->DestroyAll();
            delete manager_;
            g_pActionManager = nullptr;
        }
        files_->CancelAll();
        files_->WaitAll();
        delete files_;
        g_pFileManager = nullptr;
        vqd::file_access_set(previous_);
        FileSystemTest::TearDown();
        delete access_;
    }

    // Writes data/snda2/NAME.acb with the cues.
    void WriteSheet(const std::string& name, const std::vector<TestCue>& cues) {
        dir_.write("data/snda2/" + name + ".acb", write_test_cue_sheet(cues));
    }
    // Installs a sheet table of the sheets (kept alive by the fixture).
    void InstallTable(const std::vector<SoundDefSheet>& sheets) {
        const std::string bytes = write_sound_def(sheets);
        table_.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(table_.data(), bytes.data(), bytes.size());
        ASSERT_EQ(snd_cue::InstallSheetTable(table_.data(), static_cast<uint32_t>(bytes.size())), 1);
    }
    // Steps frames until the sheet is ready; false after about ten seconds.
    bool StepUntilReady(uint32_t sheetId) {
        return eventually([&] {
            Step();
            return snd_cue::FindValidSlot(sheetId) != nullptr;
        });
    }
    // A manager with a bare root action (no boot load), for the parts that look for actions by id: the tests
    // create the sound actions they need themselves.
    void StartActions() {
        manager_ = new CActionManager();
        g_pActionManager = manager_;
        CActionRoot::s_startBootLoad = false;
        CreateAction(0, nullptr);
        CActionRoot::s_startBootLoad = true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            plat::sound::control().advance_frames(1);
            Step();
        }
    }
    // One frame of the file manager and the sound core, in the game loop's order.
    void Step() {
        files_->Update();
        snd_cue::Update();
    }

    TempDir dir_;
    RootedAccess* access_ = nullptr;
    vqd::isl_file_access* previous_ = nullptr;
    std::vector<uint32_t> table_;
    CActionManager* manager_ = nullptr;
    CFileManager* files_ = nullptr;
};

}  // namespace zelk_test
