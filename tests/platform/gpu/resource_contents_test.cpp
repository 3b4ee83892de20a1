// Contents of resources that are cleared, partly written and read in mixed orders: a cleared subresource
// keeps its value without bytes until something reads it, and every read sees what the calls wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/gpu/gpu_internal.h"
#include "tests/platform/gpu/gpu_test_fixture.h"

namespace {

using namespace plat::gpu;

class ResourceContentsTest : public zelk_test::GpuTest {
protected:
    // The 32-bit texels of one subresource of a 2-D texture, read through a staging copy.
    std::vector<uint32_t> ReadTexels(texture2d* t, uint32_t sub) {
        texture2d_desc d;
        t->get_desc(&d);
        const uint32_t w = std::max(1u, d.width >> (sub % d.mip_levels));
        const uint32_t h = std::max(1u, d.height >> (sub % d.mip_levels));
        texture2d* st = MakeTexture(w, h, d.format, 0, usage::staging, cpu_access::read);
        ctx->copy_subresource_region(st, 0, 0, 0, 0, t, sub, nullptr);
        mapped_subresource m;
        std::vector<uint32_t> out;
        EXPECT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, static_cast<const uint8_t*>(m.data) + y * m.row_pitch + x * 4, 4);
                out.push_back(v);
            }
        ctx->unmap(st, 0);
        st->release();
        return out;
    }
    void Write(texture2d* t, uint32_t sub, const box* b, const std::vector<uint32_t>& texels, uint32_t width) {
        ctx->update_subresource(t, sub, b, texels.data(), width * 4, 0);
    }
};

// A target that is only cleared and presented, or only cleared and bound, never takes memory of its own.
TEST_F(ResourceContentsTest, ClearedTargetsTakeNoMemoryUntilRead) {
    texture2d* colour = MakeTexture(64, 32, format::r8g8b8a8_unorm, bind::render_target | bind::shader_resource);
    texture2d* depth = MakeTexture(64, 32, format::d24_unorm_s8_uint, bind::depth_stencil);
    texture2d* ms = MakeTexture(64, 32, format::r16g16b16a16_float, bind::render_target, usage::default_, 0, 1, 4);
    render_target_view *crtv = nullptr, *mrtv = nullptr;
    depth_stencil_view* dsv = nullptr;
    ASSERT_EQ(dev->create_render_target_view(colour, nullptr, &crtv), ok);
    ASSERT_EQ(dev->create_render_target_view(ms, nullptr, &mrtv), ok);
    ASSERT_EQ(dev->create_depth_stencil_view(depth, nullptr, &dsv), ok);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (int frame = 0; frame < 3; ++frame) {
        ctx->clear_render_target_view(crtv, grey);
        ctx->clear_render_target_view(mrtv, grey);
        ctx->clear_depth_stencil_view(dsv, clear_flag::depth | clear_flag::stencil, 1.0f, 0);
        ctx->clear_depth_stencil_view(dsv, clear_flag::stencil, 1.0f, 3);
        ctx->om_set_render_targets(1, &crtv, dsv);
    }
    ctx->clear_state();
    EXPECT_TRUE(colour->store().memory.empty());
    EXPECT_TRUE(depth->store().memory.empty());
    EXPECT_TRUE(ms->store().memory.empty());
    EXPECT_EQ(ctx->counters().clears, 12u);

    // Reading gives the bytes the clears stand for: depth 1.0 (24 bits set) and the last stencil.
    texture2d* st = MakeTexture(64, 32, format::d24_unorm_s8_uint, 0, usage::staging, cpu_access::read);
    ctx->copy_resource(st, depth);
    mapped_subresource m;
    ASSERT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
    uint32_t last;
    std::memcpy(&last, static_cast<const uint8_t*>(m.data) + 31 * m.row_pitch + 63 * 4, 4);
    EXPECT_EQ(last, 0x03FFFFFFu);
    ctx->unmap(st, 0);
    EXPECT_EQ(control().error_count(), 0u);
    for (object* o : std::initializer_list<object*>{st, dsv, mrtv, crtv, ms, depth, colour}) o->release();
}

// Clears and uploads in every order: a whole clear replaces earlier bytes, a part upload keeps the clear
// around it, and a clear that keeps padding bits keeps each texel's own.
TEST_F(ResourceContentsTest, ClearsAndUploadsInEveryOrderReadBackWhatWasWritten) {
    constexpr uint32_t kW = 5, kH = 3;
    texture2d* c = MakeTexture(kW, kH, format::r8g8b8a8_unorm, bind::render_target);
    render_target_view* rtv = nullptr;
    ASSERT_EQ(dev->create_render_target_view(c, nullptr, &rtv), ok);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    std::vector<uint32_t> pattern(kW * kH);
    for (uint32_t i = 0; i < pattern.size(); ++i) pattern[i] = 0x01020300u + i;

    // Upload, then clear whole: nothing of the upload is left.
    Write(c, 0, nullptr, pattern, kW);
    ctx->clear_render_target_view(rtv, red);
    for (uint32_t v : ReadTexels(c, 0)) EXPECT_EQ(v, 0xFF0000FFu);

    // Clear, then a 2 x 1 upload at (1, 1): the rest keeps the clear.
    ctx->clear_render_target_view(rtv, blue);
    box b;
    b.left = 1, b.top = 1, b.right = 3, b.bottom = 2, b.back = 1;
    const std::vector<uint32_t> two = {0x11111111u, 0x22222222u};
    Write(c, 0, &b, two, 2);
    std::vector<uint32_t> got = ReadTexels(c, 0);
    for (uint32_t i = 0; i < got.size(); ++i) {
        const uint32_t want = i == kW + 1 ? 0x11111111u : i == kW + 2 ? 0x22222222u : 0xFFFF0000u;
        EXPECT_EQ(got[i], want) << i;
    }
    // A read settles the bytes; a clear after it is seen by the next read.
    ctx->clear_render_target_view(rtv, red);
    for (uint32_t v : ReadTexels(c, 0)) EXPECT_EQ(v, 0xFF0000FFu);

    // Depth and stencil cleared apart keep the other channel of each texel as it was written.
    texture2d* src = MakeTexture(kW, kH, format::r24g8_typeless, bind::shader_resource);
    Write(src, 0, nullptr, pattern, kW);
    texture2d* depth = MakeTexture(kW, kH, format::r24g8_typeless, bind::depth_stencil);
    ctx->copy_resource(depth, src);
    depth_stencil_view_desc dd;
    dd.format = format::d24_unorm_s8_uint;
    dd.view_dimension = dsv_dimension::texture2d;
    depth_stencil_view* dsv = nullptr;
    ASSERT_EQ(dev->create_depth_stencil_view(depth, &dd, &dsv), ok);
    ctx->clear_depth_stencil_view(dsv, clear_flag::stencil, 0.0f, 0xAB);
    got = ReadTexels(depth, 0);
    for (uint32_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], 0xAB000000u | (pattern[i] & 0xFFFFFFu)) << i;
    ctx->clear_depth_stencil_view(dsv, clear_flag::depth, 0.0f, 0);
    got = ReadTexels(depth, 0);
    for (uint32_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], 0xAB000000u) << i;
    // Both channels at once replace the texel whole, whatever it held.
    Write(src, 0, nullptr, pattern, kW);
    ctx->copy_resource(depth, src);
    ctx->clear_depth_stencil_view(dsv, clear_flag::depth | clear_flag::stencil, 1.0f, 1);
    for (uint32_t v : ReadTexels(depth, 0)) EXPECT_EQ(v, 0x01FFFFFFu);
    EXPECT_EQ(control().error_count(), 0u);
    for (object* o : std::initializer_list<object*>{dsv, depth, src, rtv, c}) o->release();
}

// A view of one level or one slice clears that subresource only; copies between subresources of one
// resource and from a cleared source into part of a written one move the cleared value.
TEST_F(ResourceContentsTest, ClearsCoverTheirViewsSubresourcesOnly) {
    texture2d* arr = MakeTexture(4, 4, format::r8g8b8a8_unorm, bind::render_target, usage::default_, 0, 2, 1, 2);
    struct Case {
        uint32_t mip, slice;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const Case& c : cases) {
        render_target_view_desc rd;
        rd.format = format::r8g8b8a8_unorm;
        rd.view_dimension = rtv_dimension::texture2darray;
        rd.mip_slice = c.mip;
        rd.first_array_slice = c.slice;
        rd.array_size = 1;
        render_target_view* rtv = nullptr;
        ASSERT_EQ(dev->create_render_target_view(arr, &rd, &rtv), ok);
        const float level[4] = {0, 0, 0, static_cast<float>(1 + c.mip + 2 * c.slice) / 255.0f};
        ctx->clear_render_target_view(rtv, level);
        rtv->release();
    }
    for (const Case& c : cases) {
        const uint32_t sub = c.mip + 2 * c.slice;
        for (uint32_t v : ReadTexels(arr, sub)) EXPECT_EQ(v, static_cast<uint32_t>(1 + sub) << 24) << sub;
    }
    // Level 1 of slice 1 (cleared) into the corner of a written level 0 of slice 0.
    std::vector<uint32_t> ones(16, 0x01010101u);
    Write(arr, 0, nullptr, ones, 4);
    ctx->copy_subresource_region(arr, 0, 2, 2, 0, arr, 3, nullptr);
    const std::vector<uint32_t> got = ReadTexels(arr, 0);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(got[y * 4 + x], x >= 2 && y >= 2 ? 4u << 24 : 0x01010101u) << x << "," << y;
    EXPECT_EQ(control().error_count(), 0u);
    arr->release();
}

// A volume cleared in part, then whole, then in part again: only the covered depth slices change.
TEST_F(ResourceContentsTest, VolumeClearsOfSomeSlices) {
    texture3d_desc vd;
    vd.width = 2, vd.height = 2, vd.depth = 4;
    vd.format = format::r32_uint;
    vd.bind_flags = bind::unordered_access;
    texture3d* vol = nullptr;
    ASSERT_EQ(dev->create_texture3d(&vd, nullptr, &vol), ok);
    auto clear_slices = [&](uint32_t first, uint32_t count, uint32_t value) {
        unordered_access_view_desc ud;
        ud.format = format::r32_uint;
        ud.view_dimension = uav_dimension::texture3d;
        ud.first_array_slice = first;
        ud.array_size = count;
        unordered_access_view* uav = nullptr;
        ASSERT_EQ(dev->create_unordered_access_view(vol, &ud, &uav), ok);
        const uint32_t v[4] = {value, 0, 0, 0};
        ctx->clear_unordered_access_view_uint(uav, v);
        uav->release();
    };
    auto slices = [&] {
        vd.usage = usage::staging;
        vd.bind_flags = 0;
        vd.cpu_access_flags = cpu_access::read;
        texture3d* st = nullptr;
        EXPECT_EQ(dev->create_texture3d(&vd, nullptr, &st), ok);
        ctx->copy_resource(st, vol);
        mapped_subresource m;
        EXPECT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
        std::vector<uint32_t> first_texel;
        for (uint32_t z = 0; z < 4; ++z) {
            const auto* w = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(m.data) + z * m.depth_pitch);
            for (uint32_t i = 1; i < 4; ++i) EXPECT_EQ(w[i], w[0]) << "slice " << z;
            first_texel.push_back(w[0]);
        }
        ctx->unmap(st, 0);
        st->release();
        vd.usage = usage::default_;
        vd.bind_flags = bind::unordered_access;
        vd.cpu_access_flags = 0;
        return first_texel;
    };
    clear_slices(1, 2, 5);
    EXPECT_EQ(slices(), (std::vector<uint32_t>{0, 5, 5, 0}));
    clear_slices(0, 4, 6);
    EXPECT_EQ(slices(), (std::vector<uint32_t>{6, 6, 6, 6}));
    clear_slices(3, 1, 7);
    EXPECT_EQ(slices(), (std::vector<uint32_t>{6, 6, 6, 7}));
    EXPECT_EQ(control().error_count(), 0u);
    vol->release();
}

// A map of a never-written staging texture shows zeros, and what it wrote is there at the next map.
TEST_F(ResourceContentsTest, MapsOfUnwrittenResourcesShowZeros) {
    texture2d* st = MakeTexture(3, 2, format::r8g8b8a8_unorm, 0, usage::staging, cpu_access::read | cpu_access::write);
    mapped_subresource m;
    ASSERT_EQ(ctx->map(st, 0, map_type::read_write, 0, &m), ok);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 12; ++x) EXPECT_EQ(static_cast<const uint8_t*>(m.data)[y * m.row_pitch + x], 0);
    static_cast<uint8_t*>(m.data)[5] = 0x77;
    ctx->unmap(st, 0);
    ASSERT_EQ(ctx->map(st, 0, map_type::read, 0, &m), ok);
    EXPECT_EQ(static_cast<const uint8_t*>(m.data)[5], 0x77);
    ctx->unmap(st, 0);
    st->release();
}

}  // namespace
