// Builds font face files (".fnt") for tests: pages (small DXT1 textures of a given size) and a character
// table written as given (so that tests can also write tables out of order or naming missing pages). The
// format is little-endian only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/cse/font_format.h"

namespace zelk_test {

struct FontPageSpec {
    uint16_t width = 64, height = 64;
    std::string texture;  // the page's texture file; empty: a DXT1 file of the page's size
};

struct FontFaceSpec {
    uint16_t cellSize = 16;
    std::vector<FontPageSpec> pages{FontPageSpec{}};
    uint16_t extraPages = 0;
    std::vector<FontGlyph> glyphs;
};

constexpr FontGlyph font_glyph(uint32_t code, uint16_t page, uint16_t advance, uint16_t x, uint16_t y, uint16_t w,
                               uint16_t h) {
    return FontGlyph{code, page, advance, x, y, w, h};
}

// The face file's bytes.
std::string write_font_face(const FontFaceSpec& face);

// A face of cell size 16 on one 64 x 64 page: 'A' and 'B' half-width (8 x 16 at (0, 0) and (8, 0), advance
// 8 and, proportionally, 6 for 'B'), U+3042 and U+4E00 full-width (16 x 16 at (16, 0) and (32, 0)), the
// space (advance 8, nothing drawn) and sign glyph 3 (16 x 16 at (48, 0)).
FontFaceSpec small_font_face();

// A face for running the program on generated data: cell size 16 on 256 x 256 pages, the printable ASCII
// characters half-width (8 x 16, advance 8) and the CJK symbols, hiragana and katakana (U+3000-U+30FF)
// full-width (16 x 16, advance 16), one 16 x 16 cell each, in code order.
FontFaceSpec text_font_face();

}  // namespace zelk_test
