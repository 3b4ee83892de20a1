// Texture handles as the game side sees them: the texture object's id less one (-1 for none), created from
// texture-file bytes in memory under a name, given sampler address modes, and released.
// Minimal for now: creation and release go straight to the texture objects; the sampler word is not kept.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

// Creates (or finds, by the name's key) a texture from texture-file bytes; the registry number (0-15) goes
// into the top four bits of the creation flags. The handle, or -1.
int32_t gs_create_texture_from_memory(const void* data, size_t size, const char* name, int32_t ignored,
                                      uint32_t registry);
// Address modes u, v, w (-1 for v or w: as u); a handle of -1 does nothing.
void gs_set_texture_address(int32_t texture, int32_t u, int32_t v, int32_t w);
// Drops one reference; -1 is no texture.
int32_t gs_release_texture(int32_t texture);

}  // namespace vqd
