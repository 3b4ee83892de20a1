// Decoders of the four plain image containers (TGA, BMP, Softimage PIC, PowerVR) into one block of
// 32-bit pixels, rows from the top, bytes red, green, blue, alpha.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

class isl_allocator;

class cgs_image_base {
public:
    void add_ref() { ++reference_count_; }
    void release();
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint8_t* pixels() const { return pixels_; }
    size_t byte_size() const { return size_t(width_) * height_ * 4; }

protected:
    explicit cgs_image_base(isl_allocator* allocator);
    virtual ~cgs_image_base();
    // Allocates the pixel block for w x h; false when it cannot.
    bool allocate(uint32_t w, uint32_t h);

    int32_t reference_count_ = 1;
    uint32_t width_ = 0, height_ = 0;
    uint8_t* pixels_ = nullptr;
    isl_allocator* allocator_;
};

class cgs_tga_image : public cgs_image_base {
public:
    explicit cgs_tga_image(isl_allocator* a) : cgs_image_base(a) {}
    int32_t decode(const uint8_t* data, size_t size);
    uint8_t header[18] = {};

private:
    // Expands run-length packets from data + at into need bytes of pixels of bpp bytes; false when the
    // file ends first.
    static bool unpack_rle(const uint8_t* data, size_t size, size_t at, uint32_t bpp, uint8_t* out, size_t need);
    // The pixel workers read stored pixels of bpp bytes (rows in the order and direction of the descriptor
    // byte) into the pixel block, rows from the top. 0, or E_FAIL.
    // Colour-map indices; the map holds map_length entries of entry bytes for indices from first on.
    int32_t decode_indexed(const uint8_t* pixels, uint32_t bpp, uint32_t descriptor, const uint8_t* map,
                           uint32_t first, uint32_t map_length, uint32_t entry);
    void decode_grey(const uint8_t* pixels, uint32_t bpp, uint32_t descriptor);
    int32_t decode_truecolour(const uint8_t* pixels, uint32_t bpp, uint32_t descriptor);
};

class cgs_bmp_image : public cgs_image_base {
public:
    explicit cgs_bmp_image(isl_allocator* a) : cgs_image_base(a) {}
    int32_t decode(const uint8_t* data, size_t size);

private:
    // How direct pixels are laid out: 1 palette or 24-bit, 2 R5G6B5, 3 X1R5G5B5, 4 A4R4G4B4, 5 32-bit,
    // 6 32-bit with red in the top byte; 0x80 keeps the alpha channel. 0 for another bit count.
    static uint32_t pixel_layout(uint32_t bits, bool bit_fields, uint32_t info_size, uint32_t red_mask,
                                 uint32_t alpha_mask);
    // Expand RLE4 or RLE8 data from data + at into h zeroed rows of row_bytes; false on data that leaves
    // the rows or the file.
    static bool unpack_rle4(const uint8_t* data, size_t size, size_t at, uint32_t w, uint32_t h, size_t row_bytes,
                            uint8_t* out);
    static bool unpack_rle8(const uint8_t* data, size_t size, size_t at, uint32_t w, uint32_t h, size_t row_bytes,
                            uint8_t* out);
    // The pixel workers read stored rows of row_bytes (the bottom row first unless top_down) into the
    // pixel block, rows from the top. The indexed ones look up palette_count entries of 4 bytes and fail
    // (E_FAIL) on an index past them.
    int32_t decode_1bit(const uint8_t* rows, size_t row_bytes, bool top_down, const uint8_t* palette,
                        uint32_t palette_count);
    int32_t decode_4bit(const uint8_t* rows, size_t row_bytes, bool top_down, const uint8_t* palette,
                        uint32_t palette_count);
    int32_t decode_8bit(const uint8_t* rows, size_t row_bytes, bool top_down, const uint8_t* palette,
                        uint32_t palette_count);
    // 16-, 24- and 32-bit pixels of the given layout.
    void decode_direct(const uint8_t* rows, size_t row_bytes, bool top_down, uint32_t bits, uint32_t layout);
};

class cgs_pic_image : public cgs_image_base {
public:
    explicit cgs_pic_image(isl_allocator* a) : cgs_image_base(a) {}
    int32_t decode(const uint8_t* data, size_t size);

    // The 104-byte header, the big-endian fields in native order.
    struct file_header {
        uint32_t magic;
        uint8_t version_and_comment[84];
        uint32_t id;
        uint16_t width, height;
        uint32_t ratio;
        uint16_t fields, padding;
    } header = {};
    // Channel packets: chained, bits per channel, type, channel mask. The list holds 16.
    uint8_t packets[16][4] = {};
    uint32_t packet_count = 0;

private:
    // Reads one packet's data for one scan line from data + *at (moving *at past it) and writes the
    // channels of its mask into the line's pixels: E_FAIL when the file ends first. Packets of a type
    // other than 0 (uncompressed) and 2 (mixed run-length) read nothing.
    int32_t decode_packet(const uint8_t* data, size_t size, size_t* at, uint8_t* line, uint8_t type, uint8_t mask);
};

class cgs_pvr_image : public cgs_image_base {
public:
    explicit cgs_pvr_image(isl_allocator* a) : cgs_image_base(a) {}
    int32_t decode(const uint8_t* data, size_t size);
    // Byte indices through a palette of 16-bit colours (pixel format 0 ARGB1555, 1 RGB565, 2 ARGB4444)
    // into width x height 32-bit pixels, stored row j becoming output row height - 1 - j. 0, or E_FAIL for
    // another pixel format or an index past the palette. No decode path uses it.
    static int32_t convert_palette16(uint8_t* out, const uint8_t* indices, uint32_t width, uint32_t height,
                                     const uint16_t* palette, uint32_t palette_entries, uint32_t pixel_format);

private:
    // Row-major 16-bit texels of pixel format 0, 1 or 2 into the pixel block, turned upside down.
    void convert_16bit(const uint16_t* texels, uint32_t pixel_format);
    // Row-major byte indices through a palette of 32-bit entries taken unchanged, rows kept: E_FAIL on an
    // index past palette_entries.
    int32_t convert_palette(const uint16_t* indices, const uint8_t* palette, uint32_t palette_entries);
};

// Null when the data is refused.
cgs_tga_image* cgs_tga_image_create(const void* data, size_t size, isl_allocator* allocator);
cgs_bmp_image* cgs_bmp_image_create(const void* data, size_t size, isl_allocator* allocator);
cgs_pic_image* cgs_pic_image_create(const void* data, size_t size, isl_allocator* allocator);
cgs_pvr_image* cgs_pvr_image_create(const void* data, size_t size, isl_allocator* allocator);

// The same from a file read whole (the caller's buffer flags); null when the file cannot be read or decoded.
cgs_tga_image* cgs_tga_image_load(const char* path, uint32_t flags, isl_allocator* allocator);
cgs_bmp_image* cgs_bmp_image_load(const char* path, uint32_t flags, isl_allocator* allocator);
cgs_pic_image* cgs_pic_image_load(const char* path, uint32_t flags, isl_allocator* allocator);
cgs_pvr_image* cgs_pvr_image_load(const char* path, uint32_t flags, isl_allocator* allocator);

// Row-major position of twiddled texel n in an image of the given width.
uint32_t gs_twiddle_to_linear(uint32_t n, uint32_t width);
// Moves bit j of v (j up to 9) to bit 2j.
uint32_t gs_twiddle_spread(uint32_t v);

}  // namespace vqd
