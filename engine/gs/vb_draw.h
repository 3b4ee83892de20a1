// Draws from GPU vertex buffers on the recording side: each binds the buffer (and index buffer) into the
// calling thread's render context and records one draw packet with the state changed since the last
// one; contiguous indexed triangle-list draws of the same buffers fold into the packet before them.
// Dynamic vertex buffers are refilled through frame memory and copied into the buffer when the upload
// packet executes.
#pragma once

#include <cstdint>

#include "engine/gs/draw_packets.h"

namespace plat::gpu {
class context;
}

namespace vqd {

struct cgs_vertex_buffer;
struct cgs_index_buffer;
struct cgs_gpu_buffer;

struct cpacket_draw_vb {
    cpacket_base base;
    uint32_t vertex_count;
    uint32_t start_vertex;
};
static_assert(sizeof(cpacket_draw_vb) == 232);

struct cpacket_draw_indexed_vb {
    cpacket_base base;
    uint32_t index_count;
    uint32_t start_index;
    int32_t base_vertex;
    uint32_t reserved;
};
static_assert(sizeof(cpacket_draw_indexed_vb) == 240);

// Copies frame memory into a vertex buffer: the whole buffer, or with range_bytes != 0 only the bytes
// [range_first, range_first + range_bytes) of it (a partial update must not expose the stale rest of
// the block it was written into).
struct cpacket_cmd_vb_update {
    cpacket header;
    cgs_vertex_buffer* vertex_buffer;
    uint32_t data_offset;
    uint32_t reserved;
    uint32_t range_first;
    uint32_t range_bytes;
};
static_assert(sizeof(cpacket_cmd_vb_update) == 48);

constexpr uint32_t kGsVertexBufferCreationFlags = 0x120;

// A vertex buffer of count vertices of the format; null on failure.
cgs_vertex_buffer* gs_create_vertex_buffer(uint64_t format, uint32_t count);
// Queues the buffer for release after the frame has executed. 0.
int32_t gs_release_vertex_buffer(cgs_vertex_buffer* buffer);

// Non-indexed draws: (buffer, vertex count or 0 for the buffer's, start vertex).
void gs_draw_vb(uint32_t kind, cgs_vertex_buffer* vb, uint32_t count, uint32_t start);
void gs_draw_vb_lines(cgs_vertex_buffer* vb, uint32_t count, uint32_t start);
void gs_draw_vb_line_strip(cgs_vertex_buffer* vb, uint32_t count, uint32_t start);
void gs_draw_vb_triangles(cgs_vertex_buffer* vb, uint32_t count, uint32_t start);
void gs_draw_vb_triangle_strip(cgs_vertex_buffer* vb, uint32_t count, uint32_t start);
void gs_draw_vb_triangle_fan(cgs_vertex_buffer* vb, uint32_t count, uint32_t start);
void gs_draw_vb_quads(cgs_vertex_buffer* vb, uint32_t count, uint32_t start);

// Indexed draws that never merge: (vertex buffer, index buffer or null for the vertex buffer's default,
// index count or 0 for the index buffer's, start index, base vertex).
void gs_draw_indexed_vb_kind(uint32_t kind, cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t count,
                             uint32_t start, int32_t base_vertex);
void gs_draw_indexed_vb_lines(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t count, uint32_t start,
                              int32_t base_vertex);
void gs_draw_indexed_vb_line_strip(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t count, uint32_t start,
                                   int32_t base_vertex);
void gs_draw_indexed_vb_triangles(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t count, uint32_t start,
                                  int32_t base_vertex);
void gs_draw_indexed_vb_triangle_strip(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t count,
                                       uint32_t start, int32_t base_vertex);
void gs_draw_indexed_vb_triangle_fan(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t count, uint32_t start,
                                     int32_t base_vertex);
// Through the vertex buffer's default index buffer; the second argument is not read.
void gs_draw_indexed_vb_triangles_default(cgs_vertex_buffer* vb, uint32_t unused, uint32_t count, uint32_t start,
                                          int32_t base_vertex);
void gs_draw_indexed_vb_triangle_strip_default(cgs_vertex_buffer* vb, uint32_t unused, uint32_t count,
                                               uint32_t start, int32_t base_vertex);

// The draw of a model section through the vertex buffer's default index buffer, always a triangle list
// (the strip flag and the section word are not read): 1 when it was folded into the previous packet,
// else 0.
int32_t gs_draw_indexed_vb(cgs_vertex_buffer* vb, int32_t strip, uint32_t count, uint32_t start,
                           int32_t base_vertex, uint32_t section_word);

// Refills: begin reserves the buffer's size in frame memory (null when there is no room or the buffer
// already has a pending block on this thread), end records the upload of that block (nothing without a
// begin). gs_vb_update copies count vertices (0: all) from data, converting from data_format when it is
// not 0 and differs from the buffer's, to vertex `first`; E_FAIL when no block was obtained or the range
// does not fit the buffer. Only the written range is uploaded.
void* gs_vb_update_begin(cgs_vertex_buffer* vb);
void gs_vb_update_end(cgs_vertex_buffer* vb);
int32_t gs_vb_update(cgs_vertex_buffer* vb, const void* data, uint64_t data_format, uint32_t count, uint32_t first);


int32_t gs_execute_draw_vb(cgs_device_context* dc, cpacket* packet);
int32_t gs_execute_draw_indexed_vb(cgs_device_context* dc, cpacket* packet);
int32_t gs_execute_vb_update(cgs_device_context* dc, cpacket* packet);

}  // namespace vqd
