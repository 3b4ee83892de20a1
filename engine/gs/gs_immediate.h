// The render backend's immediate triangle batches (immediate_draw.h) and its table of default textures,
// with the texture setter the batches' callers use.
#pragma once

#include <cstdint>

#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/immediate_draw.h"

// The renderer's default texture ids: entry 0 for debug lines, entry 1 for plain letterbox bars.
inline uint32_t DefaultTextures[16] = {};

namespace vqd {

// The texture setter binds the texture id to slot 0 of the calling thread's render state (texture unit 0)
// and keeps it, with the last sixteen given, for reading back in order.
namespace gs_immediate_detail {
inline uint32_t texture = 0;
inline uint32_t texture_log[16] = {};
inline uint32_t texture_log_count = 0;  // since the last reset, also past the sixteenth
}  // namespace gs_immediate_detail

// Binds a texture id for the next immediate batches.
inline void gs_set_texture(uint32_t texture) {
    using namespace gs_immediate_detail;
    gs_immediate_detail::texture = texture;
    if (texture_log_count < 16) texture_log[texture_log_count] = texture;
    ++texture_log_count;
    gs_set_texture_unit(0, static_cast<int32_t>(texture));
}
inline void gs_reset_texture_log() { gs_immediate_detail::texture_log_count = 0; }

}  // namespace vqd
