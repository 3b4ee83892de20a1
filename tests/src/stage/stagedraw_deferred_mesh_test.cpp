/*
 * Checks how meshes submitted with a depth are held back and drawn later in the sorted passes.
 * AddMesh takes one of 256 nodes, stores the mesh and the opacity current at that moment, and puts
 * the node in the frame list. Rendering the pass then runs a begin node, the meshes in depth order
 * and an end node that releases them, and the tests read the result from the render state's log of
 * mesh draws. BeginFrame comes before the submissions, since it rebuilds the frame lists and would
 * discard them.
 */
#include "src/stage/stage_deferred_mesh.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/scene/scene_pass.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/mesh_fixture.h"

namespace {
namespace stagedraw_deferred_mesh_test {

// A draw as the mesh state log saw it.
struct Draw {
    uint32_t section;
    int32_t blend;
    uint32_t depth;
    float alpha;
    bool operator==(const Draw&) const = default;
};

class DeferredMesh : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        manager = new CActionManager();
        g_pActionManager = manager;
        action = dynamic_cast<CActionDrawMesh*>(CreateAction(151, nullptr));
        ASSERT_NE(action, nullptr);
        action->CreateDrawNode();
        // Sections: 0 opaque ("o"), 1 translucent A ("b"), 2 translucent B ("m"), 3 translucent C ("a").
        mesh_fixture::ModelBuilder b;
        b.Material("s_o_wall");
        b.Material("s_b_glass");
        b.Material("s_m_add");
        b.Material("s_a_sub");
        mesh = Make<CMesh>(b.spec);
        ASSERT_NE(mesh, nullptr);
    }
    void TearDown() override {
        delete mesh;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        MeshGraphics::TearDown();
    }
    // Copies the standing nodes of each pass, among them the action's begin and end nodes, into
    // the frame list. Later submissions extend the frame list alone, so the standing list stays as
    // it was.
    void BeginFrame() {
        for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
            const uint32_t count = manager->m_passLists[pass].count;
            manager->m_framePassLists[pass].count = count;
            std::memcpy(manager->m_framePassLists[pass].nodes, manager->m_passLists[pass].nodes,
                        count * sizeof(CDrawBase*));
        }
    }
    void Render(int32_t pass) { manager->m_scenePasses[pass]->Render(); }
    static std::vector<Draw> Draws() {
        std::vector<Draw> out;
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        // Stops at the log's capacity, so a draw count beyond it cannot lead to a read past the
        // array. Depth keeps just the low four bits of the depth control.
        for (uint32_t i = 0; i < s.draw_count && i < vqd::kGsMeshDrawLog; ++i)
            out.push_back({s.draws[i].section, s.draws[i].blend_mode, uint32_t(s.draws[i].depth_control & 0x0F),
                           s.draws[i].alpha});
        return out;
    }
    // Opacity is not a parameter of AddMesh: it is read from the alpha of the current colour
    // during the call, so the alpha is set just around it and then put back to 1.
    void SubmitAt(float opacity, float depth) {
        vqd::gs_render_state().colour[3] = opacity;
        action->AddMesh(mesh, depth);
        vqd::gs_render_state().colour[3] = 1.0f;
    }

    CActionManager* manager = nullptr;
    CActionDrawMesh* action = nullptr;
    CMesh* mesh = nullptr;
};

TEST_F(DeferredMesh, AHalfTransparentMeshDrawsWholeInTheSortedPassOpaqueGroupsFirst) {
    BeginFrame();
    SubmitAt(0.5f, 1.0f);
    vqd::gs_clear_mesh_draws();
    Render(12);
    // At opacity 0.5 even the opaque section 0 has to wait for the sorted pass, so four draws
    // appear. The colour is back at 1 afterwards, so a node's opacity does not leak into later
    // draws.
    EXPECT_EQ(Draws(), (std::vector<Draw>{{0, 0, 1, 0.5f}, {1, 0, 1, 0.5f}, {2, 1, 3, 0.5f}, {3, 1, 2, 0.5f}}));
    EXPECT_EQ(vqd::gs_render_state().colour[3], 1.0f);
    EXPECT_EQ(action->GetUsedCount(), 0u) << "the end node released the node";
}

TEST_F(DeferredMesh, AnOpaqueMeshDefersOnlyItsTranslucentGroups) {
    BeginFrame();
    SubmitAt(1.0f, 1.0f);
    vqd::gs_clear_mesh_draws();
    Render(12);
    EXPECT_EQ(Draws(), (std::vector<Draw>{{1, 0, 1, 1.0f}, {2, 1, 3, 1.0f}, {3, 1, 2, 1.0f}}));
}

TEST_F(DeferredMesh, TheThirdTranslucentGroupIs0x88) {
    // An alpha-tested material of the third class carries 0x80 only: it belongs to group C.
    mesh->materialMasks[3] = 0x80;
    BeginFrame();
    SubmitAt(1.0f, 1.0f);
    vqd::gs_clear_mesh_draws();
    Render(12);
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[2], (Draw{3, 1, 2, 1.0f}));
}

TEST_F(DeferredMesh, PassFiveDrawsTheTranslucentPlainGroupsAndTheBracketsComeFirstAndLast) {
    BeginFrame();
    // Extreme depths test the brackets: the begin node must still run before -9999 and the end
    // node after 9999, or a mesh would draw in the wrong form or after its node was released.
    SubmitAt(1.0f, -9999.0f);
    SubmitAt(1.0f, 9999.0f);
    vqd::gs_clear_mesh_draws();
    Render(5);
    // Only class "b" (0x02) is in the plain translucent groups 0x02 and 0x20: once per node.
    EXPECT_EQ(Draws(), (std::vector<Draw>{{1, 0, 0, 1.0f}, {1, 0, 0, 1.0f}}));
    EXPECT_EQ(g_DrawMeshFn.load(), &DrawMeshPass5);
    EXPECT_EQ(action->GetUsedCount(), 0u);
}

TEST_F(DeferredMesh, The257thSubmissionBeforeAnEndNodeIsDropped) {
    BeginFrame();
    for (int i = 0; i < 257; ++i) SubmitAt(1.0f, float(i));
    EXPECT_EQ(action->GetUsedCount(), 256u);
    EXPECT_EQ(manager->m_framePassLists[12].count, 256u + 2u);
    Render(12);
    EXPECT_EQ(action->GetUsedCount(), 0u);
    SubmitAt(1.0f, 0.0f);
    EXPECT_EQ(action->GetUsedCount(), 1u);
    EXPECT_EQ(action->GetNode(0)->mesh, mesh);
}

TEST_F(DeferredMesh, WhileHiddenTheBeginNodeKeepsTheFormButTheEndNodeStillReleases) {
    BeginFrame();
    Render(5);
    EXPECT_EQ(g_DrawMeshFn.load(), &DrawMeshPass5);
    action->SetFlag3(1);
    // Filling the 256 nodes makes the release visible: if hiding also stopped the end node, the
    // pool would stay full and the next submission would be dropped.
    for (int i = 0; i < 256; ++i) SubmitAt(1.0f, 0.0f);
    Render(12);
    EXPECT_EQ(g_DrawMeshFn.load(), &DrawMeshPass5);
    EXPECT_EQ(action->GetUsedCount(), 0u);
    SubmitAt(1.0f, 0.0f);
    EXPECT_EQ(action->GetUsedCount(), 1u) << "later submissions are not dropped";
    g_DrawMeshFn = &DrawMeshLit;
}

TEST_F(DeferredMesh, MeshesReachTheActionThroughTheStageSeamWhileItLives) {
    g_StageSortCount = 0;
    vqd::gs_render_state().colour[3] = 0.25f;
    EXPECT_TRUE(StageSortQueueMeshAtDepth(mesh, nullptr, 3.0f));
    EXPECT_TRUE(StageSortQueueMesh(mesh, nullptr));
    vqd::gs_render_state().colour[3] = 1.0f;
    ASSERT_EQ(action->GetUsedCount(), 2u);
    EXPECT_EQ(action->GetNode(0)->m_cameraDepth[0], 3.0f);
    EXPECT_EQ(action->GetNode(0)->opacity, 0.25f);
    action->DestroyNow();
    EXPECT_EQ(g_DeferredMeshHook, nullptr);
    EXPECT_TRUE(StageSortQueueMesh(mesh, nullptr));  // only logged now
}

// Meshes drawn on several threads at once (job-drawn stage passes) submit concurrently: each gets its own
// node and exactly 256 are kept.
TEST_F(DeferredMesh, ConcurrentSubmissionsTakeDistinctNodes) {
    BeginFrame();
    constexpr int kThreads = 6;
    constexpr int kEach = 60;
    std::vector<CMesh*> tags(kThreads * kEach);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kEach; ++i)
                action->AddMesh(reinterpret_cast<CMesh*>(uintptr_t(0x1000 + t * kEach + i)), float(i));
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(action->GetUsedCount(), 256u);
    std::set<CMesh*> seen;
    for (uint32_t i = 0; i < CActionDrawMesh::kNodeCount; ++i) seen.insert(action->GetNode(i)->mesh);
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(manager->m_framePassLists[12].count, 256u + 2u);
    action->DrawEnd();
}

// In the sorted pass a deferred node takes its stored lights again only while the drawing thread has
// lighting (its light set), and binds its directional light only when the thread's directional-light mode is
// not already that one (0 character, 1 stage; 3 neither).
TEST_F(DeferredMesh, TheLitFormRebindsLightsOnlyWithTheThreadsLightingAndTheDirLightOnlyWhenItChanges) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(125, nullptr));
    ASSERT_NE(lights, nullptr);
    const uint32_t slot = vqd::gs_worker_slot();
    ASSERT_LT(slot, kLightSlots);
    vqd::render_context* previousContext = vqd::gs_current_render_context();
    vqd::render_context own;
    if (previousContext == nullptr) vqd::gs_set_current_render_context(&own);
    vqd::render_context* context = vqd::gs_current_render_context();
    // The cache is filled with the byte 0x11 before each draw, so a word other than 0x11111111
    // shows that the light was written. Both ends of the range are included: 0 and 1 are the
    // directional entries, 2 and 3 the point lights.
    auto touched = [context](uint32_t first, uint32_t last) {
        for (uint32_t light = first; light <= last; ++light)
            for (int32_t w : context->light.lightCache[light].words)
                if (w != 0x11111111) return true;
        return false;
    };
    struct Case {
        const char* what;
        int32_t lightSet;
        uint32_t kind;   // 0 character lighting, else stage lighting
        int32_t modeBefore;
        bool dirBound;
        bool pointsCleared;
        int32_t modeAfter;
    };
    // Take the stage node after the character light: the light set is 1, so lights are taken
    // again; the node wants mode 1 while the thread holds 0, so the directional light is bound and
    // the mode becomes 1. Had the thread held 1 already, the directional entries would stay
    // untouched and the point entries would still be cleared.
    const Case cases[] = {
        {"no lighting, stage node", 0, 1, 3, false, false, 3},
        {"no lighting, character node", 0, 0, 3, false, false, 3},
        {"stage node, stale mode", 1, 1, 3, true, true, 1},
        {"stage node, stage light bound", 1, 1, 1, false, true, 1},
        {"stage node after the character light", 1, 1, 0, true, true, 1},
        {"character node after the stage light", 1, 0, 1, true, true, 0},
        {"character node, character light bound", 1, 0, 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeginFrame();
        SubmitAt(1.0f, 1.0f);
        ASSERT_EQ(action->GetUsedCount(), 1u);
        CDrawMeshIgnoreMatrix* node = action->GetNode(0);
        node->lightKind = c.kind;
        node->pointLightFlag = 0;
        lights->lightSet[slot] = c.lightSet;
        lights->boundDirSet[slot] = c.modeBefore;
        std::memset(context->light.lightCache, 0x11, 4 * sizeof context->light.lightCache[0]);
        vqd::gs_clear_mesh_draws();
        // The scene passes of the lit form give every node light set 1; a thread drawing without a light set
        // (the no-lighting cases) reaches the node's draw directly.
        g_DrawMeshFn = &DrawMeshLit;
        node->Draw();
        action->DrawEnd();
        EXPECT_EQ(touched(0, 1), c.dirBound);
        EXPECT_EQ(touched(2, 3), c.pointsCleared);
        EXPECT_EQ(lights->boundDirSet[slot], c.modeAfter);
        EXPECT_EQ(Draws().size(), 3u) << "the translucent groups draw whatever the lighting";
    }
    lights->DestroyNow();
    // The temporary context lives on this test's stack, so the thread must stop pointing at it
    // before the test returns.
    vqd::gs_set_current_render_context(previousContext);
}

}  // namespace stagedraw_deferred_mesh_test
}  // namespace
