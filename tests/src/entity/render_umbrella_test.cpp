/*
 * Checks the umbrella renderers and the one manager they share, which exists from the first
 * renderer's creation until the last one's deletion. Register or Setup gives a renderer its pass
 * mask, and that mask decides whether RunPass(18) and DrawUmbrellasMask draw it. Results are read
 * from the manager's m_lastDrawn, from the rigid model draw counter and from the thread's draw
 * record. The manager and the glare end step are global state, so the tests that create renderers
 * delete them before they return.
 */
#include "src/entity/render_umbrella.h"

#include <gtest/gtest.h>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/model/model_instance.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/entity/model_meshes.h"
#include "src/scene/scene_frame.h"
#include "src/scene/scene_pass.h"
#include "src/stage/effect_update.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/recording_context.h"

namespace {

class UmbrellaTest : public EntityWorldTest {};

TEST_F(UmbrellaTest, TheManagerLivesExactlyAsLongAsItsUmbrellas) {
    geomRigidMesh g1(nullptr, 0, 0, 0), g2(nullptr, 0, 0, 0);
    EXPECT_EQ(GetUmbrellaManager(), nullptr);
    renderUmbrella* a = CreateUmbrellaRenderer(&g1);
    ASSERT_NE(a, nullptr);
    renderUmbrellaMngr* first = GetUmbrellaManager();
    ASSERT_NE(first, nullptr);
    // Registered with the effect update manager, which calls it in draw list 8 once it is set up.
    CActEffectUpdateManager* effects = CActEffectUpdateManager::Get();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->FirstPending(), first);
    EXPECT_EQ(first->m_group, kUmbrellaUpdateGroup);
    // Creation leaves the manager pending; this update files it under its group and in its draw
    // list.
    effects->Update();
    EXPECT_EQ(effects->FirstInGroup(kUmbrellaUpdateGroup), first);
    EXPECT_EQ(effects->DrawListHead(kUmbrellaDrawList)->next_owner(), first);
    renderUmbrella* b = CreateUmbrellaRenderer(&g2);
    EXPECT_EQ(GetUmbrellaManager(), first);
    EXPECT_EQ(first->Ring().count(), 2u);
    delete a;
    EXPECT_EQ(GetUmbrellaManager(), first);
    delete b;
    EXPECT_EQ(GetUmbrellaManager(), nullptr);
    // The manager has to leave the group and the draw list when it goes, or the effect manager
    // would keep a pointer to a deleted object.
    EXPECT_EQ(effects->FirstInGroup(kUmbrellaUpdateGroup), nullptr);
    EXPECT_EQ(effects->DrawListHead(kUmbrellaDrawList)->next_owner(), nullptr);
    // The address is not compared with the first manager's, because the allocator may hand out the
    // same memory again.
    renderUmbrella* c = CreateUmbrellaRenderer(&g1);
    EXPECT_NE(GetUmbrellaManager(), nullptr);
    delete c;
    EXPECT_EQ(GetUmbrellaManager(), nullptr);
}

TEST_F(UmbrellaTest, OnlyUmbrellasInPass18AreDrawn) {
    geomRigidMesh g1(nullptr, 0, 0, 0), g2(nullptr, 0, 0, 0);
    renderUmbrella* a = CreateUmbrellaRenderer(&g1);
    renderUmbrella* b = CreateUmbrellaRenderer(&g2);
    a->Setup(registryAction, &g1, kRenderPassMask, 1);  // registered outside pass 18
    b->Setup(registryAction, &g2, kRenderPassMask, 1);
    GetUmbrellaManager()->RunPass(18);
    EXPECT_EQ(GetUmbrellaManager()->m_lastDrawn, 0u);
    // Register gives b the umbrella mask while a keeps the general one, so the drawn count goes
    // from 0 to 1 and not to 2.
    b->Register();
    EXPECT_EQ(b->GetPassMask(), kUmbrellaPassMask);
    GetUmbrellaManager()->RunPass(18);
    EXPECT_EQ(GetUmbrellaManager()->m_lastDrawn, 1u);
    EXPECT_EQ(DrawUmbrellasMask(), 1u);
    delete a;
    delete b;
}

TEST_F(UmbrellaTest, DisabledRenderersDrawNothingButStayRegistered) {
    // Overrides the body and leaves Draw alone, so the count shows whether Draw let the call
    // through. Of the two Draw calls below, the one with m_enabled at 0 must not reach the body.
    struct Counting : render {
        using render::render;
        void DrawBody() override { ++draws; }
        int draws = 0;
    };
    geometry g;
    Counting r(&g);
    r.Register();
    r.Draw();
    r.m_enabled = 0;
    r.Draw();
    EXPECT_EQ(r.draws, 1);
    EXPECT_EQ(r.GetPassMask(), kRenderPassMask);
}

TEST_F(UmbrellaTest, OpaqueThenTranslucentPassesDrawEveryUmbrellaInItsState) {
    geomRigidMesh g1(nullptr, 0, 0, 0), g2(nullptr, 0, 0, 0);
    renderUmbrella* a = CreateUmbrellaRenderer(&g1);
    renderUmbrella* b = CreateUmbrellaRenderer(&g2);
    a->Register();
    b->Register();
    // Some passes draw into target 3, so a different target is selected first to show that the run
    // puts the caller's target back.
    CRenderTarget::Select(40);
    // The counter is a running total, so the test takes the difference: two umbrellas with seven
    // draws each must add 14.
    const uint32_t before = RigidModelDrawCount();
    GetUmbrellaManager()->RunPass(0);
    // Passes 4 and 5 into target 3, then 10, then 12 in four blend groups, for each umbrella.
    EXPECT_EQ(RigidModelDrawCount() - before, 2u * (2 + 1 + 4));
    EXPECT_EQ(CRenderTarget::GetCurrent(), 40);
    EXPECT_EQ(vqd::gs_thread_draw_record().render_state, 7);
    EXPECT_EQ(vqd::gs_thread_draw_record().blend_state, 1);

    // The thread's record outlives the test, so the state the passes left is replaced before
    // another test reads it.
    vqd::gs_set_render_state(0, 0);
    delete a;
    delete b;
}

TEST_F(UmbrellaTest, TheMaskPassDrawsEveryMeshOfEachUmbrellaInPass18) {
    // One node, one mesh drawn by that node.
    vqd::cgs_model model{};
    vqd::cgs_model_node node{};
    vqd::cgs_model_mesh mesh{};
    node.parent = vqd::kNodeNone;
    node.vectors[1][3] = 1;
    model.nodes = &node;
    model.node_count = 1;
    model.meshes = &mesh;
    model.mesh_count = 1;
    // An arbitrary count that is found again in last_index_count, which shows that the draw came
    // from this mesh.
    mesh.index_count = 6;
    geomRigidMesh g1(&model, 0, 0, 0), g2(&model, 0, 0, 0), g3(&model, 0, 0, 0);
    renderUmbrella* a = CreateUmbrellaRenderer(&g1);
    renderUmbrella* b = CreateUmbrellaRenderer(&g2);
    renderUmbrella* c = CreateUmbrellaRenderer(&g3);
    a->Register();
    b->Register();
    c->Setup(registryAction, &g3, kRenderPassMask, 1);  // outside pass 18
    vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
    r = {};
    zelk_test::recording_context rc;
    // Starts from a mode other than the expected 1, so that the check after the call proves the
    // mask pass set it.
    vqd::gs_set_depth_mode(0);
    EXPECT_EQ(DrawUmbrellasMask(), 2u);
    // The pass state: the context's depth comparison without writes and the opaque white mask colour.
    EXPECT_EQ(vqd::gs_get_depth_mode(), 1u);
    EXPECT_EQ(rc.context()->colour.color_rgb_key, 0xFFFFFFu);
    EXPECT_EQ(rc.context()->colour.color[3], 1.0f);
    // Each model has one node and one mesh, so two drawn umbrellas give two matrix calculations
    // and two draws. A result of 3 would mean that the umbrella outside pass 18 was drawn as well.
    EXPECT_EQ(r.node_matrix_calcs, 2u);
    EXPECT_EQ(r.draws, 2u);
    EXPECT_EQ(r.last_index_count, 6u);
    r = {};
    delete a;
    delete b;
    delete c;
}

TEST_F(UmbrellaTest, TheSceneDrawsTheMaskAfterTheGlarePassWhileUmbrellasExist) {
    vqd::cgs_model model{};
    vqd::cgs_model_node node{};
    vqd::cgs_model_mesh mesh{};
    node.parent = vqd::kNodeNone;
    node.vectors[1][3] = 1;
    model.nodes = &node;
    model.node_count = 1;
    model.meshes = &mesh;
    model.mesh_count = 1;
    mesh.index_count = 6;
    EXPECT_EQ(g_UmbrellaGlareEndStep, nullptr);
    geomRigidMesh g1(&model, 0, 0, 0), g2(&model, 0, 0, 0);
    renderUmbrella* a = CreateUmbrellaRenderer(&g1);
    renderUmbrella* b = CreateUmbrellaRenderer(&g2);
    a->Register();
    b->Register();
    ASSERT_NE(g_UmbrellaGlareEndStep, nullptr);
    vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
    r = {};
    zelk_test::recording_context rc;
    // Called directly, as a plain function pointer without arguments; it has to find the umbrellas
    // through the shared manager.
    g_UmbrellaGlareEndStep();
    EXPECT_EQ(r.draws, 2u);
    r = {};
    delete a;
    EXPECT_NE(g_UmbrellaGlareEndStep, nullptr);  // one umbrella left
    delete b;
    // The last umbrella took the manager and the step with it.
    EXPECT_EQ(g_UmbrellaGlareEndStep, nullptr);
    // A step some other owner installed is not the manager's to clear.
    renderUmbrella* c = CreateUmbrellaRenderer(&g1);
    void (*other)() = [] {};
    // Replaces the step that creating the umbrella installed, so the manager finds a foreign
    // pointer when it goes.
    g_UmbrellaGlareEndStep = other;
    delete c;
    EXPECT_EQ(g_UmbrellaGlareEndStep, other);
    // Nobody else clears the foreign step, and this test expects a null pointer when it starts.
    g_UmbrellaGlareEndStep = nullptr;
}

}  // namespace
