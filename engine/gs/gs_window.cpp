#include "engine/gs/gs_window.h"

#include "platform/gpu/control.h"

namespace vqd {

uint64_t gs_window_create(uint32_t style, uint32_t ex_style, int32_t client_width, int32_t client_height) {
    auto* w = new gs_window_record;
    w->style = style;
    w->ex_style = ex_style;
    w->client_width = client_width;
    w->client_height = client_height;
    return reinterpret_cast<uint64_t>(w);
}

void gs_window_destroy(uint64_t window) { delete gs_window_get(window); }

gs_window_record* gs_window_get(uint64_t window) {
    if (window == 0 || window == ~0ull) return nullptr;
    return reinterpret_cast<gs_window_record*>(window);
}

bool gs_window_client_rect(uint64_t window, gs_rect* out) {
    const gs_window_record* w = gs_window_get(window);
    if (w == nullptr) return false;
    *out = {0, 0, w->client_width, w->client_height};
    return true;
}

gs_rect gs_desktop_rect() {
    const plat::gpu::display_profile p = plat::gpu::control().profile();
    if (!p.adapters.empty() && !p.adapters[0].outputs.empty()) {
        const plat::gpu::rect& r = p.adapters[0].outputs[0].desktop;
        return {r.left, r.top, r.right, r.bottom};
    }
    return {0, 0, 1920, 1080};
}

gs_rect gs_window_frame(uint32_t style, bool has_menu) {
    gs_rect f{0, 0, 0, 0};
    if (style & kWsThickFrame) f = {8, 8, 8, 8};
    if (style & kWsCaption) f.top += 23;
    if (has_menu) f.top += 20;
    return f;
}

}  // namespace vqd
