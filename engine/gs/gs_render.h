// The render backend's per-frame calls made by the game's frame. The frame hand-over, the deferred
// passes, the matrix stack, target binding, the transform state, the immediate batches and the shader
// time and frame interval (material_blocks.h) are real. The batch counter, the default matrices and the
// 2-D queue below are names the game's frame calls that the backend's own design does not have: they
// record nothing and keep only the values their callers read back.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/gs/draw_context.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"

namespace vqd {

inline void gs_reset_batch_counter() {}
// The blend mode (low nibble of the first colour target's blend-key byte) of the calling thread's render
// state; leaving the custom mode 14 first puts the six per-target bytes back to 0xF0.
void gs_set_blend_mode(int32_t mode);
inline void gs_set_default_matrices() {}
// A 2-D primitive (a 32-byte descriptor, one to four vertices of three floats: 4 with flag 0x80, 2 with 0x40,
// else 1) drawn at once, or queued on a layer of the 2-D pass. The backend has no 2-D pass to queue for: the
// last queued primitive is kept for reading back.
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

}  // namespace vqd
