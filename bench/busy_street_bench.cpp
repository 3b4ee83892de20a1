// The whole game headless at scale, through the real frame loop with the frames not held to real time: the
// encounter stage's street peopled with N passers-by in the rain, and the street encounter's gang of E
// fighting the player (or, with no gang, the player walking the street), on the generated busy-street tree.
// Each run is a child process of its own, authored as the end-to-end run plays it; once the scene has run a
// few frames, a window of frames is measured in the child: the processor time of a frame (every thread),
// the main thread's share of it, the frame's wall time (the driver's own snapshot and file waits left out
// of all three and reported apart), and the peak resident memory. The job workers the engine wakes are one
// fewer than the processors the process may run on (at least one), so a run with W workers runs on W + 1
// processors.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "tests/e2e/busy_street_script.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_busy_street.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {

// The scene's frames before the window (its start-up settles) and the window's frames: with a gang the
// window holds the guard, the punches and the heat action.
constexpr uint32_t kWarmFrames = 30;
constexpr uint32_t kWindowFrames = 480;
constexpr const char* kReportTag = "busy-street-window";

int64_t ClockNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Sample {
    int64_t processNs = 0, mainNs = 0, wallNs = 0, driverNs = 0;
    static Sample Now() {
        const e2e::DriverCost driver = e2e::DriverCostSoFar();
        Sample s;
        s.driverNs = driver.threadCpuNs;
        // The driver works on the main thread: its time comes out of the process's and the thread's alike.
        s.processNs = ClockNs(CLOCK_PROCESS_CPUTIME_ID) - driver.threadCpuNs;
        s.mainNs = ClockNs(CLOCK_THREAD_CPUTIME_ID) - driver.threadCpuNs;
        s.wallNs = ClockNs(CLOCK_MONOTONIC) - driver.wallNs;
        return s;
    }
};

// The frames of the measured scene seen so far (0 until it first runs).
struct SceneFrames {
    std::function<bool(const e2e::Snapshot&)> running;
    uint32_t from = 0;
    uint32_t See(const e2e::Snapshot& s) {
        if (from == 0 && running(s)) from = s.frame;
        return from == 0 ? 0 : s.frame - from + 1;
    }
};

// Runs in the game before every frame (on its main thread): it rains, and the window's first and last frames
// take their samples; the last one writes the window's figures to the program's error output.
struct WindowMeter {
    SceneFrames scene;
    Sample from;
    int64_t enemies = -1;
    void operator()(const e2e::Snapshot& last) {
        e2e_busy_street::Rain(last);
        const uint32_t t = scene.See(last);
        if (t == kWarmFrames) {
            from = Sample::Now();
            enemies = last.Get("fighters.enemiesStanding", 0);
        }
        if (t != kWarmFrames + kWindowFrames) return;
        const Sample to = Sample::Now();
        rusage self{};
        getrusage(RUSAGE_SELF, &self);
        std::fprintf(stderr, "%s frames=%u process_ns=%lld main_ns=%lld wall_ns=%lld driver_ns=%lld peak_kib=%ld people=%lld walkers=%lld enemies=%lld\n",
                     kReportTag, kWindowFrames, (long long)(to.processNs - from.processNs), (long long)(to.mainNs - from.mainNs),
                     (long long)(to.wallNs - from.wallNs), (long long)(to.driverNs - from.driverNs), self.ru_maxrss, (long long)last.Get("street.placed", 0),
                     (long long)last.Get("street.walkers", 0), (long long)enemies);
        std::fflush(stderr);
    }
};

struct StopAfterTheWindow {
    SceneFrames scene;
    bool operator()(const e2e::Snapshot& s) { return scene.See(s) > kWarmFrames + kWindowFrames; }
};

// The figures of the window line in a run's log; empty when the run wrote none.
std::map<std::string, double> WindowFigures(const std::string& log) {
    std::map<std::string, double> figures;
    const size_t at = log.find(kReportTag);
    if (at == std::string::npos) return figures;
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t p = line.find(' ');
    while (p != std::string::npos) {
        const size_t eq = line.find('=', p), next = line.find(' ', p + 1);
        if (eq == std::string::npos) break;
        figures[line.substr(p + 1, eq - p - 1)] = std::atof(line.c_str() + eq + 1);
        p = next;
    }
    return figures;
}

// The processors the next child may run on: the first `count` the benchmark itself may use.
class Processors {
public:
    explicit Processors(uint32_t count) {
        sched_getaffinity(0, sizeof m_saved, &m_saved);
        cpu_set_t set;
        CPU_ZERO(&set);
        uint32_t taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) CPU_SET(cpu, &set), ++taken;
        m_enough = taken == count;
        sched_setaffinity(0, sizeof set, &set);
    }
    ~Processors() { sched_setaffinity(0, sizeof m_saved, &m_saved); }
    bool Enough() const { return m_enough; }

private:
    cpu_set_t m_saved;
    bool m_enough = false;
};

// The window's figures over the runs of one benchmark, and their report.
struct Tally {
    double processNs = 0, mainNs = 0, wallNs = 0, driverNs = 0, peakKib = 0, people = 0, walkers = 0;
    uint64_t frames = 0;
    // One run with `plan` in `folder`, its window measured in the scene `running` names; false (the state
    // told why) when the run never measured its window.
    bool Run(benchmark::State& state, const std::string& folder, e2e::RunPlan plan, const std::function<bool(const e2e::Snapshot&)>& running,
             int64_t enemies) {
        WindowMeter meter;
        meter.scene.running = running;
        plan.frameHook = meter;
        StopAfterTheWindow stop;
        stop.scene.running = running;
        plan.stop = stop;
        plan.frameLimit = 4000;
        const e2e::RunResult run = e2e::RunGame(folder, plan);
        const std::map<std::string, double> f = WindowFigures(run.log);
        if (run.exitCode != 0 || f.empty()) {
            state.SkipWithError("the run never measured its window");
            return false;
        }
        if (int64_t(f.at("enemies")) != enemies) {
            state.SkipWithError(("the encounter drew a gang of " + std::to_string(int(f.at("enemies"))) + ", not the one asked for").c_str());
            return false;
        }
        state.SetIterationTime(f.at("wall_ns") * 1e-9);
        frames += uint64_t(f.at("frames"));
        processNs += f.at("process_ns");
        mainNs += f.at("main_ns");
        wallNs += f.at("wall_ns");
        driverNs += f.at("driver_ns");
        peakKib = std::max(peakKib, f.at("peak_kib"));
        people = f.at("people");
        walkers = f.at("walkers");
        return true;
    }
    void Report(benchmark::State& state, uint32_t workers) const {
        if (frames == 0) return;
        const double perFrame = 1e-6 / double(frames);  // nanoseconds over the frames, in milliseconds a frame
        state.counters["cpu_ms_per_frame"] = processNs * perFrame;
        state.counters["main_ms_per_frame"] = mainNs * perFrame;
        state.counters["wall_ms_per_frame"] = wallNs * perFrame;
        state.counters["driver_ms_per_frame"] = driverNs * perFrame;
        state.counters["peak_MiB"] = peakKib / 1024.0;
        state.counters["people_placed"] = people;
        state.counters["walkers"] = walkers;
        state.counters["workers"] = workers;
    }
};

uint32_t ProcessorsFor(uint32_t workers) { return workers < 2 ? 2 : workers + 1; }

// Arguments: the passers-by, the gang, the job workers.
void BM_BusyStreet(benchmark::State& state) {
    const uint32_t passersBy = uint32_t(state.range(0)), gang = uint32_t(state.range(1)), workers = uint32_t(state.range(2));
    zelk_test::TempDir temp;
    std::string error;
    zelk_test::BusyStreetSpec spec;
    spec.passersBy = passersBy;
    spec.gang = gang;
    if (zelk_test::write_boot_data_tree(temp.path(), &error).empty() || !zelk_test::write_busy_street_tree(temp.path(), spec, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Processors processors(ProcessorsFor(workers));
    if (!processors.Enough()) {
        state.SkipWithError("not enough processors for the workers asked for");
        return;
    }
    Tally tally;
    const auto running = [gang](const e2e::Snapshot& s) { return e2e_busy_street::SceneRunning(s, gang); };
    for (auto _ : state)
        if (!tally.Run(state, temp.path(), e2e_busy_street::AuthorPlan(gang, "busy_street_bench"), running, gang)) return;
    tally.Report(state, workers);
}

void BusyStreetCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"N", "E", "workers"});
    // The wanderer manager's limits leave room for 121 passers-by: the last row is the street full.
    for (int64_t workers : {1, 2, 3, 4})
        for (int64_t n : {int64_t(25), int64_t(50), int64_t(100), int64_t(zelk_test::kBusyStreetMostPassersBy)})
            for (int64_t e : {0, 3, 6}) b->Args({n, e, workers});
}
BENCHMARK(BM_BusyStreet)->Apply(BusyStreetCases)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The title at rest on the plain generated tree, for the comparison: the press-start prompt shows and no
// button is pressed. Argument: the job workers.
void BM_TitleAtRest(benchmark::State& state) {
    const uint32_t workers = uint32_t(state.range(0));
    zelk_test::TempDir temp;
    std::string error;
    if (zelk_test::write_boot_data_tree(temp.path(), &error).empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Processors processors(ProcessorsFor(workers));
    if (!processors.Enough()) {
        state.SkipWithError("not enough processors for the workers asked for");
        return;
    }
    Tally tally;
    const auto resting = [](const e2e::Snapshot& s) { return s.Get("mission.type") == e2e::kTitleMission && s.Get("title.pressStart") == 1; };
    for (auto _ : state) {
        e2e::RunPlan plan;
        plan.author = [](const e2e::Snapshot&) { return e2e::PadRecord{}; };
        plan.recordName = "title_at_rest_bench";
        if (!tally.Run(state, temp.path(), plan, resting, 0)) return;
    }
    tally.Report(state, workers);
}
BENCHMARK(BM_TitleAtRest)->ArgName("workers")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
