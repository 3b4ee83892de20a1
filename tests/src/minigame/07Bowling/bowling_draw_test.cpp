#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/minigame/07Bowling/bowling_object.h"
#include "tests/src/minigame/07Bowling/bowling_stage_scene.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using namespace mng_bowling;

// Parts 0-3 with the attributes 0x1, 0x10, 0x20 and 0x100.
std::unique_ptr<parts_test::PartsTestMesh> AlleyMesh() {
    return parts_test::PartsTestMesh::WithMaterials({0x1, 0x10, 0x20, 0x100});
}

uint32_t PassMasks(Entity& e) {
    uint32_t masks = 0;
    for (otl::ilist_node<render>* n = e.Renderers().first(); n != nullptr; n = n->next)
        masks |= n->element->GetPassMask();
    return masks;
}

TEST(BowlingDraw, WithoutStageDataABodyHasNoGeometryAndDrawsNothing) {
    ASSERT_EQ(GetActionById(7), nullptr);
    CBowlingEntity e(40);
    EXPECT_EQ(e.GetGeometry(), nullptr);
    e.SetGeometryEnabled(1);
    e.SetGeometryShown(1);
    EXPECT_EQ(e.IsGeometryShown(), 0);
    EXPECT_EQ(e.ForwardToFirstModule(), 0);
    EXPECT_EQ(e.Renderers().count(), 0u);
}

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
    CBowlingEntity zero(0);
    EXPECT_EQ(zero.GetGeometry()->modelKind, 2);
}

TEST(BowlingDraw, TheNodesFollowTheMeshAndTheSwitchesGateEachPass) {
    zelk_test::BowlingStageScene scene;
    scene.world.AddMesh(50, AlleyMesh());
    scene.world.AddMesh(51, parts_test::PartsTestMesh::WithMaterials({0x20}));
    CBowlingEntity lit(50);
    CBowlingEntity unlit(51);
    EXPECT_EQ(PassMasks(lit), 1024u | 16u | 2u | 4u);
    EXPECT_EQ(PassMasks(unlit), 2u | 4u);
    CStagePartsBowlingGeometry& g = *lit.GetGeometry();
    EXPECT_EQ(g.enabled, 0);
    EXPECT_EQ(g.IsVisible(0), 0);

    struct Case {
        int32_t enabled, shown;
        const char* opaque;  // the draws of the opaque pass
        const char* depth;   // the draws of the shadow-depth pass
    } cases[] = {
        {0, 0, "", ""},
        {0, 1, "", ""},
        {1, 0, "world:0 material:0 items:0 shadowstate:1 material:1 items:1", ""},
        {1, 1, "world:0 material:0 items:0 shadowstate:1 material:1 items:1",
         "world:0 depth:17 material:0 items:0 material:1 items:1 material:2 items:2 material:3 items:3 "
         "depth:34 material:0 items:0 material:1 items:1 material:2 items:2 material:3 items:3"},
    };
    for (const Case& c : cases) {
        lit.SetGeometryEnabled(c.enabled);
        lit.SetGeometryShown(c.shown);
        EXPECT_EQ(lit.ForwardToFirstModule(), c.enabled);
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
    parts_test::PartsDrawRecorder other;
    g.DrawLit();
    g.DrawOpaqueAlt();
    g.DrawSpecial();
    EXPECT_EQ(other.Text(),
              "world:0 material:0 items:0 material:1 items:1 "
              "world:0 shadowstate:1 material:2 items:2 "
              "world:0 pass:256 material:3 items:3 pass:4096 pass:8704");
}

TEST(BowlingDraw, TheBodysTransformBecomesTheWorldMatrixOnAnIdentityStack) {
    zelk_test::BowlingStageScene scene;
    scene.world.AddMesh(60, AlleyMesh());
    CGeometryObject body(60, 0);
    body.SetPosition({1.0f, 2.0f, 3.0f, 0.0f});
    body.Draw();
    const CStagePartsBowlingGeometry& g = *body.GetGeometry();
    EXPECT_FLOAT_EQ(g.world[12], 1.0f);
    EXPECT_FLOAT_EQ(g.world[13], 2.0f);
    EXPECT_FLOAT_EQ(g.world[14], 3.0f);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    const uint32_t depth = stack->depth;
    body.SetGeometryEnabled(1);
    body.GetGeometry()->DrawLit();
    EXPECT_EQ(stack->depth, depth) << "the draw pops what it pushed";
    body.Deactivate();
    EXPECT_EQ(body.IsGeometryShown(), 0);
    EXPECT_EQ(body.ForwardToFirstModule(), 0);
}

}  // namespace
