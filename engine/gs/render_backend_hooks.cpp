#include "engine/gs/render_backend_hooks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/post_process.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/system_shaders.h"
#include "engine/gs/user_draw.h"

namespace vqd {

// The constant groups, the system shader table (sharing the stages the graphics context has already
// registered, making the rest), then its post-processing members.
void gs_create_system_shaders() {
    gs_init_constant_groups();
    gs_register_builtin_shader_constants();
    gs_create_system_shader_table();
    gs_create_postfx_shaders();
}
void gs_release_system_shaders() {
    gs_release_system_shader_table();
    gs_release_postfx_shaders();
}

// The start-up drawing state of the main thread's context, set through the setters that own each value so
// that the banks, their dirty bits and the setters' change copies agree.
void gs_set_default_draw_state(render_context* c) {
    if (c == nullptr) return;
    render_context* previous = gs_current_render_context();
    gs_set_current_render_context(c);
    for (float& v : c->colour.color) v = 1.0f;
    const uint32_t colour_block[4] = {0x00010004u, 0x005C5C5Cu, 0xFFFFFFFFu, 0x00404040u};
    gs_set_color_block(colour_block);

    // The key light: white from (1, -1, -1), parameters 0 and 1; its cell holds what was sent.
    SLightParam key{};
    const uint32_t white = 0x00FFFFFFu;
    std::memcpy(key.colour, &white, sizeof key.colour);
    key.radius = 0.0f;
    key.intensity = 1.0f;
    const float n = 1.0f / std::sqrt(3.0f);
    key.position[0] = n;
    key.position[1] = -n;
    key.position[2] = -n;
    gs_set_dir_light(0, &key);
    std::memcpy(c->light.lightCache[0].words, &key, sizeof key);
    for (uint32_t slot = 1; slot < kLightSlotCount; ++slot) {
        gs_clear_light_color(slot);
        c->light.lightCache[slot].words[0] = INT_MAX;
    }

    // Fog off, forced through its setter so the first mode set always writes its registers and bits.
    c->light.fog_mode = -1;
    gs_set_fog_mode(0);
    const uint32_t haze = 0x00A57A5Fu;
    gs_scattering_record scattering{};
    std::memcpy(scattering.colour, &haze, sizeof scattering.colour);
    scattering.intensity = 15.0f;
    scattering.rayleigh = 2.0f;
    scattering.mie = 0.08f;
    scattering.g = 0.5f;
    scattering.scale = 1.0f;
    gs_set_scattering(&scattering);
    gs_fog_record fog{};
    std::memcpy(fog.colour, &haze, sizeof fog.colour);
    fog.near_distance = 50.0f;
    fog.far_distance = 100.0f;
    gs_set_fog(&fog);

    // The shadow constants with no shadow map (pixel slots 9 and 11) and the full pixel slot 10.
    const float shadow_rows[2][4] = {{0.8f, 0.2f, 0.32f, 0.68f}, {0.8f, 0.2f, 0.32f, 0.68f}};
    gs_set_ps_constants(9, shadow_rows, 2, 0);
    gs_set_ps_constants(11, shadow_rows, 1, 0);
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gs_set_ps_constants(10, ones, 1, 0);

    // UV animation: no layer offsets, both waves at 1; both colour-block masks let everything through.
    std::fill(std::begin(c->uv_anim_value), std::end(c->uv_anim_value), 0.0f);
    c->uv_anim_value[6] = c->uv_anim_value[7] = 1.0f;
    c->colour.color_block_mask[0] = c->colour.color_block_mask[1] = ~uint64_t{0};
    const float zero[4] = {};
    gs_set_vs_constants(16, zero, 1, 0);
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

// The display texture over the whole back buffer: the 2-D vertex stage without colour ("sys_2d_no_color",
// stage 6) and the decal pixel stage ("sys_decal", stage 5), linear clamped sampling in slot 0, one
// four-vertex strip of 20-byte vertices (position, texture coordinates).
// Until the display texture exists (the boot logo's frames, drawn before the post-processing targets are
// made) the frame's target 0 is the back buffer itself and already holds the picture: nothing is composed
// over it.
void gs_draw_final_composite(cgs_device_context* dc) {
    if (dc == nullptr || dc->immediate == nullptr || g_render.display_texture == 0) return;
    const cgs_target_binding back{0, 0};
    dc->set_render_targets(&back, 1, nullptr, 0);
    dc->bind_texture(kBindPixel, 0, g_render.display_texture);
    dc->vs_index = kGsCompositeVertexStage;
    dc->stage_program_index = 0;
    dc->vertex_format = nullptr;
    dc->ps_index = kGsCompositePixelStage;
    dc->dirty_draw |= kDcDirtyVertexShader | kDcDirtyPixelShader | kDcDirtyStageProgram | kDcDirtyVertexFormat;
    gs_sampler_set list{};
    list.count = 1;
    list.slot_mask = 1;
    list.words[0] = kGsCompositeSamplerEntry;
    list.rehash();
    dc->override_list[kSamplerPixel] = list;
    dc->dirty_draw |= kDcDirtyPixelOverrides;
    const float w = float(dc->target_size[0]), h = float(dc->target_size[1]);
    const float strip[4][5] = {{0, 0, 0, 0, 0}, {w, 0, 0, 1, 0}, {0, h, 0, 0, 1}, {w, h, 0, 1, 1}};
    auto* v = static_cast<float*>(gs_dc_begin_strip4(dc, sizeof strip[0]));
    if (v == nullptr) return;
    std::memcpy(v, strip, sizeof strip);
    gs_dc_end_strip4(dc);
}

}  // namespace vqd
