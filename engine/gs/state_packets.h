// State sent as packets of its own (viewport and scissor rectangles, pixel sampler changes, debug
// markers) and the recording-side setters of the depth mode and depth bias, which write the render
// context's keys for the next draw's snapshot.
#pragma once

#include <cstdint>

#include "engine/gs/packet.h"

namespace vqd {

struct render_context;

struct cpacket_cmd_set_viewport {
    cpacket header;
    int32_t rect[4];  // x0, y0, x1, y1
};
static_assert(sizeof(cpacket_cmd_set_viewport) == 40);
using cpacket_cmd_set_scissor = cpacket_cmd_set_viewport;

struct cpacket_cmd_tex_sampler_anisotropy {
    cpacket header;
    uint32_t slot;
    uint32_t anisotropy;  // 0 = off, else 1-16
};
static_assert(sizeof(cpacket_cmd_tex_sampler_anisotropy) == 32);

struct cpacket_cmd_tex_sampler_mask_anisotropy {
    cpacket header;
    uint32_t slot_mask;  // bit s = pixel slot s
    uint32_t anisotropy;
};
static_assert(sizeof(cpacket_cmd_tex_sampler_mask_anisotropy) == 32);

struct cpacket_cmd_tex_sampler_border_color {
    cpacket header;
    uint32_t slot;
    uint32_t color;  // ARGB
};
static_assert(sizeof(cpacket_cmd_tex_sampler_border_color) == 32);

struct cpacket_cmd_tex_sampler_lod_bias {
    cpacket header;
    uint32_t slot;
    float bias;
};
static_assert(sizeof(cpacket_cmd_tex_sampler_lod_bias) == 32);

// The LOD bias of every pixel sampler slot (slot s takes bias[s]): one packet where a pass setting all
// sixteen would otherwise record and replay sixteen.
struct cpacket_cmd_tex_sampler_lod_bias_all {
    cpacket header;
    float bias[16];
};
static_assert(sizeof(cpacket_cmd_tex_sampler_lod_bias_all) == 88);

struct cpacket_brix_force_cmd_tex_sampler_lod_bias {
    cpacket header;
    uint32_t slot;
    float lod;
};
static_assert(sizeof(cpacket_brix_force_cmd_tex_sampler_lod_bias) == 32);

struct cpacket_cmd_dbg_marker_push {
    cpacket header;
    uint64_t name;
};
static_assert(sizeof(cpacket_cmd_dbg_marker_push) == 32);

// The border colours a sampler can take (ARGB), by index.
constexpr uint32_t kBorderColourCount = 12;
extern const uint32_t kBorderColours[kBorderColourCount];
// Depth modes 0-15: the low byte of the depth-stencil key (test bit 0, write bit 1, comparison 2-5).
extern const uint8_t kDepthModeBytes[16];
// Reversed-depth remap of a mode (its own inverse).
uint32_t gs_reversed_depth_mode(uint32_t mode);
// Cull table: row = the cull preset, column = the cull mode; values 3 back, 2 front, 1 none.
extern const uint32_t kCullTable[2][4];

// Recording side (the calling thread's context).
void gs_record_viewport(const void* ignored, const int32_t* rect);
void gs_record_scissor(const void* ignored, const int32_t* rect);
void gs_set_sampler_anisotropy(uint32_t slot, uint32_t anisotropy);
void gs_set_sampler_mask_anisotropy(uint32_t slot_mask, uint32_t anisotropy);
void gs_set_sampler_border_color(uint32_t slot, uint32_t argb);
float gs_set_sampler_lod_bias(uint32_t slot, float bias);
// Sets all sixteen slots' biases at once; replayed as gs_set_sampler_lod_bias for slots 0-15 in turn.
void gs_set_sampler_lod_bias_all(const float bias[16]);
float gs_force_sampler_lod_bias(uint32_t slot, float lod);
void gs_debug_marker_push(const char* name);
void gs_debug_marker_pop();
void gs_set_depth_mode(uint32_t mode);
uint32_t gs_get_depth_mode();
// bias in units of the whole depth range; returns the upper 16 bits of the slope's bits.
uint32_t gs_set_depth_bias(float bias, float slope);
// The quantised 24-bit depth bias of a value already scaled to depth units (what gs_set_depth_bias stores).
int32_t gs_quantise_depth_bias(int32_t c);
// The context's raster key takes the cull-table entry of column 0 of its preset row, its first extra
// word 0; the raster dirty bit follows whether the key now differs from its sent copy.
void gs_reload_cull_mode(render_context* context);
// After a depth copy or a restore: no shaders, blend mode 0, depth mode 0, draw-parameter word 2 zero,
// the cull reload, and the full state sent with the next draw.
void gs_reset_drawing_state(render_context* context);

// Execute operations.
int32_t gs_execute_set_viewport(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_set_scissor(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_sampler_anisotropy(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_sampler_mask_anisotropy(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_sampler_border_color(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_sampler_lod_bias(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_sampler_lod_bias_all(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_sampler_force_lod(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_marker_push(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_marker_pop(cgs_device_context* context, cpacket* packet);

}  // namespace vqd
