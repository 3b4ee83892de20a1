// The first frames of a run: the window's start-up (its activation and focus, handled on the pump thread
// and handed to the frame loop) is over before the first frame reads the pad, so a press in the first frame
// reaches the pad slot in the authored run and in every replay, however late the pump thread runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_window_start {

constexpr uint32_t kFrames = 4;
constexpr uint32_t kPadSlotA = 1u << 0;  // the slot's bit of the pad's A button

// A held from the first frame on: pressed in frame 1 only.
e2e::PadRecord HoldA(const e2e::Snapshot&) {
    e2e::PadRecord r;
    r.buttons = e2e::kPadA;
    return r;
}

void ExpectSettledStart(const e2e::RunResult& run, const char* which) {
    ASSERT_EQ(run.exitCode, 0) << which << "\n" << run.log;
    ASSERT_EQ(run.snapshots.size(), size_t(kFrames)) << which;
    const e2e::Snapshot& first = run.snapshots.front();
    EXPECT_EQ(first.Get("window.active"), 1) << which << ": the first frame ran before the window's activation";
    EXPECT_EQ(first.Get("window.queued"), 0) << which << ": the window's start-up records wait for later frames";
    EXPECT_EQ(first.Get("slot.pressed"), int64_t(kPadSlotA)) << which << ": the first frame's press was not read";
    EXPECT_EQ(run.snapshots[1].Get("slot.pressed"), 0) << which << ": a held button is pressed in its first frame only";
}

}  // namespace e2e_window_start
}  // namespace

TEST(E2eWindowStart, TheFirstFramesPressReachesThePadSlotInTheAuthoredRunAndInEveryReplay) {
    using namespace e2e_window_start;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan author;
    author.author = &HoldA;
    author.recordName = "start";
    author.frameLimit = kFrames;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ExpectSettledStart(recorded, "authored");

    const e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult once = e2e::RunGame(temp.path(), replay);
    ExpectSettledStart(once, "first replay");
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, once.snapshots), "");
    const e2e::RunResult twice = e2e::RunGame(temp.path(), replay);
    ExpectSettledStart(twice, "second replay");
    EXPECT_EQ(e2e::FirstDivergence(once.snapshots, twice.snapshots), "");
}
