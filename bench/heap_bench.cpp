// Game heap allocate/free of mixed sizes against the C runtime's malloc/free on the same sequence, from
// one thread and from four at once (each with its own blocks, all in the same category). The speed-up
// benchmarks run both by turns on the same threads in one run and report malloc's time over the heap's.
#include <benchmark/benchmark.h>

#include <barrier>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "engine/base/heap.h"

namespace {

constexpr int kLive = 512;  // blocks kept alive at once
// Steps of the sequence, a power of two: the loops wrap by a mask, so that the loop itself costs
// little beside what it measures.
constexpr size_t kSteps = 8192;
static_assert((kSteps & (kSteps - 1)) == 0);

// The same mixed workload for both: mostly small objects, some medium, a few large.
struct Workload {
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> victims;
    Workload() {
        std::mt19937 rng(2024);
        for (size_t i = 0; i < kSteps; ++i) {
            const uint32_t r = rng() % 100;
            sizes.push_back(r < 70 ? 16 + rng() % 240 : r < 95 ? 256 + rng() % 3840 : 4096 + rng() % 61440);
            victims.push_back(rng() % kLive);
        }
    }
};

const Workload& workload() {
    static const Workload w;
    return w;
}

template <typename Alloc, typename Free>
void run(benchmark::State& state, Alloc alloc, Free release) {
    const Workload& w = workload();
    std::vector<void*> live(kLive, nullptr);
    size_t i = size_t(state.thread_index()) * 1237;  // each thread its own place in the sequence
    for (auto _ : state) {
        const size_t k = i & (kSteps - 1);
        void*& slot = live[w.victims[k]];
        release(slot);
        slot = alloc(w.sizes[k]);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void*& p : live) release(p);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The game heap stays up for the whole program: the threads of a run start and end together, and no
// thread may free into a heap that another has shut down.
bool game_heap_up() {
    static const bool up = [] {
        if (vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800) != 0) return false;
        return vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0) == 0;
    }();
    return up;
}

void BM_GameHeapMixed(benchmark::State& state) {
    if (!game_heap_up()) {
        state.SkipWithError("heap_init failed");
        return;
    }
    run(state, [](uint32_t n) { return vqd::heap_alloc_any_thread(n); },
        [](void* p) { vqd::heap_free_any_thread(p); });
}
BENCHMARK(BM_GameHeapMixed)->UseRealTime();
BENCHMARK(BM_GameHeapMixed)->Threads(4)->UseRealTime();

void BM_MallocMixed(benchmark::State& state) {
    run(state, [](uint32_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_MallocMixed)->UseRealTime();
BENCHMARK(BM_MallocMixed)->Threads(4)->UseRealTime();

// A thread's blocks of one allocator, kept alive across the turns (on a cache line of its own).
struct alignas(64) Lane {
    std::vector<void*> live = std::vector<void*>(kLive, nullptr);
    size_t next = 0;
};

template <typename Alloc, typename Free>
void run_lane(Lane& lane, size_t ops, Alloc alloc, Free release) {
    const Workload& w = workload();
    for (size_t n = 0; n < ops; ++n, ++lane.next) {
        const size_t k = lane.next & (kSteps - 1);
        void*& slot = lane.live[w.victims[k]];
        release(slot);
        slot = alloc(w.sizes[k]);
        benchmark::DoNotOptimize(slot);
    }
}

// Threads that run the workload together, one turn at a time: every thread starts a turn at once and the
// turn's wall time is taken when the last one ends.
class Crew {
public:
    explicit Crew(int threads) : count_(threads), start_(threads), end_(threads), heap_(threads), crt_(threads) {
        for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { serve(t); });
    }
    ~Crew() {
        stop_ = true;
        start_.arrive_and_wait();
        for (std::thread& t : workers_) t.join();
        for (int t = 0; t < count_; ++t)
            for (void*& p : heap_[t].live) vqd::heap_free_any_thread(p);
        for (Lane& lane : crt_)
            for (void*& p : lane.live) std::free(p);
    }
    // Seconds for every thread to run `ops` operations on the game heap (game) or the C runtime.
    double turn(bool game, size_t ops) {
        game_ = game;
        ops_ = ops;
        const auto t0 = std::chrono::steady_clock::now();
        start_.arrive_and_wait();  // the crew's threads start
        work(0);
        end_.arrive_and_wait();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

private:
    void serve(int t) {
        for (;;) {
            start_.arrive_and_wait();
            if (stop_) {
                for (void*& p : heap_[t].live) vqd::heap_free_any_thread(p);  // on the thread that keeps them
                return;
            }
            work(t);
            end_.arrive_and_wait();
        }
    }
    void work(int t) {
        if (game_) run_lane(heap_[t], ops_, [](uint32_t n) { return vqd::heap_alloc_any_thread(n); },
                            [](void* p) { vqd::heap_free_any_thread(p); });
        else run_lane(crt_[t], ops_, [](uint32_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
    }
    int count_;
    std::barrier<> start_, end_;
    std::vector<Lane> heap_, crt_;
    std::vector<std::thread> workers_;
    bool game_ = false;
    size_t ops_ = 0;
    bool stop_ = false;
};

// Turns of 50,000 operations a thread, the game heap's and malloc's one after the other.
void BM_HeapSpeedup(benchmark::State& state) {
    if (!game_heap_up()) {
        state.SkipWithError("heap_init failed");
        return;
    }
    constexpr size_t kOps = 50000;
    double heap_s = 0.0, crt_s = 0.0;
    {
        Crew crew(static_cast<int>(state.range(0)));
        for (auto _ : state) {
            heap_s += crew.turn(true, kOps);
            crt_s += crew.turn(false, kOps);
        }
    }
    const double ops = double(state.iterations()) * kOps;
    state.counters["heap_ns"] = heap_s / ops * 1e9;
    state.counters["malloc_ns"] = crt_s / ops * 1e9;
    state.counters["speedup"] = heap_s > 0.0 ? crt_s / heap_s : 0.0;
}
BENCHMARK(BM_HeapSpeedup)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
