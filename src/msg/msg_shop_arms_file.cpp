/*
 * Turns a loaded big-endian arms catalogue into a form that can be read in place. The loader calls
 * the conversion once, after a successful load; it first checks the whole buffer without changing
 * it and only then rewrites it. The check keeps one mark per byte, so that no two records overlap
 * and no text lies on a record. The rewrite relies on those checks and has no bounds tests of its
 * own. A refused catalogue makes the load count as failed.
 */
#include "src/msg/msg_shop_arms_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/msg/language_index.h"

namespace {
namespace arms_shop_file {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// Reads big-endian and stores in the machine's own order, so applying it twice on a little-endian
// machine undoes it.
void Swap32(uint8_t* p) {
    const uint32_t v = Be32(p);
    std::memcpy(p, &v, 4);
}
void Swap16(uint8_t* p) {
    const uint16_t v = Be16(p);
    std::memcpy(p, &v, 2);
}
// Turns an offset from the file start into one from the field itself: a field at 0x20 holding 0x80
// becomes 0x60. The link then holds wherever the buffer lies. Zero stays zero and means no target.
void Relocate(uint8_t* base, uint8_t* field) {
    const int32_t v = int32_t(Be32(field));
    const int32_t rel = v != 0 ? int32_t(int64_t(v) - (field - base)) : 0;
    std::memcpy(field, &rel, 4);
}

bool Fail(const char* what) {
    vqd::debug_print("arms-shop catalogue: bad %s; catalogue refused\n", what);
    return false;
}

// Marks n bytes at `at` as one record's; false when they leave the file, are misaligned or meet another
// record (a shared record would be swapped twice).
bool Claim(std::vector<uint8_t>& claimed, uint64_t at, uint64_t n, uint32_t align) {
    // Comparing n with the space left, after at is known to be inside, avoids a sum that could
    // wrap. Marks set before a refusal do not matter, since the callers then drop the file.
    if (at % align != 0 || at > claimed.size() || n > claimed.size() - at) return false;
    for (uint64_t i = at; i < at + n; ++i) {
        if (claimed[i] != 0) return false;
        claimed[i] = 1;
    }
    return true;
}

// Marks a text's bytes; texts may share bytes with each other but not with a record, whose conversion
// would change them. Runs once every record is claimed.
bool ClaimText(std::vector<uint8_t>& claimed, const uint8_t* b, uint32_t at) {
    if (at == 0) return true;
    if (at >= claimed.size()) return false;
    // The search stops at the end of the file, so a text without a terminator is refused instead
    // of read past the buffer.
    const void* end = std::memchr(b + at, 0, claimed.size() - at);
    if (end == nullptr) return false;
    for (const uint8_t* p = b + at; p <= static_cast<const uint8_t*>(end); ++p) {
        if (claimed[size_t(p - b)] == 1) return false;
        claimed[size_t(p - b)] = 2;
    }
    return true;
}

bool Check(const uint8_t* b, size_t size) {
    std::vector<uint8_t> claimed(size, 0);
    // The size test comes first because the header fields are read straight afterwards.
    if (size < sizeof(SArmsShopHeader) || !Claim(claimed, 0, sizeof(SArmsShopHeader), 1)) return Fail("header");
    const uint32_t categoryAt = Be32(b), categories = b[4];
    if (categories > uint32_t(kArmsShopCategoryLimit)) return Fail("category count");
    if (categories != 0 && (categoryAt == 0 || !Claim(claimed, categoryAt, uint64_t(categories) * 12, 4)))
        return Fail("category table");
    for (uint32_t c = 0; c < categories; ++c) {
        const uint8_t* cat = b + categoryAt + 12 * c;
        const uint32_t entryAt = Be32(cat + 4), entries = Be16(cat + 8);
        // An empty category's entry offset is not checked; that holds because Convert follows it
        // only for as many entries as are counted, here none.
        if (entries == 0) continue;
        if (entryAt == 0 || !Claim(claimed, entryAt, uint64_t(entries) * 20, 4)) return Fail("entry array");
        for (uint32_t e = 0; e < entries; ++e) {
            const uint8_t* entry = b + entryAt + 20 * e;
            const uint32_t materials = entry[3], materialAt = Be32(entry + 4);
            if (materials > uint32_t(kArmsShopMaterialLimit)) return Fail("material count");
            if (materials != 0 && (materialAt == 0 || !Claim(claimed, materialAt, uint64_t(materials) * 2, 2)))
                return Fail("material array");
        }
    }
    // Texts wait until all records are marked; checked earlier, a text could cover a record
    // claimed later.
    for (int32_t t = 0; t < kArmsShopTexts; ++t)
        if (!ClaimText(claimed, b, Be32(b + 8 + 4 * t))) return Fail("header text");
    for (uint32_t c = 0; c < categories; ++c)
        if (!ClaimText(claimed, b, Be32(b + categoryAt + 12 * c))) return Fail("category keyword");
    return true;
}

// Must run exactly once, on a buffer that Check accepted; a second pass would take converted
// values for file offsets.
void Convert(uint8_t* b) {
    const uint32_t categoryAt = Be32(b), categories = b[4];
    Relocate(b, b);
    for (int32_t t = 0; t < kArmsShopTexts; ++t) Relocate(b, b + 8 + 4 * t);
    for (uint32_t c = 0; c < categories; ++c) {
        uint8_t* cat = b + categoryAt + 12 * c;
        // Offsets and counts are read before their fields are rewritten, since Be32 and Be16 only
        // understand the file's order. The material count is a single byte and needs no swap.
        const uint32_t entryAt = Be32(cat + 4), entries = Be16(cat + 8);
        Relocate(b, cat);
        Relocate(b, cat + 4);
        Swap16(cat + 8);
        for (uint32_t e = 0; e < entries; ++e) {
            uint8_t* entry = b + entryAt + 20 * e;
            const uint32_t materials = entry[3], materialAt = Be32(entry + 4);
            Swap16(entry);
            Relocate(b, entry + 4);
            Swap32(entry + 8);
            // Converts the four 16-bit fields at bytes 12, 14, 16 and 18 of the 20-byte entry.
            for (int32_t k = 12; k < 20; k += 2) Swap16(entry + k);
            for (uint32_t m = 0; m < materials; ++m) Swap16(b + materialAt + 2 * m);
        }
    }
}

}  // namespace arms_shop_file
}  // namespace

bool ConvertArmsShopFile(void* data, size_t size) {
    if (data == nullptr) return false;
    auto* b = static_cast<uint8_t*>(data);
    if (!arms_shop_file::Check(b, size)) return false;
    arms_shop_file::Convert(b);
    return true;
}

// The shop-file kind only names the base's own conversion, which this loader replaces.
CFileMsgArmsShop::CFileMsgArmsShop(const char* pathArg) : CFileMsgShopBase(pathArg, ShopFileKind::Shop) {}

void CFileMsgArmsShop::OnLoaded(uint32_t, int32_t, uint32_t) {
    // The converted flag keeps a repeated call from swapping the data back. After a refusal result
    // is 0, so a later call stops here too.
    if (result != 1 || buffer == nullptr || converted) return;
    if (!ConvertArmsShopFile(buffer, size)) {
        result = 0;
        return;
    }
    converted = true;
}

// Any variant other than 0 selects the arms catalogue; a path longer than the buffer is cut but
// still terminated.
void FormatArmsShopPath(char* out, size_t size, int32_t variant) {
    std::snprintf(out, size, "data/wdr%s/common/shop/%s", GetLanguageSuffix(),
                  variant != 0 ? "armsshop_arms.bin" : "armsshop_item.bin");
}
