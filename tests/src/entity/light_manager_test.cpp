#include "src/scene/light_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/gs/gs_model_draw.h"
#include "src/action/action_manager.h"
#include "src/entity/geom_rigid_mesh.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

// The light manager as the game makes it, through the action manager's table, must be the one that
// meshes look up when they pick and bind their lights.
TEST_F(EntityWorldTest, TheLightManagerBuiltByTheActionManagerIsTheOneMeshesUse) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(GetLightManager(), lights);
    lights->m_selection = 9;

    auto mesh = std::make_unique<geomRigidMesh>(nullptr, 1, 0, 0);
    uint8_t visible = 1;
    float depth = -5.0f;
    mesh->m_externalVisible = &visible;
    mesh->m_externalDepth = &depth;
    vqd::gs_model_draw_record& context = vqd::gs_thread_draw_record();
    const uint8_t lighting = context.lighting;
    context.lighting = 1;

    ASSERT_EQ(mesh->IsVisible(0), 1);
    EXPECT_EQ(lights->m_finds, 1u);
    EXPECT_EQ(mesh->m_lightSelection, 9u);
    EXPECT_EQ(mesh->DrawOpaque10(), 1);
    EXPECT_EQ(lights->m_stageDirBinds, 1u);
    EXPECT_EQ(lights->m_stageLightBinds, 1u);
    EXPECT_EQ(lights->m_lastBoundSelection, 9u);
    context.lighting = lighting;
}

}  // namespace
