// The recording-side blend-mode setter.
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"

namespace vqd {

void gs_set_blend_mode(int32_t mode) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    uint64_t key = c->blend_key;
    // Mode 14 owns the per-target bytes; any other mode draws with the plain write masks.
    if ((key & 0xF) == 14) key = (key & ~(0xFFFFFFFFFFFFull << 8)) | (0xF0F0F0F0F0F0ull << 8);
    key = (key & ~uint64_t{0xF}) | (uint64_t(mode) & 0xF);
    if (key == c->blend_key) return;
    c->blend_key = key;
    c->dirty |= 1ull << kDirtyBlend;
}

}  // namespace vqd
