// Where every button-prompt glyph lies in the glyph atlas of its size: a constant table from glyph name
// ("vk41INT_fs_24") to its pixel rectangle, built once at start-up and freed at teardown, and the two maps
// from the glyph numbers of sprites and of text to the input layer's logical buttons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "engine/base/packed_string.h"

struct GlyphCell {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t size;
};

// A table key owning its name's block (engine allocator); names order by their bytes taken unsigned.
struct GlyphNameKey {
    GlyphNameKey() = default;
    explicit GlyphNameKey(const char* name) { key.create(name); }
    GlyphNameKey(GlyphNameKey&& other) noexcept : key(other.key) { other.key.handle = 0; }
    GlyphNameKey& operator=(GlyphNameKey&& other) noexcept;
    GlyphNameKey(const GlyphNameKey&) = delete;
    GlyphNameKey& operator=(const GlyphNameKey&) = delete;
    ~GlyphNameKey() { key.release(); }
    const char* name() const { return key.empty_handle() ? "" : key.text(); }
    vqd::packed_string key;
};

struct GlyphNameLess {
    using is_transparent = void;
    bool operator()(const GlyphNameKey& a, const GlyphNameKey& b) const;
    bool operator()(const GlyphNameKey& a, const char* b) const;
    bool operator()(const char* a, const GlyphNameKey& b) const;
};

using GlyphCellTable = std::map<GlyphNameKey, GlyphCell, GlyphNameLess>;
using GlyphButtonMap = std::map<int32_t, int32_t>;

inline GlyphCellTable* g_pGlyphCellTable = nullptr;
inline GlyphButtonMap* g_pSpriteGlyphButtonMap = nullptr;
inline GlyphButtonMap* g_pTextGlyphButtonMap = nullptr;
// The same two maps under the names the prompt lookups use: the sign map is the text map, the glyph map the
// sprite map (one map each).
inline GlyphButtonMap*& g_pSignButtonMap = g_pTextGlyphButtonMap;
inline GlyphButtonMap*& g_pGlyphButtonMap = g_pSpriteGlyphButtonMap;

constexpr int32_t kGlyphSizes[7] = {24, 26, 28, 30, 32, 48, 84};
constexpr int32_t kGlyphBaseNames = 413;

// Builds the table when it does not exist yet (an existing one is left as it is), then the sprite map.
void build_input_glyph_table();
void build_text_glyph_button_map();
// Frees the table, then the two maps (the holder goes between them at teardown).
void free_input_glyph_table();
void free_glyph_button_maps();

// The cell of a glyph name; null when absent or before the table is built.
const GlyphCell* FindGlyphCellByName(const char* name);
// The side of the atlas that holds glyphs of this size.
int32_t GlyphAtlasSide(int32_t size);
// Base name i (0-412) in entry order and its width at size index s (0-6); false outside. Widths that the
// atlas images pin are exact; the other wide cells are provisional until the atlases are in the project.
bool GlyphBaseEntry(int32_t i, int32_t s, char* name, size_t size, int32_t* width);
