// A full-screen layout of 40 objects and 400 nodes (a group and nine animated pictures each, four key
// tracks a picture) played and drawn each frame: the 2-D step's update of every play state and the
// foreground layer's quads in the 2-D batch, against evaluation alone. Reported as nodes a second, from
// which nodes per millisecond follow.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/sprite_list.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "src/cse/layout.h"
#include "src/file/file_manager.h"
// The benchmarks are built without the test libraries; the writers are compiled in directly.
#include "tests/support/csb_writer.cpp"
#include "tests/support/par_writer.cpp"

namespace {

constexpr int kObjects = 40;
constexpr int kPictures = 9;
constexpr int kNodes = kObjects * (kPictures + 1);

zelk_test::CsbProjectSpec FullScreen() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 0.5f, 0.5f}, CsbRect{0.5f, 0.0f, 1.0f, 0.5f}}};
    for (int o = 0; o < kObjects; ++o) {
        zelk_test::CsbObjectSpec object;
        zelk_test::CsbNodeSpec group;
        group.kind = kCsbNodeGroup;
        group.x = float(o % 8) * 160.0f + 80.0f;
        group.y = float(o / 8) * 144.0f + 72.0f;
        object.nodes.push_back(group);
        zelk_test::CsbAnimSpec anim{0, 0, 600, {}};
        for (int n = 0; n < kPictures; ++n) {
            zelk_test::CsbNodeSpec picture;
            picture.parent = 0;
            picture.number = uint8_t(n + 1);
            picture.x = float(n % 3) * 40.0f - 40.0f;
            picture.y = float(n / 3) * 40.0f - 40.0f;
            picture.width = picture.height = 36.0f;
            picture.sprite = uint32_t(n % 2);
            picture.priority = uint16_t(n);
            object.nodes.push_back(picture);
            const uint16_t node = uint16_t(n + 1);
            anim.tracks.push_back({node, kCsbChannelX, kCsbLinear, {{0.0f, picture.x}, {300.0f, picture.x + 20.0f}, {600.0f, picture.x}}});
            anim.tracks.push_back({node, kCsbChannelY, kCsbLinear, {{0.0f, picture.y}, {600.0f, picture.y + 10.0f}}});
            anim.tracks.push_back({node, kCsbChannelAlpha, kCsbLinear, {{0.0f, 0.0f}, {60.0f, 255.0f}}});
            anim.tracks.push_back({node, kCsbChannelRotation, kCsbLinear, {{0.0f, 0.0f}, {600.0f, 65536.0f}}});
        }
        object.anims.push_back(anim);
        p.objects.push_back(object);
    }
    return p;
}

// The file system, a file manager, the 2-D batch and the loaded, built layout for the whole run.
struct World {
    std::string pack;
    uint32_t mount = 0;
    CCSEObjAll* layout = nullptr;

    World() {
        vqd::handle_table_init(4096);
        vqd::time_init();
        vqd::file_system_start(64, 0);
        auto* files = new CFileManager(64);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        vqd::gs_create_batch_list(vqd::kBatchListRecords);
        CseCommonInit();
        pack = zelk_test::write_par({{"pjs_full.csb", zelk_test::write_csb(FullScreen())}});
        mount = vqd::archive_mount("data/2d/cse", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
        layout = new CCSEObjAll("pjs_full", 0);
        while (g_pFileManager->HasPendingRequests()) g_pFileManager->Update();
        layout->Setup(1);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// Nodes a second (the figure divided by 1,000 is nodes per millisecond).
void Report(benchmark::State& state) {
    state.counters["nodes"] = benchmark::Counter(double(state.iterations()) * kNodes, benchmark::Counter::kIsRate);
}

// The built layout, or null (the run is skipped) when it did not build.
CCSEObjAll* Layout(benchmark::State& state) {
    CCSEObjAll* layout = TheWorld().layout;
    if (layout->GetObjCount() == kObjects) return layout;
    state.SkipWithError("the layout did not build");
    return nullptr;
}

void BM_LayoutUpdateAndDraw(benchmark::State& state) {
    if (Layout(state) == nullptr) return;
    for (auto _ : state) {
        CseUpdatePlayStates();
        CSEQueueLayouts(0);
        benchmark::DoNotOptimize(vqd::gs_batch_list()->count);
        vqd::gs_reset_batch_list();
    }
    Report(state);
}
BENCHMARK(BM_LayoutUpdateAndDraw);

void BM_LayoutEvaluateOnly(benchmark::State& state) {
    CCSEObjAll* layout = Layout(state);
    if (layout == nullptr) return;
    for (auto _ : state) {
        for (int32_t o = 0; o < kObjects; ++o) layout->GetObj(o)->Evaluate();
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_LayoutEvaluateOnly);

}  // namespace
