// Frame steps per second of 500 bodies (spheres and boxes) on a floor of the collision world: some resting,
// some stacked and knocked into each other, a fifth thrown again every 30 frames so the frame keeps working.
// The same scene is stepped with the task threads and forced onto one thread, in one run; the speed-up
// benchmark takes turns between the two, thirty frames (one throw) at a time, and reports their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "engine/system/handle.h"
#include "engine/system/task_thread.h"
#include "src/mission/mission_flags.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/physics_world.h"

namespace {

using ct::vec4;

constexpr int kBodies = 500;
constexpr uint32_t kBlockSize = 16384 + 128 * 2048;

struct Floor {
    uint8_t* block = nullptr;
    std::vector<ops::ActorShape*> shapes;

    Floor() {
        MissionAttributeStandIn = 0;
        ct::reset_world(0);
        block = static_cast<uint8_t*>(std::aligned_alloc(128, kBlockSize));
        ct::init_world(block, kBlockSize);
        ct::quadrangle q{};
        q.normal = vec4{0, 1, 0, 0};
        q.corner[0] = vec4{-400, 0, -400, 0};
        q.corner[1] = vec4{-400, 0, 400, 0};
        q.corner[2] = vec4{400, 0, 400, 0};
        q.corner[3] = vec4{400, 0, -400, 0};
        ct::add_quadrangle(q, 0, 0xFFFFFFFFu, 0);
        ops::PhysicsStartup();
        for (int i = 0; i < kBodies; ++i) {
            // Columns of three: the lowest rests, the two above fall on it.
            const float x = float(i / 3 % 25) * 3.0f - 36.0f, z = float(i / 75) * 3.0f - 10.0f;
            const float y = 0.5f + float(i % 3) * 1.2f;
            ops::ActorShape* s = nullptr;
            if (i % 2 == 0) {
                s = ops::CreateActorShapeSphere(0, ct::sphere{vec4{x + 0.2f * float(i % 3), y, z, 0.5f}}, vec4{0.2f, 0.5f, 0, 1});
            } else {
                ct::orbox b{vec4{x, y, z, 0.75f}, vec4{0.4f, 0.4f, 0.4f, 0}, vec4{0, 0, 0, 1}};
                s = ops::CreateActorShapeBox(0, b, vec4{0.2f, 0.5f, 0, 1});
            }
            s->SetGroup(2);
            shapes.push_back(s);
        }
    }
    ~Floor() {
        for (ops::ActorShape* s : shapes) ops::DestroyActorShape(s);
        ops::PhysicsShutdown();
        ct::shutdown_world();
        ct::reset_world(0);
        std::free(block);
    }
    void frame(int n) {
        if (n % 30 == 0)  // every half second a fifth of the bodies is thrown into its neighbours
            for (size_t i = size_t(n / 30 % 5); i < shapes.size(); i += 5)
                shapes[i]->SetPose(shapes[i]->Body()->position + vec4{0, 0.5f, 0, 0}, vec4{0.05f, 0.05f, 0, 0},
                                   vec4{0, 0, 0, 1}, 1);
        for (ops::ActorShape* s : shapes) s->UpdateMotion();
        ops::PhysicsFrameStep();
    }
};

void run(benchmark::State& state, bool threads) {
    vqd::handle_table_init(256);
    if (threads) vqd::mt_task_start(4);
    vqd::mt_force_single_thread(!threads);
    {
        Floor f;
        int n = 0;
        double stepped = 0.0, jobs = 0.0;
        for (auto _ : state) {
            f.frame(n++);
            stepped += ops::LastPhysicsFrameStats().scenes_stepped;
            jobs += ops::LastPhysicsFrameStats().jobs;
        }
        state.counters["frames/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
        state.counters["jobs/frame"] = n > 0 ? jobs / n : 0.0;
        state.counters["stepped/frame"] = n > 0 ? stepped / n : 0.0;
    }
    vqd::mt_force_single_thread(false);
    if (threads) vqd::mt_task_stop();
    vqd::handle_table_release();
}

void BM_FrameStepTaskThreads(benchmark::State& state) { run(state, true); }
void BM_FrameStepOneThread(benchmark::State& state) { run(state, false); }

// Both ways in one run: rounds of thirty frames, every other round forced onto one thread.
void BM_FrameStepSpeedup(benchmark::State& state) {
    vqd::handle_table_init(256);
    vqd::mt_task_start(4);
    {
        Floor f;
        int n = 0;
        double seconds[2] = {0.0, 0.0};
        int frames[2] = {0, 0};
        for (auto _ : state) {
            const int one = n / 30 % 2;
            vqd::mt_force_single_thread(one != 0);
            const auto t0 = std::chrono::steady_clock::now();
            f.frame(n++);
            seconds[one] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++frames[one];
        }
        if (frames[0] > 0 && frames[1] > 0) {
            const double threads = seconds[0] / frames[0], single = seconds[1] / frames[1];
            state.counters["threads_ms"] = threads * 1e3;
            state.counters["one_ms"] = single * 1e3;
            state.counters["speedup"] = single / threads;
        }
    }
    vqd::mt_force_single_thread(false);
    vqd::mt_task_stop();
    vqd::handle_table_release();
}

BENCHMARK(BM_FrameStepTaskThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameStepOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameStepSpeedup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();
