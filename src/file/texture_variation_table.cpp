/*
 * Turns the common texture archive's three variant counts for a name key into one entry, kept in
 * per-thread storage that the next successful lookup on the same thread overwrites.
 */
#include "src/file/texture_variation_table.h"

#include <cstring>

#include "src/file/file_human_common.h"
#include "src/mesh_human.h"

const TextureVariationEntry* FindTextureVariation(const uint8_t key[32]) {
    const CFileHumanCommonTex* common = g_HumanCommonFiles.commonTex;
    if (common == nullptr || key == nullptr) return nullptr;
    uint8_t low = 0, middle = 0, high = 0;
    common->GetVariantCounts(key, &low, &middle, &high);
    if (low == 0 && middle == 0 && high == 0) return nullptr;
    thread_local TextureVariationEntry entry;
    std::memcpy(entry.key, key, sizeof entry.key);
    entry.count = low;
    entry.second = middle;
    entry.direct = high != 0;
    return &entry;
}
