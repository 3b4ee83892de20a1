// The player walks and runs over several cycles of its looping moves: the root motion carries it on at an
// even pace across every loop point, in the recording and in its replay alike, and the replay passes
// through the recording's states frame for frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_loops {

// In frames from the first frame the field runs: a walk of two and a half cycles, then a run of one and a
// half, so that loop points fall inside each stretch and not only where the stick changes.
constexpr uint32_t kWalkFrom = 10, kRunFrom = 85, kStandFrom = 130, kFieldFrames = 150;

struct Author {
    uint32_t fieldFrom = 0;
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (fieldFrom == 0 && e2e::FieldRunning(last)) fieldFrom = last.frame;
        if (fieldFrom == 0) return e2e::PressThroughTheTitle(last);
        const uint32_t t = last.frame - fieldFrom;
        e2e::PadRecord r;
        if (t >= kWalkFrom && t < kStandFrom) r.left_y = t < kRunFrom ? e2e::kWalkStick : e2e::kRunStick;
        return r;
    }
};

struct Stop {
    uint32_t fieldFrom = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (fieldFrom == 0 && e2e::FieldRunning(s)) fieldFrom = s.frame;
        return fieldFrom != 0 && s.frame >= fieldFrom + kFieldFrames;
    }
};

// The player's travel over the floor in each frame of [from, to) after the field first ran, in millimetres.
std::vector<double> Steps(const std::vector<e2e::Snapshot>& run, uint32_t from, uint32_t to) {
    uint32_t field = 0;
    for (const e2e::Snapshot& s : run)
        if (e2e::FieldRunning(s)) {
            field = s.frame;
            break;
        }
    std::vector<double> steps;
    for (size_t i = 1; i < run.size(); ++i) {
        if (field == 0 || run[i].frame < field + from || run[i].frame >= field + to) continue;
        const double dx = double(run[i].Get("player.x_mm") - run[i - 1].Get("player.x_mm"));
        const double dz = double(run[i].Get("player.z_mm") - run[i - 1].Get("player.z_mm"));
        steps.push_back(std::sqrt(dx * dx + dz * dz));
    }
    return steps;
}

void ExpectEvenPace(const std::vector<e2e::Snapshot>& run, const char* which) {
    struct Stretch {
        const char* name;
        uint32_t from, to;
        double perFrame;  // millimetres
    };
    // Past the first frames of each move (the turn onto the stick and the change of pace).
    const Stretch kStretches[] = {{"walk", kWalkFrom + 10, kRunFrom, 50.0}, {"run", kRunFrom + 10, kStandFrom, 150.0}};
    for (const Stretch& s : kStretches) {
        const std::vector<double> steps = Steps(run, s.from, s.to);
        ASSERT_EQ(steps.size(), size_t(s.to - s.from)) << which << " " << s.name;
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_NEAR(steps[i], s.perFrame, 0.2 * s.perFrame) << which << " " << s.name << ", field frame " << s.from + i;
    }
}

}  // namespace e2e_loops
}  // namespace

TEST(E2eLoopingMoves, TheWalkAndTheRunKeepAnEvenPaceAcrossTheirLoopPointsInTheRecordingAndItsReplay) {
    using namespace e2e_loops;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan author;
    author.author = Author{};
    author.recordName = "loops";
    author.stop = Stop{};
    author.frameLimit = 1500;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.recording.empty()) << recorded.log;
    ExpectEvenPace(recorded.snapshots, "recording");

    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult played = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(played.exitCode, 0) << played.log;
    ExpectEvenPace(played.snapshots, "replay");
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, played.snapshots), "") << played.log;
}
