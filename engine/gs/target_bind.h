// Target binding, clears and copies on a device context. Each context carries its target record as
// private data, so that clearing what is bound and setting the bound target's viewport need no
// arguments. Target arguments: null = none, kGsBackBuffer = the swap chain's back buffer.
#pragma once

#include <cstdint>

namespace plat::gpu {
class context;
class render_target_view;
class depth_stencil_view;
class unordered_access_view;
class resource;
class command_list;
}  // namespace plat::gpu

namespace vqd {

class cgs_device_context;
struct cgs_device;
struct cgs_render_target;
struct gs_target_record;
struct gs_rect;

inline cgs_render_target* const kGsBackBuffer = reinterpret_cast<cgs_render_target*>(~uintptr_t(0));

// Private data: the record's address under the key {A84B07F7-3BD0-4C4E-8990-E9D5AF6EFBA2}; null removes it.
void gs_attach_target_record(plat::gpu::context* context, gs_target_record* record);
gs_target_record* gs_target_record_of(plat::gpu::context* context);

// The holder of a deferred device-context object (256 bytes, 64-byte aligned): the deferred context,
// then the command list it finished last.
struct gs_deferred_holder {
    plat::gpu::context* context;
    plat::gpu::command_list* list;
    uint8_t reserved[240];
};
static_assert(sizeof(gs_deferred_holder) == 256);

// Creates a deferred context into the holder's context word; on success attaches the record (when not
// null) as its private data. The creation result.
int32_t gs_create_deferred_context(gs_deferred_holder* holder, gs_target_record* record);
// Releases the holder's command list if any, removes the private data and releases the context; both
// words are cleared.
void gs_destroy_context(gs_deferred_holder* holder);

// Binding: ClearState, bind, record the views, clear colours and size, and set a whole-target viewport
// and scissor. kGsBackBuffer resolves to the device's own back-buffer and depth views, sizes and clear
// colour (nothing while no device has been made).
void gs_set_target(plat::gpu::context* context, const cgs_render_target* colour, const cgs_render_target* depth,
                   plat::gpu::unordered_access_view* uav, uint32_t uav_start, uint32_t uav_count);
void gs_set_targets(plat::gpu::context* context, const cgs_render_target* const* colours, uint32_t count,
                    const cgs_render_target* depth, plat::gpu::unordered_access_view* uav, uint32_t uav_start,
                    uint32_t uav_count);
// Binds a device's swap-chain targets: its back-buffer view (when it has one) and its depth view, with
// its clear colour; the size is the back buffer's, or the depth buffer's without a colour view.
void gs_set_swap_chain_targets(plat::gpu::context* context, const cgs_device* device);

// Clears ("bound" = the views in the context's target record; null colours = the default (0, 0, 0, 0)).
void gs_clear_target(plat::gpu::context* context, const cgs_render_target* colour, const cgs_render_target* depth,
                     const float* rgba, float depth_value, uint8_t stencil);
void gs_clear_targets_colours(plat::gpu::context* context, const cgs_render_target* const* targets, uint32_t count,
                              const cgs_render_target* depth, const float (*colours)[4], float depth_value,
                              uint8_t stencil);
void gs_clear_targets_colour(plat::gpu::context* context, const cgs_render_target* const* targets, uint32_t count,
                             const cgs_render_target* depth, const float* rgba, float depth_value, uint8_t stencil);
void gs_clear_colour(plat::gpu::context* context, const cgs_render_target* target, const float* rgba);
void gs_clear_colours(plat::gpu::context* context, const cgs_render_target* const* targets, uint32_t count,
                      const float (*colours)[4]);
void gs_clear_colours_one(plat::gpu::context* context, const cgs_render_target* const* targets, uint32_t count,
                          const float* rgba);
void gs_clear_to_own_colour(plat::gpu::context* context, const cgs_render_target* target);
void gs_clear_each_to_own_colour(plat::gpu::context* context, const cgs_render_target* const* targets,
                                 uint32_t count);
void gs_clear_bound_colours(plat::gpu::context* context, const float (*colours)[4]);
void gs_clear_bound_colours_one(plat::gpu::context* context, const float* rgba);
// The unordered-access target recorded with the bound targets, to the four values.
void gs_clear_bound_unordered(plat::gpu::context* context, const float* values);
void gs_clear_bound_to_recorded(plat::gpu::context* context);
void gs_clear_bound_colours_depth(plat::gpu::context* context, const float (*colours)[4], float depth_value,
                                  uint8_t stencil);
void gs_clear_bound_colour_depth(plat::gpu::context* context, const float* rgba, float depth_value, uint8_t stencil);
void gs_clear_bound_all(plat::gpu::context* context, float depth_value, uint8_t stencil);
void gs_clear_bound_depth(plat::gpu::context* context, float depth_value);
void gs_clear_bound_depth_stencil(plat::gpu::context* context, float depth_value, uint8_t stencil);
void gs_clear_bound_stencil(plat::gpu::context* context, uint8_t stencil);
void gs_clear_depth(plat::gpu::context* context, const cgs_render_target* target, float depth_value);
void gs_clear_depth_stencil(plat::gpu::context* context, const cgs_render_target* target, float depth_value,
                            uint8_t stencil);
void gs_clear_stencil(plat::gpu::context* context, const cgs_render_target* target, uint8_t stencil);

// Copies. Subresource codes: level in bits 0-7, array index in 8-23, cube face in 24-31.
uint32_t gs_target_subresource(const cgs_render_target* record, uint32_t code);
// The source box of a region copy from a level of the record: false (whole subresource) for depth-stencil
// and multisampled sources. Block-compressed sizes are rounded up to whole blocks.
bool gs_copy_region_box(const cgs_render_target* source, uint32_t level, uint32_t box[6]);
void gs_copy_target(plat::gpu::context* context, const cgs_render_target* destination,
                    const cgs_render_target* source);
void gs_copy_target_region(plat::gpu::context* context, const cgs_render_target* destination,
                           uint32_t destination_code, const cgs_render_target* source, uint32_t source_code);
void gs_copy_target_subresource(plat::gpu::context* context, const cgs_render_target* destination,
                                uint32_t destination_code, const cgs_render_target* source, uint32_t source_code);
void gs_resolve_or_copy_target(plat::gpu::context* context, const cgs_render_target* destination,
                               const cgs_render_target* source);

// Viewports and scissors from the recorded size; origins are two floats each.
void gs_set_viewport_to_target(plat::gpu::context* context, const float* origin);
void gs_set_scissor_rects(plat::gpu::context* context, const gs_rect* rects, uint32_t count);
// The scissor follows the first rectangle unless the caller sets the scissors itself (with_scissor false).
void gs_set_viewports_from_rects(plat::gpu::context* context, const gs_rect* rects, uint32_t count,
                                 const float (*origins)[2], bool with_scissor = true);

}  // namespace vqd
