// The reactive-object layer on a parameter file written from a spec, for the tests of the layer's callers:
// starts the engine file system and a file manager when none runs, mounts a pack at "data/reactive_obj" with
// the parameter file and the given members (models, textures under "object/"), starts the layer and steps
// the file manager until the files have arrived. Its end shuts the layer down and stops what it started.
// Header-only: only test programs that link the reactive-object layer use it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "src/file/file_manager.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/rop_writer.h"

namespace zelk_test {

class ReactiveKindsScope {
public:
    explicit ReactiveKindsScope(const RopSpec& spec, const std::vector<ParMember>& members = {}) {
        if (g_pFileManager == nullptr) {
            vqd::handle_table_init(4096);
            vqd::time_init();
            vqd::file_system_start(128, 0);
            files_ = new CFileManager(64);
            files_->m_loadingMode = 1;
            files_->m_stepsPerFrame = kFileManagerNoStepLimit;
            g_pFileManager = files_;
        }
        const std::vector<uint8_t> rop = rop_build(spec, false);
        std::vector<ParMember> all = {{"robj_parameter.rop", std::string(rop.begin(), rop.end())}};
        all.insert(all.end(), members.begin(), members.end());
        pack_ = write_par(all);
        mount_ = vqd::archive_mount("data/reactive_obj", pack_.data(), pack_.size(), 0, vqd::kArchiveOnMemory);
        EXPECT_NE(mount_, 0u);
        StartReactiveObjects();
        Pump();
        EXPECT_TRUE(IsReactiveObjectLayerReady());
    }
    ~ReactiveKindsScope() {
        ShutdownReactiveObjects();
        if (mount_ != 0) vqd::archive_unmount(mount_);
        if (files_ != nullptr) {
            delete files_;
            g_pFileManager = nullptr;
            vqd::file_system_stop();
            vqd::handle_table_release();
        }
    }
    ReactiveKindsScope(const ReactiveKindsScope&) = delete;
    ReactiveKindsScope& operator=(const ReactiveKindsScope&) = delete;

    // Steps the file manager until no request is left (about ten seconds at most).
    static void Pump() {
        EXPECT_TRUE(eventually([] {
            g_pFileManager->Update();
            return !g_pFileManager->HasPendingRequests();
        }));
    }

private:
    CFileManager* files_ = nullptr;
    std::string pack_;
    uint32_t mount_ = 0;
};

// A spec of kinds without files, one row per name.
inline RopSpec RopSpecOfNames(const std::vector<std::string>& names) {
    RopSpec spec;
    for (const std::string& n : names) spec.rows.push_back(rop_row(n.c_str()));
    return spec;
}

}  // namespace zelk_test
