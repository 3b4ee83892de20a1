// The port layer's resize of the render targets: the sizes it reports, and the rebuild of the table.
#include <algorithm>

#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/render_target/render_target.h"
#include "src/scene/render_target_table.h"

void RenderTargetsResize(RenderTargetTable* table, int32_t defer) {
    if (defer != 0) {
        Brix::queue_display_mode_request(Brix::kRequestApplySettings);
        return;
    }
    const float scale = Brix::get_graphics_settings()->get_render_scale_factor(false);
    table->width = uint32_t(std::max(Brix::display_size.width, 800.0f) * scale);
    table->height = uint32_t(std::max(Brix::display_size.height, 600.0f) * scale);
    ++table->resizes;
    if (CRenderTarget::Exists()) CRenderTarget::SetScreenSize(&g_ScreenSizes, 0);
}
