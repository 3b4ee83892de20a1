/*
 * Changes the display mode and rebuilds what depends on its size, either at once or through a ring
 * of request codes taken one per game-loop pass. Both routes first wait for the render thread's
 * frame, since the render targets must not be replaced while a frame still uses them.
 * change_display_mode sets the mode, records the resulting size and then has the graphics settings
 * applied, which ends in carry_out_apply_request directly or by way of the ring.
 */
#include "port/display_info_request.h"

#include <algorithm>
#include <atomic>

#include "engine/gs/device_create.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_frame_event.h"
#include "engine/gs/render_globals.h"
#include "engine/system/event.h"
#include "engine/system/handle.h"
#include "platform/os/event.h"
#include "platform/store/store.h"
#include "platform/window/input.h"
#include "port/graphics_settings.h"
#include "src/scene/render_target_table.h"
#include "src/scene/scene_frame.h"

namespace Brix {

display_size_values display_size = {0, 0, 0, 0};
float display_aspect = 0;
void (*window_message_poster)(uint32_t, uint64_t, uint64_t) = nullptr;

void* resolve_engine_handle(uint32_t handle, uint32_t type) { return vqd::handle_lookup(handle, type); }

void wait_for_render_frame() {
    // A null, stale or wrongly typed handle means there is no frame to wait for, so the function
    // returns at once instead of blocking without limit.
    if (RenderFrameDoneEvent == vqd::kNullHandle) return;
    if (resolve_engine_handle(RenderFrameDoneEvent, vqd::kHandleTypeEvent) == nullptr) return;
    if (plat::os::Event* e = vqd::event_lookup(RenderFrameDoneEvent)) e->wait(plat::os::kInfinite);
}

void post_quit_message() {
    if (window_message_poster != nullptr) window_message_poster(kWindowQuitMessage, 0, 0);
}

plat::store::Utils* steam_utils_context() { return plat::store::utils(); }

void set_render_switch(int32_t flag) { vqd::gs_set_render_switch(flag != 0); }
RenderTargetTable* render_target_table() { return &g_RenderTargetTable; }

void record_display_size(uint32_t width, uint32_t height) {
    // A mode that was never set (or a minimised window) has no size: like the window handlers, take 1,
    // so that the inverses and the aspect stay finite.
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const float w = float(width), h = float(height);
    display_size = {w, h, 1.0f / w, 1.0f / h};
    display_aspect = w / h;
    // The render backend keeps the same size as its render size.
    vqd::gs_set_render_size(width, height);
}

ring_queue<uint32_t, 15>& display_mode_requests() {
    static ring_queue<uint32_t, 15> ring;
    return ring;
}

void queue_display_mode_request(uint32_t code) { display_mode_requests().push(code); }

int32_t process_display_mode_request() {
    ring_queue<uint32_t, 15>& ring = display_mode_requests();
    if (ring.count == 0) return 0;
    const uint32_t before = ring.count;
    const uint32_t code = ring.pop();
    // A burst is thinned to its last code: with 1, 0, 1 queued, three passes pop them and only the
    // third carries anything out.
    if (before > 1) return 0;
    wait_for_render_frame();
    if (code == kRequestResizeTargets) {
        RenderTargetsResize(&g_RenderTargetTable, 0);
        return 0;
    }
    if (code == kRequestApplySettings) {
        const int32_t r = carry_out_apply_request();
        graphics_settings* s = get_graphics_settings();
        // Applying the settings ends any temporary render scale by setting it back to the applied
        // one.
        s->set_temp_render_scale(s->get_render_scale(false));
        return r;
    }
    return 0;
}

void clear_display_mode_requests() { display_mode_requests().release(); }

int32_t carry_out_apply_request() {
    wait_for_render_frame();
    RenderTargetsResize(&g_RenderTargetTable, 0);
    // A shadow map that does not exist yet is left alone.
    if (CShadowMap::Exists()) CShadowMap::Recreate();
    return 0;
}

int32_t set_display_mode(const display_mode& mode, bool place_at_origin) {
    vqd::gs_context* c = vqd::g_gs_context;
    if (c == nullptr || vqd::gs_device_of(c) == nullptr) return 0;
    return vqd::gs_set_display_mode(&mode, place_at_origin ? 1u : 0u);
}

int32_t change_display_mode(const display_mode& mode, bool place_at_origin, bool defer) {
    wait_for_render_frame();
    std::atomic_ref<uint32_t> flag(get_display_info().mode_update_flag);
    flag.exchange(1);
    // Frees the cursor from any confinement, which was set for the old window area.
    plat::window::clip_cursor(nullptr);
    const int32_t result = set_display_mode(mode, place_at_origin);
    // The size comes from the mode in force, not from the request, so a refused or adjusted mode
    // still leaves a matching size. It must be recorded before apply, whose target resize follows
    // it.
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
