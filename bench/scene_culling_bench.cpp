// View-volume culling of 100,000 oriented boxes: the scalar test of each box on one thread against the
// box-group kernel spread over the task threads (groups of 64, one view-volume test of the group's bound
// first). Items per second are culled boxes per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/system/handle.h"
#include "engine/system/task_thread.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"
#include "src/scene/visibility_jobs.h"

namespace {

constexpr uint32_t kBoxCount = 100000;
const float kBenchView[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Boxes scattered over a square kilometre around the eye, about a fifth of them in view.
struct Scene {
    std::vector<float> boxes;
    std::vector<uint8_t> flags = std::vector<uint8_t>(kBoxCount);
    std::vector<int32_t> depths = std::vector<int32_t>(kBoxCount);
    CCullingFOV fov;
    Scene() {
        uint32_t x = 2463534242u;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return float(x & 0xFFFF) / 65535.0f;
        };
        for (uint32_t i = 0; i < kBoxCount; ++i) {
            const float angle = next() * 6.2831853f;
            const float half[3] = {0.5f + next() * 3, 0.5f + next() * 3, 0.5f + next() * 3};
            const float b[12] = {next() * 1000 - 500, next() * 20, next() * 1000 - 500, 1,
                                 half[0], half[1], half[2], 0,
                                 0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f)};
            boxes.insert(boxes.end(), b, b + 12);
        }
        fov.SetPerspective(7281, 1.0f, 1000.0f, 16.0f / 9.0f);
        g_pCullingFOV = &fov;
        OccluderSet::Create();
        OccluderSet::Rebuild(kBenchView);
        g_CullFarLimit = -1000.0f;
    }
    const float (*List() const)[3][4] { return reinterpret_cast<const float (*)[3][4]>(boxes.data()); }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

void BM_CullBoxesScalar(benchmark::State& state) {
    Scene& s = TheScene();
    const auto* list = s.List();
    for (auto _ : state) {
        uint32_t seen = 0;
        for (uint32_t i = 0; i < kBoxCount; ++i) {
            float depth;
            const int32_t v = s.fov.IsQuatBoxVisible(&depth, list[i], kBenchView);
            s.flags[i] = uint8_t(v);
            seen += uint32_t(v);
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBoxCount);
}
BENCHMARK(BM_CullBoxesScalar)->Unit(benchmark::kMillisecond);

void BM_CullBoxesParallelKernel(benchmark::State& state) {
    Scene& s = TheScene();
    static bool started = false;
    if (!started) {
        vqd::handle_table_init(1024);
        vqd::mt_task_start(int32_t(std::thread::hardware_concurrency()));
        started = true;
    }
    for (auto _ : state) {
        CullBoxGroupsParallel(s.flags.data(), s.depths.data(), s.List(), kBoxCount, kBenchView);
        benchmark::DoNotOptimize(s.flags.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBoxCount);
}
BENCHMARK(BM_CullBoxesParallelKernel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
