// Every read goes through the bounds of the file image: data shorter than its header announces, runs
// that overshoot a row or the image and palette indices outside the palette are refused, never read.
#include "engine/gs/bitmap_image.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/gs/gs_context.h"
#include "engine/system/csl_buffer.h"

namespace vqd {

namespace {

// Decodes TGA, BMP, PIC and PVR file images held in memory into one common form, four bytes a
// pixel. A load function reads the file into a buffer and passes it to create, which builds the
// image object and runs its decode. Each decode checks the header, calls allocate to set pixels_,
// width_ and height_, and only then lets the pixel writers work through those members. Any nonzero
// decode result makes create drop the object and return null, so a caller never receives a
// half-decoded image. The colour helpers that follow are shared between the formats.
constexpr uint64_t kMaxPixels = 1ull << 28;  // 16,384 x 16,384

// Bytes are combined one at a time, so neither the alignment of the pointer nor the byte order of
// the host matters.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The casts come before the shifts because a top byte of 0x80 or more, shifted left by 24 as a
// signed int, would not fit.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The value's own low bits fill the three freed places: 0 stays 0 and 31 becomes 248 | 7 = 255, so
// both ends of the range are reached exactly.
uint8_t widen5(uint32_t x) { return static_cast<uint8_t>((x << 3) | (x & 7)); }
uint8_t widen6(uint32_t x) { return static_cast<uint8_t>((x << 2) | (x & 3)); }
// Multiplying by 17 repeats the nibble in both halves of the byte: 8 gives 0x88 and 15 gives 255.
uint8_t widen4(uint32_t x) { return static_cast<uint8_t>(x * 17); }

void put(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

// The caller chooses which state of the top bit means opaque. For 0x7C00 red is 31, widened to
// 255, and the top bit is clear: alpha is 255 when alpha_when_set is false and 0 when it is true.
void argb1555(uint8_t* out, uint32_t v, bool alpha_when_set) {
    const bool top = (v >> 15) & 1;
    put(out, widen5((v >> 10) & 31), widen5((v >> 5) & 31), widen5(v & 31), (top == alpha_when_set) ? 255 : 0);
}
void rgb565(uint8_t* out, uint32_t v) { put(out, widen5((v >> 11) & 31), widen6((v >> 5) & 63), widen5(v & 31), 255); }
void argb4444(uint8_t* out, uint32_t v, bool with_alpha) {
    put(out, widen4((v >> 8) & 15), widen4((v >> 4) & 15), widen4(v & 15), with_alpha ? widen4((v >> 12) & 15) : 255);
}

}  // namespace

// The allocator is settled once, here, so the destructor returns the pixels to the one they came
// from even if the library's current allocator has changed since.
cgs_image_base::cgs_image_base(isl_allocator* allocator)
    : allocator_(allocator != nullptr ? allocator : g_library_context->current_allocator) {}

cgs_image_base::~cgs_image_base() {
    if (pixels_ != nullptr) allocator_->free(pixels_);
}

// The object deletes itself when the count reaches zero, so a caller must not touch the pointer
// after giving up its reference.
void cgs_image_base::release() {
    if (--reference_count_ == 0) delete this;
}

// Width and height are set only once the pixels exist, so a failed call leaves them untouched.
// Call it at most once per image: a second call would overwrite pixels_ without freeing the first
// block.
bool cgs_image_base::allocate(uint32_t w, uint32_t h) {
    // The product is taken in 64 bits because 65,536 x 65,536 would wrap to 0 in 32. With the
    // limit of 2^28 pixels the block below is at most 1 GiB.
    if (w == 0 || h == 0 || uint64_t(w) * h > kMaxPixels) return false;
    pixels_ = static_cast<uint8_t*>(allocator_->allocate(size_t(w) * h * 4, 16));
    if (pixels_ == nullptr) return false;
    width_ = w;
    height_ = h;
    return true;
}

// ---- TGA

int32_t cgs_tga_image::decode(const uint8_t* d, size_t size) {
    // The fixed header takes 18 bytes, and the fields below are read from it without further
    // checks.
    if (size <= 18) return kGsFail;
    const uint32_t type = d[2], first = le16(d + 3), map_len = le16(d + 5), map_bits = d[7];
    const uint32_t w = le16(d + 12), h = le16(d + 14), depth = d[16], desc = d[17];
    const uint32_t bpp = depth / 8;
    const bool indexed = type == 1 || type == 9;
    // Only whole-byte depths of 8, 16, 24 and 32 pass, which lets every later step use bpp as a
    // byte stride.
    if (bpp == 0 || bpp > 4 || (depth % 8) != 0) return kGsFail;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return kGsFail;
    // Byte 0 holds the length of an identification field that sits between the header and the
    // colour map.
    const size_t map_at = 18 + size_t(d[0]);
    // Bits are rounded up to bytes: a 15-bit map entry takes (15 + 7) / 8 = 2 bytes.
    const uint32_t entry = (map_bits + 7) / 8;
    // Entries are read a whole number of bytes apart, so the map takes that stride times its length.
    const size_t map_bytes = indexed ? size_t(map_len) * entry : 0;
    size_t at = map_at + map_bytes;
    if (at > size || (indexed && (entry == 0 || entry > 4))) return kGsFail;
    const size_t need = size_t(w) * h * bpp;
    if (w == 0 || h == 0 || uint64_t(w) * h > kMaxPixels) return kGsFail;
    // A run packet covers at most 128 pixels: data too short for the image is refused before any block.
    const size_t least = type >= 9 ? (size_t(w) * h + 127) / 128 * (1 + bpp) : need;
    // For 300 run-length pixels of 3 bytes the least is 3 packets of 4 bytes, 12 in all. The
    // subtraction cannot wrap, since at was checked against size above.
    if (size - at < least) return kGsFail;
    if (!allocate(w, h)) return kGsFail;

    std::vector<uint8_t> expanded;
    const uint8_t* src = d + at;
    if (type >= 9) {
        expanded.resize(need);
        if (!unpack_rle(d, size, at, bpp, expanded.data(), need)) return kGsFail;
        src = expanded.data();
    } else if (at + need > size) {
        return kGsFail;
    }

    int32_t result = 0;
    if (indexed)
        result = decode_indexed(src, bpp, desc, d + map_at, first, map_len, entry);
    else if (type == 3 || type == 11)
        decode_grey(src, bpp, desc);
    else
        result = decode_truecolour(src, bpp, desc);
    if (result != 0) return result;
    // The header is copied last, so it is filled in only for an image that decoded completely.
    std::memcpy(header, d, 18);
    return 0;
}

// Expands the packets until exactly need bytes are written. Packets may cross row ends, since the
// output is treated as one long run of pixels. need is a multiple of bpp, so out lands on it
// exactly.
bool cgs_tga_image::unpack_rle(const uint8_t* d, size_t size, size_t at, uint32_t bpp, uint8_t* expanded,
                               size_t need) {
    size_t out = 0;
    while (out < need) {
        if (at >= size) return false;
        const uint8_t packet = d[at++];
        // The low seven bits store the length less one: 0x00 is one pixel and 0x7F is 128.
        const size_t n = size_t(packet & 0x7F) + 1;
        if (packet & 0x80) {
            if (at + bpp > size) return false;
            // One stored pixel is repeated n times. A run that would pass the end of the image is
            // cut there rather than refused.
            for (size_t i = 0; i < n && out < need; ++i, out += bpp) std::memcpy(&expanded[out], d + at, bpp);
            at += bpp;
        } else {
            // A raw packet must lie wholly in the file, even when the image needs only part of it.
            if (at + n * bpp > size) return false;
            const size_t take = std::min(n * bpp, need - out);
            std::memcpy(&expanded[out], d + at, take);
            out += take;
            at += n * bpp;
        }
    }
    return true;
}

namespace {

// Where stored pixel (x, y) of a TGA goes: rows run up from the bottom unless descriptor bit 0x20 is set,
// pixels right to left when 0x10 is.
size_t tga_position(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t desc) {
    // In a 4 x 3 image, stored pixel (1, 0) goes to row 2, position 9, with neither bit set, to
    // position 1 with 0x20 alone and to position 10 with 0x10 alone.
    const uint32_t row = (desc & 0x20) ? y : h - 1 - y;
    const uint32_t col = (desc & 0x10) ? w - 1 - x : x;
    return size_t(row) * w + col;
}

}  // namespace

// Looks each stored index up in the colour map. Map entries are numbered from first: with first at
// 16, index 20 reads entry 4.
int32_t cgs_tga_image::decode_indexed(const uint8_t* src, uint32_t bpp, uint32_t desc, const uint8_t* map,
                                      uint32_t first, uint32_t map_len, uint32_t entry) {
    // Three-byte entries overwrite only blue, green and red, so the alpha of 255 set here holds
    // for the whole image; four-byte entries bring their own alpha.
    uint8_t previous[4] = {0, 0, 0, 255};  // blue, green, red, alpha of the last colour-map entry read
    for (uint32_t y = 0; y < height_; ++y)
        for (uint32_t x = 0; x < width_; ++x) {
            const uint8_t* p = src + (size_t(y) * width_ + x) * bpp;
            uint8_t* out = pixels_ + tga_position(x, y, width_, height_, desc) * 4;
            const uint32_t index = bpp == 1 ? p[0] : le16(p);
            // Indices below the map's first entry become opaque white instead of failing. Handling
            // them first also keeps the subtraction below from wrapping.
            if (index < first) {
                put(out, 255, 255, 255, 255);
                continue;
            }
            if (index - first >= map_len) return kGsFail;
            std::memcpy(previous, map + size_t(index - first) * entry, entry);
            put(out, previous[2], previous[1], previous[0], previous[3]);
        }
    return 0;
}

// Only the first byte of each pixel counts as the grey level; with a larger bpp the remaining
// bytes are stepped over.
void cgs_tga_image::decode_grey(const uint8_t* src, uint32_t bpp, uint32_t desc) {
    for (uint32_t y = 0; y < height_; ++y)
        for (uint32_t x = 0; x < width_; ++x) {
            const uint8_t* p = src + (size_t(y) * width_ + x) * bpp;
            put(pixels_ + tga_position(x, y, width_, height_, desc) * 4, p[0], p[0], p[0], 255);
        }
}

// Pixels of three or four bytes are stored blue first. In two-byte pixels a clear top bit means
// opaque, the reverse of what the BMP and PVR decoders ask of argb1555.
int32_t cgs_tga_image::decode_truecolour(const uint8_t* src, uint32_t bpp, uint32_t desc) {
    // One-byte pixels are refused because the narrowest case below reads two bytes.
    if (bpp < 2) return kGsFail;
    for (uint32_t y = 0; y < height_; ++y)
        for (uint32_t x = 0; x < width_; ++x) {
            const uint8_t* p = src + (size_t(y) * width_ + x) * bpp;
            uint8_t* out = pixels_ + tga_position(x, y, width_, height_, desc) * 4;
            if (bpp == 2)
                argb1555(out, le16(p), false);
            else
                put(out, p[2], p[1], p[0], bpp == 4 ? p[3] : 255);
        }
    return 0;
}

// ---- BMP

namespace {

// Expands RLE4 (nibbles) or RLE8 into h rows of row_bytes, zeroed by the caller; false on data that
// leaves the rows or the file.
bool unpack_rle_rows(const uint8_t* d, size_t size, size_t at, uint32_t w, uint32_t h, uint32_t bits,
                     size_t row_bytes, uint8_t* rows) {
    // The position in stored rows, x in pixels rather than bytes. Rows are filled in file order;
    // palette_rows turns them over later if needed.
    uint32_t x = 0, y = 0;
    auto set = [&](uint32_t value) {
        uint8_t* row = rows + size_t(y) * row_bytes;
        if (bits == 8) {
            row[x] = static_cast<uint8_t>(value);
        } else {
            // The even pixel takes the high nibble and the odd one the low nibble. The other
            // nibble is kept, because a run may start or stop in the middle of a byte.
            const uint32_t shift = (x & 1) ? 0 : 4;
            row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0xF << shift)) | (value & 0xF) << shift);
        }
        ++x;
    };
    while (at + 2 <= size) {
        const uint8_t count = d[at], value = d[at + 1];
        at += 2;
        if (count != 0) {
            // Jumps and row ends move the position without a check, so it is checked here before
            // writing. A run must start inside a row, but one that goes past the row's end is
            // clipped by the loop below.
            if (y >= h || x >= w) return false;
            // In RLE4 the two nibbles of value alternate, starting with the high one: count 5 with
            // value 0x12 gives 1, 2, 1, 2, 1. The choice follows the place in the run, not the
            // parity of x.
            for (uint32_t i = 0; i < count && x < w; ++i) set(bits == 8 ? value : ((i & 1) ? value & 0xF : value >> 4));
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // Value 2 moves right and down by the next two bytes. Skipped pixels keep index 0 from
            // the zeroed buffer.
            if (at + 2 > size) return false;
            x += d[at];
            y += d[at + 1];
            at += 2;
        } else {
            // Any other value is a count of literal pixels: 5 pixels of RLE4 take 3 bytes. Unlike
            // a repeated run, a literal one that does not fit the row is refused.
            const size_t bytes = bits == 8 ? value : (size_t(value) + 1) / 2;
            if (at + bytes > size || y >= h || x + value > w) return false;
            for (uint32_t i = 0; i < value; ++i) set(bits == 8 ? d[at + i] : ((i & 1) ? d[at + i / 2] & 0xF : d[at + i / 2] >> 4));
            // Literal data is padded to an even length, so those 3 bytes advance the cursor by 4.
            // Without this the next pair would be read one byte off.
            at += (bytes + 1) & ~size_t(1);
        }
    }
    // Data that stops without an end marker is accepted, and the rows not reached stay at index 0.
    return true;
}

// Stored rows of palette indices (index_of(row, x) reads one) into opaque palette colours, rows from
// the top: false on an index past the palette.
template <typename IndexOf>
bool palette_rows(uint8_t* pixels, uint32_t w, uint32_t h, const uint8_t* rows, size_t row_bytes, bool top_down,
                  const uint8_t* palette, uint32_t palette_count, IndexOf index_of) {
    for (uint32_t y = 0; y < h; ++y) {
        // Output rows run from the top. In a bottom-up file of 10 rows, output row 0 therefore
        // comes from stored row 9.
        const uint8_t* row = rows + size_t(top_down ? y : h - 1 - y) * row_bytes;
        uint8_t* out = pixels + size_t(y) * w * 4;
        for (uint32_t x = 0; x < w; ++x, out += 4) {
            const uint32_t index = index_of(row, x);
            // The palette may hold fewer colours than the bit depth can name, so each index is
            // checked before its entry is read.
            if (index >= palette_count) return false;
            const uint8_t* e = palette + size_t(index) * 4;
            put(out, e[2], e[1], e[0], 255);
        }
    }
    return true;
}

}  // namespace

bool cgs_bmp_image::unpack_rle4(const uint8_t* d, size_t size, size_t at, uint32_t w, uint32_t h, size_t row_bytes,
                                uint8_t* out) {
    return unpack_rle_rows(d, size, at, w, h, 4, row_bytes, out);
}

bool cgs_bmp_image::unpack_rle8(const uint8_t* d, size_t size, size_t at, uint32_t w, uint32_t h, size_t row_bytes,
                                uint8_t* out) {
    return unpack_rle_rows(d, size, at, w, h, 8, row_bytes, out);
}

// Returns a layout code for decode_direct. For 16 bits the low part is 2 for 565, 3 for 1555 and 4
// for 4444; for 32 bits it is 5, or 6 when red is in the top byte. Bit 0x80 means the pixel's
// alpha is used; without it the image is opaque. Palette depths get 1, which their decoders never
// look at.
uint32_t cgs_bmp_image::pixel_layout(uint32_t bits, bool fields, uint32_t info, uint32_t red_mask,
                                     uint32_t alpha_mask) {
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 24: return 1;
        case 16:
            if (fields && red_mask == 0xF800) return 2;
            if (fields && info > 40) return (red_mask == 0x0F00 ? 4 : 3) | (alpha_mask != 0 ? 0x80 : 0);
            return 3;
        case 32: return !fields ? 0x85 : (red_mask == 0xFF000000 ? 0x46 : 5);
        default: return 0;
    }
}

int32_t cgs_bmp_image::decode_1bit(const uint8_t* rows, size_t row_bytes, bool top_down, const uint8_t* palette,
                                   uint32_t palette_count) {
    // The leftmost pixel is in the highest bit: x = 10 reads byte 1, bit 5.
    const auto index_of = [](const uint8_t* row, uint32_t x) { return uint32_t(row[x / 8] >> (7 - (x & 7))) & 1; };
    return palette_rows(pixels_, width_, height_, rows, row_bytes, top_down, palette, palette_count, index_of)
               ? 0
               : kGsFail;
}

int32_t cgs_bmp_image::decode_4bit(const uint8_t* rows, size_t row_bytes, bool top_down, const uint8_t* palette,
                                   uint32_t palette_count) {
    const auto index_of = [](const uint8_t* row, uint32_t x) {
        return uint32_t((x & 1) ? row[x / 2] & 0xF : row[x / 2] >> 4);
    };
    return palette_rows(pixels_, width_, height_, rows, row_bytes, top_down, palette, palette_count, index_of)
               ? 0
               : kGsFail;
}

int32_t cgs_bmp_image::decode_8bit(const uint8_t* rows, size_t row_bytes, bool top_down, const uint8_t* palette,
                                   uint32_t palette_count) {
    const auto index_of = [](const uint8_t* row, uint32_t x) { return uint32_t(row[x]); };
    return palette_rows(pixels_, width_, height_, rows, row_bytes, top_down, palette, palette_count, index_of)
               ? 0
               : kGsFail;
}

// Converts pixels that carry their colour directly, 16, 24 or 32 bits each. The row data must
// already be known to cover height_ rows of row_bytes, since nothing is checked here.
void cgs_bmp_image::decode_direct(const uint8_t* rows, size_t row_bytes, bool top_down, uint32_t bits,
                                  uint32_t layout) {
    for (uint32_t y = 0; y < height_; ++y) {
        const uint8_t* row = rows + size_t(top_down ? y : height_ - 1 - y) * row_bytes;
        uint8_t* out = pixels_ + size_t(y) * width_ * 4;
        for (uint32_t x = 0; x < width_; ++x, out += 4) {
            if (bits == 16) {
                const uint32_t v = le16(row + x * 2);
                if ((layout & 0x7F) == 2)
                    rgb565(out, v);
                else if ((layout & 0x7F) == 4)
                    argb4444(out, v, (layout & 0x80) != 0);
                else if (layout & 0x80)
                    argb1555(out, v, true);
                else
                    argb1555(out, v | 0x8000, true);
            } else {
                const uint8_t* p = row + size_t(x) * (bits / 8);
                if ((layout & 0x3F) == 6) p += 1;  // red in the top byte: the colour is bytes 1-3
                // Only 32-bit layouts can carry 0x80 on this branch, so the read of a fourth byte
                // never happens for 24-bit rows. Alpha is taken from the pixel's start, not from
                // the shifted p.
                put(out, p[2], p[1], p[0], (layout & 0x80) ? row[size_t(x) * 4 + 3] : 255);
            }
        }
    }
}

int32_t cgs_bmp_image::decode(const uint8_t* d, size_t size) {
    // More than 54 bytes guarantees that the header fields read below are present.
    if (size <= 54 || d[0] != 'B' || d[1] != 'M') return kGsFail;
    const uint32_t info = le32(d + 14);
    const int32_t sw = static_cast<int32_t>(le32(d + 18)), sh = static_cast<int32_t>(le32(d + 22));
    const uint32_t bits = le16(d + 28), compression = le32(d + 30), used = le32(d + 46);
    // A negative height marks rows stored from the top. INT32_MIN is refused because negating it
    // would overflow.
    if (sw <= 0 || sh == 0 || sh == INT32_MIN) return kGsFail;
    const uint32_t w = uint32_t(sw), h = uint32_t(sh < 0 ? -sh : sh);
    const bool top_down = sh < 0;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return kGsFail;
    const bool fields = compression == 3;
    // Both masks are read at fixed file offsets. After a 40-byte info header, byte 66 is already
    // pixel data, which is why pixel_layout consults the alpha mask only for longer headers.
    const uint32_t red_mask = size >= 58 ? le32(d + 54) : 0;
    const uint32_t alpha_mask = size >= 70 ? le32(d + 66) : 0;
    if (info > size) return kGsFail;
    size_t at = 14 + size_t(info);
    const size_t palette_at = at;
    uint32_t palette_count = 0;
    if (bits <= 8) {
        // Zero colours used means a full palette, such as 16 entries for 4 bits.
        palette_count = used != 0 ? used : (1u << bits);
        if (palette_count > 256) return kGsFail;
        at += size_t(palette_count) * 4;
    } else if (fields && info < 52) {
        // With a 40-byte info header the three 4-byte masks follow it from byte 54, so the pixels
        // start at 66. Headers of 52 bytes or more contain the masks already.
        at += 12;
    }
    // The whole palette has been added to at by now, so this check also covers every palette entry
    // read later.
    if (at > size) return kGsFail;

    const uint32_t layout = pixel_layout(bits, fields, info, red_mask, alpha_mask);

    // allocate makes the same check, but the buffer for run-length data is sized before it is
    // called and needs the limit too.
    if (uint64_t(w) * h > kMaxPixels) return kGsFail;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
    const size_t row_bytes = (size_t(w) * bits + 31) / 32 * 4;
    std::vector<uint8_t> expanded;
    const uint8_t* rows = d + at;
    if ((bits == 8 && compression == 1) || (bits == 4 && compression == 2)) {
        expanded.assign(row_bytes * h, 0);
        const bool unpacked = bits == 8 ? unpack_rle8(d, size, at, w, h, row_bytes, expanded.data())
                                        : unpack_rle4(d, size, at, w, h, row_bytes, expanded.data());
        if (!unpacked) return kGsFail;
        rows = expanded.data();
    } else if (at + row_bytes * h > size) {
        return kGsFail;
    }
    if (!allocate(w, h)) return kGsFail;

    const uint8_t* palette = d + palette_at;
    switch (bits) {
        case 1: return decode_1bit(rows, row_bytes, top_down, palette, palette_count);
        case 4: return decode_4bit(rows, row_bytes, top_down, palette, palette_count);
        case 8: return decode_8bit(rows, row_bytes, top_down, palette, palette_count);
        default: decode_direct(rows, row_bytes, top_down, bits, layout); return 0;
    }
}

// ---- PIC

int32_t cgs_pic_image::decode(const uint8_t* d, size_t size) {
    // The magic is the bytes 53 80 F6 34, as the container check reads them.
    if (size < 104 || le32(d) != 0x34F68053 || std::memcmp(d + 88, "PICT", 4) != 0) return kGsFail;
    const uint32_t w = be16(d + 92), h = be16(d + 94);
    // One entry of the channel list. A nonzero chained says another entry follows, and mask names
    // the channels the packet carries.
    struct packet {
        uint8_t chained, bits, type, mask;
    } list[16];
    uint32_t count = 0;
    size_t at = 104;
    for (;;) {
        // The list holds 16 packets: a file that chains more is refused.
        if (count == 16 || at + 4 > size) return kGsFail;
        list[count] = {d[at], d[at + 1], d[at + 2], d[at + 3]};
        std::memcpy(packets[count], d + at, 4);
        at += 4;
        if (list[count++].chained == 0) break;
    }
    if (!allocate(w, h)) return kGsFail;
    // A packet writes only the channels in its mask. Starting from opaque black leaves alpha at
    // 255 in files that store no alpha.
    for (size_t i = 0; i < size_t(w) * h; ++i) put(pixels_ + i * 4, 0, 0, 0, 255);
    header.magic = le32(d);
    std::memcpy(header.version_and_comment, d + 4, 84);
    header.id = uint32_t(d[88]) << 24 | uint32_t(d[89]) << 16 | uint32_t(d[90]) << 8 | d[91];
    header.width = static_cast<uint16_t>(w), header.height = static_cast<uint16_t>(h);
    header.ratio = uint32_t(d[96]) << 24 | uint32_t(d[97]) << 16 | uint32_t(d[98]) << 8 | d[99];
    header.fields = be16(d + 100), header.padding = be16(d + 102);
    packet_count = count;

    // Each line is stored as one block per packet, in list order. The shared cursor carries the
    // position from one block to the next, so neither loop can be reordered.
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* line = pixels_ + size_t(y) * w * 4;
        for (uint32_t k = 0; k < count; ++k)
            if (decode_packet(d, size, &at, line, list[k].type, list[k].mask) != 0) return kGsFail;
    }
    return 0;
}

// Decodes one packet's share of one line and moves the cursor past it. On failure the cursor is
// left as it was.
int32_t cgs_pic_image::decode_packet(const uint8_t* d, size_t size, size_t* cursor, uint8_t* line, uint8_t type,
                                     uint8_t mask) {
    const uint32_t w = width_;
    size_t at = *cursor;
    uint32_t channels[4], n = 0;
    // Mask bits from 0x80 down select channels 0 to 3: 0xE0 gives channels 0, 1 and 2 with three
    // bytes a pixel, and 0x10 gives channel 3 alone with one.
    for (uint32_t c = 0; c < 4; ++c)
        if (mask & (0x80 >> c)) channels[n++] = c;
    auto write = [&](uint32_t x, const uint8_t* src) {
        for (uint32_t c = 0; c < n; ++c) line[size_t(x) * 4 + channels[c]] = src[c];
    };
    if (type == 0) {
        if (at + size_t(w) * n > size) return kGsFail;
        for (uint32_t x = 0; x < w; ++x, at += n) write(x, d + at);
    } else if (type == 2) {
        uint32_t x = 0;
        while (x < w) {
            if (at >= size) return kGsFail;
            const uint8_t c = d[at++];
            if (c < 128) {
                const uint32_t run = c + 1u;
                if (at + size_t(run) * n > size) return kGsFail;
                // Pixels beyond the line's end are not written, but their bytes are still consumed
                // so that the next packet starts in the right place.
                for (uint32_t i = 0; i < run; ++i, at += n)
                    if (x < w) write(x++, d + at);
            } else {
                // Codes 129 to 255 repeat one pixel 2 to 128 times. Code 128 takes its count from
                // the next two bytes instead, high byte first.
                uint32_t run = c - 127u;
                if (c == 128) {
                    if (at + 2 > size) return kGsFail;
                    run = be16(d + at);
                    at += 2;
                }
                if (at + n > size) return kGsFail;
                for (uint32_t i = 0; i < run && x < w; ++i) write(x++, d + at);
                at += n;
            }
        }
    }
    *cursor = at;
    return 0;
}

// ---- PVR

uint32_t gs_twiddle_to_linear(uint32_t n, uint32_t width) {
    // The even bits of n form the row and the odd bits the column. For n = 6, binary 110, the row
    // is 2 and the column 1, so a width of 8 gives 17.
    uint32_t row = 0, col = 0;
    for (uint32_t k = 0; k < 12; ++k) {
        row |= ((n >> (2 * k)) & 1) << k;
        col |= ((n >> (2 * k + 1)) & 1) << k;
    }
    return row * width + col;
}

// The inverse step for one axis: the low ten bits move to the even places, so 5, binary 101,
// becomes 17, binary 10001. A column's result is shifted left once more to fill the odd places.
uint32_t gs_twiddle_spread(uint32_t v) {
    uint32_t out = 0;
    for (uint32_t j = 0; j < 10; ++j) out |= ((v >> j) & 1) << (2 * j);
    return out;
}

// Turns one-byte indices into colours through a 16-bit palette, writing the rows in reverse order.
// The output must have room for four bytes a pixel.
int32_t cgs_pvr_image::convert_palette16(uint8_t* out, const uint8_t* indices, uint32_t w, uint32_t h,
                                         const uint16_t* palette, uint32_t entries, uint32_t pixel_format) {
    if (out == nullptr || indices == nullptr || palette == nullptr || pixel_format > 2) return kGsFail;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t index = indices[size_t(y) * w + x];
            if (index >= entries) return kGsFail;
            const uint32_t v = palette[index];
            uint8_t* p = out + (size_t(h - 1 - y) * w + x) * 4;
            if (pixel_format == 0)
                argb1555(p, v, true);
            else if (pixel_format == 1)
                rgb565(p, v);
            else
                argb4444(p, v, true);
        }
    return 0;
}

int32_t cgs_pvr_image::decode(const uint8_t* d, size_t size) {
    if (size < 12) return kGsFail;
    size_t at = 0;
    if (std::memcmp(d, "GBIX", 4) == 0) {
        // A leading GBIX block is skipped by its stored length plus its own 8-byte head.
        at = 8 + size_t(le32(d + 4));
    } else if (std::memcmp(d, "PVRT", 4) != 0) {
        return kGsFail;
    }
    if (at > size || size - at < 16) return kGsFail;
    const uint8_t* c = d + at;
    const uint32_t pixel_format = c[8], data_format = c[9];
    const uint32_t w = le16(c + 12), h = le16(c + 14);
    if (pixel_format > 6 || (pixel_format >= 3 && pixel_format <= 5)) return kGsFail;
    size_t data = at + 16;
    const uint8_t* palette = nullptr;
    if (data_format == 5 || data_format == 6) {
        // The palette stands before the texels: 256 or 16 entries of four bytes.
        const size_t bytes = data_format == 5 ? 1024 : 64;
        if (data + bytes > size) return kGsFail;
        palette = d + data;
        data += bytes;
    }
    if (pixel_format == 6 && palette == nullptr) return kGsFail;
    if (w == 0 || h == 0) return kGsFail;
    const size_t count = size_t(w) * h;
    // Bytes per stored texel: a palette index takes one byte, a 16-bit colour two.
    const uint32_t unit = pixel_format == 6 ? 1 : 2;
    if (count > kMaxPixels) return kGsFail;
    const bool quantised = data_format == 3 || data_format == 4 || data_format == 16 || data_format == 17;
    // The stored texels (or the code book and its indices) must all lie in the file before any block is made.
    const size_t stored = quantised ? size_t(w / 2) * (w / 2) : count * unit;
    if (data > size || size - data < stored) return kGsFail;
    // Texels that no branch below fills stay 0.
    std::vector<uint16_t> texels(count, 0);
    auto read = [&](size_t n) -> uint16_t { return unit == 1 ? d[data + n] : le16(d + data + n * 2); };

    if (data_format == 1) {
        if (data + count * unit > size) return kGsFail;
        for (size_t n = 0; n < count; ++n) {
            const uint32_t pos = gs_twiddle_to_linear(uint32_t(n), w);
            if (pos < count) texels[pos] = read(n);
        }
    } else if (data_format == 13) {
        if (data + count * unit > size) return kGsFail;
        // A non-square image is a row of m x m squares along its longer side, each twiddled
        // separately. In a 16 x 8 image, row 1, column 9 lies in block 1 and reads texel 3 + 64 =
        // 67.
        const uint32_t m = w < h ? w : h;
        for (uint32_t i = 0; i < h; ++i)
            for (uint32_t k = 0; k < w; ++k) {
                const uint32_t block = (w >= h) ? k / m : i / m;
                const size_t src = (gs_twiddle_spread(i % m) | gs_twiddle_spread(k % m) << 1) + size_t(m) * m * block;
                if (src < count) texels[size_t(i) * w + k] = read(src);
            }
    } else if (data_format == 3 || data_format == 4 || data_format == 16 || data_format == 17) {
        if (pixel_format == 6) return kGsFail;
        uint32_t entries = 256;
        if (data_format >= 16) {
            // The smaller code books depend on the width: 8 gives 16 entries, 32 gives 32, 64
            // gives 128, and 256 or more gives 256.
            entries = w < 16 ? 16 : (w > 256 ? 256 : w);
            if (entries == 64) entries = 128;
        }
        const size_t book = data;
        const uint32_t side = w / 2;
        // Each code book entry holds a 2 x 2 block of 16-bit texels, 8 bytes, and the one-byte
        // block indices follow the book. A width of 1 makes side 0, so the loop below never
        // divides by it.
        const size_t indices = data + size_t(entries) * 8;
        if (indices + size_t(side) * side > size) return kGsFail;
        for (size_t n = 0; n < size_t(side) * side; ++n) {
            const uint32_t pos = gs_twiddle_to_linear(uint32_t(n), side);
            const uint32_t bx = pos % side, by = pos / side;
            const uint32_t e = d[indices + n];
            if (e >= entries) return kGsFail;
            const uint8_t* q = d + book + size_t(e) * 8;
            const uint32_t x = bx * 2, y = by * 2;
            // The block grid is square and sized by the width, so blocks that fall below a shorter
            // image are passed over.
            if (x + 1 >= w || y + 1 >= h) continue;
            // An entry is stored column by column: top left, bottom left, top right, bottom right.
            texels[size_t(y) * w + x] = le16(q);
            texels[size_t(y + 1) * w + x] = le16(q + 2);
            texels[size_t(y) * w + x + 1] = le16(q + 4);
            texels[size_t(y + 1) * w + x + 1] = le16(q + 6);
        }
    } else {
        if (data + count * unit > size) return kGsFail;
        for (size_t n = 0; n < count; ++n) texels[n] = read(n);
    }

    if (!allocate(w, h)) return kGsFail;
    if (pixel_format == 6) return convert_palette(texels.data(), palette, data_format == 6 ? 16 : 256);
    convert_16bit(texels.data(), pixel_format);
    return 0;
}

// Writes the rows in reverse order, so the first stored row becomes the last in pixels_.
void cgs_pvr_image::convert_16bit(const uint16_t* texels, uint32_t pixel_format) {
    for (uint32_t y = 0; y < height_; ++y)
        for (uint32_t x = 0; x < width_; ++x) {
            const uint16_t v = texels[size_t(y) * width_ + x];
            uint8_t* out = pixels_ + (size_t(height_ - 1 - y) * width_ + x) * 4;
            if (pixel_format == 0)
                argb1555(out, v, true);
            else if (pixel_format == 1)
                rgb565(out, v);
            else
                argb4444(out, v, true);
        }
}

// Palette entries are copied byte for byte and, unlike in convert_16bit, rows keep their stored
// order.
int32_t cgs_pvr_image::convert_palette(const uint16_t* indices, const uint8_t* palette, uint32_t entries) {
    for (size_t n = 0; n < size_t(width_) * height_; ++n) {
        if (indices[n] >= entries) return kGsFail;
        std::memcpy(pixels_ + n * 4, palette + size_t(indices[n]) * 4, 4);
    }
    return 0;
}

// ---- creation

namespace {
// Null data or a failed allocation gives null. decode can fail after its pixels were allocated,
// and the destructor behind release gives them back.
template <typename T>
T* create(const void* data, size_t size, isl_allocator* allocator) {
    if (data == nullptr) return nullptr;
    T* image = new (std::nothrow) T(allocator);
    if (image == nullptr) return nullptr;
    if (image->decode(static_cast<const uint8_t*>(data), size) != 0) {
        image->release();
        return nullptr;
    }
    return image;
}
}  // namespace

cgs_tga_image* cgs_tga_image_create(const void* d, size_t s, isl_allocator* a) { return create<cgs_tga_image>(d, s, a); }
cgs_bmp_image* cgs_bmp_image_create(const void* d, size_t s, isl_allocator* a) { return create<cgs_bmp_image>(d, s, a); }
cgs_pic_image* cgs_pic_image_create(const void* d, size_t s, isl_allocator* a) { return create<cgs_pic_image>(d, s, a); }
cgs_pvr_image* cgs_pvr_image_create(const void* d, size_t s, isl_allocator* a) { return create<cgs_pvr_image>(d, s, a); }

namespace {
// The image holds its own copy of everything it needs from the file, so the buffer can be released
// before the image is returned. A buffer whose state is not 1 is never decoded, but it is still
// released.
template <typename T>
T* load(const char* path, uint32_t flags, isl_allocator* allocator) {
    csl_buffer* buffer = csl_buffer_load(path, flags, allocator);
    if (buffer == nullptr) return nullptr;
    T* image = buffer->state == 1 ? create<T>(buffer->data, buffer->size, allocator) : nullptr;
    csl_buffer_release(buffer);
    return image;
}
}  // namespace

cgs_tga_image* cgs_tga_image_load(const char* p, uint32_t f, isl_allocator* a) { return load<cgs_tga_image>(p, f, a); }
cgs_bmp_image* cgs_bmp_image_load(const char* p, uint32_t f, isl_allocator* a) { return load<cgs_bmp_image>(p, f, a); }
cgs_pic_image* cgs_pic_image_load(const char* p, uint32_t f, isl_allocator* a) { return load<cgs_pic_image>(p, f, a); }
cgs_pvr_image* cgs_pvr_image_load(const char* p, uint32_t f, isl_allocator* a) { return load<cgs_pvr_image>(p, f, a); }

}  // namespace vqd
