// Hands the human draw passes to the human render nodes, which call them through their operation table, and
// the after-image copies to the draw with opacity.
#include "src/human_draw_pass.h"

#include "engine/model/model_instance.h"
#include "src/cloth_obj.h"
#include "src/human_draw.h"
#include "src/mesh.h"

void HumanAfterImageDrawWithOpacity(CHumanDraw* draw, float opacity) {
    // The parts on the whole skeleton draw with the shared palette, which the trail has made this copy's.
    if (draw == nullptr || draw->m_palette == nullptr || draw->m_boneCount == 0) return;
    draw->DrawWithOpacity(opacity);
}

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
    g_HumanAfterImageDraw = &HumanAfterImageDrawWithOpacity;
}
#else
// Without the render nodes there is nothing to hand the passes to.
void HumanDrawPassesInstall() { g_HumanAfterImageDraw = &HumanAfterImageDrawWithOpacity; }
#endif
