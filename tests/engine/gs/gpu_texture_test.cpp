// GPU texture record helpers: the mip-count rule, the initial-data table of packed pixel data, the mip
// chain of decoded images and the unordered-access format check.
#include "engine/gs/gpu_texture.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/system/csl_buffer.h"
#include "platform/gpu/control.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

TEST(GpuTexture, MipCountRule) {
    struct row {
        uint32_t requested, w, h, d, want;
    };
    const row kRows[] = {
        {0, 1024, 512, 1, 11}, {20, 1024, 512, 1, 11}, {11, 1024, 512, 1, 11}, {10, 1024, 512, 1, 10},
        {0, 1, 1, 1, 1},       {3, 1, 1, 1, 1},        {0, 0, 0, 0, 0},         {0, 4, 4, 64, 7},
    };
    for (const row& r : kRows)
        EXPECT_EQ(vqd::gs_texture_mip_count(r.requested, r.w, r.h, r.d), r.want) << r.requested << " " << r.w;
}

TEST(GpuTexture, SubresourceTableOfPackedData) {
    std::vector<vqd::gs_subresource_entry> table(480);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(0x1000);
    // A cube of 6 faces and 10 levels of 512 x 512 RGBA8: 60 entries, each face a whole chain.
    const size_t face = vqd::gs_fill_subresource_table(table.data(), base, 512, 512, 1, 1, 10, 0x8110CD9C, 2);
    const size_t cube = vqd::gs_fill_subresource_table(table.data(), base, 512, 512, 1, 6, 10, 0x8110CD9C, 2);
    EXPECT_EQ(cube, face * 6);
    EXPECT_EQ(table[10].data, base + face);  // face 1, level 0
    EXPECT_EQ(table[1].row_pitch, 256u * 4);
    EXPECT_EQ(table[1].slice_pitch, 0u);
    // Block-compressed rows are rows of blocks; a volume's level holds every depth slice.
    vqd::gs_fill_subresource_table(table.data(), base, 10, 6, 1, 1, 2, 0x00A0E347, 2);
    EXPECT_EQ(table[0].row_pitch, 24u);
    EXPECT_EQ(static_cast<const uint8_t*>(table[1].data) - base, 48);
    const size_t volume = vqd::gs_fill_subresource_table(table.data(), base, 4, 4, 4, 1, 3, 0x8110CD9C, 3);
    EXPECT_EQ(table[0].slice_pitch, 64u);
    EXPECT_EQ(volume, 256u + 32u + 4u);
    vqd::gs_fill_subresource_table(table.data(), base, 8, 1, 1, 2, 1, 0x8110CD9C, 1);
    EXPECT_EQ(table[1].row_pitch, 0u);
    EXPECT_EQ(static_cast<const uint8_t*>(table[1].data) - base, 32);
}

using GpuTextureChain = gs_test::Graphics;  // buffers need the engine's handles

TEST_F(GpuTextureChain, AveragesWithTheRemainderDropped) {
    // 4 x 2: levels 4 x 2, 2 x 1, 1 x 1.
    std::vector<uint8_t> pixels(4 * 2 * 4, 0);
    pixels[0] = 10, pixels[4] = 1, pixels[16] = 2, pixels[20] = 4;  // red of (0,0), (1,0), (0,1), (1,1)
    pixels[3] = 255;
    uint32_t levels = 0;
    vqd::csl_buffer* chain = vqd::gs_build_rgba8_mip_chain(&levels, pixels.data(), 4, 2, nullptr);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(levels, 3u);
    ASSERT_EQ(chain->size, (8u + 2u + 1u) * 4);
    const uint8_t* level1 = chain->data + 32;
    EXPECT_EQ(level1[0], (10 + 1 + 2 + 4) / 4);  // 4, not 4.25 rounded
    EXPECT_EQ(level1[3], 255 / 4);
    const uint8_t* level2 = chain->data + 40;
    EXPECT_EQ(level2[0], (4 + 4 + 0 + 0) / 4);  // the height was already 1: the pair counts twice
    vqd::csl_buffer_release(chain);

    // 3 x 3 goes straight to 1 x 1 from the top-left 2 x 2 block.
    std::vector<uint8_t> odd(9 * 4, 0);
    odd[8 * 4] = 200;  // the dropped corner
    odd[0] = 8;
    chain = vqd::gs_build_rgba8_mip_chain(&levels, odd.data(), 3, 3, nullptr);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(levels, 2u);
    EXPECT_EQ(chain->data[36], 2);
    vqd::csl_buffer_release(chain);
    EXPECT_EQ(vqd::gs_build_rgba8_mip_chain(&levels, odd.data(), 0, 3, nullptr), nullptr);
}

TEST_F(GpuTextureChain, UnorderedAccessFormatCheck) {
    EXPECT_TRUE(vqd::gs_check_uav_texture_format(64, 64, 0, 0x8110CD9C, 0x2000));
    plat::gpu::control().set_format_unsupported(plat::gpu::format(28));
    EXPECT_FALSE(vqd::gs_check_uav_texture_format(64, 64, 0, 0x8110CD9C, 0x2000));
    plat::gpu::control().set_format_unsupported(plat::gpu::format(28), false);
}

}  // namespace
