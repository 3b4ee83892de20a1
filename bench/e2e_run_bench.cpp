// The whole game headless, as the end-to-end run plays it: boot, the title, a new game and the first
// stage's field with its pause menu, through the real frame loop with the frames not held to real time.
// Reports the frames per second of the whole game over the run and the peak resident memory of a run.
// Each run is a child process of its own (the program's globals are its own there), on the generated
// data tree.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {

void BM_WholeGameHeadlessIntoTheField(benchmark::State& state) {
    zelk_test::TempDir temp;
    std::string error;
    if (zelk_test::write_boot_data_tree(temp.path(), &error).empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    uint64_t frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        e2e::RunPlan plan;
        plan.author = e2e::Author{};
        plan.recordName = "bench";
        plan.stop = e2e::StopInTheField{};
        plan.frameLimit = 1500;
        const auto from = std::chrono::steady_clock::now();
        const e2e::RunResult run = e2e::RunGame(temp.path(), plan);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        if (run.exitCode != 0 || run.snapshots.empty() || !e2e::FieldRunning(run.snapshots.back())) {
            state.SkipWithError("the run did not reach the field");
            return;
        }
        frames += run.snapshots.size();
    }
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["frames_per_run"] = double(frames) / double(state.iterations());
    state.counters["frames_per_second"] = seconds > 0.0 ? double(frames) / seconds : 0.0;
    state.counters["peak_rss_MiB"] = double(children.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_WholeGameHeadlessIntoTheField)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
