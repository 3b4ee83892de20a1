// Game heap allocate/free of mixed sizes against the C runtime's malloc/free on the same sequence, from
// one thread and from four at once (each with its own blocks, all in the same category).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/base/heap.h"

namespace {

constexpr int kLive = 512;  // blocks kept alive at once

// The same mixed workload for both: mostly small objects, some medium, a few large.
struct Workload {
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> victims;
    Workload() {
        std::mt19937 rng(2024);
        for (int i = 0; i < 8192; ++i) {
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
        const size_t k = i % w.sizes.size();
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

}  // namespace
