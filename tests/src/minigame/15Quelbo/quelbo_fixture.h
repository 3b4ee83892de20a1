// The quiz tests' common ground: a started file system with the game's file manager, the quiz's data
// folder mounted from memory, a seeded shared generator, and a sound layer that records what the quiz
// plays and answers as the test says.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "engine/system/par_archive.h"
#include "src/file/file_manager.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/mission/mt_random.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"

namespace quelbo_test {

class RecordingSound final : public mng_quelbo::CQuelboSoundLayer {
public:
    void LoadSheet(uint32_t sheet) override { loaded.push_back(sheet); }
    void ReleaseSheet(uint32_t sheet) override { released.push_back(sheet); }
    bool IsSheetAvailable(uint32_t sheet) override {
        asked.push_back(sheet);
        return cuesAvailable;
    }
    uint32_t PlayCue(uint32_t cue) override {
        cues.push_back(cue);
        return cue;
    }
    int32_t CueStatus(uint32_t) override { return cueStatus; }
    void StopCue(uint32_t handle) override { stoppedCues.push_back(handle); }
    size_t Count(uint32_t cue) const { return size_t(std::count(cues.begin(), cues.end(), cue)); }
    uint32_t PlayStream(const char* path) override {
        streams.emplace_back(path);
        return streamHandle;
    }
    void StopStream(uint32_t handle, int32_t frames) override { stops.push_back({handle, frames}); }
    void SetStreamVolume(uint32_t, int32_t, int32_t) override {}
    bool IsStreamPlaying(uint32_t handle) override { return streamPlays && handle != mng_quelbo::kNoQuelboSound; }

    std::vector<uint32_t> loaded, released, cues, stoppedCues;
    std::vector<std::string> streams;
    std::vector<std::pair<uint32_t, int32_t>> stops;
    bool cuesAvailable = true;
    std::vector<uint32_t> asked;  // the sheets whose readiness was asked
    bool streamPlays = true;
    int32_t cueStatus = 3;
    uint32_t streamHandle = 5;
};

class QuelboFiles : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        savedFiles = g_pFileManager;
        files = new CFileManager(64);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        savedRandom = g_pMtRandom;
        random.Seed(1234u);
        g_pMtRandom = &random;
        mng_quelbo::CQuelboSoundLayer::Use(&sound);
    }
    void TearDown() override {
        mng_quelbo::CQuelboSoundLayer::Use(nullptr);
        g_pMtRandom = savedRandom;
        for (uint32_t h : mounts) vqd::archive_unmount(h);
        delete files;
        g_pFileManager = savedFiles;
        FileSystemTest::TearDown();
    }
    // Mounts members (kept until the test ends) under a folder.
    void Mount(const std::string& folder, const std::vector<zelk_test::ParMember>& members) {
        packs.push_back(zelk_test::write_par(members));
        std::string& bytes = packs.back();
        const uint32_t h = vqd::archive_mount(folder.c_str(), bytes.data(), bytes.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(h, 0u) << folder;
        mounts.push_back(h);
    }
    // One frame of the file manager: every request in the ring completes.
    void PumpFiles() {
        for (int i = 0; i < 2000 && files->HasPendingRequests(); ++i) {
            files->Update();
            files->WaitAll();
        }
        files->Update();
    }

    CFileManager* files = nullptr;
    CFileManager* savedFiles = nullptr;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    RecordingSound sound;
    std::list<std::string> packs;  // a list keeps each pack's bytes where the mount saw them
    std::vector<uint32_t> mounts;
};

}  // namespace quelbo_test
