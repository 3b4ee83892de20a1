// The render backend's per-frame calls made by the game's frame. The frame hand-over, the deferred
// passes, the matrix stack, target binding, the transform state, the immediate batches and the shader
// time and frame interval (material_blocks.h) and the 2-D primitives are real. The batch counter and the
// default matrices below are names the game's frame calls that the backend's own design does not have:
// they record nothing.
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
// A 2-D primitive: a 32-byte descriptor and one to four vertices of three floats (x, y, z): four with
// flag 0x80 (the corners top-left, bottom-left, bottom-right, top-right), two with 0x40 (top-left and
// bottom-right), else one, the top-left corner of a rectangle of the descriptor's size. Every corner takes
// the descriptor's colour. The flags' other bits are the quad's: pivot (bits 0-3), blend selector of the
// 2-D pass (bits 4-5) and rotation (bits 16-31).
struct gs_2d_desc {
    int32_t colour;   // ARGB
    int32_t texture;  // texture id + 1; 0 none
    float width, height;
    float uv[4];  // left u, top v, right u, bottom v
};
static_assert(sizeof(gs_2d_desc) == 32);
// Drawn at once as one textured quad of the calling thread's render context at depth `depth`, with the
// blend, depth and shaders the caller set.
void gs_draw_2d_now(const void* descriptor, const float* vertices, float depth, uint32_t flags);
// Added to the frame's batched 2-D list, drawn in the 2-D pass in the order of `sort` (its low 16 bits).
// The list is the only 2-D queue: every layer draws through it.
void gs_queue_2d(int32_t layer, const void* descriptor, const float* vertices, int32_t sort, uint32_t flags);

}  // namespace vqd
