// A recording longer than the input recorder's ring: the recorder writes a file each time the ring fills and
// the last one as the run stops; a playback goes through every file in order and passes through the same
// states frame for frame, also after the first file's frames.
#include <gtest/gtest.h>

#include <string>

#include "src/input_recorder.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_long_recording {

constexpr uint32_t kFramesPastTheRing = 400;
constexpr uint32_t kStrideFrames = 150;  // the walk turns between forward and back this often

// Through the title into the field, then walking forward and back by turns: where the player stands at
// any frame follows from every record before it.
struct ToAndFro {
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (!e2e::FieldRunning(last)) return e2e::PressThroughTheTitle(last);
        e2e::PadRecord r;
        r.left_y = (last.frame / kStrideFrames) % 2 == 0 ? e2e::kWalkStick : int16_t(-e2e::kWalkStick);
        return r;
    }
};

}  // namespace e2e_long_recording
}  // namespace

TEST(E2eLongRecording, APlaybackGoesThroughEveryFileTheRecordingFilledAndPassesThroughTheSameStates) {
    using namespace e2e_long_recording;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    e2e::RunPlan author;
    author.author = ToAndFro{};
    author.recordName = "long";
    author.frameLimit = kRecorderFrames + kFramesPastTheRing;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_EQ(recorded.snapshots.size(), size_t(author.frameLimit));
    ASSERT_EQ(recorded.filledBefore.size(), 1u) << "the ring filled once";
    EXPECT_NE(recorded.filledBefore[0], recorded.recording);
    const e2e::Snapshot* walking = e2e::FirstWhere(recorded.snapshots, &e2e::FieldRunning);
    ASSERT_NE(walking, nullptr) << "the field never ran";
    ASSERT_LT(walking->frame, kRecorderFrames) << "the walk begins in the first file";

    const e2e::RunResult again = e2e::RunGame(temp.path(), e2e::ReplayOf(recorded));
    ASSERT_EQ(again.exitCode, 0) << again.log;
    EXPECT_EQ(again.snapshots.size(), recorded.snapshots.size());
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, again.snapshots), "");
    // The frames after the ring filled are played from the last file: the stick of the author's walk.
    const e2e::Snapshot& end = again.snapshots.back();
    EXPECT_EQ(end.Get("pad.leftY"), recorded.snapshots.back().Get("pad.leftY"));
    EXPECT_NE(end.Get("pad.leftY"), 0);
}
