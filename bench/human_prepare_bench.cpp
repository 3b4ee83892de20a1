// Humans prepared per second: 100 people of a 120-bone skeleton, each with a body and a head on the full
// skeleton and an accessory of its own 24 bones, prepared from a motion's pose (bone matrices, face, look,
// wind), skinned (the palettes) and given their constant rows, a frame at a time: the skinning jobs on the job workers against
// the same work on one thread, in one run; the speed-up benchmark takes turns between the two and reports
// their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/system/handle.h"
#include "engine/system/job.h"
#include "engine/system/thread_block.h"
#include "platform/gpu/control.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/mesh_human.h"
#include "src/scene/scene_frame.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/gmd_writer.cpp"

namespace {

constexpr int kPeople = 100;
constexpr uint32_t kBones = 120;
constexpr uint32_t kAccessoryBones = 24;

// A skeleton whose bones hang in a chain of eight, side by side, with the face and the eyes among them.
zelk_test::gmd_spec Skeleton(const std::string& name, uint32_t bones, const char* prefix) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < bones; ++i) names.push_back(std::string(prefix).append(std::to_string(i)));
    if (bones > 12) names[9] = "face", names[10] = "_eye_r", names[11] = "_eye_l";
    zelk_test::gmd_spec s = zelk_test::gmd_skeleton(name, names);
    for (uint32_t i = 0; i < bones; ++i) {
        if (i % 8 != 7 && i + 1 < bones) s.nodes[i].first_child = uint16_t(i + 1);
        else if (i + 1 < bones) s.nodes[i - 7].next_sibling = uint16_t(i + 1);
        s.bone_matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    }
    return s;
}

class People {
public:
    People() {
        plat::gpu::control().reset();
        get_display_info().reset();
        vqd::handle_table_init(256);
        config_ = gs_test::small_config();
        vqd::gs_init(&config_);
        skeleton_ = Load<CMesh>(Skeleton("c_skeleton", kBones, "b"));
        // The motion's pose, as a human hands it over: one matrix a bone in the person's model space.
        pose_.resize(kBones);
        for (uint32_t b = 0; b < kBones; ++b) {
            std::memset(pose_[b].m, 0, sizeof pose_[b].m);
            pose_[b].m[0] = pose_[b].m[5] = pose_[b].m[10] = pose_[b].m[15] = 1.0f;
            pose_[b].m[13] = 0.01f * float(b);
        }
        for (int i = 0; i < kPeople; ++i) {
            auto d = std::make_unique<CHumanDraw>();
            d->m_bodyClass = 1;
            d->SetSkeleton(skeleton_);
            AddPart(d.get(), Skeleton("c_bd_body", kBones, "b"));
            AddPart(d.get(), Skeleton("c_ft_head", kBones, "b"));
            // Its first bones share the skeleton's names, the rest are its own: it needs its own map.
            zelk_test::gmd_spec accessory = Skeleton("c_ac_bag", kAccessoryBones, "b");
            for (uint32_t b = 12; b < kAccessoryBones; ++b) accessory.nodes[b].name = std::string("bag").append(std::to_string(b));
            AddPart(d.get(), accessory);
            draws_.push_back(std::move(d));
        }
    }
    ~People() {
        draws_.clear();
        HumanCachesCollect();
        delete skeleton_;
        vqd::gs_shutdown();
        vqd::handle_table_release();
    }
    // One frame: every person prepared, then drawn far enough to wait for its palettes and take its rows.
    void Frame(float t) {
        BeginParallelHumanSection();
        for (size_t i = 0; i < draws_.size(); ++i) {
            const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i), 0, t, 1};
            draws_[i]->SetEffectChannel(3, 0.5f);
            draws_[i]->PrepareDraw(reinterpret_cast<const float(*)[16]>(pose_.data()), kBones, world, 1);
        }
        EndParallelHumanSection();
        for (auto& d : draws_) {
            d->WaitSkinning();
            d->UploadConstants();
        }
    }
    float Check() const { return draws_.back()->m_palette != nullptr ? draws_.back()->m_palette[5][3] : 0.0f; }

private:
    template <typename Mesh>
    Mesh* Load(const zelk_test::gmd_spec& spec) {
        const std::vector<uint8_t> file = zelk_test::gmd_build_file(spec);
        const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
        if (handle <= 0) return nullptr;
        auto* mesh = new Mesh(handle);
        ReleaseModelHandle(handle);
        return mesh;
    }
    void AddPart(CHumanDraw* d, const zelk_test::gmd_spec& spec) {
        uint8_t key[32];
        MakeNameKey(key, spec.name.c_str());
        human_draw::CDrawObject* o = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 2, 0x80000000u);
        if (o->model->state != 3) {  // a part already loaded for another person is shared
            o->model->StartLoad(2);
            o->model->loader->mesh = Load<CHumanMesh>(spec);
        }
        o->prev = d->m_last;
        (d->m_last != nullptr ? d->m_last->next : d->m_first) = o;
        d->m_last = o;
        ++d->m_objectCount;
        d->m_hasPartList = true;
        for (int i = 0; i < 4 && o->loadState != 3; ++i) o->StepLoad(d);
    }

    struct Matrix {
        float m[16];
    };
    vqd::gs_config config_;
    std::vector<Matrix> pose_;
    CMesh* skeleton_ = nullptr;
    std::vector<std::unique_ptr<CHumanDraw>> draws_;
};

void BM_HumanPrepareOnWorkers(benchmark::State& state) {
    const uint32_t savedWorker = vqd::current_thread_block().worker_number;
    {
        // The people first: they bring up the handle table that the workers and their semaphores live in.
        People people;
        if (vqd::job_system_start() != 0) {
            state.SkipWithError("job_system_start failed");
            return;
        }
        float t = 0.0f;
        for (auto _ : state) {
            people.Frame(t += 1.0f);
            vqd::job_frame_end();
            benchmark::DoNotOptimize(people.Check());
        }
        vqd::job_frame_end();
        vqd::job_system_stop();
    }
    vqd::current_thread_block().worker_number = savedWorker;
    state.SetItemsProcessed(state.iterations() * kPeople);
    state.counters["people"] = kPeople;
}
BENCHMARK(BM_HumanPrepareOnWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same frames with no job workers: every palette is computed where it is asked for.
void BM_HumanPrepareOneThread(benchmark::State& state) {
    People people;
    float t = 0.0f;
    for (auto _ : state) {
        people.Frame(t += 1.0f);
        benchmark::DoNotOptimize(people.Check());
    }
    state.SetItemsProcessed(state.iterations() * kPeople);
    state.counters["people"] = kPeople;
}
BENCHMARK(BM_HumanPrepareOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both in one run, by turns: twenty frames on the job workers, then twenty with no workers, and so on;
// the speed-up is the ratio of the frames' times.
void BM_HumanPrepareSpeedup(benchmark::State& state) {
    constexpr int kFramesPerTurn = 20;
    const uint32_t savedWorker = vqd::current_thread_block().worker_number;
    double seconds[2] = {0.0, 0.0};
    int frames[2] = {0, 0};
    {
        People people;
        float t = 0.0f;
        for (auto _ : state) {
            for (int workers = 1; workers >= 0; --workers) {
                if (workers != 0 && vqd::job_system_start() != 0) {
                    state.SkipWithError("job_system_start failed");
                    return;
                }
                for (int f = 0; f < kFramesPerTurn; ++f) {
                    const auto t0 = std::chrono::steady_clock::now();
                    people.Frame(t += 1.0f);
                    if (workers != 0) vqd::job_frame_end();
                    seconds[workers] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                    ++frames[workers];
                    benchmark::DoNotOptimize(people.Check());
                }
                if (workers != 0) {
                    vqd::job_frame_end();
                    vqd::job_system_stop();
                }
            }
        }
    }
    vqd::current_thread_block().worker_number = savedWorker;
    const double on_workers = seconds[1] / frames[1], one = seconds[0] / frames[0];
    state.counters["workers_us"] = on_workers * 1e6;
    state.counters["one_us"] = one * 1e6;
    state.counters["speedup"] = one / on_workers;
}
BENCHMARK(BM_HumanPrepareSpeedup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
