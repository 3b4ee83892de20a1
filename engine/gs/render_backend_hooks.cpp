#include "engine/gs/render_backend_hooks.h"

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/post_process.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/system_shaders.h"

namespace vqd {

// The constant groups, then the post-processing members of the system shader set (the 2-D, debug and
// utility stages are registered with the graphics context).
void gs_system_shaders_create() {
    gs_init_constant_groups();
    gs_register_builtin_shader_constants();
    gs_create_postfx_shaders();
}
void gs_system_shaders_release() { gs_release_postfx_shaders(); }

// Minimal for now: the colour is set, and fog starts off (forced through its setter, so the first mode
// set always writes its registers and draw-parameter bits).
void gs_set_default_draw_state(render_context* c) {
    if (c == nullptr) return;
    for (float& v : c->colour.colour) v = 1.0f;
    render_context* previous = gs_current_render_context();
    gs_set_current_render_context(c);
    c->light.fog_mode = -1;
    gs_set_fog_mode(0);
    gs_set_current_render_context(previous);
}

// The display and anti-aliasing targets go with the working sets, before the shutdown empties the release
// queue for the last time (what is released after that would never be destroyed).
void gs_post_process_release() { gs_release_postfx_targets(); }
void gs_display_targets_release() { gs_release_postfx_targets(); }

// The default pixel override list: one entry per slot, each with the default texture sampler word
// (trilinear, wrap), so that the sampler words draws carry take effect slot by slot.
void gs_apply_sampler_overrides(cgs_device_context* dc, uint32_t execution_slot) {
    if (g_gs_context == nullptr) return;
    const gs_sampler_set& defaults = g_gs_context->sampler_sets[kGsDefaultOverrideSet];
    if (execution_slot < kExecutionSlotCount) {
        g_render.sampler_overrides[execution_slot] = defaults;
        g_render.override_stale[execution_slot] = 0;
    }
    if (dc != nullptr) {
        dc->override_list[kSamplerPixel] = defaults;
        dc->dirty_draw |= kDcDirtyPixelOverrides;
    }
}

// Minimal for now: without the display texture and its shaders nothing is composed; the present shows
// the back buffer as the frame left it.
void gs_draw_final_composite(cgs_device_context*) {}

}  // namespace vqd
