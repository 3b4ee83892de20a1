#include "port/display_info_request.h"

#include <algorithm>
#include <atomic>

#include "engine/gs/device_create.h"
#include "engine/gs/gs_context.h"
#include "port/graphics_settings.h"

namespace Brix {

display_size_values display_size = {0, 0, 0, 0};
float display_aspect = 0;
void (*render_frame_done_wait)() = nullptr;
void (*render_targets_resize)(uint32_t, uint32_t) = nullptr;
void (*shadow_maps_recreate)() = nullptr;

namespace {

void wait_for_render_frame() {
    if (render_frame_done_wait != nullptr) render_frame_done_wait();
}

// The display size, at least 800 x 600, times the applied render scale.
void resize_render_targets() {
    if (render_targets_resize == nullptr) return;
    const float scale = get_graphics_settings()->get_render_scale_factor(false);
    const float w = std::max(display_size.width, 800.0f), h = std::max(display_size.height, 600.0f);
    render_targets_resize(uint32_t(w * scale), uint32_t(h * scale));
}

}  // namespace

void record_display_size(uint32_t width, uint32_t height) {
    const float w = float(width), h = float(height);
    display_size = {w, h, 1.0f / w, 1.0f / h};
    display_aspect = w / h;
}

ring_queue<uint32_t>& display_mode_requests() {
    static ring_queue<uint32_t> ring;
    return ring;
}

void queue_display_mode_request(uint32_t code) { display_mode_requests().push(code); }

int32_t process_display_mode_request() {
    ring_queue<uint32_t>& ring = display_mode_requests();
    if (ring.count == 0) return 0;
    const uint32_t before = ring.count;
    const uint32_t code = ring.pop();
    if (before > 1) return 0;
    wait_for_render_frame();
    if (code == kRequestResizeTargets) {
        resize_render_targets();
        return 0;
    }
    if (code == kRequestApplySettings) {
        const int32_t r = carry_out_apply_request();
        graphics_settings* s = get_graphics_settings();
        s->set_temp_render_scale(s->get_render_scale(false));
        return r;
    }
    return 0;
}

void clear_display_mode_requests() { display_mode_requests().release(); }

int32_t carry_out_apply_request() {
    wait_for_render_frame();
    resize_render_targets();
    if (shadow_maps_recreate != nullptr) shadow_maps_recreate();
    return 0;
}

int32_t set_display_mode(const display_mode& mode, bool place_at_origin) {
    vqd::gs_context* c = vqd::g_gs_context;
    if (c == nullptr || vqd::gs_device_of(c) == nullptr) return 0;
    const int32_t r = vqd::gs_device_apply_display_mode(vqd::gs_device_of(c), &mode, place_at_origin);
    vqd::gs_record_back_buffer_size(c);
    return r;
}

int32_t change_display_mode(const display_mode& mode, bool place_at_origin, bool defer) {
    wait_for_render_frame();
    std::atomic_ref<uint32_t> flag(get_display_info().mode_update_flag);
    flag.exchange(1);
    const int32_t result = set_display_mode(mode, place_at_origin);
    const display_mode& now = get_display_info().current_mode();
    record_display_size(now.width, now.height);
    get_graphics_settings()->apply(defer);
    flag.exchange(0);
    return result;
}

bool is_fullscreen_state() {
    if (get_display_info().current_mode().kind == kFullScreen) return true;
    vqd::gs_context* c = vqd::g_gs_context;
    return c != nullptr && vqd::gs_device_of(c) != nullptr && vqd::gs_device_is_fullscreen(vqd::gs_device_of(c));
}

}  // namespace Brix
