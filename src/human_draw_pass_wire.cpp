// Hands the human draw passes to the human render nodes, which call them through their operation table.
#include "src/human_draw_pass.h"

#if __has_include("src/human_render.h")
#include "src/human_render.h"

void HumanDrawPassesInstall() {
    g_HumanDrawPasses.drawOpaque = &HumanPassDrawOpaque;
    g_HumanDrawPasses.drawSort = &HumanPassDrawSort;
    g_HumanDrawPasses.drawOpaqueLuminanceMap = &HumanPassDrawOpaqueLuminanceMap;
    g_HumanDrawPasses.drawSortLuminanceMap = &HumanPassDrawSortLuminanceMap;
    g_HumanDrawPasses.drawShadowMap = &HumanPassDrawShadowMap;
    g_HumanDrawPasses.setUpOverlap = &HumanPassSetUpOverlap;
    g_HumanDrawPasses.enterShadowGeometry = &HumanPassEnterShadowGeometry;
}
#else
// Without the render nodes there is nothing to hand the passes to.
void HumanDrawPassesInstall() {}
#endif
