// The TGA, BMP, PIC and PVR decoders: orientation, colour maps, conversions and refusal of data that does
// not fit its file.
#include "engine/gs/bitmap_image.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/pvr_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using gs_test::bytes;
using rgba = std::array<uint8_t, 4>;

template <typename T>
rgba pixel(const T* image, uint32_t x, uint32_t y) {
    const uint8_t* p = image->pixels() + (size_t(y) * image->width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

template <typename T>
std::vector<uint8_t> all_pixels(T* image) {
    return std::vector<uint8_t>(image->pixels(), image->pixels() + image->byte_size());
}

// A TGA header; the pixel bytes follow.
bytes tga(uint32_t type, uint32_t w, uint32_t h, uint32_t depth, uint32_t descriptor, uint32_t id_length = 0,
          uint32_t map_first = 0, uint32_t map_length = 0, uint32_t map_bits = 0) {
    bytes b;
    b.u8(id_length), b.u8(map_length ? 1 : 0), b.u8(type);
    b.u16(map_first), b.u16(map_length), b.u8(map_bits);
    b.u16(0), b.u16(0), b.u16(w), b.u16(h), b.u8(depth), b.u8(descriptor);
    for (uint32_t i = 0; i < id_length; ++i) b.u8('i');
    return b;
}

// Rows of a 3 x 2 picture, top row first, as blue, green, red, alpha.
constexpr uint8_t kTop[12] = {1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0};
constexpr uint8_t kBottom[12] = {10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 64};

TEST(TgaImage, BottomUpTopDownAndIdFieldDecodeTheSame) {
    bytes top_down = tga(2, 3, 2, 32, 0x20);
    top_down.raw(kTop, 12), top_down.raw(kBottom, 12);
    bytes bottom_up = tga(2, 3, 2, 32, 0);
    bottom_up.raw(kBottom, 12), bottom_up.raw(kTop, 12);
    bytes with_id = tga(2, 3, 2, 32, 0, 5);
    with_id.raw(kBottom, 12), with_id.raw(kTop, 12);

    vqd::cgs_tga_image* a = vqd::cgs_tga_image_create(top_down.v.data(), top_down.v.size(), nullptr);
    vqd::cgs_tga_image* b = vqd::cgs_tga_image_create(bottom_up.v.data(), bottom_up.v.size(), nullptr);
    vqd::cgs_tga_image* c = vqd::cgs_tga_image_create(with_id.v.data(), with_id.v.size(), nullptr);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(pixel(a, 0, 0), (rgba{3, 2, 1, 255}));
    EXPECT_EQ(pixel(a, 2, 1), (rgba{18, 17, 16, 64}));
    EXPECT_EQ(all_pixels(a), all_pixels(b));
    EXPECT_EQ(all_pixels(a), all_pixels(c));
    EXPECT_EQ(a->header[17], 0x20);
    a->release(), b->release(), c->release();
}

TEST(TgaImage, RightToLeftRunLengthAndSixteenBit) {
    // Two 16-bit pixels stored right to left: a run of two 0x8000 then nothing else.
    bytes rle = tga(10, 2, 1, 16, 0x30);
    rle.u8(0x81), rle.u16(0x8000);
    vqd::cgs_tga_image* image = vqd::cgs_tga_image_create(rle.v.data(), rle.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{0, 0, 0, 0}));  // bit 15 set: transparent black
    image->release();

    bytes mixed = tga(2, 2, 1, 16, 0x30);
    mixed.u16(0x7C00), mixed.u16(0x001F);  // stored right to left: blue ends up on the left
    image = vqd::cgs_tga_image_create(mixed.v.data(), mixed.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(image, 1, 0), (rgba{255, 0, 0, 255}));
    image->release();

    // A run that passes the image is cut at its end; a packet past the file is refused.
    bytes over = tga(10, 2, 1, 24, 0x20);
    over.u8(0x85), over.u8(1), over.u8(2), over.u8(3);
    image = vqd::cgs_tga_image_create(over.v.data(), over.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 1, 0), (rgba{3, 2, 1, 255}));
    image->release();
    bytes short_literal = tga(10, 4, 1, 24, 0x20);
    short_literal.u8(0x03), short_literal.u8(1), short_literal.u8(2), short_literal.u8(3);
    EXPECT_EQ(vqd::cgs_tga_image_create(short_literal.v.data(), short_literal.v.size(), nullptr), nullptr);
}

TEST(TgaImage, ColourMapAndGrey) {
    // Map starts at index 2; entries are 24-bit (blue, green, red).
    bytes mapped = tga(1, 3, 1, 8, 0x20, 0, 2, 2, 24);
    mapped.u8(10), mapped.u8(20), mapped.u8(30);
    mapped.u8(40), mapped.u8(50), mapped.u8(60);
    mapped.u8(1), mapped.u8(2), mapped.u8(3);
    vqd::cgs_tga_image* image = vqd::cgs_tga_image_create(mapped.v.data(), mapped.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{255, 255, 255, 255}));  // below the first index
    EXPECT_EQ(pixel(image, 1, 0), (rgba{30, 20, 10, 255}));
    EXPECT_EQ(pixel(image, 2, 0), (rgba{60, 50, 40, 255}));
    image->release();
    mapped.v.back() = 4;  // past the map
    EXPECT_EQ(vqd::cgs_tga_image_create(mapped.v.data(), mapped.v.size(), nullptr), nullptr);

    // Nine-bit entries are two bytes apart: a file holding only nine bytes of an eight-entry map is refused,
    // not read past its end.
    bytes odd = tga(1, 1, 1, 8, 0x20, 0, 0, 8, 9);
    for (int i = 0; i < 9; ++i) odd.u8(uint8_t(i));
    odd.u8(7);
    EXPECT_EQ(vqd::cgs_tga_image_create(odd.v.data(), odd.v.size(), nullptr), nullptr);

    bytes grey = tga(3, 2, 1, 16, 0x20);
    grey.u8(77), grey.u8(1), grey.u8(200), grey.u8(2);
    image = vqd::cgs_tga_image_create(grey.v.data(), grey.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{77, 77, 77, 255}));
    EXPECT_EQ(pixel(image, 1, 0), (rgba{200, 200, 200, 255}));
    image->release();
}

bytes bmp(int32_t w, int32_t h, uint32_t bits, uint32_t compression = 0, uint32_t info = 40, uint32_t used = 0) {
    bytes b;
    b.text("BM"), b.u32(0), b.u32(0), b.u32(0);
    b.u32(info), b.u32(uint32_t(w)), b.u32(uint32_t(h)), b.u16(1), b.u16(bits), b.u32(compression);
    b.u32(0), b.u32(0), b.u32(0), b.u32(used), b.u32(0);
    b.zeros(info - 40);
    return b;
}

TEST(BmpImage, HeightSignAndRowPadding) {
    // 3 x 2 at 24 bits: rows of 9 pixel bytes and 3 of padding.
    const uint8_t top[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE};
    const uint8_t bottom[12] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE, 0xEE, 0xEE};
    bytes up = bmp(3, 2, 24);
    up.raw(bottom, 12), up.raw(top, 12);
    bytes down = bmp(3, -2, 24);
    down.raw(top, 12), down.raw(bottom, 12);
    vqd::cgs_bmp_image* a = vqd::cgs_bmp_image_create(up.v.data(), up.v.size(), nullptr);
    vqd::cgs_bmp_image* b = vqd::cgs_bmp_image_create(down.v.data(), down.v.size(), nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(pixel(a, 2, 0), (rgba{9, 8, 7, 255}));
    EXPECT_EQ(pixel(a, 0, 1), (rgba{13, 12, 11, 255}));
    EXPECT_EQ(all_pixels(a), all_pixels(b));
    a->release(), b->release();
    up.v.pop_back();  // the last row's padding is part of the image
    EXPECT_EQ(vqd::cgs_bmp_image_create(up.v.data(), up.v.size(), nullptr), nullptr);
}

TEST(BmpImage, ThirtyTwoBitAlphaAndSixteenBitLayouts) {
    bytes plain = bmp(1, 1, 32);
    plain.u8(1), plain.u8(2), plain.u8(3), plain.u8(0);
    vqd::cgs_bmp_image* image = vqd::cgs_bmp_image_create(plain.v.data(), plain.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{3, 2, 1, 0}));  // without bit fields the fourth byte is alpha
    image->release();

    // 32-bit bit fields with red in the top byte: blue, green and red are bytes 1-3, and the pixel is opaque.
    struct fields_row {
        uint32_t red_mask;
        rgba want;
    };
    const fields_row kFieldRows[] = {{0xFF000000, {4, 3, 2, 255}}, {0x00FF0000, {3, 2, 1, 255}}};
    for (const fields_row& r : kFieldRows) {
        bytes b = bmp(1, 1, 32, 3, 40);
        b.put32(54, r.red_mask);
        b.zeros(12);
        b.put32(54, r.red_mask);
        b.u8(1), b.u8(2), b.u8(3), b.u8(4);
        image = vqd::cgs_bmp_image_create(b.v.data(), b.v.size(), nullptr);
        ASSERT_NE(image, nullptr) << std::hex << r.red_mask;
        EXPECT_EQ(pixel(image, 0, 0), r.want) << std::hex << r.red_mask;
        image->release();
    }

    struct row {
        uint32_t red_mask, alpha_mask, info, value;
        rgba want;
    };
    const row kRows[] = {
        {0xF800, 0, 40, 0xF800, {255, 0, 0, 255}},       // R5G6B5
        {0x7C00, 0, 40, 0x7C00, {255, 0, 0, 255}},       // X1R5G5B5, 40-byte header
        {0x7C00, 0x8000, 56, 0x7C00, {255, 0, 0, 0}},    // A1R5G5B5 with the top bit clear
        {0x7C00, 0x8000, 56, 0xFC00, {255, 0, 0, 255}},  // ... and set
        {0x0F00, 0xF000, 56, 0x5F00, {255, 0, 0, 85}},   // A4R4G4B4
        {0x0F00, 0, 56, 0x5F00, {255, 0, 0, 255}},       // A4R4G4B4 without an alpha mask
    };
    for (const row& r : kRows) {
        bytes b = bmp(1, 1, 16, 3, r.info);
        b.put32(54, r.red_mask);
        if (r.info > 40) b.put32(66, r.alpha_mask);
        if (r.info < 52) b.zeros(12);  // the three masks after a short info header
        if (r.info < 52) b.put32(54, r.red_mask);
        b.u16(r.value), b.u16(0);
        image = vqd::cgs_bmp_image_create(b.v.data(), b.v.size(), nullptr);
        ASSERT_NE(image, nullptr) << std::hex << r.value;
        EXPECT_EQ(pixel(image, 0, 0), r.want) << std::hex << r.red_mask << " " << r.value;
        image->release();
    }
}

TEST(BmpImage, PalettesAndRunLength) {
    // 4-bit, two palette entries; row 0x10 gives index 1 then 0.
    bytes four = bmp(2, 1, 4, 0, 40, 2);
    four.u8(10), four.u8(20), four.u8(30), four.u8(0);
    four.u8(40), four.u8(50), four.u8(60), four.u8(0);
    four.u8(0x10), four.zeros(3);
    vqd::cgs_bmp_image* image = vqd::cgs_bmp_image_create(four.v.data(), four.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{60, 50, 40, 255}));
    EXPECT_EQ(pixel(image, 1, 0), (rgba{30, 20, 10, 255}));
    image->release();
    four.v[four.v.size() - 4] = 0x20;  // index 2 is past the palette
    EXPECT_EQ(vqd::cgs_bmp_image_create(four.v.data(), four.v.size(), nullptr), nullptr);

    auto rle8 = [](std::initializer_list<uint8_t> codes) {
        bytes b = bmp(4, 1, 8, 1, 40, 2);
        b.u32(0), b.u32(0x00FFFFFF);
        for (uint8_t c : codes) b.u8(c);
        return b;
    };
    bytes good = rle8({3, 1, 0, 0, 0, 1});  // three of index 1, end of row, end of image
    image = vqd::cgs_bmp_image_create(good.v.data(), good.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 2, 0), (rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixel(image, 3, 0), (rgba{0, 0, 0, 255}));
    image->release();
    // A run that starts on a full row, a literal past the row and a literal past the file are refused.
    for (const bytes& bad : {rle8({4, 1, 2, 1}), rle8({0, 5, 1, 1, 1, 1, 1, 0}), rle8({0, 4, 1})}) {
        EXPECT_EQ(vqd::cgs_bmp_image_create(bad.v.data(), bad.v.size(), nullptr), nullptr);
    }
}

bytes pic_header(uint32_t w, uint32_t h) {
    bytes b;
    b.u32(0x34F68053);
    b.zeros(84);
    b.text("PICT");
    b.be16(w), b.be16(h), b.be32(0), b.be16(3), b.be16(0);
    return b;
}

TEST(PicImage, PacketsAndRunLength) {
    bytes b = pic_header(3, 1);
    b.u8(1), b.u8(8), b.u8(2), b.u8(0xE0);  // mixed run-length RGB
    b.u8(0), b.u8(8), b.u8(0), b.u8(0x10);  // plain alpha
    b.u8(0x81), b.u8(9), b.u8(8), b.u8(7);  // two pixels of (9, 8, 7)
    b.u8(0), b.u8(1), b.u8(2), b.u8(3);     // one literal
    b.u8(50), b.u8(60), b.u8(70);           // alpha
    vqd::cgs_pic_image* image = vqd::cgs_pic_image_create(b.v.data(), b.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{9, 8, 7, 50}));
    EXPECT_EQ(pixel(image, 2, 0), (rgba{1, 2, 3, 70}));
    EXPECT_EQ(image->header.width, 3);
    EXPECT_EQ(image->header.fields, 3);
    EXPECT_EQ(image->header.id, 0x50494354u);  // "PICT" read big-endian
    EXPECT_EQ(image->packet_count, 2u);
    EXPECT_EQ(image->packets[1][3], 0x10);
    image->release();
    b.v.pop_back();
    EXPECT_EQ(vqd::cgs_pic_image_create(b.v.data(), b.v.size(), nullptr), nullptr);

    // A 16-bit run count that passes the line stops at the line's end.
    bytes run = pic_header(2, 1);
    run.u8(0), run.u8(8), run.u8(2), run.u8(0x80);
    run.u8(128), run.be16(1000), run.u8(42);
    image = vqd::cgs_pic_image_create(run.v.data(), run.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 1, 0)[0], 42);
    image->release();
}

TEST(PicImage, MoreThanSixteenPacketsAreRefused) {
    for (uint32_t packets : {16u, 17u}) {
        bytes b = pic_header(1, 1);
        for (uint32_t i = 0; i < packets; ++i) b.u8(i + 1 < packets), b.u8(8), b.u8(0), b.u8(0x80);
        b.zeros(packets);
        vqd::cgs_pic_image* image = vqd::cgs_pic_image_create(b.v.data(), b.v.size(), nullptr);
        EXPECT_EQ(image != nullptr, packets == 16) << packets;
        if (image) image->release();
    }
}

// A PVR file of the given layout and data bytes, from the PVR writer.
bytes pvr(uint8_t pixel_format, uint8_t data_format, uint16_t w, uint16_t h, const bytes& data, bool gbix = false) {
    zelk_test::pvr_header header;
    header.pixel_format = pixel_format;
    header.data_format = data_format;
    header.width = w;
    header.height = h;
    header.gbix = gbix;
    return bytes{zelk_test::pvr_file(header, data.v)};
}

TEST(PvrImage, RowsFlipForSixteenBitButNotForPalettes) {
    bytes rows;
    rows.u16(0xF00F), rows.u16(0x50F0);
    bytes b = pvr(2, 9, 1, 2, rows, true);  // ARGB4444 plain rows
    vqd::cgs_pvr_image* image = vqd::cgs_pvr_image_create(b.v.data(), b.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 1), (rgba{0, 0, 255, 255}));  // the first stored row is the bottom
    EXPECT_EQ(pixel(image, 0, 0), (rgba{0, 255, 0, 85}));
    image->release();

    bytes entries;
    for (uint32_t i = 0; i < 256; ++i) entries.u32(0x01020300 + i);
    entries.u8(7), entries.u8(9);
    bytes pal = pvr(6, 5, 1, 2, entries);
    image = vqd::cgs_pvr_image_create(pal.v.data(), pal.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{7, 3, 2, 1}));
    EXPECT_EQ(pixel(image, 0, 1), (rgba{9, 3, 2, 1}));
    image->release();

    bytes opaque;
    opaque.u16(0x8000);
    bytes one = pvr(0, 9, 1, 1, opaque);
    image = vqd::cgs_pvr_image_create(one.v.data(), one.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{0, 0, 0, 255}));  // ARGB1555 with bit 15 set is opaque
    image->release();
}

TEST(PvrImage, SixteenBitPaletteIndicesFlipRowsAndStayInThePalette) {
    const uint16_t palette[3] = {0x0000, 0xF800, 0xF00F};
    const uint8_t indices[2] = {1, 2};  // a 1 x 2 image: stored row 0, then row 1
    struct Case {
        uint32_t pixel_format;
        uint8_t bottom[4], top[4];  // output row 1 (from stored row 0) and row 0 (from stored row 1)
    };
    const Case cases[] = {
        {0, {246, 0, 0, 255}, {228, 0, 127, 255}},  // ARGB1555, bit 15 set: opaque
        {1, {255, 0, 0, 255}, {246, 0, 127, 255}},  // RGB565
        {2, {136, 0, 0, 255}, {0, 0, 255, 255}},    // ARGB4444
    };
    for (const Case& c : cases) {
        uint8_t out[8] = {};
        ASSERT_EQ(vqd::cgs_pvr_image::convert_palette16(out, indices, 1, 2, palette, 3, c.pixel_format), 0);
        EXPECT_EQ(std::memcmp(out + 4, c.bottom, 4), 0) << c.pixel_format;
        EXPECT_EQ(std::memcmp(out, c.top, 4), 0) << c.pixel_format;
    }
    uint8_t out[8] = {};
    EXPECT_NE(vqd::cgs_pvr_image::convert_palette16(out, indices, 1, 2, palette, 2, 0), 0);  // index 2 of 2
    EXPECT_NE(vqd::cgs_pvr_image::convert_palette16(out, indices, 1, 2, palette, 3, 6), 0);  // not 16-bit
}

TEST(PvrImage, TwiddledSquare) {
    EXPECT_EQ(vqd::gs_twiddle_to_linear(1, 2), 2u);  // bit 0 is a row bit
    EXPECT_EQ(vqd::gs_twiddle_to_linear(2, 2), 1u);
    EXPECT_EQ(vqd::gs_twiddle_spread(0x3FF), 0x55555u);
    bytes texels;
    texels.u16(0xF800), texels.u16(0x07E0), texels.u16(0x001F), texels.u16(0xFFFF);  // texels 0..3
    bytes b = pvr(1, 1, 2, 2, texels);
    vqd::cgs_pvr_image* image = vqd::cgs_pvr_image_create(b.v.data(), b.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    // Texel 1 is row 1, column 0; after the flip it is the top-left pixel.
    EXPECT_EQ(pixel(image, 0, 0), (rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(image, 1, 1), (rgba{0, 0, 255, 255}));
    image->release();
}

TEST(BitmapImages, TruncatedFilesAreRefused) {
    bytes t = tga(2, 2, 2, 24, 0);
    t.zeros(11);
    bytes m = bmp(2, 2, 32);
    m.zeros(15);
    bytes p = pic_header(2, 2);
    p.u8(0), p.u8(8), p.u8(0), p.u8(0xF0);
    p.zeros(15);
    bytes short_rows;
    short_rows.zeros(7);
    bytes v = pvr(1, 9, 2, 2, short_rows);
    bytes g = pvr(1, 9, 2, 2, bytes{}, true);
    g.put32(4, 0x7FFFFFF0);  // the PVRT chunk would start past the file
    EXPECT_EQ(vqd::cgs_tga_image_create(t.v.data(), t.v.size(), nullptr), nullptr);
    EXPECT_EQ(vqd::cgs_bmp_image_create(m.v.data(), m.v.size(), nullptr), nullptr);
    EXPECT_EQ(vqd::cgs_pic_image_create(p.v.data(), p.v.size(), nullptr), nullptr);
    EXPECT_EQ(vqd::cgs_pvr_image_create(v.v.data(), v.v.size(), nullptr), nullptr);
    EXPECT_EQ(vqd::cgs_pvr_image_create(g.v.data(), g.v.size(), nullptr), nullptr);
    bytes short_indices;
    short_indices.zeros(256 * 8 + 3);  // one index short
    bytes vq = pvr(1, 3, 4, 4, short_indices);
    EXPECT_EQ(vqd::cgs_pvr_image_create(vq.v.data(), vq.v.size(), nullptr), nullptr);
}

TEST(TgaImage, FifteenBitMapEntriesAreTwoBytesApart) {
    // Two 15-bit entries, each stored in two bytes (blue, green) over the opaque black before them.
    bytes mapped = tga(1, 2, 1, 8, 0x20, 0, 0, 2, 15);
    mapped.u8(10), mapped.u8(20);
    mapped.u8(30), mapped.u8(40);
    mapped.u8(1), mapped.u8(0);
    vqd::cgs_tga_image* image = vqd::cgs_tga_image_create(mapped.v.data(), mapped.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{0, 40, 30, 255}));
    EXPECT_EQ(pixel(image, 1, 0), (rgba{0, 20, 10, 255}));
    image->release();
}

TEST(TgaImage, MapEntriesWiderThanAPixelAreRefused) {
    // A 40-bit entry does not fit the four colour bytes a pixel has: the file is refused, whole as it is.
    bytes wide = tga(1, 1, 1, 8, 0x20, 0, 0, 1, 40);
    wide.zeros(5);
    wide.u8(0);
    EXPECT_EQ(vqd::cgs_tga_image_create(wide.v.data(), wide.v.size(), nullptr), nullptr);
    bytes fits = tga(1, 1, 1, 8, 0x20, 0, 0, 1, 32);
    fits.u8(1), fits.u8(2), fits.u8(3), fits.u8(4);
    fits.u8(0);
    vqd::cgs_tga_image* image = vqd::cgs_tga_image_create(fits.v.data(), fits.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{3, 2, 1, 4}));
    image->release();
}

TEST(TgaImage, RunPacketsCutShortByTheFileAreRefused) {
    struct row {
        const char* what;
        std::vector<uint8_t> packets;  // for a 2 x 1 24-bit image
        bool decodes;
    };
    const row kRows[] = {
        {"repeated pixel whole", {0x81, 1, 2, 3}, true},
        {"repeated pixel one byte short", {0x81, 1, 2}, false},
        {"literal pixels whole", {0x01, 1, 2, 3, 4, 5, 6}, true},
        {"literal pixels one byte short", {0x01, 1, 2, 3, 4, 5}, false},
        {"second packet missing", {0x80, 1, 2, 3}, false},
        {"second packet one byte short", {0x80, 1, 2, 3, 0x80, 4, 5}, false},
    };
    for (const row& r : kRows) {
        bytes b = tga(10, 2, 1, 24, 0x20);
        b.raw(r.packets.data(), r.packets.size());
        vqd::cgs_tga_image* image = vqd::cgs_tga_image_create(b.v.data(), b.v.size(), nullptr);
        EXPECT_EQ(image != nullptr, r.decodes) << r.what;
        if (image != nullptr) image->release();
    }
}

TEST(TgaImage, SixteenBitIndicesReachPastTheFirstByte) {
    // The map starts at index 256: a 16-bit index 256 names its first entry, not an index below the map.
    bytes mapped = tga(1, 2, 1, 16, 0x20, 0, 256, 2, 24);
    mapped.u8(10), mapped.u8(20), mapped.u8(30);
    mapped.u8(40), mapped.u8(50), mapped.u8(60);
    mapped.u16(257), mapped.u16(256);
    vqd::cgs_tga_image* image = vqd::cgs_tga_image_create(mapped.v.data(), mapped.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{60, 50, 40, 255}));
    EXPECT_EQ(pixel(image, 1, 0), (rgba{30, 20, 10, 255}));
    image->release();
}

TEST(TgaImage, EachRunPacketStartsAfterThePreviousOne) {
    bytes b = tga(10, 3, 1, 24, 0x20);
    b.u8(0x80), b.u8(1), b.u8(2), b.u8(3);            // one repeated pixel
    b.u8(0x01), b.u8(4), b.u8(5), b.u8(6), b.u8(7), b.u8(8), b.u8(9);  // two literal pixels
    vqd::cgs_tga_image* image = vqd::cgs_tga_image_create(b.v.data(), b.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{3, 2, 1, 255}));
    EXPECT_EQ(pixel(image, 1, 0), (rgba{6, 5, 4, 255}));
    EXPECT_EQ(pixel(image, 2, 0), (rgba{9, 8, 7, 255}));
    image->release();
}

TEST(BmpImage, APaletteCutShortByTheFileIsRefused) {
    // Run-length rows: the palette's own length is what the file must hold.
    auto rle8 = [](uint32_t used, uint32_t palette_bytes) {
        bytes b = bmp(2, 1, 8, 1, 40, used);
        for (uint32_t i = 0; i < palette_bytes; ++i) b.u8(i + 1);
        b.u8(2), b.u8(1), b.u8(0), b.u8(1);  // two of index 1, end of image
        return b;
    };
    bytes whole = rle8(2, 8);
    vqd::cgs_bmp_image* image = vqd::cgs_bmp_image_create(whole.v.data(), whole.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 1, 0), (rgba{7, 6, 5, 255}));
    image->release();
    for (const bytes& cut : {rle8(0, 8), rle8(256, 1000)}) {
        EXPECT_EQ(vqd::cgs_bmp_image_create(cut.v.data(), cut.v.size(), nullptr), nullptr) << cut.v.size();
    }
}

TEST(BmpImage, RunLengthEscapesAndNibbleOrder) {
    const rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
    auto rle = [](uint32_t w, int32_t h, uint32_t bits, std::initializer_list<uint8_t> codes) {
        bytes b = bmp(int32_t(w), h, bits, bits == 8 ? 1 : 2, 40, 2);
        b.u32(0), b.u32(0x00FFFFFF);
        for (uint8_t c : codes) b.u8(c);
        return b;
    };
    struct row {
        const char* what;
        bytes file;
        uint32_t x, y;  // an output pixel that must be white; every pixel before it in its row is black
    };
    const row kRows[] = {
        // Move two right and one down from the bottom row, then one pixel of index 1.
        {"move right then down", rle(4, 2, 8, {0, 2, 2, 1, 1, 1, 0, 1}), 2, 0},
        // Three literal bytes padded to four, then a run of one.
        {"odd literal is padded", rle(4, 1, 8, {0, 3, 0, 0, 0, 0, 1, 1, 0, 1}), 3, 0},
        // A run of nibbles 0 then 1, high nibble first.
        {"nibble run, high first", rle(2, 1, 4, {2, 0x01, 0, 1}), 1, 0},
        // Three literal nibbles 0, 0, 1 (two bytes), padded to an even count.
        {"nibble literal", rle(4, 1, 4, {0, 3, 0x00, 0x10, 1, 0x11, 0, 1}), 2, 0},
    };
    for (const row& r : kRows) {
        vqd::cgs_bmp_image* image = vqd::cgs_bmp_image_create(r.file.v.data(), r.file.v.size(), nullptr);
        ASSERT_NE(image, nullptr) << r.what;
        for (uint32_t x = 0; x < r.x; ++x) EXPECT_EQ(pixel(image, x, r.y), black) << r.what << " x " << x;
        EXPECT_EQ(pixel(image, r.x, r.y), white) << r.what;
        image->release();
    }
}

TEST(BmpImage, OneBitRowsTakeTheTopBitFirst) {
    bytes b = bmp(8, 1, 1, 0, 40, 2);
    b.u32(0), b.u32(0x00FFFFFF);
    b.u8(0x41), b.zeros(3);
    vqd::cgs_bmp_image* image = vqd::cgs_bmp_image_create(b.v.data(), b.v.size(), nullptr);
    ASSERT_NE(image, nullptr);
    for (uint32_t x = 0; x < 8; ++x) {
        const uint8_t v = (x == 1 || x == 7) ? 255 : 0;
        EXPECT_EQ(pixel(image, x, 0), (rgba{v, v, v, 255})) << x;
    }
    image->release();
}

TEST(BmpImage, BitCountsOutsideTheReadOnesAreRefused) {
    for (const uint32_t bits : {0u, 2u, 3u, 12u, 48u, 64u}) {
        bytes b = bmp(1, 1, bits, 0, 40, 1);
        b.zeros(4 + 16);
        EXPECT_EQ(vqd::cgs_bmp_image_create(b.v.data(), b.v.size(), nullptr), nullptr) << bits;
    }
}

TEST(PicImage, MixedRunLengthPacketsStayInTheFile) {
    // A 3 x 1 image with one mixed run-length red packet; the codes follow the packet list.
    auto red_line = [](std::initializer_list<uint8_t> codes) {
        bytes b = pic_header(3, 1);
        b.u8(0), b.u8(8), b.u8(2), b.u8(0x80);
        for (uint8_t c : codes) b.u8(c);
        return b;
    };
    struct row {
        const char* what;
        bytes file;
        bool decodes;
        uint8_t red[3];
    };
    const row kRows[] = {
        {"16-bit count of two, then a literal", red_line({128, 0x00, 0x02, 42, 0, 7}), true, {42, 42, 7}},
        {"short repeat, then literals", red_line({129, 9, 1, 5, 6}), true, {9, 9, 5}},
        {"literal cut short", red_line({2, 1, 2}), false, {}},
        {"repeat without its pixel", red_line({130}), false, {}},
        {"16-bit count without its pixel", red_line({128, 0x00, 0x03}), false, {}},
        {"16-bit count cut short", red_line({128, 0x00}), false, {}},
    };
    for (const row& r : kRows) {
        vqd::cgs_pic_image* image = vqd::cgs_pic_image_create(r.file.v.data(), r.file.v.size(), nullptr);
        EXPECT_EQ(image != nullptr, r.decodes) << r.what;
        if (image == nullptr) continue;
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(pixel(image, x, 0)[0], r.red[x]) << r.what << " x " << x;
        image->release();
    }
}

TEST(PvrImage, RefusedPixelFormatsAndLayouts) {
    struct row {
        const char* what;
        uint8_t pixel_format, data_format;
        size_t data_bytes;
    };
    const row kRows[] = {
        {"pixel format 3", 3, 9, 8},
        {"pixel format 4", 4, 9, 8},
        {"pixel format 5", 5, 9, 8},
        {"pixel format 7", 7, 9, 8},
        {"palette indices without a palette", 6, 9, 8},
        {"palette indices of a twiddled square without a palette", 6, 1, 8},
    };
    for (const row& r : kRows) {
        bytes data;
        data.zeros(r.data_bytes);
        bytes b = pvr(r.pixel_format, r.data_format, 2, 2, data);
        EXPECT_EQ(vqd::cgs_pvr_image_create(b.v.data(), b.v.size(), nullptr), nullptr) << r.what;
    }
    // With a 16-colour palette in front the indices decode, up to the palette's last entry.
    for (const uint8_t last : {uint8_t(15), uint8_t(16)}) {
        bytes paletted;
        for (uint32_t i = 0; i < 16; ++i) paletted.u32(0x04030200 + i);
        paletted.zeros(3), paletted.u8(last);
        bytes b = pvr(6, 6, 2, 2, paletted);
        vqd::cgs_pvr_image* image = vqd::cgs_pvr_image_create(b.v.data(), b.v.size(), nullptr);
        EXPECT_EQ(image != nullptr, last == 15) << int(last);
        if (image == nullptr) continue;
        EXPECT_EQ(pixel(image, 1, 1), (rgba{15, 2, 3, 4}));
        image->release();
    }
}

TEST(PvrImage, ChunkHeadersAndCodeBookIndicesStayInTheFile) {
    // A PVRT chunk shorter than its 16-byte header is refused before any of it is read.
    bytes chunk;
    chunk.text("PVRT"), chunk.zeros(8);
    EXPECT_EQ(vqd::cgs_pvr_image_create(chunk.v.data(), chunk.v.size(), nullptr), nullptr);
    bytes gbix;
    gbix.text("GBIX"), gbix.u32(4), gbix.zeros(4), gbix.text("PVRT"), gbix.zeros(11);
    EXPECT_EQ(vqd::cgs_pvr_image_create(gbix.v.data(), gbix.v.size(), nullptr), nullptr);

    // Data format 16 at width 16 has a book of 16 entries: index 16 names none of them.
    for (const uint8_t last : {uint8_t(15), uint8_t(16)}) {
        std::vector<uint8_t> index(8 * 8, 0);
        index.back() = last;
        bytes data{zelk_test::pvr_quantised(16, {}, 8, index)};
        bytes b = pvr(1, 16, 16, 16, data);
        vqd::cgs_pvr_image* image = vqd::cgs_pvr_image_create(b.v.data(), b.v.size(), nullptr);
        EXPECT_EQ(image != nullptr, last == 15) << int(last);
        if (image != nullptr) image->release();
    }
}

using BitmapImageFile = gs_test::Graphics;  // file loads need the engine's handles

TEST_F(BitmapImageFile, LoadsFromAFile) {
    bytes b = tga(2, 1, 1, 24, 0x20);
    b.u8(1), b.u8(2), b.u8(3);
    zelk_test::TempDir dir;
    const std::string path = dir.write("a.tga", std::string(b.v.begin(), b.v.end()));
    vqd::cgs_tga_image* image = vqd::cgs_tga_image_load(path.c_str(), 0, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, 0, 0), (rgba{3, 2, 1, 255}));
    image->release();
    EXPECT_EQ(vqd::cgs_bmp_image_load(dir.file("none.bmp").c_str(), 0, nullptr), nullptr);
    EXPECT_EQ(vqd::cgs_pic_image_load(path.c_str(), 0, nullptr), nullptr);  // not a PIC
}

// Level 0 of a 32-bit texture, rows packed, read through a staging copy.
std::vector<uint8_t> level0_bytes(uint32_t id) {
    std::vector<uint8_t> out;
    vqd::cgs_gpu_texture* gpu = vqd::cgs_texture_get_gpu(id);
    if (gpu == nullptr) return out;
    plat::gpu::texture2d_desc d;
    static_cast<plat::gpu::texture2d*>(gpu->resource)->get_desc(&d);
    d.usage = plat::gpu::usage::staging;
    d.bind_flags = 0;
    d.cpu_access_flags = plat::gpu::cpu_access::read;
    plat::gpu::texture2d* staging = nullptr;
    if (vqd::g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &staging) < 0) return out;
    plat::gpu::context* ctx = vqd::g_gs_context->swap_chain.immediate;
    ctx->copy_resource(staging, gpu->resource);
    plat::gpu::mapped_subresource m;
    if (ctx->map(staging, 0, plat::gpu::map_type::read, 0, &m) >= 0) {
        for (uint32_t y = 0; y < d.height; ++y) {
            const auto* row = static_cast<const uint8_t*>(m.data) + size_t(y) * m.row_pitch;
            out.insert(out.end(), row, row + size_t(d.width) * 4);
        }
        ctx->unmap(staging, 0);
    }
    staging->release();
    return out;
}

// PVR pictures in the twiddled and vector-quantised layouts become textures of the stored picture, its rows
// turned upside down (16-bit texels). Red-only RGB565 texels carry each texel's number.
TEST_F(BitmapImageFile, PvrTwiddledAndQuantisedLayoutsBecomeTextures) {
    struct layout {
        uint8_t data_format;
        uint32_t w, h;
        uint32_t book;  // code-book entries written (0: twiddled texels)
    };
    constexpr layout kLayouts[] = {
        {1, 4, 4, 0},     {13, 8, 2, 0},    {13, 2, 8, 0},     {13, 4, 4, 0},
        {3, 4, 4, 256},   {4, 8, 8, 256},   {16, 4, 4, 16},    {16, 8, 8, 16},  // a width below 16 takes 16
        {17, 32, 32, 32}, {17, 64, 64, 128}, {16, 512, 8, 256},                 // 64 takes 128; above 256, 256
    };
    for (const layout& l : kLayouts) {
        // The stored picture's texel values (5-bit red), row 0 first.
        std::vector<uint32_t> value(size_t(l.w) * l.h);
        std::vector<uint8_t> data;
        if (l.book == 0) {
            for (size_t n = 0; n < value.size(); ++n) value[n] = uint32_t(n % 31) + 1;
            std::vector<uint16_t> texels;
            for (uint32_t v : value) texels.push_back(uint16_t(v << 11));
            data = zelk_test::pvr_twiddled(l.w, l.h, texels);
        } else {
            // Six entries, entry e holding 4e + 1 .. 4e + 4 in its block order; blocks name them in turn.
            std::vector<std::array<uint16_t, 4>> entries;
            for (uint32_t e = 0; e < 6; ++e)
                entries.push_back({uint16_t((4 * e + 1) << 11), uint16_t((4 * e + 2) << 11),
                                   uint16_t((4 * e + 3) << 11), uint16_t((4 * e + 4) << 11)});
            const uint32_t side = l.w / 2;
            std::vector<uint8_t> index(size_t(side) * side);
            for (uint32_t by = 0; by < side; ++by)
                for (uint32_t bx = 0; bx < side; ++bx) index[size_t(by) * side + bx] = uint8_t((by * 5 + bx) % 6);
            data = zelk_test::pvr_quantised(l.book, entries, side, index);
            constexpr uint32_t kOrder[2][2] = {{0, 2}, {1, 3}};  // [row in block][column in block]
            for (uint32_t j = 0; j < l.h; ++j)
                for (uint32_t x = 0; x < l.w; ++x)
                    value[size_t(j) * l.w + x] = 4 * index[size_t(j / 2) * side + x / 2] + kOrder[j % 2][x % 2] + 1;
        }
        zelk_test::pvr_header h;
        h.pixel_format = 1;
        h.data_format = l.data_format;
        h.width = uint16_t(l.w), h.height = uint16_t(l.h);
        h.gbix = l.data_format == 13;
        const std::vector<uint8_t> file = zelk_test::pvr_file(h, data);
        const uint32_t id =
            vqd::cgs_texture_create_from_memory(vqd::gs_make_name_key("pvr"), file.data(), file.size(), 0);
        ASSERT_NE(id, 0u) << int(l.data_format) << " " << l.w << "x" << l.h;
        const std::vector<uint8_t> px = level0_bytes(id);
        ASSERT_EQ(px.size(), value.size() * 4);
        uint32_t wrong = 0;
        for (uint32_t y = 0; y < l.h; ++y)
            for (uint32_t x = 0; x < l.w; ++x) {
                const uint32_t v = value[size_t(l.h - 1 - y) * l.w + x];
                const uint8_t* p = &px[(size_t(y) * l.w + x) * 4];
                const bool ok = p[0] == uint8_t(v << 3 | (v & 7)) && p[1] == 0 && p[2] == 0 && p[3] == 255;
                if (!ok && wrong++ == 0)
                    ADD_FAILURE() << int(l.data_format) << " " << l.w << "x" << l.h << " at " << x << "," << y
                                  << ": red " << int(p[0]) << ", want value " << v;
            }
        vqd::cgs_texture_release(id);
    }
}

}  // namespace
