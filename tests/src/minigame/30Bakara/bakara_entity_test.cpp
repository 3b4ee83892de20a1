// The table objects' entity and geometry: what is made for a stage mesh, the seven render nodes in their
// order, and which passes draw under the shown and shadow switches.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "engine/gs/shadow_fit.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/mesh.h"
#include "src/entity/render.h"
#include "src/minigame/30Bakara/bakara_entity.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/recording_context.h"

namespace {

using namespace mng_bakara;

class BakaraTestMesh final : public IStagePartMesh {
public:
    explicit BakaraTestMesh(std::vector<uint16_t> materials) : m_materials(std::move(materials)) {}
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return uint32_t(m_materials.size()); }
    uint16_t PartMaterialAttribute(uint32_t p) const override { return p < m_materials.size() ? m_materials[p] : 0; }
    void DrawPartItems(uint32_t p) override { StagePartsTraceEvent("items", int32_t(p)); }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 0.1f;
    }
    void DrawOpaqueQueueTranslucent() override { StagePartsTraceEvent("group1", 0); }
    void DrawLuminanceQueueTranslucent() override {}
    vqd::cgs_model* Model() const override { return model; }
    std::vector<uint16_t> m_materials;
    vqd::cgs_model* model = nullptr;
};

BakaraTestMesh* g_bakaraMesh = nullptr;

IStagePartMesh* BakaraLookUp(CActionStage*, uint16_t id, stage::CStageArea*) { return id == 404 ? nullptr : g_bakaraMesh; }

// The draw events that matter here: part items and the mesh's own pass-group-1 draw.
struct BakaraDrawLog {
    static void Record(void* user, const char* e, int32_t v) {
        const std::string s(e);
        if (s == "items" || s == "group1") static_cast<BakaraDrawLog*>(user)->events.push_back(s + ":" + std::to_string(v));
    }
    std::string Take() {
        std::string out;
        for (const std::string& e : events) out += (out.empty() ? "" : " ") + e;
        events.clear();
        return out;
    }
    std::vector<std::string> events;
};

class BakaraEntity : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        previous = SetStageMeshLookup(&BakaraLookUp);
        g_bakaraMesh = &mesh;
        SetStagePartsDrawTrace(&BakaraDrawLog::Record, &log);
        StagePartsGetShadowValues(&savedA, &savedB);
    }
    void TearDown() override {
        SetStagePartsDrawTrace(nullptr, nullptr);
        StagePartsSetShadowValues(savedA, savedB);
        SetStageMeshLookup(previous);
        g_bakaraMesh = nullptr;
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    static std::vector<render*> Nodes(Entity& e) {
        std::vector<render*> out;
        for (auto* n = e.Renderers().first(); n != nullptr; n = n->next) out.push_back(n->element);
        return out;
    }
    // What each render node draws, in list order.
    std::vector<std::string> DrawEachNode(Entity& e) {
        std::vector<std::string> out;
        for (render* r : Nodes(e)) {
            r->DrawBody();
            out.push_back(log.Take());
        }
        return out;
    }
    CActionManager manager;
    CActionStage* stage = nullptr;
    StageMeshLookup previous = nullptr;
    BakaraTestMesh mesh{{0x11, 0x22, 0x10, 0x44}};
    BakaraDrawLog log;
    int32_t savedA = 0, savedB = 0;
    zelk_test::recording_context rec;
};

TEST_F(BakaraEntity, AFoundMeshGetsItsGeometryAndSevenRenderNodes) {
    CBakaraEntity e(12);
    ASSERT_NE(e.geometry, nullptr);
    EXPECT_EQ(e.geometry->m_mesh, &mesh);
    EXPECT_EQ(Nodes(e).size(), 7u);
    for (render* r : Nodes(e)) EXPECT_EQ(r->GetGeometry(), e.geometry);
    EXPECT_EQ(e.geometry->visible, 0);
    EXPECT_EQ(e.geometry->shadow, 0);
}

// In list order the nodes draw the lit parts (pass 10), the blended ones (12), nothing (13), the opaque
// ones (4), nothing (5), the shadow caster (1) and the masked parts (2).
TEST_F(BakaraEntity, TheNodesDrawInTheirOrderAndTheShadowPassesNeedBothSwitches) {
    CBakaraEntity e(12);
    e.SetShown(1);
    e.SetShadow(1);
    const std::vector<std::string> both = {"items:0 items:2",
                                           "items:1 items:3",
                                           "",
                                           // group 1's own parts, then the 0x10 ones (part 0 holds both bits)
                                           "items:0 items:0 items:2",
                                           "",
                                           "",
                                           "items:0 items:2 items:1"};
    EXPECT_EQ(DrawEachNode(e), both);
    e.SetShadow(0);
    std::vector<std::string> shownOnly = both;
    shownOnly[6] = "";
    EXPECT_EQ(DrawEachNode(e), shownOnly);
    EXPECT_EQ(e.GetShadow(), 0) << "the shadow flag, not the shown one";
    EXPECT_EQ(e.ForwardToModule(), 1);
    e.SetShown(0);
    e.SetShadow(1);
    EXPECT_EQ(DrawEachNode(e), std::vector<std::string>(7, ""));
    EXPECT_EQ(e.GetShadow(), 1);
    EXPECT_EQ(e.ForwardToModule(), 0);
}

// Through the scene's passes: each node draws in its own pass and in no other (lit 10, blended 12,
// opaque 4, masked 2; the shadow caster joins the frame's casters in pass 1), and a hidden object draws in none.
TEST_F(BakaraEntity, TheScenePassesReachEachNodeInItsOwnPassOnly) {
    const SceneCameraRecord savedCameras = SceneCameras;
    InitSceneCameras();
    CBakaraEntity e(12);
    ASSERT_EQ(Nodes(e).size(), 7u);
    const std::map<int32_t, std::string> drawn = {
        {10, "items:0 items:2"}, {12, "items:1 items:3"}, {4, "items:0 items:0 items:2"}, {2, "items:0 items:2 items:1"}};
    for (int32_t shown : {1, 0}) {
        e.SetShown(shown);
        e.SetShadow(1);
        for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
            if (manager.m_scenePasses[pass] == nullptr) continue;
            // The shadow map takes the casters in pass 1. Without a map every pass runs, the shadow layer's
            // too (with a map it opens only once a light has cast into it).
            if (pass == 1) CShadowMap::Create();
            vqd::gs_shadow_bounds_clear();
            CullDrawNodes();
            log.Take();
            manager.m_scenePasses[pass]->Render();
            const auto it = drawn.find(pass);
            EXPECT_EQ(log.Take(), shown != 0 && it != drawn.end() ? it->second : "") << "pass " << pass << " shown " << shown;
            EXPECT_EQ(vqd::gs_shadow_bounds_registered(), shown != 0 && pass == 1 ? 2u : 0u) << "pass " << pass;
            if (pass == 1) CShadowMap::Destroy();
        }
    }
    vqd::gs_shadow_bounds_clear();
    SceneCameras = savedCameras;
}

TEST_F(BakaraEntity, AMeshWithoutParts0x10DrawsOnlyItsGroupOneInTheOpaquePass) {
    mesh.m_materials = {0x01, 0x22};
    CBakaraEntity e(12);
    e.SetShown(1);
    e.geometry->DrawOpaque();
    // Only the group-1 part: not the mesh's whole opaque draw, which would queue the 0x22 part to the sorted
    // pass beside the blended one.
    EXPECT_EQ(log.Take(), "items:0");
}

TEST_F(BakaraEntity, AMissingMeshOrActionManagerLeavesNothingToDraw) {
    {
        CBakaraEntity e(404);
        ASSERT_NE(e.geometry, nullptr);
        EXPECT_EQ(e.geometry->m_mesh, nullptr);
        EXPECT_TRUE(Nodes(e).empty());
    }
    // Without an action manager, or with one that holds no stage, there is no geometry at all.
    CActionManager withoutStage;
    for (CActionManager* actions : {static_cast<CActionManager*>(nullptr), &withoutStage}) {
        g_pActionManager = actions;
        CBakaraEntity e(12);
        EXPECT_EQ(e.geometry, nullptr) << (actions != nullptr ? "no stage" : "no action manager");
        EXPECT_TRUE(Nodes(e).empty());
        e.SetShown(1);
        e.SetShadow(1);
        EXPECT_EQ(e.GetShadow(), 0);
        EXPECT_EQ(e.ForwardToModule(), 0);
    }
    g_pActionManager = &manager;
}

// The masked pass draws into the shadow layer with the layer's caster shaders: the skinned pair for a model
// that asks for it, else the rigid one, each with the layer's shared word.
TEST_F(BakaraEntity, TheMaskedPassDrawsWithTheLayersCasterShadersOfTheMeshsKind) {
    const MeshShadowSelectors saved = g_MeshShadowSelectors;
    const uint32_t set = vqd::gs_render_state().light_set % vqd::kGsLightSets;
    g_MeshShadowSelectors.caster[set][0] = 0x00020001;
    g_MeshShadowSelectors.caster[set][1] = 0x00040003;
    g_MeshShadowSelectors.casterBase[set] = 0x00100000;
    vqd::cgs_model model{};
    mesh.model = &model;
    CBakaraEntity e(12);
    e.SetShown(1);
    e.SetShadow(1);
    ASSERT_EQ(Nodes(e).size(), 7u);
    render* masked = Nodes(e)[6];
    const struct {
        uint16_t shadowSelector;
        uint32_t vertex, pixel;
    } rows[] = {{0, 0x0001, 0x0012}, {1, 0x0003, 0x0014}};
    for (const auto& row : rows) {
        model.shadow_selector = row.shadowSelector;
        vqd::gs_mesh_set_selector(0);
        masked->DrawBody();
        EXPECT_EQ(log.Take(), "items:0 items:2 items:1") << row.shadowSelector;
        EXPECT_EQ(vqd::gs_render_state().selector[0], row.vertex) << row.shadowSelector;
        EXPECT_EQ(vqd::gs_render_state().selector[1], row.pixel) << row.shadowSelector;
    }
    mesh.model = nullptr;
    g_MeshShadowSelectors = saved;
}

// The shadow caster is the mesh's box carried by the world matrix: only while both switches are on.
TEST_F(BakaraEntity, TheShadowCasterIsTheMeshsBoxUnderTheWorldMatrix) {
    CShadowMap::Create();
    ASSERT_NE(g_pShadowMap, nullptr);
    CBakaraEntity e(12);
    CStagePartsBakaraGeometry& g = *e.geometry;
    g.world[3][0] = 2.0f;
    g.world[3][2] = -1.0f;
    const struct {
        int32_t shown, shadow;
        uint32_t registered;
    } cases[] = {{1, 1, 2}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        e.SetShown(c.shown);
        e.SetShadow(c.shadow);
        vqd::gs_shadow_bounds_clear();
        g.AddShadowCaster();
        ASSERT_EQ(vqd::gs_shadow_bounds_registered(), c.registered) << c.shown << c.shadow;
        if (c.registered == 0) continue;
        const float* box = vqd::gs_shadow_bounds_slot(0);
        EXPECT_FLOAT_EQ(box[0], 2.1f);
        EXPECT_FLOAT_EQ(box[1], 0.1f);
        EXPECT_FLOAT_EQ(box[2], -0.9f);
        EXPECT_FLOAT_EQ(box[4], 0.1f) << "half extent along x";
        EXPECT_FLOAT_EQ(vqd::gs_shadow_bounds_slot(1)[3], 1.0f) << "no turn";
    }
    vqd::gs_shadow_bounds_clear();
    CShadowMap::Destroy();
}

}  // namespace

namespace {

// The blended pass draws its three groups each under its blend and depth-stencil mode, set in the render
// state before the group's parts: 0x22 with (0, 1), 0x44 with (1, 3), 0x08 with (1, 2).
struct BakaraBlendLog {
    static void Record(void* user, const char* e, int32_t v) {
        const std::string s(e);
        auto* log = static_cast<BakaraBlendLog*>(user);
        if (s == "blend" || s == "colorwrite")
            log->events.push_back(s + ":" + std::to_string(v));
        else if (s == "items")
            log->events.push_back("items:" + std::to_string(v) + "@" +
                                  std::to_string(vqd::gs_render_state().depth_control & 0x0F));
    }
    std::vector<std::string> events;
};

TEST_F(BakaraEntity, TheBlendedGroupsDrawUnderTheirBlendAndDepthModes) {
    BakaraTestMesh blended{{0x22, 0x44, 0x08}};
    g_bakaraMesh = &blended;
    CBakaraEntity e(12);
    e.SetShown(1);
    BakaraBlendLog blend;
    SetStagePartsDrawTrace(&BakaraBlendLog::Record, &blend);
    Nodes(e)[1]->DrawBody();  // pass 12
    SetStagePartsDrawTrace(&BakaraDrawLog::Record, &log);
    const std::vector<std::string> expected = {"blend:0", "colorwrite:1", "items:0@1", "blend:1", "colorwrite:3",
                                               "items:1@3", "blend:1",    "colorwrite:2", "items:2@2"};
    EXPECT_EQ(blend.events, expected);
    g_bakaraMesh = &mesh;
}

}  // namespace
