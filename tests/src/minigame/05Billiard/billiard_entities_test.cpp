/*
 * Exercises the billiard entities and their geometry: mesh lookup, layered state, the draw hooks
 * and what they bind. A replaced lookup hands the entities a small test mesh, and a draw trace
 * turns its part callbacks into text, so a test creates an entity, sets its layers, calls a hook
 * and compares the recorded events. The second fixture adds lights, a camera and a shadow map to
 * see the view and depth bias in force during a draw. Both fixtures share the global mesh pointer
 * and the lookup, so setup installs them and teardown puts the earlier lookup back.
 */
#include "src/minigame/05Billiard/billiard_entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/light_manager/light_records.h"
#include "src/scene/shadow_map.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/src/light_manager/light_manager_fixture.h"

namespace {

using namespace mng_billiard;

// A stage mesh whose parts report their material, texture and item draws to the draw trace.
class BilliardTestMesh final : public IStagePartMesh {
public:
    explicit BilliardTestMesh(std::vector<uint16_t> materials) : m_materials(std::move(materials)) {}
    // The union of the parts' bits; for the four-part mesh used below, 0x11, 0x22, 0x10 and 0x44
    // give 0x77.
    uint32_t AttributeWord() const override {
        uint32_t w = 0;
        for (uint16_t m : m_materials) w |= m;
        return w;
    }
    uint32_t PartCount() const override { return uint32_t(m_materials.size()); }
    uint16_t PartMaterialAttribute(uint32_t p) const override { return p < m_materials.size() ? m_materials[p] : 0; }
    void DrawPartItems(uint32_t p) override { StagePartsTraceEvent("items", int32_t(p)); }
    void ApplyPartMaterial(uint32_t p) override { StagePartsTraceEvent("material", int32_t(p)); }
    void ApplyPartTexture(uint32_t p) override { StagePartsTraceEvent("texture", int32_t(p)); }
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override { StagePartsTraceEvent("mesh-draw", 1); }
    void DrawLuminanceQueueTranslucent() override { StagePartsTraceEvent("mesh-draw", 2); }

private:
    std::vector<uint16_t> m_materials;
};

BilliardTestMesh* g_mesh = nullptr;
uint16_t g_lastId = 0;
// Ignores the stage and the area and notes the id, so a test can tell which mesh an entity asked
// for last. Id 404 answers null, which plays the part of an absent mesh.
IStagePartMesh* LookUp(CActionStage*, uint16_t id, stage::CStageArea*) {
    g_lastId = id;
    return id == 404 ? nullptr : g_mesh;
}

struct DrawLog {
    std::vector<std::string> events;
    static void Record(void* user, const char* e, int32_t v) {
        static_cast<DrawLog*>(user)->events.push_back(std::string(e) + ":" + std::to_string(v));
    }
    // Only the events of the mesh and the material variants, in order.
    std::string Draws() const {
        std::string s;
        for (const std::string& e : events)
            if (e.rfind("items", 0) == 0 || e.rfind("material", 0) == 0 || e.rfind("texture", 0) == 0 ||
                e.rfind("mesh-draw", 0) == 0)
                s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

class BilliardEntitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetStageMeshLookup(&LookUp);
        g_mesh = &mesh;
        SetStagePartsDrawTrace(&DrawLog::Record, &log);
        StagePartsGetShadowValues(&savedShadowA, &savedShadowB);
    }
    void TearDown() override {
        // The trace points at this fixture's log, so it must be detached before the log is
        // destroyed.
        SetStagePartsDrawTrace(nullptr, nullptr);
        // The luminance draws leave the drawing thread's shadow values at (1, 0); the next test's draws
        // start from the values this one found.
        StagePartsSetShadowValues(savedShadowA, savedShadowB);
        SetStageMeshLookup(previous);
        g_mesh = nullptr;
    }
    StageMeshLookup previous = nullptr;
    int32_t savedShadowA = 0, savedShadowB = 0;
    // The part index is what the trace prints, and the attribute decides the pass: parts 0 and 2
    // are drawn as opaque, parts 1 and 3 in the sorted pass.
    BilliardTestMesh mesh{{0x11, 0x22, 0x10, 0x44}};
    DrawLog log;
};

uint32_t CountRenderers(Entity& e) {
    uint32_t n = 0;
    for (auto* node = e.Renderers().first(); node != nullptr; node = node->next) ++n;
    return n;
}

TEST_F(BilliardEntitiesTest, AStagePartsEntityHasOneGeometryAndSevenRenderNodes) {
    CBilliardEntityBall ball(7);
    EXPECT_EQ(g_lastId, 7);
    ASSERT_NE(ball.GetBilliardGeometry(), nullptr);
    EXPECT_EQ(ball.GetBilliardGeometry()->m_mesh, &mesh);
    EXPECT_EQ(CountRenderers(ball), 7u);
    CBilliardEntityCue missing(404);
    ASSERT_NE(missing.GetBilliardGeometry(), nullptr) << "a missing mesh still gives a geometry";
    EXPECT_EQ(missing.GetBilliardGeometry()->m_mesh, nullptr);
    EXPECT_EQ(CountRenderers(missing), 7u);
    // The plane's index is not its mesh id: index 2 looks up mesh 103.
    CBilliardEntityRewardPlane plane(2);
    EXPECT_EQ(g_lastId, 103);
    EXPECT_EQ(plane.GetBilliardGeometry()->layers[0].visible, 1);
    EXPECT_EQ(ball.GetBilliardGeometry()->layers[0].visible, 0);
    // Entities made outside the registry let go of their attachments themselves.
    ball.ReleaseAttachments();
    missing.ReleaseAttachments();
    plane.ReleaseAttachments();
}

TEST_F(BilliardEntitiesTest, LayersShiftUpAndPositionsMoveOnlyLayerZero) {
    CBilliardEntityBall ball(3);
    CStagePartsBilliardGeometry& g = *ball.GetBilliardGeometry();
    g.layers[0].position[0] = 1.0f;
    g.layers[1].position[0] = 2.0f;
    // From {1, 2} in layers 0 and 1, the first step gives {1, 1, 2} and the second {1, 1, 1, 2}.
    g.SetLayerCount(2);  // three layers: two steps up
    EXPECT_EQ(g.layerCount, 3u);
    EXPECT_EQ(g.layers[0].position[0], 1.0f);
    EXPECT_EQ(g.layers[1].position[0], 1.0f);
    EXPECT_EQ(g.layers[2].position[0], 1.0f);
    EXPECT_EQ(g.layers[3].position[0], 2.0f) << "the old layer 1 moves to layer 3";
    g.SetLayerCount(1);
    EXPECT_EQ(g.layerCount, 2u) << "a smaller count only stores the count";
    EXPECT_EQ(g.layers[3].position[0], 2.0f);
    EntityVec4 p;
    p.x = 0.5f;
    p.y = 0.769f;
    // With two layers the active one is layer 1, yet the position goes into layer 0; it reaches
    // higher layers when a count increase shifts them up.
    ball.SetPosition(p);
    EXPECT_EQ(g.layers[0].position[0], 0.5f);
    EXPECT_EQ(g.layers[1].position[0], 1.0f) << "the active layer is another one";
    ball.ReleaseAttachments();
}

TEST_F(BilliardEntitiesTest, DrawHooksDrawTheirMaterialGroupsOnlyWhileTheActiveLayerIsShown) {
    CBilliardEntityBall ball(1);
    CStagePartsBilliardGeometry& g = *ball.GetBilliardGeometry();
    g.layers[0].rotation[3] = 1.0f;
    g.DrawOpaque();
    g.DrawSort();
    EXPECT_EQ(log.Draws(), "") << "hidden layer";
    g.layers[0].visible = 1;
    g.DrawOpaque();
    EXPECT_EQ(log.Draws(), "material:0 items:0 material:2 items:2") << "parts with a bit of 0x11";
    log.events.clear();
    // The sorted pass is split into sub-draws by attribute bits. Part 1 (0x22) goes out under
    // variant 1 and part 3 (0x44) under variant 3.
    g.DrawSort();
    EXPECT_EQ(log.Draws(), "material variant:1 material:1 items:1 material variant:3 material:3 items:3")
        << "no 0x8 parts: that sub-draw is left out";
    log.events.clear();
    g.DrawLuminance();
    EXPECT_EQ(log.Draws(), "mesh-draw:1 texture:0 items:0 texture:2 items:2");
    log.events.clear();
    // Shadows come from the opaque parts 0 and 2 under variant 0 and from part 1 under variant 1;
    // part 3, with 0x44, casts none.
    g.DrawShadow();
    EXPECT_EQ(log.Draws(), "material variant:0 material:0 items:0 material:2 items:2 material variant:1 material:1 items:1");
    g.SetLayerCount(1);
    // Layer 0 stays visible, so an empty log means that the hook looks at layer layerCount - 1,
    // here layer 1.
    g.layers[1].visible = 0;
    log.events.clear();
    g.DrawOpaque();
    EXPECT_EQ(log.Draws(), "") << "the active layer is layer 1";
    ball.ReleaseAttachments();
}

TEST_F(BilliardEntitiesTest, TheMarkerDrawsEveryPartInTheSortedPassOnly) {
    // Takes the mesh itself rather than an id. Its one render node draws the parts whatever their
    // attribute bits, and no material or texture is applied per part.
    CBilliardEntityMesh marker(&mesh);
    EXPECT_EQ(CountRenderers(marker), 1u);
    marker.GetBilliardGeometry()->DrawSort();
    EXPECT_EQ(log.Draws(), "material variant:1 items:0 items:1 items:2 items:3");
    marker.ReleaseAttachments();
}

TEST_F(BilliardEntitiesTest, TheSceneSetCreatesItsEntitiesInOrderWithTheRewardPlanesShown) {
    CBilliardSceneEntities set;
    EXPECT_EQ(GetBilliardSceneEntities(), &set);
    EXPECT_EQ(set.arrow->GetBilliardGeometry()->layers[0].visible, 1);
    EXPECT_STREQ(set.balls[15]->GetName(), "CBilliardEntityBall");
    EXPECT_EQ(set.cues[1]->GetBilliardGeometry()->casterExtent[1], 1.5f);
    EXPECT_EQ(set.balls[3]->GetBilliardGeometry()->casterExtent[0], 0.029f);
    EXPECT_EQ(g_lastId, 16) << "the last four-ball ball is mesh 16";
    for (auto* plane : set.rewardPlanes) EXPECT_EQ(plane->GetFlags() & kEntityFlagHidden, 0u) << "shown at once";
    // The argument counts from one: 2 keeps plane 1 visible and hides plane 0, and 0 then hides
    // plane 1 as well.
    set.ShowRewardPlane(2);
    EXPECT_NE(set.rewardPlanes[0]->GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(set.rewardPlanes[1]->GetFlags() & kEntityFlagHidden, 0u);
    set.ShowRewardPlane(0);
    EXPECT_NE(set.rewardPlanes[1]->GetFlags() & kEntityFlagHidden, 0u);
}

// With a light manager, a camera manager and the shadow map: what the lit and the shadow passes bind.
class BilliardEntitiesLit : public light_manager_test::LightManagerTest {
protected:
    // The empty update leaves m_view as the setup wrote it, so the 7 in the x translation
    // survives.
    struct StillCamera : CCameraBase {
        void Update() override {}
    };
    struct Seen {
        float viewX = 0.0f;    // row 3, x of the view while the items draw
        uint64_t raster = 0;  // the raster key's depth-bias bits
    };
    void SetUp() override {
        LightManagerTest::SetUp();
        previous = SetStageMeshLookup(&LookUp);
        g_mesh = &mesh;
        SetStagePartsDrawTrace(&BilliardEntitiesLit::Record, this);
        ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
        camera = new StillCamera();
        const uint32_t id = g_pActionCameraManager->AddCamera(camera);
        ASSERT_NE(id, kCameraIdFailure);
        g_pActionCameraManager->SwitchNow(int32_t(id), 0);
        // Element 12 is row 3, column 0 of the 4 by 4 matrix, the same cell that Record reads as
        // viewX.
        camera->m_view[12] = 7.0f;  // a view moved along x
    }
    void TearDown() override {
        SetStagePartsDrawTrace(nullptr, nullptr);
        SetStageMeshLookup(previous);
        g_mesh = nullptr;
        LightManagerTest::TearDown();
    }
    static void Record(void* user, const char* e, int32_t v) {
        auto* self = static_cast<BilliardEntitiesLit*>(user);
        self->log.Record(&self->log, e, v);
        // The context is copied at the moment items are drawn; the shadow hook puts the view back
        // before it returns, so reading it afterwards would be too late.
        if (std::string(e) == "items") {
            const vqd::render_context* c = vqd::gs_current_render_context();
            // The mask keeps bits 8 to 31 and 48 to 63 of the key, so unrelated raster state
            // cannot make the value nonzero.
            self->seen.push_back({c->transform.view.m[3][0], c->raster_key & (uint64_t{0xFFFFFF} << 8 | uint64_t{0xFFFF} << 48)});
        }
    }
    StageMeshLookup previous = nullptr;
    BilliardTestMesh mesh{{0x11, 0x22}};
    DrawLog log;
    std::vector<Seen> seen;
    CCameraBase* camera = nullptr;
};

TEST_F(BilliardEntitiesLit, TheLitPassesBindThePointLightsNearestTheTable) {
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(3, 0, 0, -2, 10, kPointLightStage)), 3);
    lights->SetLightSet(1);
    CBilliardEntityBall ball(1);
    CStagePartsBilliardGeometry& g = *ball.GetBilliardGeometry();
    g.layers[0].visible = 1;
    g.layers[0].rotation[3] = 1.0f;
    g.layers[0].position[0] = 50.0f;  // far from the light: the table's origin decides
    g.DrawOpaque();
    g.DrawSort();
    CBilliardEntityMesh marker(&mesh);
    marker.GetBilliardGeometry()->DrawSort();
    // One event per pass is expected: the ball's opaque draw, its sorted draw and the marker's
    // sorted draw.
    std::string bound;
    for (const std::string& e : log.events)
        if (e.rfind("lights", 0) == 0) bound += (bound.empty() ? "" : " ") + e;
    EXPECT_EQ(bound, "lights:1 lights:1 lights:1");
    ball.ReleaseAttachments();
    marker.ReleaseAttachments();
}

TEST_F(BilliardEntitiesLit, TheCasterBoxStandsAtTheLayerThatIsShown) {
    CShadowMap::Create();
    ASSERT_NE(g_pShadowMap, nullptr);
    CBilliardEntityBall ball(1);
    CStagePartsBilliardGeometry& g = *ball.GetBilliardGeometry();
    g.casterExtent[0] = g.casterExtent[1] = g.casterExtent[2] = 0.029f;
    g.casterExtent[3] = 0.0f;
    // The positions are set after the count has grown, since a later increase would shift layer 0
    // over them. For the same reason the cases below never raise the count: it goes 4, 2, 1, 0.
    g.SetLayerCount(3);  // four layers, then each given its own place
    for (int32_t i = 0; i < 4; ++i) {
        g.layers[i].visible = 1;
        g.layers[i].position[0] = float(i + 1);
    }
    struct Case {
        uint8_t k;  // SetLayerCount argument
        float x;    // the shown layer's x
    };
    // Lowering the count only stores it; 255 wraps the count to 0, which draws layer 0.
    for (const Case c : {Case{3, 4.0f}, Case{1, 2.0f}, Case{0, 1.0f}, Case{255, 1.0f}}) {
        g.SetLayerCount(c.k);
        // Emptied for each case so that slot 0 holds this case's box. Its centre x is the shown
        // layer's position: k = 1 gives two layers, so layer 1 at x = 2.
        vqd::gs_shadow_bounds_clear();
        g.ClipSetup();
        ASSERT_EQ(vqd::gs_shadow_bounds_registered(), 2u) << int(c.k) << ": one oriented box";
        const float* box = vqd::gs_shadow_bounds_slot(0);
        EXPECT_EQ(box[0], c.x) << int(c.k);
        // Half the diagonal of a cube with half extents of 0.029, about 0.0502.
        EXPECT_NEAR(box[3], 0.029f * std::sqrt(3.0f), 1e-6f) << "the box's radius";
        EXPECT_EQ(box[4], 0.029f);
        EXPECT_EQ(vqd::gs_shadow_bounds_slot(1)[3], 1.0f) << "no turn";
    }
    // The count is still 0 from the last case, so layer 0 is the one shown.
    g.layers[0].visible = 0;
    vqd::gs_shadow_bounds_clear();
    g.ClipSetup();
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 0u) << "the shown layer is hidden";
    ball.ReleaseAttachments();
}

TEST_F(BilliardEntitiesLit, TheShadowPassDrawsFromCameraOneWithTheLayersBiasAndPutsTheViewBack) {
    CShadowMap::Create();
    ASSERT_NE(g_pShadowMap, nullptr);
    g_pShadowMap->m_depthBias[0][0] = 0.5f;
    g_pShadowMap->m_depthBias[0][1] = 2.0f;
    // Starts from a zero bias, so nonzero bits in the record must come from the pair 0.5 and 2
    // given to the shadow map.
    vqd::gs_set_depth_bias(0.0f, 0.0f);
    const float before[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, 0, 0, 1};
    vqd::gs_set_view_matrix(before);
    CBilliardEntityBall ball(1);
    CStagePartsBilliardGeometry& g = *ball.GetBilliardGeometry();
    g.layers[0].visible = 1;
    g.layers[0].rotation[3] = 1.0f;
    g.DrawShadow();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].viewX, 7.0f) << "camera 1's view";
    EXPECT_NE(seen[0].raster, 0u) << "the first layer's bias pair";
    EXPECT_EQ(vqd::gs_current_render_context()->transform.view.m[3][0], -3.0f) << "the earlier view is back";
    ball.ReleaseAttachments();
}

}  // namespace
