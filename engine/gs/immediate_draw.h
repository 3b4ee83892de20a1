// Immediate-mode primitive batches: room for n vertices in the calling thread's frame memory, written by
// the caller and recorded as one frame-memory draw of the primitive kind when the batch ends; one
// textured quad drawn at once; and the global batched-primitive list of textured quads, filled during
// the frame and drawn in runs that share texture, pixel shader and blend mode.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_sprite_list;
struct gs_sprite_desc;

constexpr uint32_t kBatchListRecords = 2560;
constexpr uint32_t kBatchListRecordBytes = 112;
constexpr uint32_t kQuadBatchVertices = 768;   // what one quad draw from memory covers
constexpr uint16_t kSys2dVertexShader = 1;     // the built-in 2-D vertex stage ("sys_2d"), registered first

// Stride 0: the stride of the thread's current vertex format, or of its vertex shader's own. Null when
// the calling thread cannot record or frame memory is full.
void* gs_begin_lines(uint32_t count, uint32_t stride);
void* gs_begin_line_strip(uint32_t count, uint32_t stride);
void* gs_begin_triangles(uint32_t count, uint32_t stride);
void* gs_begin_triangle_strip(uint32_t count, uint32_t stride);
void* gs_begin_triangle_fan(uint32_t count, uint32_t stride);
void* gs_begin_quads(uint32_t count, uint32_t stride);
void gs_end_lines();
void gs_end_line_strip();
void gs_end_triangles();
void gs_end_triangle_strip();
void gs_end_triangle_fan();
void gs_end_quads();

// One textured quad at once: the description's first word holds a texture id (0-based); `z` is the depth
// of its four 24-byte vertices.
void gs_draw_quad_immediate(const gs_sprite_desc* sprite, const void* position, float z, uint32_t flags);

// The global batched-primitive list.
bool gs_create_batch_list(uint32_t records);
void gs_destroy_batch_list();
void gs_reset_batch_list();
// Appends a quad: the shader word's bits 16-31 name the pixel shader; the description's texture is a
// 0-based id; `rank` sorts it.
void gs_batch_add_quad(uint32_t shader_word, const gs_sprite_desc* sprite, const void* position, uint16_t rank,
                       uint32_t flags);
void gs_draw_batch_list();
cgs_sprite_list* gs_batch_list();


}  // namespace vqd
