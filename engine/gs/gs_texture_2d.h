// The texture units of the calling thread's render state that game code binds by number (a movie's chroma
// planes on units 1 and 2, render targets read back by slot). A unit takes a texture id of the render side
// (-1 none); the binding goes into the pixel slot of the same number and is kept for reading back.
#pragma once

#include <cstdint>

namespace vqd {

// Texture unit n (units 0-7) of the calling thread's render state.
void gs_set_texture_unit(uint32_t unit, int32_t texture);
// What unit n was last given on this thread (-1 none or out of range).
int32_t gs_texture_unit(uint32_t unit);

}  // namespace vqd
