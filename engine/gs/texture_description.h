// The description the device keeps for a texture: its sizes, format bits and the name it was keyed under.
#pragma once

#include <cstdint>

namespace vqd {

struct TextureDescription {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipCount = 0;
    uint32_t format = 0;  // the device's format code
    uint32_t flags = 0;   // the creation flags (category, shared, lookup and layout bits)
    // The name of the texture's key (a loaded file's base name without extension, lower-cased, at most 30
    // bytes), always terminated; empty for a texture made without a name.
    char name[31] = {};
};

// Fills `out` for the texture id (handle minus one); 0, or a failure code (and `out` cleared) for an id that
// names no texture or a device that is not running.
int32_t GetTextureDescription(int32_t texture, TextureDescription* out);

}  // namespace vqd
