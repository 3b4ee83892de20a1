// GPU texture record helpers: the mip-count rule, the initial-data table of packed pixel data, the mip
// chain of decoded images and the unordered-access format check.
#include "engine/gs/gpu_texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/system/csl_buffer.h"
#include "platform/gpu/control.h"
#include "platform/gpu/device.h"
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

namespace {

using GpuTextureRecord = gs_test::Graphics;

// The RGBA8 texel at (x, y) of one subresource, read through a staging copy.
uint32_t read_texel(vqd::cgs_gpu_texture* r, uint32_t subresource, uint32_t x, uint32_t y) {
    plat::gpu::context* ctx = vqd::g_gs_context->swap_chain.immediate;
    plat::gpu::mapped_subresource m;
    vqd::cgs_gpu_texture staging{};
    EXPECT_EQ(vqd::cgs_gpu_texture_create(&staging, r->type, nullptr, r->width(), r->height(),
                                          r->type == 2 ? 1 : r->array_size / ((r->type & 7) == 3 ? 6 : 1),
                                          r->mip_count, r->format, 0x3B, 0),
              0);
    ctx->copy_resource(staging.resource, r->resource);
    EXPECT_GE(ctx->map(staging.resource, subresource, plat::gpu::map_type::read, 0, &m), 0);
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(m.data) + size_t(y) * m.row_pitch + x * 4, 4);
    ctx->unmap(staging.resource, subresource);
    vqd::cgs_gpu_texture_destroy(&staging);
    return v;
}

TEST_F(GpuTextureRecord, LevelViewReportsTheLevelSizeAndKeepsTheSourceAlive) {
    vqd::cgs_gpu_texture source{};
    ASSERT_EQ(vqd::cgs_gpu_texture_create(&source, 2, nullptr, 256, 128, 1, 0, 0x8110CD9C, 0x800, 0), 0);
    vqd::cgs_gpu_texture level{}, whole{};
    ASSERT_EQ(vqd::cgs_gpu_texture_make_view(&level, &source, 2, 0x8110CD9C, false), 0);
    EXPECT_EQ(level.width(), 64u);
    EXPECT_EQ(level.height(), 32u);
    EXPECT_EQ(level.level_view, 3u);
    ASSERT_EQ(vqd::cgs_gpu_texture_make_view(&whole, &source, vqd::kGsWholeTexture, 0x8110CD9C, false), 0);
    EXPECT_EQ(whole.width(), 256u);
    plat::gpu::shader_resource_view_desc d;
    level.view->get_desc(&d);
    EXPECT_EQ(d.most_detailed_mip, 2u);
    EXPECT_EQ(d.mip_levels, 1u);
    vqd::cgs_gpu_texture bad{};
    EXPECT_NE(vqd::cgs_gpu_texture_make_view(&bad, &source, 40, 0x8110CD9C, false), 0);  // no level 40
    // Releasing the views leaves the source usable.
    vqd::cgs_gpu_texture_destroy(&level);
    vqd::cgs_gpu_texture_destroy(&whole);
    const uint32_t red = 0xFF0000FF;
    std::vector<uint32_t> pixels(256 * 128, red);
    source.upload(vqd::g_gs_context->swap_chain.immediate, 0, pixels.data());
    EXPECT_EQ(read_texel(&source, 0, 5, 5), red);
    vqd::cgs_gpu_texture_destroy(&source);
}

TEST_F(GpuTextureRecord, UploadByCode) {
    // A 2-D array of 3 slices, 4 x 4 with 3 levels.
    vqd::cgs_gpu_texture t{};
    ASSERT_EQ(vqd::cgs_gpu_texture_create(&t, 10, nullptr, 4, 4, 3, 0, 0x8110CD9C, 0x800, 0), 0);
    ASSERT_EQ(t.mip_count, 3u);
    plat::gpu::context* ctx = vqd::g_gs_context->swap_chain.immediate;
    const size_t chain = (16 + 4 + 1);
    std::vector<uint32_t> all(chain * 3);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint32_t(i);
    t.upload(ctx, 3u << 8, all.data());  // index past the array: every slice and level from the start
    EXPECT_EQ(read_texel(&t, 0, 1, 0), 1u);
    EXPECT_EQ(read_texel(&t, 1 + 3 * 2, 0, 0), uint32_t(chain * 2 + 16));  // slice 2, level 1
    const uint32_t seven[4] = {7, 7, 7, 7};
    t.upload(ctx, 1 | 1u << 8, seven);  // slice 1, level 1 alone
    EXPECT_EQ(read_texel(&t, 1 + 3 * 1, 1, 1), 7u);
    EXPECT_EQ(read_texel(&t, 1 + 3 * 2, 0, 0), uint32_t(chain * 2 + 16));
    t.upload(ctx, 9 | 2u << 8, all.data());  // a level past the chain: every level of slice 2
    EXPECT_EQ(read_texel(&t, 2 + 3 * 2, 0, 0), 20u);

    uint32_t row = 1, depth = 1;
    EXPECT_EQ(t.map(ctx, 7u << 8, 1, &row, &depth), nullptr);  // no slice 7
    EXPECT_EQ(row, 0u);
    vqd::cgs_gpu_texture_destroy(&t);
}

}  // namespace

namespace {

TEST_F(GpuTextureRecord, ShapeWrappers) {
    struct row {
        const char* name;
        int32_t (*make)(vqd::cgs_gpu_texture*);
        uint32_t type, slices, dimension_bits;
    };
    const row kRows[] = {
        {"1d", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_1d(r, nullptr, 16, 0, 0x8110CD9C, 0x800); },
         1, 1, 0x40000},
        {"1d array", [](vqd::cgs_gpu_texture* r) {
             return vqd::cgs_gpu_texture_create_1d_array(r, nullptr, 16, 1, 3, 0x8110CD9C, 0xFF0800); },
         9, 3, 0x140000},
        {"2d ex", [](vqd::cgs_gpu_texture* r) {
             return vqd::cgs_gpu_texture_create_2d_ex(r, nullptr, 8, 4, 0, 0x8110CD9C, 0x12340800, 0x56000000); },
         2, 1, 0x80000},
        {"2d array", [](vqd::cgs_gpu_texture* r) {
             return vqd::cgs_gpu_texture_create_2d_array(r, nullptr, 8, 4, 1, 5, 0x8110CD9C, 0x800); },
         10, 5, 0x180000},
        {"3d", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_3d(r, nullptr, 8, 8, 4, 0, 0x8110CD9C, 0x800); },
         4, 1, 0xC0000},
        {"cube", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_cube(r, nullptr, 8, 1, 0x8110CD9C, 0x800); },
         3, 6, 0x280000},
        {"cube array", [](vqd::cgs_gpu_texture* r) {
             return vqd::cgs_gpu_texture_create_cube_array(r, nullptr, 8, 1, 2, 0x8110CD9C, 0x800); },
         11, 12, 0x380000},
    };
    for (const row& r : kRows) {
        vqd::cgs_gpu_texture t{};
        ASSERT_EQ(r.make(&t), 0) << r.name;
        EXPECT_EQ(t.type, r.type) << r.name;
        EXPECT_EQ(t.array_size, r.slices) << r.name;
        EXPECT_EQ(t.flags & 0xFF0000, r.dimension_bits) << r.name;
        vqd::cgs_gpu_texture_destroy(&t);
    }
    vqd::cgs_gpu_texture t{};
    vqd::cgs_gpu_texture_create_2d_ex(&t, nullptr, 8, 4, 0, 0x8110CD9C, 0x12340800, 0x56000000);
    EXPECT_EQ(t.flags, 0x56080800u);  // low half of the first word, top byte of the second
    EXPECT_EQ(t.mip_count, 4u);
    vqd::cgs_gpu_texture_destroy(&t);
}

TEST_F(GpuTextureRecord, UnorderedAccessTexturesAndViews) {
    vqd::cgs_gpu_texture t{};
    ASSERT_EQ(t.create_uav_2d_array(nullptr, 8, 8, 3, 0x8110CD9C, 0x800, 0), 0);
    ASSERT_NE(t.uav, nullptr);
    EXPECT_EQ(t.flags & 0x30000, 0x30000u);
    EXPECT_EQ(t.mip_count, 1u);
    vqd::cgs_gpu_texture slice{};
    ASSERT_EQ(vqd::cgs_gpu_texture_make_uav_view(&slice, &t, 2u << 8), 0);
    EXPECT_NE(slice.uav, nullptr);
    vqd::cgs_gpu_texture none{};
    EXPECT_NE(vqd::cgs_gpu_texture_make_uav_view(&none, &t, 3u << 8), 0);  // no slice 3
    vqd::cgs_gpu_texture_destroy(&slice);
    vqd::cgs_gpu_texture_destroy(&t);
    vqd::cgs_gpu_texture volume{};
    ASSERT_EQ(volume.create_uav_3d(nullptr, 4, 4, 4, 0x8110CD9C, 0, 0), 0);
    EXPECT_NE(volume.uav, nullptr);
    vqd::cgs_gpu_texture_destroy(&volume);
}

}  // namespace
