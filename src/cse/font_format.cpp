/*
 * Checks a font face held in memory, keeps a copy of it, finds glyphs in that copy, and unpacks
 * the built-in face. Load runs every check on the caller's bytes and stores the copy and the
 * header only after the last one has passed. Find and the accessors can therefore read the tables
 * in place without range checks of their own. Find also needs the ascending code order that Load
 * enforces. CFontBuiltinFace only unpacks bytes and does not check them as a face.
 */
#include "src/cse/font_format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/system/kvlz.h"

namespace {
namespace font_file {

bool Fail(char* error, size_t errorSize, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool Fail(char* error, size_t errorSize, const char* format, ...) {
    // A null or zero-sized buffer drops the message but not the result, which is false so that a
    // check can fail and return in one statement.
    if (error != nullptr && errorSize > 0) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(error, errorSize, format, args);
        va_end(args);
    }
    return false;
}

// Whether [offset, offset + count * each) lies inside the file, without overflow.
bool Inside(uint64_t offset, uint64_t count, uint64_t each, uint64_t size) {
    // The first test keeps the subtraction from wrapping. With size 100 and offset 96, one 16-byte
    // entry fails because 16 > 4.
    return offset <= size && count * each <= size - offset;
}

}  // namespace font_file
}  // namespace

bool CFontFace::Load(const void* bytes, size_t size, char* error, size_t errorSize) {
    using font_file::Fail;
    using font_file::Inside;
    // The old face goes before the first check, so a failed Load leaves the object empty even if
    // it held a good face.
    m_bytes.clear();
    m_header = FontHeader{};
    if (bytes == nullptr || size < sizeof(FontHeader)) return Fail(error, errorSize, "the file is shorter than its header");
    FontHeader h;
    std::memcpy(&h, bytes, sizeof h);
    if (h.magic != kFontMagic) return Fail(error, errorSize, "not a font face file");
    if (h.version != kFontVersion) return Fail(error, errorSize, "font face version %u is not %u", h.version, kFontVersion);
    if (h.headerSize != sizeof(FontHeader)) return Fail(error, errorSize, "header size %u is not 32", h.headerSize);
    if (h.fileSize != size) return Fail(error, errorSize, "the file holds %zu bytes, its header says %u", size, h.fileSize);
    if (h.cellSize == 0) return Fail(error, errorSize, "the cell size is 0");
    if (uint32_t{h.pageCount} + h.extraPages == 0 || uint32_t{h.pageCount} + h.extraPages > kFontMaxPages)
        return Fail(error, errorSize, "%u pages and %u extra pages", h.pageCount, h.extraPages);
    // Pages() reads the table through a cast pointer, so its offset must be a multiple of 4; an
    // offset below 32 would overlap the header.
    if ((h.pageOffset & 3) != 0 || !Inside(h.pageOffset, h.pageCount, sizeof(FontPage), size) || h.pageOffset < sizeof h)
        return Fail(error, errorSize, "the page table (%u pages at %u) is not inside the file", h.pageCount, h.pageOffset);
    if ((h.glyphOffset & 3) != 0 || !Inside(h.glyphOffset, h.glyphCount, sizeof(FontGlyph), size) || h.glyphOffset < sizeof h)
        return Fail(error, errorSize, "the character table (%u glyphs at %u) is not inside the file", h.glyphCount, h.glyphOffset);
    const auto* base = static_cast<const uint8_t*>(bytes);
    std::vector<FontPage> pages(h.pageCount);
    if (h.pageCount > 0) std::memcpy(pages.data(), base + h.pageOffset, sizeof(FontPage) * h.pageCount);
    for (uint32_t i = 0; i < h.pageCount; ++i) {
        const FontPage& p = pages[i];
        if (p.size < 4 || !Inside(p.offset, p.size, 1, size))
            return Fail(error, errorSize, "page %u (%u bytes at %u) is not inside the file", i, p.size, p.offset);
        if (p.width == 0 || p.height == 0) return Fail(error, errorSize, "page %u has no size", i);
    }
    const uint32_t pageLimit = uint32_t{h.pageCount} + h.extraPages;
    uint32_t previous = 0;
    for (uint32_t i = 0; i < h.glyphCount; ++i) {
        FontGlyph g;
        std::memcpy(&g, base + h.glyphOffset + sizeof(FontGlyph) * i, sizeof g);
        if (g.code > kFontMaxCode) return Fail(error, errorSize, "glyph %u has code 0x%X", i, g.code);
        // Strict order also rules out duplicates, and the binary search in Find depends on it. The
        // test on i lets the first glyph have code 0.
        if (i > 0 && g.code <= previous)
            return Fail(error, errorSize, "glyph %u (0x%X) does not follow 0x%X in order", i, g.code, previous);
        previous = g.code;
        if (g.page >= pageLimit) return Fail(error, errorSize, "glyph 0x%X names page %u of %u", g.code, g.page, pageLimit);
        // Only pages inside the file have a known size, so a rectangle on an extra page is not
        // checked. On a 256-pixel-wide page, x 250 with w 10 is refused, as 260 > 256.
        if (g.page < h.pageCount) {
            const FontPage& p = pages[g.page];
            if (uint32_t{g.x} + g.w > p.width || uint32_t{g.y} + g.h > p.height)
                return Fail(error, errorSize, "glyph 0x%X reaches past its %ux%u page", g.code, p.width, p.height);
        }
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    m_bytes.assign(p, p + size);
    m_header = h;
    return true;
}

const FontGlyph* CFontFace::Find(uint32_t code) const {
    // Clear empties the bytes but leaves the header, so the glyph count alone can't tell that a
    // face is loaded.
    if (m_bytes.empty()) return nullptr;
    const FontGlyph* first = Glyphs();
    const FontGlyph* last = first + m_header.glyphCount;
    // The search gives the first glyph whose code is not below the wanted one. With codes 65 and
    // 67, asking for 66 lands on 67, so equality is tested before returning.
    const FontGlyph* g = std::lower_bound(first, last, code, [](const FontGlyph& a, uint32_t c) { return a.code < c; });
    return g != last && g->code == code ? g : nullptr;
}

extern const uint8_t kBuiltinFontFace[];
extern const uint32_t kBuiltinFontFaceSize;

bool CFontBuiltinFace(std::vector<uint8_t>* out) {
    vqd::kvlz_header header;
    if (!vqd::kvlz_header_read(kBuiltinFontFace, kBuiltinFontFaceSize, &header) || header.unpacked_size == 0) return false;
    out->resize(header.unpacked_size);
    // A failed unpack empties the output, so no half-written face is left in it.
    if (vqd::kvlz_decompress(out->data(), header.unpacked_size, kBuiltinFontFace, kBuiltinFontFaceSize) < 0) {
        out->clear();
        return false;
    }
    return true;
}
