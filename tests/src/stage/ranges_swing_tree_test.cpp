#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/angle.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/model/model_instance.h"
#include "src/camera/camera_base.h"
#include "src/file/file_mesh.h"
#include "src/mesh.h"
#include "src/light_manager/light_manager.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_swing_tree.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage/ranges_fixture.h"
#include "tests/support/swing_tree_writer.h"

namespace {
namespace ranges_trees {

// A tree mesh whose materials have the opaque bits; it notes the thread's shadow-receive word and the sway
// constants its materials are applied under.
struct SpyMesh : CMesh {
    SpyMesh() : CMesh(static_cast<vqd::cgs_model*>(nullptr)) { materialMasks = masks; }
    ~SpyMesh() override { materialMasks = nullptr; }
    void OnMaterialBegin(const vqd::cgs_model_part* material) override {
        if (spying) {  // only the test that reads the notes draws with them on (other tests draw from threads)
            shadowDuring.push_back(StageShadowReceive());
            const vqd::render_context* c = vqd::gs_current_render_context();
            swayDuring = c != nullptr ? c->vs_registers[224].v[0] : -1.0f;
        }
        CMesh::OnMaterialBegin(material);
    }
    uint16_t masks[1] = {0x11};
    bool spying = false;
    std::vector<int32_t> shadowDuring;
    float swayDuring = 0.0f;
};

// Whether a draw wrote the tree's sway block (vertex registers 224-227) since the mark was cleared.
constexpr uint64_t kSwayBlock = uint64_t{1} << (224 / 4);

// A model loader the test finishes by hand, with a mesh over a model record of the test's own.
class TreeModelFile : public CFileMeshT<CMesh> {
public:
    explicit TreeModelFile(const char* p) : CFileMeshT<CMesh>(nullptr, 4, 1, nullptr, 1, 0, 1, 0, 16, nullptr), requested(p) {}
    ~TreeModelFile() override {
        if (mesh != nullptr) mesh->model = nullptr;  // the model record is the test's
    }
    bool IsLoaded() const override { return ready; }
    void CancelLoad() override { ++cancels; }
    void Finish(vqd::cgs_model* model) {
        ready = true;
        if (model == nullptr) return;
        mesh = new SpyMesh();
        mesh->model = model;
        mesh->passMaskUnion = 0x11;
    }
    bool ready = false;
    int cancels = 0;
    std::string requested;
};

std::vector<TreeModelFile*>& Made() {
    static std::vector<TreeModelFile*> made;
    return made;
}

struct TreeWorld {
    int32_t stageShown = 1;
    int32_t boxVisible = 1;
    uint32_t stepCount = 1;
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
TreeWorld& World() {
    static TreeWorld w;
    return w;
}

void InstallTreeWorld() {
    World() = TreeWorld();
    Made().clear();
    stage::SwingTreeServices& s = stage::SwingTreeWorld();
    // A tree left of x = 0 finds no light; one right of it finds light number x.
    s.findNearestLights = [](const float* p, uint16_t* out) -> int32_t {
        if (p[0] < 0.0f) return 0;
        out[0] = uint16_t(p[0]);
        out[1] = 0xFFFF;
        return 1;
    };
    s.swayAt = [](const float*) { return 0.6f; };
    s.windDirection = []() -> const float* {
        static const float kDir[4] = {1, 0, 0.5f, 0};
        return kDir;
    };
    s.frameSeconds = []() { return 1.0f / 60.0f; };
    s.frameStepCount = []() { return World().stepCount; };
    s.createModelLoader = [](const char* path) -> CFileMeshT<CMesh>* {
        auto* f = new TreeModelFile(path);
        Made().push_back(f);
        return f;
    };
    s.stageShown = []() { return World().stageShown; };
    s.boxVisible = [](const float*, const float*, const float*, const float*) { return World().boxVisible; };
    s.currentView = []() -> const float* { return World().view; };
}

class SwingTrees : public ranges_test::RangesFixture {
protected:
    void SetUp() override {
        RangesFixture::SetUp();
        InstallTreeWorld();
        model = vqd::cgs_model{};
        model.bounds[1][0] = model.bounds[1][1] = model.bounds[1][2] = 1.0f;
        // One node at rest: its node matrix is the tree's world matrix.
        node = vqd::cgs_model_node{};
        node.first_child = node.next_sibling = node.parent = 0xFFFF;
        node.vectors[1][3] = 1.0f;
        node.vectors[2][0] = node.vectors[2][1] = node.vectors[2][2] = 1.0f;
        node.model = &model;
        model.nodes = &node;
        model.node_count = model.bone_count = 1;
        model.bone_flags = &nodeFlags;
        // One material with one section on that node.
        part = vqd::cgs_model_part{};
        part.mesh_count = 1;
        section = vqd::cgs_model_mesh{};
        section.vertex_buffer = 0xFFFF;
        section.index_count = 3;
        section.model = &model;
        model.parts = &part;
        model.part_count = 1;
        model.meshes = &section;
        model.mesh_count = 1;
        trees = std::make_unique<stage::CSwingTreeManager>(stage);
    }
    void TearDown() override {
        trees.reset();
        stage::SwingTreeWorldReset();
        Made().clear();
        RangesFixture::TearDown();
    }
    // A loaded swing-tree loader of the given path, read from the written file.
    stage::CFileSwingTree* File(const char* path, const zelk_test::SwingTreeSpec& spec, bool big = false) {
        files.push_back(std::make_unique<stage::CFileSwingTree>(path, 4, 0, 0));
        const std::string bytes = zelk_test::SwingTreeFile(spec, big);
        EXPECT_TRUE(files.back()->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return files.back().get();
    }
    // A running, enabled group over the trees, every model loaded.
    stage::CSwingTreeGroup* Running(const std::vector<zelk_test::SwingTreeSpecTree>& list, uint32_t models = 1) {
        zelk_test::SwingTreeSpec spec;
        spec.modelCount = models;
        spec.trees = list;
        trees->AddGroup(File("data/stage/trees_a.bin", spec));
        trees->Update();
        for (TreeModelFile* f : Made()) f->Finish(&model);
        trees->Enable();
        trees->Update();
        stage::CSwingTreeGroup* g = trees->FirstGroup();
        EXPECT_EQ(g->state, stage::kSwingTreeRunning);
        return g;
    }
    vqd::cgs_model model{};
    vqd::cgs_model_node node{};
    uint8_t nodeFlags = 3;
    vqd::cgs_model_part part{};
    vqd::cgs_model_mesh section{};
    std::unique_ptr<stage::CSwingTreeManager> trees;
    std::vector<std::unique_ptr<stage::CFileSwingTree>> files;
};

// ---- the file

TEST(SwingTreeFile, ReadsBothByteOrdersAlike) {
    zelk_test::SwingTreeSpec spec;
    spec.modelCount = 3;
    spec.trees = {{{1, 2, 3}, 2, 1, {0, 0.6f, 0, 0.8f}}, {{-4, 5, -6}, 0, 0, {0, 0, 0, 1}}};
    for (const bool big : {false, true}) {
        const std::string bytes = zelk_test::SwingTreeFile(spec, big);
        stage::CFileSwingTree f(nullptr, 4, 0, 0);
        ASSERT_TRUE(f.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << big;
        EXPECT_EQ(f.result, 1);
        EXPECT_EQ(f.GetModelCount(), 3u);
        ASSERT_EQ(f.GetTreeCount(), 2u);
        EXPECT_EQ(f.GetTree(0)->position[2], 3.0f);
        EXPECT_EQ(f.GetTree(0)->modelWord, 0x10002u);
        EXPECT_EQ(f.GetTree(0)->rotation[3], 0.8f);
        EXPECT_EQ(f.GetTree(1)->position[0], -4.0f);
        EXPECT_EQ(f.GetTree(2), nullptr);
    }
    spec.noArray = true;  // no tree array: no trees, whatever the count says
    const std::string bytes = zelk_test::SwingTreeFile(spec, true);
    stage::CFileSwingTree f(nullptr, 4, 0, 0);
    ASSERT_TRUE(f.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(f.GetTreeCount(), 0u);
}

TEST(SwingTreeFile, CountsAndOffsetsAreCheckedAgainstTheBody) {
    zelk_test::SwingTreeSpec good;
    good.trees.resize(2);
    struct Row {
        const char* what;
        int64_t offset, count, body;
        uint32_t models;
        size_t cut;
    };
    const Row rows[] = {
        {"body past the end", -1, -1, 100, 1, 0},
        {"more trees than the body holds", -1, 3, -1, 1, 0},
        {"huge tree count", -1, 0x08000000, -1, 1, 0},
        {"array inside the header", 0x10, -1, -1, 1, 0},
        {"array past the body", 0x40, -1, -1, 1, 0},
        {"negative array offset", 0xFFFFFFF0, -1, -1, 1, 0},
        {"too many models", -1, -1, -1, 1001, 0},
        {"header cut", -1, -1, -1, 1, 60},
        // The good file is 96 bytes: a 32-byte header and a 64-byte body of two trees.
        {"cut inside the header", -1, -1, -1, 1, 70},
        {"body one byte past the end", -1, -1, 65, 1, 0},
        {"array half a tree past the body", 0x30, -1, -1, 1, 0},
    };
    for (const Row& r : rows) {
        for (const bool big : {false, true}) {
            zelk_test::SwingTreeSpec s = good;
            s.arrayOffsetOverride = r.offset;
            s.treeCountOverride = r.count;
            s.bodySizeOverride = r.body;
            s.modelCount = r.models;
            std::string bytes = zelk_test::SwingTreeFile(s, big);
            bytes.resize(bytes.size() - std::min(r.cut, bytes.size()));
            stage::CFileSwingTree f(nullptr, 4, 0, 0);
            EXPECT_FALSE(f.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << r.what << big;
            EXPECT_EQ(f.result, 0) << r.what;
            EXPECT_EQ(f.GetTreeCount(), 0u) << r.what;
        }
    }
}

// ---- groups and their states

TEST_F(SwingTrees, ModelsAreNamedAfterTheFile) {
    struct Case {
        const char* path;
        std::vector<std::string> models;
    };
    const Case cases[] = {
        {"data/stage/ST_A/Trees_A.bin", {"data/stage/ST_A/Trees_A000.gmd", "data/stage/ST_A/Trees_A001.gmd"}},
        {"trees_b.dat", {"trees_b000.gmd", "trees_b001.gmd"}},  // no slash: no directory
        {"dir/a.b", {}},                                        // too short for an extension and a name
    };
    zelk_test::SwingTreeSpec spec;
    spec.modelCount = 2;
    for (const Case& c : cases) {
        Made().clear();
        stage::CSwingTreeManager m(stage);
        m.AddGroup(File(c.path, spec));
        m.Update();
        std::vector<std::string> got;
        for (TreeModelFile* f : Made()) got.push_back(f->requested);
        EXPECT_EQ(got, c.models) << c.path;
    }
}

TEST_F(SwingTrees, StatesRunFromLoadingToRunningAndThroughCancelToFinished) {
    zelk_test::SwingTreeSpec spec;
    spec.modelCount = 2;
    spec.trees = {{{1, 0, 0}, 1, 0, {0, 0, 0, 1}}};
    EXPECT_EQ(trees->IsAllReady(), 1);  // no group yet
    EXPECT_EQ(trees->IsAllReleased(), 1);
    const int32_t a = trees->AddGroup(File("d/t_one.bin", spec));
    const int32_t b = trees->AddGroup(File("d/t_two.bin", spec));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    trees->Update();
    stage::CSwingTreeGroup* first = trees->FirstGroup();
    stage::CSwingTreeGroup* second = first->next;
    EXPECT_EQ(first->state, stage::kSwingTreeLoading);
    ASSERT_EQ(Made().size(), 4u);
    Made()[0]->Finish(&model);
    Made()[1]->Finish(nullptr);  // a model that failed still ends its request
    trees->Update();
    EXPECT_EQ(first->state, stage::kSwingTreeRunning);  // 1 -> 2 -> 3 in one update
    EXPECT_EQ(first->instanceCount, 1u);
    EXPECT_EQ(first->ModelOf(&first->instances[0]), nullptr);  // its tree uses the failed model
    EXPECT_EQ(second->state, stage::kSwingTreeLoading);
    EXPECT_EQ(trees->IsAllReady(), 0);
    // Release: the loading group cancels its loads and waits for them, the running one is finished at once.
    trees->RequestRelease();
    EXPECT_EQ(first->state, stage::kSwingTreeFinished);
    EXPECT_EQ(second->state, stage::kSwingTreeCancel);
    trees->Update();
    EXPECT_EQ(second->state, stage::kSwingTreeCancelWait);
    EXPECT_EQ(Made()[2]->cancels + Made()[3]->cancels, 2);
    EXPECT_EQ(trees->IsAllReleased(), 0);
    Made()[2]->Finish(nullptr);
    Made()[3]->Finish(nullptr);
    trees->Update();
    EXPECT_EQ(trees->IsAllReleased(), 1);
    // Removing: an unknown id changes nothing; ids are not reused.
    trees->RemoveGroup(7);
    EXPECT_EQ(trees->FirstGroup(), first);
    trees->RemoveGroup(a);
    EXPECT_EQ(trees->FirstGroup(), second);
    EXPECT_EQ(trees->AddGroup(File("d/t_three.bin", spec)), 2);
    EXPECT_EQ(second->next->id, 2);
}

TEST_F(SwingTrees, LitTreesComeFirstAndUnlitOnesFromTheBack) {
    // The second tree (x < 0) finds no light: the order is first, third, second.
    stage::CSwingTreeGroup* g = Running({{{5, 0, 0}, 0, 0, {0, 0, 0, 1}},
                                         {{-3, 0, 0}, 0, 0, {0, 0, 0, 1}},
                                         {{7, 1, 2}, 0, 1, {0, 0, 0, 1}}});
    ASSERT_EQ(g->instanceCount, 3u);
    EXPECT_EQ(g->instances[0].world[12], 5.0f);
    EXPECT_EQ(g->instances[1].world[12], 7.0f);
    EXPECT_EQ(g->instances[2].world[12], -3.0f);
    EXPECT_EQ(g->instances[0].lightCount, 1);
    EXPECT_EQ(g->instances[0].lights[0], 5);
    EXPECT_EQ(g->instances[2].lightCount, 0);
    EXPECT_EQ(g->instances[1].flags, stage::kSwingTreeNearFade);
    EXPECT_EQ(g->instances[1].world[13], 1.0f);
    EXPECT_EQ(g->instances[1].world[15], 1.0f);
    // Each tree has its visible node and its two draw nodes in the opaque and sorted passes.
    ASSERT_TRUE(g->instances[0].visible && g->instances[0].drawOpaque && g->instances[0].drawSort);
    EXPECT_EQ(g->instances[0].drawOpaque->GetPassMask(), 0x680u);
    EXPECT_EQ(g->instances[0].drawSort->GetPassMask(), 0x1280u);
}

TEST_F(SwingTrees, TreesWithAModelIndexBeyondTheModelsAreLeftOut) {
    stage::CSwingTreeGroup* g = Running({{{1, 0, 0}, 0, 0, {0, 0, 0, 1}}, {{2, 0, 0}, 5, 0, {0, 0, 0, 1}}}, 2);
    EXPECT_EQ(g->instanceCount, 1u);
    EXPECT_EQ(g->instances[0].world[12], 1.0f);
}

TEST_F(SwingTrees, OscillatorsDrawFromTheSharedGenerator) {
    g_Random15State = 0;
    stage::CSwingTreeGroup* g = Running({{{1, 0, 0}, 0, 0, {0, 0, 0, 1}}});
    // The build drew 16 values; the first four made oscillator 0 (before any running update replaced speeds).
    uint32_t x = 0;
    auto draw = [&x]() {
        x = (x * 85 + 127) & 0x7FFF;
        return int32_t(x);
    };
    const int32_t a = draw(), b = draw(), u = draw(), v = draw();
    (void)b;
    const stage::CSwingTreeOscillator& o = g->instances[0].oscillators[0];
    const uint32_t phase0 = uint32_t(int32_t(float((a * 360) >> 15) * 182.04445f));
    EXPECT_EQ(g_Random15State, [&] {
        for (int i = 0; i < 12; ++i) draw();
        return x;
    }());
    EXPECT_NEAR(o.axis[1], vqd::angle16_sin(u), 1e-6);
    EXPECT_NEAR(o.arm[2], -0.08f * vqd::angle16_cos(u) * vqd::angle16_sin(v), 1e-6);
    EXPECT_FLOAT_EQ(o.weight, 1.3f);
    for (const auto& osc : g->instances[0].oscillators) {
        EXPECT_NEAR(std::sqrt(osc.axis[0] * osc.axis[0] + osc.axis[1] * osc.axis[1] + osc.axis[2] * osc.axis[2]), 1.0f, 1e-5);
        EXPECT_NEAR(std::sqrt(osc.arm[0] * osc.arm[0] + osc.arm[1] * osc.arm[1] + osc.arm[2] * osc.arm[2]), 0.08f, 1e-5);
    }
    // The running update (enabled) moved every phase on by the wind speed once.
    const int32_t s = int32_t((0.6f / 60.0f * 30.0f + 10.0f) * 1.0f * 182.04445f) >> 1;
    EXPECT_EQ(o.speed, s);
    EXPECT_EQ(o.phase, phase0 + uint32_t(s));
}

TEST_F(SwingTrees, WindDrivesSpeedAndOffsetOnlyWhileEnabled) {
    stage::CSwingTreeGroup* g = Running({{{1, 0, 0}, 0, 0, {0, 0, 0, 1}}});
    const stage::CSwingTreeInstance& t = g->instances[0];
    const float c = 0.6f / 60.0f;
    EXPECT_FLOAT_EQ(t.windOffset[0], c);
    EXPECT_FLOAT_EQ(t.windOffset[2], c * 0.5f);
    const uint32_t before = t.oscillators[2].phase;
    World().stepCount = 2;  // a doubled frame: the speed is not halved
    trees->Update();
    const int32_t full = int32_t((c * 30.0f + 10.0f) * 182.04445f);
    EXPECT_EQ(t.oscillators[2].speed, full);
    EXPECT_EQ(t.oscillators[2].phase, before + uint32_t(full));
    g->enabled = 0;
    trees->Update();
    EXPECT_EQ(t.oscillators[2].phase, before + uint32_t(full));
}

// ---- visibility and drawing

TEST_F(SwingTrees, FadeFollowsTheViewDepth) {
    stage::CSwingTreeGroup* g = Running({{{0, 0, -1}, 0, 1, {0, 0, 0, 1}}});
    stage::CSwingTreeInstance* t = &g->instances[0];
    struct Case {
        float z;
        float fade;
    };
    const Case cases[] = {{-1.0f, 0.375f}, {-0.75f, 0.0f}, {-0.5f, 0.0f}, {-1.5f, 1.0f}, {-2.0f, 1.0f}, {-0.78f, 0.0f}};
    for (const Case& c : cases) {
        t->world[14] = c.z;
        float depth = 0;
        EXPECT_EQ(g->UpdateVisibility(t, &depth), 1) << c.z;
        EXPECT_NEAR(t->fade, c.fade, 1e-6) << c.z;
        EXPECT_EQ(depth, c.z);
    }
    // Sway vector i: the arm turned about the axis by the phase, times the weight, plus the wind.
    float turned[4];
    const stage::CSwingTreeOscillator& o = t->oscillators[1];
    RotateAroundAxis(turned, o.arm, o.axis, int32_t(o.phase & 0xFFFF));
    EXPECT_NEAR(t->sway[1][0], turned[0] * 1.3f + t->windOffset[0], 1e-6);
    EXPECT_EQ(t->sway[1][3], t->windOffset[3]);
}

TEST_F(SwingTrees, HiddenWhenDisabledSwitchedOffCulledOrWithoutModel) {
    stage::CSwingTreeGroup* g = Running({{{0, 0, -5}, 0, 0, {0, 0, 0, 1}}});
    stage::CSwingTreeInstance* t = &g->instances[0];
    float depth = 0;
    EXPECT_EQ(g->UpdateVisibility(t, &depth), 1);
    EXPECT_EQ(g->instances[0].visible->UpdateVisibility(), 1);  // through its node
    g->enabled = 0;
    EXPECT_EQ(g->UpdateVisibility(t, &depth), 0);
    g->enabled = 1;
    World().stageShown = 0;
    EXPECT_EQ(g->UpdateVisibility(t, &depth), 0);
    World().stageShown = 1;
    World().boxVisible = 0;
    EXPECT_EQ(g->UpdateVisibility(t, &depth), 0);
    World().boxVisible = 1;
    g->models[0] = nullptr;
    EXPECT_EQ(g->UpdateVisibility(t, &depth), 0);
}

TEST_F(SwingTrees, NearFadeTreesDrawBlendedOnlyWhileFading) {
    vqd::render_context context;
    vqd::render_context* previous = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(&context);
    stage::CSwingTreeGroup* g = Running({{{0, 0, -1}, 0, 1, {0, 0, 0, 1}}, {{1, 0, -0.5f}, 0, 0, {0, 0, 0, 1}}});
    stage::CSwingTreeInstance* nearFade = &g->instances[0];
    stage::CSwingTreeInstance* plain = &g->instances[1];
    ASSERT_EQ(nearFade->flags, stage::kSwingTreeNearFade);
    struct Case {
        float fade;
        bool opaque, sorted;
    };
    const Case cases[] = {{0.375f, false, true}, {0.0f, false, false}, {1.0f, true, false}};
    for (const Case& c : cases) {
        nearFade->fade = c.fade;
        context.vs_bank_dirty = 0;
        g->DrawOpaque(nearFade);
        EXPECT_EQ((context.vs_bank_dirty & kSwayBlock) != 0, c.opaque) << c.fade;
        context.vs_bank_dirty = 0;
        g->DrawSort(nearFade);
        EXPECT_EQ((context.vs_bank_dirty & kSwayBlock) != 0, c.sorted) << c.fade;
    }
    // A plain tree is drawn opaque at any fade and never sorted.
    plain->fade = 0.0f;
    context.vs_bank_dirty = 0;
    g->DrawOpaque(plain);
    EXPECT_NE(context.vs_bank_dirty & kSwayBlock, 0u);
    plain->fade = 0.5f;
    context.vs_bank_dirty = 0;
    g->DrawSort(plain);
    EXPECT_EQ(context.vs_bank_dirty & kSwayBlock, 0u);
    vqd::gs_set_current_render_context(previous);
}

TEST_F(SwingTrees, DrawsFromSeveralThreadsKeepTheirOwnState) {
    // The scene passes draw trees on their recording threads: each thread's constants, alpha and draw log are
    // its own, and the draws only read the instances.
    stage::CSwingTreeGroup* g = Running({{{0, 0, -1}, 0, 1, {0, 0, 0, 1}}, {{1, 0, -3}, 0, 0, {0, 0, 0, 1}}});
    g->instances[0].fade = 0.5f;
    g->instances[1].fade = 1.0f;
    constexpr int kThreads = 4, kRounds = 500;
    uint32_t constants[kThreads] = {}, sorted[kThreads] = {};
    float alpha[kThreads] = {};
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            vqd::render_context context;
            vqd::gs_set_current_render_context(&context);
            for (int r = 0; r < kRounds; ++r)
                for (uint32_t i = 0; i < g->instanceCount; ++i) {
                    context.vs_bank_dirty = 0;
                    g->DrawOpaque(&g->instances[i]);
                    if ((context.vs_bank_dirty & kSwayBlock) != 0) ++constants[k];
                    context.vs_bank_dirty = 0;
                    g->DrawSort(&g->instances[i]);
                    if ((context.vs_bank_dirty & kSwayBlock) != 0) ++constants[k], ++sorted[k];
                }
            alpha[k] = context.colour.color[3];
            vqd::gs_set_current_render_context(nullptr);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kThreads; ++k) {
        EXPECT_EQ(constants[k], uint32_t(2 * kRounds)) << k;  // one opaque draw (the plain tree), one sorted
        EXPECT_EQ(sorted[k], uint32_t(kRounds)) << k;
        EXPECT_EQ(alpha[k], 1.0f) << k;
    }
}

TEST_F(SwingTrees, DrawsLoadTheSwayAndTheNodePaletteUnshadowedAndLightOnlyWithStageLighting) {
    vqd::render_context context;
    vqd::render_context* previous = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(&context);
    CActLightManager* savedLights = g_pLightManager;
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);  // the manager owns it
    g_pLightManager = lights;
    // A near-fade tree in its fade (drawn sorted) and a plain one (drawn opaque), rotated so that the node
    // palette's transposition shows.
    stage::CSwingTreeGroup* g =
        Running({{{0, 0, -1}, 0, 1, {0, 0.6f, 0, 0.8f}}, {{2, 3, -4}, 0, 0, {0.6f, 0, 0, 0.8f}}});
    stage::CSwingTreeInstance* fading = &g->instances[0];
    stage::CSwingTreeInstance* plain = &g->instances[1];
    fading->fade = 0.5f;
    plain->fade = 1.0f;
    for (uint32_t i = 0; i < 2; ++i)
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 4; ++k) g->instances[i].sway[v][k] = float(100 * i + 10 * v + k + 1);
    auto* spy = static_cast<SpyMesh*>(g->ModelOf(plain));
    ASSERT_NE(spy, nullptr);
    spy->spying = true;
    const uint32_t slot = vqd::gs_worker_slot();
    ASSERT_LT(slot, kLightSlots);
    struct Case {
        bool sorted;
        int32_t lightSet;
        int32_t shadow;
    };
    const Case cases[] = {{false, 1, 1}, {false, 0, 1}, {false, 1, 0}, {true, 1, 1}, {true, 0, 1}, {true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sorted " << c.sorted << " lights " << c.lightSet << " shadow " << c.shadow);
        stage::CSwingTreeInstance* t = c.sorted ? fading : plain;
        lights->lightSet[slot] = c.lightSet;
        lights->boundDirSet[slot] = 3;
        StageSetShadowReceive(c.shadow);
        std::memset(context.light.lightCache, 0x11, sizeof context.light.lightCache);  // no light bound yet
        spy->shadowDuring.clear();
        context.vs_bank_dirty = 0;
        const uint32_t calcs = vqd::gs_thread_draw_record().node_matrix_calcs;
        const uint32_t sections = vqd::gs_thread_draw_record().draws;
        const uint32_t ranges = vqd::gs_thread_mesh_range_log().draws;
        if (c.sorted) g->DrawSort(t);
        else g->DrawOpaque(t);
        // The four sway vectors are the tree shader's constants, their block flagged for the next draw.
        EXPECT_NE(context.vs_bank_dirty & kSwayBlock, 0u);
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(context.vs_registers[224 + v].v[k], t->sway[v][k]);
        // The stage's directional light is bound once for the thread, and only while it has stage lighting.
        EXPECT_EQ(lights->boundDirSet[slot], c.lightSet != 0 ? 1 : 3);
        bool bound = false;
        for (const vqd::render_light_cell& cell : context.light.lightCache)
            for (int32_t w : cell.words) bound = bound || w != 0x11111111;
        EXPECT_EQ(bound, c.lightSet != 0);
        // The model's nodes posed under the tree's world matrix, as the skinned draw reads them.
        EXPECT_EQ(vqd::gs_thread_draw_record().node_matrix_calcs, calcs + 1);
        const float* palette = vqd::gs_node_scratch()[0];
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) EXPECT_NEAR(palette[col * 4 + r], t->world[r * 4 + col], 1e-6);
        EXPECT_EQ(vqd::gs_thread_mesh_range_log().draws, ranges);  // not the unskinned range draw
        // No screen shadow on trees: the word is 0 for the draw and comes back with its shader flag bit. The
        // opaque draw applies each opaque material before its sections.
        if (!c.sorted) {
            EXPECT_EQ(spy->shadowDuring, std::vector<int32_t>{0});
            EXPECT_EQ(vqd::gs_thread_draw_record().draws, sections + 1);
            EXPECT_EQ(spy->swayDuring, t->sway[0][0]);
        }
        EXPECT_EQ(StageShadowReceive(), c.shadow);
        EXPECT_EQ((context.draw_params[1] & 8u) != 0, c.shadow != 0);
    }
    StageSetShadowReceive(0);
    g_pLightManager = savedLights;
    vqd::gs_set_current_render_context(previous);
}

TEST_F(SwingTrees, ReleaseFreesEverything) {
    stage::CSwingTreeGroup* g = Running({{{1, 0, 0}, 0, 0, {0, 0, 0, 1}}});
    g->Release();
    EXPECT_EQ(g->instanceCount, 0u);
    EXPECT_TRUE(g->models.empty());
    EXPECT_TRUE(g->loaders.empty());
    trees->RemoveAllGroups();
    EXPECT_EQ(trees->FirstGroup(), nullptr);
    EXPECT_EQ(trees->IsAllReady(), 1);
}

}  // namespace ranges_trees
}  // namespace
