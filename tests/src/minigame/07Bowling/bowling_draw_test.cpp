/*
 * Drives the drawing of bowling bodies pass by pass and checks which mesh parts each pass draws,
 * in what order and under what graphics state. A body gets its geometry from the stage's current
 * area, its world matrix from its own transform, and its visibility from two switches, enabled and
 * shown. Most tests record the draw events as text and compare the whole string, so a missing,
 * extra or reordered event fails. The light fixture adds a light manager and a stage, while the
 * state fixture runs on the headless render backend and samples the render context in the middle
 * of a draw.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
#include "port/display_info_request.h"
#include "src/action/action_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "tests/engine/gs/render_fixture.h"
#include "src/minigame/07Bowling/bowling_lane.h"
#include "src/minigame/07Bowling/bowling_object.h"
#include "src/mission/mt_random.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/src/minigame/07Bowling/bowling_stage_scene.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "tests/support/display_size_scope.h"

namespace {

using namespace mng_bowling;

// Parts 0-3 with the attributes 0x1, 0x10, 0x20 and 0x100.
std::unique_ptr<parts_test::PartsTestMesh> AlleyMesh() {
    // The part number is the position in this list, so "material:2 items:2" in the expected traces
    // means the part with 0x20. Reordering the list would change every trace that uses this mesh.
    return parts_test::PartsTestMesh::WithMaterials({0x1, 0x10, 0x20, 0x100});
}

// ORs the pass masks of the body's render nodes into one word. A body without nodes gives 0, and
// two nodes sharing a bit can't be told apart from one, so tests that care about the number of
// nodes check the count as well.
uint32_t PassMasks(Entity& e) {
    uint32_t masks = 0;
    for (otl::ilist_node<render>* n = e.Renderers().first(); n != nullptr; n = n->next)
        masks |= n->element->GetPassMask();
    return masks;
}

// With no action of id 7 there is no area to take a model from, so the geometry pointer stays
// null. Both switches must accept that, and turning them on must not make the queries report 1.
TEST(BowlingDraw, WithoutStageDataABodyHasNoGeometryAndDrawsNothing) {
    ASSERT_EQ(GetActionById(7), nullptr);
    CBowlingEntity e(40);
    EXPECT_EQ(e.GetGeometry(), nullptr);
    e.SetGeometryEnabled(1);
    e.SetGeometryShown(1);
    EXPECT_EQ(e.IsGeometryShown(), 0);
    EXPECT_EQ(e.ForwardToModule(), 0);
    EXPECT_EQ(e.Renderers().count(), 0u);
}

// Model 41 is never added to the scene. The geometry still exists and is listed once, but its mesh
// is null, so even an enabled body must pass through its draws without recording an event.
TEST(BowlingDraw, AModelTheAreaLacksGivesAGeometryWithoutRenderNodes) {
    zelk_test::BowlingStageScene scene;
    CBowlingEntity e(41);
    ASSERT_NE(e.GetGeometry(), nullptr);
    EXPECT_EQ(e.GetGeometry()->mesh, nullptr);
    EXPECT_EQ(e.Renderers().count(), 0u);
    EXPECT_EQ(e.Geometries().count(), 1u);
    EXPECT_EQ(e.GetGeometry()->modelKind, 1);
    parts_test::PartsDrawRecorder trace;
    e.SetGeometryEnabled(1);
    e.GetGeometry()->DrawLit();
    e.GetGeometry()->DrawOpaque();
    EXPECT_EQ(trace.Text(), "");
    // A later model that the area holds is taken.
    scene.world.AddMesh(42, AlleyMesh());
    e.SetModel(42);
    EXPECT_NE(e.GetGeometry()->mesh, nullptr);
    // Model number 0 gets kind 2, where 41 above got kind 1. The kind is set although neither
    // number had a mesh when its body was made.
    CBowlingEntity zero(0);
    EXPECT_EQ(zero.GetGeometry()->modelKind, 2);
}

TEST(BowlingDraw, TheNodesFollowTheMeshAndTheSwitchesGateEachPass) {
    zelk_test::BowlingStageScene scene;
    scene.world.AddMesh(50, AlleyMesh());
    scene.world.AddMesh(51, parts_test::PartsTestMesh::WithMaterials({0x20}));
    CBowlingEntity lit(50);
    CBowlingEntity unlit(51);
    // The part with 0x20 alone yields 2 and 4, as the second body shows, so 1024 and 16 here come
    // from the parts with 0x1, 0x10 and 0x100. The full mask is 1046 against 6.
    EXPECT_EQ(PassMasks(lit), 1024u | 16u | 2u | 4u);
    EXPECT_EQ(PassMasks(unlit), 2u | 4u);
    CStagePartsBowlingGeometry& g = *lit.GetGeometry();
    EXPECT_EQ(g.enabled, 0);
    EXPECT_EQ(g.IsVisible(0), 0);

    // The enabled switch gates both passes, while the depth pass and the caster bounds need shown
    // as well. With enabled 1 and shown 0 the body is therefore still drawn but casts no shadow.
    struct Case {
        int32_t enabled, shown;
        const char* opaque;  // the draws of the opaque pass
        const char* depth;   // the draws of the shadow-depth pass
    } cases[] = {
        {0, 0, "", ""},
        {0, 1, "", ""},
        {1, 0, "world:0 material:0 items:0 shadowstate:1 material:1 items:1", ""},
        {1, 1, "world:0 material:0 items:0 shadowstate:1 material:1 items:1",
         "world:0 depthstate:1 depth:17 material:0 items:0 material:1 items:1 depth:34 material:2 items:2"},
    };
    for (const Case& c : cases) {
        lit.SetGeometryEnabled(c.enabled);
        lit.SetGeometryShown(c.shown);
        EXPECT_EQ(lit.ForwardToModule(), c.enabled);
        // Each recorder is read before the next one is made, so each expected string covers one
        // pass only.
        parts_test::PartsDrawRecorder opaque;
        g.DrawOpaque();
        EXPECT_EQ(opaque.Text(), c.opaque) << c.enabled << c.shown;
        parts_test::PartsDrawRecorder depth;
        g.DrawShadowDepth();
        EXPECT_EQ(depth.Text(), c.depth) << c.enabled << c.shown;
        parts_test::PartsDrawRecorder caster;
        g.AddShadowCasterBounds();
        EXPECT_EQ(caster.Text(), c.enabled && c.shown ? "caster:1" : "") << c.enabled << c.shown;
    }
    // The last case left both switches at 1, which these three passes rely on. One recorder
    // collects them all: parts 0 and 1 belong to the lit pass, part 2 to the alternative opaque
    // pass and part 3 to the special pass.
    parts_test::PartsDrawRecorder other;
    g.DrawLit();
    g.DrawOpaqueAlt();
    g.DrawSpecial();
    EXPECT_EQ(other.Text(),
              "world:0 material:0 items:0 material:1 items:1 "
              "world:0 shadowstate:1 material:2 items:2 "
              "world:0 blend:0 colorwrite:0 material:3 items:3");
}

TEST(BowlingDraw, TheBodysTransformBecomesTheWorldMatrixOnAnIdentityStack) {
    zelk_test::BowlingStageScene scene;
    scene.world.AddMesh(60, AlleyMesh());
    CGeometryObject body(60, 0);
    body.SetPosition({1.0f, 2.0f, 3.0f, 0.0f});
    // Draw carries the position over to the geometry's world matrix, whose elements 12 to 14 hold
    // the translation. Setting the position alone is not what is tested here.
    body.Draw();
    const CStagePartsBowlingGeometry& g = *body.GetGeometry();
    EXPECT_FLOAT_EQ(g.world[12], 1.0f);
    EXPECT_FLOAT_EQ(g.world[13], 2.0f);
    EXPECT_FLOAT_EQ(g.world[14], 3.0f);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    // The depth is read before the draw, so a push without its matching pop would show up as a
    // difference afterwards.
    const uint32_t depth = stack->depth;
    body.SetGeometryEnabled(1);
    body.GetGeometry()->DrawLit();
    EXPECT_EQ(stack->depth, depth) << "the draw pops what it pushed";
    body.Deactivate();
    EXPECT_EQ(body.IsGeometryShown(), 0);
    EXPECT_EQ(body.ForwardToModule(), 0);
}

// The end models of every even lane show the same two models: the lanes' animation step puts each at its
// own lane through its world matrix.
TEST(BowlingDraw, EachLanesEndModelsAreDrawnAtTheirOwnLane) {
    zelk_test::BowlingStageScene scene;
    scene.world.AddMesh(110, AlleyMesh());
    scene.world.AddMesh(111, AlleyMesh());
    CMtRandom random;
    random.Seed(9);
    CLaneManager lanes;
    ASSERT_EQ(lanes.Create(random, "data/none.par"), 1);
    lanes.AnimateLanes();
    // The lanes share their models, so a matrix kept per model instead of per body would give
    // several lanes the same position. Three lanes are compared to catch that.
    for (int32_t lane : {0, 2, 14}) {
        const Float4 at = GetEndModelPosition(lane);
        for (CGeometryObject* m : lanes.GetLane(lane)->endModels) {
            ASSERT_NE(m, nullptr);
            ASSERT_NE(m->GetGeometry(), nullptr);
            EXPECT_FLOAT_EQ(m->GetGeometry()->world[12], at.x) << lane;
            EXPECT_FLOAT_EQ(m->GetGeometry()->world[13], at.y) << lane;
            EXPECT_FLOAT_EQ(m->GetGeometry()->world[14], at.z) << lane;
        }
    }
}

// An alley mesh with a model of two nodes behind it: node 0 one unit up, node 1 two units along z.
class ModelledMesh : public parts_test::PartsTestMesh {
public:
    explicit ModelledMesh(std::vector<Part> parts) : PartsTestMesh(0x10000 | Union(parts), std::move(parts)) {
        // The model points into this object's own node array, so it is valid only while the mesh
        // lives at the same address. The test hands the mesh over by unique_ptr, which keeps it in
        // place.
        model.nodes = nodes;
        model.node_count = 2;
        for (int i = 0; i < 2; ++i) {
            nodes[i].index = uint16_t(i);
            // Node 0 is the root and node 1 hangs from it. The next line leaves vectors[1] at (0,
            // 0, 0, 1), the value of an identity quaternion, because the array starts zeroed.
            nodes[i].parent = i == 0 ? vqd::kNodeNone : 0;
            nodes[i].vectors[1][3] = 1.0f;
        }
        nodes[0].vectors[0][1] = 1.0f;
        nodes[1].vectors[0][2] = 2.0f;
    }
    vqd::cgs_model* Model() const override { return &model; }

private:
    // Combines the parts' material bits, to which the constructor adds 0x10000. Parts with 0x1 and
    // 0x10 give 0x11, so the base class receives 0x10011.
    static uint32_t Union(const std::vector<Part>& parts) {
        uint32_t word = 0;
        for (const Part& p : parts) word |= p.material;
        return word;
    }
    // Mutable because Model() is const yet has to return a pointer through which the model can be
    // changed.
    mutable vqd::cgs_model model{};
    vqd::cgs_model_node nodes[2]{};
};

// The palette of node 0 in the thread's node scratch: its translation (the transposed matrix's last column).
void ExpectNodeZeroAt(float x, float y, float z) {
    const float* p = vqd::gs_node_scratch()[0];
    EXPECT_FLOAT_EQ(p[3], x);
    EXPECT_FLOAT_EQ(p[7], y);
    EXPECT_FLOAT_EQ(p[11], z);
}

TEST(BowlingDraw, TheDepthAndLitPassesPoseTheModelsNodesUnderTheBodysWorld) {
    zelk_test::BowlingStageScene scene;
    ASSERT_NE(vqd::gs_node_scratch(), nullptr);
    scene.world.AddMesh(70, std::make_unique<ModelledMesh>(std::vector<parts_test::PartsTestMesh::Part>{{0x1}, {0x10}}));
    CGeometryObject body(70, 0);
    body.SetPosition({1.0f, 2.0f, 3.0f, 0.0f});
    body.Draw();
    body.SetGeometryEnabled(1);
    body.SetGeometryShown(1);
    CStagePartsBowlingGeometry& g = *body.GetGeometry();
    // Holding the pass as a member pointer lets both posing passes go through the same checks.
    struct Case {
        void (CStagePartsBowlingGeometry::*draw)();
        const char* trace;
    } cases[] = {
        {&CStagePartsBowlingGeometry::DrawShadowDepth,
         "world:0 nodes:2 depthstate:1 depth:17 material:0 items:0 material:1 items:1 depth:34"},
        {&CStagePartsBowlingGeometry::DrawLit, "world:0 nodes:2 material:0 items:0 material:1 items:1"},
    };
    for (const Case& c : cases) {
        // Spoils the x translation of node 0, so a palette left by the previous case can't satisfy
        // the check below.
        vqd::gs_node_scratch()[0][3] = -100.0f;
        const uint32_t calcs = vqd::gs_thread_draw_record().node_matrix_calcs;
        parts_test::PartsDrawRecorder trace;
        (g.*c.draw)();
        EXPECT_EQ(trace.Text(), c.trace);
        // The counter rises by one for the whole draw, not by one for each of the two nodes.
        EXPECT_EQ(vqd::gs_thread_draw_record().node_matrix_calcs, calcs + 1);
        // The body stands at (1, 2, 3) and node 0 lies one unit up, which gives (1, 3, 3).
        ExpectNodeZeroAt(1.0f, 3.0f, 3.0f);
    }
    // The opaque pass draws without posing; a hidden shadow leaves the depth pass unposed too.
    const uint32_t calcs = vqd::gs_thread_draw_record().node_matrix_calcs;
    g.DrawOpaque();
    body.SetGeometryShown(0);
    g.DrawShadowDepth();
    EXPECT_EQ(vqd::gs_thread_draw_record().node_matrix_calcs, calcs);
}

// With a light manager and a light set selected, the lit passes bind the stage lights for the body.
class BowlingDrawLights : public light_manager_test::LightManagerTest {
protected:
    void SetUp() override {
        LightManagerTest::SetUp();
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        // The stage only borrows the area, which the fixture owns. The area is built with the
        // fixture object, so it exists before this runs.
        stage->streaming.currentArea = area.get();
        world = std::make_unique<parts_test::PartsWorld>();
    }
    void TearDown() override {
        // The meshes go while the area is still current. The stage's pointer is then cleared,
        // because the area itself is destroyed only with the fixture, after TearDown.
        world.reset();
        stage->streaming.currentArea = nullptr;
        LightManagerTest::TearDown();
    }
    std::unique_ptr<stage::CStageArea> area = zelk_test::EmptyStageArea();
    CActionStage* stage = nullptr;
    std::unique_ptr<parts_test::PartsWorld> world;
};

TEST_F(BowlingDrawLights, TheLitPassesBindTheStageLightsBeforeTheirParts) {
    world->AddMesh(80, parts_test::PartsTestMesh::WithMaterials({0x1, 0x2, 0x4, 0x8}));
    CBowlingEntity e(80);
    ASSERT_NE(e.GetGeometry(), nullptr);
    CStagePartsBowlingGeometry& g = *e.GetGeometry();
    g.enabled = 1;
    {
        lights->SetLightSet(0);  // no light set: nothing bound
        parts_test::PartsDrawRecorder trace;
        g.DrawLit();
        EXPECT_EQ(trace.Text(), "world:0 material:0 items:0");
    }
    // The order of the next two draws matters: the first with a light set binds the directional
    // light, and the second on the same thread no longer does. Swapping them would move
    // "dirlight:1" to the other trace.
    lights->SetLightSet(1);
    parts_test::PartsDrawRecorder trace;
    g.DrawLit();
    EXPECT_EQ(trace.Text(), "dirlight:1 lights:1 world:0 material:0 items:0");
    trace.Clear();
    g.DrawLitAlt();  // the directional light is bound once per thread
    EXPECT_EQ(trace.Text(),
              "lights:1 world:0 blend:0 colorwrite:1 material:1 items:1 blend:1 colorwrite:3 material:2 items:2 "
              "blend:1 colorwrite:2 material:3 items:3");
    trace.Clear();
    // A disabled body must bind no lights either, so the trace has to be wholly empty and not
    // merely free of parts.
    g.enabled = 0;
    g.DrawLit();
    g.DrawLitAlt();
    EXPECT_EQ(trace.Text(), "");
}

// On the headless render backend with the scene's shadow map: what the graphics state is while each part's
// items are drawn.
class BowlingDrawStates : public render_test::RenderBackend {
protected:
    // One record for each "items" event. The defaulted comparison lets a test compare whole
    // vectors, which checks the order and number of parts along with their state.
    struct Drawn {
        int32_t part;
        uint32_t blend;  // the render context's blend mode
        uint16_t vertexShader, pixelShader;
        bool operator==(const Drawn&) const = default;
    };
    void SetUp() override {
        RenderBackend::SetUp();
        // Pending render work is waited for before the render thread is switched off. Record reads
        // the context in the middle of a draw, so the commands must take effect at once and not
        // wait in a queue.
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
        c_ = vqd::gs_current_render_context();
        ASSERT_NE(c_, nullptr);
        display.emplace();
        Brix::record_display_size(1280, 720);
        RenderTargetCreate();
        // The size is set before the shadow map is created; TearDown destroys the map first and
        // then sets the size to 2048.
        ShadowMapSetSize(512);
        CShadowMap::Create();
        ASSERT_TRUE(CShadowMap::Exists());
        scene = std::make_unique<zelk_test::BowlingStageScene>();
        // Hooked up last, so that nothing from the set-up lands in the list. TearDown unhooks it
        // first, since the callback holds a bare pointer to this fixture.
        SetStagePartsDrawTrace(&BowlingDrawStates::Record, this);
    }
    void TearDown() override {
        SetStagePartsDrawTrace(nullptr, nullptr);
        scene.reset();
        CShadowMap::Destroy();
        ShadowMapSetSize(2048);
        RenderTargetDestroy();
        display.reset();
        RenderBackend::TearDown();
    }
    // Static because the hook takes a plain function with a user pointer. Events other than
    // "items" are dropped, and the value of an "items" event is the part number.
    static void Record(void* user, const char* event, int32_t value) {
        auto* self = static_cast<BowlingDrawStates*>(user);
        if (std::string(event) == "items")
            self->drawn.push_back({value, uint32_t(self->c_->blend_key & 0xF), self->c_->vs_index, self->c_->ps_index});
    }
    vqd::render_context* c_ = nullptr;
    std::unique_ptr<zelk_test::BowlingStageScene> scene;
    std::optional<zelk_test::DisplaySizeScope> display;
    std::vector<Drawn> drawn;
};

TEST_F(BowlingDrawStates, EachGroupOfTheOtherPassesDrawsUnderItsOwnBlendMode) {
    scene->world.AddMesh(90, parts_test::PartsTestMesh::WithMaterials({0x22, 0x44, 0x08, 0x100, 0x1000, 0x2200}));
    CBowlingEntity e(90);
    ASSERT_NE(e.GetGeometry(), nullptr);
    CStagePartsBowlingGeometry& g = *e.GetGeometry();
    g.enabled = 1;
    // Mode 5 is expected for none of the parts, so a group that failed to set its own mode would
    // be recorded with 5 instead of 0 or 1.
    vqd::gs_set_blend_mode(5);  // as an earlier draw left it
    g.DrawLitAlt();
    // Read after the draw, so the comparison shows that the shaders did not change between the
    // parts. The special pass below is held to the same pair.
    const uint16_t vs = c_->vs_index, ps = c_->ps_index;
    EXPECT_EQ(drawn, (std::vector<Drawn>{{0, 0, vs, ps}, {1, 1, vs, ps}, {2, 1, vs, ps}}));
    drawn.clear();
    vqd::gs_set_blend_mode(5);
    g.DrawSpecial();
    EXPECT_EQ(drawn, (std::vector<Drawn>{{3, 0, vs, ps}, {4, 1, vs, ps}, {5, 1, vs, ps}}));
}

TEST_F(BowlingDrawStates, TheDepthPassDrawsWithTheShadowLayersShaders) {
    scene->world.AddMesh(91, parts_test::PartsTestMesh::WithMaterials({0x1, 0x10, 0x20, 0x100}));
    CBowlingEntity e(91);
    ASSERT_NE(e.GetGeometry(), nullptr);
    CStagePartsBowlingGeometry& g = *e.GetGeometry();
    // Both switches are needed, as the depth pass draws nothing for a body that is enabled but not
    // shown.
    g.enabled = 1;
    g.shown = 1;
    const float p[3] = {0, 0, -10};
    CShadowMap::AddUnitCaster(p, 1);
    // The depth draw runs between this call and EndPass with the same argument, after a caster has
    // been added. If the pass does not begin, the test stops here.
    ASSERT_EQ(CShadowMap::BeginPass(2), 1);
    // No shader set is loaded here: the layer's shaders are given as the set would give them.
    g_pShadowMap->m_layerShaders[0] = 31;
    g_pShadowMap->m_layerShaders[1] = 32;
    // The pixel shader index sits in the upper 16 bits, so 33 << 16 is expected back as 33. The
    // distinct 31 and 32 reveal which of the first two entries was used: all three parts expect
    // 31.
    g_pShadowMap->m_layerShaders[2] = 33 << 16;
    // Cleared so that 31 and 33 can only have been set during the draw.
    c_->vs_index = 0;
    c_->ps_index = 0;
    g.DrawShadowDepth();
    // Taken after the draw, so the blend field only checks that the mode stayed the same for all
    // three parts, not which mode it is.
    const uint32_t b = uint32_t(c_->blend_key & 0xF);
    // The first node group (parts 0 and 1), then the second (part 2); part 3 is in neither.
    EXPECT_EQ(drawn, (std::vector<Drawn>{{0, b, 31, 33}, {1, b, 31, 33}, {2, b, 31, 33}}));
    CShadowMap::EndPass(2);
}

}  // namespace
