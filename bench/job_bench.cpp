// Job dispatch: 8,192 jobs (small: 64 steps; larger: 2,048 steps) submitted in batches of up to 255 and joined (fork-join), against the
// same work run serially and against one std::thread per batch. And the CPU an idle engine burns: CPU
// seconds of the whole process per wall second while the started engine has nothing to do. The speed-up
// benchmark measures the fork-join and the serial run by turns in one run and reports their ratio. And what
// announcing a job, or dispatching a loop, costs its caller while the threads sleep, with and without a
// helper that takes the caller's wake.
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/system/handle.h"
#include "engine/system/job.h"
#include "engine/system/task_thread.h"
#include "engine/system/wake_relay.h"

namespace {

constexpr uint32_t kJobs = vqd::csl_job::kCapacity;
constexpr uint32_t kBatch = vqd::csl_job::kMaxBatch;

uint32_t g_out[kJobs];

// One job: `steps` dependent multiply-adds (64 steps take some 60 ns). Kept out of line, so that the
// serial run and the jobs run the very same instructions (where a loop lies can change its speed).
[[gnu::noinline]] void work(uint32_t i, uint32_t steps) {
    uint32_t x = i * 2654435761u + 1;
    for (uint32_t k = 0; k < steps; ++k) x = x * 1664525u + 1013904223u;
    g_out[i] = x;
}

struct JobSystem {
    JobSystem() {
        vqd::handle_table_init(1024);
        vqd::job_system_start();
    }
    ~JobSystem() {
        vqd::job_system_stop();
        vqd::handle_table_release();
    }
};

JobSystem& job_system() {
    static JobSystem jobs;
    return jobs;
}

// Every job submitted in batches, then every batch waited for, and the frame ended.
void fork_join(uint32_t steps, std::vector<uint32_t>& tickets) {
    tickets.clear();
    for (uint32_t first = 0; first < kJobs; first += kBatch) {
        const uint32_t n = std::min(kBatch, kJobs - first);
        uint32_t ticket = 0;
        vqd::csl_job::function_t* slots = vqd::job_alloc_slots(&ticket, n);
        for (uint32_t i = 0; i < n; ++i) slots[i] = [j = first + i, steps] { work(j, steps); };
        vqd::job_wake_batch(ticket);
        tickets.push_back(ticket);
    }
    for (uint32_t t : tickets) vqd::job_wait_batch(t);
    vqd::job_frame_end();
    benchmark::DoNotOptimize(g_out);
}

void serial(uint32_t steps) {
    for (uint32_t i = 0; i < kJobs; ++i) work(i, steps);
    benchmark::DoNotOptimize(g_out);
}

void BM_JobSystemForkJoin(benchmark::State& state) {
    const uint32_t steps = static_cast<uint32_t>(state.range(0));
    job_system();
    std::vector<uint32_t> tickets;
    tickets.reserve(kJobs / kBatch + 1);
    for (auto _ : state) fork_join(steps, tickets);
    state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_JobSystemForkJoin)->Arg(64)->Arg(2048)->UseRealTime();

void BM_Serial(benchmark::State& state) {
    const uint32_t steps = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) serial(steps);
    state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_Serial)->Arg(64)->Arg(2048)->UseRealTime();

// Both in one run, by turns: each iteration runs the jobs serially and then on the job system, and the
// speed-up is the ratio of their totals.
void BM_ForkJoinSpeedup(benchmark::State& state) {
    const uint32_t steps = static_cast<uint32_t>(state.range(0));
    job_system();
    std::vector<uint32_t> tickets;
    tickets.reserve(kJobs / kBatch + 1);
    double serial_s = 0.0, jobs_s = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        serial(steps);
        const auto t1 = std::chrono::steady_clock::now();
        fork_join(steps, tickets);
        const auto t2 = std::chrono::steady_clock::now();
        serial_s += std::chrono::duration<double>(t1 - t0).count();
        jobs_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["serial_us"] = serial_s / n * 1e6;
    state.counters["jobs_us"] = jobs_s / n * 1e6;
    state.counters["speedup"] = jobs_s > 0.0 ? serial_s / jobs_s : 0.0;
}
BENCHMARK(BM_ForkJoinSpeedup)->Arg(64)->Arg(2048)->UseRealTime();

void BM_StdThreadPerBatch(benchmark::State& state) {
    const uint32_t steps = static_cast<uint32_t>(state.range(0));
    std::vector<std::thread> threads;
    threads.reserve(kJobs / kBatch + 1);
    for (auto _ : state) {
        threads.clear();
        for (uint32_t first = 0; first < kJobs; first += kBatch) {
            const uint32_t n = std::min(kBatch, kJobs - first);
            threads.emplace_back([first, n, steps] {
                for (uint32_t i = first; i < first + n; ++i) work(i, steps);
            });
        }
        for (auto& t : threads) t.join();
        benchmark::DoNotOptimize(g_out);
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_StdThreadPerBatch)->Arg(64)->Arg(2048)->UseRealTime();

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A thread that looks anyway and takes the wakes handed on to it (as the render thread does between busy
// frames), for the benchmarks' runs with a helper.
struct RelayHelper {
    explicit RelayHelper(bool on) {
        if (on)
            thread = std::thread([this] {
                vqd::wake_relay_open();
                while (!done.load(std::memory_order_relaxed)) vqd::wake_relay_serve();
                vqd::wake_relay_close();
            });
    }
    ~RelayHelper() {
        done.store(true);
        if (thread.joinable()) thread.join();
    }
    std::atomic<bool> done{false};
    std::thread thread;
};

// What announcing one job costs its submitter (its own processor time) when the workers and the server
// have gone to sleep, as they do between a frame's bursts: the wakes the announcement makes are the cost.
// The job is then waited for without helping, so that a worker runs it. With a helper (argument 1) the wake
// is handed on, and the submitter makes no system call.
void BM_AnnounceToSleepingThreads(benchmark::State& state) {
    job_system();
    const RelayHelper helper(state.range(0) != 0);
    std::atomic<uint32_t> ran{0};
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // past the idle spin and the server's watch
        uint32_t ticket = 0;
        vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&ticket);
        *slot = [&ran] { ran.fetch_add(1, std::memory_order_relaxed); };
        const double c0 = thread_cpu_seconds();
        vqd::job_add_pending_wake();
        const double c1 = thread_cpu_seconds();
        while (vqd::job_batch_done(ticket) == 0) std::this_thread::yield();
        vqd::job_frame_end();
        state.SetIterationTime(c1 - c0);
    }
    benchmark::DoNotOptimize(ran.load());
}
BENCHMARK(BM_AnnounceToSleepingThreads)->ArgName("helper")->Arg(0)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A loop of one item per participant dispatched to sleeping task threads: the caller's own processor time
// for the dispatch and its share, without and with a helper that takes the caller's wake (argument 1).
void BM_LoopToSleepingTaskThreads(benchmark::State& state) {
    job_system();
    vqd::mt_task_start(4);
    auto helper = std::make_unique<RelayHelper>(state.range(0) != 0);
    const auto item = [](uint32_t, void*, uint32_t i) { work(i, 64); };
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the task threads stop watching and sleep
        const double c0 = thread_cpu_seconds();
        vqd::mt_parallel_for(item, nullptr, vqd::mt_task_count());
        state.SetIterationTime(thread_cpu_seconds() - c0);
    }
    helper.reset();  // before the task threads stop
    vqd::mt_task_stop();
    benchmark::DoNotOptimize(g_out);
}
BENCHMARK(BM_LoopToSleepingTaskThreads)->ArgName("helper")->Arg(0)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each iteration idles for 100 ms with the whole engine started (file threads, job workers, server).
void BM_IdleEngineCpu(benchmark::State& state) {
    vqd::engine_start(0x400000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // past the start-up work
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        const double c0 = process_cpu_seconds();
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cpu += process_cpu_seconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    vqd::engine_stop();
    state.counters["cpu_per_wall"] = wall > 0.0 ? cpu / wall : 0.0;
}
BENCHMARK(BM_IdleEngineCpu)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
