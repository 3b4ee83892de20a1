#include <gtest/gtest.h>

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

    const int32_t before = CRenderTarget::Select(5);
    action->Draw();
    EXPECT_EQ(CRenderTarget::GetCurrent(), 5);
    CRenderTarget::Select(before);

    map->Release();
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previous;
}

}  // namespace fx_water_map_draw
}  // namespace
