#include "src/entity/geom_rigid_mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_draw_records.h"
#include "engine/model/model_instance.h"
#include "src/entity/model_meshes.h"
#include "src/entity/render.h"
#include "src/mission/mission_flags.h"
#include "engine/base/library_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/scene_frame.h"
#include "src/scene/scene_pass.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {

class RigidMeshTest : public EntityWorldTest {
protected:
    // Visibility and depth come from outside, as for meshes whose owner culls them.
    geomRigidMesh* Mesh() {
        auto* g = new geomRigidMesh(nullptr, 1, 0, 0);
        g->m_externalVisible = &visible;
        g->m_externalDepth = &depth;
        meshes.emplace_back(g);
        return g;
    }
    uint8_t visible = 1;
    float depth = -5.0f;
    std::vector<std::unique_ptr<geomRigidMesh>> meshes;
};

TEST_F(RigidMeshTest, NeverCulledByDefaultAndDrawsTheNearModel) {
    geomRigidMesh* g = Mesh();
    depth = -1e30f;
    EXPECT_EQ(g->IsVisible(0), 1);
    EXPECT_EQ(g->m_model, g->m_nearModel);
    EXPECT_EQ(g->m_tooFar, 1);
    EXPECT_EQ(g->DrawOpaque4(), 0);  // too far for pass 4
    EXPECT_EQ(g->DrawOpaque10(), 1);
}

TEST_F(RigidMeshTest, FadesNearTheCamera) {
    geomRigidMesh* g = Mesh();
    g->m_nearOpacity = 0.5f;
    const struct { float depth, opacity; } cases[] = {{-0.75f, 0.5f}, {-1.5f, 1.0f}, {-0.7f, 0.5f}, {-0.9f, 0.625f}};
    for (const auto& c : cases) {
        depth = c.depth;
        g->IsVisible(0);
        EXPECT_NEAR(g->m_opacity, c.opacity, 1e-5f) << c.depth;
    }
    depth = -0.75f;
    g->IsVisible(0);
    EXPECT_EQ(g->DrawOpaque10(), 0);  // translucent: only pass 12 draws it
    EXPECT_EQ(g->DrawSorted12(), 1);
    g->m_options |= kMeshOptFixedOpacity;
    g->m_maxOpacity = 0.25f;
    g->IsVisible(0);
    EXPECT_EQ(g->m_opacity, 0.25f);
}

TEST_F(RigidMeshTest, HiddenGeometriesAreNeitherVisibleNorCastShadows) {
    geomRigidMesh* g = Mesh();
    g->m_hidden = 1;
    EXPECT_EQ(g->IsVisible(0), 0);
    EXPECT_EQ(g->IsVisible(2), 0);
}

TEST_F(RigidMeshTest, OptionBit3HidesForExactlyOneMainCameraTest) {
    geomRigidMesh* g = Mesh();
    g->m_options |= kMeshOptHideOneFrame;
    EXPECT_EQ(g->IsVisible(0), 0);
    EXPECT_EQ(g->IsVisible(1), 0);  // other cameras reuse the main camera's answer
    EXPECT_EQ(g->IsVisible(0), 1);
}

TEST_F(RigidMeshTest, PassOptionsSkipTheirPasses) {
    geomRigidMesh* g = Mesh();
    g->IsVisible(0);
    EXPECT_EQ(g->DrawOpaque4(), 1);
    EXPECT_EQ(g->DrawSorted5(), 1);
    EXPECT_EQ(g->DrawShadowA(), 1);
    EXPECT_EQ(g->DrawShadowB(), 0);  // shadow kind 4 casts in pass 2 only
    g->m_options |= kMeshOptNoPass5;
    EXPECT_EQ(g->DrawSorted5(), 0);
    EXPECT_EQ(g->DrawOpaque4(), 1);
    g->m_options |= kMeshOptNoPass4And5;
    EXPECT_EQ(g->DrawOpaque4(), 0);
}

TEST_F(RigidMeshTest, TransformPlacesTheWorldBox) {
    geomRigidMesh* g = Mesh();
    OrientedBox local;
    local.centre = {1, 0, 0, 0};
    local.halfExtents = {1, 2, 3, 0};
    g->SetBox(local, 0);
    g->SetPosition({10, 0, 0, 0});
    const float s = std::sqrt(0.5f);
    g->SetRotation({0, s, 0, s});  // a quarter turn about y
    g->UpdateTransform();
    EXPECT_NEAR(g->WorldBox().centre.x, 10.0f, 1e-5f);
    EXPECT_NEAR(g->WorldBox().centre.z, -1.0f, 1e-5f);
    OrientedBox bounds;
    BoxWorldBounds(&bounds, g->WorldBox());
    EXPECT_NEAR(bounds.halfExtents.x, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.halfExtents.z, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.centre.w, std::sqrt(14.0f), 1e-5f);
}

// A model of three nodes: a root, and under it two children (node 2 follows node 1 as its sibling).
struct ThreeNodeModel {
    vqd::cgs_model model{};
    vqd::cgs_model_node nodes[3]{};
    ThreeNodeModel() {
        model.nodes = nodes;
        model.node_count = 3;
        const float parents[3] = {-1, 0, 0};
        for (int i = 0; i < 3; ++i) {
            nodes[i].index = uint16_t(i);
            nodes[i].parent = parents[i] < 0 ? vqd::kNodeNone : uint16_t(parents[i]);
            nodes[i].vectors[1][3] = 1.0f;  // identity rotation
        }
        // Bounds: sphere centre (0, 1, 0) radius 2, half extents (1, 1, 1), attribute word 0x55.
        const float sphere[4] = {0, 1, 0, 2}, half[4] = {1, 1, 1, 0};
        std::memcpy(model.bounds[0], sphere, sizeof sphere);
        std::memcpy(model.bounds[1], half, sizeof half);
        const uint32_t attribute = 0x55;
        std::memcpy(&model.bounds[2][0], &attribute, 4);
    }
    void Place(int node, float x, float y, float z, float qy = 0, float qw = 1) {
        nodes[node].vectors[0][0] = x;
        nodes[node].vectors[0][1] = y;
        nodes[node].vectors[0][2] = z;
        nodes[node].vectors[1][1] = qy;
        nodes[node].vectors[1][3] = qw;
    }
};

void ExpectTranslation(const float* m, float x, float y, float z, const char* what) {
    EXPECT_NEAR(m[12], x, 1e-5f) << what;
    EXPECT_NEAR(m[13], y, 1e-5f) << what;
    EXPECT_NEAR(m[14], z, 1e-5f) << what;
}

TEST_F(RigidMeshTest, ConstructionReadsTheModelsBoxAttributeAndNodes) {
    ThreeNodeModel m;
    geomRigidMesh g(&m.model, 1, 0, 0);
    EXPECT_EQ(g.NodeMatrixCount(), 3u);
    ASSERT_NE(g.NodeMatrices(), nullptr);
    EXPECT_EQ(g.CurrentMatrices(), g.NodeMatrices());
    EXPECT_EQ(g.m_modelAttribute, 0x55u);
    EXPECT_EQ(g.WorldBox().centre.y, 1.0f);
    EXPECT_EQ(g.WorldBox().halfExtents.x, 1.0f);
    EXPECT_EQ(g.WorldBox().rotation.w, 1.0f);
    EXPECT_EQ(g.m_nearModel, &m.model);
    EXPECT_EQ(g.m_farModel, &m.model);
}

// A model whose nodes carry only their push and pop bits (no child lists), as a rigid model's walk reads
// them, loaded by the graphics layer: its identity bind matrices leave each node's walked matrix as the model's palette entry.
struct WalkedModel {
    zelk_test::ScopedGraphics graphics;
    vqd::cgs_model* model = nullptr;
    struct Node {
        uint8_t flags;
        float x, y, z, qy, qw;
    };
    explicit WalkedModel(const std::vector<Node>& nodes) {
        zelk_test::gmd_spec spec;
        spec.name = "walked";
        spec.meshes = 0;
        for (const Node& n : nodes) {
            zelk_test::gmd_node node;
            node.name = "n" + std::to_string(spec.nodes.size());
            node.flags = n.flags;
            node.custom_rest = true;
            const float rest[3][4] = {{n.x, n.y, n.z, 0}, {0, n.qy, 0, n.qw}, {1, 1, 1, 0}};
            std::memcpy(node.rest, rest, sizeof rest);
            spec.nodes.push_back(node);
        }
        spec.bones = uint32_t(nodes.size());
        spec.bone_matrices.assign(nodes.size(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        const std::vector<uint8_t> bytes = zelk_test::gmd_build(spec);
        model = vqd::cgs_model_create(bytes.data(), bytes.size(), "", vqd::kModelNoTextures);
    }
    ~WalkedModel() {
        if (model != nullptr) vqd::cgs_model_release(model);
    }
    WalkedModel(const WalkedModel&) = delete;
    WalkedModel& operator=(const WalkedModel&) = delete;
};

// A drawable model loaded by the graphics layer: one mesh of the last translucent group (material flags
// 0x08) with colour record 0 (alpha byte 201) and texture 0 in slot 0; node 0 turns a quarter about y,
// node 1 sits 3 up on it; mesh object 0 (centre (1, 0, 0)) is on node 0, object 1 (centre (0, 0, 2),
// half extents (0.5, 1, 1.5)) on node 1.
struct DrawnModel {
    zelk_test::ScopedGraphics graphics;
    vqd::cgs_model* model = nullptr;
    static constexpr uint8_t kAlpha = 201;
    DrawnModel() {
        zelk_test::gmd_spec spec;
        spec.name = "drawn";
        spec.textures = {"skin"};
        spec.materials.resize(1);
        spec.materials[0].flags = 0x08;
        spec.materials[0].mesh_count = 1;
        spec.materials[0].texture_slots = 1;
        std::array<uint8_t, 16> colour{};
        colour.fill(0xFF);
        colour[11] = kAlpha;
        spec.colours.push_back(colour);
        const float s = std::sqrt(0.5f);
        const float rests[2][3][4] = {{{0, 0, 0, 0}, {0, s, 0, s}, {1, 1, 1, 0}}, {{0, 3, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}}};
        for (int i = 0; i < 2; ++i) {
            zelk_test::gmd_node node;
            node.name = "n" + std::to_string(i);
            node.custom_rest = true;
            std::memcpy(node.rest, rests[i], sizeof rests[i]);
            if (i == 0) node.first_child = 1;
            spec.nodes.push_back(node);
        }
        const float boxes[2][12] = {{1, 0, 0, 1, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 1},
                                    {0, 0, 2, 2, 0.5f, 1, 1.5f, 0, 0, 0, 0, 1}};
        for (uint32_t i = 0; i < 2; ++i) {
            zelk_test::gmd_object o;
            o.id = i;
            o.node = i;
            std::memcpy(o.bounds, boxes[i], sizeof o.bounds);
            spec.objects.push_back(o);
        }
        const float bounds[12] = {0, 0, 0, 2, 1, 1, 1, 0, 0, 0, 0, 0};
        std::memcpy(spec.bounds, bounds, sizeof bounds);
        const std::vector<uint8_t> bytes = zelk_test::gmd_build(spec);
        model = vqd::cgs_model_create(bytes.data(), bytes.size(), "", 0);
    }
    ~DrawnModel() {
        if (model != nullptr) vqd::cgs_model_release(model);
    }
    uint8_t StoredAlpha() const { return model->draw_tables->record_copies[11]; }
    DrawnModel(const DrawnModel&) = delete;
    DrawnModel& operator=(const DrawnModel&) = delete;
};

TEST_F(RigidMeshTest, NodeMatricesFollowThePushAndPopBitsOfTheNodes) {
    const float s = std::sqrt(0.5f);
    // Node 0 pushes and turns a quarter about y (its z runs along world x); node 1 pushes and pops: a leaf
    // on node 0; node 2 has no bits: on node 0, and it replaces node 0 on the top; node 3 pops: on node 2,
    // back to the world matrix after it; node 4: on the world matrix.
    WalkedModel m({{1, 1, 0, 0, s, s}, {3, 0, 2, 0, 0, 1}, {0, 0, 0, 3, 0, 1}, {2, 0, 5, 0, 0, 1}, {0, 0, 0, 7, 0, 1}});
    ASSERT_NE(m.model, nullptr);
    geomRigidMesh g(m.model, 0, 0, 0);
    g.SetPosition({10, 0, 0, 0});
    const uint32_t calcs = vqd::gs_thread_draw_record().node_matrix_calcs;
    g.UpdateTransform();
    EXPECT_EQ(vqd::gs_thread_draw_record().node_matrix_calcs, calcs + 1);
    // The current matrices are the node matrices' array: the model's palette (each node matrix transposed)
    // replaces them in place; read back in row layout.
    ASSERT_EQ(g.NodeMatrixCount(), 5u);
    float n[5][16];
    for (int i = 0; i < 5; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) n[i][r * 4 + c] = g.NodeMatrices()[i][c * 4 + r];
    const struct {
        float x, y, z;
        const char* what;
    } cases[] = {{11, 0, 0, "node 0 on the world matrix"},
                 {11, 2, 0, "node 1 on node 0"},
                 {14, 0, 0, "node 2 on node 0, not on node 1 which popped"},
                 {14, 5, 0, "node 3 on node 2"},
                 {10, 0, 7, "node 4 on the world matrix again"}};
    for (int i = 0; i < 5; ++i) ExpectTranslation(n[i], cases[i].x, cases[i].y, cases[i].z, cases[i].what);
    EXPECT_NEAR(n[2][8], 1.0f, 1e-5f);  // node 2's z axis carries node 0's turn
    EXPECT_NEAR(n[4][10], 1.0f, 1e-5f);  // node 4's does not
}

TEST_F(RigidMeshTest, ABranchDeeperThanTheStackKeepsTheNodesAroundIt) {
    // A root 100 along x, under it a chain of 200 nested pushes (models may nest deeper than the walk's
    // 128 matrices) closed by 200 pops, then a last child of the root that pops it.
    std::vector<WalkedModel::Node> nodes;
    nodes.push_back({1, 100, 0, 0, 0, 1});
    for (int i = 0; i < 200; ++i) nodes.push_back({1, 0, 1, 0, 0, 1});
    for (int i = 0; i < 200; ++i) nodes.push_back({2, 0, 0, 0, 0, 1});
    nodes.push_back({2, 0, 0, 7, 0, 1});
    WalkedModel m(nodes);
    ASSERT_NE(m.model, nullptr);
    geomRigidMesh g(m.model, 0, 0, 0);
    g.UpdateTransform();
    // Transposed: the translation is the fourth column.
    const float* last = g.NodeMatrices()[401];
    EXPECT_NEAR(last[3], 100.0f, 1e-3f) << "the last child stays on the root";
    EXPECT_NEAR(last[7], 0.0f, 1e-3f);
    EXPECT_NEAR(last[11], 7.0f, 1e-3f);
    const float* deepest = g.NodeMatrices()[200];
    EXPECT_NEAR(deepest[7], 200.0f, 1e-3f) << "the chain still climbs past the stack's depth";
}

TEST_F(RigidMeshTest, TheOverrideTableIsCopiedPerNodeAndGoesWithTheNearModelOnly) {
    ThreeNodeModel near, far;
    geomRigidMesh g(&near.model, 0, 0, 0);
    const uint32_t values[3] = {7, 8, 9};
    g.SetOverrideTable(values);
    ASSERT_NE(g.OverrideTable(), nullptr);
    EXPECT_NE(g.OverrideTable(), values);
    EXPECT_EQ(g.OverrideTable()[2], 9u);
    g.SetOverrideTable(values);  // a second table replaces the first

    g.DrawOpaque4();
    EXPECT_EQ(LastRigidModelDraw().model, &near.model);
    EXPECT_EQ(LastRigidModelDraw().overrideTable, g.OverrideTable());
    g.m_model = &far.model;
    g.DrawOpaque4();
    EXPECT_EQ(LastRigidModelDraw().overrideTable, nullptr);
}

TEST_F(RigidMeshTest, ViewDepthReachesEveryAttachedRendererOfAVisibleMesh) {
    geomRigidMesh* g = Mesh();
    render a(g), b(g);
    a.Register();
    b.Register();
    depth = -12.0f;
    ASSERT_EQ(g->IsVisible(0), 1);
    EXPECT_EQ(a.m_cameraDepth[0], -12.0f);
    EXPECT_EQ(b.m_cameraDepth[0], -12.0f);
    EXPECT_EQ(g->IsVisible(1), 1);
    EXPECT_EQ(a.m_cameraDepth[1], -12.0f);
    visible = 0;
    depth = -3.0f;
    EXPECT_EQ(g->IsVisible(0), 0);
    EXPECT_EQ(a.m_cameraDepth[0], -12.0f);  // not written when unseen
}

// One whole frame of the action manager: it forgets last frame's answers, culls, then draws.
void RunOneFrame() { g_pActionManager->RunFrame(); }

// The culling step reaches the mesh's own answer: its fade, its depth and its hidden flag decide where its
// renderer draws, not the registry action that owns the node.
TEST_F(RigidMeshTest, TheCullingStepAsksTheMeshItself) {
    geomRigidMesh* g = Mesh();
    g->m_nearOpacity = 0.5f;
    render r(g);
    r.Register();
    const uint32_t main = SceneCameras.cameraMask[0] & kRenderPassMask;
    ASSERT_NE(main, 0u);
    depth = -0.75f;
    RunOneFrame();
    EXPECT_EQ(r.m_nodeMask & main, main);
    EXPECT_EQ(r.m_cameraDepth[0], -0.75f);
    EXPECT_NEAR(g->m_opacity, 0.5f, 1e-6f);
    g->m_hidden = 1;
    RunOneFrame();
    EXPECT_EQ(r.m_nodeMask & main, 0u);
    g->m_hidden = 0;
    g->m_options |= kMeshOptHideOneFrame;
    RunOneFrame();
    EXPECT_EQ(r.m_nodeMask & main, 0u);
    RunOneFrame();
    EXPECT_EQ(r.m_nodeMask & main, main) << "hidden for one frame only";
}

TEST_F(RigidMeshTest, LightsArePickedWhenSeenAndBoundPerBankWhileLightingIsOn) {
    const bool madeScratch = vqd::g_library_context->scratch_block == nullptr && vqd::scratch_block_create(0x100000) == 0;
    vqd::render_context context0;
    vqd::render_context* previous = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(&context0);
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    SLightPointDesc light = {};
    light.light.kind = kLightKindPoint;
    light.light.radius = 50.0f;
    light.light.intensity = 1.0f;
    light.enabled = 1;
    light.mask = kPointLightChara | kPointLightStage;
    light.id = 42;
    ASSERT_EQ(lights->AddBankLight(light), 42);
    lights->PostUpdate();  // this frame's visible lists

    geomRigidMesh* g = Mesh();
    // The light manager starts the main slot lit (light set 1).
    ASSERT_EQ(g->IsVisible(0), 1);
    EXPECT_EQ(g->m_lightSelection, 1u);
    EXPECT_EQ(g->m_lightIds[0], 42);
    g->DrawOpaque10();
    EXPECT_EQ(lights->lastBinding[0].kind, 1);
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    EXPECT_EQ(lights->lastBinding[0].idA, 42);
    g->m_lightBank = 0;
    lights->lastBinding[0] = {};
    g->DrawOpaque13();
    EXPECT_EQ(lights->lastBinding[0].kind, 0);
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    lights->lastBinding[0] = {};
    g->DrawOpaque4();  // pass 4 binds no lights
    lights->SetLightSet(0);  // lighting off for this slot
    g->DrawSorted12();
    EXPECT_EQ(lights->lastBinding[0].valid, 0);
    visible = 0;
    g->m_lightSelection = 7;
    g->IsVisible(0);
    EXPECT_EQ(g->m_lightSelection, 7u);  // unseen: no pick
    vqd::gs_set_current_render_context(previous);
    if (madeScratch) vqd::scratch_block_release();
}

TEST_F(RigidMeshTest, DetailFlagAndShaderTimeHoldOnlyForTheDraw) {
    geomRigidMesh* g = Mesh();
    vqd::gs_model_draw_record& context = vqd::gs_thread_draw_record();
    context.detail = 0;
    vqd::gs_set_shader_scalar(100.0f);
    g->IsVisible(0);

    struct Case {
        uint32_t options;
        float depth;
        uint8_t pass10, pass12;
    };
    const Case cases[] = {
        {0, -5, 1, 1},
        {kMeshOptNoPass5, -5, 1, 0},
        {kMeshOptNoPass4And5, -5, 0, 0},
        {0, -80, 0, 0},  // too far
    };
    for (const Case& c : cases) {
        g->m_options = c.options;
        depth = c.depth;
        g->IsVisible(0);
        g->DrawOpaque10();
        EXPECT_EQ(LastRigidModelDraw().detail, c.pass10) << c.options << " " << c.depth;
        g->DrawSorted12();
        EXPECT_EQ(LastRigidModelDraw().detail, c.pass12) << c.options << " " << c.depth;
        EXPECT_EQ(context.detail, 0);
    }

    depth = -5;
    g->m_options = kMeshOptTimeOffset;
    g->m_timeOffset = 2.5f;
    g->IsVisible(0);
    g->DrawOpaque4();
    EXPECT_EQ(LastRigidModelDraw().shaderTime, 102.5f);
    EXPECT_EQ(context.shader_time, 100.0f);
    g->m_options = 0;
    g->DrawOpaque4();
    EXPECT_EQ(LastRigidModelDraw().shaderTime, 100.0f);
    vqd::gs_set_shader_scalar(0.0f);
}

TEST_F(RigidMeshTest, TheTranslucentPassDrawsFourBlendGroupsWithTheOpacityAsAlpha) {
    geomRigidMesh* g = Mesh();
    g->m_options |= kMeshOptFixedOpacity;
    struct Case {
        float opacity;
        uint32_t draws;
        float alpha;
    };
    const Case cases[] = {{1.0f, 4, 1.0f}, {0.5f, 4, 0.5f}, {0.0f, 0, 0.0f}};
    for (const Case& c : cases) {
        g->m_maxOpacity = c.opacity;
        g->IsVisible(0);
        const uint32_t before = RigidModelDrawCount();
        g->DrawSorted12();
        EXPECT_EQ(RigidModelDrawCount() - before, c.draws) << c.opacity;
        if (c.draws == 0) continue;
        EXPECT_EQ(LastRigidModelDraw().blendBits, 0x08u);  // the last of 0x11, 0x22, 0x44, 0x08
        EXPECT_EQ(LastRigidModelDraw().alphaScale, c.alpha);
    }
}

// What the draw of a fading mesh receives: its colour alpha scaled by the opacity (rounded, at least 1)
// while it draws, the stored alpha again afterwards.
TEST_F(RigidMeshTest, AFadingMeshDrawsWithItsAlphaScaledByTheOpacity) {
    DrawnModel m;
    ASSERT_NE(m.model, nullptr);
    ASSERT_NE(m.model->draw_tables, nullptr);
    ASSERT_EQ(m.model->draw_tables->record_count, 1u);
    geomRigidMesh g(m.model, 0, 0, 0);
    g.m_externalVisible = &visible;
    g.m_externalDepth = &depth;
    g.m_options |= kMeshOptFixedOpacity;
    g.UpdateTransform();
    const struct {
        float opacity;
        uint32_t alpha;
    } cases[] = {{1.0f, 201}, {0.5f, 101}, {0.25f, 50}, {0.002f, 1}};
    for (const auto& c : cases) {
        zelk_test::recording_context rc;
        g.m_maxOpacity = c.opacity;
        g.IsVisible(0);
        ASSERT_EQ(g.DrawSorted12(), 1) << c.opacity;
        // The colour block the mesh's material uploaded (bytes 8-15 of the record, alpha in byte 11).
        const uint64_t drawn = rc.context()->colour.color_block_key[1];
        EXPECT_EQ(uint32_t(drawn >> 24) & 0xFF, c.alpha) << c.opacity;
        EXPECT_EQ(m.StoredAlpha(), DrawnModel::kAlpha) << "restored after the draw, " << c.opacity;
    }
}

// A texture table (texture ids, one per model texture) is what the near model's meshes bind while it
// draws; the model's own textures come back afterwards, and a far model keeps its own.
TEST_F(RigidMeshTest, TheTextureTableIsBoundWhileTheNearModelDraws) {
    DrawnModel m;
    ASSERT_NE(m.model, nullptr);
    ASSERT_EQ(m.model->texture_count, 1u);
    const uint32_t own = m.model->texture_handles[0];
    geomRigidMesh g(m.model, 0, 0, 0);
    g.m_externalVisible = &visible;
    g.m_externalDepth = &depth;
    g.UpdateTransform();
    g.IsVisible(0);
    const uint32_t ids[1] = {own + 40};
    g.SetTextureTable(ids, 1);
    {
        zelk_test::recording_context rc;
        ASSERT_EQ(g.DrawOpaque13(), 1);
        EXPECT_EQ(rc.context()->ps_textures[0], own + 40);
    }
    EXPECT_EQ(m.model->texture_handles[0], own);
    ThreeNodeModel near;
    g.m_nearModel = &near.model;  // now the far one: drawn with its own textures
    {
        zelk_test::recording_context rc;
        ASSERT_EQ(g.DrawOpaque13(), 1);
        EXPECT_EQ(rc.context()->ps_textures[0], own - 1);
    }
}

TEST_F(RigidMeshTest, ShadowPassesDrawTheFarModelUnlessTheMissionAsksForTheCurrentOne) {
    ThreeNodeModel near, far;
    geomRigidMesh g(&near.model, 1, 0, 0);
    g.m_farModel = &far.model;
    g.m_externalVisible = &visible;
    g.m_externalDepth = &depth;
    g.IsVisible(0);
    ASSERT_EQ(g.m_model, &near.model);
    MissionAttributeStandIn = 0xFFFFFFFFu & ~(1u << 29);
    EXPECT_EQ(g.DrawShadowA(), 1);
    EXPECT_EQ(LastRigidModelDraw().model, &far.model);
    MissionAttributeStandIn = 0xFFFFFFFFu;
    EXPECT_EQ(g.DrawShadowA(), 1);
    EXPECT_EQ(LastRigidModelDraw().model, &near.model);
    g.m_shadowKind = 8;
    EXPECT_EQ(g.DrawShadowA(), 0);
    EXPECT_EQ(g.DrawShadowB(), 1);
}

TEST_F(RigidMeshTest, ACastingMeshHandsItsWorldBoxToTheShadowMap) {
    geomRigidMesh* g = Mesh();
    OrientedBox local;
    local.centre = {0, -5, 0, 0};  // below the camera: its top does not rise above it
    local.halfExtents = {1, 1, 1, 0};
    g->SetBox(local, 0);
    g->SetPosition({3, 0, 0, 0});
    g->UpdateTransform();
    CShadowMap::Create();
    ASSERT_EQ(g->IsVisible(0), 1);
    EXPECT_EQ(g->IsVisible(2), 1);
    // One oriented box (two slots of the shadow bound list), kind 1.
    ASSERT_EQ(vqd::gs_shadow_bounds_registered(), 2u);
    const float* slot = vqd::gs_shadow_bounds_slot(0);
    EXPECT_EQ(slot[0], 3.0f);
    EXPECT_EQ(slot[1], -5.0f);
    uint32_t mask;
    std::memcpy(&mask, slot + 7, sizeof mask);
    EXPECT_EQ(mask, 0x80000001u);
    EXPECT_EQ(slot[11], 1.0f);  // rotation w

    g->m_hidden = 1;  // hidden: no shadow either
    g->IsVisible(0);
    EXPECT_EQ(g->IsVisible(2), 0);
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 2u);
    CShadowMap::Destroy();
}

// With per-mesh shadow bounds every mesh object casts its own box, carried by its node's matrix.
TEST_F(RigidMeshTest, PerMeshShadowBoundsHandOneBoxPerMeshOnItsNode) {
    DrawnModel m;
    ASSERT_NE(m.model, nullptr);
    ASSERT_EQ(m.model->volume_count, 2u);
    geomRigidMesh g(m.model, 1, 1, 0);
    g.m_externalVisible = &visible;
    g.m_externalDepth = &depth;
    g.SetPosition({0, -10, 0, 0});  // below the camera
    g.UpdateTransform();
    CShadowMap::Create();
    ASSERT_EQ(g.IsVisible(0), 1);
    ASSERT_EQ(g.IsVisible(2), 1);
    ASSERT_EQ(vqd::gs_shadow_bounds_registered(), 4u);  // two oriented boxes
    const float s = std::sqrt(0.5f);
    const struct {
        float centre[3], half[3];
    } cases[] = {
        {{0, -10, -1}, {0.5f, 0.5f, 0.5f}},  // (1, 0, 0) turned a quarter about y on node 0
        {{2, -7, 0}, {0.5f, 1, 1.5f}},       // (0, 0, 2) turned, on node 1 3 up
    };
    for (uint32_t i = 0; i < 2; ++i) {
        const float* slot = vqd::gs_shadow_bounds_slot(2 * i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(slot[k], cases[i].centre[k], 1e-4f) << i << " " << k;
            EXPECT_NEAR(slot[4 + k], cases[i].half[k], 1e-5f) << i << " " << k;
        }
        // The node's turn, as a unit quaternion (either sign, but y and w of one sign: the turn itself, not
        // its inverse, which turned (1, 0, 0) to (0, 0, 1)).
        EXPECT_NEAR(std::fabs(slot[9]), s, 1e-4f) << i;
        EXPECT_NEAR(std::fabs(slot[11]), s, 1e-4f) << i;
        EXPECT_GT(slot[9] * slot[11], 0.0f) << i;
        EXPECT_NEAR(slot[8], 0.0f, 1e-4f) << i;
    }
    CShadowMap::Destroy();
}

}  // namespace
