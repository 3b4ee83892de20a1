#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "platform/gpu/control.h"
#include "tests/platform/gpu/gpu_test_fixture.h"

namespace {

using namespace plat::gpu;
using ResourceTest = zelk_test::GpuTest;

TEST_F(ResourceTest, BufferRoundTripUpdateCopyMapRead) {
    buffer* src = MakeBuffer(256, bind::vertex_buffer);
    buffer* staging = MakeBuffer(256, 0, usage::staging, cpu_access::read);
    std::vector<uint8_t> bytes(64);
    std::iota(bytes.begin(), bytes.end(), 1);
    box b;
    b.left = 32, b.right = 96, b.bottom = 1, b.back = 1;
    ctx->update_subresource(src, 0, &b, bytes.data(), 0, 0);
    ctx->copy_resource(staging, src);
    mapped_subresource m;
    ASSERT_EQ(ctx->map(staging, 0, map_type::read, 0, &m), ok);
    const auto* p = static_cast<const uint8_t*>(m.data);
    EXPECT_EQ(p[31], 0);
    EXPECT_EQ(p[32], 1);
    EXPECT_EQ(p[95], 64);
    EXPECT_EQ(p[96], 0);
    ctx->unmap(staging, 0);
    EXPECT_EQ(ctx->counters().bytes_uploaded, 64u);  // reads upload nothing
    EXPECT_EQ(ctx->counters().copies, 1u);
    EXPECT_EQ(control().error_count(), 0u);
    src->release();
    staging->release();
}

TEST_F(ResourceTest, TextureLevelUpdateWithPitchThenRegionCopyThenRead) {
    texture2d* tex = MakeTexture(8, 8, format::r8g8b8a8_unorm, bind::shader_resource, usage::default_, 0, 0);
    texture2d* stage = MakeTexture(4, 4, format::r8g8b8a8_typeless, 0, usage::staging, cpu_access::read);
    // Level 1 is 4x4; fill a 2x2 box at (1, 1) from rows with a 12-byte pitch.
    uint8_t rows[24] = {};
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 8; ++i) rows[y * 12 + i] = static_cast<uint8_t>(0x10 * (y + 1) + i);
    box b;
    b.left = 1, b.top = 1, b.front = 0, b.right = 3, b.bottom = 3, b.back = 1;
    ctx->update_subresource(tex, 1, &b, rows, 12, 0);
    ctx->copy_subresource_region(stage, 0, 0, 0, 0, tex, 1, nullptr);
    mapped_subresource m;
    ASSERT_EQ(ctx->map(stage, 0, map_type::read, 0, &m), ok);
    EXPECT_EQ(m.row_pitch, 16u);
    const auto* p = static_cast<const uint8_t*>(m.data);
    EXPECT_EQ(p[1 * 16 + 1 * 4 + 0], 0x10);
    EXPECT_EQ(p[1 * 16 + 2 * 4 + 3], 0x17);
    EXPECT_EQ(p[2 * 16 + 1 * 4 + 0], 0x20);
    EXPECT_EQ(p[0], 0);
    ctx->unmap(stage, 0);
    EXPECT_EQ(control().error_count(), 0u);

    // A box past the level's edge moves nothing and is reported.
    b.right = 5;
    ctx->update_subresource(tex, 1, &b, rows, 12, 0);
    EXPECT_TRUE(control().has_error("box outside"));
    tex->release();
    stage->release();
}

TEST_F(ResourceTest, InitialDataFillsEverySubresource) {
    texture2d_desc d;
    d.width = 4, d.height = 2, d.mip_levels = 2, d.array_size = 2;
    d.format = format::r8_unorm;
    d.usage = usage::immutable;
    d.bind_flags = bind::shader_resource;
    uint8_t level0[2][8], level1[2][2];
    subresource_data init[4];
    for (int s = 0; s < 2; ++s) {
        std::memset(level0[s], 0x40 + s, 8);
        std::memset(level1[s], 0x80 + s, 2);
        init[s * 2] = {level0[s], 4, 0};
        init[s * 2 + 1] = {level1[s], 2, 0};
    }
    texture2d* t = nullptr;
    ASSERT_EQ(dev->create_texture2d(&d, init, &t), ok);
    texture2d* st = MakeTexture(2, 1, format::r8_unorm, 0, usage::staging, cpu_access::read);
    ctx->copy_subresource_region(st, 0, 0, 0, 0, t, 3, nullptr);  // slice 1, level 1
    mapped_subresource m;
    ASSERT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
    EXPECT_EQ(static_cast<const uint8_t*>(m.data)[1], 0x81);
    ctx->unmap(st, 0);
    st->release();
    t->release();

    // A missing level makes creation fail.
    init[3].sys_mem = nullptr;
    t = nullptr;
    EXPECT_EQ(dev->create_texture2d(&d, init, &t), e_invalidarg);
    EXPECT_EQ(t, nullptr);
}

TEST_F(ResourceTest, ClearsWriteTheViewFormat) {
    texture2d* color = MakeTexture(2, 2, format::b8g8r8a8_unorm, bind::render_target);
    render_target_view* rtv = nullptr;
    ASSERT_EQ(dev->create_render_target_view(color, nullptr, &rtv), ok);
    const float c[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    ctx->clear_render_target_view(rtv, c);
    texture2d* st = MakeTexture(2, 2, format::b8g8r8a8_unorm, 0, usage::staging, cpu_access::read);
    ctx->copy_resource(st, color);
    mapped_subresource m;
    ASSERT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
    const auto* p = static_cast<const uint8_t*>(m.data);
    EXPECT_EQ(p[4 + 0], 0x00);  // blue
    EXPECT_EQ(p[4 + 1], 0x80);  // green
    EXPECT_EQ(p[4 + 2], 0xFF);  // red
    EXPECT_EQ(p[4 + 3], 0xFF);
    ctx->unmap(st, 0);

    texture2d* depth = MakeTexture(2, 2, format::r32g8x24_typeless, bind::depth_stencil);
    depth_stencil_view_desc dd;
    dd.format = format::d32_float_s8x24_uint;
    dd.view_dimension = dsv_dimension::texture2d;
    depth_stencil_view* dsv = nullptr;
    ASSERT_EQ(dev->create_depth_stencil_view(depth, &dd, &dsv), ok);
    ctx->clear_depth_stencil_view(dsv, clear_flag::depth | clear_flag::stencil, 0.25f, 7);
    ctx->clear_depth_stencil_view(dsv, clear_flag::stencil, 0.9f, 9);  // depth stays
    texture2d* dst = MakeTexture(2, 2, format::r32g8x24_typeless, 0, usage::staging, cpu_access::read);
    ctx->copy_resource(dst, depth);
    ASSERT_EQ(ctx->map(dst, 0, map_type::read, 0, &m), ok);
    float z;
    std::memcpy(&z, static_cast<const uint8_t*>(m.data) + 8, 4);
    EXPECT_EQ(z, 0.25f);
    EXPECT_EQ(static_cast<const uint8_t*>(m.data)[12], 9);
    ctx->unmap(dst, 0);

    buffer* raw = MakeBuffer(32, bind::unordered_access, usage::default_, 0, nullptr, misc::buffer_allow_raw_views);
    unordered_access_view_desc ud;
    ud.format = format::r32_typeless;
    ud.view_dimension = uav_dimension::buffer;
    ud.flags = buffer_uav_flags::raw;
    ud.first_element = 2;
    ud.num_elements = 4;
    unordered_access_view* uav = nullptr;
    ASSERT_EQ(dev->create_unordered_access_view(raw, &ud, &uav), ok);
    const uint32_t v[4] = {0xDEADBEEF, 1, 2, 3};
    ctx->clear_unordered_access_view_uint(uav, v);
    buffer* rb = MakeBuffer(32, 0, usage::staging, cpu_access::read);
    ctx->copy_resource(rb, raw);
    ASSERT_EQ(ctx->map(rb, 0, map_type::read, 0, &m), ok);
    const auto* w = static_cast<const uint32_t*>(m.data);
    EXPECT_EQ(w[1], 0u);
    EXPECT_EQ(w[2], 0xDEADBEEFu);
    EXPECT_EQ(w[5], 0xDEADBEEFu);
    EXPECT_EQ(w[6], 0u);
    ctx->unmap(rb, 0);
    EXPECT_EQ(ctx->counters().clears, 3u + 1u);
    EXPECT_EQ(control().error_count(), 0u);

    for (object* o : std::initializer_list<object*>{rb, uav, raw, dst, dsv, depth, st, rtv, color}) o->release();
}

// Clears fill whole rows: every texel of an odd-sized target takes the packed colour, and bits past the
// channels (x8 padding) keep what they had.
TEST_F(ResourceTest, ClearsFillEveryTexelAndKeepPadding) {
    struct Case {
        format f;
        float color[4];
        uint32_t want;       // the texel's 32 bits after the clear
        uint32_t keep_mask;  // bits that keep what was there (padding)
    };
    const Case cases[] = {
        {format::b8g8r8x8_unorm, {1.0f, 0.0f, 0.5f, 0.0f}, 0x00FF0080u, 0},
        {format::r24_unorm_x8_typeless, {1.0f, 0.0f, 0.0f, 0.0f}, 0x00FFFFFFu, 0xFF000000u},
        {format::r10g10b10a2_unorm, {1.0f, 0.0f, 1.0f, 1.0f}, 0xFFF003FFu, 0},
        {format::r8g8b8a8_unorm, {0.0f, 1.0f, 0.0f, 1.0f}, 0xFF00FF00u, 0},
    };
    constexpr uint32_t kW = 7, kH = 3;
    for (const Case& c : cases) {
        texture2d* t = MakeTexture(kW, kH, c.f, bind::render_target);
        std::vector<uint32_t> before(kW * kH, 0xA5A5A5A5u);
        ctx->update_subresource(t, 0, nullptr, before.data(), kW * 4, kW * kH * 4);
        render_target_view* rtv = nullptr;
        ASSERT_EQ(dev->create_render_target_view(t, nullptr, &rtv), ok);
        ctx->clear_render_target_view(rtv, c.color);
        texture2d* st = MakeTexture(kW, kH, c.f, 0, usage::staging, cpu_access::read);
        ctx->copy_resource(st, t);
        mapped_subresource m;
        ASSERT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                uint32_t texel;
                std::memcpy(&texel, static_cast<const uint8_t*>(m.data) + y * m.row_pitch + x * 4, 4);
                EXPECT_EQ(texel, (c.want & ~c.keep_mask) | (0xA5A5A5A5u & c.keep_mask))
                    << static_cast<int>(c.f) << " at " << x << "," << y;
            }
        ctx->unmap(st, 0);
        for (object* o : std::initializer_list<object*>{st, rtv, t}) o->release();
    }
    EXPECT_EQ(control().error_count(), 0u);
}

TEST_F(ResourceTest, ResolveAveragesTheSamples) {
    texture2d* ms = MakeTexture(2, 1, format::r8g8b8a8_unorm, bind::render_target, usage::default_, 0, 1, 4);
    render_target_view* rtv = nullptr;
    ASSERT_EQ(dev->create_render_target_view(ms, nullptr, &rtv), ok);
    const float grey[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    ctx->clear_render_target_view(rtv, grey);
    texture2d* one = MakeTexture(2, 1, format::r8g8b8a8_unorm, bind::shader_resource);
    ctx->resolve_subresource(one, 0, ms, 0, format::r8g8b8a8_unorm);
    texture2d* st = MakeTexture(2, 1, format::r8g8b8a8_unorm, 0, usage::staging, cpu_access::read);
    ctx->copy_resource(st, one);
    mapped_subresource m;
    ASSERT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
    const auto* p = static_cast<const uint8_t*>(m.data);
    EXPECT_EQ(p[0], 0x80);
    EXPECT_EQ(p[1], 0x40);
    EXPECT_EQ(p[2], 0xFF);
    ctx->unmap(st, 0);
    EXPECT_EQ(control().error_count(), 0u);
    ctx->resolve_subresource(st, 0, one, 0, format::r8g8b8a8_unorm);
    EXPECT_TRUE(control().has_error("multisampled source"));
    for (object* o : std::initializer_list<object*>{st, one, rtv, ms}) o->release();
}

TEST_F(ResourceTest, CopiesAreCheckedAgainstShapesAndBounds) {
    buffer* a = MakeBuffer(64, bind::vertex_buffer);
    buffer* b = MakeBuffer(32, bind::vertex_buffer);
    ctx->copy_resource(a, b);
    EXPECT_TRUE(control().has_error("differ"));
    control().clear_errors();
    box bx;
    bx.left = 16, bx.right = 48, bx.bottom = 1, bx.back = 1;
    ctx->copy_subresource_region(b, 0, 8, 0, 0, a, 0, &bx);  // 8 + 32 > 32
    EXPECT_TRUE(control().has_error("outside"));
    control().clear_errors();
    ctx->copy_subresource_region(b, 0, 0, 0, 0, a, 0, &bx);
    EXPECT_EQ(control().error_count(), 0u);
    ctx->copy_subresource_region(a, 0, 20, 0, 0, a, 0, &bx);  // overlapping ranges of one buffer
    EXPECT_TRUE(control().has_error("overlap"));
    a->release();
    b->release();
}

TEST_F(ResourceTest, VolumeAndLineTexturesMoveRealBytes) {
    texture3d_desc vd;
    vd.width = 4, vd.height = 2, vd.depth = 4;
    vd.format = format::r32_uint;
    vd.bind_flags = bind::unordered_access | bind::shader_resource;
    texture3d* vol = nullptr;
    ASSERT_EQ(dev->create_texture3d(&vd, nullptr, &vol), ok);
    // Clear w slices 1-2 through a UAV, then write one texel of slice 3 with a box.
    unordered_access_view_desc ud;
    ud.format = format::r32_uint;
    ud.view_dimension = uav_dimension::texture3d;
    ud.first_array_slice = 1;
    ud.array_size = 2;
    unordered_access_view* uav = nullptr;
    ASSERT_EQ(dev->create_unordered_access_view(vol, &ud, &uav), ok);
    const uint32_t seven[4] = {7, 0, 0, 0};
    ctx->clear_unordered_access_view_uint(uav, seven);
    const uint32_t nine = 9;
    box b;
    b.left = 3, b.top = 1, b.front = 3, b.right = 4, b.bottom = 2, b.back = 4;
    ctx->update_subresource(vol, 0, &b, &nine, 4, 4);
    vd.usage = usage::staging;
    vd.bind_flags = 0;
    vd.cpu_access_flags = cpu_access::read;
    texture3d* st = nullptr;
    ASSERT_EQ(dev->create_texture3d(&vd, nullptr, &st), ok);
    ctx->copy_resource(st, vol);
    mapped_subresource m;
    ASSERT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
    EXPECT_EQ(m.depth_pitch, 32u);
    const auto* w = static_cast<const uint32_t*>(m.data);
    EXPECT_EQ(w[0], 0u);       // slice 0 untouched
    EXPECT_EQ(w[8], 7u);       // slice 1
    EXPECT_EQ(w[16 + 7], 7u);  // slice 2, last texel
    EXPECT_EQ(w[24 + 7], 9u);  // slice 3, (3, 1)
    EXPECT_EQ(w[24], 0u);
    ctx->unmap(st, 0);

    texture1d_desc ld;
    ld.width = 8;
    ld.array_size = 2;
    ld.mip_levels = 0;
    ld.format = format::r16_float;
    ld.bind_flags = bind::shader_resource;
    texture1d* line = nullptr;
    ASSERT_EQ(dev->create_texture1d(&ld, nullptr, &line), ok);
    texture1d_desc got;
    line->get_desc(&got);
    EXPECT_EQ(got.mip_levels, 4u);
    shader_resource_view* sv = nullptr;
    ASSERT_EQ(dev->create_shader_resource_view(line, nullptr, &sv), ok);
    shader_resource_view_desc sd;
    sv->get_desc(&sd);
    EXPECT_EQ(sd.view_dimension, srv_dimension::texture1darray);
    EXPECT_EQ(control().error_count(), 0u);
    for (object* o : std::initializer_list<object*>{sv, line, st, uav, vol}) o->release();
}

TEST_F(ResourceTest, CubeViewsCoverSixFaces) {
    texture2d* cube = nullptr;
    texture2d_desc d;
    d.width = d.height = 8;
    d.array_size = 12;
    d.format = format::r8g8b8a8_unorm;
    d.bind_flags = bind::shader_resource | bind::render_target;
    d.misc_flags = misc::texture_cube;
    ASSERT_EQ(dev->create_texture2d(&d, nullptr, &cube), ok);
    shader_resource_view* all = nullptr;
    ASSERT_EQ(dev->create_shader_resource_view(cube, nullptr, &all), ok);
    shader_resource_view_desc sd;
    all->get_desc(&sd);
    EXPECT_EQ(sd.view_dimension, srv_dimension::texturecubearray);
    EXPECT_EQ(all->range().slice_count, 12u);
    sd.view_dimension = srv_dimension::texturecubearray;
    sd.first_array_slice = 6;
    sd.array_size = 2;  // two cubes from face 6: past the end
    shader_resource_view* bad = nullptr;
    EXPECT_EQ(dev->create_shader_resource_view(cube, &sd, &bad), e_invalidarg);
    all->release();
    cube->release();
}

TEST_F(ResourceTest, MapRulesAndTheMapFailureKnob) {
    buffer* dyn = MakeBuffer(64, bind::vertex_buffer, usage::dynamic, cpu_access::write);
    buffer* def = MakeBuffer(64, bind::vertex_buffer);
    mapped_subresource m;
    EXPECT_EQ(ctx->map(def, 0, map_type::write_discard, 0, &m), e_invalidarg);
    EXPECT_EQ(ctx->map(dyn, 0, map_type::read, 0, &m), e_invalidarg);

    // No-overwrite needs a discard in the same frame.
    ASSERT_EQ(ctx->map(dyn, 0, map_type::write_no_overwrite, 0, &m), ok);
    ctx->unmap(dyn, 0);
    EXPECT_TRUE(control().has_error("without a write-discard"));
    control().clear_errors();
    ASSERT_EQ(ctx->map(dyn, 0, map_type::write_discard, 0, &m), ok);
    std::memset(m.data, 0x5A, 16);
    EXPECT_EQ(ctx->map(dyn, 0, map_type::write_discard, 0, &m), e_invalidarg);  // mapped twice
    ctx->unmap(dyn, 0);
    ASSERT_EQ(ctx->map(dyn, 0, map_type::write_no_overwrite, 0, &m), ok);
    EXPECT_EQ(static_cast<const uint8_t*>(m.data)[15], 0x5A);
    ctx->unmap(dyn, 0);
    control().clear_errors();

    control().fail_next_map();
    EXPECT_LT(ctx->map(dyn, 0, map_type::write_discard, 0, &m), 0);
    EXPECT_EQ(m.data, nullptr);
    ASSERT_EQ(ctx->map(dyn, 0, map_type::write_discard, 0, &m), ok);  // only the next one fails
    ctx->unmap(dyn, 0);
    EXPECT_EQ(control().error_count(), 0u);
    dyn->release();
    def->release();
}

}  // namespace
