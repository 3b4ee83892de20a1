// The arms-shop catalogues "data/wdr%s/common/shop/armsshop_arms.bin" (weapons) and "armsshop_item.bin"
// (goods): up to ten category tabs of crafting entries, each turning a base item and up to three further
// materials into a product for a fee, with the texts the blacksmith shows. Big-endian with file-relative
// offsets on disk; converted once, in place, to the machine's order with self-relative offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/msg/msg_play_script.h"
#include "src/msg/msg_shop_file.h"

constexpr int32_t kArmsShopCategoryLimit = 10;
constexpr int32_t kArmsShopMaterialLimit = 4;
constexpr int32_t kArmsShopTexts = 7;
constexpr uint16_t kArmsShopAlwaysOffered = 0xFFFF;

struct SArmsShopEntry {
    uint16_t product;
    uint8_t unused2;
    uint8_t materialCount;
    int32_t materialOffset;
    int32_t fee;
    uint16_t flagGroup;  // kArmsShopAlwaysOffered: offered whatever the story flags say
    uint16_t flagBit;
    uint16_t trailing[2];

    const uint16_t* Materials() const { return MsgOffsetTarget<const uint16_t>(materialOffset); }
    // Material n (0 the base item the product replaces), 0 outside the entry's materials.
    uint16_t Material(int32_t n) const {
        const uint16_t* m = Materials();
        return m != nullptr && n >= 0 && n < materialCount ? m[n] : 0;
    }
};
static_assert(sizeof(SArmsShopEntry) == 20);

struct SArmsShopCategory {
    int32_t keywordOffset;
    int32_t entryOffset;
    uint16_t entryCount;
    uint16_t unused10;

    const char* Keyword() const { return MsgOffsetTarget<const char>(keywordOffset); }
    const SArmsShopEntry* Entries() const { return MsgOffsetTarget<const SArmsShopEntry>(entryOffset); }
};
static_assert(sizeof(SArmsShopCategory) == 12);

// Texts of the header: 2 money short, 3 nothing can be made, 5 the confirmation question (one "%s": the
// item name), 6 materials missing; 0, 1 and 4 are kept but not shown.
struct SArmsShopHeader {
    int32_t categoryOffset;
    uint8_t categoryCount;
    uint8_t unused5[3];
    int32_t textOffsets[kArmsShopTexts];

    const SArmsShopCategory* Category(int32_t n) const {
        const auto* c = MsgOffsetTarget<const SArmsShopCategory>(categoryOffset);
        return c != nullptr && n >= 0 && n < categoryCount ? c + n : nullptr;
    }
    const char* Text(int32_t n) const {
        return n >= 0 && n < kArmsShopTexts ? MsgOffsetTarget<const char>(textOffsets[n]) : nullptr;
    }
};
static_assert(sizeof(SArmsShopHeader) == 36);

// Checks every count, offset and text of a catalogue of `size` bytes (at most ten categories, at most four
// materials an entry, records inside the bytes and not overlapping) and converts it in place; false, with
// the bytes untouched, when it fails.
bool ConvertArmsShopFile(void* data, size_t size);

// The catalogue loader, a shop window's data file parked with the conversation like the others: the bytes are
// converted when they arrive; a catalogue that fails the checks is reported as a failed load and never read.
class CFileMsgArmsShop : public CFileMsgShopBase {
public:
    explicit CFileMsgArmsShop(const char* path);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // The converted catalogue, null until it has loaded and passed the checks.
    const SArmsShopHeader* Data() const { return converted ? static_cast<const SArmsShopHeader*>(buffer) : nullptr; }

    bool converted = false;
};

// The catalogue's path: the weapons file for any non-zero variant, the goods file for variant 0.
void FormatArmsShopPath(char* out, size_t size, int32_t variant);
