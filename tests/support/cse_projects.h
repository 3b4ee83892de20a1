// Layout projects for the tests of screens that use them: the projects' files mounted in memory as
// "data/2d/cse" (the folder the toolkit loads from), on the test's running file system and file manager, or
// on ones of its own; frames that load them and step the layouts' automatic pass. Header-only: only tests
// that link the toolkit use it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "src/cse/layout.h"
#include "src/file/file_manager.h"
#include "tests/support/csb_writer.h"
#include "tests/support/par_writer.h"

namespace zelk_test {

class CseProjects {
public:
    // Projects by name ("pjs_x" becomes the member "pjs_x.csb"), and any further members (texture packs
    // "pjs_x.par"). The engine file system and a file manager are started unless the test runs them.
    explicit CseProjects(const std::vector<std::pair<std::string, CsbProjectSpec>>& projects,
                         std::vector<ParMember> extra = {}) {
        vqd::library_context& c = *vqd::g_library_context;
        if (c.handle_slots == nullptr) ownHandles_ = vqd::handle_table_init(4096) == 0;
        if (c.file_object_block == nullptr) {
            vqd::time_init();
            ownFiles_ = vqd::file_system_start(64, 0) == 0;
        }
        if (g_pFileManager == nullptr) {
            files_ = new CFileManager(64);
            files_->m_loadingMode = 1;
            files_->m_stepsPerFrame = kFileManagerNoStepLimit;
            g_pFileManager = files_;
        }
        for (const auto& [name, spec] : projects) extra.push_back(ParMember{name + ".csb", write_csb(spec), 0, -1});
        pack_ = write_par(extra);
        mount_ = vqd::archive_mount("data/2d/cse", pack_.data(), pack_.size(), 0, vqd::kArchiveOnMemory);
        EXPECT_NE(mount_, 0u);
    }
    ~CseProjects() {
        if (mount_ != 0) vqd::archive_unmount(mount_);
        if (files_ != nullptr) {
            delete files_;
            g_pFileManager = nullptr;
        }
        if (ownFiles_) vqd::file_system_stop();
        if (ownHandles_) vqd::handle_table_release();
    }
    CseProjects(const CseProjects&) = delete;
    CseProjects& operator=(const CseProjects&) = delete;

    // Steps the file manager until no request is left (the loads, then the texture packs they start). The
    // requests complete on the spot, however long the reading threads take: frames would give up on a
    // busy machine (a manager outside loading mode stops its frame at the first pending read).
    static void Pump() {
        if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
    }
    // Frames of the layouts' automatic pass.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) CseUpdatePlayStates();
    }
    // Loads a layout and builds its objects (shown).
    static bool Build(CCSEObjAll& layout, int32_t show = 1) {
        Pump();
        return layout.Setup(show) == 1;
    }

private:
    std::string pack_;
    uint32_t mount_ = 0;
    CFileManager* files_ = nullptr;
    bool ownFiles_ = false;
    bool ownHandles_ = false;
};

}  // namespace zelk_test
