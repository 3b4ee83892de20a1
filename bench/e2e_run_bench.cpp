// The whole game headless, through the real frame loop with the frames not held to real time, on the
// generated data trees. Two runs: the end-to-end run's short one (boot, the title, a new game and the first
// stage's field with its pause menu), and the one recording of the whole end-to-end run (boot, the title, New
// Game, the story battle, the field and its street, the street encounter's fight, a save, the return to the
// title, the Load, back in the stage), recorded once by its author and played back in each timed run from an
// empty save folder; and the recording from the field into the minigames and back, played the same way. Each reports the frames of a run, the frames per second of the whole game over the runs
// and the peak resident memory of a run. Each run is a child process of its own (the program's globals are
// its own there).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "src/save_data/save_data.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/minigame_recording.h"
#include "tests/e2e/one_recording.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_minigames.h"
#include "tests/support/boot_data_minigames_fishing.h"
#include "tests/support/boot_data_whole_story.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {

// A run is a forked child: it starts with every page this process holds resident, so the snapshots a run
// before left in this process's heap would count in the next run's peak. They are handed back to the system
// before each run (outside the timing).
void ReleaseWhatTheRunsBeforeLeft() { malloc_trim(0); }

// The runs of one benchmark: their frames and wall time, and the figures reported from them.
struct RunTally {
    uint64_t frames = 0;
    double seconds = 0.0;

    // One run of the program with `plan` in `folder`, its wall time counted (and answered in `took`).
    e2e::RunResult Time(const std::string& folder, const e2e::RunPlan& plan, double* took = nullptr) {
        ReleaseWhatTheRunsBeforeLeft();
        const auto from = std::chrono::steady_clock::now();
        e2e::RunResult run = e2e::RunGame(folder, plan);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        seconds += t;
        if (took != nullptr) *took = t;
        return run;
    }
    // The frames of a run, the frames per second over the runs, and the largest peak resident memory of the
    // runs this program has made so far (every benchmark's, an authoring run's too).
    void Report(benchmark::State& state) const {
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        state.counters["frames_per_run"] = double(frames) / double(state.iterations());
        state.counters["frames_per_second"] = seconds > 0.0 ? double(frames) / seconds : 0.0;
        state.counters["peak_rss_MiB"] = double(children.ru_maxrss) / 1024.0;
    }
};

void BM_WholeGameHeadlessIntoTheField(benchmark::State& state) {
    zelk_test::TempDir temp;
    std::string error;
    if (zelk_test::write_boot_data_tree(temp.path(), &error).empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    RunTally tally;
    for (auto _ : state) {
        e2e::RunPlan plan;
        plan.author = e2e::Author{};
        plan.recordName = "bench";
        plan.stop = e2e::StopInTheField{};
        plan.frameLimit = 1500;
        const e2e::RunResult run = tally.Time(temp.path(), plan);
        if (run.exitCode != 0 || run.snapshots.empty() || !e2e::FieldRunning(run.snapshots.back())) {
            state.SkipWithError("the run did not reach the field");
            return;
        }
        tally.frames += run.snapshots.size();
    }
    tally.Report(state);
}
BENCHMARK(BM_WholeGameHeadlessIntoTheField)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Removes the save slot file a run wrote under `folder`; answers how many it removed.
int RemoveTheSlotFile(const std::string& folder) {
    char name[32];
    if (!CSaveData::SlotFileName(0, 1, name, sizeof name)) return -1;
    int removed = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() == name) removed += std::filesystem::remove(entry.path()) ? 1 : 0;
    return removed;
}

// The one recording, authored once outside the timing; each timed run plays it back from an empty save folder
// (the slot file the run before wrote removed, outside the timing). The time of a run is its own wall time.
void BM_WholeGameOneRecording(benchmark::State& state) {
    zelk_test::TempDir temp;
    std::string error;
    if (!zelk_test::write_whole_story_tree(temp.path(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const e2e::RunPlan author = e2e_one::AuthorPlan("one");
    e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    if (recorded.exitCode != 0 || recorded.snapshots.empty() || recorded.snapshots.back().frame >= author.frameLimit) {
        state.SkipWithError("the one recording never got through");
        return;
    }
    const e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const size_t recordedFrames = recorded.snapshots.size();
    recorded = e2e::RunResult{};
    RunTally tally;
    for (auto _ : state) {
        if (RemoveTheSlotFile(temp.path()) != 1) {
            state.SkipWithError("the run before wrote no slot file");
            return;
        }
        double took = 0.0;
        const e2e::RunResult run = tally.Time(temp.path(), replay, &took);
        state.SetIterationTime(took);
        if (run.exitCode != 0 || run.snapshots.size() != recordedFrames || !e2e::FieldRunning(run.snapshots.back())) {
            state.SkipWithError("the playback did not run the recording through to the loaded field");
            return;
        }
        tally.frames += run.snapshots.size();
    }
    tally.Report(state);
}
BENCHMARK(BM_WholeGameOneRecording)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The recording from the field into the minigames and back, authored once outside the timing; each timed run
// plays it back from an empty save folder (emptied outside the timing).
void BM_WholeGameMinigames(benchmark::State& state) {
    const zelk_test::FishingBaitTexts bait;  // the fishing visit takes its bait by the bait's texts
    zelk_test::TempDir temp;
    std::string error;
    if (!zelk_test::write_minigame_tree(temp.path(), e2e_minigames::DartsLedPages(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const e2e::RunPlan author = e2e_minigames::AuthorPlan("minigames");
    e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    if (recorded.exitCode != 0 || recorded.snapshots.empty() || recorded.snapshots.back().frame >= author.frameLimit) {
        const std::string why = "the minigame recording never got through (exit " + std::to_string(recorded.exitCode) + ", " +
                                std::to_string(recorded.snapshots.size()) + " frames)";
        state.SkipWithError(why.c_str());
        return;
    }
    const e2e::RunPlan replay = e2e_minigames::ReplayPlan(recorded);
    const size_t recordedFrames = recorded.snapshots.size();
    recorded = e2e::RunResult{};
    RunTally tally;
    for (auto _ : state) {
        e2e_minigames::EmptySaveFolder(temp.path());
        double took = 0.0;
        const e2e::RunResult run = tally.Time(temp.path(), replay, &took);
        state.SetIterationTime(took);
        if (run.exitCode != 0 || run.snapshots.size() != recordedFrames || !e2e::FieldRunning(run.snapshots.back())) {
            state.SkipWithError("the playback did not run the minigame recording through to the field");
            return;
        }
        tally.frames += run.snapshots.size();
    }
    tally.Report(state);
}
BENCHMARK(BM_WholeGameMinigames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
