// Draw packets and the draw-state snapshot. Every draw packet carries, after its header, the part of the
// recording thread's drawing state that changed since the same render context recorded its previous
// draw (cpacket_base); the executing thread folds it into its state cache (gs_apply_packet_state) before
// the draw call. The draws here copy their vertices (and indices) into frame memory, or draw instances
// from the context's bound vertex buffers; the depth copy for sampling sits beside them.
#pragma once

#include <cstdint>

#include "engine/gs/packet.h"

namespace vqd {

struct render_context;
struct cgs_gpu_texture;

// The draw-state snapshot: which fields are present is state_mask (bit n = dirty bit n of the context;
// bits 32 + g vertex constant group g, 40 + g pixel constant group g).
// Per-draw flags of a draw packet: the render state's glow bit (raised for one draw) and its additive state.
constexpr uint8_t kDrawFlagGlow = 0x1;
constexpr uint8_t kDrawFlagAdditive = 0x2;

struct cpacket_base {
    cpacket header;
    uint64_t raster_key;         // bit 0
    uint64_t blend_key;          // bit 1
    uint64_t depth_stencil_key;  // bit 2
    uint16_t vs_index;           // bit 4
    uint16_t ps_index;           // bit 5
    uint8_t stencil_ref;         // bit 3
    uint8_t primitive_kind;      // 1-5 device topologies, 128 fan, 129 quads
    uint8_t vertex_stride;
    uint8_t draw_flags;          // kDrawFlag bits the draw was recorded with
    uint64_t vertex_format;       // bits 4 or 6: a vertex format object (0 = the vertex shader's own)
    uint16_t ps_sampler_words[16];  // bits 12-27
    uint16_t ps_textures[16];       // bits 12-27: texture handle (id + 1)
    uint16_t vs_textures[4];        // bits 28-31
    uint32_t vs_bank_offsets[7];    // bits 33-39: frame-memory offsets of vertex groups 1-7
    uint32_t ps_bank_offsets[5];    // bits 41-45: pixel groups 1-5
    uint32_t draw_params_offset;    // bit 10
    uint32_t index_buffer_offset;   // bit 9
    uint64_t vertex_buffer0;        // bit 7
    uint64_t vertex_buffer1;        // bit 8
    uint32_t vertex_buffer0_offset;
    uint32_t vertex_buffer1_offset;
    uint64_t index_buffer;  // bit 9
};
static_assert(sizeof(cpacket_base) == 224);

struct cpacket_draw_up {
    cpacket_base base;
    uint32_t vertex_offset;
    uint32_t vertex_count;
};
static_assert(sizeof(cpacket_draw_up) == 232);

struct cpacket_draw_indexed_up {
    cpacket_base base;
    uint32_t vertex_offset;
    uint32_t vertex_count;
    uint32_t index_offset;
    uint32_t index_count;  // 16-bit indices
};
static_assert(sizeof(cpacket_draw_indexed_up) == 240);

struct cpacket_draw_instanced {
    cpacket_base base;
    uint32_t vertex_count;  // per instance
    uint32_t instance_count;
};
static_assert(sizeof(cpacket_draw_instanced) == 232);

struct cpacket_cmd_resolve_depth {
    cpacket header;
    int32_t depth_texture;  // texture id (handle - 1)
    uint32_t flags;
};
static_assert(sizeof(cpacket_cmd_resolve_depth) == 32);

// Bytes of frame memory behind a per-draw parameter block: the execution side uploads 16 rows of it.
constexpr uint32_t kDrawParamsBlockBytes = 256;
// Primitive kinds beyond the device topologies.
constexpr uint32_t kPrimitiveFan = 128;
constexpr uint32_t kPrimitiveQuads = 129;

// Fills the snapshot of a new draw packet from the context: `excluded` are dirty bits the draw does not
// carry; with `write_buffers`, dirty vertex buffers (bits 7, 8) and the index buffer (bit 9) are written
// with their offsets.
void gs_fill_packet_state(render_context* context, cpacket_base* packet, uint32_t excluded, bool write_buffers);
// Copies one constant group into frame memory; its offset, or ~0u when frame memory is full.
uint32_t gs_copy_vs_bank(render_context* context, uint32_t group);
uint32_t gs_copy_ps_bank(render_context* context, uint32_t group);

// Frame-memory draws. Stride 0: the vertex format's stride, else the vertex shader's.
void gs_draw_up(uint32_t kind, const void* vertices, uint32_t count, uint32_t stride);
void gs_draw_lines_up(const void* vertices, uint32_t count, uint32_t stride);
void gs_draw_line_strip_up(const void* vertices, uint32_t count, uint32_t stride);
void gs_draw_triangles_up(const void* vertices, uint32_t count, uint32_t stride);
void gs_draw_strip_up(const void* vertices, uint32_t count, uint32_t stride);
void gs_draw_fan_up(const void* vertices, uint32_t count, uint32_t stride);
void gs_draw_quads_up(const void* vertices, uint32_t count, uint32_t stride);
void gs_draw_indexed_up(uint32_t kind, const void* vertices, uint32_t vertex_count, const uint16_t* indices,
                        uint32_t index_count, uint32_t stride);
void gs_draw_indexed_lines_up(const void* vertices, uint32_t vertex_count, const uint16_t* indices,
                              uint32_t index_count, uint32_t stride);
void gs_draw_indexed_line_strip_up(const void* vertices, uint32_t vertex_count, const uint16_t* indices,
                                   uint32_t index_count, uint32_t stride);
void gs_draw_indexed_triangles_up(const void* vertices, uint32_t vertex_count, const uint16_t* indices,
                                  uint32_t index_count, uint32_t stride);
void gs_draw_indexed_strip_up(const void* vertices, uint32_t vertex_count, const uint16_t* indices,
                              uint32_t index_count, uint32_t stride);
void gs_draw_indexed_fan_up(const void* vertices, uint32_t vertex_count, const uint16_t* indices,
                            uint32_t index_count, uint32_t stride);
// The two halves used by immediate-mode batches: room for count vertices (null when frame memory is
// full), then the packet for them.
void* gs_draw_up_begin(uint32_t count, uint32_t stride);
void gs_draw_up_end(uint32_t kind);
// Instances from the context's bound vertex buffers.
void gs_draw_instanced(uint32_t kind, uint32_t vertex_count, uint32_t instance_count);
// Records the copy of the bound depth buffer into a depth texture (id) and resets the drawing state.
void gs_resolve_depth(int32_t depth_texture, uint32_t flags);

// Execute operations (rows of the packet table).
int32_t gs_execute_draw_up(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_draw_indexed_up(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_draw_instanced(cgs_device_context* context, cpacket* packet);
int32_t gs_execute_resolve_depth(cgs_device_context* context, cpacket* packet);

// Folds a packet's snapshot into the executing thread's state cache (the execution slot picks the
// per-thread records of the render globals); issues no draw. False when an offset of the packet lies
// outside frame memory (nothing further is applied).
bool gs_apply_packet_state(cgs_device_context* context, const cpacket_base* packet);
// One constant group uploaded and bound at once (pixel groups use slot key 16 + g).
bool gs_apply_vs_constant_block(cgs_device_context* context, uint32_t group, uint32_t offset);
bool gs_apply_ps_constant_block(cgs_device_context* context, uint32_t group, uint32_t offset);

}  // namespace vqd
