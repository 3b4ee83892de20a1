// The driver's frame: a file request the game makes before the file manager's step of a frame completes at
// the end of that frame, never within it, however fast the file is read; so a load the mission asks for
// at the start of a frame is seen on the same frame in every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "src/app/game_loop.h"
#include "src/file/file_base.h"
#include "src/file/file_manager.h"
#include "tests/e2e/game_driver.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_frame_files {

constexpr uint32_t kRequestAfter = 5;  // the probe is asked for at the start of the frame after this one
constexpr const char* kProbeFile = "probe_frames.txt";

// A loader that notes the frame count its completion ran at, beside the count when it was made. It reads
// into a buffer of its own: what it checks is when the read completes, not whether a heap has room.
class Probe : public CFileBase {
public:
    explicit Probe(const char* path) : CFileBase(path, 0, kFileLoadCallerBuffer, 0, 0, false, s_buffer, sizeof s_buffer), madeAt_(g_FrameTickCount) {}
    void OnLoaded(uint32_t, int32_t result, uint32_t) override {
        if (std::FILE* f = std::fopen(kProbeFile, "w")) {
            std::fprintf(f, "%u %u %d\n", madeAt_, g_FrameTickCount, result);
            std::fclose(f);
        }
    }

private:
    static inline uint8_t s_buffer[64 * 1024];
    uint32_t madeAt_;
};

// Makes the probe at the start of frame kRequestAfter + 1, before the mission step and the file manager's
// step run. The request is a blocking one: the file manager's step would read it at once, as a reading
// thread that has already opened the file would let it.
struct MakeProbe {
    Probe* probe = nullptr;
    void operator()(const e2e::Snapshot& last) {
        if (last.frame == kRequestAfter && probe == nullptr && g_pFileManager != nullptr) {
            g_pFileManager->m_forceBlocking = 1;
            probe = new Probe("data/motion/property.bin");
            g_pFileManager->m_forceBlocking = 0;
        } else if (probe != nullptr && probe->IsLoaded()) {
            delete probe;
            probe = nullptr;
        }
    }
};

}  // namespace e2e_frame_files
}  // namespace

TEST(E2eFrameFiles, ARequestMadeAtTheStartOfAFrameCompletesAtThatFramesEndEvenWhenItCouldBeReadAtOnce) {
    using namespace e2e_frame_files;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan plan;
    plan.author = [](const e2e::Snapshot&) { return e2e::PadRecord{}; };
    plan.recordName = "frames";
    plan.frameHook = MakeProbe{};
    plan.frameLimit = kRequestAfter + 4;
    const e2e::RunResult run = e2e::RunGame(temp.path(), plan);
    ASSERT_EQ(run.exitCode, 0) << run.log;

    std::ifstream noted(temp.path() + "/" + kProbeFile);
    uint32_t madeAt = 0, completedAt = 0;
    int32_t result = -1;
    ASSERT_TRUE(noted >> madeAt >> completedAt >> result) << "the probe's load never completed";
    EXPECT_EQ(result, 1) << "the probe's file was read";
    EXPECT_EQ(madeAt, kRequestAfter);
    // The frame count moves on just before the frame's end: a completion within the frame would see the
    // count the request was made at.
    EXPECT_EQ(completedAt, madeAt + 1) << "the request completed within its frame, not at its end";
}
