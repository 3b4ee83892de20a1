// The texture-variation table: for a texture name, how many variations it has, a second value and whether
// a variation number of 50 or more names its texture directly. It is the variant table that the common
// texture archive builds from its members' names: variants 0-19 give the count, 20-49 the second value,
// and any of 50-99 the direct flag.
#pragma once

#include <cstdint>

struct TextureVariationEntry {
    uint8_t key[32];
    int32_t count;
    int32_t second;
    bool direct;
};

// The entry of a texture name key (valid until the next call on the same thread), or null while the common
// texture archive is not there or has no variant of the name.
const TextureVariationEntry* FindTextureVariation(const uint8_t key[32]);
