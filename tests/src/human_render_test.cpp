#include "src/human_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/collision/collision_world.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/fighter/fighter.h"
#include "src/fighter/player.h"
#include "src/human.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/scene/culling.h"
#include "src/scene/scene_pass.h"
#include "src/scene/shadow_map.h"
#include "tests/support/body_class_scope.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/scenario_tables_scope.h"

namespace {
namespace human_render_test {

EntityVec4 At(float x, float y, float z) { return EntityVec4{x, y, z, 1.0f}; }

float HeightOf(Human& h) {
    EntityVec4 p{};
    h.GetPosition(&p);
    return p.y;
}

class StillCamera : public CCameraBase {
public:
    void Update() override {}
};

// What the draw's pass operations were asked to do.
struct PassLog {
    std::vector<std::pair<int, float>> calls;  // (operation, alpha)
    int overlapSetUps = 0;
    int shadowEntries = 0;
    uint8_t lastLayer = 0;
    int lastEntryFlag = -1;
};
PassLog g_log;

enum { kOpaque, kSort, kOpaqueLum, kSortLum, kShadow };

HumanDrawPasses RecordingPasses() {
    HumanDrawPasses p;
    p.drawOpaque = [](CHumanDraw*, float a) { g_log.calls.push_back({kOpaque, a}); };
    p.drawSort = [](CHumanDraw*, float a) { g_log.calls.push_back({kSort, a}); };
    p.drawOpaqueLuminanceMap = [](CHumanDraw*, float a) { g_log.calls.push_back({kOpaqueLum, a}); };
    p.drawSortLuminanceMap = [](CHumanDraw*, float a) { g_log.calls.push_back({kSortLum, a}); };
    p.drawShadowMap = [](CHumanDraw*, float a) { g_log.calls.push_back({kShadow, a}); };
    p.setUpOverlap = [](CHumanDraw*) { ++g_log.overlapSetUps; };
    p.enterShadowGeometry = [](CHumanDraw*, const float*, const float (*)[16], uint32_t, uint8_t layer, int32_t flag) {
        ++g_log.shadowEntries;
        g_log.lastLayer = layer;
        g_log.lastEntryFlag = flag;
    };
    return p;
}

// A human whose hooks count the passes that drew it.
class CountingHuman : public Human {
public:
    using Human::Human;
    void OnDrawOpaque() override { ++hooks[0]; }
    void OnDrawSort() override { ++hooks[1]; }
    void OnDrawShadowMap() override { ++hooks[2]; }
    void OnDrawOpaqueLuminanceMap() override { ++hooks[3]; }
    void OnDrawSortLuminanceMap() override { ++hooks[4]; }
    int hooks[5] = {};
};

class HumanRender : public ::testing::Test {
protected:
    // The story flag tables start empty, as in a fresh process, and are put back at the end.
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        LiveHumanList = {nullptr, nullptr, 0};
        savedMotion = g_HumanMotionServices;
        g_HumanMotionServices = {};
        savedPasses = g_HumanDrawPasses;
        g_HumanDrawPasses = RecordingPasses();
        g_log = PassLog{};
        SetOverlapEntry(false);
    }
    void TearDown() override {
        SetOverlapEntry(false);
        g_HumanMotionServices = savedMotion;
        g_HumanDrawPasses = savedPasses;
        LiveHumanList = {nullptr, nullptr, 0};
        SceneCameras.currentPass = -1;
        SceneCameras.currentCamera = 0;
    }
    static void SetOverlapEntry(bool on) {
        CScenarioState::s_namedPairs[kHumanOverlapFlagEntry] = {7, 3};
        CScenarioState::SetFlag(7, 3, on);
    }
    static void MakeReady(Human& h) { CHumanDraw::UpdateLoadState(h.GetDraw()); }
    HumanMotionServices savedMotion;
    HumanDrawPasses savedPasses;
};

// ---- nodes

TEST_F(HumanRender, TheSetUpMakesSevenRenderNodesOnTwoVisibleNodesWithThePassesOfEachKind) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    h.CreateRenderPasses();
    struct Case {
        uint32_t index;
        uint32_t mask;
        bool onShadowNode;
    };
    const Case cases[] = {
        {0, kHumanPassOpaque, false},   {1, kHumanPassSort, false},           {2, 16, false},
        {3, 32, false},                 {4, 2, true},                          {5, 4, true},
        {6, 8, true},
    };
    otl::ilist_node<geometry>* first = h.Geometries().first();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<HumanGeometry*>(first->element), nullptr);
    ASSERT_NE(h.m_shadowGeometry, nullptr);
    for (const Case& c : cases) {
        render* r = h.m_renderNodes[c.index];
        ASSERT_NE(r, nullptr) << c.index;
        EXPECT_EQ(r->GetPassMask(), c.mask) << c.index;
        EXPECT_EQ(r->GetGeometry(), c.onShadowNode ? h.m_shadowGeometry : first->element) << c.index;
        EXPECT_TRUE(r->IsRegistered()) << c.index;
    }
    // Without the scenario entry there are no overlap nodes.
    EXPECT_EQ(h.m_renderNodes[7], nullptr);
    EXPECT_EQ(h.m_overlapGeometry, nullptr);
    // A second set-up adds nothing.
    h.CreateRenderPasses();
    int renders = 0, geometries = 0;
    for (auto* n = h.Renderers().first(); n != nullptr; n = n->next) ++renders;
    for (auto* n = h.Geometries().first(); n != nullptr; n = n->next) ++geometries;
    EXPECT_EQ(renders, 7);
    EXPECT_EQ(geometries, 2);
}

// Every render node of a human, the overlap pass's included, comes from the game heap under the entity render
// source, and goes back to it with the human.
TEST_F(HumanRender, RenderNodesComeFromTheGameHeapUnderTheEntityRenderSource) {
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x40000), 0u);
    struct HeapDown {
        ~HeapDown() {
            while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
            vqd::heap_shutdown();
            vqd::heap_release_tracking_table();
        }
    } down;
    vqd::heap_create_tracking_table();
    ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
    vqd::heap_create_sub_heap(vqd::eHEAP_CATEGORY_INSTANCE, 0, 0x10000, 64, 0);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    auto recordOf = [](const void* block) {
        const vqd::heap_tracking_record* found = nullptr;
        for (uint32_t i = 0; i < vqd::kHeapTrackingRecords; ++i)
            if (vqd::g_heap_tracking_table.records[i].address == reinterpret_cast<uint64_t>(block))
                found = &vqd::g_heap_tracking_table.records[i];
        return found;
    };
    SetOverlapEntry(true);
    {
        Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
        h.CreateRenderPasses();
        SetOverlapEntry(false);
        for (uint32_t i = 0; i < 8; ++i) {
            const render* r = h.m_renderNodes[i];
            ASSERT_NE(r, nullptr) << i;
            EXPECT_TRUE(vqd::heap_contains(r)) << i;
            const vqd::heap_tracking_record* record = recordOf(r);
            ASSERT_NE(record, nullptr) << i;
            EXPECT_STREQ(record->file, "src/entity/render") << i;
        }
    }
}

TEST_F(HumanRender, OverlapNodesExistOnlyForHumansSetUpWhileTheScenarioEntryIsSet) {
    SetOverlapEntry(true);
    Human with(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    with.CreateRenderPasses();
    SetOverlapEntry(false);
    Human without(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    without.CreateRenderPasses();
    ASSERT_NE(with.m_renderNodes[7], nullptr);
    EXPECT_EQ(with.m_renderNodes[7]->GetPassMask(), kHumanPassOverlap);
    EXPECT_EQ(with.m_renderNodes[7]->GetGeometry(), with.m_overlapGeometry);
    EXPECT_NE(dynamic_cast<geometryHumanOverlap*>(with.m_overlapGeometry), nullptr);
    EXPECT_EQ(without.m_renderNodes[7], nullptr);
}

TEST_F(HumanRender, AHiddenHumanGetsDisabledNodesAndASubclassNodeReplacesTheMainOne) {
    Human hidden(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    hidden.SetFlags(hidden.GetFlags() | kEntityFlagHidden);
    hidden.CreateRenderPasses();
    EXPECT_EQ(hidden.m_renderNodes[0]->m_enabled, 0);
    EXPECT_EQ(hidden.m_shadowGeometry->m_hidden, 1);
    hidden.m_passFlags = 7;
    EXPECT_EQ(hidden.m_shadowGeometry->IsVisible(0), 0);

    Human fighter(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    auto* own = new FighterGeometry(&fighter);
    fighter.AddGeometry(own);
    fighter.CreateRenderPasses();
    EXPECT_EQ(fighter.Geometries().first()->element, own);
    EXPECT_EQ(fighter.m_renderNodes[0]->GetGeometry(), own);
}

TEST_F(HumanRender, VisibleNodesAnswerFromThePassFlagsAndWriteTheDepth) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    SetOverlapEntry(true);
    h.CreateRenderPasses();
    geometry* main = h.Geometries().first()->element;
    struct Case {
        uint8_t flags;
        int32_t main, shadow;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {6, 0, 1}, {5, 0, 0}, {7, 1, 1}};
    h.m_cameraDepth = -12.5f;
    for (const Case& c : cases) {
        h.m_passFlags = c.flags;
        EXPECT_EQ(main->IsVisible(0), c.main) << int(c.flags);
        EXPECT_EQ(h.m_shadowGeometry->IsVisible(0), c.shadow) << int(c.flags);
        EXPECT_EQ(h.m_overlapGeometry->IsVisible(0), c.main) << int(c.flags);
    }
    EXPECT_FLOAT_EQ(h.m_renderNodes[0]->m_cameraDepth[0], -12.5f);
    EXPECT_FLOAT_EQ(h.m_renderNodes[7]->m_cameraDepth[0], 0.0f);  // the overlap draws at depth 0
    // The scene asks through the node for the camera being culled.
    SceneCameras.currentCamera = 1;
    h.m_cameraDepth = -3.0f;
    EXPECT_EQ(main->UpdateVisibility(), 1);
    EXPECT_FLOAT_EQ(h.m_renderNodes[1]->m_cameraDepth[1], -3.0f);
}


TEST_F(HumanRender, AFightersSetUpGivesItTheHumanNodesOnItsOwnCullingNode) {
    Fighter f;
    f.OnSetup();
    ASSERT_NE(f.m_renderNodes[0], nullptr);
    EXPECT_EQ(f.m_renderNodes[0]->GetPassMask(), kHumanPassOpaque);
    EXPECT_NE(f.m_shadowGeometry, nullptr);
    geometry* main = f.Geometries().first()->element;
    EXPECT_NE(dynamic_cast<FighterGeometry*>(main), nullptr);
    EXPECT_EQ(dynamic_cast<PlayerGeometry*>(main), nullptr);
    EXPECT_EQ(f.m_renderNodes[0]->GetGeometry(), main);

    // The player's node is its own kind; a hidden player's node starts hidden.
    Player p;
    p.SetFlags(p.GetFlags() | kEntityFlagHidden);
    p.OnSetup();
    geometry* own = p.Geometries().first()->element;
    EXPECT_NE(dynamic_cast<PlayerGeometry*>(own), nullptr);
    EXPECT_EQ(own->m_hidden, 1);
    EXPECT_EQ(p.m_renderNodes[3]->GetGeometry(), own);
    int geometries = 0;
    for (auto* n = p.Geometries().first(); n != nullptr; n = n->next) ++geometries;
    EXPECT_EQ(geometries, 2);  // its own node and the shadow node
}

// ---- draw operations

TEST_F(HumanRender, TheMainPassesDrawAtAlphaTimesFadeAndCallTheirHooks) {
    CountingHuman h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    h.CreateRenderPasses();
    h.m_alpha = 0.5f;
    h.m_fade = 0.5f;
    for (uint32_t i = 0; i < 4; ++i) h.m_renderNodes[i]->Draw();
    ASSERT_EQ(g_log.calls.size(), 4u);
    const int order[4] = {kOpaque, kSort, kOpaqueLum, kSortLum};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_log.calls[i].first, order[i]);
        EXPECT_FLOAT_EQ(g_log.calls[i].second, 0.25f);
    }
    EXPECT_EQ(h.hooks[0], 1);
    EXPECT_EQ(h.hooks[1], 1);
    EXPECT_EQ(h.hooks[3], 1);
    EXPECT_EQ(h.hooks[4], 1);
    // A disabled node draws nothing.
    h.SetHidden(0);
    h.m_renderNodes[0]->Draw();
    EXPECT_EQ(g_log.calls.size(), 4u);
}

TEST_F(HumanRender, AShadowMapPassDrawsOnlyTheHumansOfItsLayer) {
    CountingHuman h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    struct Case {
        int32_t pass;
        uint8_t layer;
        bool drawn;
    };
    const Case cases[] = {
        {2, 1, true}, {2, 2, false}, {3, 2, true}, {3, 1, false}, {10, 1, false}, {1, 2, false},
    };
    for (const Case& c : cases) {
        g_log = PassLog{};
        h.hooks[2] = 0;
        SceneCameras.currentPass = c.pass;
        h.m_shadowLayer = c.layer;
        h.DrawShadowMap();
        EXPECT_EQ(g_log.calls.size(), c.drawn ? 1u : 0u) << c.pass << " " << int(c.layer);
        EXPECT_EQ(h.hooks[2], c.drawn ? 1 : 0) << c.pass;
        if (c.drawn) {
            EXPECT_FLOAT_EQ(g_log.calls[0].second, 1.0f);
        }
    }
}

TEST_F(HumanRender, TheOverlapDrawsOnlyWithAnOverlapAlpha) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    h.m_fade = 0.5f;
    h.m_alpha = 0.8f;
    h.DrawOverlap();
    EXPECT_TRUE(g_log.calls.empty());
    EXPECT_EQ(g_log.overlapSetUps, 0);
    h.m_overlapAlpha = 0.5f;
    h.DrawOverlap();
    EXPECT_EQ(g_log.overlapSetUps, 1);
    ASSERT_EQ(g_log.calls.size(), 2u);
    EXPECT_EQ(g_log.calls[0].first, kOpaque);
    EXPECT_EQ(g_log.calls[1].first, kSort);
    EXPECT_FLOAT_EQ(g_log.calls[0].second, 0.2f);
}

TEST_F(HumanRender, TheShadowEntryNeedsTheShadowMapAndGivesTheLayer) {
    // The model a name without info draws is given body class 10 before the human builds its draw.
    zelk_test::BodyClassScope own("c_em_default", 10);
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    h.m_shadowLayer = 2;
    h.DrawEntryShadowMap();
    EXPECT_EQ(g_log.shadowEntries, 0);
    CShadowMap::Create();
    h.DrawEntryShadowMap();
    EXPECT_EQ(g_log.shadowEntries, 1);
    EXPECT_EQ(g_log.lastLayer, 2);
    EXPECT_EQ(g_log.lastEntryFlag, 1);  // outside a heat action
    // Bodies of the classes above 27 enter a sphere instead of their geometry.
    {
        zelk_test::BodyClassScope large("c_em_default", 30);
        Human big(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
        big.DrawEntryShadowMap();
        EXPECT_EQ(g_log.shadowEntries, 1);
    }
    CShadowMap::Destroy();
}

// ---- visibility with the view volume

class HumanCulling : public HumanRender {
protected:
    void SetUp() override {
        HumanRender::SetUp();
        saved = g_pCullingFOV;
        g_pCullingFOV = &volume;
        // 90 degrees, near 0.1, far 1000, square.
        volume.SetPerspective(0x4000, 0.1f, 1000.0f, 1.0f);
    }
    void TearDown() override {
        g_pCullingFOV = saved;
        HumanRender::TearDown();
    }
    CCullingFOV volume;
    CCullingFOV* saved = nullptr;
    StillCamera camera;  // identity view: looks along -z from the origin
};

TEST_F(HumanCulling, OnlyHumansInsideTheViewVolumeTakePartInTheMainPasses) {
    struct Case {
        float x, z;
        uint8_t want;
    };
    const Case cases[] = {
        {0, -10, 7},     // straight ahead
        {0, 10, 0},      // behind the camera
        {-50, -10, 0},   // far to the left
        {9.5f, -10, 7},  // at the edge, the sphere reaches in
    };
    for (const Case& c : cases) {
        Human h(At(c.x, 0, c.z), 0, 1, "c_em_a", 0, -1);
        MakeReady(h);
        h.GetDraw()->m_bounds[3] = 1.0f;
        h.UpdateVisibility(&camera, 4);
        EXPECT_EQ(h.m_passFlags & 3, c.want & 3) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(h.m_cameraDepth, c.z) << c.x << "," << c.z;
    }
}

// A passer-by crossing a level-of-detail boundary fades by 0.25 an update and is drawn until the fade has
// run out, on the far side (far fade allowed) as on the near side (near fade allowed); back inside, it fades
// in by the same steps.
TEST_F(HumanCulling, APasserByAtALevelBoundaryFadesOverFourUpdatesBeforeItStopsBeingDrawn) {
    struct Case {
        float z;
        uint32_t request;
    };
    const Case cases[] = {{-50.0f, 2u | 4u}, {-0.3f, 1u | 4u}};
    for (const Case& c : cases) {
        Human h(At(0, 0, c.z), 0, 1, "c_em_a", 0, -1);
        MakeReady(h);
        h.GetDraw()->m_bounds[3] = 1.0f;
        h.m_fade = 1.0f;
        const float fades[] = {0.75f, 0.5f, 0.25f, 0.0f};
        for (int update = 0; update < 4; ++update) {
            h.RunVisibility(&camera, c.request, 1);
            EXPECT_FLOAT_EQ(h.m_fade, fades[update]) << c.z << " update " << update;
            EXPECT_EQ((h.m_passFlags & 3) == 3, update < 3) << c.z << " update " << update;
        }
        EXPECT_EQ(h.m_lodLevel, c.z < -1.0f ? 5 : 0) << c.z;
        // Without the fade asked for, the level stops at the boundary and the human stays drawn.
        h.m_fade = 1.0f;
        h.m_lodLevel = 1;
        h.RunVisibility(&camera, 4u, 1);
        EXPECT_FLOAT_EQ(h.m_fade, 1.0f) << c.z;
        EXPECT_EQ(h.m_passFlags & 3, 3) << c.z;
        // Back well inside the levels it fades in by the same steps.
        h.m_fade = 0.0f;
        h.m_lodLevel = 3;
        h.SetPosition(At(0, 0, -10.0f));
        for (int update = 0; update < 4; ++update) {
            h.RunVisibility(&camera, c.request, 1);
            EXPECT_FLOAT_EQ(h.m_fade, 0.25f * float(update + 1)) << c.z << " update " << update;
        }
    }
}

// Only a fully opaque human casts a shadow, and at the coarsest drawn level only within 30 of the camera.
TEST_F(HumanCulling, OnlyAnOpaqueHumanCastsAShadowAndTheCoarsestLevelOnlyNearerThan30) {
    struct Case {
        float z;
        float alpha;  // given as the one-shot alpha
        bool shadow;
    };
    // A projection under which half a unit at distance d spans 0.5 / d: level 3 up to 12.5 away, 4 beyond.
    const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0};
    std::memcpy(camera.m_projection, perspective, sizeof perspective);
    const Case cases[] = {
        {-10.0f, 1.0f, true},   // level 3
        {-10.0f, 0.99f, false},  // not opaque
        {-25.0f, 1.0f, true},   // level 4, nearer than 30
        {-35.0f, 1.0f, false},  // level 4 beyond 30
    };
    for (const Case& c : cases) {
        Human h(At(0, 0, c.z), 0, 1, "c_em_a", 0, -1);
        MakeReady(h);
        h.GetDraw()->m_bounds[3] = 1.0f;
        h.m_oneShotAlphaFlag = 1;
        h.m_oneShotAlpha = c.alpha;
        h.UpdateVisibility(&camera, 4);
        EXPECT_EQ(h.m_passFlags & 3, 3) << c.z << " " << c.alpha << ": drawn in either case";
        EXPECT_EQ((h.m_passFlags & 4) != 0, c.shadow) << c.z << " " << c.alpha;
    }
}

TEST_F(HumanCulling, TheSphereOffsetTurnsWithTheHeading) {
    // The sphere sits 20 units in front of the human; the human stands behind the camera.
    Human h(At(0, 0, 5), 0, 1, "c_em_a", 0, -1);
    MakeReady(h);
    h.GetDraw()->m_bounds[2] = 20.0f;
    h.GetDraw()->m_bounds[3] = 1.0f;
    h.SetAngle(0x8000);  // facing -z: the sphere is at z = -15, in view
    h.UpdateVisibility(&camera, 4);
    EXPECT_FLOAT_EQ(h.m_cameraDepth, -15.0f);
    EXPECT_EQ(h.m_passFlags & 3, 3);
    h.SetAngle(0);  // facing +z: the sphere is at z = 25, behind
    h.UpdateVisibility(&camera, 4);
    EXPECT_EQ(h.m_passFlags & 3, 0);
}

TEST_F(HumanCulling, NearHumansTakeTheSecondShadowLayerInShadowMode1) {
    CShadowMap::Create();
    struct Case {
        uint32_t mode;
        uint32_t drawFlags;
        uint8_t want;
    };
    const Case cases[] = {
        {1, 0, 2},
        {0, 0, 1},
        {1, CHumanDraw::kFlagNoShadowLayer, 1},
    };
    for (const Case& c : cases) {
        g_pShadowMap->m_mode = c.mode;
        Human h(At(0, 0, -5), 0, 1, "c_em_a", 0, -1);
        MakeReady(h);
        h.GetDraw()->m_flags |= c.drawFlags;
        h.UpdateVisibility(&camera, 4);
        EXPECT_EQ(h.m_shadowLayer, c.want) << c.mode << " " << c.drawFlags;
    }
    // With humans' shadows switched off, only a draw that asks for it keeps the near layer.
    g_pShadowMap->m_mode = 1;
    HumanRenderFlags = 0x10000000u;
    Human h(At(0, 0, -5), 0, 1, "c_em_a", 0, -1);
    MakeReady(h);
    h.UpdateVisibility(&camera, 4);
    EXPECT_EQ(h.m_shadowLayer, 1);
    h.GetDraw()->m_flags |= CHumanDraw::kFlagShadowLayerForced;
    h.UpdateVisibility(&camera, 4);
    EXPECT_EQ(h.m_shadowLayer, 2);
    HumanRenderFlags = 0;
    CShadowMap::Destroy();
}

TEST_F(HumanCulling, AnOffScreenHumanCastsAShadowWhenItsShadowFallsIntoView) {
    CActLightManager* savedLights = g_pLightManager;
    // An action manager of its own owns the light manager and the animation action that it makes.
    CActionManager* previousManager = g_pActionManager;
    auto* manager = new CActionManager();
    g_pActionManager = manager;
    CActLightManager& lights = *new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    g_pLightManager = &lights;
    // Light from the left, falling to the right (+x); the human stands just left of the view.
    lights.shadowDirection[0] = 1.0f;
    lights.shadowDirection[1] = -1.0f;
    lights.shadowDirection[2] = 0.0f;
    lights.shadowDirection[3] = 0.0f;
    lights.shadowRatio = 2.0f;
    Human h(At(-13, 0, -10), 0, 1, "c_em_a", 0, -1);
    MakeReady(h);
    h.GetDraw()->m_bounds[3] = 1.0f;
    h.UpdateVisibility(&camera, 4);
    EXPECT_EQ(h.m_passFlags & 1, 0);
    EXPECT_EQ(h.m_passFlags & 6, 6);
    // Light falling the other way keeps the shadow out of view.
    lights.shadowDirection[0] = -1.0f;
    h.UpdateVisibility(&camera, 4);
    EXPECT_EQ(h.m_passFlags, 0);
    // Bit 3: a human wholly above the camera casts no shadow.
    lights.shadowDirection[0] = 1.0f;
    Human high(At(-13, 5, -10), 0, 1, "c_em_a", 0, -1);
    MakeReady(high);
    high.GetDraw()->m_bounds[3] = 1.0f;
    high.UpdateVisibility(&camera, 4 | 8);
    EXPECT_EQ(high.m_passFlags & 4, 0);
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previousManager;
    g_pLightManager = savedLights;
}


// A human with hands of its own.
class HoldingHuman : public Human {
public:
    using Human::Human;
    const HumanArmsSlots* GetHands() const override { return &hands; }
    HumanArmsSlots hands;
};

TEST_F(HumanCulling, ALargeBodyNearTheCameraTakesItsDepthFromTheSpineShortenedByWhatItHolds) {
    // Bone 13 one unit above bones 8 and 4, all one unit in front of the eye at the origin.
    camera.m_eye[0] = camera.m_eye[1] = camera.m_eye[2] = 0.0f;
    g_HumanMotionServices.boneWorldPosition = [](Motion::HumanMotion*, int32_t bone, float out[4]) {
        out[0] = 0.0f, out[1] = bone == 13 ? 1.0f : 0.0f, out[2] = -1.0f, out[3] = 1.0f;
        return true;
    };
    reactive_object pole;
    MakeUpperNameKey16("ACOKA0185", pole.params.key);
    reactive_object cup;
    MakeUpperNameKey16("ACYAM0300", cup.params.key);
    WeaponParamRecord param;
    struct Case {
        int32_t bodyKind;
        reactive_object* held;
        float depth;
    };
    const Case cases[] = {
        {30, nullptr, -(1.0f - 0.18f)},  // the eye is not above the spine's top
        {30, &pole, -(1.0f - 0.3f)},     // the long prop reaches further
        {30, &cup, -(1.0f - 0.18f)},
        {10, nullptr, -1.0f},            // other bodies keep the sphere's depth
    };
    for (const Case& c : cases) {
        zelk_test::BodyClassScope body("c_em_default", c.bodyKind);  // the model of a name without info
        HoldingHuman h(At(0, 0, -1), 0, 1, "c_em_a", 0, -1);
        MakeReady(h);
        if (c.held != nullptr) {
            ASSERT_TRUE(h.hands.Take(c.held, &param, 1, 0, 0, 0));
        }
        h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&h);  // never dereferenced by the stub
        h.UpdateVisibility(&camera, 4);
        h.m_motion = nullptr;
        EXPECT_NEAR(h.m_cameraDepth, c.depth, 1e-5f) << c.bodyKind;
        EXPECT_EQ(h.HoldsObjectOfKind("acoka0185"), c.held == &pole);
    }
}

// ---- ground flag

TEST(HumanGroundFlag, AChangeIsKeptOnlyNearOrBelowTheGround) {
    struct Case {
        uint8_t remembered;
        uint8_t v;
        float y;  // human height; the ground is at 0
        uint8_t wantCurrent, wantRemembered;
    };
    const Case cases[] = {
        {1, 1, 5.0f, 1, 1},    // unchanged
        {1, 0, -0.5f, 0, 0},   // below the ground point: kept
        {1, 0, 0.05f, 0, 0},   // within 0.1 above: kept
        {1, 0, 0.5f, 1, 1},    // in the air: the remembered value stays
        {255, 1, 2.0f, 255, 255},
    };
    for (const Case& c : cases) {
        CHumanDraw draw;
        draw.m_groundFlagRemembered = c.remembered;
        const float position[4] = {0, c.y, 0, 1}, ground[4] = {0, 0, 0, 1};
        UpdateGroundFlag(&draw, c.v, position, ground);
        EXPECT_EQ(draw.m_groundFlag, c.wantCurrent) << c.y;
        EXPECT_EQ(draw.m_groundFlagRemembered, c.wantRemembered) << c.y;
    }
}

TEST_F(HumanRender, TheGroundFlagFollowsTheHumansSettings) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    MakeReady(h);
    h.m_groundFlagOff = 1;
    h.UpdateVisibility(nullptr, 0);
    EXPECT_EQ(h.GetDraw()->m_groundFlag, 0);
    EXPECT_EQ(h.GetDraw()->m_groundFlagRemembered, 255);
    h.m_groundFlagOff = 0;
    h.m_groundFlagTracking = 0;
    h.m_groundFlagState = 0;
    h.UpdateVisibility(nullptr, 0);
    EXPECT_EQ(h.GetDraw()->m_groundFlag, 0);
    // Crowd humans are always on the ground unless told to track it.
    h.RunVisibility(nullptr, 0, 1);
    EXPECT_EQ(h.GetDraw()->m_groundFlag, 1);
    // Tracking: the motion's ground record (flag bit 16 means off the ground).
    g_HumanMotionServices.groundRecord = [](Motion::HumanMotion*, uint32_t* flags, float* point) {
        *flags = 0x10000;
        point[0] = point[1] = point[2] = 0.0f;
        return true;
    };
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&h);  // never dereferenced by the stubs
    h.m_groundFlagTracking = 1;
    h.UpdateVisibility(nullptr, 0);
    EXPECT_EQ(h.GetDraw()->m_groundFlag, 0);
    EXPECT_EQ(h.m_groundFlagState, 0);
    h.m_motion = nullptr;
}

// ---- ground snap

TEST_F(HumanRender, AHumanNotPlacedExactlyStandsOnTheFirstSurfaceBelow) {
    // A floor at height 2 over [0, 4] x [0, 4].
    std::vector<uint8_t> block = zelk_test::write_kctd(
        zelk_test::kctd_single_leaf({{0, 2, 0}, {0, 2, 4}, {4, 2, 0}, {4, 2, 4}}, {{0, 1, 2}, {2, 1, 3}}, {}));
    const uint32_t set = ct::register_set(block.data(), uint32_t(block.size()));
    ASSERT_NE(set, ct::kInvalidHandle);
    EntityVec4 snapped{};
    Human above(At(1, 2.3f, 1), 0, 0, "c_em_a", 0, -1, &snapped);  // within the step above the floor
    Human exact(At(1, 7, 1), 0, 1, "c_em_a", 0, -1);
    Human off(At(10, 5, 10), 0, 0, "c_em_a", 0, -1);  // nothing below: the probe's end
    ct::remove(set);
    EXPECT_FLOAT_EQ(HeightOf(above), 2.0f);
    EXPECT_FLOAT_EQ(snapped.y, 2.0f);
    EXPECT_FLOAT_EQ(HeightOf(exact), 7.0f);
    EXPECT_NEAR(HeightOf(off), 5.0f + 0.42f - 100.0f, 1e-4f);
    // With no collision loaded the position is kept.
    Human nowhere(At(1, 2.3f, 1), 0, 0, "c_em_a", 0, -1);
    EXPECT_FLOAT_EQ(HeightOf(nowhere), 2.3f);
}

// ---- motion readiness

TEST_F(HumanRender, AHumanWhoseMotionIsNotReadyIsNotDrawnAndItsFadeFollowsTheScreen) {
    Human h(At(0, 0, 0), 0, 1, "c_em_a", 0, -1);
    MakeReady(h);
    g_HumanMotionServices.isMotionReady = [](Motion::HumanMotion*) { return 0; };
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&h);  // never dereferenced by the stub
    const ScreenFadeState savedFade = g_ScreenFade;
    struct Case {
        uint8_t red;
        float fade;
    };
    const Case cases[] = {{0, 1.0f}, {255, 0.0f}};  // black screen: faded in at once; else out
    for (const Case& c : cases) {
        g_ScreenFade.c1 = c.red;
        h.m_fade = 0.5f;
        h.UpdateVisibility(nullptr, 0);
        EXPECT_EQ(h.m_passFlags, 0) << int(c.red);
        EXPECT_FLOAT_EQ(h.m_fade, c.fade) << int(c.red);
    }
    g_ScreenFade = savedFade;
    h.m_motion = nullptr;
}

}  // namespace human_render_test
}  // namespace
