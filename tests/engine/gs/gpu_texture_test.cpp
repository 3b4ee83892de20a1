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

// A request of 0 or one beyond the full chain becomes the full chain, and a smaller request is
// kept: 1024 x 512 allows 11 levels, so 0 and 20 give 11 while 10 stays 10. The largest side
// decides, depth included, which is why 4 x 4 x 64 gives 7. An all-zero shape still counts one
// level.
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
    // No memory stands behind this address. The table is filled by pointer arithmetic alone, so
    // reading a pixel while filling it would break the test.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(0x1000);
    // A cube of 6 faces and 10 levels of 512 x 512 RGBA8: 60 entries, each face a whole chain.
    const size_t face = vqd::gs_fill_subresource_table(table.data(), base, 512, 512, 1, 1, 10, 0x8110CD9C, 2);
    const size_t cube = vqd::gs_fill_subresource_table(table.data(), base, 512, 512, 1, 6, 10, 0x8110CD9C, 2);
    // The return value is the number of bytes the described data takes, so six faces of the same
    // chain take six times one face.
    EXPECT_EQ(cube, face * 6);
    // Entries run through all levels of one face before the next face, so the index is level + 10
    // * face and entry 10 opens face 1.
    EXPECT_EQ(table[10].data, base + face);  // face 1, level 0
    EXPECT_EQ(table[1].row_pitch, 256u * 4);
    // Only a volume gets a slice pitch; for a two-dimensional texture the field is written as 0.
    EXPECT_EQ(table[1].slice_pitch, 0u);
    // Block-compressed rows are rows of blocks; a volume's level holds every depth slice.
    vqd::gs_fill_subresource_table(table.data(), base, 10, 6, 1, 1, 2, 0x00A0E347, 2);
    // A width of 10 texels rounds up to 3 blocks of 4, and 24 bytes make 8 per block. The height
    // of 6 rounds up to 2 block rows, so level 1 starts at 2 * 24 = 48.
    EXPECT_EQ(table[0].row_pitch, 24u);
    EXPECT_EQ(static_cast<const uint8_t*>(table[1].data) - base, 48);
    const size_t volume = vqd::gs_fill_subresource_table(table.data(), base, 4, 4, 4, 1, 3, 0x8110CD9C, 3);
    EXPECT_EQ(table[0].slice_pitch, 64u);
    // Depth halves along with the other sides: 4 x 4 x 4, 2 x 2 x 2 and 1 x 1 x 1 texels of 4
    // bytes. The slice pitch of level 0 is one 4 x 4 layer, 64 bytes.
    EXPECT_EQ(volume, 256u + 32u + 4u);
    vqd::gs_fill_subresource_table(table.data(), base, 8, 1, 1, 2, 1, 0x8110CD9C, 1);
    // One-dimensional data has no row pitch either, yet the width still moves the data pointer:
    // the second array element starts 8 * 4 = 32 bytes in.
    EXPECT_EQ(table[1].row_pitch, 0u);
    EXPECT_EQ(static_cast<const uint8_t*>(table[1].data) - base, 32);
}

using GpuTextureChain = gs_test::Graphics;  // buffers need the engine's handles

TEST_F(GpuTextureChain, AveragesWithTheRemainderDropped) {
    // 4 x 2: levels 4 x 2, 2 x 1, 1 x 1.
    std::vector<uint8_t> pixels(4 * 2 * 4, 0);
    // The indices are byte offsets: a texel is 4 bytes and a row 16, so 16 is the start of the
    // second row.
    pixels[0] = 10, pixels[4] = 1, pixels[16] = 2, pixels[20] = 4;  // red of (0,0), (1,0), (0,1), (1,1)
    pixels[3] = 255;
    uint32_t levels = 0;
    vqd::csl_buffer* chain = vqd::gs_build_rgba8_mip_chain(&levels, pixels.data(), 4, 2, nullptr);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(levels, 3u);
    // The levels lie back to back without padding, level 0 included. Level 1 therefore starts
    // after 8 texels at byte 32, and level 2 after 10 texels at byte 40.
    ASSERT_EQ(chain->size, (8u + 2u + 1u) * 4);
    const uint8_t* level1 = chain->data + 32;
    EXPECT_EQ(level1[0], (10 + 1 + 2 + 4) / 4);  // 4, not 4.25 rounded
    EXPECT_EQ(level1[3], 255 / 4);
    const uint8_t* level2 = chain->data + 40;
    // Each level is averaged from the already truncated level above it. Level 1 holds the reds 4
    // and 0, so the result is 8 / 4 = 2; starting again from level 0 would carry the lost
    // remainder along.
    EXPECT_EQ(level2[0], (4 + 4 + 0 + 0) / 4);  // the height was already 1: the pair counts twice
    // The caller owns the returned chain and has to release it before the pointer is used for the
    // next one.
    vqd::csl_buffer_release(chain);

    // 3 x 3 goes straight to 1 x 1 from the top-left 2 x 2 block.
    std::vector<uint8_t> odd(9 * 4, 0);
    odd[8 * 4] = 200;  // the dropped corner
    odd[0] = 8;
    chain = vqd::gs_build_rgba8_mip_chain(&levels, odd.data(), 3, 3, nullptr);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(levels, 2u);
    // Level 0 takes 9 * 4 = 36 bytes, so this is the red of the single texel of level 1: (8 + 0 +
    // 0 + 0) / 4 = 2. Had the corner value 200 been counted, the result would differ.
    EXPECT_EQ(chain->data[36], 2);
    vqd::csl_buffer_release(chain);
    // An image with a zero side yields no buffer, so there is nothing to release here.
    EXPECT_EQ(vqd::gs_build_rgba8_mip_chain(&levels, odd.data(), 0, 3, nullptr), nullptr);
}

TEST_F(GpuTextureChain, AOneTexelWideImageHalvesOnlyItsHeight) {
    // 1 x 4: levels 1 x 4, 1 x 2, 1 x 1; each texel pairs with itself across the width.
    std::vector<uint8_t> pixels(4 * 4, 0);
    const uint8_t red[4] = {8, 4, 20, 40};
    for (int y = 0; y < 4; ++y) pixels[y * 4] = red[y];
    uint32_t levels = 0;
    vqd::csl_buffer* chain = vqd::gs_build_rgba8_mip_chain(&levels, pixels.data(), 1, 4, nullptr);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(levels, 3u);
    ASSERT_EQ(chain->size, (4u + 2u + 1u) * 4);
    EXPECT_EQ(chain->data[16], (8 + 8 + 4 + 4) / 4);
    EXPECT_EQ(chain->data[20], (20 + 20 + 40 + 40) / 4);
    // The two level 1 reds are 24 / 4 = 6 and 120 / 4 = 30, and the last level averages those: 72
    // / 4 = 18.
    EXPECT_EQ(chain->data[24], (6 + 6 + 30 + 30) / 4);
    vqd::csl_buffer_release(chain);
}

TEST_F(GpuTextureChain, UnorderedAccessFormatCheck) {
    EXPECT_TRUE(vqd::gs_check_uav_texture_format(64, 64, 0, 0x8110CD9C, 0x2000));
    // The switch acts on the device control shared by the whole test program. It is turned back
    // below, since later tests create textures with the same format word.
    plat::gpu::control().set_format_unsupported(plat::gpu::format(28));
    EXPECT_FALSE(vqd::gs_check_uav_texture_format(64, 64, 0, 0x8110CD9C, 0x2000));
    plat::gpu::control().set_format_unsupported(plat::gpu::format(28), false);
}

}  // namespace

namespace {

using GpuTextureRecord = gs_test::Graphics;
constexpr uint32_t kRgba8 = 0x8110CD9C;

// The RGBA8 texel at (x, y) of one subresource, read through a staging copy of the same shape.
uint32_t read_texel(const vqd::cgs_gpu_texture* r, uint32_t subresource, uint32_t x, uint32_t y) {
    // Callers number a subresource as level + mip count * slice; for a volume it is just the
    // level, and the texel comes from its first depth slice.
    plat::gpu::context* ctx = vqd::g_gs_context->swap_chain.immediate;
    plat::gpu::mapped_subresource m;
    vqd::cgs_gpu_texture staging{};
    // These checks are EXPECT because the ASSERT forms return without a value and cannot stand in
    // a function that returns one. The kind byte of the source's flags is carried over, so the
    // staging copy gets the same dimension.
    EXPECT_EQ(vqd::cgs_gpu_texture_create(&staging, nullptr, r->width(), r->height(), r->depth, r->mip_count(),
                                          r->array_count(), r->format, (r->flags & 0xFF0000) | 0x3B, false),
              0);
    ctx->copy_resource(staging.resource, r->resource);
    EXPECT_GE(ctx->map(staging.resource, subresource, plat::gpu::map_type::read, 0, &m), 0);
    uint32_t v;
    // The mapped row pitch may exceed width * 4, so rows are stepped by the pitch that map
    // reports.
    std::memcpy(&v, static_cast<const uint8_t*>(m.data) + size_t(y) * m.row_pitch + x * 4, 4);
    ctx->unmap(staging.resource, subresource);
    vqd::cgs_gpu_texture::release_objects(&staging);
    return v;
}

// A missing view is not dereferenced; the description goes back as constructed, so a test can fail
// on its values rather than crash.
plat::gpu::shader_resource_view_desc view_desc(plat::gpu::shader_resource_view* v) {
    plat::gpu::shader_resource_view_desc d;
    if (v != nullptr) v->get_desc(&d);
    return d;
}

TEST_F(GpuTextureRecord, HeaderWordsPackTheShape) {
    // The size word holds width - 1 in bits 0 to 13, height - 1 from bit 14 and the mip count from
    // bit 28. The layer word holds depth - 1 in its low bits and the array count - 1 from bit 11.
    // A cube array counts cubes there, so 2 cubes store 1 << 11 while the slice count is 12.
    struct row {
        const char* name;
        // The lambdas in the rows capture nothing, which lets them convert to this plain function
        // pointer.
        int32_t (*make)(vqd::cgs_gpu_texture*);
        uint32_t size_word, layer_word, kind, slices;
        uint16_t width, height;
        uint32_t depth;
    };
    const row kRows[] = {
        {"2d full chain", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_2d(r, nullptr, 1024, 512, 0, kRgba8, 0x800); },
         1023u | 511u << 14 | 11u << 28, 0, 2, 1, 1024, 512, 1},
        {"1d", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_1d(r, nullptr, 16, 0, kRgba8, 0x800); },
         15u | 5u << 28, 0, 1, 1, 16, 1, 1},
        {"1d array", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_1d_array(r, nullptr, 16, 1, 3, kRgba8, 0xFF0800); },
         15u | 1u << 28, 2u << 11, 9, 3, 16, 1, 1},
        {"2d array", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_2d_array(r, nullptr, 8, 4, 1, 5, kRgba8, 0x800); },
         7u | 3u << 14 | 1u << 28, 4u << 11, 10, 5, 8, 4, 1},
        {"volume", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_3d(r, nullptr, 8, 8, 4, 0, kRgba8, 0x800); },
         7u | 7u << 14 | 4u << 28, 3, 4, 1, 8, 8, 4},
        {"cube", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_cube(r, nullptr, 8, 1, kRgba8, 0x800); },
         7u | 7u << 14 | 1u << 28, 0, 3, 6, 8, 8, 1},
        {"cube array", [](vqd::cgs_gpu_texture* r) { return vqd::cgs_gpu_texture_create_cube_array(r, nullptr, 8, 1, 2, kRgba8, 0x800); },
         7u | 7u << 14 | 1u << 28, 1u << 11, 11, 12, 8, 8, 1},
    };
    for (const row& r : kRows) {
        vqd::cgs_gpu_texture t{};
        ASSERT_EQ(r.make(&t), 0) << r.name;
        EXPECT_EQ(t.size_word, r.size_word) << r.name;
        EXPECT_EQ(t.layer_word, r.layer_word) << r.name;
        EXPECT_EQ(t.kind(), r.kind) << r.name;
        EXPECT_EQ(t.slice_count(), r.slices) << r.name;
        EXPECT_EQ(t.full_width, r.width) << r.name;
        EXPECT_EQ(t.full_height, r.height) << r.name;
        EXPECT_EQ(t.depth, r.depth) << r.name;
        EXPECT_NE(t.views[0], nullptr) << r.name;
        // Without per-level views the single view in slot 0 covers the texture, and shader_view
        // picks that one.
        EXPECT_EQ(t.shader_view(), t.views[0]) << r.name;
        vqd::cgs_gpu_texture::release_objects(&t);
        EXPECT_EQ(t.resource, nullptr) << r.name;
        EXPECT_EQ(t.views[0], nullptr) << r.name;
    }
    vqd::cgs_gpu_texture t{};
    ASSERT_EQ(vqd::cgs_gpu_texture_create_2d_ex(&t, nullptr, 8, 4, 0, kRgba8, 0x12340800, 0x56000000), 0);
    // Of 0x12340800 only 0x0800 survives and of 0x56000000 only 0x56. The byte 0x08 between them
    // is the texture's kind, set by the create call, so a caller cannot override it.
    EXPECT_EQ(t.flags, 0x56080800u);  // low half of the first word, top byte of the second
    EXPECT_EQ(t.mip_count(), 4u);
    vqd::cgs_gpu_texture::release_objects(&t);
    // Sides past the size word's 14 bits are refused with nothing made.
    vqd::cgs_gpu_texture big{};
    EXPECT_NE(vqd::cgs_gpu_texture_create_2d(&big, nullptr, 20000, 4, 1, kRgba8, 0x800), 0);
    EXPECT_EQ(big.resource, nullptr);
}

TEST_F(GpuTextureRecord, PerLevelViewsTakeTheLowSlotsAndTheWholeTextureSlot14) {
    vqd::cgs_gpu_texture t{};
    // The final true asks for one view per level besides the view of the whole texture.
    ASSERT_EQ(vqd::cgs_gpu_texture_create_2d_ex(&t, nullptr, 16, 8, 0, kRgba8, 0x800, 0, true), 0);
    ASSERT_EQ(t.mip_count(), 5u);
    for (uint32_t level = 0; level < 5; ++level) {
        const plat::gpu::shader_resource_view_desc d = view_desc(t.views[level]);
        EXPECT_EQ(d.most_detailed_mip, level);
        EXPECT_EQ(d.mip_levels, 1u);
    }
    for (uint32_t slot = 5; slot < vqd::kGsTextureWholeViewSlot; ++slot) EXPECT_EQ(t.views[slot], nullptr) << slot;
    ASSERT_NE(t.views[14], nullptr);
    // With per-level views slot 0 shows level 0 alone, so shader_view has to switch to the
    // whole-texture slot.
    EXPECT_EQ(t.shader_view(), t.views[14]);
    EXPECT_EQ(view_desc(t.views[14]).mip_levels, 5u);
    vqd::cgs_gpu_texture::release_objects(&t);
    for (auto* v : t.views) EXPECT_EQ(v, nullptr);

    // Fifteen levels: slot 14 stays the whole texture, the last level has no view of its own.
    vqd::cgs_gpu_texture deep{};
    // A side of 16384 is the largest that fits, because the size word stores 16383. It also gives
    // 15 levels, one more than the 14 slots in front of the whole view.
    ASSERT_EQ(vqd::cgs_gpu_texture_create_2d_ex(&deep, nullptr, 16384, 1, 0, kRgba8, 0x800, 0, true), 0);
    ASSERT_EQ(deep.mip_count(), 15u);
    EXPECT_EQ(view_desc(deep.views[13]).most_detailed_mip, 13u);
    EXPECT_EQ(view_desc(deep.views[14]).mip_levels, 15u);
    vqd::cgs_gpu_texture::release_objects(&deep);
}

TEST_F(GpuTextureRecord, LevelViewReportsTheLevelSizeAndKeepsTheSourceAlive) {
    vqd::cgs_gpu_texture source{};
    ASSERT_EQ(vqd::cgs_gpu_texture_create_2d(&source, nullptr, 256, 128, 0, kRgba8, 0x800), 0);
    vqd::cgs_gpu_texture level{}, whole{};
    // The low byte of the code names the level: 256 x 128 at level 2 is 64 x 32. The full size
    // stays readable in full_width and full_height.
    ASSERT_EQ(vqd::cgs_gpu_texture_make_view(&level, &source, 2, kRgba8, false), 0);
    EXPECT_EQ(level.width(), 64u);
    EXPECT_EQ(level.height(), 32u);
    EXPECT_EQ(level.mip_count(), 9u);  // the source's count is kept
    EXPECT_EQ(level.full_width, 256u);
    EXPECT_EQ(level.full_height, 128u);
    EXPECT_NE(level.layer_word & vqd::kGsTextureLevelViewBit, 0u);
    EXPECT_EQ(level.flags, (0x800u | 0x48u << 16));  // borrowed two-dimensional shader view
    ASSERT_EQ(vqd::cgs_gpu_texture_make_view(&whole, &source, vqd::kGsWholeTexture, kRgba8, false), 0);
    EXPECT_EQ(whole.size_word, source.size_word);
    EXPECT_EQ(whole.layer_word & vqd::kGsTextureLevelViewBit, 0u);
    EXPECT_TRUE(whole.is_borrowed());
    const plat::gpu::shader_resource_view_desc d = view_desc(level.views[0]);
    EXPECT_EQ(d.most_detailed_mip, 2u);
    EXPECT_EQ(d.mip_levels, 1u);
    vqd::cgs_gpu_texture bad{};
    EXPECT_NE(vqd::cgs_gpu_texture_make_view(&bad, &source, 40, kRgba8, false), 0);  // no level 40
    // Releasing the views leaves the source usable.
    vqd::cgs_gpu_texture::release_objects(&level);
    vqd::cgs_gpu_texture::release_objects(&whole);
    const uint32_t red = 0xFF0000FF;
    std::vector<uint32_t> pixels(256 * 128, red);
    source.upload(vqd::g_gs_context->swap_chain.immediate, 0, pixels.data());
    EXPECT_EQ(read_texel(&source, 0, 5, 5), red);
    vqd::cgs_gpu_texture::release_objects(&source);
}

TEST_F(GpuTextureRecord, ViewKindsOfEachSourceShape) {
    vqd::cgs_gpu_texture cube{}, array{}, volume{};
    ASSERT_EQ(vqd::cgs_gpu_texture_create_cube_array(&cube, nullptr, 8, 2, 2, kRgba8, 0x800), 0);
    ASSERT_EQ(vqd::cgs_gpu_texture_create_2d_array(&array, nullptr, 8, 8, 2, 3, kRgba8, 0x800), 0);
    ASSERT_EQ(vqd::cgs_gpu_texture_create_3d(&volume, nullptr, 8, 8, 8, 0, kRgba8, 0x800), 0);
    // A code holds the level in its low byte, the array index from bit 8 and the cube face from
    // bit 24. Face 5 of cube 1 is slice 1 * 6 + 5 = 11. The expected count is in cubes for a cube
    // view, 2 here, and in slices once the cube is viewed as an array, 12.
    struct row {
        const char* name;
        const vqd::cgs_gpu_texture* source;
        uint32_t code;
        bool as_array, level_view;
        int32_t result;
        uint32_t kind, first, count;
    };
    const row kRows[] = {
        {"cube whole", &cube, vqd::kGsWholeTexture, false, false, 0, 0x78, 0, 2},
        {"cube face 5 of cube 1", &cube, 1u | 1u << 8 | 5u << 24, true, false, 0, 0x58, 11, 1},
        {"cube as array", &cube, vqd::kGsWholeTexture, true, false, 0, 0x58, 0, 12},
        {"array slice 2", &array, 1u | 2u << 8, false, false, 0, 0x58, 2, 1},
        {"array level view", &array, 1u | 1u << 8, false, true, 0, 0x58, 1, 1},
        {"volume", &volume, vqd::kGsWholeTexture, false, false, 0, 0x4C, 0, 1},
        {"no cube level view", &cube, 0, false, true, -1, 0, 0, 0},
        {"no slice 3", &array, 3u << 8, false, false, -1, 0, 0, 0},
    };
    for (const row& r : kRows) {
        vqd::cgs_gpu_texture v{};
        const int32_t got = r.level_view ? vqd::cgs_gpu_texture_make_level_view(&v, r.source, r.code, kRgba8)
                                         : vqd::cgs_gpu_texture_make_view(&v, r.source, r.code, kRgba8, r.as_array);
        // A refused view must leave the record empty, so these rows skip the view checks and have
        // nothing to release.
        if (r.result < 0) {
            EXPECT_LT(got, 0) << r.name;
            EXPECT_EQ(v.resource, nullptr) << r.name;
            continue;
        }
        ASSERT_EQ(got, 0) << r.name;
        EXPECT_EQ((v.flags >> 16) & 0xFF, r.kind) << r.name;
        const plat::gpu::shader_resource_view_desc d = view_desc(v.views[0]);
        EXPECT_EQ(d.first_array_slice, r.first) << r.name;
        EXPECT_EQ(d.array_size, r.count) << r.name;
        vqd::cgs_gpu_texture::release_objects(&v);
    }
    for (vqd::cgs_gpu_texture* t : {&cube, &array, &volume}) vqd::cgs_gpu_texture::release_objects(t);
}

TEST_F(GpuTextureRecord, InitialDataBeyondTheStackTableFillsEverySlice) {
    // 30 slices of 9 levels: 270 initial-data entries, more than the 256 kept on the stack.
    constexpr uint32_t kSlices = 30, kChain = 256 + 128 + 64 + 32 + 16 + 8 + 4 + 2 + 1;
    std::vector<uint32_t> data(size_t(kSlices) * kChain);
    // Each texel holds its own index in the source data, so a value read back tells exactly which
    // source texel landed there.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint32_t(i);
    vqd::cgs_gpu_texture t{};
    ASSERT_EQ(vqd::cgs_gpu_texture_create_2d_array(&t, data.data(), 256, 1, 0, kSlices, kRgba8, 0x800), 0);
    ASSERT_EQ(t.mip_count(), 9u);
    // One chain is 511 texels, so 30 of them end at index 15329. The next check reads slice 3,
    // level 1, texel 5: 3 * 511 + 256 + 5 = 1794.
    EXPECT_EQ(read_texel(&t, 8 + 9 * 29, 0, 0), uint32_t(kChain * 30 - 1));  // last slice, last level
    EXPECT_EQ(read_texel(&t, 1 + 9 * 3, 5, 0), uint32_t(kChain * 3 + 256 + 5));
    vqd::cgs_gpu_texture::release_objects(&t);
}

TEST_F(GpuTextureRecord, UploadByCode) {
    // A 2-D array of 3 slices, 4 x 4 with 3 levels.
    vqd::cgs_gpu_texture t{};
    ASSERT_EQ(vqd::cgs_gpu_texture_create_2d_array(&t, nullptr, 4, 4, 0, 3, kRgba8, 0x800), 0);
    ASSERT_EQ(t.mip_count(), 3u);
    plat::gpu::context* ctx = vqd::g_gs_context->swap_chain.immediate;
    const size_t chain = (16 + 4 + 1);
    std::vector<uint32_t> all(chain * 3);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint32_t(i);
    t.upload(ctx, 3u << 8, all.data());  // index past the array: every slice and level from the start
    EXPECT_EQ(read_texel(&t, 0, 1, 0), 1u);
    // A chain is 21 texels, so slice 2 begins at 42 and its level 1 at 42 + 16 = 58.
    EXPECT_EQ(read_texel(&t, 1 + 3 * 2, 0, 0), uint32_t(chain * 2 + 16));  // slice 2, level 1
    const uint32_t seven[4] = {7, 7, 7, 7};
    t.upload(ctx, 1 | 1u << 8, seven);  // slice 1, level 1 alone
    EXPECT_EQ(read_texel(&t, 1 + 3 * 1, 1, 1), 7u);
    // Slice 2 must still hold 58, which shows that the single-level upload touched no other slice.
    EXPECT_EQ(read_texel(&t, 1 + 3 * 2, 0, 0), uint32_t(chain * 2 + 16));
    t.upload(ctx, 9 | 2u << 8, all.data());  // a level past the chain: every level of slice 2
    // The source is read from its start even though slice 2 is the target, so level 2 gets texel
    // 16 + 4 = 20 and not 62.
    EXPECT_EQ(read_texel(&t, 2 + 3 * 2, 0, 0), 20u);

    uint32_t row = 1, depth = 1;
    // Mapping does not widen an index past the array to every slice as an upload does. It returns
    // null and clears the row pitch that was preset to 1.
    EXPECT_EQ(t.map(ctx, 7u << 8, 1, &row, &depth), nullptr);  // no slice 7
    EXPECT_EQ(row, 0u);
    vqd::cgs_gpu_texture::release_objects(&t);
}

// A whole-texture update of a volume takes every depth slice of a level before the next level begins.
TEST_F(GpuTextureRecord, AVolumeUpdateTakesEachLevelWithAllItsSlices) {
    vqd::cgs_gpu_texture t{};
    ASSERT_EQ(vqd::cgs_gpu_texture_create_3d(&t, nullptr, 4, 4, 4, 0, kRgba8, 0x800), 0);
    ASSERT_EQ(t.mip_count(), 3u);
    std::vector<uint32_t> all(64 + 8 + 1);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint32_t(i);
    t.upload(vqd::g_gs_context->swap_chain.immediate, vqd::kGsWholeTexture, all.data());
    EXPECT_EQ(read_texel(&t, 0, 1, 0), 1u);
    EXPECT_EQ(read_texel(&t, 1, 0, 0), 64u) << "level 1 starts after the 4 slices of level 0";
    EXPECT_EQ(read_texel(&t, 2, 0, 0), 72u);
    vqd::cgs_gpu_texture::release_objects(&t);
}

TEST_F(GpuTextureRecord, UnorderedAccessTexturesAndViews) {
    vqd::cgs_gpu_texture t{};
    ASSERT_EQ(t.create_uav_2d_array(nullptr, 8, 8, 3, kRgba8, 0x800, 0), 0);
    ASSERT_NE(t.uav, nullptr);
    // Both bits have to be set for a texture made for unordered access; a borrowed view of it
    // carries them too, as 0x5B is 0x58 with these two bits added.
    EXPECT_EQ(t.flags & 0x30000, 0x30000u);
    EXPECT_EQ(t.mip_count(), 1u);
    vqd::cgs_gpu_texture slice{};
    // The array index sits from bit 8 as in the shader view codes, so this takes the last of the
    // slices 0 to 2.
    ASSERT_EQ(vqd::cgs_gpu_texture_make_uav_view(&slice, &t, 2u << 8), 0);
    EXPECT_NE(slice.uav, nullptr);
    EXPECT_EQ((slice.flags >> 16) & 0xFF, 0x5Bu);  // borrowed 2-D array unordered-access view
    vqd::cgs_gpu_texture none{};
    EXPECT_NE(vqd::cgs_gpu_texture_make_uav_view(&none, &t, 3u << 8), 0);  // no slice 3
    vqd::cgs_gpu_texture::release_objects(&slice);
    vqd::cgs_gpu_texture::release_objects(&t);
    vqd::cgs_gpu_texture line{};
    ASSERT_EQ(line.create_uav_1d(nullptr, 16, kRgba8, 0x800, 0), 0);
    vqd::cgs_gpu_texture line_view{};
    ASSERT_EQ(vqd::cgs_gpu_texture_make_uav_view(&line_view, &line, 0), 0);
    EXPECT_EQ((line_view.flags >> 16) & 0xFF, 0x47u);  // a plain 1-D source
    // The view is released before the texture it was made from.
    vqd::cgs_gpu_texture::release_objects(&line_view);
    vqd::cgs_gpu_texture::release_objects(&line);
    vqd::cgs_gpu_texture volume{};
    ASSERT_EQ(volume.create_uav_3d(nullptr, 4, 4, 4, kRgba8, 0, 0), 0);
    EXPECT_NE(volume.uav, nullptr);
    vqd::cgs_gpu_texture::release_objects(&volume);
}

}  // namespace
