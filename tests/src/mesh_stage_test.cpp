#include "src/mesh_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/render_context.h"
#include "engine/gs/name_table.h"
#include "engine/system/job.h"
#include "engine/system/task_thread.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/frame_jobs.h"
#include "src/stage/stage_draw_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/stage_mesh_writer.h"

namespace {
namespace stage_mesh_test {

using zelk_test::stage_layout;
using zelk_test::stage_node;

stage_node Object(const std::string& name, std::vector<std::string> shaders, int parent = -1) {
    stage_node n;
    n.name = name;
    n.parent = parent;
    n.sections = std::move(shaders);
    return n;
}

stage_layout InstanceLayoutForOrder();

class StageMesh : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        ResetGlobals();
    }
    void TearDown() override {
        delete mesh;
        mesh = nullptr;
        ResetGlobals();
        MeshGraphics::TearDown();
    }
    static void ResetGlobals() {
        g_StageFrameStep = 1.0f / 60.0f;
        g_StageFadingOn = true;
        g_StageImmediateFade = false;
        g_StageFarSwitch = false;
        g_StageFadesFrozen = false;
        g_StageDrawOn = true;
        g_StageGeometryQuality = 0;
        g_StageHighDetail = false;
        g_StageLodScale = 1.0f;
        g_StageId = 0;
        StageDrawNodesReset();
    }
    // Builds the model of the layout (as a stage model unless told otherwise) and a stage mesh over it.
    CStageMesh* Make(const stage_layout& layout, void (*patch)(vqd::cgs_model*) = nullptr, bool stageKind = true) {
        const zelk_test::gmd_spec spec = zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(layout));
        const int32_t handle = Build(spec);
        EXPECT_GT(handle, 0);
        if (handle <= 0) return nullptr;
        vqd::cgs_model* model = vqd::gs_model_from_handle(uint32_t(handle));
        if (stageKind) model->kind = uint16_t(kStageModelKind);
        if (patch != nullptr) patch(model);
        delete mesh;
        mesh = new CStageMesh(handle);
        ReleaseModelHandle(handle);
        return mesh;
    }
    // The record of the object on the node of that name.
    StageObjectRecord* Named(const std::string& name) {
        const vqd::gs_name_key key = vqd::gs_make_name_key(name.c_str());
        for (uint32_t j = 0; j < mesh->ObjectRecordCount(); ++j) {
            const uint16_t node = mesh->model->volumes[j].node;
            if (mesh->model->node_names->names[node] == key) return mesh->Record(j);
        }
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    void WalkAt(StageObjectRecord* r, float depth) {
        mesh->objectDepth[r->index] = depth;
        Walk();
    }
    void Walk() {
        mesh->ResetBins();
        mesh->meshFlags |= kStageMeshWalkDue;
        StageDrawNodesReset();
        mesh->Walk();
    }
    static bool InList(const StageList<StageObjectRecord*>& list, const StageObjectRecord* r) {
        for (uint32_t i = 0; i < list.Size(); ++i)
            if (list.At(i) == r) return true;
        return false;
    }
    CStageMesh* mesh = nullptr;
};

// The stage renderer's per-mesh preparation: the world matrix is kept, the objects are culled through it
// (their view depths come from the culling) and the bins are emptied by a job; the walk waits for both.
// Run with and without the job system, so both the job and the direct paths are taken.
TEST_F(StageMesh, PreparingAWalkCullsThroughTheWorldMatrixAndEmptiesTheBins) {
    for (const bool jobs : {false, true}) {
        if (jobs) {
            ASSERT_EQ(vqd::job_system_start(), 0u);
            ASSERT_EQ(FrameTasksInit(16), 0u);
        }
        stage_layout l;
        stage_node wall = Object("wall", {"s_o1d"});
        wall.sphere[2] = -10.0f;  // 10 in front of the eye, radius 1, a box 2 deep towards the eye
        wall.half[0] = wall.half[1] = 1.0f;
        wall.half[2] = 2.0f;
        l.objects = {wall};
        ASSERT_NE(Make(l), nullptr);
        StageObjectRecord* r = Named("wall");
        const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        float away[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -100, 1}};
        struct Step {
            const float (*world)[4];
            bool hidden;
            float depth;  // the object's view depth: the z of its box's nearest corner
            bool far;
            uint32_t binned;
        };
        const Step kSteps[] = {
            {identity, false, -8.0f, false, 1},
            {away, false, -108.0f, true, 1},
            {identity, true, -8.0f, false, 0},  // hidden now: the bins hold nothing of the last walk
        };
        for (const Step& k : kSteps) {
            if (k.hidden) r->flags |= kStageObjHidden;
            mesh->PrepareWalk(nullptr, k.world);
            EXPECT_EQ(std::memcmp(mesh->M, k.world, sizeof mesh->M), 0);
            mesh->meshFlags |= kStageMeshWalkDue;
            StageDrawNodesReset();
            mesh->Walk();
            EXPECT_EQ(mesh->binResetTicket, 0) << jobs;
            EXPECT_FLOAT_EQ(mesh->objectDepth[r->index], k.depth) << jobs << k.depth;
            if (!k.hidden) {
                EXPECT_EQ((r->flags & kStageObjFar) != 0, k.far) << jobs << k.depth;
            }
            EXPECT_EQ(mesh->OpaqueBin(0, false)->Size() + mesh->OpaqueBin(0, true)->Size(), k.binned) << jobs << k.depth;
            EXPECT_EQ(mesh->OpaqueBin(0, true)->Size(), k.far ? 1u : 0u) << jobs << k.depth;
        }
        // A reset still pending when the mesh goes is waited for by its destructor.
        mesh->PrepareWalk(nullptr, identity);
        delete mesh;
        mesh = nullptr;
        if (jobs) {
            FrameTasksShutdown();
            vqd::job_frame_end();
            vqd::job_system_stop();
        }
    }
}

TEST_F(StageMesh, SetUpReadsTheObjectAttributesAndSizesTheBinsAndLists) {
    stage_layout l;
    l.mesh_flags = kStageMeshOverride;
    stage_node a = Object("wall", {"s_o1d", "s_o1d"});
    a.attributes.distance = 30;
    a.attributes.flags = kStageObjReduced | kStageObjTwoSided;
    a.attributes.lights = 2;
    a.attributes.light_a = 7;
    a.attributes.light_b = 9;
    stage_node glass = Object("glass", {"s_b1d"});
    glass.attributes.group = 3;
    glass.attributes.flags = kStageObjFadeFar;
    l.objects = {a, glass};
    ASSERT_NE(Make(l), nullptr);
    ASSERT_TRUE(mesh->IsStage());
    EXPECT_EQ(mesh->meshFlags, kStageMeshOverride);
    StageObjectRecord* r = Named("wall");
    EXPECT_EQ(r->drawDistance, -30.0f);
    EXPECT_EQ(r->flags, kStageObjReduced | kStageObjTwoSided | kStageObjOverride);
    EXPECT_EQ(r->lightCount, 2);
    EXPECT_EQ(r->lights[0], 7);
    EXPECT_EQ(r->lights[1], 9);
    EXPECT_EQ(r->alpha, 1.0f);
    EXPECT_EQ(Named("glass")->drawDistance, -10000.0f);  // 0: no limit
    EXPECT_EQ(mesh->DrawGroups(), 4u);
    EXPECT_EQ(mesh->InstanceCount(), 0u);
    // Material 0 of the wall has one section: near and far opaque bins of one entry.
    EXPECT_EQ(mesh->OpaqueBin(0, false)->capacity, 1u);
    EXPECT_EQ(mesh->TranslucentBin(3, 2, true)->capacity, 1u);   // the glass's class-b material
    EXPECT_EQ(mesh->TranslucentBin(3, 0, true)->capacity, 0u);   // an opaque material has none
    EXPECT_EQ(mesh->listA.capacity, 1u);  // the glass fades and is blended
    EXPECT_EQ(mesh->listB.capacity, 1u);
}

TEST_F(StageMesh, ABigEndianFileGivesTheSameSetUp) {
    const zelk_test::stage_model_spec spec = zelk_test::stage_model_from_layout(InstanceLayoutForOrder());
    for (bool big : {false, true}) {
        for (const std::string& e : zelk_test::stage_model_gmd(spec).effects) Effect(e);
        const std::vector<uint8_t> file = zelk_test::stage_model_file(spec, big);
        const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
        ASSERT_GT(handle, 0) << big;
        vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
        delete mesh;
        mesh = new CStageMesh(handle);
        ReleaseModelHandle(handle);
        ASSERT_TRUE(mesh->IsStage()) << big;
        EXPECT_EQ(mesh->InstanceCount(), 2u) << big;
        EXPECT_EQ(mesh->VariantGroupCount(), 1u) << big;
        StageObjectRecord* lamp = Named("lamp");
        EXPECT_EQ(lamp->instanceIndex, 1u) << big;
        EXPECT_EQ(lamp->lights[0], 0x1234u) << big;
        EXPECT_EQ(lamp->drawDistance, -40.0f) << big;
        EXPECT_EQ(lamp->lightCount, 3u) << big;
        EXPECT_EQ(lamp->instance->L[3][1], 6.0f) << big;
    }
}

TEST_F(StageMesh, AModelOfAnotherKindIsAPlainMesh) {
    stage_layout l;
    l.objects = {Object("wall", {"s_o1d"})};
    ASSERT_NE(Make(l, nullptr, false), nullptr);
    EXPECT_FALSE(mesh->IsStage());
    EXPECT_EQ(mesh->ObjectRecordCount(), 0u);
    mesh->Walk();  // does nothing
    mesh->Draw(0xFFFF, 0, 0, matrices, 0, 10);
    EXPECT_FALSE(Drawn().empty());
}

// Instances of kind 3 in variant group 0 (a group node and its variant child) and one without a group.
stage_layout InstanceLayout() {
    stage_layout l;
    l.objects = {Object("wall", {"s_o1d"})};
    stage_node grouped = Object("tree", {"s_o1d"});
    grouped.attributes.instance = 0;
    grouped.attributes.variant_group = 0;
    stage_node single = Object("lamp", {"s_o1d"});
    single.attributes.instance = 1;
    single.custom_rest = true;
    const float rest[3][4] = {{5, 6, 7, 1}, {0, 0, 0, 1}, {2, 2, 2, 0}};
    std::memcpy(single.rest, rest, sizeof rest);
    l.instances[3] = {grouped, single};
    l.groups = {Object("tree_v0", {"s_o1d"})};
    stage_node far = Object("tree_v1", {"s_o1d"});
    l.group_variants = {far};
    l.instance_count = 2;
    return l;
}

stage_layout InstanceLayoutForOrder() {
    stage_layout l = InstanceLayout();
    l.instances[3][1].attributes.light_a = 0x1234;
    l.instances[3][1].attributes.distance = 40;
    l.instances[3][1].attributes.lights = 3;
    return l;
}

TEST_F(StageMesh, OutOfRangeIndexesInTheFileRefuseTheSetUp) {
    struct Case {
        const char* what;
        void (*edit)(stage_layout&);
        void (*patch)(vqd::cgs_model*);
    };
    const Case kCases[] = {
        {"instance index", [](stage_layout& l) { l.instances[3][1].attributes.instance = 2; }, nullptr},
        {"variant group", [](stage_layout& l) { l.instances[3][0].attributes.variant_group = 1; }, nullptr},
        {"group count", [](stage_layout& l) { l.group_count = 256; }, nullptr},
        {"instance count", [](stage_layout& l) { l.instance_count = 0x10000; }, nullptr},
        {"material index", nullptr, [](vqd::cgs_model* m) { m->meshes[0].material = uint16_t(m->part_count); }},
        {"mesh number", nullptr, [](vqd::cgs_model* m) { m->meshes[1].index = uint16_t(m->mesh_count); }},
        {"attribute offset", nullptr, [](vqd::cgs_model* m) { m->volumes[1].attribute = m->group_count * 2 - 11; }},
        {"node loop", nullptr, [](vqd::cgs_model* m) { m->nodes[1].next_sibling = 0; }},
        {"missing node", nullptr, [](vqd::cgs_model* m) { m->nodes[1].first_child = uint16_t(m->node_count); }},
    };
    for (const Case& c : kCases) {
        stage_layout l = InstanceLayout();
        if (c.edit != nullptr) c.edit(l);
        ASSERT_NE(Make(l, c.patch), nullptr) << c.what;
        EXPECT_FALSE(mesh->IsStage()) << c.what;
        EXPECT_EQ(mesh->ObjectRecordCount(), 0u) << c.what;
        mesh->meshFlags |= kStageMeshWalkDue;
        mesh->Walk();
    }
    ASSERT_NE(Make(InstanceLayout()), nullptr);
    EXPECT_TRUE(mesh->IsStage());
}

TEST_F(StageMesh, NearFadingLosesAlphaUntilHiddenAndReturnsOnlyBeyondTheReturnDistance) {
    stage_layout l;
    stage_node post = Object("post", {"s_o1d"});
    post.attributes.flags = kStageObjFadeNear;
    l.objects = {post};
    ASSERT_NE(Make(l), nullptr);
    StageObjectRecord* r = Named("post");
    g_StageFrameStep = 0.1f;
    WalkAt(r, -1.4f);  // nearer than -1.5: starts fading out
    EXPECT_EQ(r->fadeState, 1);
    EXPECT_FLOAT_EQ(r->alpha, 1.0f);
    EXPECT_EQ(mesh->OpaqueBin(0, false)->Size(), 1u);  // still fully shown this frame: binned
    WalkAt(r, -1.4f);
    EXPECT_NEAR(r->alpha, 0.6f, 1e-6);
    EXPECT_TRUE(InList(mesh->listA, r));  // fading objects go to list A
    EXPECT_NE(mesh->meshFlags & kStageMeshFading, 0);
    WalkAt(r, -1.4f);
    WalkAt(r, -1.4f);
    EXPECT_NEAR(r->alpha, 0.0f, 1e-6);
    WalkAt(r, -1.4f);
    EXPECT_EQ(r->fadeState, 2);
    EXPECT_EQ(r->alpha, 0.0f);
    EXPECT_FALSE(InList(mesh->listA, r));
    WalkAt(r, -1.6f);  // between the two thresholds: stays hidden
    EXPECT_EQ(r->fadeState, 2);
    WalkAt(r, -1.8f);
    EXPECT_EQ(r->fadeState, 3);
    WalkAt(r, -1.8f);
    EXPECT_NEAR(r->alpha, 0.4f, 1e-6);
    for (int i = 0; i < 3; ++i) WalkAt(r, -1.8f);
    EXPECT_EQ(r->fadeState, 0);
    EXPECT_EQ(r->alpha, 1.0f);
    EXPECT_EQ(mesh->OpaqueBin(0, false)->Size(), 1u);
}

TEST_F(StageMesh, FarFadingUsesTheStagesThresholds) {
    struct Case {
        int32_t stage;
        float out, back;
    };
    constexpr Case kCases[] = {{0, -106.6f, -99.9f}, {85, -56.6f, -49.9f}, {12, -46.6f, -39.9f}};
    for (const Case& c : kCases) {
        g_StageId = c.stage;
        stage_layout l;
        stage_node sign = Object("sign", {"s_o1d"});
        sign.attributes.flags = kStageObjFadeFar;
        l.objects = {sign};
        ASSERT_NE(Make(l), nullptr);
        StageObjectRecord* r = Named("sign");
        g_StageFrameStep = 0.5f;
        WalkAt(r, c.out + 0.2f);  // not yet beyond
        EXPECT_EQ(r->fadeState, 0) << c.stage;
        WalkAt(r, c.out);
        EXPECT_EQ(r->fadeState, 4) << c.stage;
        WalkAt(r, c.out);
        WalkAt(r, c.out);
        EXPECT_EQ(r->fadeState, 5) << c.stage;
        WalkAt(r, c.back - 0.2f);  // not yet back
        EXPECT_EQ(r->fadeState, 5) << c.stage;
        WalkAt(r, c.back);
        EXPECT_EQ(r->fadeState, 6) << c.stage;
    }
    float t[4];
    g_StageId = 86;
    EXPECT_EQ(StageFadeThresholds(t), 2);
    g_StageId = 0;
    EXPECT_EQ(StageFadeThresholds(t), 0);
}

TEST_F(StageMesh, ImmediateFadingJumpsToTheEndStateAndFrozenFadesDoNotMove) {
    stage_layout l;
    stage_node sign = Object("sign", {"s_o1d"});
    sign.attributes.flags = kStageObjFadeFar | kStageObjFadeNear;
    l.objects = {sign};
    ASSERT_NE(Make(l), nullptr);
    StageObjectRecord* r = Named("sign");
    g_StageImmediateFade = true;
    WalkAt(r, -200.0f);
    EXPECT_EQ(r->fadeState, 5);
    EXPECT_EQ(r->alpha, 0.0f);
    WalkAt(r, -1.0f);
    EXPECT_EQ(r->fadeState, 2);
    WalkAt(r, -10.0f);
    EXPECT_EQ(r->fadeState, 0);
    EXPECT_EQ(r->alpha, 1.0f);
    g_StageImmediateFade = false;
    g_StageFadesFrozen = true;
    WalkAt(r, -1.0f);
    EXPECT_EQ(r->fadeState, 0);
}

TEST_F(StageMesh, ACulledParentSkipsItsWholeSubtreeAndDistanceLimitsApply) {
    stage_layout l;
    l.objects = {Object("block", {"s_o1d"}), Object("door", {"s_o1d"}, 0), Object("far", {"s_o1d"})};
    l.objects[2].attributes.flags = kStageObjReduced;
    l.objects[2].attributes.distance = 20;
    ASSERT_NE(Make(l), nullptr);
    StageObjectRecord* block = Named("block");
    StageObjectRecord* door = Named("door");
    StageObjectRecord* far = Named("far");
    auto binned = [&](StageObjectRecord* r) {
        for (uint32_t m = 0; m < mesh->MaterialCount(); ++m)
            for (bool far : {false, true}) {
                const StageList<StageBinEntry>* bin = mesh->OpaqueBin(m, far);
                for (uint32_t i = 0; i < bin->Size(); ++i)
                    if (bin->At(i).record == r) return true;
            }
        return false;
    };
    mesh->objectDepth[far->index] = -10.0f;
    Walk();
    EXPECT_FALSE(binned(block));  // a node with children only gates its subtree
    EXPECT_TRUE(binned(door));
    EXPECT_TRUE(binned(far));
    mesh->objectVisible[block->index] = 0;
    mesh->objectDepth[far->index] = -25.0f;  // beyond its draw distance
    Walk();
    EXPECT_FALSE(binned(door));
    EXPECT_FALSE(binned(far));
    g_StageGeometryQuality = 2;  // high detail: limit -1000
    Walk();
    EXPECT_TRUE(binned(far));
    mesh->meshFlags |= kStageMeshReduced;  // reduced mode hides flag-0 objects
    Walk();
    EXPECT_FALSE(binned(far));
}

TEST_F(StageMesh, BinsSortSectionsByMaterialDistanceAndLights) {
    stage_layout l;
    l.objects = {Object("a", {"s_o1d"}), Object("b", {"s_o1d"}), Object("c", {"s_b1d"}), Object("d", {"s_b1d"})};
    l.objects[1].attributes.lights = 1;  // to the back of the bins
    l.objects[2].attributes.group = 1;
    ASSERT_NE(Make(l), nullptr);
    StageObjectRecord* c = Named("c");
    StageObjectRecord* d = Named("d");
    mesh->objectDepth[Named("b")->index] = -80.0f;  // far
    mesh->objectDepth[c->index] = -5.0f;
    Walk();
    EXPECT_EQ(mesh->OpaqueBin(0, false)->Size(), 1u);
    EXPECT_EQ(mesh->OpaqueBin(1, true)->Size(), 1u);
    EXPECT_EQ(mesh->OpaqueBin(1, true)->back, 0u);  // added at the back
    EXPECT_NE(Named("b")->flags & kStageObjFar, 0);
    EXPECT_EQ(mesh->TranslucentBin(1, 2, false)->Size(), 1u);
    EXPECT_NE(mesh->meshFlags & kStageMeshTranslucent, 0);
    EXPECT_NE(mesh->meshFlags & kStageMeshOpaque, 0);
    // Without a draw group a blended object goes to an opaque bin and list A, a class-b one also to list B.
    EXPECT_TRUE(InList(mesh->listA, d));
    EXPECT_TRUE(InList(mesh->listB, d));
    EXPECT_FALSE(InList(mesh->listA, c));
    g_StageFarSwitch = true;
    Walk();
    EXPECT_EQ(Named("b")->flags & kStageObjFar, 0);
}

TEST_F(StageMesh, InstancesChooseTheirVariantByDistanceAndQuality) {
    ASSERT_NE(Make(InstanceLayout()), nullptr);
    ASSERT_EQ(mesh->InstanceCount(), 2u);
    ASSERT_EQ(mesh->VariantGroupCount(), 1u);
    const StageVariantGroup* g = mesh->VariantGroup(0);
    EXPECT_EQ(g->switchDistance, -50.0f);
    EXPECT_EQ(g->members, 1u);
    StageObjectRecord* tree = Named("tree");
    EXPECT_NE(tree->flags & kStageObjInstance, 0);
    ASSERT_NE(tree->instance, nullptr);
    EXPECT_EQ(tree->instance->hasVariants, 1);
    mesh->objectDepth[tree->index] = -60.0f;
    Walk();
    EXPECT_EQ(tree->object, g->variant[1]);
    EXPECT_EQ(mesh->InstanceBin(1, 0, false)->Size(), 1u);
    EXPECT_NE(mesh->meshFlags & kStageMeshInstances, 0);
    mesh->objectDepth[tree->index] = -40.0f;
    Walk();
    EXPECT_EQ(tree->object, g->variant[0]);
    EXPECT_EQ(mesh->InstanceBin(0, 0, false)->Size(), 1u);
    g_StageLodScale = 0.5f;  // the scaled switch distance is 25
    Walk();
    EXPECT_EQ(tree->object, g->variant[1]);
    g_StageGeometryQuality = 3;
    mesh->objectDepth[tree->index] = -500.0f;
    Walk();
    EXPECT_EQ(tree->object, g->variant[0]);
    StageObjectRecord* lamp = Named("lamp");
    EXPECT_TRUE(InList(mesh->instIndividual, lamp));
    EXPECT_FALSE(InList(mesh->instNearPlain, tree));
}

// One record from an object's bounds and attribute bytes: the draw distance (0: no limit), the lights in
// attribute order 10 then 8, the draw and variant groups, the instance index, and flag bit 1 from the mesh.
TEST(StageObjectRecord, IsMadeFromTheBoundsAndTheAttributeBytes) {
    vqd::cgs_model_volume volume{};
    const float bounds[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 0}};
    std::memcpy(volume.bounds, bounds, sizeof bounds);
    struct Case {
        const char* what;
        uint8_t attributes[kStageAttributeBytes];
        uint16_t meshFlags;
        float distance;
        uint16_t flags;
        uint16_t lights[2];
        uint8_t lightCount, drawGroup, variantGroup;
        uint16_t instance;
    };
    const Case kCases[] = {
        {"limited, lit, grouped", {0x21, 0, 30, 2, 3, 255, 0xFF, 0xFF, 9, 0, 7, 0}, 0, -30.0f, 0x21, {7, 9}, 2, 3, 255, 0xFFFF},
        {"no limit, an instance", {0, 0, 0, 0, 255, 4, 0x34, 0x12, 0, 0, 0, 0}, 0, -10000.0f, 0, {0, 0}, 0, 255, 4, 0x1234},
        {"under the stage's override", {0x08, 0, 5, 0, 255, 255, 0xFF, 0xFF, 0, 0, 0, 0}, kStageMeshOverride, -5.0f,
         0x08 | kStageObjOverride, {0, 0}, 0, 255, 255, 0xFFFF},
    };
    for (const Case& c : kCases) {
        StageObjectRecord r{};
        StageObjectRecordInit(r, volume, c.attributes, 6, c.meshFlags);
        EXPECT_EQ(r.drawDistance, c.distance) << c.what;
        EXPECT_EQ(r.flags, c.flags) << c.what;
        EXPECT_EQ(r.lights[0], c.lights[0]) << c.what;
        EXPECT_EQ(r.lights[1], c.lights[1]) << c.what;
        EXPECT_EQ(r.lightCount, c.lightCount) << c.what;
        EXPECT_EQ(r.drawGroup, c.drawGroup) << c.what;
        EXPECT_EQ(r.variantGroup, c.variantGroup) << c.what;
        EXPECT_EQ(r.instanceIndex, c.instance) << c.what;
        EXPECT_EQ(r.object, 6) << c.what;
        EXPECT_EQ(r.index, 6) << c.what;
        EXPECT_EQ(r.alpha, 1.0f) << c.what;
        EXPECT_EQ(std::memcmp(r.sphere, bounds[0], sizeof r.sphere), 0) << c.what;
        for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 4; ++l) EXPECT_EQ(r.half[k][l], bounds[1][k]) << c.what;
    }
}

// The instance collection is the node walk without the draw distance: a distance-limited instance far
// beyond its distance is still collected (and drawn), while a culled one is not.
TEST_F(StageMesh, CollectingInstancesIgnoresTheDrawDistanceButNotTheCulling) {
    stage_layout l = InstanceLayout();
    l.instances[3][1].attributes.flags = kStageObjReduced;
    l.instances[3][1].attributes.distance = 20;
    ASSERT_NE(Make(l), nullptr);
    StageObjectRecord* tree = Named("tree");
    StageObjectRecord* lamp = Named("lamp");
    mesh->objectDepth[lamp->index] = -500.0f;
    // Root node 1's fourth child is the rigid kind; its children are the instances.
    const vqd::cgs_model_node* nodes = mesh->model->nodes;
    uint16_t kind = nodes[nodes[0].next_sibling].first_child;
    for (int k = 0; k < 3; ++k) kind = nodes[kind].next_sibling;
    mesh->collected.Reset();
    mesh->CollectInstances(nodes[kind].first_child);
    EXPECT_EQ(mesh->collected.Size(), 2u);
    EXPECT_TRUE(InList(mesh->collected, tree));
    EXPECT_TRUE(InList(mesh->collected, lamp));
    EXPECT_EQ(lamp->depth, -500.0f);
    EXPECT_NE(lamp->flags & kStageObjFar, 0);
    Walk();
    EXPECT_TRUE(InList(mesh->instIndividual, lamp));
    mesh->objectVisible[lamp->index] = 0;
    mesh->collected.Reset();
    mesh->CollectInstances(nodes[kind].first_child);
    EXPECT_EQ(mesh->collected.Size(), 1u);
    EXPECT_FALSE(InList(mesh->collected, lamp));
}

TEST_F(StageMesh, RigidInstancesArePlacedByTheMeshMatrixAndTheirLocalMatrix) {
    ASSERT_NE(Make(InstanceLayout()), nullptr);
    StageObjectRecord* lamp = Named("lamp");
    const StageInstanceRecord* inst = lamp->instance;
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->L[0][0], 2.0f);  // scale 2, identity rotation
    EXPECT_EQ(inst->L[3][0], 5.0f);
    EXPECT_EQ(inst->L[3][2], 7.0f);
    const float M[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {10, 20, 30, 1}};
    std::memcpy(mesh->M, M, sizeof M);
    Walk();
    float want[4][4];
    vqd::MulMatrixAffine(want, M, inst->L);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(inst->W[i][k], want[i][k]) << i << k;
    // The individually drawn lamp reaches the draw nodes with its world matrix.
    bool found = false;
    for (uint32_t i = 0; i < StageDrawNodesAdded(); ++i)
        if (g_StageDrawNodes[i].record == lamp) found = true;
    EXPECT_FALSE(found);  // class other (0x01): not a caster or blended object
}

// A built mesh that places instances draws them in its own opaque pass once its walk has placed them: the
// variant instance with the variant its distance chose (near in group table A, far in table B), the single
// one from the main list, each at its placement, and the variants' models never where they stand.
TEST_F(StageMesh, TheWalksPlacedInstancesAreDrawnByTheMeshsOpaquePass) {
    ASSERT_NE(Make(InstanceLayout()), nullptr);
    StageObjectRecord* tree = Named("tree");
    StageObjectRecord* lamp = Named("lamp");
    const StageVariantGroup* g = mesh->VariantGroup(0);
    ASSERT_NE(g, nullptr);
    auto sections = [this](int32_t object) {
        uint16_t out[kMeshObjectSections];
        const uint32_t n = mesh->ObjectSections(uint32_t(object), out, kMeshObjectSections);
        return std::vector<uint16_t>(out, out + n);
    };
    auto drawn = [](uint16_t section) {
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        uint32_t n = 0;
        for (uint32_t i = 0; i < s.draw_count && i < vqd::kGsMeshDrawLog; ++i) n += s.draws[i].section == section;
        return n;
    };
    struct Case {
        const char* what;
        float depth;
        int variant;
        bool far;
    };
    const Case kCases[] = {{"near, first variant", -40.0f, 0, false},
                           {"beyond the switch, second variant", -60.0f, 1, false},
                           {"far", -80.0f, 1, true}};
    for (const Case& c : kCases) {
        mesh->objectDepth[tree->index] = c.depth;
        mesh->objectDepth[lamp->index] = -10.0f;
        Walk();
        ASSERT_EQ(tree->object, g->variant[c.variant]) << c.what;
        const std::vector<StageInstanceGroup>& table = c.far ? mesh->draw.groupsB : mesh->draw.groupsA;
        const std::vector<StageInstanceGroup>& other = c.far ? mesh->draw.groupsA : mesh->draw.groupsB;
        ASSERT_EQ(table.size(), 2u) << c.what;
        const StageInstanceGroup& group = table[size_t(c.variant)];
        EXPECT_EQ(group.node, uint32_t(g->variant[c.variant])) << c.what;
        ASSERT_EQ(group.instances.size(), 1u) << c.what;
        EXPECT_EQ(std::memcmp(group.instances[0].world, tree->instance->W, sizeof tree->instance->W), 0) << c.what;
        for (const StageInstanceGroup& o : other) EXPECT_TRUE(o.instances.empty()) << c.what;
        ASSERT_EQ(mesh->draw.mainList.items.size(), 1u) << c.what;
        EXPECT_EQ(mesh->draw.mainList.items[0].node, uint32_t(lamp->object)) << c.what;
        EXPECT_EQ(std::memcmp(mesh->draw.mainList.items[0].world, lamp->instance->W, sizeof lamp->instance->W), 0)
            << c.what;
        vqd::gs_clear_mesh_draws();
        mesh->DrawMain();
        for (uint16_t s : sections(g->variant[c.variant])) EXPECT_EQ(drawn(s), 1u) << c.what;
        for (uint16_t s : sections(g->variant[1 - c.variant])) EXPECT_EQ(drawn(s), 0u) << c.what;
        for (uint16_t s : sections(lamp->object)) EXPECT_EQ(drawn(s), 1u) << c.what;
        for (uint16_t s : sections(Named("wall")->object)) EXPECT_EQ(drawn(s), 1u) << c.what;
    }
    // A second walk of the frame, not due, keeps what the due one placed.
    mesh->Walk();
    EXPECT_EQ(mesh->draw.mainList.items.size(), 1u);
    // A walk that places nothing leaves nothing to draw.
    mesh->objectVisible[tree->index] = 0;
    mesh->objectVisible[lamp->index] = 0;
    Walk();
    EXPECT_TRUE(mesh->draw.mainList.items.empty());
    for (const StageInstanceGroup& group : mesh->draw.groupsA) EXPECT_TRUE(group.instances.empty());
}

TEST_F(StageMesh, CameraFacingInstancesFollowTheViewWhileTheirLocalMatrixStays) {
    stage_layout l = InstanceLayout();
    l.instances[0] = {l.instances[3][1]};
    l.instances[0][0].sections = {"s_b1d"};  // class b: handed to the draw nodes
    l.instances[3].pop_back();
    ASSERT_NE(Make(l), nullptr);
    StageObjectRecord* lamp = Named("lamp");
    const StageInstanceRecord* inst = lamp->instance;
    ASSERT_NE(inst, nullptr);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::memcpy(mesh->M, identity, sizeof identity);
    std::memcpy(mesh->V, identity, sizeof identity);
    Walk();
    float first[4][4];
    std::memcpy(first, inst->W, sizeof first);
    const float L0 = inst->L[0][0];
    const float turned[4][4] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}};
    std::memcpy(mesh->V, turned, sizeof turned);
    Walk();
    EXPECT_NE(std::memcmp(first, inst->W, sizeof first), 0);
    EXPECT_EQ(inst->L[0][0], L0);
    // C is the transposed rotation of V: W row 0 = V column 0 times L.
    EXPECT_FLOAT_EQ(inst->W[0][2], -2.0f);
    // Near and single, class b: the opaque pass queues its translucent parts (pass 4096) and the luminance
    // map its kind-A parts (pass 32), each at the instance's placement.
    struct Actions {
        Actions() { g_pActionManager = manager; }
        ~Actions() {
            manager->DestroyAll();
            delete manager;
            g_pActionManager = nullptr;
        }
        CActionManager* manager = new CActionManager();
    } actions;
    auto* sort = dynamic_cast<CActionStageDraw*>(CreateAction(kStageDrawActionId, nullptr));
    ASSERT_NE(sort, nullptr);
    sort->TakeSortObjects();
    mesh->DrawMain();
    mesh->DrawLuminanceMap();
    std::vector<uint32_t> passes;
    for (uint32_t i = 0; i < sort->GetUsedCount(); ++i) {
        const CStageDrawSortObject* o = sort->GetSortObject(i);
        ASSERT_NE(o, nullptr);
        passes.push_back(o->GetPassMask());
        const StageNodeInstanceList& from = o->GetPassMask() == 4096u ? mesh->draw.mainList : mesh->draw.luminanceList;
        ASSERT_EQ(from.items.size(), 1u);
        EXPECT_EQ(o->part, &from.items[0]);
        EXPECT_EQ(std::memcmp(o->world, inst->W, sizeof o->world), 0);
    }
    EXPECT_EQ(passes, (std::vector<uint32_t>{4096u, 32u}));
}

TEST_F(StageMesh, FadingObjectsAreHandedToTheDrawNodesAndTheBlendedBodyDrawsAtTheirAlpha) {
    stage_layout l;
    stage_node glass = Object("glass", {"s_b1d"});
    glass.attributes.flags = kStageObjFadeNear | kStageObjTwoSided;
    l.objects = {glass};
    ASSERT_NE(Make(l), nullptr);
    StageObjectRecord* r = Named("glass");
    g_StageFrameStep = 0.1f;
    WalkAt(r, -1.0f);
    WalkAt(r, -1.0f);  // alpha 0.6
    // The mesh's main draw hands it over, the walk does not.
    EXPECT_EQ(StageDrawNodesAdded(), 0u);
    mesh->DrawMain();
    ASSERT_EQ(StageDrawNodesAdded(), 1u);
    EXPECT_EQ(g_StageDrawNodes[0].passMask, 4096u);
    EXPECT_EQ(g_StageDrawNodes[0].body, &StageObjDrawBlendedVisible);
    vqd::gs_clear_mesh_draws();
    g_StageDrawNodes[0].body(mesh, r);
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    ASSERT_EQ(s.draw_count, 1u);
    EXPECT_NEAR(s.draws[0].alpha, 0.6f, 1e-6);
    EXPECT_EQ(s.draws[0].depth_control & 0x0F, 1);
    EXPECT_EQ(s.draws[0].cull_bits, 1);  // two-sided
    EXPECT_EQ(s.colour[3], 1.0f);        // restored
    mesh->meshVisible[mesh->model->meshes[0].index] = 0;
    vqd::gs_clear_mesh_draws();
    StageObjDrawBlendedVisible(mesh, r);
    EXPECT_EQ(s.draw_count, 0u);
    StageObjDrawBlended(mesh, r);
    EXPECT_EQ(s.draw_count, 1u);
    g_StageDrawOn = false;
    WalkAt(r, -1.0f);
    mesh->DrawMain();
    EXPECT_EQ(StageDrawNodesAdded(), 0u);
}

// What the main draw hands over draws only the object's visible sections, and a full-alpha object of list A
// draws only its non-opaque sections there: its opaque ones are in the opaque bins already.
TEST_F(StageMesh, HandedOverObjectsDrawTheirVisibleSectionsAndFullOnesSkipTheirOpaqueSections) {
    stage_layout l;
    stage_node glass = Object("glass", {"s_o1d", "s_b1d"});
    glass.attributes.flags = kStageObjFadeNear;
    l.objects = {glass, Object("crate", {"s_o1d", "s_b1d"})};
    ASSERT_NE(Make(l), nullptr);
    StageObjectRecord* fading = Named("glass");
    StageObjectRecord* steady = Named("crate");
    g_StageFrameStep = 0.1f;
    mesh->objectDepth[steady->index] = -5.0f;
    WalkAt(fading, -1.0f);
    WalkAt(fading, -1.0f);  // alpha 0.6
    ASSERT_TRUE(InList(mesh->listA, steady));
    ASSERT_GE(steady->alpha, 1.0f);
    // The opaque section of each object is hidden from the culling: only the class-b one may be drawn.
    for (StageObjectRecord* r : {fading, steady}) {
        uint16_t sections[4] = {};
        const uint32_t count = mesh->ObjectSections(uint32_t(r->object), sections, 4);
        ASSERT_EQ(count, 2u);
        for (uint32_t k = 0; k < count; ++k) {
            const uint16_t section = sections[k];
            if (mesh->materialMasks[mesh->model->meshes[section].material] == 0x01)
                mesh->meshVisible[mesh->model->meshes[section].index] = 0;
        }
    }
    mesh->DrawMain();
    ASSERT_EQ(StageDrawNodesAdded(), 2u);
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    for (uint32_t i = 0; i < 2; ++i) {
        const StageDrawNode& node = g_StageDrawNodes[i];
        EXPECT_EQ(node.passMask, 4096u);
        vqd::gs_clear_mesh_draws();
        node.body(mesh, node.record);
        ASSERT_EQ(s.draw_count, 1u) << (node.record == fading ? "fading" : "steady");
        if (node.record == fading) {
            EXPECT_NEAR(s.draws[0].alpha, 0.6f, 1e-6);
        }
    }
    // With every section visible the fading one draws both, the full one still only its class-b section.
    for (uint32_t i = 0; i < mesh->model->mesh_count; ++i) mesh->meshVisible[mesh->model->meshes[i].index] = 1;
    for (uint32_t i = 0; i < 2; ++i) {
        const StageDrawNode& node = g_StageDrawNodes[i];
        vqd::gs_clear_mesh_draws();
        node.body(mesh, node.record);
        EXPECT_EQ(s.draw_count, node.record == fading ? 2u : 1u);
    }
}

TEST_F(StageMesh, ShadowBodiesDrawCastersWithoutMaterialAndAlphaTestedOnesWithTheirTextures) {
    stage_layout l;
    l.objects = {Object("fence", {"s_b1d", "s_b1d"})};
    ASSERT_NE(Make(l), nullptr);
    StageObjectRecord* r = Named("fence");
    vqd::gs_clear_mesh_draws();
    StageObjDrawShadow(mesh, r);
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    ASSERT_EQ(s.draw_count, 2u);
    EXPECT_EQ(s.draws[0].blend_mode, 1);
    EXPECT_EQ(s.draws[0].material, nullptr);
    EXPECT_EQ(s.draws[0].shadow_mode, 0);
}

TEST_F(StageMesh, WalksOfSeveralMeshesRunTogetherOnTheTaskThreads) {
    // Each mesh: two fading blended objects and a camera-facing class-b instance.
    stage_layout l;
    for (const char* name : {"a", "b"}) {
        stage_node n = Object(name, {"s_b1d"});
        n.attributes.flags = kStageObjFadeNear;
        l.objects.push_back(n);
    }
    stage_node lamp = Object("lamp", {"s_b1d"});
    lamp.attributes.instance = 0;
    l.instances[0] = {lamp};
    l.instance_count = 1;
    const zelk_test::gmd_spec spec = zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l));
    constexpr uint32_t kMeshes = 6;
    std::vector<CStageMesh*> meshes;
    for (uint32_t i = 0; i < kMeshes; ++i) {
        zelk_test::gmd_spec own = spec;
        own.name = "st_" + std::to_string(i);
        const int32_t handle = Build(own);
        ASSERT_GT(handle, 0);
        vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
        meshes.push_back(new CStageMesh(handle));
        ReleaseModelHandle(handle);
        ASSERT_TRUE(meshes.back()->IsStage());
        for (uint32_t j = 0; j < meshes.back()->ObjectRecordCount(); ++j) meshes.back()->objectDepth[j] = -1.0f;
    }
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    g_StageFrameStep = 0.05f;
    for (int frame = 0; frame < 40; ++frame) {
        StageDrawNodesReset();
        for (CStageMesh* m : meshes) {
            m->ResetBins();
            m->meshFlags |= kStageMeshWalkDue;
        }
        vqd::mt_parallel_for([](uint32_t, void* context, uint32_t i) { (*static_cast<std::vector<CStageMesh*>*>(context))[i]->Walk(); },
                             &meshes, kMeshes);
        // Every mesh hands over the same nodes (its fading objects while they fade) and places its instance
        // for its passes every frame.
        uint32_t perMesh[kMeshes] = {};
        for (uint32_t n = 0; n < StageDrawNodesAdded(); ++n)
            for (uint32_t i = 0; i < kMeshes; ++i)
                if (g_StageDrawNodes[n].owner == meshes[i]) ++perMesh[i];
        for (uint32_t i = 1; i < kMeshes; ++i) EXPECT_EQ(perMesh[i], perMesh[0]) << frame;
        for (CStageMesh* m : meshes) {
            EXPECT_EQ(m->draw.mainList.items.size(), 1u) << frame;
            EXPECT_EQ(m->draw.luminanceList.items.size(), 1u) << frame;
        }
    }
    vqd::mt_task_stop();
    for (CStageMesh* m : meshes) {
        EXPECT_EQ(m->Record(1)->fadeState, 2);  // object "a" faded out after 5 frames and stayed hidden
        delete m;
    }
}

}  // namespace stage_mesh_test
}  // namespace

namespace {
namespace stage_light_test {

class StageLights : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        madeScratch = vqd::g_library_context->scratch_block == nullptr && vqd::scratch_block_create(0x100000) == 0;
        previous = vqd::gs_current_render_context();
        vqd::gs_set_current_render_context(&context);
        // An action manager of the test's own owns the light manager and the animation action it makes.
        manager = new CActionManager();
        previousManager = g_pActionManager;
        g_pActionManager = manager;
        lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
        SLightPointDesc light = {};
        light.light.kind = kLightKindPoint;
        light.light.radius = 50.0f;
        light.light.intensity = 1.0f;
        light.enabled = 1;
        light.mask = kPointLightChara | kPointLightStage;
        light.id = 42;
        ASSERT_EQ(lights->AddBankLight(light), 42);
    }
    void TearDown() override {
        delete mesh;
        manager->DestroyAll();  // the light manager and its animation action
        delete manager;
        g_pActionManager = previousManager;
        vqd::gs_set_current_render_context(previous);
        if (madeScratch) vqd::scratch_block_release();
        MeshGraphics::TearDown();
    }
    // A stage mesh of one class-b object, lit by bank light 42 or by none.
    StageObjectRecord* Make(uint8_t flags, uint8_t lightCount) {
        zelk_test::stage_layout l;
        zelk_test::stage_node n;
        n.name = "lamp";
        n.sections = {"s_b1d"};
        n.attributes.flags = flags;
        n.attributes.lights = lightCount;
        n.attributes.light_a = 42;
        l.objects = {n};
        const int32_t handle = Build(zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l)));
        EXPECT_GT(handle, 0);
        vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
        delete mesh;
        mesh = new CStageMesh(handle);
        ReleaseModelHandle(handle);
        EXPECT_TRUE(mesh->IsStage());
        const vqd::gs_name_key key = vqd::gs_make_name_key("lamp");
        for (uint32_t j = 0; j < mesh->ObjectRecordCount(); ++j)
            if (mesh->model->node_names->names[mesh->model->volumes[j].node] == key) return mesh->Record(j);
        return nullptr;
    }
    int32_t Mode() const { return lights->lightStates[0][lights->lightStateDepth[0]].mode; }

    bool madeScratch = false;
    CActionManager* manager = nullptr;
    CActionManager* previousManager = nullptr;
    vqd::render_context context;
    vqd::render_context* previous = nullptr;
    CActLightManager* lights = nullptr;
    CStageMesh* mesh = nullptr;
};

// A light re-pick reaches the placed instances the next walks hand to the passes: an instance lit on its
// own takes the light nearest where its placement put it, one drawn unlit stays unlit.
TEST_F(StageLights, ALightRePickReachesThePlacedInstancesOfTheNextWalk) {
    zelk_test::stage_layout l;
    zelk_test::stage_node wall;
    wall.name = "wall";
    wall.sections = {"s_o1d"};
    l.objects = {wall};
    for (const char* name : {"lit", "unlit"}) {
        zelk_test::stage_node n;
        n.name = name;
        n.sections = {"s_o1d"};
        n.attributes.instance = uint16_t(l.instances[3].size());
        n.attributes.lights = std::string(name) == "lit" ? 1 : 0;
        n.attributes.light_a = 99;  // a light the bank does not have
        l.instances[3].push_back(n);
    }
    l.instance_count = 2;
    const int32_t handle = Build(zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l)));
    ASSERT_GT(handle, 0);
    vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
    mesh = new CStageMesh(handle);
    ReleaseModelHandle(handle);
    ASSERT_TRUE(mesh->IsStage());
    auto walk = [this] {
        mesh->ResetBins();
        mesh->meshFlags |= kStageMeshWalkDue;
        mesh->Walk();
    };
    walk();
    ASSERT_EQ(mesh->draw.mainList.items.size(), 2u);
    StageMeshRefreshLights(mesh);
    walk();
    const StageNodeInstanceList& list = mesh->draw.mainList;
    ASSERT_EQ(list.items.size(), 2u);
    // The unlit one in the static run, the lit one in the range.
    EXPECT_EQ(list.staticCount, 1u);
    EXPECT_EQ(list.items[0].record.lightCount, 0);
    EXPECT_EQ(list.items[1].record.lightCount, 1);
    EXPECT_EQ(list.items[1].record.lights[0], 42);
}

TEST_F(StageLights, BlendedAndCasterBodiesBindTheObjectsOwnLightsAndPutTheModeBack) {
    StageObjectRecord* r = Make(0, 1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->lightCount, 1);
    lights->lightStates[0][lights->lightStateDepth[0]].mode = 5;
    vqd::gs_clear_mesh_draws();
    StageObjDrawCaster(mesh, r);
    EXPECT_EQ(vqd::gs_render_state().draw_count, 1u);
    EXPECT_EQ(lights->lastBinding[0].kind, 1);  // stage lights
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    EXPECT_EQ(lights->lastBinding[0].idA, 42);
    EXPECT_EQ(Mode(), 5);  // the mode in force before the body

    // Without local lights the point-light slots are switched off.
    r = Make(kStageObjOverride, 0);
    lights->lastBinding[0] = {};
    lights->lastBinding[0].valid = 1;
    StageObjDrawBlended(mesh, r);
    EXPECT_EQ(lights->lastBinding[0].kind, 1);
    EXPECT_EQ(lights->lastBinding[0].valid, 0);
    EXPECT_EQ(Mode(), 5);

    // Light set 0 (lighting off for this thread): nothing is bound and the mode is not touched.
    r = Make(0, 1);
    lights->lightSet[0] = 0;
    lights->lastBinding[0] = {};
    StageObjDrawCaster(mesh, r);
    EXPECT_EQ(lights->lastBinding[0].valid, 0);
    EXPECT_EQ(lights->lastBinding[0].idA, 0);
    EXPECT_EQ(Mode(), 5);

    // The shadow bodies bind no lights.
    lights->lightSet[0] = 1;
    lights->lastBinding[0] = {};
    StageObjDrawShadow(mesh, r);
    EXPECT_EQ(lights->lastBinding[0].idA, 0);
}

}  // namespace stage_light_test
}  // namespace
