// The options page's files for tests: its layout project "pjs_option" and the calibration picture
// "data/2d/picture/2d_cf_calibration.dds". The project has eight objects, each with animations 0-3 of ten
// frames: object 0 holds the row nodes 42-115 under a top-level group, node n at (OptionNodeX(n),
// OptionNodeY(n)), and every other object the nodes 1-4. Header-only: only tests that link the toolkit use it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/system/par_archive.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/option_layout_rows.h"
#include "tests/support/par_writer.h"

namespace zelk_test {

// Mounts the layout (on the running file system and file manager, or ones of its own) and, unless told
// not to, the calibration picture.
class OptionPageFiles {
public:
    explicit OptionPageFiles(bool withPicture = true)
        : projects_(std::make_unique<CseProjects>(
              std::vector<std::pair<std::string, CsbProjectSpec>>{{"pjs_option", OptionLayoutSpec()}})) {
        if (!withPicture) return;
        picturePack_ = write_par({{"2d_cf_calibration.dds", small_dds(7)}});
        pictureMount_ = vqd::archive_mount("data/2d/picture", picturePack_.data(), picturePack_.size(), 0,
                                           vqd::kArchiveOnMemory);
        EXPECT_NE(pictureMount_, 0u);
    }
    ~OptionPageFiles() {
        if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
        if (pictureMount_ != 0) vqd::archive_unmount(pictureMount_);
    }
    OptionPageFiles(const OptionPageFiles&) = delete;
    OptionPageFiles& operator=(const OptionPageFiles&) = delete;

private:
    std::unique_ptr<CseProjects> projects_;
    std::string picturePack_;
    uint32_t pictureMount_ = 0;
};

}  // namespace zelk_test
