// The texture decoders' container checks, format tables and DDS descriptor layouts.
#include "engine/gs/dds_image.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gs/bitmap_image.h"
#include "engine/gs/texture.h"
#include "engine/system/csl_buffer.h"
#include "tests/support/temp_dir.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using gs_test::bytes;
using gs_test::dds_header;
using gs_test::fourcc;

// Format word for DXT1, which takes 8 bytes for each block of 4 x 4 pixels.
constexpr uint32_t kBc1 = 0x00A0E347;
// Format word that a 32-bit DDS header with alpha in the top byte and blue in the lowest maps to,
// at 4 bytes a pixel.
constexpr uint32_t kA8R8G8B8 = 0x8110ED57;

TEST(DdsFormats, TablesAndLookups) {
    EXPECT_EQ(vqd::gs_format_from_dxgi(28), 0x8110CD9Cu);
    EXPECT_EQ(vqd::gs_format_from_dxgi(14), vqd::gs_format_from_dxgi(13));  // SINT carries its SNORM neighbour
    // 99 is the last code checked that has a word. From 100 on the answer is 0, which means no
    // format.
    EXPECT_EQ(vqd::gs_format_from_dxgi(99), 0x00C0F0E3u);
    EXPECT_EQ(vqd::gs_format_from_dxgi(100), 0u);
    EXPECT_EQ(vqd::gs_format_from_dxgi(116), 0u);

    EXPECT_EQ(vqd::gs_format_from_d3d_code(fourcc("DXT1")), kBc1);
    EXPECT_EQ(vqd::gs_format_from_d3d_code(50), 0u);  // the first row with code 50 has no word
    EXPECT_EQ(vqd::gs_format_from_d3d_code(24), 0u);  // X1R5G5B5: no alpha, converted by the loader
    EXPECT_EQ(vqd::gs_format_from_d3d_code(25), 0x0008EB56u);  // A1R5G5B5 is B5G5R5A1
    EXPECT_EQ(vqd::gs_format_from_d3d_code(12345), 0u);
    EXPECT_EQ(vqd::gs_d3d_code_from_format(kBc1), fourcc("DXT1"));
    EXPECT_EQ(vqd::gs_d3d_code_from_format(0x00C0E4CA), fourcc("DXT3"));  // first row wins
    // The reverse lookup searches by word and so reaches a later row with code 50, which the
    // forward lookup above never gets to. The two functions are therefore not exact inverses.
    EXPECT_EQ(vqd::gs_d3d_code_from_format(0x8104DE3D), 50u);
    EXPECT_EQ(vqd::gs_d3d_code_from_format(0x12345678), 0u);

    EXPECT_EQ(vqd::gs_dxgi_bc_from_format(kBc1), 71u);
    EXPECT_EQ(vqd::gs_dxgi_bc_from_format(0x00C0E64D), 77u);
    EXPECT_EQ(vqd::gs_dxgi_bc_from_format(0x00C32F60), 96u);
    // Uncompressed formats give 0 here, because this lookup covers block-compressed formats only.
    EXPECT_EQ(vqd::gs_dxgi_bc_from_format(0x8110CD9C), 0u);
}

TEST(DdsFormats, LevelAndChainSizes) {
    EXPECT_EQ(vqd::gs_format_level_size(kBc1, 10, 6), 48u);  // 3 x 2 blocks of 8 bytes
    EXPECT_EQ(vqd::gs_format_level_size(kBc1, 1, 1), 8u);
    EXPECT_EQ(vqd::gs_format_level_size(kA8R8G8B8, 3, 5), 60u);
    // A zero width or height counts as 1, so the smallest level is still one pixel of 4 bytes.
    EXPECT_EQ(vqd::gs_format_level_size(kA8R8G8B8, 0, 0), 4u);
    // 10 x 6, then 5 x 4 (2 x 1 blocks), then never below one block.
    EXPECT_EQ(vqd::gs_format_chain_size(kBc1, 10, 6, 4), 48u + 16u + 8u + 8u);
    // The levels are 4 x 2, 2 x 1 and 1 x 1 at 4 bytes a pixel. Each side halves on its own and
    // stops at 1.
    EXPECT_EQ(vqd::gs_format_chain_size(kA8R8G8B8, 4, 2, 3), 32u + 8u + 4u);
    EXPECT_EQ(vqd::gs_format_chain_size(kA8R8G8B8, 4, 2, 0), 0u);
}

TEST(DdsFormats, ContainerChecks) {
    struct row {
        std::string bytes;
        bool dds, bmp, pvr;
    };
    // The lengths sit on both sides of a limit. BM with 52 more bytes makes the 54 a BMP needs,
    // and one byte less fails. GBIX with 8 more bytes makes 12 and passes, while PVRT with 7 more
    // makes 11 and fails.
    const row kRows[] = {
        {"DDS", false, false, false},
        {"DDSX", true, false, false},  // the parse refuses it later
        {"BM" + std::string(52, '\0'), false, true, false},
        {"BM" + std::string(51, '\0'), false, false, false},
        {"GBIX" + std::string(8, '\0'), false, false, true},
        {"PVRT" + std::string(7, '\0'), false, false, false},
    };
    for (const row& r : kRows) {
        // All lengths in the table differ, so the printed size is enough to tell which row failed.
        EXPECT_EQ(vqd::gs_is_dds(r.bytes.data(), r.bytes.size()), r.dds) << r.bytes.size();
        EXPECT_EQ(vqd::gs_is_bmp(r.bytes.data(), r.bytes.size()), r.bmp) << r.bytes.size();
        EXPECT_EQ(vqd::gs_is_pvr(r.bytes.data(), r.bytes.size()), r.pvr) << r.bytes.size();
    }
    bytes tga;
    // A bare 18-byte TGA header: the image type is at offset 2, the width at 12, the height at 14
    // and the pixel depth at 16. A width of 16384 is the largest accepted.
    tga.zeros(2), tga.u8(2), tga.zeros(9), tga.u16(16384), tga.u16(2), tga.u8(32), tga.u8(0);
    EXPECT_TRUE(vqd::gs_is_tga(tga.v.data(), tga.v.size()));
    // The width is little-endian, so bytes 0x01 and 0x40 read as 0x4001.
    tga.v[12] = 0x01, tga.v[13] = 0x40;  // 16385 wide
    EXPECT_FALSE(vqd::gs_is_tga(tga.v.data(), tga.v.size()));
    bytes footer;
    // The 2.0 footer ends with this signature and a zero byte, 18 bytes in all. It is enough by
    // itself: the ten zero bytes before it are no valid header.
    footer.zeros(10), footer.text("TRUEVISION-XFILE."), footer.u8(0);
    EXPECT_TRUE(vqd::gs_is_tga(footer.v.data(), footer.v.size()));
    bytes mapped;  // an 8-bit colour-mapped image
    mapped.zeros(2), mapped.u8(1), mapped.zeros(9), mapped.u16(2), mapped.u16(2), mapped.u8(8), mapped.u8(0);
    EXPECT_TRUE(vqd::gs_is_tga(mapped.v.data(), mapped.v.size()));
}

TEST(DdsFormats, SixteenBitTrueColourTgaWithoutFooterIsATga) {
    // Every pixel depth the TGA decoder reads is recognised by the check, also without the 2.0 footer.
    for (const uint8_t type : {uint8_t(2), uint8_t(10)}) {
        bytes tga;
        tga.zeros(2), tga.u8(type), tga.zeros(9), tga.u16(2), tga.u16(1), tga.u8(16), tga.u8(0x20);
        // The top bit marks a run and the low seven bits hold the length less one, so 0x81 repeats
        // the next pixel twice.
        if (type == 10) tga.u8(0x81);  // one run packet of two pixels
        tga.u16(0x7C00);               // opaque red
        // The uncompressed type has no packets and needs both pixels written out.
        if (type == 2) tga.u16(0x7C00);
        EXPECT_TRUE(vqd::gs_is_tga(tga.v.data(), tga.v.size())) << int(type);
        EXPECT_EQ(vqd::cgs_image_kind(tga.v.data(), tga.v.size()), vqd::kGsImageTga) << int(type);
        vqd::cgs_tga_image* image = vqd::cgs_tga_image_create(tga.v.data(), tga.v.size(), nullptr);
        ASSERT_NE(image, nullptr) << "the decoder reads it";
        image->release();
    }
    // Depths the decoder refuses stay unrecognised.
    bytes odd;
    // A depth of 15 bits is the only thing wrong with this header, and four bytes of pixel data
    // follow it.
    odd.zeros(2), odd.u8(2), odd.zeros(9), odd.u16(2), odd.u16(1), odd.u8(15), odd.u8(0);
    odd.u32(0);
    EXPECT_FALSE(vqd::gs_is_tga(odd.v.data(), odd.v.size()));
}

TEST(DdsImage, RefusesBadHeaders) {
    bytes wrong_magic = dds_header(1, 1, 1, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
    // Supplies the one pixel the header promises, so the refusal comes from the changed magic and
    // not from missing data.
    wrong_magic.u32(0);
    wrong_magic.v[3] = 'X';
    EXPECT_EQ(vqd::cgs_dds_image_create(wrong_magic.v.data(), wrong_magic.v.size()), nullptr);
    bytes wrong_size = dds_header(1, 1, 1, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
    wrong_size.u32(0);
    // Offset 4 holds the header's own size, which has to be 124.
    wrong_size.put32(4, 123);
    EXPECT_EQ(vqd::cgs_dds_image_create(wrong_size.v.data(), wrong_size.v.size()), nullptr);
    // A null pointer is refused before anything is read, whatever size comes with it.
    EXPECT_EQ(vqd::cgs_dds_image_create(nullptr, 500), nullptr);
}

TEST(DdsImage, SixteenLevelsFitTheTableAndTrailingBytesAreAccepted) {
    bytes b = dds_header(1, 1, 16, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
    // Sixteen levels of one 4-byte pixel, then three bytes that belong to no level.
    b.zeros(16 * 4 + 3);
    vqd::cgs_dds_image* image = vqd::cgs_dds_image_create(b.v.data(), b.v.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mip_count, 16u);
    EXPECT_EQ(image->format, kA8R8G8B8);
    // Levels lie back to back, so the last one starts 15 * 4 = 60 bytes after the first.
    EXPECT_EQ(image->levels[15] - image->levels[0], 60);
    vqd::cgs_dds_image_release(image);
}

TEST(DdsImage, LegacyCubeLaysOutSixFacesWithTheirChains) {
    bytes b = dds_header(4, 4, 3, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
    b.put32(112, 0x200 | 0x400);  // cube map with only the +X face bit: six faces all the same
    // One face holds levels of 4 x 4, 2 x 2 and 1 x 1 pixels at 4 bytes each, 84 bytes together.
    const size_t chain = 64 + 16 + 4;
    b.zeros(chain * 6);
    vqd::cgs_dds_image* image = vqd::cgs_dds_image_create(b.v.data(), b.v.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->faces, 6u);
    EXPECT_EQ(image->dimension, 3u);
    for (uint32_t f = 0; f < 6; ++f) {
        // The level table reserves 16 entries a face however many levels exist, so face f begins
        // at index f * 16. In the file the faces follow each other with their full chains: face 1
        // starts at byte 84 and face 2 at 168.
        EXPECT_EQ(image->levels[f * 16] - image->levels[0], ptrdiff_t(f * chain)) << f;
        EXPECT_EQ(image->levels[f * 16 + 2] - image->levels[f * 16], 80) << f;
    }
    vqd::cgs_dds_image_release(image);
    // One byte short of six full chains is enough for a refusal.
    b.v.pop_back();
    EXPECT_EQ(vqd::cgs_dds_image_create(b.v.data(), b.v.size()), nullptr);
}

TEST(DdsImage, VolumeLevelsHoldEveryDepthSlice) {
    bytes b = dds_header(4, 4, 2, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
    // Offset 24 is the depth in the header.
    b.put32(24, 4);
    b.put32(112, 0x200000);
    // The depth halves along with width and height: level 0 has four slices of 64 bytes and level
    // 1 has two slices of 16. Level 1 therefore starts at byte 256.
    b.zeros(64 * 4 + 16 * 2);
    vqd::cgs_dds_image* image = vqd::cgs_dds_image_create(b.v.data(), b.v.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->dimension, 4u);
    EXPECT_EQ(image->depth, 4u);
    EXPECT_EQ(image->levels[1] - image->levels[0], 256);
    vqd::cgs_dds_image_release(image);
}

// Builds a DDS file with the extended header and one mip level. The array size is fixed at 4
// although callers pass data for a single slice, so these files load only because the array size
// is not multiplied in.
bytes dx10(uint32_t width, uint32_t height, uint32_t dxgi, uint32_t dimension, uint32_t misc, size_t data) {
    bytes b = dds_header(width, height, 1, fourcc("DX10"));
    b.u32(dxgi), b.u32(dimension), b.u32(misc), b.u32(4), b.u32(0);
    b.zeros(data);
    return b;
}

TEST(DdsImage, Dx10Dimensions) {
    // In the extended header 2 means one-dimensional and 3 two-dimensional, while the descriptor's
    // own dimension field uses 1 for 1-D, 2 for 2-D, 3 for cubes and 4 for volumes.
    bytes one_d = dx10(8, 1, 28, 2, 0, 32);
    vqd::cgs_dds_image* image = vqd::cgs_dds_image_create(one_d.v.data(), one_d.v.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->dimension, 1u);
    EXPECT_EQ(image->height, 1u);
    vqd::cgs_dds_image_release(image);
    // Height 2 with the height flag set (the header flags carry 0x2) is refused; without the flag ignored.
    bytes tall = dx10(8, 2, 28, 2, 0, 64);
    EXPECT_EQ(vqd::cgs_dds_image_create(tall.v.data(), tall.v.size()), nullptr);
    // Rewrites the header flags with bit 0x2 clear, so the stored height of 2 no longer counts.
    tall.put32(8, 0x1005);
    image = vqd::cgs_dds_image_create(tall.v.data(), tall.v.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height, 1u);
    vqd::cgs_dds_image_release(image);

    // A cube only through the misc flag; the array size of 4 is read as one slice.
    bytes cube = dx10(2, 2, 28, 3, 0x4, 6 * 16);
    image = vqd::cgs_dds_image_create(cube.v.data(), cube.v.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->faces, 6u);
    EXPECT_EQ(image->dimension, 3u);
    EXPECT_EQ(image->dxgi_format, 28u);
    vqd::cgs_dds_image_release(image);
}

TEST(DdsImage, Dx10PixelDataStartsAfterTheExtendedHeader) {
    bytes b = dx10(2, 2, 28, 3, 0, 16);
    vqd::cgs_dds_image* image = vqd::cgs_dds_image_create(b.v.data(), b.v.size());
    ASSERT_NE(image, nullptr);
    // The offset is 4 bytes of magic, 124 of header and 20 of extended header.
    EXPECT_EQ(image->levels[0] - image->header, 148);
    // The count covers pixel data only: 2 x 2 pixels of 4 bytes, without the 148 header bytes.
    EXPECT_EQ(image->data_bytes(), 16u);
    vqd::cgs_dds_image_release(image);
    // The extended header must be followed by at least one byte, even when the format has no word and no
    // level is laid out.
    bytes bare = dx10(2, 2, 0, 3, 0, 0);
    ASSERT_EQ(bare.v.size(), 148u);
    EXPECT_EQ(vqd::cgs_dds_image_create(bare.v.data(), bare.v.size()), nullptr);
    bare.u8(0);
    image = vqd::cgs_dds_image_create(bare.v.data(), bare.v.size());
    ASSERT_NE(image, nullptr);
    // An unknown format still yields an image, so success here does not promise a usable format
    // word.
    EXPECT_EQ(image->format, 0u);
    vqd::cgs_dds_image_release(image);
}

TEST(DdsImage, OnlyTheCubeMapBitOfALegacyHeaderMakesSixFaces) {
    struct row {
        uint32_t caps2, faces, dimension;
    };
    const row kRows[] = {
        {0x200, 6, 3},      // cube without any face bit
        {0xFE00, 6, 3},     // cube with every face bit
        {0x400, 1, 2},      // a face bit without the cube bit is a plain 2-D texture
        {0x200000, 1, 4},   // volume
        {0x200200, 6, 3},   // cube wins over volume
    };
    for (const row& r : kRows) {
        bytes b = dds_header(2, 2, 1, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
        b.put32(112, r.caps2);
        // Enough for six faces of 2 x 2 pixels at 4 bytes. Rows with a single face just carry
        // trailing bytes, which are accepted.
        b.zeros(16 * 6);
        vqd::cgs_dds_image* image = vqd::cgs_dds_image_create(b.v.data(), b.v.size());
        ASSERT_NE(image, nullptr) << std::hex << r.caps2;
        EXPECT_EQ(image->faces, r.faces) << std::hex << r.caps2;
        EXPECT_EQ(image->dimension, r.dimension) << std::hex << r.caps2;
        vqd::cgs_dds_image_release(image);
    }
}

TEST(DdsImage, MoreLevelsThanTheTableHoldsAreRefused) {
    // Seventeen 1 x 1 levels with every byte present: the level table has room for sixteen a face.
    for (const uint32_t caps2 : {0u, 0x200u}) {
        bytes b = dds_header(1, 1, 17, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
        b.put32(112, caps2);
        // Covers seventeen levels for six faces as well, so neither case can be refused for lack
        // of data.
        b.zeros(17 * 4 * 6);
        EXPECT_EQ(vqd::cgs_dds_image_create(b.v.data(), b.v.size()), nullptr) << caps2;
    }
}

using DdsImageFile = gs_test::Graphics;  // buffers need the engine's handles

TEST_F(DdsImageFile, FromBufferKeepsTheBufferAndLoadReadsAFile) {
    bytes b = dds_header(2, 2, 1, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x41);
    b.zeros(16);
    vqd::csl_buffer* buffer = vqd::csl_buffer_create(uint32_t(b.v.size()), 0, nullptr);
    ASSERT_NE(buffer, nullptr);
    std::memcpy(buffer->data, b.v.data(), b.v.size());
    vqd::cgs_dds_image* image = vqd::cgs_dds_image_create_from_buffer(buffer);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->buffer, buffer);
    // The image takes a reference of its own beside the caller's. Releasing the image drops only
    // that one, and the caller still has to release the buffer.
    EXPECT_EQ(buffer->reference_count, 2);
    vqd::cgs_dds_image_release(image);
    EXPECT_EQ(buffer->reference_count, 1);
    vqd::csl_buffer_release(buffer);

    zelk_test::TempDir dir;
    const std::string path = dir.write("a.dds", std::string(b.v.begin(), b.v.end()));
    image = vqd::cgs_dds_image_load(path.c_str(), 0, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2u);
    ASSERT_NE(image->buffer, nullptr);
    // Loading hands the file's buffer over to the image, so releasing the image is all the caller
    // has to do.
    EXPECT_EQ(image->buffer->reference_count, 1);  // only the descriptor's
    vqd::cgs_dds_image_release(image);
    EXPECT_EQ(vqd::cgs_dds_image_load(dir.file("missing.dds").c_str(), 0, nullptr), nullptr);
    // The first 128 bytes are the magic and the header, which leaves a file with no pixels at all.
    const std::string short_path = dir.write("short.dds", std::string(b.v.begin(), b.v.begin() + 128));
    EXPECT_EQ(vqd::cgs_dds_image_load(short_path.c_str(), 0, nullptr), nullptr);
}

}  // namespace
