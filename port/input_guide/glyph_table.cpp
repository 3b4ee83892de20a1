/*
 * Computes where each named glyph lies in the atlas of each size and keeps the cells in a table
 * searched by name, beside two maps from prompt codes to pad buttons. No positions are stored:
 * they follow from the order and widths of the base rows, so changing one row moves the cells
 * after it. The build functions fill global pointers that the free functions delete and null, and
 * a lookup before building finds nothing.
 */
#include "port/input_guide/glyph_table.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

enum GlyphWidthSource : uint8_t {
    kSquare,        // width = size at every size
    kPinned,        // widths of the atlas images
    kPinnedAt24,    // pinned at size 24 by the cells of that atlas; provisional at the other sizes
    kProvisional,   // wide cell whose width waits for the atlas images
};

// One row of the atlas order; widths[s] belongs to the size kGlyphSizes[s], so both arrays must
// keep the same order.
struct GlyphBase {
    const char* name;
    int32_t widths[7];
    GlyphWidthSource source;
};

// The included data must supply kGlyphBaseNames rows: extra rows do not compile, and missing ones
// would leave null names.
constexpr GlyphBase kGlyphBases[kGlyphBaseNames] = {
#include "port/input_guide/glyph_table_data.inc"
};

// Each pair is a code and its pad button, so code 8 gives button 10. Codes 12 to 14 have no entry
// and are not found.
constexpr std::pair<int32_t, int32_t> kSpriteGlyphButtons[] = {
    {0, 1},  {1, 0},  {2, 2},  {3, 3},  {4, 6},  {5, 4},  {6, 7},  {7, 5},  {8, 10}, {9, 11}, {10, 24},
    {11, 25}, {15, 8}, {16, 16}, {17, 17}, {18, 18}, {19, 19}, {20, 20}, {21, 21}, {22, 22}, {23, 23},
};
constexpr std::pair<int32_t, int32_t> kTextGlyphButtons[] = {
    {0, 1}, {1, 3}, {2, 2}, {3, 0}, {4, 7}, {5, 5}, {6, 6}, {7, 4}, {29, 11}, {30, 10}, {31, 14}, {32, 15},
};

int GlyphNameCompare(const char* a, const char* b) {
    // strcmp compares as unsigned char, and a name sorts before every longer name it begins.
    return std::strcmp(a, b);
}

}  // namespace

GlyphNameKey& GlyphNameKey::operator=(GlyphNameKey&& other) noexcept {
    // Without this test a self-move would release the handle and then zero it, losing the name.
    if (this != &other) {
        key.release();
        key = other.key;
        // Ownership moves with the handle; zeroing the source keeps two keys from holding the same
        // one.
        other.key.handle = 0;
    }
    return *this;
}

bool GlyphNameLess::operator()(const GlyphNameKey& a, const GlyphNameKey& b) const {
    return GlyphNameCompare(a.name(), b.name()) < 0;
}
bool GlyphNameLess::operator()(const GlyphNameKey& a, const char* b) const { return GlyphNameCompare(a.name(), b) < 0; }
bool GlyphNameLess::operator()(const char* a, const GlyphNameKey& b) const { return GlyphNameCompare(a, b.name()) < 0; }

// Sizes up to 23 use side 512, 24 to 46 use 1024, and 47 upwards 2048. The row wrapping depends on
// this value.
int32_t GlyphAtlasSide(int32_t size) { return size < 24 ? 512 : size < 47 ? 1024 : 2048; }

// Either output may be null to skip it, and a name longer than the buffer is cut but still
// terminated.
bool GlyphBaseEntry(int32_t i, int32_t s, char* name, size_t size, int32_t* width) {
    if (i < 0 || i >= kGlyphBaseNames || s < 0 || s >= 7) return false;
    if (name != nullptr && size > 0) std::snprintf(name, size, "%s", kGlyphBases[i].name);
    if (width != nullptr) *width = kGlyphBases[i].widths[s];
    return true;
}

void build_input_glyph_table() {
    if (g_pGlyphCellTable == nullptr) {
        // The cells are built only once, while the sprite map below is replaced on every call.
        g_pGlyphCellTable = new GlyphCellTable();
        for (int32_t s = 0; s < 7; ++s) {
            const int32_t size = kGlyphSizes[s];
            const int32_t side = GlyphAtlasSide(size);
            // The atlases were laid out row by row, one pixel between cells and rows.
            int32_t x = 1;
            int32_t y = 1;
            for (const GlyphBase& base : kGlyphBases) {
                const int32_t w = base.widths[s];
                // A cell may end no further than side - 2. With side 512 and square cells of 20, x
                // runs 1, 22, up to 484; the next, at 505, would end at 525, so it starts a new
                // row 21 lower.
                if (x + w > side - 2) {
                    x = 1;
                    y += size + 1;
                }
                char full[64];
                std::snprintf(full, sizeof full, "%s_fs_%d", base.name, size);
                GlyphNameKey key(full);
                (*g_pGlyphCellTable)[std::move(key)] = GlyphCell{x, y, w, size, size};
                x += w + 1;
            }
        }
    }
    delete g_pSpriteGlyphButtonMap;
    g_pSpriteGlyphButtonMap = new GlyphButtonMap(std::begin(kSpriteGlyphButtons), std::end(kSpriteGlyphButtons));
}

void build_text_glyph_button_map() {
    delete g_pTextGlyphButtonMap;
    g_pTextGlyphButtonMap = new GlyphButtonMap(std::begin(kTextGlyphButtons), std::end(kTextGlyphButtons));
}

void free_input_glyph_table() {
    delete g_pGlyphCellTable;
    g_pGlyphCellTable = nullptr;
}

void free_glyph_button_maps() {
    delete g_pSpriteGlyphButtonMap;
    g_pSpriteGlyphButtonMap = nullptr;
    delete g_pTextGlyphButtonMap;
    g_pTextGlyphButtonMap = nullptr;
}

// The result points into the table, so it must not be used after free_input_glyph_table.
const GlyphCell* FindGlyphCellByName(const char* name) {
    if (g_pGlyphCellTable == nullptr || name == nullptr) return nullptr;
    const auto it = g_pGlyphCellTable->find(name);
    return it == g_pGlyphCellTable->end() ? nullptr : &it->second;
}
