/*
 * Creates colour and depth target records, then compares the packed words each record holds with
 * the descriptions the device reports for its view and resource. Every case records into the
 * zeroed members of one fixture, which releases them at the end, so a test may leave them filled
 * or release them early. Records made by the create calls own a resource, while level, subresource
 * and read-only views borrow one from another record, and several cases check that this ownership
 * holds. Device limits and missing formats are set through gpu::control() before the creation they
 * should affect.
 */
#include "engine/gs/render_target.h"

#include <gtest/gtest.h>

#include "engine/gs/gpu_texture.h"
#include "platform/gpu/control.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using namespace vqd;
namespace gpu = plat::gpu;

constexpr uint32_t kColourWord = 0x8110ED57;  // B8G8R8A8: view 87, resource 90
constexpr uint32_t kDepthWord = 0x06214994;   // D32_FLOAT_S8X24_UINT, stencil bit 26
// Bits 0-6 hold the view format and bits 7-13 the resource format, as in the two words above; bit
// 26 stays clear.
constexpr uint32_t kDepthOnlyWord = 40 | 39 << 7;  // D32_FLOAT over R32_TYPELESS, no stencil
constexpr uint32_t kBindTarget = 0x2800;       // render target and shader resource
constexpr uint32_t kBindDepth = 0x4800;        // depth stencil and shader resource

class RenderTargets : public gs_test::Graphics {
protected:
    void TearDown() override {
        // Runs on all three records whatever the test used, so release_resources must accept a
        // record that is still zeroed or was already released. It comes before the base TearDown,
        // while the fixture's graphics are still up.
        for (cgs_render_target* r : {&a_, &b_, &c_}) cgs_render_target::release_resources(r);
        gs_test::Graphics::TearDown();
    }
    // The cast is unchecked: call this only on a successfully created colour record, and use dsv
    // for depth records.
    static gpu::render_target_view_desc rtv(const cgs_render_target& r) {
        gpu::render_target_view_desc d;
        static_cast<gpu::render_target_view*>(r.view)->get_desc(&d);
        return d;
    }
    static gpu::depth_stencil_view_desc dsv(const cgs_render_target& r) {
        gpu::depth_stencil_view_desc d;
        static_cast<gpu::depth_stencil_view*>(r.view)->get_desc(&d);
        return d;
    }
    cgs_render_target a_{}, b_{}, c_{};
};

TEST_F(RenderTargets, SingleSampledColourRecord) {
    ASSERT_EQ(cgs_render_target::create_2d(&a_, 320, 200, kColourWord, 0, kBindTarget, 0x01000000), 0);
    EXPECT_EQ(rtv(a_).view_dimension, gpu::rtv_dimension::texture2d);
    EXPECT_EQ(rtv(a_).format, gpu::format::b8g8r8a8_unorm);
    // Width and height are stored less one, in 14-bit fields: 320 x 200 gives 319 and 199.
    EXPECT_EQ(a_.size_word, 319u | 199u << 14 | 1u << 28);
    // Bits 22-24 hold the sample count as a power of two and bits 25-29 the quality, so one sample
    // leaves the whole range zero.
    EXPECT_EQ(a_.layer_word & 0x3FC00000u, 0u);
    // The last argument is merged into the flags, next to the record kind in bits 16-23, which is
    // 0x09 for a plain 2D colour target.
    EXPECT_EQ(a_.flags, kBindTarget | 0x90000u | 0x01000000u);
    EXPECT_EQ(a_.width, 320);
    EXPECT_EQ(a_.height, 200);
    EXPECT_EQ(a_.depth, 1);
    gpu::texture2d_desc t;
    static_cast<gpu::texture2d*>(a_.resource)->get_desc(&t);
    EXPECT_EQ(t.format, gpu::format::b8g8r8a8_typeless);
    EXPECT_EQ(t.bind_flags, gpu::bind::render_target | gpu::bind::shader_resource);
}

TEST_F(RenderTargets, SampleWordsAreClampedToWhatTheDeviceOffers) {
    struct Case {
        uint32_t levels;  // quality levels the device offers for four samples
        // Sample count in the low byte, wanted quality from bit 8 up.
        uint32_t sample_word;
        uint32_t quality;
    };
    // The quality is the smallest of the request, the offered levels less one, and 16. With 4
    // levels a request of 8 becomes 3 and a request of 2 stays; with 32 levels a request of 20
    // stops at 16.
    constexpr Case kCases[] = {
        {1, 4 | 8 << 8, 0}, {4, 4 | 8 << 8, 3}, {4, 4 | 2 << 8, 2}, {32, 4 | 20 << 8, 16}, {32, 4 | 16 << 8, 16},
    };
    for (const Case& c : kCases) {
        gpu::control().set_multisample_quality_levels(c.levels);
        ASSERT_EQ(cgs_render_target::create_2d(&a_, 64, 64, kColourWord, c.sample_word, kBindTarget, 0), 0) << c.levels;
        EXPECT_EQ(rtv(a_).view_dimension, gpu::rtv_dimension::texture2dms);
        // 2 stands for four samples, 1 << 2.
        EXPECT_EQ((a_.layer_word >> 22) & 7, 2u);
        EXPECT_EQ((a_.layer_word >> 25) & 31, c.quality) << c.levels << " " << (c.sample_word >> 8);
        EXPECT_EQ(a_.sample_count(), 4u);
        gpu::texture2d_desc t;
        static_cast<gpu::texture2d*>(a_.resource)->get_desc(&t);
        EXPECT_EQ(t.sample_desc.quality, c.quality);
        cgs_render_target::release_resources(&a_);
    }
    gpu::control().set_multisample_quality_levels(1);
    // Sixteen samples: the device answers 0 levels, and the record falls back to one sample.
    ASSERT_EQ(cgs_render_target::create_2d(&b_, 64, 64, kColourWord, 16 | 3 << 8, kBindTarget, 0), 0);
    EXPECT_EQ(rtv(b_).view_dimension, gpu::rtv_dimension::texture2d);
    EXPECT_EQ(b_.sample_count(), 1u);
    // The requested quality 3 is dropped together with the sample count.
    EXPECT_EQ((b_.layer_word >> 25) & 31, 0u);
}

TEST_F(RenderTargets, ArraysAndTheirLevelViews) {
    ASSERT_EQ(cgs_render_target::create_2d_array(&a_, 32, 16, 4, kColourWord, 0, kBindTarget, 0), 0);
    EXPECT_EQ(rtv(a_).view_dimension, gpu::rtv_dimension::texture2darray);
    EXPECT_EQ(rtv(a_).array_size, 4u);
    EXPECT_EQ(a_.array_count(), 4u);
    // The slice index sits from bit 8 up, so this picks slice 2 of the four.
    ASSERT_EQ(cgs_render_target::create_level_view(&b_, &a_, 2 << 8), 0);
    // 0x59 is the plain 2D kind 0x09 with 0x10, also set in the 1D array's 0x15 below, and 0x40,
    // which the borrowing views checked here share.
    EXPECT_EQ((b_.flags >> 16) & 0xFF, 0x59u);
    EXPECT_EQ(b_.resource, a_.resource);
    EXPECT_EQ(rtv(b_).first_array_slice, 2u);
    EXPECT_EQ(rtv(b_).array_size, 1u);
    EXPECT_EQ(b_.width, 32);
    // Read while b_ still exists: if releasing b_ dropped a reference, the later release of a_
    // would drop one too many.
    const uint32_t before = a_.resource->ref_count();
    cgs_render_target::release_resources(&b_);
    EXPECT_EQ(a_.resource->ref_count(), before);  // the borrowed resource lives on

    ASSERT_EQ(cgs_render_target::create_1d_array(&c_, 128, 3, kColourWord, kBindTarget, 0), 0);
    EXPECT_EQ(rtv(c_).view_dimension, gpu::rtv_dimension::texture1darray);
    EXPECT_EQ(c_.flags & 0xFF0000, 0x150000u);
}

TEST_F(RenderTargets, DepthRecordsAndReadOnlyViews) {
    // The extra 0x3B sets usage and CPU access bits, so the defaults checked below show that they
    // are ignored, not merely absent.
    ASSERT_EQ(cgs_render_target::create_depth_2d(&a_, 64, 32, kDepthWord, 0, kBindDepth | 0x3B, 0), 0);
    EXPECT_EQ(dsv(a_).view_dimension, gpu::dsv_dimension::texture2d);
    gpu::texture2d_desc t;
    static_cast<gpu::texture2d*>(a_.resource)->get_desc(&t);
    EXPECT_EQ(t.usage, gpu::usage::default_);  // depth records ignore usage and CPU access
    EXPECT_EQ(t.cpu_access_flags, 0u);
    ASSERT_EQ(cgs_render_target::create_read_only_depth_view(&b_, &a_, 1), 0);
    // Read-only depth is 1 and read-only stencil 2; the format has both, and the record repeats
    // the pair in bits 24-25.
    EXPECT_EQ(dsv(b_).flags, 3u);
    EXPECT_EQ((b_.flags >> 24) & 3, 3u);
    EXPECT_EQ((b_.flags >> 16) & 0xFF, 0x4Au);

    ASSERT_EQ(cgs_render_target::create_depth_2d(&c_, 64, 32, kDepthOnlyWord, 0, kBindDepth, 0), 0);
    // TearDown does not know this local record, so the test releases it itself, before c_, whose
    // resource it borrows.
    cgs_render_target ro{};
    ASSERT_EQ(cgs_render_target::create_read_only_depth_view(&ro, &c_, 1), 0);
    EXPECT_EQ(dsv(ro).flags, 1u);  // no stencil to make read-only
    cgs_render_target::release_resources(&ro);
}

TEST_F(RenderTargets, SubresourceViewsOfTextureRecords) {
    gpu::texture2d_desc d;
    // Twelve slices serve both readings below: two cubes of six faces, or a plain array of 12.
    d.width = 64, d.height = 32, d.mip_levels = 2, d.array_size = 12, d.format = gpu::format::b8g8r8a8_typeless;
    d.bind_flags = gpu::bind::render_target | gpu::bind::shader_resource;
    gpu::texture2d* tex = nullptr;
    ASSERT_EQ(g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &tex), 0);
    cgs_gpu_texture source{};
    source.resource = tex;
    // A cube array of 2 cubes: slice = face + 6 x index.
    source.set_header(64, 32, 1, 2, 2, kColourWord, vqd::kGsTextureDim2d | vqd::kGsTextureArray | vqd::kGsTextureCube);
    // Level 1 in the low byte, cube index 1 from bit 8 and face 2 from bit 24: slice 2 + 6 x 1 =
    // 8.
    ASSERT_EQ(cgs_render_target::create_subresource_view(&a_, &source, 1 | 1 << 8 | 2 << 24), 0);
    EXPECT_EQ((a_.flags >> 16) & 0xFF, 0x79u);
    EXPECT_EQ(rtv(a_).view_dimension, gpu::rtv_dimension::texture2darray);
    EXPECT_EQ(rtv(a_).first_array_slice, 8u);
    EXPECT_EQ(rtv(a_).mip_slice, 1u);
    EXPECT_EQ(a_.width, 32);  // the level's size
    EXPECT_EQ(a_.resource, tex);
    // The same texture described as a plain array: the index now names the slice directly, so 3
    // gives slice 3.
    source.set_header(64, 32, 1, 2, 12, kColourWord, vqd::kGsTextureDim2d | vqd::kGsTextureArray);
    ASSERT_EQ(cgs_render_target::create_subresource_view(&b_, &source, 3 << 8), 0);
    EXPECT_EQ((b_.flags >> 16) & 0xFF, 0x59u);
    EXPECT_EQ(rtv(b_).first_array_slice, 3u);
    // Both views go before the test gives up its own reference to the texture they point to.
    cgs_render_target::release_resources(&a_);
    cgs_render_target::release_resources(&b_);
    EXPECT_GE(tex->ref_count(), 1u);  // borrowed: the texture record still owns it
    tex->release();
}

TEST_F(RenderTargets, CopyShapeAndFailedCreation) {
    ASSERT_EQ(cgs_render_target::create_2d_array(&a_, 48, 24, 2, kColourWord, 0, kBindTarget, 0), 0);
    cgs_render_target copy{};
    cgs_render_target::copy_shape(&copy, &a_, 0x1234);
    EXPECT_EQ(copy.size_word, a_.size_word);
    EXPECT_EQ(copy.layer_word, a_.layer_word);
    EXPECT_EQ(copy.format, a_.format);
    EXPECT_EQ(copy.flags, 0x1234u);
    EXPECT_EQ(copy.width, 48);
    EXPECT_EQ(copy.height, 24);
    // The two layers are counted in layer_word, not in the depth.
    EXPECT_EQ(copy.depth, 1);

    // This is the resource format of kColourWord, so the texture itself cannot be made.
    plat::gpu::control().set_format_unsupported(gpu::format::b8g8r8a8_typeless);
    EXPECT_LT(cgs_render_target::create_2d(&b_, 16, 16, kColourWord, 0, kBindTarget, 0), 0);
    // A failed creation leaves the record empty, which TearDown can still release.
    EXPECT_EQ(b_.resource, nullptr);
    EXPECT_EQ(b_.view, nullptr);
    EXPECT_EQ(b_.size_word, 0u);
}

}  // namespace
