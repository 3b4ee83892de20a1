/*
 * Follows texture objects from image file to GPU texels, and from shared registration to final
 * release. Tests build small DDS, BMP, TGA, PIC and PVR images byte by byte, create textures from
 * them and compare texels read back through a staging copy. Others cover sharing by name key and
 * category, mapping under the texture's lock, memory estimates, and wrappers around views of an
 * existing resource. Creation returns id 0 on failure, and cgs_texture_release returns the
 * references that remain, so 0 marks the last one. Tests release what they create, because the
 * slot table and the registry live in the global context.
 */
#include "engine/gs/texture.h"

#include <gtest/gtest.h>

#include "platform/gpu/gpu_internal.h"

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/dds_image.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/render_surface.h"
#include "engine/system/lock_word.h"
#include "engine/system/notification.h"
#include "gs_fixture.h"
#include "platform/gpu/control.h"
#include "platform/gpu/device.h"
#include "tests/support/pvr_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using gs_test::bytes;
using gs_test::dds_header;
using gs_test::fourcc;
using gs_test::Graphics;
using vqd::g_gs_context;

// The first texel of a mip level of a texture, read through a staging copy.
std::array<uint8_t, 4> texel(uint32_t id, uint32_t level = 0, uint32_t x = 0, uint32_t y = 0) {
    vqd::cgs_gpu_texture* gpu = vqd::cgs_texture_get_gpu(id);
    EXPECT_NE(gpu, nullptr);
    // The ASSERT macros need a function returning void, so this helper records the failure with
    // EXPECT and returns four zero bytes itself.
    if (gpu == nullptr) return {};
    plat::gpu::texture2d_desc d;
    static_cast<plat::gpu::texture2d*>(gpu->resource)->get_desc(&d);
    // The staging texture keeps the source's size, format and mip count, which copying a whole
    // resource needs; just the usage, binding and CPU access change so that it can be mapped.
    d.usage = plat::gpu::usage::staging;
    d.bind_flags = 0;
    d.cpu_access_flags = plat::gpu::cpu_access::read;
    plat::gpu::texture2d* staging = nullptr;
    EXPECT_GE(g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &staging), 0);
    plat::gpu::context* ctx = g_gs_context->swap_chain.immediate;
    ctx->copy_resource(staging, gpu->resource);
    plat::gpu::mapped_subresource m;
    // The level is passed as the subresource index, so this helper reads the first slice of an
    // array.
    EXPECT_GE(ctx->map(staging, level, plat::gpu::map_type::read, 0, &m), 0);
    std::array<uint8_t, 4> out;
    // Rows are stepped by the mapped pitch, which may be larger than the width times 4. The x * 4
    // offset makes the helper fit for formats of four bytes per texel alone.
    std::memcpy(out.data(), static_cast<const uint8_t*>(m.data) + size_t(y) * m.row_pitch + x * 4, 4);
    ctx->unmap(staging, level);
    staging->release();
    return out;
}

using Texture = Graphics;

// Textures are found again by key and category, so loops that create several of them number the
// names to keep one row from meeting another's texture.
uint32_t from_memory(const bytes& b, const char* name = "img", uint32_t flags = 0) {
    return vqd::cgs_texture_create_from_memory(vqd::gs_make_name_key(name), b.v.data(), b.v.size(), flags);
}

TEST_F(Texture, LegacySixteenBitLayoutsBecomeBgra) {
    struct row {
        std::initializer_list<uint32_t> masks;
        uint32_t texel_value;
        // The bytes in memory order: blue, green, red, alpha. For A4R4G4B4, 0x8F0A splits into
        // alpha 8, red 15, green 0 and blue 10, and each digit times 17 gives 136, 255, 0 and 170.
        std::array<uint8_t, 4> bgra;
        uint32_t layout;
    };
    const row kRows[] = {
        {{0xF800, 0x7E0, 0x1F, 0}, 0xF800, {0, 0, 255, 255}, 2},          // R5G6B5
        {{0xF00, 0xF0, 0xF, 0xF000}, 0x8F0A, {170, 0, 255, 136}, 3},       // A4R4G4B4
        {{0x7C00, 0x3E0, 0x1F, 0x8000}, 0x7C00, {0, 0, 255, 0}, 1},        // A1R5G5B5, top bit clear
        {{0xFF, 0, 0, 0xFF00}, 0x4080, {0x80, 0x80, 0x80, 0x40}, 4},       // A8L8
    };
    int n = 0;
    for (const row& r : kRows) {
        bytes b = dds_header(1, 1, 1, 0, 16, r.masks, 0x40);
        b.u16(r.texel_value);
        const uint32_t id = from_memory(b, ("legacy" + std::to_string(n++)).c_str());
        ASSERT_NE(id, 0u) << r.texel_value;
        EXPECT_EQ(texel(id), r.bgra) << std::hex << r.texel_value;
        vqd::cgs_texture_info info;
        vqd::cgs_texture_get_info(&info, id);
        EXPECT_EQ(info.format, vqd::kFormatB8G8R8A8);
        // Bits 20 to 22 of the flags keep which source layout was converted, since the format
        // alone no longer tells it: the four rows end up as the same B8G8R8A8.
        EXPECT_EQ((info.flags >> 20) & 7, r.layout);
        EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    }
}

// Counts the occupied slots of the texture table. Tests take it before and after a creation that
// must fail and compare the two, because the table also holds textures they did not make, such as
// the defaults. The scan takes no lock.
uint32_t live_textures() {
    uint32_t live = 0;
    const vqd::gs_slot_table& t = g_gs_context->tables[vqd::kGsTableTexture];
    for (uint32_t i = 0; i < t.capacity; ++i) live += t.entries[i] != 0;
    return live;
}

TEST_F(Texture, BlockCompressedSizesMustBeMultiplesOfFour) {
    const uint32_t before = live_textures();
    for (uint32_t size : {30u, 32u}) {
        bytes b = dds_header(size, size, 1, fourcc("DXT5"));
        // Both sizes round up to 8 x 8 blocks, so both files carry 1024 bytes. The image of 30 is
        // therefore refused for its dimensions and not for missing data.
        b.zeros(((size + 3) / 4) * ((size + 3) / 4) * 16);
        const uint32_t id = from_memory(b, ("bc3_" + std::to_string(size)).c_str());
        if (size == 30) {
            EXPECT_EQ(id, 0u);
        } else {
            EXPECT_NE(id, 0u);
            vqd::cgs_texture_release(id);
        }
    }
    // Nothing of the failed creation stays in the table or the registry.
    EXPECT_EQ(vqd::cgs_texture_find(vqd::gs_make_name_key("bc3_30"), 0), 0u);
    EXPECT_EQ(live_textures(), before);
}

// In an image marked xGxR one normal component lies in the alpha block and the other in the colour
// block's green. The decoded texel has the alpha value in red, the green value in green, and 255
// in blue and alpha; in BGRA order that is 255, 255, 200, 255.
TEST_F(Texture, NormalMapMarkDecodesBc3ToAlphaAndGreen) {
    bytes b = dds_header(4, 4, 1, fourcc("DXT5"), fourcc("xGxR"));
    // A mark at byte 36 of the file announces the tag value stored at byte 40; the texture must
    // carry it after loading.
    b.put32(36, fourcc("VQDE"));
    b.put32(40, 1234);
    // Alpha block: 200, 100, every index 0. Colour block: c0 pure green, every index 0.
    const uint8_t block[16] = {200, 100, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0, 0, 0, 0, 0, 0};
    // The block's first half holds the two alpha end values and their indices. Its second half
    // starts with c0, stored low byte first: 0xE0, 0x07 is 0x07E0, which has the six green bits
    // set and no others.
    b.raw(block, 16);
    const uint32_t id = from_memory(b, "normal");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(texel(id), (std::array<uint8_t, 4>{255, 255, 200, 255}));
    vqd::cgs_texture* t = vqd::cgs_texture_get(id);
    EXPECT_EQ(t->tag, 1234u);
    EXPECT_EQ(t->format, vqd::kFormatB8G8R8A8);
    // The GPU record remembers the format of the file even though the texels were decoded to
    // another one.
    EXPECT_EQ(vqd::cgs_texture_source_format(t->gpu), 77u);  // BC3 as the file had it
    vqd::cgs_texture_release(id);
}

// The colour block's 6-bit green widens with its top bits copied into the low ones.
TEST_F(Texture, NormalMapGreenWidensWithItsTopBits) {
    struct Case {
        uint16_t green;
        uint8_t expected;
    };
    // A 6-bit value g becomes g * 4 + g / 16. So 32 gives 128 + 2 = 130 and 47 gives 188 + 2 =
    // 190, while 1 gives 4 because its top bits are zero. The ends 0 and 63 reach exactly 0 and
    // 255.
    for (const Case c : {Case{63, 255}, Case{32, 130}, Case{1, 4}, Case{0, 0}, Case{47, 190}}) {
        bytes b = dds_header(4, 4, 1, fourcc("DXT5"), fourcc("xGxR"));
        // Green occupies bits 5 to 10 of a 5:6:5 colour. Every index in the block is 0, so the
        // texels take c0 itself and no interpolation enters the result.
        const uint16_t c0 = uint16_t(c.green << 5);
        const uint8_t block[16] = {200, 100, 0, 0, 0, 0, 0, 0, uint8_t(c0 & 0xFF), uint8_t(c0 >> 8), 0, 0, 0, 0, 0, 0};
        b.raw(block, 16);
        const uint32_t id = from_memory(b, "normal");
        ASSERT_NE(id, 0u);
        EXPECT_EQ(texel(id)[1], c.expected) << "green " << c.green;
        vqd::cgs_texture_release(id);
    }
}

TEST_F(Texture, Bc4BecomesFourEqualBytes) {
    bytes b = dds_header(4, 4, 1, fourcc("BC4U"));
    // a0 = 10 > a1 = 250 is false: the 1/5 steps; index 1 everywhere gives 250.
    const uint8_t block[8] = {10, 250, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24};
    // The six index bytes repeat the 3-bit value 1: eight of them make 0x249249, stored low byte
    // first as 0x49, 0x92, 0x24, and the second row pair repeats these three bytes.
    b.raw(block, 8);
    const uint32_t id = from_memory(b, "bc4");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(texel(id), (std::array<uint8_t, 4>{250, 250, 250, 250}));
    // The source format stays that of the BC4 file, although the texture now holds four bytes per
    // texel.
    EXPECT_EQ(vqd::cgs_texture_source_format(vqd::cgs_texture_get_gpu(id)), 80u);
    vqd::cgs_texture_release(id);
}

// A volume of BC4 blocks is decoded slice by slice: each depth slice of the texture holds its own block.
TEST_F(Texture, Bc4VolumeDecodesEveryDepthSlice) {
    bytes b = dds_header(4, 4, 1, fourcc("BC4U"));
    const uint32_t depth = 2, volumeCaps = 0x200000;
    // The header helper is not given a depth or a volume flag here, so both are patched into the
    // finished header, at bytes 24 and 112 of the file.
    std::memcpy(b.v.data() + 24, &depth, 4);
    std::memcpy(b.v.data() + 112, &volumeCaps, 4);
    const uint8_t first[8] = {10, 250, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24};  // 250 everywhere
    const uint8_t second[8] = {200, 10, 0, 0, 0, 0, 0, 0};                   // 200 everywhere
    b.raw(first, 8);
    b.raw(second, 8);
    const uint32_t id = from_memory(b, "bc4_volume");
    ASSERT_NE(id, 0u);
    vqd::cgs_gpu_texture* gpu = vqd::cgs_texture_get_gpu(id);
    ASSERT_NE(gpu, nullptr);
    // The texel helper casts the resource to a 2-D texture, which a volume is not, so the bytes
    // are read from the resource's own store instead.
    const auto& memory = gpu->resource->store().memory;
    // Each 4 x 4 slice takes 64 bytes, four per texel. The first and last byte of each slice are
    // checked: 0 and 63 for the first block, 64 and 127 for the second. A decoder that repeated or
    // swapped blocks would fail here.
    ASSERT_EQ(memory.size(), 4u * 4u * 2u * 4u);
    EXPECT_EQ(memory[0], 250);
    EXPECT_EQ(memory[63], 250);
    EXPECT_EQ(memory[64], 200);
    EXPECT_EQ(memory[127], 200);
    vqd::cgs_texture_release(id);
}

// The eight values a BC4 block's 3-bit indices select: seven steps when the first value is the larger,
// else five steps between them and then 0 and 255.
TEST_F(Texture, Bc4IndicesSelectTheBlockPalette) {
    struct row {
        uint8_t a0, a1;
        uint8_t values[8];
    };
    // With 250 and 10, index 2 gives (6 * 250 + 1 * 10) / 7 = 215.7, rounded to 216, and index 7
    // gives (1 * 250 + 6 * 10) / 7 = 44.3, rounded to 44. With 10 and 250, index 2 gives (4 * 10 +
    // 1 * 250) / 5 = 58, and indices 6 and 7 are the fixed 0 and 255.
    const row kRows[] = {
        {250, 10, {250, 10, 216, 181, 147, 113, 79, 44}},
        {10, 250, {10, 250, 58, 106, 154, 202, 0, 255}},
        {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},  // equal values take the five-step form
    };
    int n = 0;
    for (const row& r : kRows) {
        // Texel t (t < 8) takes index t; the other eight index 0.
        uint64_t bits = 0;
        // Texel t owns the three bits from 3 * t upwards. Putting 0 to 7 there gives 0xFAC688, and
        // the bits above stay 0 for the second half of the block.
        for (uint64_t t = 0; t < 8; ++t) bits |= t << (3 * t);
        bytes b = dds_header(4, 4, 1, fourcc("BC4U"));
        b.u8(r.a0), b.u8(r.a1);
        // The 48 index bits follow the two end values, lowest byte first: 0x88, 0xC6, 0xFA and
        // three zeros.
        for (int i = 0; i < 6; ++i) b.u8(uint8_t(bits >> (8 * i)));
        const uint32_t id = from_memory(b, ("bc4_palette" + std::to_string(n++)).c_str());
        ASSERT_NE(id, 0u);
        for (uint32_t t = 0; t < 8; ++t) {
            const uint8_t v = r.values[t];
            // Texels run row by row within the block, so texel 5 is read at x = 1, y = 1.
            EXPECT_EQ(texel(id, 0, t % 4, t / 4), (std::array<uint8_t, 4>{v, v, v, v}))
                << int(r.a0) << " " << int(r.a1) << " index " << t;
        }
        vqd::cgs_texture_release(id);
    }
}

TEST_F(Texture, LegacyLuminanceAndAlphaFreeLayoutsBecomeBgra) {
    struct row {
        const char* what;
        uint32_t bits;
        std::initializer_list<uint32_t> masks;
        std::vector<uint8_t> texels;  // two texels of a 2 x 1 image
        std::array<uint8_t, 4> first, second;
        uint32_t layout;
    };
    // The second X1R5G5B5 texel is 0x801F: full blue with the top bit set. The first, 0x7C00, is
    // full red with that bit clear. Both must come out with alpha 255, because the alpha mask is
    // zero. The layout number is 1, as for A1R5G5B5, so it does not tell whether the source had
    // alpha.
    const row kRows[] = {
        {"L8", 8, {0xFF, 0, 0, 0}, {0x40, 0x80}, {0x40, 0x40, 0x40, 255}, {0x80, 0x80, 0x80, 255}, 5},
        {"X1R5G5B5", 16, {0x7C00, 0x3E0, 0x1F, 0}, {0x00, 0x7C, 0x1F, 0x80},
         {0, 0, 255, 255}, {255, 0, 0, 255}, 1},  // no alpha: opaque whatever the top bit holds
    };
    int n = 0;
    for (const row& r : kRows) {
        bytes b = dds_header(2, 1, 1, 0, r.bits, r.masks, 0x40);
        // The texels are given as raw bytes, so the 16-bit ones appear low byte first.
        b.raw(r.texels.data(), r.texels.size());
        const uint32_t id = from_memory(b, ("legacy_plain" + std::to_string(n++)).c_str());
        ASSERT_NE(id, 0u) << r.what;
        EXPECT_EQ(texel(id, 0, 0, 0), r.first) << r.what;
        EXPECT_EQ(texel(id, 0, 1, 0), r.second) << r.what;
        vqd::cgs_texture_info info;
        vqd::cgs_texture_get_info(&info, id);
        EXPECT_EQ(info.format, vqd::kFormatB8G8R8A8) << r.what;
        EXPECT_EQ((info.flags >> 20) & 7, r.layout) << r.what;
        vqd::cgs_texture_release(id);
    }
}

// A legacy layout converted in memory must find all its texels in the file (every face of a cube).
TEST_F(Texture, LegacyLayoutsShorterThanTheirTexelsAreRefused) {
    const uint32_t before = live_textures();
    struct row {
        const char* what;
        uint32_t width, caps2;
        size_t texel_bytes, stored;
    };
    // Three 16-bit texels need 6 bytes and the file has 4. A cube of one texel per face needs 6 *
    // 2 = 12 and has 10, so a check that counted a single face would wrongly accept it.
    const row kRows[] = {
        {"two of three texels", 3, 0, 6, 4},
        {"one texel short of a cube", 1, 0x200, 12, 10},
    };
    int n = 0;
    for (const row& r : kRows) {
        // The complete image is tried first with the same header. Its success shows that the short
        // one is refused for its length and for nothing in the header.
        for (const bool whole : {true, false}) {
            bytes b = dds_header(r.width, 1, 1, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, 0x40);
            b.put32(112, r.caps2);
            b.zeros(whole ? r.texel_bytes : r.stored);
            const uint32_t id = from_memory(b, ("legacy_short" + std::to_string(n++)).c_str());
            // The id is compared as a truth value because one loop covers both outcomes; a texture
            // exists to be released just for the complete image.
            EXPECT_EQ(id != 0, whole) << r.what;
            if (id != 0) vqd::cgs_texture_release(id);
        }
    }
    EXPECT_EQ(live_textures(), before);
}

TEST_F(Texture, Bc4SignedBecomesSignedNormalisedBytesWithLayoutZero) {
    struct row {
        const char* code;
        vqd::gs_format format;
        uint32_t layout;
    };
    // BC4U records layout 7, while BC4S leaves the layout bits at 0 and is recognised by its
    // signed format.
    const row kRows[] = {{"BC4U", vqd::kFormatR8G8B8A8, 7}, {"BC4S", vqd::kFormatR8G8B8A8Snorm, 0}};
    for (const row& r : kRows) {
        bytes b = dds_header(4, 4, 1, fourcc(r.code));
        // Read as signed, the byte 200 is -56, which is smaller than 10, so BC4S would use the
        // five-step palette where BC4U uses the seven-step one. Index 0 selects the first end
        // value in both, so the expected bytes are equal.
        const uint8_t block[8] = {200, 10, 0, 0, 0, 0, 0, 0};  // 200 everywhere, read as an unsigned byte
        b.raw(block, 8);
        const uint32_t id = from_memory(b, r.code);
        ASSERT_NE(id, 0u) << r.code;
        EXPECT_EQ(texel(id), (std::array<uint8_t, 4>{200, 200, 200, 200})) << r.code;
        vqd::cgs_texture_info info;
        vqd::cgs_texture_get_info(&info, id);
        EXPECT_EQ(info.format, r.format) << r.code;
        EXPECT_EQ((info.flags >> 20) & 7, r.layout) << r.code;
        vqd::cgs_texture_release(id);
    }
}

// The value at byte 40 counts as a tag under the exact mark VQDE. Without a mark, or with one that
// differs in its last letter, the same 77 must be ignored and the tag stay 0.
TEST_F(Texture, OnlyAVqdeMarkGivesATagValue) {
    struct row {
        uint32_t mark, value, tag;
    };
    int n = 0;
    for (const row r : {row{fourcc("VQDE"), 77, 77}, row{0, 77, 0}, row{fourcc("VQDF"), 77, 0}}) {
        bytes b = dds_header(1, 1, 1, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
        b.put32(36, r.mark);
        b.put32(40, r.value);
        // The image's single 32-bit texel; its colour does not matter here.
        b.u32(0);
        const uint32_t id = from_memory(b, ("tagged" + std::to_string(n++)).c_str());
        ASSERT_NE(id, 0u);
        EXPECT_EQ(vqd::cgs_texture_get(id)->tag, r.tag) << std::hex << r.mark;
        vqd::cgs_texture_release(id);
    }
}

// Only two-dimensional and cube images of a legacy layout are converted: a volume in one keeps no format.
TEST_F(Texture, LegacyLayoutVolumesAreNotConverted) {
    bytes b = dds_header(2, 2, 1, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, 0x40);
    b.put32(24, 2);
    b.put32(112, 0x200000);
    // Two slices of 2 x 2 texels at two bytes each: the data is complete, so the refusal comes
    // from the volume shape. A BC4 volume, by contrast, is decoded.
    b.zeros(2 * 2 * 2 * 2);
    const uint32_t before = live_textures();
    EXPECT_EQ(from_memory(b, "legacy_volume"), 0u);
    EXPECT_EQ(live_textures(), before);
}

TEST_F(Texture, PlainImagesDecodeWithAFullMipChain) {
    // 2 x 2 images whose top-left pixel is (10, 20, 30) opaque.
    bytes bmp;
    bmp.text("BM");
    bmp.u32(0);
    bmp.u32(0);
    bmp.u32(54);
    bmp.u32(40);
    bmp.u32(2);
    bmp.u32(2);  // bottom row first
    bmp.u16(1);
    bmp.u16(24);
    // The remaining 24 bytes of the 40-byte information header; with the 14-byte file header
    // before it, the pixels start at 54 as announced.
    bmp.zeros(24);
    // Pixels are stored blue, green, red, so (10, 20, 30) appears as 30, 20, 10. A row of two
    // takes 6 bytes and is padded to 8, as BMP rows are multiples of four.
    const uint8_t bottom[8] = {0, 0, 0, 0, 0, 0, 0, 0}, top[8] = {30, 20, 10, 0, 0, 0, 0, 0};
    bmp.raw(bottom, 8);
    bmp.raw(top, 8);

    bytes tga;
    tga.u8(0), tga.u8(0), tga.u8(2);
    // These nine zeros and the fields around them make up the 18-byte TGA header. With no image id
    // and no colour map, the pixels follow directly.
    tga.zeros(9);
    tga.u16(2), tga.u16(2), tga.u8(24), tga.u8(0x20);  // top row first
    const uint8_t tpix[12] = {30, 20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    tga.raw(tpix, 12);

    bytes pic;
    pic.u32(0x34F68053);  // the bytes 53 80 F6 34
    pic.zeros(84);
    pic.text("PICT");
    pic.be16(2), pic.be16(2), pic.be32(0), pic.be16(3), pic.be16(0);
    pic.u8(0), pic.u8(8), pic.u8(0), pic.u8(0xE0);  // one uncompressed RGB packet
    // Unlike the BMP and TGA pixels, these are stored red first.
    const uint8_t ppix[12] = {10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    pic.raw(ppix, 12);

    zelk_test::pvr_header rgb565;  // RGB565, plain rows
    rgb565.width = rgb565.height = 2;
    bytes rows;
    const uint16_t red = 0xF800;
    rows.u16(0), rows.u16(0), rows.u16(red), rows.u16(0);  // stored bottom-up: (0, 1) is the top-left
    const bytes pvr{zelk_test::pvr_file(rgb565, rows.v)};

    // The source pixels have no alpha, so 255 must be filled in.
    const std::array<uint8_t, 4> want = {10, 20, 30, 255};
    uint32_t n = 0;
    for (const bytes* img : {&bmp, &tga, &pic}) {
        const uint32_t id = from_memory(*img, ("plain" + std::to_string(n++)).c_str());
        ASSERT_NE(id, 0u) << n;
        EXPECT_EQ(texel(id), want) << n;
        vqd::cgs_texture_info info;
        vqd::cgs_texture_get_info(&info, id);
        EXPECT_EQ(info.mip_count, 2) << n;
        EXPECT_EQ(info.format, vqd::kFormatR8G8B8A8);
        // The lower level is the average of one coloured and three black pixels: 10 / 4 = 2, 20 /
        // 4 = 5 and 30 / 4 = 7. Alpha is 255 in all four and stays 255.
        EXPECT_EQ(texel(id, 1), (std::array<uint8_t, 4>{2, 5, 7, 255})) << n;  // 2 x 2 average, remainder dropped
        vqd::cgs_texture_release(id);
    }
    // Checked apart from the others because 5:6:5 colour cannot hold (10, 20, 30) exactly; pure
    // red survives the widening to eight bits unchanged.
    const uint32_t id = from_memory(pvr, "pvr");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(texel(id), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    vqd::cgs_texture_release(id);
    // Bytes that match no known image type yield no texture.
    EXPECT_EQ(from_memory(bytes{{'n', 'o', 'p', 'e'}}, "unknown"), 0u);
}

TEST_F(Texture, UniqueKeyIsNeverShared) {
    static const uint8_t px[4] = {1, 2, 3, 4};
    // A texture made with this key is not entered for lookup, so two creations with equal
    // arguments give two textures and a search for the key finds nothing.
    const vqd::gs_name_key& unique = vqd::cgs_texture_unique_key();
    const uint32_t a = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, unique, 0, px, nullptr);
    const uint32_t b = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, unique, 0, px, nullptr);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(vqd::cgs_texture_find(unique, 0), 0u);
    vqd::cgs_texture_release(a);
    vqd::cgs_texture_release(b);

    const vqd::gs_name_key named = vqd::gs_make_name_key("shared");
    // The top bits of the flags hold a category that is part of the identity. Creating again with
    // the same key and category returns the existing id and adds a reference; a search in category
    // 0 does not find it.
    const uint32_t c = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, named, 3u << 28, px, nullptr);
    EXPECT_EQ(vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, named, 3u << 28, px, nullptr), c);
    EXPECT_EQ(vqd::cgs_texture_find(named, 0), 0u);  // another category
    EXPECT_EQ(vqd::cgs_texture_release(c), 1);
    EXPECT_EQ(vqd::cgs_texture_release(c), 0);
    EXPECT_EQ(vqd::cgs_texture_release(c), 0);  // a freed id names nothing
    vqd::cgs_texture_info info;
    EXPECT_EQ(vqd::cgs_texture_get_info(&info, c), vqd::kGsFail);
    // The lowest free slot is reused.
    const uint32_t d = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, unique, 0, px, nullptr);
    // An id carries no sign of its slot being reused: here the released a names a new texture. A
    // caller must therefore drop its id with its last release.
    EXPECT_EQ(d, a);
    vqd::cgs_texture_release(d);
}

TEST_F(Texture, LoadingTheSameBaseNameFromAnotherFolderSharesTheTexture) {
    zelk_test::TempDir dir;
    // One R5G6B5 texel is enough: this test looks at identity and reference counts, not at the
    // decoded colour.
    bytes b = dds_header(1, 1, 1, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, 0x40);
    b.u16(0x001F);
    // The string is built from a range and not from a pointer, because the image contains zero
    // bytes that would otherwise end it early.
    const std::string first = dir.write("a/Floor.dds", std::string(b.v.begin(), b.v.end()));
    const std::string second = dir.file("b/floor.tga");  // never written: it must not be read
    // The key is made from the base name without folder and extension, in lower case. Floor.dds
    // and floor.tga therefore meet in one entry, and the second load returns it before any file is
    // opened.
    const uint32_t id = vqd::cgs_texture_load(first.c_str(), 0, 0);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(vqd::cgs_texture_load(second.c_str(), 0, 0), id);
    // The second load took a reference of its own, which is why two releases follow.
    EXPECT_EQ(vqd::cgs_texture_get(id)->reference_count, 2);
    EXPECT_EQ(vqd::cgs_texture_load(dir.file("missing.dds").c_str(), 0, 0), 0u);
    vqd::cgs_texture_release(id);
    vqd::cgs_texture_release(id);
}

TEST_F(Texture, SharedLoadMakesAPlaceholderShowingTheSecondDefault) {
    struct Seen {
        int fired = 0;
        int failed = 0;
    } seen;
    // The callback captures nothing and reaches its counters through the user pointer. The
    // counters must therefore outlive both notifications, which are destroyed at the end of the
    // test.
    const auto count = [](vqd::engine_handle, int32_t result, uintptr_t, void* user) {
        auto* s = static_cast<Seen*>(user);
        ++s->fired;
        if (result < 0) ++s->failed;
    };
    const vqd::engine_handle n = vqd::notification_create(count, &seen, nullptr);
    const vqd::engine_handle n2 = vqd::notification_create(count, &seen, nullptr);
    ASSERT_NE(n, 0u);
    ASSERT_NE(n2, 0u);
    // No file system runs here: the background read cannot start.
    const uint32_t id = vqd::cgs_texture_load("data/tex/Shared_Wall.dds", vqd::kTextureFlagShared, n);
    ASSERT_NE(id, 0u);
    vqd::cgs_texture* t = vqd::cgs_texture_get(id);
    // The placeholder points at the GPU record of texture 2 without owning it, so releasing the
    // placeholder must not destroy that record.
    EXPECT_EQ(t->gpu, vqd::cgs_texture_get_gpu(2));  // the placeholder's borrowed record stays
    EXPECT_EQ(t->cpu_object, nullptr);
    EXPECT_EQ(seen.fired, 1);
    EXPECT_EQ(seen.failed, 1);
    // The texture that never loads has left the registry: the same base name makes a new placeholder.
    const uint32_t again = vqd::cgs_texture_load("other/shared_wall.tga", vqd::kTextureFlagShared, n2);
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, id);
    EXPECT_EQ(seen.fired, 2);
    EXPECT_EQ(seen.failed, 2);
    // The id stayed valid after leaving the registry, and the caller's reference is the last one:
    // the failed load holds none.
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    EXPECT_EQ(vqd::cgs_texture_release(again), 0);
    // The borrowed record was not destroyed with the placeholder.
    EXPECT_NE(vqd::cgs_texture_get_gpu(2), nullptr);
    EXPECT_NE(vqd::cgs_texture_get_gpu(2)->resource, nullptr);
    vqd::notification_destroy(n);
    vqd::notification_destroy(n2);
}

TEST_F(Texture, SharedLoadOfARenderTextureNameCompletesAtOnceAndLeavesItsViewsAlone) {
    // A render texture keeps its view set where a loading texture keeps its loader.
    const uint32_t rt = vqd::gs_render_texture_create(64, 64, 1, 0x8110CD9C, 1, vqd::cgs_texture_path_key("scene_copy"),
                                                      0, nullptr, 0);
    ASSERT_NE(rt, 0u);
    vqd::cgs_render_view_set* views = vqd::gs_render_texture_view_set(rt);
    ASSERT_NE(views, nullptr);
    // A copy of the set's first 64 bytes. Comparing the pointer later shows that the set was not
    // replaced, and comparing the bytes shows that nothing wrote into it as if it were a loader.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(views), reinterpret_cast<uint8_t*>(views) + 64);
    int fired = 0;
    const vqd::engine_handle n = vqd::notification_create(
        [](vqd::engine_handle, int32_t, uintptr_t, void* user) { ++*static_cast<int*>(user); }, &fired, nullptr);
    ASSERT_NE(n, 0u);
    // The existing texture is returned with one more reference, hence the two releases at the end.
    // Nothing has to be read, so the notification fires before the call returns.
    EXPECT_EQ(vqd::cgs_texture_load("data/tex/scene_copy.dds", vqd::kTextureFlagShared, n), rt);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(vqd::gs_render_texture_view_set(rt), views);
    EXPECT_EQ(std::memcmp(before.data(), views, before.size()), 0);
    vqd::notification_destroy(n);
    EXPECT_EQ(vqd::cgs_texture_release(rt), 1);
    EXPECT_EQ(vqd::cgs_texture_release(rt), 0);
}

TEST_F(Texture, MultisampleQualityByVendor) {
    struct row {
        uint32_t vendor, code, want;
    };
    // A code holds the sample count in its low byte and the quality above it. The shift binds
    // tighter than the or, so 4 | 3 << 8 is count 4, quality 3. For vendors 0x10DE and 0x1002 the
    // quality asked for here becomes 8, for 0x8086 it becomes 0xFFFFFF. A count of 0 or 1 gives
    // plain 1 and drops the quality.
    constexpr row kRows[] = {
        {0x10DE, 4 | 3 << 8, 4 | 8 << 8},   {0x1002, 8 | 1 << 8, 8 | 8 << 8},
        {0x8086, 4 | 3 << 8, 4 | 0xFFFFFFu << 8}, {0x10DE, 1 | 5 << 8, 1},
        {0x10DE, 0, 1},                     {0x8086, 4 | 0xFFFFFFu << 8, 4 | 0xFFFFFFu << 8},
    };
    const uint32_t saved = g_gs_context->device_vendor_id;
    for (const row& r : kRows) {
        g_gs_context->device_vendor_id = r.vendor;
        // EXPECT lets the loop run on after a mismatch, so the saved vendor id is put back into
        // the global context in any case.
        EXPECT_EQ(vqd::gs_get_multisample_desc(r.code), r.want) << std::hex << r.vendor << " " << r.code;
    }
    g_gs_context->device_vendor_id = saved;
}

TEST_F(Texture, MapUpdateAndSizes) {
    const uint8_t px[16] = {};
    const uint32_t id = vqd::cgs_texture_create(2, 2, 2, 0, 1, vqd::kFormatR8G8B8A8, 0x3B,
                                                vqd::cgs_texture_unique_key(), 0, px, nullptr);
    ASSERT_NE(id, 0u);
    vqd::cgs_texture_map_record rec{};
    // A successful map takes the texture's lock and keeps it until the unmap, so every map needs
    // its unmap before another thread can use the texture.
    auto* p = static_cast<uint8_t*>(vqd::cgs_texture_map(&rec, id, 3, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rec.width, 2u);
    EXPECT_NE(vqd::cgs_texture_get(id)->lock, 0u);  // held while mapped
    p[0] = 77;
    vqd::cgs_texture_unmap(id, 0);
    EXPECT_EQ(vqd::cgs_texture_get(id)->lock, 0u);
    // An id that names no texture gives a null pointer; there is nothing to unmap then.
    EXPECT_EQ(vqd::cgs_texture_map(&rec, 999, 3, 0), nullptr);
    // Without an installed estimator the size is computed from the shape: 2 * 2 texels of four
    // bytes.
    EXPECT_EQ(vqd::cgs_texture_gpu_size(vqd::cgs_texture_get_gpu(id)), 16u);
    vqd::cgs_texture_release(id);
}

// Records what the texture code asks an installed memory estimator.
struct recording_estimator : vqd::gs_platform_interface {
    uint64_t texture_size(uint32_t, uint32_t w, uint32_t h, uint32_t d, uint32_t n, uint32_t m, bool c) override {
        width = w, height = h, depth = d, arrays = n, mips = m, cube = c;
        // A value that none of the computed sizes equals, so the caller can tell that the answer
        // came from here.
        return 99;
    }
    void set_option(uint8_t) override {}
    uint32_t width = 0, height = 0, depth = 0, arrays = 0, mips = 0;
    bool cube = false;
};

// A texture's memory estimate counts every slice of its shape: array slices, cube faces and, level by
// level, a volume's layers; an installed estimator is given the same shape.
TEST_F(Texture, MemoryEstimateCoversEveryArraySliceFaceAndVolumeLayer) {
    struct size_case {
        const char* name;
        uint32_t type, width, height, count, mips;
        uint64_t bytes;
        uint32_t depth, arrays;  // as the estimator is asked
        bool cube;
    };
    // The count is the number of slices for an array and the depth for a volume. A volume's depth
    // halves with each level: 8 x 8 x 4, 4 x 4 x 2, 2 x 2 x 1 and 1 x 1 x 1 texels of four bytes
    // make 1024 + 128 + 16 + 4 = 1172. A cube is asked for with one array slice and the cube flag,
    // and the computed size includes the six faces.
    const size_case cases[] = {
        {"2-D", 2, 8, 8, 1, 1, 256, 1, 1, false},
        {"2-D array of 3", 10, 8, 8, 3, 1, 3 * 256, 1, 3, false},
        {"cube", 3, 8, 8, 1, 1, 6 * 256, 1, 1, true},
        {"volume 64 x 64 x 64", 4, 64, 64, 64, 1, 64 * 64 * 4 * 64, 64, 1, false},
        {"volume 8 x 8 x 4, 4 levels", 4, 8, 8, 4, 4, 8 * 8 * 4 * 4 + 4 * 4 * 4 * 2 + 2 * 2 * 4 + 4, 4, 1, false},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = vqd::cgs_texture_create(c.type, c.width, c.height, c.count, c.mips, vqd::kFormatR8G8B8A8,
                                                    0, vqd::cgs_texture_unique_key(), 0, nullptr, nullptr);
        ASSERT_NE(id, 0u);
        const vqd::cgs_gpu_texture* gpu = vqd::cgs_texture_get_gpu(id);
        EXPECT_EQ(vqd::cgs_texture_gpu_size(gpu), c.bytes);
        recording_estimator estimator;
        // The estimator lives on the stack for one round of the loop, so the former pointer goes
        // back right after the single query. Left installed, it would dangle in the global
        // context.
        vqd::gs_platform_interface* const installed = g_gs_context->platform_interface;
        g_gs_context->platform_interface = &estimator;
        EXPECT_EQ(vqd::cgs_texture_gpu_size(gpu), 99u);
        g_gs_context->platform_interface = installed;
        EXPECT_EQ(estimator.width, c.width);
        EXPECT_EQ(estimator.height, c.height);
        EXPECT_EQ(estimator.depth, c.depth);
        EXPECT_EQ(estimator.arrays, c.arrays);
        EXPECT_EQ(estimator.mips, c.mips);
        EXPECT_EQ(estimator.cube, c.cube);
        vqd::cgs_texture_release(id);
    }
}

// A 2-D array texture object of 2 slices, side x side, RGBA8.
uint32_t make_array(uint32_t side, uint32_t mips, uint32_t usage) {
    return vqd::cgs_texture_create(10, side, side, 2, mips, vqd::kFormatR8G8B8A8, usage,
                                   vqd::cgs_texture_unique_key(), 0, nullptr, nullptr);
}

// Copies every level and slice at once, so both textures must have the same size, format and mip
// count.
void copy_contents(uint32_t to, uint32_t from) {
    vqd::g_gs_context->swap_chain.immediate->copy_resource(vqd::cgs_texture_get_gpu(to)->resource,
                                                           vqd::cgs_texture_get_gpu(from)->resource);
}

// The texture object's map and updates address a level and slice by code; a level past the chain or a
// slice past the array names nothing (it must not reach a subresource of the next slice).
TEST_F(Texture, MapAndUpdateAddressLevelsAndSlicesByCode) {
    // A 2-D array of 2 slices, 4 x 4 with 3 levels, values 0, 1, 2 ... packed slice by slice.
    constexpr uint32_t kChain = 16 + 4 + 1;
    // Each slice has 16 + 4 + 1 = 21 texels over its three levels. Slice 0 holds 0 to 20 and slice
    // 1 holds 21 to 41, so a texel's value tells where it came from.
    std::vector<uint32_t> all(kChain * 2);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint32_t(i);
    // Updates go to a default-usage texture, whose contents are then copied into a staging one to be mapped.
    const uint32_t target = make_array(4, 3, 0x820), id = make_array(4, 3, vqd::kTextureUsageStaging);
    ASSERT_NE(target, 0u);
    ASSERT_NE(id, 0u);
    vqd::cgs_texture_update(target, all.data());
    const uint32_t seven[4] = {7, 7, 7, 7};
    // The level is in the low bits of the code and the slice starts at bit 8. Level 1 is 2 x 2, so
    // four texels are written; the rows below check that the levels around it keep their old
    // values.
    vqd::cgs_texture_update_subresource(target, 1 | 1u << 8, seven);  // slice 1, level 1 alone
    copy_contents(id, target);
    struct row {
        uint32_t code;
        bool mapped;
        uint32_t first, width;  // first texel and level width when mapped
    };
    // Slice 0, level 2 begins after 16 + 4 texels, at value 20. Subresources are numbered slice *
    // 3 + level, so an unchecked level 3 of slice 0 would be index 3, the first level of slice 1.
    constexpr row kRows[] = {
        {0, true, 0, 4},
        {2, true, 20, 1},
        {1u << 8, true, kChain, 4},
        {1 | 1u << 8, true, 7, 2},
        {2 | 1u << 8, true, kChain + 20, 1},
        {3, false, 0, 0},          // level past the chain of slice 0 (not level 0 of slice 1)
        {4 | 1u << 8, false, 0, 0},
        {2u << 8, false, 0, 0},    // no slice 2
    };
    for (const row& r : kRows) {
        vqd::cgs_texture_map_record rec{};
        auto* p = static_cast<const uint32_t*>(vqd::cgs_texture_map(&rec, id, 1, r.code));
        EXPECT_EQ(p != nullptr, r.mapped) << std::hex << r.code;
        if (p == nullptr) {
            // A refused map must already have given the lock back, since the caller gets no
            // pointer and has no reason to unmap.
            EXPECT_EQ(vqd::cgs_texture_get(id)->lock, 0u) << std::hex << r.code;
            vqd::cgs_texture_unmap(id, r.code);  // nothing was mapped: the lock stays free
            EXPECT_EQ(vqd::cgs_texture_get(id)->lock, 0u) << std::hex << r.code;
            continue;
        }
        EXPECT_EQ(p[0], r.first) << std::hex << r.code;
        EXPECT_EQ(rec.width, r.width) << std::hex << r.code;
        vqd::cgs_texture_unmap(id, r.code);
        EXPECT_EQ(vqd::cgs_texture_get(id)->lock, 0u) << std::hex << r.code;
    }
    vqd::cgs_texture_release(id);
    vqd::cgs_texture_release(target);
}

// An unmap after a map the device refused releases nothing: neither a lock nobody holds nor one that
// another thread took since.
TEST_F(Texture, AnUnmapAfterARefusedMapLeavesTheTextureLockAlone) {
    const uint32_t id = make_array(4, 1, vqd::kTextureUsageStaging);
    ASSERT_NE(id, 0u);
    uint32_t* lock = &vqd::cgs_texture_get(id)->lock;
    for (const bool other_holder : {false, true}) {
        // Makes the device refuse the next map although id and code are valid, a failure that
        // comes after the texture was found.
        plat::gpu::control().fail_next_map();
        EXPECT_EQ(vqd::cgs_texture_map(nullptr, id, 1, 0), nullptr) << other_holder;
        ASSERT_EQ(*lock, 0u) << other_holder;
        // The handshake between the threads: 1 says that the holder has the lock, 2 tells it to
        // let go. The holder unlocks by itself because the recursive lock belongs to the thread
        // that took it.
        std::atomic<int> step{0};
        std::thread holder;
        if (other_holder) {
            holder = std::thread([&] {
                vqd::spin_lock_recursive(lock);
                step = 1;
                while (step.load() != 2) std::this_thread::yield();
                vqd::spin_unlock_recursive(lock);
            });
            while (step.load() != 1) std::this_thread::yield();
        }
        // Read while the holder waits for step 2, so the word cannot change by itself between here
        // and the comparison.
        const uint32_t held = *lock;
        vqd::cgs_texture_unmap(id, 0);
        EXPECT_EQ(*lock, held) << other_holder;
        if (other_holder) {
            // The holder must be let go and joined before the round ends: it uses step by
            // reference, and destroying a thread that was not joined terminates the program.
            step = 2;
            holder.join();
        }
        ASSERT_EQ(*lock, 0u) << other_holder;
        // The texture maps again.
        ASSERT_NE(vqd::cgs_texture_map(nullptr, id, 1, 0), nullptr) << other_holder;
        vqd::cgs_texture_unmap(id, 0);
        EXPECT_EQ(*lock, 0u) << other_holder;
    }
    vqd::cgs_texture_release(id);
}

// A whole update of a one-level array writes every slice.
TEST_F(Texture, AWholeUpdateOfAOneLevelArrayWritesEverySlice) {
    const uint32_t px[2] = {5, 6};
    // With one texel per slice, the data is just two values: 5 for slice 0 and 6 for slice 1. As
    // before, a staging array receives a copy that can be mapped.
    const uint32_t target = make_array(1, 1, 0x820), id = make_array(1, 1, vqd::kTextureUsageStaging);
    ASSERT_NE(target, 0u);
    ASSERT_NE(id, 0u);
    vqd::cgs_texture_update(target, px);
    copy_contents(id, target);
    for (uint32_t slice = 0; slice < 2; ++slice) {
        // Level 0 of the slice, so the code is the slice number shifted by 8: 0 and then 0x100.
        auto* p = static_cast<const uint32_t*>(vqd::cgs_texture_map(nullptr, id, 1, slice << 8));
        ASSERT_NE(p, nullptr) << slice;
        EXPECT_EQ(p[0], px[slice]) << slice;
        vqd::cgs_texture_unmap(id, slice << 8);
    }
    vqd::cgs_texture_release(id);
    vqd::cgs_texture_release(target);
}

// Four threads create and release under five names and two categories, so threads 0 and 2 compete
// for the same entries, as do 1 and 3. One thread's creation can meet the moment when another
// gives up the last reference; it must then get a live texture, whether shared or new.
TEST_F(Texture, CreatesAndReleasesFromManyThreads) {
    static const uint8_t px[4] = {9, 9, 9, 9};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const vqd::gs_name_key k = vqd::gs_make_name_key(("t" + std::to_string(i % 5)).c_str());
                const uint32_t id = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, k,
                                                            uint32_t(t % 2) << 28, px, nullptr);
                ASSERT_NE(id, 0u);
                vqd::cgs_texture_info info;
                // The thread's own reference keeps the texture alive here, whatever the others
                // release.
                EXPECT_EQ(vqd::cgs_texture_get_info(&info, id), 0);
                vqd::cgs_texture_release(id);
            }
        });
    for (auto& th : threads) th.join();
    // Looked up after the joins, when every creation has been matched by a release: a name still
    // found would be a leftover entry.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(vqd::cgs_texture_find(vqd::gs_make_name_key(("t" + std::to_string(i)).c_str()), 0), 0u);
}

// ---- the DDS descriptor

TEST_F(Texture, ViewWrappersTakeSizeAndFormatFromTheRecordMade) {
    // Four levels of four-byte texels, packed largest first. Just the first texel gets
    // recognisable bytes, to be read later through a wrapper.
    std::vector<uint8_t> chain(4 * (256 * 128 + 128 * 64 + 64 * 32 + 32 * 16));
    chain[0] = 9, chain[1] = 8, chain[2] = 7, chain[3] = 6;
    const uint32_t source = vqd::cgs_texture_create(2, 256, 128, 0, 4, vqd::kFormatR8G8B8A8, vqd::kTextureUsageDefault,
                                                    vqd::cgs_texture_unique_key(), 0, chain.data(), nullptr);
    ASSERT_NE(source, 0u);
    const vqd::cgs_gpu_texture* gpu = vqd::cgs_texture_get_gpu(source);
    struct row {
        const char* name;
        // A plain function pointer lets each row choose one of the two wrap functions; the lambdas
        // convert to it because they capture nothing.
        uint32_t (*wrap)(const vqd::gs_name_key&, const vqd::cgs_gpu_texture*, uint32_t);
        uint32_t code;
        uint32_t width, height;  // 0: the wrap fails
    };
    // Sizes are those of the level named by the code: level 2 of 256 x 128 is 64 x 32. The texture
    // has levels 0 to 3, so code 4 is the first one past the end and 40 lies far beyond it; both
    // must fail.
    const row kRows[] = {
        {"whole", [](const vqd::gs_name_key& k, const vqd::cgs_gpu_texture* g, uint32_t c) {
             return vqd::cgs_texture_wrap_view(k, 0x10000000, g, c, vqd::kFormatR8G8B8A8Snorm, false); },
         vqd::kGsWholeTexture, 256, 128},
        {"level2", [](const vqd::gs_name_key& k, const vqd::cgs_gpu_texture* g, uint32_t c) {
             return vqd::cgs_texture_wrap_view(k, 0x10000000, g, c, vqd::kFormatR8G8B8A8Snorm, false); },
         2, 64, 32},
        {"only1", [](const vqd::gs_name_key& k, const vqd::cgs_gpu_texture* g, uint32_t c) {
             return vqd::cgs_texture_wrap_level_view(k, 0x10000000, g, c, vqd::kFormatR8G8B8A8Snorm); },
         1, 128, 64},
        {"nolevel", [](const vqd::gs_name_key& k, const vqd::cgs_gpu_texture* g, uint32_t c) {
             return vqd::cgs_texture_wrap_view(k, 0x10000000, g, c, vqd::kFormatR8G8B8A8Snorm, false); },
         40, 0, 0},
        {"nolevel_only", [](const vqd::gs_name_key& k, const vqd::cgs_gpu_texture* g, uint32_t c) {
             return vqd::cgs_texture_wrap_level_view(k, 0x10000000, g, c, vqd::kFormatR8G8B8A8Snorm); },
         4, 0, 0},
    };
    std::vector<uint32_t> made;
    for (const row& r : kRows) {
        const vqd::gs_name_key key = vqd::gs_make_name_key(r.name);
        const uint32_t id = r.wrap(key, gpu, r.code);
        if (r.width == 0) {
            EXPECT_EQ(id, 0u) << r.name;
            EXPECT_EQ(vqd::cgs_texture_find(key, 0x10000000), 0u) << r.name;  // nothing registered
            continue;
        }
        ASSERT_NE(id, 0u) << r.name;
        vqd::cgs_texture_info info;
        ASSERT_EQ(vqd::cgs_texture_get_info(&info, id), 0);
        EXPECT_EQ(info.usage, vqd::kTextureUsageWrapped) << r.name;
        // The wrapper reports the format asked for the view, not the R8G8B8A8 of the resource
        // beneath.
        EXPECT_EQ(info.format, vqd::kFormatR8G8B8A8Snorm) << r.name;
        EXPECT_EQ(info.width, r.width) << r.name;
        EXPECT_EQ(info.height, r.height) << r.name;
        EXPECT_EQ(info.mip_count, 1u) << r.name;
        EXPECT_EQ((info.word >> 17) & 15, 2u) << r.name;
        EXPECT_EQ(vqd::cgs_texture_find(key, 0x10000000), id) << r.name;  // registered under its key
        // The successful search above added a reference, so one release gives it back and leaves
        // 1. The wrapper stays alive for the checks after the loop.
        EXPECT_EQ(vqd::cgs_texture_release(id), 1) << r.name;
        made.push_back(id);
    }
    // The wrappers hold the resource: the source can go first and its texels stay readable through them.
    EXPECT_EQ(vqd::cgs_texture_release(source), 0);
    // The read goes through the first wrapper, of the whole texture. The copy moves raw bytes, so
    // the signed format of the view does not alter them.
    EXPECT_EQ(texel(made[0]), (std::array<uint8_t, 4>{9, 8, 7, 6}));
    for (uint32_t id : made) EXPECT_EQ(vqd::cgs_texture_release(id), 0);
}

TEST_F(Texture, UnorderedAccessWrapperShowsOneSlice) {
    vqd::cgs_gpu_texture array{};
    // This record is built directly and is not in the texture table, so it has no id and must be
    // destroyed by hand. It has three slices of 8 x 4.
    ASSERT_EQ(array.create_uav_2d_array(nullptr, 8, 4, 3, vqd::kFormatR8G8B8A8, 0x800, 0), 0);
    // Slices are counted from 0, so 2 << 8 names the last of the three and 3 << 8 below must fail.
    const uint32_t id = vqd::cgs_texture_wrap_uav_view(vqd::cgs_texture_unique_key(), 0, &array, 2u << 8);
    ASSERT_NE(id, 0u);
    EXPECT_NE(vqd::cgs_texture_get_gpu(id)->uav, nullptr);
    vqd::cgs_texture_info info;
    ASSERT_EQ(vqd::cgs_texture_get_info(&info, id), 0);
    EXPECT_EQ(info.width, 8u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(info.format, vqd::kFormatR8G8B8A8);
    EXPECT_EQ(info.usage, vqd::kTextureUsageWrapped);
    EXPECT_EQ(vqd::cgs_texture_wrap_uav_view(vqd::cgs_texture_unique_key(), 0, &array, 3u << 8), 0u);  // no slice 3
    EXPECT_EQ(vqd::cgs_texture_wrap_uav_view(vqd::cgs_texture_unique_key(), 0, nullptr, 0), 0u);
    // The record goes first and the wrapper is released after it, which works because the wrapper
    // keeps its own hold on the resource.
    vqd::cgs_gpu_texture_destroy(&array);
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
}

// Parsing needs no graphics device, so these tests run without the fixture. A file is accepted
// when its header is usable and the data covers every level it announces; otherwise the result is
// null.
TEST(DdsImage, HeaderAndSizeChecks) {
    bytes exact = dds_header(4, 4, 1, fourcc("DXT1"));
    EXPECT_EQ(vqd::cgs_dds_image_create(exact.v.data(), exact.v.size()), nullptr);  // 128 bytes: no data
    bytes bc1 = dds_header(10, 6, 3, fourcc("DXT1"));
    // Each level is rounded up to whole blocks of 8 bytes: 10 x 6 gives 3 * 2 * 8 = 48, 5 x 3
    // gives 2 * 1 * 8 = 16 and 2 x 1 gives 8. The differences between the level pointers must
    // match.
    bc1.zeros(48 + 16 + 8);  // 3 x 2 blocks, then 2 x 1, then 1
    vqd::cgs_dds_image* image = vqd::cgs_dds_image_create(bc1.v.data(), bc1.v.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->levels[1] - image->levels[0], 48);
    EXPECT_EQ(image->levels[2] - image->levels[1], 16);
    vqd::cgs_dds_image_release(image);
    bc1.v.pop_back();  // one byte short of the last level
    EXPECT_EQ(vqd::cgs_dds_image_create(bc1.v.data(), bc1.v.size()), nullptr);

    bytes dx10 = dds_header(4, 4, 1, fourcc("DX10"));
    // The DX10 extension adds five 32-bit words, so the headers end at byte 148. Its first word,
    // 28, is the format; the 64 bytes added later are 4 x 4 texels of four bytes.
    dx10.u32(28), dx10.u32(3), dx10.u32(0), dx10.u32(1), dx10.u32(0);
    EXPECT_EQ(vqd::cgs_dds_image_create(dx10.v.data(), dx10.v.size()), nullptr);  // 148 bytes
    dx10.zeros(64);
    image = vqd::cgs_dds_image_create(dx10.v.data(), dx10.v.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, vqd::kFormatR8G8B8A8);
    vqd::cgs_dds_image_release(image);

    bytes many = dds_header(65536, 1, 17, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
    many.zeros(1024);
    EXPECT_EQ(vqd::cgs_dds_image_create(many.v.data(), many.v.size()), nullptr);  // 17 levels
    // In 32-bit arithmetic 0xFFFFFFFF + 3 wraps to 2, and 2 / 4 is 0 blocks. A size computed that
    // way would be 0 and the 64 bytes would seem enough.
    bytes huge = dds_header(0xFFFFFFFFu, 0xFFFFFFFFu, 1, fourcc("DXT5"));
    huge.zeros(64);
    EXPECT_EQ(vqd::cgs_dds_image_create(huge.v.data(), huge.v.size()), nullptr);
}

TEST(DdsImage, LegacyCodesFromMasks) {
    struct row {
        uint32_t bits;
        std::initializer_list<uint32_t> masks;
        uint32_t flags, code;
    };
    // The last two rows have equal masks and bit counts and differ in the flags alone, which
    // changes the code from 34 to 64. A 24-bit colour has no code and gives 0, and 32 bits with
    // four empty masks are taken as DXT1.
    const row kRows[] = {
        {24, {0xFF0000, 0xFF00, 0xFF, 0}, 0x40, 0},
        {32, {0, 0, 0, 0}, 0x40, fourcc("DXT1")},
        {32, {0xFFFF, 0xFFFF0000, 0, 0}, 0x40, 34},
        {32, {0xFFFF, 0xFFFF0000, 0, 0}, 0, 64},
    };
    for (const row& r : kRows) {
        bytes b = dds_header(1, 1, 1, 0, r.bits, r.masks, r.flags);
        // The pixel format block starts at byte 76 of the file, counted from the magic number. The
        // function gets just this pointer, so no texel data is needed.
        EXPECT_EQ(vqd::cgs_dds_image::pixel_format_code(b.v.data() + 76), r.code) << r.bits;
    }
}

}  // namespace
