// The font face file (".fnt"): a little-endian file of this program's own holding one face of the text
// renderer: its glyph pages (texture files carried inside it) and its character table. Characters are
// looked up by their Unicode scalar value, so UTF-8 game texts and Shift-JIS tool texts (converted through
// the engine's code-page-932 table) draw from the same face. A character the table lacks has no glyph.
// A loaded file is checked whole (every count, offset, page and rectangle against the file) before the font
// reads any of it.
//
// File layout (all offsets from the start of the file, every table 4-byte aligned):
//   FontHeader                 32 bytes
//   FontPage[pageCount]        where each page's texture file lies and its size in pixels
//   FontGlyph[glyphCount]      ascending by character code, no code twice
//   page texture files         (".dds" files; each one a glyph page)
//
// A glyph's rectangle is in its page's pixels, drawn at the face's cell size; its advance is the pen step of
// proportional text at that size. With proportional advance off, a glyph no wider than half a cell steps
// half the text size and every other glyph the whole size. A glyph whose page number is at or past
// pageCount lies on one of the face's extra pages, which are texture files of their own (the mobile face's
// symbol pages), numbered in order after the file's own pages.
//
// The face's sign glyphs (what a sign tag draws when the input device has no glyph of its own) are its
// characters at kFontSignBase + sign code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kFontMagic = 0x46544E46;  // "FNTF"
constexpr uint16_t kFontVersion = 1;
constexpr uint32_t kFontMaxCode = 0x10FFFF;
constexpr uint32_t kFontSignBase = 0xE000;  // private-use characters carry the sign glyphs
constexpr uint32_t kFontMaxPages = 256;

struct FontHeader {
    uint32_t magic;
    uint16_t version;
    uint16_t headerSize;
    uint32_t fileSize;
    uint16_t cellSize;    // pixels of a full-width cell at the face's design size
    uint16_t pageCount;   // pages inside the file
    uint16_t extraPages;  // pages outside it (page numbers pageCount .. pageCount + extraPages - 1)
    uint16_t reserved;
    uint32_t glyphCount;
    uint32_t pageOffset;
    uint32_t glyphOffset;
};
struct FontPage {
    uint32_t offset;  // the page's texture file
    uint32_t size;
    uint16_t width, height;  // pixels
    uint32_t reserved;
};
struct FontGlyph {
    uint32_t code;
    uint16_t page;
    uint16_t advance;    // pixels at the cell size
    uint16_t x, y, w, h;  // cell rectangle in the page's pixels; w or h 0: nothing drawn
};
static_assert(sizeof(FontHeader) == 32 && sizeof(FontPage) == 16 && sizeof(FontGlyph) == 16);

// A checked face: a copy of the file and views of its tables.
class CFontFace {
public:
    // Checks a whole face file and keeps a copy; false with a one-line reason (nothing kept) when the file is
    // short, inconsistent or of another version.
    bool Load(const void* bytes, size_t size, char* error, size_t errorSize);
    bool IsLoaded() const { return !m_bytes.empty(); }
    void Clear() { m_bytes.clear(); }

    // The glyph of a character, or null: the face has no glyph for it.
    const FontGlyph* Find(uint32_t code) const;
    int32_t CellSize() const { return m_header.cellSize; }
    int32_t PageCount() const { return m_header.pageCount; }
    int32_t ExtraPages() const { return m_header.extraPages; }
    uint32_t GlyphCount() const { return m_header.glyphCount; }
    const FontPage& Page(int32_t n) const { return Pages()[n]; }
    const uint8_t* PageBytes(int32_t n) const { return m_bytes.data() + Pages()[n].offset; }
    // A glyph at most half a cell wide steps half the size when advance is not proportional.
    bool IsHalfWidth(const FontGlyph& g) const { return 2 * static_cast<int32_t>(g.advance) <= m_header.cellSize; }

private:
    const FontPage* Pages() const { return reinterpret_cast<const FontPage*>(m_bytes.data() + m_header.pageOffset); }
    const FontGlyph* Glyphs() const { return reinterpret_cast<const FontGlyph*>(m_bytes.data() + m_header.glyphOffset); }
    std::vector<uint8_t> m_bytes;
    FontHeader m_header{};
};

// The built-in face (generated; see the script named in its data file): what the font draws with when no
// face file could be read. Unpacks into `out`; false when the built-in data does not unpack.
bool CFontBuiltinFace(std::vector<uint8_t>* out);
