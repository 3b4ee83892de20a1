/*
 * Puts one point light into a manager made by CreateAction, then checks that a mesh's visibility
 * test picks that light and that its opaque draw afterwards binds it.
 */
#include "src/light_manager/light_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/library_context.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/entity/geom_rigid_mesh.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

// The light manager as the game makes it, through the action manager's table, must be the one that
// meshes look up when they pick and bind their lights.
TEST_F(EntityWorldTest, TheLightManagerBuiltByTheActionManagerIsTheOneMeshesUse) {
    // Created only when the library context has no scratch block yet; the flag makes the end of
    // the test release only a block made here.
    const bool madeScratch = vqd::g_library_context->scratch_block == nullptr && vqd::scratch_block_create(0x100000) == 0;
    vqd::render_context context0;
    vqd::render_context* previous = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(&context0);
    // The cast gives null if the table builds another type for this id, which the next assertion
    // catches.
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(GetLightManager(), lights);
    SLightPointDesc light = {};
    light.light.kind = kLightKindPoint;
    light.light.radius = 30.0f;
    light.light.intensity = 1.0f;
    light.enabled = 1;
    light.mask = kPointLightStage;
    light.id = 9;
    lights->AddBankLight(light);
    // Builds this frame's visible light lists, so it has to run after the light is added and
    // before the mesh picks.
    lights->PostUpdate();

    auto mesh = std::make_unique<geomRigidMesh>(nullptr, 1, 0, 0);
    uint8_t visible = 1;
    float depth = -5.0f;
    mesh->m_externalVisible = &visible;
    mesh->m_externalDepth = &depth;
    vqd::gs_model_draw_record& context = vqd::gs_thread_draw_record();
    // The draw record belongs to the thread and outlives this test, so its lighting value is put
    // back at the end.
    const uint8_t lighting = context.lighting;
    context.lighting = 1;

    ASSERT_EQ(mesh->IsVisible(0), 1);
    EXPECT_EQ(mesh->m_lightSelection, 1u);
    EXPECT_EQ(mesh->m_lightIds[0], 9);
    EXPECT_EQ(mesh->DrawOpaque10(), 1);
    EXPECT_EQ(lights->lastBinding[0].kind, 1);
    EXPECT_EQ(lights->lastBinding[0].idA, 9);
    context.lighting = lighting;
    vqd::gs_set_current_render_context(previous);
    if (madeScratch) vqd::scratch_block_release();
}

}  // namespace
