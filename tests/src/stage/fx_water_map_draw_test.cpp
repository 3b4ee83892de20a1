/*
 * Runs the water maps through their draw action and through direct renders, checking the scene
 * pass, the render target left behind and the textures bound on the way. Asking for a map also
 * brings up the action that draws the maps, which the first test finds by its id. Both tests clean
 * up in the order maps, actions, manager, global pointer.
 */
#include <gtest/gtest.h>

#include "engine/gs/gs_immediate.h"
#include "src/action/action_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/stage/water_map.h"
#include "tests/support/graphics_fixture.h"

namespace {
namespace fx_water_map_draw {

TEST(FxWaterMapDraw, TheMapsDrawInPass18AndLeaveTheTargetAsItWas) {
    zelk_test::ScopedGraphics graphics;
    CActionManager* previous = g_pActionManager;
    auto* manager = new CActionManager();
    g_pActionManager = manager;

    WaterMapRender* map = CreateWaterMapRenderDefault();
    ASSERT_NE(map, nullptr);
    auto* action = dynamic_cast<CActEffectProcedualMap*>(GetActionById(kProcedualMapActionId));
    ASSERT_NE(action, nullptr);
    action->CreateDrawNode();
    CDrawBase* node = action->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), 1u << 18);
    EXPECT_EQ(node->GetVisible(), nullptr);

    // Target 5 is made current so that a draw which fails to put the target back shows up.
    const int32_t before = CRenderTarget::Select(5);
    action->Draw();
    EXPECT_EQ(CRenderTarget::GetCurrent(), 5);
    CRenderTarget::Select(before);

    map->Release();
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previous;
}

// The map renders the noise into target 22, filters it into target 20, stamps live ripples (ripple maps) and
// fills every level of its texture from target 20; its id is handed out from then on.
TEST(FxWaterMapDraw, ARenderFillsEveryLevelFromTheFilteredNoiseAndHandsOutTheMap) {
    zelk_test::ScopedGraphics graphics;
    CActionManager* previous = g_pActionManager;
    auto* manager = new CActionManager();
    g_pActionManager = manager;

    WaterMapParams params;
    InitWaterMapParams(&params);
    params.seed = 7;
    params.levels = 3;
    WaterMapRender* plain = GetWaterMap(params);
    ASSERT_NE(plain, nullptr);
    // The second request differs in its ripple capacity alone, and the cast below relies on that
    // giving a ripple map.
    params.rippleCapacity = 8;
    auto* ripples = static_cast<WaterRippleMapRender*>(GetWaterMap(params));
    ASSERT_NE(ripples, nullptr);
    ripples->SetRippleRate(60.0f);
    // A rate of 60 over 1/60 gives one ripple, so the ring isn't empty when the map is rendered.
    ripples->Update(1.0f / 60.0f);
    ASSERT_GT(ripples->Ring().LiveCount(), 0u);
    // The id stays at -1 until the first render, even though the map object already exists.
    EXPECT_EQ(plain->GetMapId(), -1);

    // Cleared right before the render, so that entries 0 to 2 belong to it.
    vqd::gs_reset_texture_log();
    plain->Render();
    EXPECT_EQ(plain->GetMapId(), plain->MapTexture());
    // Noise texture, then target 22's texture for the filter, then target 20's for the levels.
    ASSERT_GE(vqd::gs_immediate_detail::texture_log_count, 3u);
    EXPECT_EQ(vqd::gs_immediate_detail::texture_log[0], uint32_t(plain->NoiseTexture()));
    EXPECT_EQ(vqd::gs_immediate_detail::texture_log[1], uint32_t(CRenderTarget::GetTextureId(22)));
    EXPECT_EQ(vqd::gs_immediate_detail::texture_log[2], uint32_t(CRenderTarget::GetTextureId(20)));
    // Three binds in total although the map has three levels: the levels share a single bind of
    // target 20's texture.
    EXPECT_EQ(vqd::gs_immediate_detail::texture_log_count, 3u);

    ripples->Render();
    EXPECT_EQ(ripples->GetMapId(), ripples->MapTexture());
    EXPECT_EQ(ripples->Rendered(), 1);

    ripples->Release();
    plain->Release();
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previous;
}

}  // namespace fx_water_map_draw
}  // namespace
