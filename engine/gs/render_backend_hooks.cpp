#include "engine/gs/render_backend_hooks.h"

#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"

namespace vqd {

// Minimal for now: no system shader set exists yet; the tables stay zero.
void gs_system_shaders_create() {}
void gs_system_shaders_release() {}

// Minimal for now: the colour is set; the light, fog and constant defaults come with their setters.
void gs_set_default_draw_state(render_context* c) {
    if (c == nullptr) return;
    for (float& v : c->colour.colour) v = 1.0f;
}

// Minimal for now: there are no post-processing working sets or display targets to release.
void gs_post_process_release() {}
void gs_display_targets_release() {}

// Minimal for now: the execution slots keep the graphics context's default override record.
void gs_apply_sampler_overrides(cgs_device_context*, uint32_t execution_slot) {
    if (execution_slot < kExecutionSlotCount && g_gs_context != nullptr)
        g_render.sampler_overrides[execution_slot] = g_gs_context->sampler_sets[0];
}

// Minimal for now: without the display texture and its shaders nothing is composed; the present shows
// the back buffer as the frame left it.
void gs_draw_final_composite(cgs_device_context*) {}

// Minimal for now: the debug text keeps its own buffer in the graphics context and draws it at frame end.
void gs_debug_text_hand_over() {}

}  // namespace vqd
