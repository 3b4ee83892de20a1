#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gs/light_constants.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_stage.h"
#include "src/scene/shadow_map.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/stage_mesh_writer.h"

namespace {
namespace meshdraw_passes_test {

// What one recorded draw shows: the section and the state it was drawn under.
struct Draw {
    uint32_t section;
    int32_t blend;
    int32_t mode;
    uint32_t cull;
    bool operator==(const Draw&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Draw& d) {
    return o << "{" << d.section << " b" << d.blend << " m" << d.mode << " c" << d.cull << "}";
}

// Six materials of one section each (sections 0-5), and objects (mesh nodes) over some of them. The
// material bits are set per test.
class MeshDrawPasses : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        manager = new CActionManager();
        g_pActionManager = manager;
        previousContext = vqd::gs_current_render_context();
        ownContext = std::make_unique<vqd::render_context>();
        vqd::gs_set_current_render_context(ownContext.get());
        mesh_fixture::ModelBuilder b;
        for (int i = 0; i < 6; ++i) b.Material("s_o" + std::to_string(i));
        b.Object("node0", {0, 1, 2, 3});
        b.Object("node1", {4, 5});
        mesh = Make<CStageMesh>(b.spec);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->MaterialCount(), 6u);
        ASSERT_EQ(mesh->ObjectCount(), 2u);
        for (uint32_t m = 0; m < 6; ++m) mesh->materialMasks[m] = 0;
        mesh->meshFlags = 0;
    }
    void TearDown() override {
        delete mesh;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        vqd::gs_set_current_render_context(previousContext);
        MeshGraphics::TearDown();
    }
    static std::vector<Draw> Draws() {
        std::vector<Draw> out;
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        for (uint32_t i = 0; i < s.draw_count && i < vqd::kGsMeshDrawLog; ++i)
            out.push_back({s.draws[i].section, s.draws[i].blend_mode, s.draws[i].depth_control & 0x0F,
                           s.draws[i].cull_bits});
        return out;
    }
    // Material m in run a of group g with the bits; table entry with `statics` one-sided items of its
    // section, or the given flags.
    void Put(StageDrawTable& table, uint32_t group, uint32_t m, uint16_t bits, uint16_t itemFlags = 0,
             CStageMesh* target = nullptr) {
        CStageMesh* into = target != nullptr ? target : mesh;
        into->materialMasks[m] |= bits;
        auto& run = into->draw.groups[group].a;
        if (std::find(run.begin(), run.end(), m) == run.end()) run.push_back(uint16_t(m));
        if (table.entries.size() < 6) table.entries.resize(6);
        StageDrawEntry& e = table.entries[m];
        StageDrawItem item;
        item.section = m;
        item.record.flags = itemFlags;
        e.items.push_back(item);
        e.staticCount = uint32_t(e.items.size());
    }
    CActionStage* Stage(int32_t id) {
        auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
        EXPECT_NE(stage, nullptr);
        if (stage != nullptr) stage->m_stageId = id;
        return stage;
    }
    CActionStageDraw* SortAction() {
        auto* a = dynamic_cast<CActionStageDraw*>(CreateAction(kStageDrawActionId, nullptr));
        EXPECT_NE(a, nullptr);
        if (a != nullptr) a->TakeSortObjects();
        return a;
    }
    StageNodeInstance Instance(uint32_t node, float fade, uint16_t flags = 0) {
        StageNodeInstance i;
        i.node = node;
        i.fade = fade;
        i.record.flags = flags;
        return i;
    }

    CActionManager* manager = nullptr;
    vqd::render_context* previousContext = nullptr;
    std::unique_ptr<vqd::render_context> ownContext;
    CStageMesh* mesh = nullptr;
};

TEST_F(MeshDrawPasses, OpaqueDrawsTableAThenTableBWithTheCullModeOfEachItemAndTheThreadsFlip) {
    Put(mesh->draw.tableA, 0, 0, 0x1);
    Put(mesh->draw.tableA, 0, 1, 0x10, kStageDrawTwoSided);
    Put(mesh->draw.tableB, 0, 2, 0x1);
    mesh->materialMasks[3] = 0x22;  // not an opaque material: never walked here
    struct Case {
        uint8_t flip;  // the reflection pass flips culling
        uint32_t oneSided, twoSided;
    };
    for (const Case& c : {Case{0, 3, 1}, Case{1, 2, 1}}) {
        vqd::gs_render_state().winding = c.flip;
        vqd::gs_clear_mesh_draws();
        StageSetShadowReceive(1);
        mesh->DrawOpaque();
        const std::vector<Draw> want = {{0, 0, 0, c.oneSided}, {1, 0, 0, c.twoSided}, {2, 0, 0, c.oneSided}};
        EXPECT_EQ(Draws(), want) << int(c.flip);
        EXPECT_EQ(StageShadowReceive(), 1) << "the shadow bracket restores the thread's word";
    }
    vqd::gs_render_state().winding = 0;
    StageSetShadowReceive(0);
}

TEST_F(MeshDrawPasses, TheTableWalkSkipsEmptyEntriesAndMaterialsWithoutTheBitsAndDrawsStaticsBeforeTheLitRange) {
    Put(mesh->draw.tableA, 0, 0, 0x1);
    Put(mesh->draw.tableA, 0, 0, 0x1);  // a second static item of material 0
    mesh->draw.tableA.entries[0].staticCount = 1;
    mesh->draw.tableA.entries[0].start = 1;  // the second is lit on its own
    mesh->draw.tableA.entries[0].end = 2;
    Put(mesh->draw.tableA, 0, 1, 0x1);
    mesh->draw.tableA.entries[1].staticCount = 0;  // nothing to draw: the material is not applied
    Put(mesh->draw.tableA, 0, 2, 0x1);
    mesh->materialMasks[2] = 0x4;  // listed, but its bits are not asked for
    vqd::gs_clear_mesh_draws();
    const uint32_t applies = vqd::gs_render_state().material_applies;
    mesh->DrawOpaque();
    const std::vector<Draw> want = {{0, 0, 0, 3}, {0, 0, 0, 3}};
    EXPECT_EQ(Draws(), want);
    EXPECT_EQ(vqd::gs_render_state().material_applies - applies, 1u);

    // A mesh whose word lacks 0x11 draws nothing in the opaque routines.
    for (uint32_t m = 0; m < 6; ++m) mesh->materialMasks[m] = 0x22;
    vqd::gs_clear_mesh_draws();
    mesh->DrawOpaque();
    EXPECT_TRUE(Draws().empty());
}

// A lit item of a table binds its own stage point lights before it is drawn, with the stage directional
// light on or off, and a static item draws with the point lights cleared.
TEST_F(MeshDrawPasses, TheTableWalksLitItemsBindTheirOwnPointLights) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(125, nullptr));
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(7, 1, 0, 0, 5, kPointLightStage)), 7);
    Put(mesh->draw.tableA, 0, 0, 0x1);
    Put(mesh->draw.tableA, 0, 1, 0x1);
    StageDrawEntry& lit = mesh->draw.tableA.entries[1];
    lit.staticCount = 0;
    lit.start = 0;
    lit.end = 1;
    lit.items[0].record.lights[0] = 7;
    lit.items[0].record.lightCount = 1;
    const uint32_t slot = vqd::gs_worker_slot();
    ASSERT_LT(slot, kLightSlots);
    for (int32_t dirOn : {1, 0}) {
        lights->SetDirLightEnabled(1, 0, dirOn);
        lights->UnbindStageLights();
        vqd::gs_clear_mesh_draws();
        mesh->DrawOpaque();
        ASSERT_EQ(Draws().size(), 2u) << dirOn;
        ASSERT_NE(lights->candidates[slot][0], nullptr) << dirOn;
        EXPECT_EQ(lights->candidates[slot][0]->light.position[0], 1.0f) << dirOn;
        // Drawn alone, the static item leaves the point lights cleared.
        lit.end = 0;
        mesh->DrawOpaque();
        EXPECT_EQ(lights->candidates[slot][0], nullptr) << dirOn;
        lit.end = 1;
    }
    lights->DestroyNow();
}

TEST_F(MeshDrawPasses, TranslucentDrawsTableBKindsABCThenTableAWithTheirPresets) {
    Put(mesh->draw.tableA, 1, 0, 0x2);
    Put(mesh->draw.tableA, 3, 1, 0x4);
    Put(mesh->draw.tableA, 2, 2, 0x8);
    Put(mesh->draw.tableB, 2, 3, 0x80);
    Put(mesh->draw.tableB, 1, 4, 0x20);
    vqd::gs_clear_mesh_draws();
    mesh->DrawTransl();
    const std::vector<Draw> want = {{4, 0, 1, 3}, {3, 1, 2, 3}, {0, 0, 1, 3}, {1, 1, 3, 3}, {2, 1, 2, 3}};
    EXPECT_EQ(Draws(), want);
}

// A mesh (or a node instance) flagged for lighting type 0 switches the thread's lighting type for its draw and
// gives the previous type back when it is done, also when it leaves early; an unflagged one leaves it alone.
TEST_F(MeshDrawPasses, LightingTypeZeroIsSwitchedForFlaggedDrawsAndGivenBack) {
    Stage(3);
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(125, nullptr));
    ASSERT_NE(lights, nullptr);
    Put(mesh->draw.tableA, 0, 0, 0x1);
    Put(mesh->draw.tableB, 1, 4, 0x20);
    mesh->objectMasks[0] = 0x1;
    StageInstanceGroup group;
    group.node = 0;
    group.instances = {Instance(0, 1.0f)};
    group.staticCount = 1;
    struct Case {
        const char* what;
        uint16_t meshFlags, instanceFlags;
        bool groups, draws;
        uint32_t switches;  // lighting-type changes: to 0 and back
    };
    const Case cases[] = {
        {"opaque, flagged", kStageMeshOpaque | kStageDrawLightType0, 0, false, true, 2},
        {"opaque, not flagged", kStageMeshOpaque, 0, false, true, 0},
        {"instance groups, flagged", kStageMeshInstances | kStageDrawLightType0, 0, true, true, 2},
        {"flagged, leaves before any group", kStageMeshInstances | kStageDrawLightType0, 0, false, false, 0},
        {"flagged instance", 0, kStageDrawLightType0, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mesh->meshFlags = c.meshFlags;
        mesh->draw.groupsA.clear();
        if (c.groups) mesh->draw.groupsA = {group};
        lights->SetLightStateMode(1);
        const uint32_t before = vqd::gs_thread_light_log().fog_mode_sets;
        vqd::gs_clear_mesh_draws();
        if (c.instanceFlags != 0)
            mesh->DrawInstanceOpaque(Instance(0, 1.0f, c.instanceFlags));
        else
            mesh->DrawMain();
        EXPECT_EQ(!Draws().empty(), c.draws);
        EXPECT_EQ(vqd::gs_thread_light_log().fog_mode_sets - before, c.switches);
        EXPECT_EQ(lights->SetLightStateMode(1), 1) << "the previous type is back";
    }
    // The translucent tables take the same bracket.
    mesh->meshFlags = kStageDrawLightType0;
    const uint32_t before = vqd::gs_thread_light_log().fog_mode_sets;
    mesh->DrawTransl();
    EXPECT_EQ(vqd::gs_thread_light_log().fog_mode_sets - before, 2u);
    EXPECT_EQ(lights->SetLightStateMode(1), 1);
}

TEST_F(MeshDrawPasses, ATranslucentLayerDrawsOnlyBelowTheLayerCountAndWithFlag0x10) {
    mesh->draw.layers.resize(2);
    Put(mesh->draw.layers[1].a, 1, 0, 0x2);
    struct Case {
        uint16_t flags;
        uint32_t layer;
        size_t draws;
    };
    for (const Case& c : {Case{kStageMeshTranslucent, 1, 1}, Case{kStageMeshTranslucent, 2, 0},
                          Case{kStageMeshTranslucent, 0, 0}, Case{0, 1, 0}}) {
        mesh->meshFlags = c.flags;
        vqd::gs_clear_mesh_draws();
        mesh->DrawTranslLayer(c.layer);
        EXPECT_EQ(Draws().size(), c.draws) << c.layer << " " << c.flags;
    }
}

TEST_F(MeshDrawPasses, AFadingInstanceIsQueuedOnceOffTheCityDistrictAndNeverDrawnInTheOpaquePass) {
    CActionStage* stage = Stage(3);
    CActionStageDraw* sort = SortAction();
    ASSERT_NE(sort, nullptr);
    mesh->materialMasks[4] = 0x1;
    mesh->objectMasks[1] = 0x1;
    mesh->meshFlags = kStageMeshInstances;
    mesh->draw.groupsA.push_back({});  // the main list is drawn only with instance groups
    mesh->draw.mainList.items = {Instance(1, 0.5f), Instance(1, 1.0f, kStageDrawTwoSided)};
    mesh->draw.mainList.staticCount = 2;
    struct Case {
        int32_t stageId;
        uint32_t queued;
    };
    for (const Case& c : {Case{3, 1}, Case{ST_HAZURO, 0}}) {
        stage->m_stageId = c.stageId;
        sort->Update();  // a new frame's sort records
        vqd::gs_clear_mesh_draws();
        mesh->DrawMain();
        EXPECT_EQ(sort->GetUsedCount(), c.queued) << c.stageId;
        const std::vector<Draw> want = {{4, 0, 0, 1}};  // only the fully shown instance, two-sided
        EXPECT_EQ(Draws(), want) << c.stageId;
    }
    // The queued record draws the faded instance at its fade.
    stage->m_stageId = 3;
    sort->Update();
    mesh->DrawMain();
    ASSERT_EQ(sort->GetUsedCount(), 1u);
    vqd::gs_clear_mesh_draws();
    sort->GetSortObject(0)->Draw();
    ASSERT_EQ(vqd::gs_render_state().draw_count, 1u);
    EXPECT_FLOAT_EQ(vqd::gs_render_state().draws[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(vqd::gs_render_state().colour[3], 1.0f);
}

TEST_F(MeshDrawPasses, AnInstanceAtFade04DrawsOnlyInTheTranslucentGlareStepWithAlpha04) {
    Stage(3);
    // Node 0's sections: 0 opaque glare 0x100, 1 opaque glare 0x1000, 2 translucent glare 0x2200, 3 0x8800,
    // and the luminance bits 0x1 on section 0.
    const uint16_t bits[4] = {0x100 | 0x1, 0x1000, 0x2000, 0x8000};
    for (uint32_t m = 0; m < 4; ++m) mesh->materialMasks[m] = bits[m];
    mesh->objectMasks[0] = 0x100 | 0x1000 | 0x2000 | 0x8000 | 0x1;
    mesh->draw.groupsA.push_back({});
    mesh->draw.mainList.items = {Instance(0, 0.4f)};
    mesh->draw.mainList.staticCount = 1;
    mesh->draw.luminanceList = mesh->draw.mainList;
    struct Case {
        uint16_t flags;
        void (CStageMesh::*pass)();
        std::vector<Draw> want;
    };
    const Case cases[] = {
        {kStageMeshInstances, &CStageMesh::DrawLuminanceMap, {}},
        {kStageMeshHighListed, &CStageMesh::DrawOpaqueGlare, {}},
        // 0x800 without 0x400: the node instances are still drawn.
        {kStageMeshHighListed, &CStageMesh::DrawTranslGlare, {{0, 0, 1, 3}, {1, 1, 1, 3}, {2, 1, 1, 3}, {3, 1, 2, 3}}},
    };
    for (const Case& c : cases) {
        mesh->meshFlags = c.flags;
        vqd::gs_clear_mesh_draws();
        (mesh->*c.pass)();
        EXPECT_EQ(Draws(), c.want);
        for (uint32_t i = 0; i < vqd::gs_render_state().draw_count; ++i)
            EXPECT_FLOAT_EQ(vqd::gs_render_state().draws[i].alpha, 0.4f);
    }
    EXPECT_FLOAT_EQ(vqd::gs_render_state().colour[3], 1.0f);
    // Fully shown, the same instance draws only its translucent glare kinds there.
    mesh->draw.mainList.items[0].fade = 1.0f;
    vqd::gs_clear_mesh_draws();
    mesh->DrawTranslGlare();
    const std::vector<Draw> shown = {{2, 1, 1, 3}, {3, 1, 2, 3}};
    EXPECT_EQ(Draws(), shown);
}

TEST_F(MeshDrawPasses, TheLuminanceMapDrawsOnlyTableAAndAppliesTexturesOnlyForRunB) {
    Put(mesh->draw.tableA, 0, 0, 0x1);
    mesh->materialMasks[1] = 0x10;
    mesh->draw.groups[0].b.push_back(1);
    mesh->draw.tableA.entries[1].items.push_back(StageDrawItem{StageDrawRecord{}, 1});
    mesh->draw.tableA.entries[1].staticCount = 1;
    Put(mesh->draw.tableB, 0, 2, 0x1);
    mesh->meshFlags = kStageMeshOpaque;
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    vqd::gs_clear_mesh_draws();
    const uint32_t materials = s.material_applies, textures = s.texture_applies;
    mesh->DrawLuminanceMap();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].section, 0u);
    EXPECT_EQ(s.draws[0].shadow_mode, 0);
    EXPECT_EQ(Draws()[1].section, 1u);
    EXPECT_EQ(s.draws[1].shadow_mode, 1);
    EXPECT_EQ(s.material_applies, materials);
    EXPECT_EQ(s.texture_applies - textures, 1u);
    // A variant already set is not applied again: from (0, 0) only the switch to (1, 0) applies, and a
    // second mesh starting at (1, 0) applies only its switch back to (0, 0) and then to (1, 0).
    s.shadow_mode[s.light_set % vqd::kGsLightSets] = 0;
    uint32_t applies = s.shadow_applies;
    mesh->DrawLuminanceMap();
    EXPECT_EQ(s.shadow_applies - applies, 1u);
    applies = s.shadow_applies;
    mesh->DrawLuminanceMap();
    EXPECT_EQ(s.shadow_applies - applies, 2u);
}

// Each luminance run draws with the rigid receiver shaders that the shadow map's table names for its
// variant (0 for the plain run, 1 for the run that needs its textures), also on a thread whose shadow map
// pair is still unset while its render-state pair already reads (0, 0).
TEST_F(MeshDrawPasses, TheLuminanceRunsDrawWithTheShadowMapsShadersOfTheirVariant) {
    CShaderSet shaders;
    for (uint32_t i = 0; i < kShaderSetVertexShaders; ++i) shaders.m_vertexShaders[i] = int32_t(100 + i);
    for (uint32_t i = 0; i < kShaderSetPixelShaders; ++i) shaders.m_pixelShaders[i] = int32_t(1000 + i);
    CShaderSet* savedSet = g_pShaderSet;
    g_pShaderSet = &shaders;
    const bool hadMap = CShadowMap::Exists();
    if (!hadMap) CShadowMap::Create();
    ASSERT_NE(g_pShadowMap, nullptr);
    Put(mesh->draw.tableA, 0, 0, 0x1);
    mesh->materialMasks[1] = 0x10;
    mesh->draw.groups[0].b.push_back(1);
    mesh->draw.tableA.entries[1].items.push_back(StageDrawItem{StageDrawRecord{}, 1});
    mesh->draw.tableA.entries[1].staticCount = 1;
    mesh->meshFlags = kStageMeshOpaque;
    // The vertex | pixel << 16 pair of the table row of a receiver variant (rigid, no projector).
    auto pairOf = [](int32_t variant) {
        const ShadowShaderRow& row = kShadowShaderRows[ShadowShaderRowIndex(g_pShadowMap->m_twoLayers, variant, 0, 0)];
        const uint32_t vertex = uint32_t(100 + ShaderSetFindSlot(1, row.rigid));
        const uint32_t pixel = uint32_t(1000 + ShaderSetFindSlot(2, row.pixel));
        return std::pair<uint32_t, uint32_t>{vertex, pixel};
    };
    ASSERT_NE(pairOf(0), pairOf(1));
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    g_pShadowMap->m_projectorTexture = 0;
    for (const char* start : {"pair unset on the thread", "pair set"}) {
        if (std::string(start) == "pair unset on the thread") CShadowMap::AttachJobState(0);
        s.shadow_mode[s.light_set % vqd::kGsLightSets] = 0;
        s.shadow_sub[s.light_set % vqd::kGsLightSets] = 0;
        vqd::gs_clear_mesh_draws();
        mesh->DrawLuminanceMap();
        ASSERT_EQ(s.draw_count, 2u) << start;
        for (uint32_t d = 0; d < 2; ++d) {
            const std::pair<uint32_t, uint32_t> want = pairOf(int32_t(d));
            EXPECT_EQ(s.draws[d].selector[0], want.first) << start << " run " << d;
            EXPECT_EQ(s.draws[d].selector[1], want.second) << start << " run " << d;
        }
    }
    if (!hadMap) CShadowMap::Destroy();
    g_pShaderSet = savedSet;
}

TEST_F(MeshDrawPasses, TexelSizesOfMissingTexturesAreZeroNotInfinite) {
    ApplyMaterialWithTexelSize(mesh, &mesh->model->parts[0]);
    const float* c = StageTexelSizeConstant();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(c[i])) << i;
        EXPECT_EQ(c[i], 0.0f) << i;
    }
    EXPECT_EQ(vqd::gs_render_state().material, &mesh->model->parts[0]) << "the material itself is applied";
    ApplyMaterialWithTexelSize(mesh, nullptr);
    EXPECT_EQ(StageTexelSizeConstant()[0], 0.0f);
}

TEST_F(MeshDrawPasses, TheMaterialIndexTableTakesEachMaterialIntoTheRunsOfItsBits) {
    const uint16_t bits[6] = {0x1, 0x10, 0x2, 0x100 | 0x1000, 0x11, 0x2000};
    for (uint32_t m = 0; m < 6; ++m) mesh->materialMasks[m] = bits[m];
    mesh->PrepareDrawTables();
    struct Case {
        uint32_t group;
        std::vector<uint16_t> a, b;
    };
    const Case cases[] = {{0, {0, 4}, {1}}, {1, {2}, {}}, {4, {3}, {3}}, {5, {5}, {}}, {6, {}, {}}};
    for (const Case& c : cases) {
        EXPECT_EQ(mesh->draw.groups[c.group].a, c.a) << c.group;
        EXPECT_EQ(mesh->draw.groups[c.group].b, c.b) << c.group;
    }
    // Without object records every section is a static one-sided item of table A.
    vqd::gs_clear_mesh_draws();
    mesh->DrawOpaque();
    const std::vector<Draw> want = {{0, 0, 0, 3}, {4, 0, 0, 3}, {1, 0, 0, 3}};
    EXPECT_EQ(Draws(), want);
}

zelk_test::stage_node StageObject(const std::string& name, const std::string& shader, uint8_t flags = 0,
                                  uint8_t group = 255, uint8_t lights = 0, uint16_t light = 0) {
    zelk_test::stage_node n;
    n.name = name;
    n.sections = {shader};
    n.attributes.flags = flags;
    n.attributes.group = group;
    n.attributes.lights = lights;
    n.attributes.light_a = light;
    return n;
}

TEST_F(MeshDrawPasses, AStageMeshPreparesItsTablesFromItsObjects) {
    zelk_test::stage_layout l;
    l.objects = {StageObject("wall", "s_o1d", kStageObjTwoSided), StageObject("lamp", "s_o2d", 0, 255, 1, 7),
                 StageObject("glass", "s_b1d", 0, 1), StageObject("sign", "s_b2d")};
    const int32_t handle = Build(zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l)));
    ASSERT_GT(handle, 0);
    vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
    std::unique_ptr<CStageMesh> stageMesh(new CStageMesh(handle));
    ReleaseModelHandle(handle);
    ASSERT_TRUE(stageMesh->IsStage());
    CStageMesh* m = stageMesh.get();
    m->meshFlags = kStageMeshTranslucent;

    // The lamp's item is lit on its own; the wall draws two-sided.
    uint32_t litEntries = 0;
    for (const StageDrawEntry& e : m->draw.tableA.entries) {
        if (e.start >= e.end) continue;
        ++litEntries;
        EXPECT_EQ(e.staticCount, 0u);
        EXPECT_EQ(e.items[e.start].record.lights[0], 7u);
        EXPECT_EQ(e.items[e.start].record.lightCount, 1u);
    }
    EXPECT_EQ(litEntries, 1u);
    vqd::gs_clear_mesh_draws();
    m->DrawOpaque();
    std::vector<uint32_t> culls;
    for (const Draw& d : Draws()) culls.push_back(d.cull);
    std::sort(culls.begin(), culls.end());
    EXPECT_EQ(culls, (std::vector<uint32_t>{1, 3}));

    // The grouped glass draws in its layer, the sign with the translucent tables.
    struct Case {
        uint32_t layer;  // 4: DrawTransl
        size_t draws;
    };
    std::vector<uint32_t> drawn;
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 0}, Case{4, 1}}) {
        vqd::gs_clear_mesh_draws();
        if (c.layer < 4) m->DrawTranslLayer(c.layer);
        else m->DrawTransl();
        EXPECT_EQ(Draws().size(), c.draws) << c.layer;
        for (const Draw& d : Draws()) drawn.push_back(d.section);
    }
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NE(drawn[0], drawn[1]);
}

// ---- the block's water passes

class Loader : public IStageMeshLoader {
public:
    explicit Loader(CStageMesh* m) : mesh(m) {}
    CStageMesh* GetStageMesh() const override { return mesh; }
    CStageMesh* mesh;
};

TEST_F(MeshDrawPasses, WaterPassesDrawTheWaterListAndNothingWhileTheBlockIsInactive) {
    Put(mesh->draw.tableA, 0, 0, 0x1);
    Put(mesh->draw.tableA, 3, 1, 0x4);
    Loader loader(mesh);
    Loader empty(nullptr);
    IStageMeshLoader* list[] = {&empty, &loader};
    CStageDataRender block;
    block.lists[CStageDataRender::kWater] = {list, 2};
    struct Case {
        int32_t visible;
        void (CStageDataRender::*pass)();
        std::vector<uint32_t> sections;
    };
    const Case cases[] = {
        {1, &CStageDataRender::DrawWaterOpaque, {0}},
        {1, &CStageDataRender::DrawWaterTransl, {1}},
        {0, &CStageDataRender::DrawWaterOpaque, {}},
        {0, &CStageDataRender::DrawWaterTransl, {}},
        {0, &CStageDataRender::DrawWaterLuminanceMap, {}},
    };
    for (const Case& c : cases) {
        block.visible = c.visible;
        vqd::gs_clear_mesh_draws();
        (block.*c.pass)();
        std::vector<uint32_t> sections;
        for (const Draw& d : Draws()) sections.push_back(d.section);
        EXPECT_EQ(sections, c.sections) << c.visible;
    }
    // Without its draw tables (flag 0x8 clear) the luminance map takes none of the table steps.
    block.visible = 1;
    mesh->meshFlags = 0;
    vqd::gs_clear_mesh_draws();
    block.DrawWaterLuminanceMap();
    EXPECT_TRUE(Draws().empty());
}

// The water's translucent pass gives the kind-B and kind-C walks of table A their materials' texel sizes
// (1/width, 1/height of the first two textures in pixel register 208); kind A and all of table B apply
// the plain material.
TEST_F(MeshDrawPasses, WaterTranslucencyGivesKindsBAndCOfTableATheirTexelSizes) {
    const int32_t wide = vqd::gs_create_texture_2d(8, 4, 0x8110ED57, 1, nullptr, 0, 0, "water_a");
    const int32_t tall = vqd::gs_create_texture_2d(16, 2, 0x8110ED57, 1, nullptr, 0, 0, "water_b");
    ASSERT_GE(wide, 0);
    ASSERT_GE(tall, 0);
    vqd::cgs_model* model = mesh->model;
    uint32_t handles[2] = {uint32_t(wide + 1), uint32_t(tall + 1)};
    uint32_t* const savedHandles = model->texture_handles;
    const uint32_t savedCount = model->texture_count;
    model->texture_handles = handles;
    model->texture_count = 2;
    for (uint32_t m = 0; m < 6; ++m) {
        model->parts[m].textures[0] = 0;
        model->parts[m].textures[1] = 1;
    }
    Loader loader(mesh);
    IStageMeshLoader* list[] = {&loader};
    CStageDataRender block;
    block.lists[CStageDataRender::kWater] = {list, 1};
    block.visible = 1;
    struct Case {
        bool tableA;
        uint32_t group, material;
        uint16_t bits;
        bool texelSize;
    };
    const Case cases[] = {
        {true, 1, 0, 0x2, false}, {true, 3, 1, 0x4, true},  {true, 2, 2, 0x8, true},
        {false, 1, 3, 0x2, false}, {false, 3, 4, 0x4, false}, {false, 2, 5, 0x8, false},
    };
    const float sentinel[4] = {-1, -1, -1, -1};
    const float sizes[4] = {1.0f / 8, 1.0f / 4, 1.0f / 16, 1.0f / 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.tableA ? "table A" : "table B") << " group " << c.group);
        mesh->draw.tableA = {};
        mesh->draw.tableB = {};
        for (auto& g : mesh->draw.groups) g.a.clear(), g.b.clear();
        for (uint32_t m = 0; m < 6; ++m) mesh->materialMasks[m] = 0;
        Put(c.tableA ? mesh->draw.tableA : mesh->draw.tableB, c.group, c.material, c.bits);
        std::copy(sentinel, sentinel + 4, ownContext->ps_registers[208].v);
        vqd::gs_clear_mesh_draws();
        block.DrawWaterTransl();
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(Draws()[0].section, c.material);
        EXPECT_EQ(vqd::gs_render_state().material, &model->parts[c.material]) << "the material is applied";
        const float* want = c.texelSize ? sizes : sentinel;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ownContext->ps_registers[208].v[i], want[i]) << i;
    }
    model->texture_handles = savedHandles;
    model->texture_count = savedCount;
    vqd::gs_release_texture(wide);
    vqd::gs_release_texture(tall);
}

}  // namespace meshdraw_passes_test
}  // namespace

namespace {
namespace meshdraw_passes_test {

TEST_F(MeshDrawPasses, SkyTranslucencyDrawsEachLayerOfEveryMeshBeforeTheNextLayerAndTheTablesLast) {
    mesh_fixture::ModelBuilder b;
    for (int i = 0; i < 6; ++i) b.Material("s_b" + std::to_string(i));
    std::unique_ptr<CStageMesh> other(Make<CStageMesh>(b.spec));
    ASSERT_NE(other, nullptr);
    // Mesh 1: layer 0 section 0, layer 1 section 1, table A section 2; mesh 2 the same on sections 3-5.
    CStageMesh* meshes[2] = {mesh, other.get()};
    for (uint32_t k = 0; k < 2; ++k) {
        CStageMesh* m = meshes[k];
        for (uint32_t i = 0; i < 6; ++i) m->materialMasks[i] = 0;
        m->draw.layers.resize(2);
        Put(m->draw.layers[0].a, 1, 3 * k + 0, 0x2, 0, m);
        Put(m->draw.layers[1].a, 1, 3 * k + 1, 0x2, 0, m);
        Put(m->draw.tableA, 1, 3 * k + 2, 0x2, 0, m);
        m->meshFlags = kStageMeshTranslucent;
    }
    Loader a(meshes[0]), c(meshes[1]);
    IStageMeshLoader* list[] = {&a, &c};
    CStageDataRender block;
    block.lists[CStageDataRender::kSky] = {list, 2};
    vqd::gs_clear_mesh_draws();
    block.DrawSkyTransl();
    std::vector<uint32_t> sections;
    for (const Draw& d : Draws()) sections.push_back(d.section);
    EXPECT_EQ(sections, (std::vector<uint32_t>{0, 3, 1, 4, 2, 5}));
}

}  // namespace meshdraw_passes_test
}  // namespace

namespace {
namespace meshdraw_passes_test {

// A stage mesh with render textures draws from its own copy of its model's texture table once its file's
// hook has run: its slots are found by name, a texture given to a slot before then is put in its place,
// and the built textures come back at the restore. A mesh without the flag leaves its model's table alone.
TEST_F(MeshDrawPasses, RenderTextureSlotsTakeATextureAndGiveTheBuiltOneBack) {
    for (const uint8_t flags : {uint8_t(kStageMeshTextureTable), uint8_t(0)}) {
        const bool slots = flags != 0;
        zelk_test::stage_layout l;
        l.mesh_flags = flags;
        l.objects = {StageObject("screen", "s_o_screen"), StageObject("wall", "s_o_wall")};
        zelk_test::gmd_spec spec = zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(l));
        spec.textures = {"wall", "RenderTex02", "rendertex00"};
        ASSERT_EQ(spec.materials.size(), 2u);
        spec.materials[0].texture_slots = 1;
        spec.materials[0].textures[0] = 2;  // rendertex00
        spec.materials[1].texture_slots = 1;
        spec.materials[1].textures[0] = 0;
        const int32_t handle = Build(spec);
        ASSERT_GT(handle, 0);
        vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
        std::unique_ptr<CStageMesh> m(new CStageMesh(handle));
        ReleaseModelHandle(handle);
        ASSERT_TRUE(m->IsStage());
        ASSERT_EQ(m->model->texture_count, 3u);
        const uint32_t* own = m->model->texture_handles;
        const uint32_t built = own[2];
        const uint32_t wall = own[0];
        m->SetRenderTexture(0, 0x1234);  // the picture arrives before the mesh's file is done
        StageMeshFileNotify(m.get());
        struct Slot {
            uint32_t slot;
            int32_t index;
        };
        for (const Slot& c : {Slot{0, 2}, Slot{1, -1}, Slot{2, 1}, Slot{3, -1}, Slot{4, -1}})
            EXPECT_EQ(m->RenderTextureIndex(c.slot), slots ? c.index : -1) << c.slot << " " << slots;
        EXPECT_EQ(m->model->texture_handles != own, slots);
        m->SetRenderTexture(1, 0x5678);  // the model has no slot 1: nothing changes
        m->OnMaterialBegin(&m->model->parts[0]);
        EXPECT_EQ(vqd::gs_render_state().texture0, slots ? 0x1234u : built) << slots;
        m->OnMaterialBegin(&m->model->parts[1]);
        EXPECT_EQ(vqd::gs_render_state().texture0, wall) << slots;
        m->RestoreRenderTextures();
        m->OnMaterialBegin(&m->model->parts[0]);
        EXPECT_EQ(vqd::gs_render_state().texture0, built) << slots;
    }
}

}  // namespace meshdraw_passes_test
}  // namespace

namespace {
namespace meshdraw_passes_test {

TEST_F(MeshDrawPasses, TheBlocksReflectionPassCullsFrontFacesOfOneSidedItemsOnly) {
    Put(mesh->draw.tableA, 0, 0, 0x1);
    Put(mesh->draw.tableA, 0, 1, 0x1, kStageDrawTwoSided);
    Put(mesh->draw.tableA, 1, 2, 0x2);
    Put(mesh->draw.tableA, 1, 3, 0x2, kStageDrawTwoSided);
    Loader loader(mesh);
    IStageMeshLoader* list[] = {&loader};
    CStageDataRender block;
    block.lists[CStageDataRender::kReflection2] = {list, 1};
    block.contentFlags = 2;
    struct Case {
        void (CStageDataRender::*pass)();
        std::vector<Draw> want;
    };
    const Case cases[] = {
        {&CStageDataRender::DrawReflectionOpaque, {{0, 0, 0, 2}, {1, 0, 0, 1}}},
        {&CStageDataRender::DrawReflectionTransl, {{2, 0, 1, 2}, {3, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        vqd::gs_clear_mesh_draws();
        (block.*c.pass)();
        EXPECT_EQ(Draws(), c.want);
        EXPECT_EQ(vqd::gs_render_state().winding, 0) << "the flip ends with the pass";
    }
}

}  // namespace meshdraw_passes_test
}  // namespace

namespace {
namespace meshdraw_passes_test {

TEST_F(MeshDrawPasses, InstanceGroupsDrawEachMatchingSectionForEveryInstanceTableAThenTableB) {
    Stage(3);
    mesh->materialMasks[4] = 0x1;   // node 1's first section
    mesh->materialMasks[5] = 0x22;  // its second: translucent, not drawn here
    mesh->materialMasks[0] = 0x1;   // node 0
    mesh->objectMasks[0] = 0x1;
    mesh->objectMasks[1] = 0x1 | 0x22;
    mesh->meshFlags = kStageMeshInstances;
    StageInstanceGroup a;
    a.node = 1;
    a.instances = {Instance(1, 1.0f), Instance(1, 1.0f, kStageDrawTwoSided), Instance(1, 1.0f)};
    a.instances[2].world[3][0] = 5.0f;
    a.staticCount = 2;
    a.start = 2;
    a.end = 3;
    StageInstanceGroup b;
    b.node = 0;
    b.instances = {Instance(0, 1.0f)};
    b.instances[0].world[3][0] = 7.0f;
    b.staticCount = 1;
    mesh->draw.groupsA = {a};
    mesh->draw.groupsB = {b};
    StageSetShadowReceive(1);
    vqd::gs_clear_mesh_draws();
    mesh->DrawMain();
    const std::vector<Draw> want = {{4, 0, 0, 3}, {4, 0, 0, 1}, {4, 0, 0, 3}, {0, 0, 0, 3}};
    EXPECT_EQ(Draws(), want);
    EXPECT_EQ(StageShadowReceive(), 1);
    // The world matrix kept at the start is set again at the end.
    const vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->transform.world.m[3][0], 0.0f);
    StageSetShadowReceive(0);
}

TEST_F(MeshDrawPasses, ALightRefreshRePicksOnlyTheRecordsLitOnTheirOwn) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(125, nullptr));
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(g_pLightManager, lights);
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(7, 1, 0, 0, 5, kPointLightStage)), 7);
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(9, 30, 0, 0, 5, kPointLightStage)), 9);
    // Table item 0 static, item 1 lit on its own; one instance list entry of each kind; one group instance.
    Put(mesh->draw.tableA, 0, 0, 0x1);
    Put(mesh->draw.tableA, 0, 0, 0x1);
    StageDrawEntry& e = mesh->draw.tableA.entries[0];
    e.staticCount = 1;
    e.start = 1;
    e.end = 2;
    for (StageDrawItem& item : e.items) item.record.lights[0] = 0x55;
    mesh->draw.mainList.items = {Instance(0, 1.0f), Instance(1, 1.0f)};
    mesh->draw.mainList.staticCount = 1;
    mesh->draw.mainList.start = 1;
    mesh->draw.mainList.end = 5;  // past the items: only the one present
    mesh->draw.mainList.items[1].record.position[0] = 29.0f;
    StageInstanceGroup group;
    group.instances = {Instance(0, 1.0f)};
    group.start = 0;
    group.end = 1;
    mesh->draw.groupsB.push_back(group);
    StageMeshRefreshLights(mesh);
    EXPECT_EQ(e.items[0].record.lights[0], 0x55);  // static: untouched
    EXPECT_EQ(e.items[0].record.lightCount, 0);
    EXPECT_EQ(e.items[1].record.lightCount, 1);
    EXPECT_EQ(e.items[1].record.lights[0], 7);
    EXPECT_EQ(mesh->draw.mainList.items[0].record.lightCount, 0);
    EXPECT_EQ(mesh->draw.mainList.items[1].record.lightCount, 1);
    EXPECT_EQ(mesh->draw.mainList.items[1].record.lights[0], 9);
    EXPECT_EQ(mesh->draw.groupsB[0].instances[0].record.lights[0], 7);
    // Without a light manager nothing changes.
    mesh->draw.mainList.items[1].record.lightCount = 2;
    lights->DestroyNow();
    ASSERT_EQ(g_pLightManager, nullptr);
    StageMeshRefreshLights(mesh);
    EXPECT_EQ(mesh->draw.mainList.items[1].record.lightCount, 2);
}

}  // namespace meshdraw_passes_test
}  // namespace
