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
};

class cgs_bmp_image : public cgs_image_base {
public:
    explicit cgs_bmp_image(isl_allocator* a) : cgs_image_base(a) {}
    int32_t decode(const uint8_t* data, size_t size);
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
