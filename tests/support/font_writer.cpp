/*
 * Assembles a face as header, page table, glyph table and textures, with the offsets computed
 * before anything is joined. The two ready-made faces only fill a spec, which the caller passes to
 * the writer.
 */
#include "tests/support/font_writer.h"

#include <cstring>

#include "tests/support/layout_tex_writer.h"

namespace zelk_test {

namespace {
namespace font_writer {

// Copies the value's memory as it is, so the type must be trivially copyable and the bytes follow
// the machine's order.
template <typename T>
void Append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace font_writer
}  // namespace

std::string write_font_face(const FontFaceSpec& face) {
    using font_writer::Append;
    FontHeader h{};
    h.magic = kFontMagic;
    h.version = kFontVersion;
    h.headerSize = sizeof(FontHeader);
    h.cellSize = face.cellSize;
    h.pageCount = static_cast<uint16_t>(face.pages.size());
    h.extraPages = face.extraPages;
    h.glyphCount = static_cast<uint32_t>(face.glyphs.size());
    h.pageOffset = sizeof(FontHeader);
    h.glyphOffset = h.pageOffset + static_cast<uint32_t>(sizeof(FontPage) * face.pages.size());
    // The textures start here, right after the glyph table; page offsets count from the start of
    // the file.
    uint32_t at = h.glyphOffset + static_cast<uint32_t>(sizeof(FontGlyph) * face.glyphs.size());
    std::string table, blobs;
    for (const FontPageSpec& p : face.pages) {
        const std::string texture = p.texture.empty() ? sized_dds(p.width, p.height, 7) : p.texture;
        // The offset is taken before the texture is appended, and the size leaves out the zeros
        // that then pad the textures to a multiple of 4.
        Append(table, FontPage{at + static_cast<uint32_t>(blobs.size()), static_cast<uint32_t>(texture.size()), p.width,
                               p.height, 0});
        blobs += texture;
        while (blobs.size() % 4 != 0) blobs += '\0';
    }
    h.fileSize = at + static_cast<uint32_t>(blobs.size());
    std::string out;
    Append(out, h);
    out += table;
    for (const FontGlyph& g : face.glyphs) Append(out, g);
    out += blobs;
    return out;
}

FontFaceSpec small_font_face() {
    FontFaceSpec f;
    f.glyphs = {
        font_glyph(' ', 0, 8, 0, 16, 0, 0),      font_glyph('A', 0, 8, 0, 0, 8, 16),
        font_glyph('B', 0, 6, 8, 0, 8, 16),      font_glyph(0x3042, 0, 16, 16, 0, 16, 16),
        font_glyph(0x4E00, 0, 16, 32, 0, 16, 16), font_glyph(kFontSignBase + 3, 0, 16, 48, 0, 16, 16),
    };
    return f;
}

FontFaceSpec text_font_face() {
    FontFaceSpec f;
    // Drops the default 64 x 64 page, which would otherwise stay as page 0.
    f.pages.clear();
    uint32_t cell = 0;
    auto add = [&f, &cell](uint32_t code, uint16_t width) {
        const uint16_t page = static_cast<uint16_t>(cell / 256);
        // A page holds 16 x 16 cells; the 95 ASCII characters come first, so cell 256, the first
        // on page 1, is U+30A1.
        if (page >= f.pages.size()) f.pages.push_back(FontPageSpec{256, 256, {}});
        // Cell 95 (U+3000) lands in column 15, row 5, at (240, 80).
        const uint16_t x = static_cast<uint16_t>(cell % 16 * 16), y = static_cast<uint16_t>(cell % 256 / 16 * 16);
        f.glyphs.push_back(font_glyph(code, page, width, x, y, code == ' ' ? 0 : width, code == ' ' ? 0 : 16));
        ++cell;
    };
    for (uint32_t c = 0x20; c < 0x7F; ++c) add(c, 8);
    for (uint32_t c = 0x3000; c < 0x3100; ++c) add(c, 16);
    return f;
}

}  // namespace zelk_test
