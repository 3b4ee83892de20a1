/*
 * Remembers per thread the texture last given to each of eight units, and passes changes to the
 * current render context as an id, a sampler word and a dirty bit.
 */
#include "engine/gs/gs_texture_2d.h"

#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"

namespace vqd {

namespace {
namespace gs_texture_units {
thread_local int32_t t_units[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
}  // namespace gs_texture_units
}  // namespace

void gs_set_texture_unit(uint32_t unit, int32_t texture) {
    if (unit >= 8) return;
    // Stored before the context check, so gs_texture_unit can read it back even when there is no
    // render context.
    gs_texture_units::t_units[unit] = texture;
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    const uint32_t id = static_cast<uint32_t>(texture);
    if (c->ps_textures[unit] == id) return;
    c->ps_textures[unit] = id;
    c->ps_sampler_words[unit] = gs_texture_sampler_word(texture);
    c->dirty |= 1ull << (kDirtyPixelTexture0 + unit);
}

int32_t gs_texture_unit(uint32_t unit) { return unit < 8 ? gs_texture_units::t_units[unit] : -1; }

}  // namespace vqd
