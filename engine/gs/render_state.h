// Resets of a render context's cached pipeline state (blend, depth-stencil, samplers) so that the next
// draw sends them again, and the setting of viewports with their scissor rectangles.
#pragma once

#include <cstdint>

namespace vqd {

class cgs_device_context;
struct gs_rect;

constexpr uint64_t kGsBlendWordOpaque = 0x00F0F0F0F0F0F0F0ull;  // mode 0, all channels, form 0
constexpr uint64_t kGsDepthWordDefault = 0x8111811100FFFF13ull;  // test and write, less-or-equal
constexpr uint32_t kGsSamplerCompanionDefault = 7;
constexpr uint32_t kGsMaxViewports = 4;

// Sets count (at most 4) viewports, whole-target ones when rects is null, and their scissors clamped to
// the target and to the clip rectangles; offsets are two floats per viewport.
void gs_state_set_viewports(cgs_device_context* state, const gs_rect* rects, const gs_rect* clips,
                            const float (*offsets)[2], uint32_t count);
void gs_state_reset_blend(cgs_device_context* state);
void gs_state_reset_depth_stencil(cgs_device_context* state);
// Stage 0-5: pixel, vertex, geometry, hull, domain, compute.
void gs_state_reset_samplers(cgs_device_context* state, uint32_t stage);

// Sets the render context's 2-D screen mapping; a width or height of FLT_MAX or more takes the size of
// viewport 0. Minimal for now: keeps the mapping in the wrapper.
void gs_set_screen_mapping(cgs_device_context* context, float width, float height, float x, float y);

}  // namespace vqd
