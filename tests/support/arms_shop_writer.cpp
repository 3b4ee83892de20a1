/*
 * Builds an arms-shop catalogue in one growing string: a 36-byte header, the category records,
 * then each category's entries, material lists and keyword, and last the shop texts. Space is
 * reserved first and filled through absolute offsets, because growth may move the string's
 * storage. Offset 0 stands for an absent part.
 */
#include "tests/support/arms_shop_writer.h"

namespace zelk_test {
namespace {

void ArmsPut32(std::string& out, size_t at, uint32_t v) {
    out[at] = char(v >> 24);
    out[at + 1] = char(v >> 16);
    out[at + 2] = char(v >> 8);
    out[at + 3] = char(v);
}
void ArmsPut16(std::string& out, size_t at, uint16_t v) {
    out[at] = char(v >> 8);
    out[at + 1] = char(v);
}
// Pads to the alignment, reserves n zero bytes and returns where they start. With n = 0 it still
// returns a position, so callers check for emptiness before storing it as an offset.
size_t ArmsAppend(std::string& out, size_t n, size_t align) {
    while (out.size() % align != 0) out.push_back('\0');
    const size_t at = out.size();
    out.append(n, '\0');
    return at;
}
size_t ArmsAppendText(std::string& out, const std::string& text) {
    const size_t at = out.size();
    out.append(text);
    out.push_back('\0');
    return at;
}

}  // namespace

std::string write_arms_shop_file(const ArmsShopSpec& spec) {
    std::string out(36, '\0');
    const size_t categoryAt = ArmsAppend(out, 12 * spec.categories.size(), 4);
    ArmsPut32(out, 0, spec.categoryOffsetOverride >= 0 ? uint32_t(spec.categoryOffsetOverride)
                                                   : spec.categories.empty() ? 0 : uint32_t(categoryAt));
    // The count is a single byte, so 256 would be stored as 0.
    out[4] = char(spec.categoryCountOverride >= 0 ? spec.categoryCountOverride : int32_t(spec.categories.size()));
    for (size_t c = 0; c < spec.categories.size(); ++c) {
        const ArmsShopCategorySpec& cat = spec.categories[c];
        const size_t rec = categoryAt + 12 * c;
        // The entries are reserved as one block before any material list is appended, which keeps
        // them 20 bytes apart. With one category and one entry, the category is at 36, the entry
        // at 48 and its materials at 68.
        const size_t entryAt = ArmsAppend(out, 20 * cat.entries.size(), 4);
        ArmsPut32(out, rec + 4, cat.entries.empty() ? 0 : uint32_t(entryAt));
        ArmsPut16(out, rec + 8, uint16_t(cat.entryCountOverride >= 0 ? cat.entryCountOverride : int32_t(cat.entries.size())));
        for (size_t e = 0; e < cat.entries.size(); ++e) {
            const ArmsShopEntrySpec& entry = cat.entries[e];
            const size_t at = entryAt + 20 * e;
            ArmsPut16(out, at, entry.product);
            out[at + 3] = char(entry.materialCountOverride >= 0 ? entry.materialCountOverride
                                                                : int32_t(entry.materials.size()));
            const size_t materialAt = ArmsAppend(out, 2 * entry.materials.size(), 2);
            for (size_t m = 0; m < entry.materials.size(); ++m) ArmsPut16(out, materialAt + 2 * m, entry.materials[m]);
            ArmsPut32(out, at + 4, entry.materials.empty() ? 0 : uint32_t(materialAt));
            ArmsPut32(out, at + 8, uint32_t(entry.fee));
            ArmsPut16(out, at + 12, entry.flagGroup);
            ArmsPut16(out, at + 14, entry.flagBit);
        }
        // Text may end at an odd offset; the next category's ArmsAppend pads back to 4.
        if (!cat.keyword.empty()) ArmsPut32(out, rec, uint32_t(ArmsAppendText(out, cat.keyword)));
    }
    for (int t = 0; t < 7; ++t)
        if (!spec.texts[t].empty()) ArmsPut32(out, size_t(8 + 4 * t), uint32_t(ArmsAppendText(out, spec.texts[t])));
    while (out.size() % 4 != 0) out.push_back('\0');
    // The cut comes after all offsets are stored, so they may point beyond the shortened file.
    if (spec.truncateTo != 0 && spec.truncateTo < out.size()) out.resize(spec.truncateTo);
    return out;
}

}  // namespace zelk_test
