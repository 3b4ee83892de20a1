// The render backend's immediate triangle batches and its table of default textures.
// Minimal for now: batches are kept where tests can read them back (the first eight since the last reset,
// each with the texture bound when it was begun) and nothing is drawn.
#pragma once

#include <cstdint>
#include <cstring>

// The renderer's default texture ids: entry 0 for debug lines, entry 1 for plain letterbox bars.
inline uint32_t DefaultTextures[16] = {};

namespace vqd {

struct gs_triangle_batch {
    uint32_t vertex_count;
    uint32_t vertex_size;
    uint32_t texture;
    uint8_t bytes[512];
};

namespace gs_immediate_detail {
inline gs_triangle_batch batches[8] = {};
inline uint32_t batch_count = 0;  // batches submitted since the last reset, also past the eighth
inline gs_triangle_batch open = {};
inline uint32_t texture = 0;
}  // namespace gs_immediate_detail

// Binds a texture for the next immediate batches.
inline void gs_set_texture(uint32_t texture) { gs_immediate_detail::texture = texture; }

// Space for `count` vertices of `size` bytes; null when it does not fit the batch.
inline void* gs_begin_triangles(uint32_t count, uint32_t size) {
    gs_triangle_batch& b = gs_immediate_detail::open;
    if (size_t(count) * size > sizeof b.bytes) return nullptr;
    b.vertex_count = count;
    b.vertex_size = size;
    b.texture = gs_immediate_detail::texture;
    return b.bytes;
}
// Submits the batch begun last as a triangle list.
inline void gs_end_triangles() {
    using namespace gs_immediate_detail;
    if (batch_count < 8) batches[batch_count] = open;
    ++batch_count;
}
inline void gs_reset_triangle_batches() { gs_immediate_detail::batch_count = 0; }

}  // namespace vqd
