// The texture-variation table: for a texture name, how many variations it has, a second value and whether
// a variation number of 50 or more names its texture directly. Minimal for now: entries are added by the
// loader of the table (or tests); a name without entry has none.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct TextureVariationEntry {
    uint8_t key[32];
    int32_t count;
    int32_t second;
    bool direct;
};
inline std::vector<TextureVariationEntry>& TextureVariationEntries() {
    static std::vector<TextureVariationEntry> entries;
    return entries;
}
// The entry of a texture name key, or null.
inline const TextureVariationEntry* FindTextureVariation(const uint8_t key[32]) {
    for (const TextureVariationEntry& e : TextureVariationEntries())
        if (std::memcmp(e.key, key, 32) == 0) return &e;
    return nullptr;
}
