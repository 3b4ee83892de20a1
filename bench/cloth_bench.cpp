// Cloth steps per second for a grid of 50 strands of 10 nodes hanging from pinned roots, in wind: the cloth
// object's full sub-step (wind, gravity, integration, structural, shear and cross constraints, floor) against a
// plain Verlet loop of the same size with structural constraints only, in one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "src/cloth_obj.h"

namespace {

constexpr uint16_t kStrands = 50;
constexpr uint16_t kNodes = 10;
constexpr float kSpacing = 0.05f;

void BM_ClothObjectStep(benchmark::State& state) {
    ClothSimParam p;
    p.strands = kStrands;
    p.nodes = kNodes;
    p.crossSpacing = kSpacing;
    p.alongSpacing = kSpacing;
    CClothObjBase cloth(p);
    cloth.m_shearStiffness = 0.5f;
    const float origin[4] = {0, 2, 0, 1};
    cloth.ResetPose(origin);
    const float wind[4] = {0.001f, 0, 0.0005f, 0};
    for (auto _ : state) {
        cloth.ApplyWind(wind);
        cloth.Step();
        benchmark::DoNotOptimize(cloth.Node(kStrands - 1, kNodes - 1)->position[1]);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = kStrands * kNodes;
}
BENCHMARK(BM_ClothObjectStep);

// The textbook form: position Verlet with gravity and one pass of stick constraints along each strand.
void BM_PlainVerletStep(benchmark::State& state) {
    const size_t n = size_t(kStrands) * kNodes;
    std::vector<float> pos(n * 3), prev(n * 3);
    for (size_t s = 0; s < kStrands; ++s)
        for (size_t k = 0; k < kNodes; ++k) {
            float* q = &pos[(s * kNodes + k) * 3];
            q[0] = 0.01f * float(s);
            q[1] = 2.0f - kSpacing * float(k);
            q[2] = 0;
        }
    prev = pos;
    const float dt = 1.0f / 60.0f, g = -9.8f * 0.6f * dt * dt;
    const float wind[3] = {0.001f, 0, 0.0005f};
    for (auto _ : state) {
        for (size_t s = 0; s < kStrands; ++s)
            for (size_t k = 1; k < kNodes; ++k) {
                float* q = &pos[(s * kNodes + k) * 3];
                float* o = &prev[(s * kNodes + k) * 3];
                for (int c = 0; c < 3; ++c) {
                    const float v = (q[c] - o[c]) * 0.95f + wind[c] * 0.05f + (c == 1 ? g : 0.0f);
                    o[c] = q[c];
                    q[c] += v;
                }
            }
        for (size_t s = 0; s < kStrands; ++s)
            for (size_t k = 1; k < kNodes; ++k) {
                float* a = &pos[(s * kNodes + k) * 3];
                const float* b = &pos[(s * kNodes + k - 1) * 3];
                const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
                const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                if (l <= 0.0f) continue;
                const float e = (l - kSpacing) / l;
                for (int c = 0; c < 3; ++c) a[c] -= d[c] * e;
            }
        benchmark::DoNotOptimize(pos.back());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = kStrands * kNodes;
}
BENCHMARK(BM_PlainVerletStep);

}  // namespace
