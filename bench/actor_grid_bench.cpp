// A crowd's moves through the actor grid: 121 walkers over a 13 x 12 m street (three or four to a 2 m cell),
// each moved once a frame in list order by a small step, as the motion update moves the characters' bodies;
// a few steps a frame cross into the next cell. Time per frame of moves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/actor_base.h"

namespace {

using Grue3Physics::ActorShape;
using ct::vec4;

class Walker : public ActorShape {
public:
    Walker(float x, float z) : ActorShape(Grue3Physics::kActorCharacter, vec4{x, 0, z, 0.3f}, 1) {}
    vec4 GetCentre() const override { return start; }
    uint8_t TouchesSphere(const ct::sphere&) const override { return 0; }
    uint8_t TouchesBox(const ct::aabox&) const override { return 0; }
};

void BM_CrowdMoves(benchmark::State& state) {
    Grue3Physics::CreateActorGrid();
    constexpr int kWalkers = 121;
    std::vector<std::unique_ptr<Walker>> crowd;
    for (int i = 0; i < kWalkers; ++i) {
        crowd.push_back(std::make_unique<Walker>(1.1f * float(i % 11), 1.1f * float(i / 11)));
        Grue3Physics::Move(crowd.back().get(), crowd.back()->start, vec4{0, 0, 0, 0});
    }
    int frame = 0;
    for (auto _ : state) {
        // Each walker paces to and fro over 1.6 m, a 0.02 m step a frame.
        const float phase = float(frame % 160);
        const float offset = 0.02f * (phase < 80.0f ? phase : 160.0f - phase);
        for (int i = 0; i < kWalkers; ++i) {
            Walker& w = *crowd[i];
            const float x = 1.1f * float(i % 11) + offset;
            Grue3Physics::Move(&w, vec4{x, 0, w.start.z, 0.3f}, vec4{0.02f, 0, 0, 0});
        }
        ++frame;
        benchmark::ClobberMemory();
    }
    crowd.clear();
    Grue3Physics::DestroyActorGrid();
}
BENCHMARK(BM_CrowdMoves);

}  // namespace

BENCHMARK_MAIN();
