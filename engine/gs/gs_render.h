// The render backend's per-frame calls made by the game's frame. The frame hand-over, the deferred
// passes, the matrix stack, target binding and the transform state are real (their headers below); the
// rest are minimal for now: they record
// nothing and keep only the values their callers read back.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/gs/draw_context.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"

namespace vqd {

namespace gs_render_detail {
inline int32_t ticks_per_frame = 1;
inline float shader_clock = 0.0f;
}  // namespace gs_render_detail

// Stores n clamped to 1 .. 10 as the engine's ticks per frame; returns the previous value.
inline int32_t gs_set_ticks_per_frame(int32_t n) {
    const int32_t previous = gs_render_detail::ticks_per_frame;
    gs_render_detail::ticks_per_frame = n < 1 ? 1 : (n > 10 ? 10 : n);
    return previous;
}
inline void gs_reset_shader_clock() { gs_render_detail::shader_clock = 0.0f; }
inline void gs_advance_shader_clock(float seconds) {
    gs_render_detail::shader_clock += seconds;
    if (gs_render_detail::shader_clock >= 1048576.0f) gs_render_detail::shader_clock = 0.0f;
}
inline void gs_reset_batch_counter() {}
inline void gs_reset_batch_list() {}
inline void gs_set_blend_mode(int32_t) {}
inline void gs_set_default_matrices() {}
// A 2-D primitive (a 32-byte descriptor, one to four vertices of three floats: 4 with flag 0x80, 2 with 0x40,
// else 1) drawn at once, or queued on a layer of the 2-D pass. Minimal for now: the last queued primitive is
// kept for reading back.
namespace gs_render_detail {
struct queued_2d {
    int32_t layer;
    uint8_t descriptor[32];
    float vertices[12];
    int32_t sort;
    uint32_t flags;
};
inline queued_2d last_queued_2d = {};
inline uint32_t queued_2d_count = 0;
}  // namespace gs_render_detail
inline void gs_draw_2d_now(const void*, const float*, float, uint32_t) {}
inline void gs_queue_2d(int32_t layer, const void* descriptor, const float* vertices, int32_t sort, uint32_t flags) {
    gs_render_detail::queued_2d& q = gs_render_detail::last_queued_2d;
    const uint32_t count = (flags & 0x80) != 0 ? 4 : ((flags & 0x40) != 0 ? 2 : 1);
    q.layer = layer;
    std::memcpy(q.descriptor, descriptor, sizeof q.descriptor);
    std::memcpy(q.vertices, vertices, sizeof(float) * 3 * count);
    q.sort = sort;
    q.flags = flags;
    ++gs_render_detail::queued_2d_count;
}

// An immediate batch of `count` quad vertices of `floats` floats each; the space is valid until
// gs_end_quads.
inline float* gs_begin_quads(int32_t count, int32_t floats) {
    static float scratch[4 * 8];
    return count * floats <= 32 ? scratch : nullptr;
}
inline void gs_end_quads() {}

// An immediate batch of `count` line-list vertices of `size` bytes each (pairs of vertices are the
// lines); null when it does not fit. Minimal for now: the submitted batch is kept for reading back.
namespace gs_render_detail {
inline uint8_t line_bytes[1024];
inline uint32_t line_count = 0;
inline uint32_t line_size = 0;
inline uint32_t line_batches = 0;  // batches submitted
}  // namespace gs_render_detail
inline void* gs_begin_lines(uint32_t count, uint32_t size) {
    if (uint64_t(count) * size > sizeof gs_render_detail::line_bytes) return nullptr;
    gs_render_detail::line_count = count;
    gs_render_detail::line_size = size;
    return gs_render_detail::line_bytes;
}
inline void gs_end_lines() { ++gs_render_detail::line_batches; }

}  // namespace vqd
