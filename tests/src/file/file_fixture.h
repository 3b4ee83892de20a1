// Shared set-up of the loader tests: a started engine file system, one file manager as g_pFileManager, a
// temporary folder, and a frame pump that steps the manager the way the game loop does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/par_archive.h"
#include "src/file/file_manager.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/temp_dir.h"

namespace file_test {

class Loaders : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        files = new CFileManager(64);
        files->m_loadingMode = 1;  // the tests step whole requests in one frame
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
    }
    void TearDown() override {
        for (uint32_t h : mounted) vqd::archive_unmount(h);
        delete files;
        g_pFileManager = nullptr;
        FileSystemTest::TearDown();
    }
    // Frames until the ring is empty (for at most about ten seconds).
    void Pump() {
        ASSERT_TRUE(zelk_test::eventually([this] {
            files->Update();
            return !files->HasPendingRequests();
        }));
    }
    // Mounts a whole pack held in memory under the path (kept until the test ends).
    uint32_t MountInMemory(const std::string& mountPath, std::string& bytes) {
        const uint32_t h = vqd::archive_mount(mountPath.c_str(), bytes.data(), bytes.size(), 0, vqd::kArchiveOnMemory);
        if (h != 0) mounted.push_back(h);
        return h;
    }

    CFileManager* files = nullptr;
    zelk_test::TempDir dir;
    std::vector<uint32_t> mounted;
};

}  // namespace file_test
