/*
 * Checks binding, clearing and copying of render targets on a real context. A bind sets the views
 * on the device context and also writes a gs_target_record that belongs to that context. Later
 * clears of what is bound, and viewports or scissors given without rectangles, work from what the
 * bind recorded. The tests therefore compare the record with the device's bound state and read
 * texels back through staging copies. The fixture's colour targets are 16, 32 and 48 wide and its
 * depth target is 40 x 20, so a recorded size tells which target it came from.
 */
#include "engine/gs/target_bind.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/device_create.h"
#include "engine/gs/render_target.h"
#include "platform/gpu/device.h"
#include "platform/gpu/display.h"
#include "platform/gpu/gpu_internal.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using namespace vqd;
namespace gpu = plat::gpu;

// Format 2 sits in the low bits and the typeless format 1 from bit 7 up, which makes 0x82.
constexpr uint32_t kFloatWord = 2 | 1 << 7;  // R32G32B32A32_FLOAT over its typeless format
constexpr uint32_t kTbDepthWord = 0x06214994;
constexpr uint32_t kTbBackBufferWord = 0x8110ED57;  // B8G8R8A8_UNORM over its typeless format
constexpr uint32_t kTbBindTarget = 0x2800;
constexpr uint32_t kTbBindDepth = 0x4800;

class TargetBinding : public gs_test::Graphics {
protected:
    // The base class goes first because the context and its swap chain are read right after it.
    void SetUp() override {
        gs_test::Graphics::SetUp();
        ctx_ = g_gs_context->swap_chain.immediate;
        record_ = gs_target_record_of(ctx_);
        // The immediate context has no record of its own elsewhere: the lookup leads to the one
        // inside the device context.
        ASSERT_EQ(record_, &g_gs_context->device_context->target_record);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(cgs_render_target::create_2d(&colour_[i], 16 * (i + 1), 8, kFloatWord, 0, kTbBindTarget, 0), 0);
            // All four channels get 0.25, 0.5 or 0.75, values that a float holds exactly and that
            // tell the three targets apart.
            for (int k = 0; k < 4; ++k) colour_[i].clear_value[k] = float(i + 1) / 4.0f;
        }
        ASSERT_EQ(cgs_render_target::create_depth_2d(&depth_, 40, 20, kTbDepthWord, 0, kTbBindDepth, 0), 0);
    }
    // The targets hold device resources, so they are released before the base class takes the
    // graphics down.
    void TearDown() override {
        for (cgs_render_target& r : colour_) cgs_render_target::release_resources(&r);
        cgs_render_target::release_resources(&depth_);
        gs_test::Graphics::TearDown();
    }
    // What the device itself has bound, as a check on the record, which is only the engine's
    // account of it.
    const gpu::detail::bound_state& state() { return *ctx_->state().bound; }
    // The first texel of a float colour record.
    std::array<float, 4> texel(const cgs_render_target& r) {
        // The CPU cannot map a render target, so the texture is copied into a staging twin made
        // from its own description and the twin is mapped. The source must be single-sampled. If
        // creating or mapping the twin fails, the result is all zeros.
        gpu::texture2d_desc d;
        static_cast<gpu::texture2d*>(r.resource)->get_desc(&d);
        d.usage = gpu::usage::staging;
        // A staging texture may not carry bind flags, and the description taken from a render
        // target has them.
        d.bind_flags = 0;
        d.cpu_access_flags = gpu::cpu_access::read;
        gpu::texture2d* staging = nullptr;
        std::array<float, 4> out{};
        if (gpu::failed(g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &staging))) return out;
        ctx_->copy_resource(staging, r.resource);
        gpu::mapped_subresource m;
        if (gpu::succeeded(ctx_->map(staging, 0, gpu::map_type::read, 0, &m))) {
            // Only the first 16 bytes are taken, one texel of four floats, so the row pitch does
            // not matter.
            std::memcpy(out.data(), m.data, sizeof out);
            ctx_->unmap(staging, 0);
        }
        staging->release();
        return out;
    }

    // The first texel of a four-byte resource.
    std::array<uint8_t, 4> first_bytes(gpu::texture2d* t) {
        gpu::texture2d_desc d;
        t->get_desc(&d);
        d.usage = gpu::usage::staging;
        d.bind_flags = 0;
        d.cpu_access_flags = gpu::cpu_access::read;
        // Dropped along with the bind flags, because the source may be the swap chain's buffer or
        // another texture that carries such flags.
        d.misc_flags = 0;
        gpu::texture2d* staging = nullptr;
        std::array<uint8_t, 4> out{};
        if (gpu::failed(g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &staging))) return out;
        ctx_->copy_resource(staging, t);
        gpu::mapped_subresource m;
        if (gpu::succeeded(ctx_->map(staging, 0, gpu::map_type::read, 0, &m))) {
            std::memcpy(out.data(), m.data, sizeof out);
            ctx_->unmap(staging, 0);
        }
        staging->release();
        return out;
    }
    std::array<uint8_t, 4> byte_texel(const cgs_render_target& r) {
        return first_bytes(static_cast<gpu::texture2d*>(r.resource));
    }
    std::array<uint8_t, 4> back_buffer_texel() {
        gpu::texture2d* back = nullptr;
        if (gpu::failed(g_gs_context->swap_chain.chain->get_buffer(0, &back))) return {};
        const std::array<uint8_t, 4> out = first_bytes(back);
        // Getting the buffer took a reference, which is given back once the bytes have been copied
        // out.
        back->release();
        return out;
    }

    gpu::context* ctx_ = nullptr;
    gs_target_record* record_ = nullptr;
    cgs_render_target colour_[3]{};
    cgs_render_target depth_{};
};

TEST_F(TargetBinding, BackBufferBindsClearsAndCopiesTheStartedDevicesTargets) {
    const cgs_device* d = gs_device_of(g_gs_context);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->back_buffer_view, nullptr);
    ASSERT_NE(d->depth_view, nullptr);
    // kGsBackBuffer is passed in place of a target record, for colour and depth alike, and
    // resolves to the views of the started device.
    gs_set_target(ctx_, kGsBackBuffer, kGsBackBuffer, nullptr, 0, 0);
    EXPECT_EQ(record_->colour[0], d->back_buffer_view);
    EXPECT_EQ(record_->depth, d->depth_view);
    EXPECT_EQ(record_->count, 1u);
    EXPECT_EQ(record_->width, 320u);
    EXPECT_EQ(record_->height, 240u);
    EXPECT_EQ(state().rtv[0].get(), d->back_buffer_view);
    EXPECT_EQ(state().dsv.get(), d->depth_view);
    ASSERT_EQ(state().viewport_count, 1u);
    EXPECT_FLOAT_EQ(state().viewports[0].width, 320.0f);
    EXPECT_EQ(state().scissors[0].bottom, 240);

    // Cleared through the bound record and through the back-buffer value, then copied into a record.
    const float red[4] = {1, 0, 0, 1};
    // Goes through the record that the bind wrote, while the green clear below names the back
    // buffer itself. The two colours show that each call had its effect.
    gs_clear_bound_colours_one(ctx_, red);
    EXPECT_EQ(back_buffer_texel(), (std::array<uint8_t, 4>{0, 0, 255, 255}));  // B, G, R, A
    const float green[4] = {0, 1, 0, 1};
    gs_clear_colour(ctx_, kGsBackBuffer, green);
    EXPECT_EQ(back_buffer_texel(), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    cgs_render_target copy{};
    ASSERT_EQ(cgs_render_target::create_2d(&copy, 320, 240, kTbBackBufferWord, 0, kTbBindTarget, 0), 0);
    gs_copy_target_subresource(ctx_, &copy, 0, kGsBackBuffer, 0);
    EXPECT_EQ(byte_texel(copy), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // The copy is turned red first; otherwise the green left by the copy before would hide a
    // second copy that did nothing.
    gs_clear_colour(ctx_, &copy, red);
    gs_resolve_or_copy_target(ctx_, &copy, kGsBackBuffer);
    EXPECT_EQ(byte_texel(copy), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    cgs_render_target::release_resources(&copy);

    // The device's swap-chain set binds the same views; without a colour view the depth shape counts.
    gs_set_swap_chain_targets(ctx_, d);
    EXPECT_EQ(record_->colour[0], d->back_buffer_view);
    EXPECT_EQ(record_->depth, d->depth_view);
    EXPECT_EQ(record_->width, 320u);
    // A copy of the device structure that borrows its views and owns nothing, so there is nothing
    // to release. The 40 x 20 depth shape differs from 320 x 240, which shows where the recorded
    // size comes from.
    cgs_device depth_only = *d;
    depth_only.back_buffer_view = nullptr;
    depth_only.depth_desc.width = 40;
    depth_only.depth_desc.height = 20;
    gs_set_swap_chain_targets(ctx_, &depth_only);
    EXPECT_EQ(record_->count, 0u);
    EXPECT_EQ(record_->depth, d->depth_view);
    EXPECT_EQ(record_->width, 40u);
    EXPECT_EQ(record_->height, 20u);
}

TEST_F(TargetBinding, BoundTargetsClearToTheirRecordedColours) {
    const cgs_render_target* targets[3] = {&colour_[0], &colour_[1], &colour_[2]};
    // The depth target is 40 wide and the last colour target 48, so the width below also shows
    // that colour wins over depth.
    gs_set_targets(ctx_, targets, 3, &depth_, nullptr, 0, 0);
    EXPECT_EQ(record_->count, 3u);
    EXPECT_EQ(record_->colour[3], nullptr);
    EXPECT_EQ(record_->width, 48u);  // the last colour target gives the size
    // The counter keeps running over the life of the context, so the tests compare differences.
    const uint64_t clears = ctx_->counters().clears;
    gs_clear_bound_to_recorded(ctx_);
    // One clear for each colour target; the bound depth target is not touched.
    EXPECT_EQ(ctx_->counters().clears, clears + 3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(texel(colour_[i])[0], float(i + 1) / 4.0f) << i;

    const float green[4] = {0, 1, 0, 1};
    gs_clear_bound_colour_depth(ctx_, green, 1.0f, 0);
    // Three colour clears and one depth clear make the four.
    EXPECT_EQ(ctx_->counters().clears, clears + 3 + 4);
    EXPECT_FLOAT_EQ(texel(colour_[2])[1], 1.0f);
}

TEST_F(TargetBinding, DepthOnlyBindingTakesTheDepthSize) {
    // No colour array and a count of 0 are allowed: the depth target then supplies the size.
    gs_set_targets(ctx_, nullptr, 0, &depth_, nullptr, 0, 0);
    EXPECT_EQ(record_->count, 0u);
    EXPECT_EQ(record_->colour[0], nullptr);
    EXPECT_EQ(record_->depth, depth_.view);
    EXPECT_EQ(record_->width, 40u);
    EXPECT_EQ(record_->height, 20u);
    EXPECT_EQ(state().rtv[0].get(), nullptr);
    EXPECT_EQ(state().dsv.get(), depth_.view);
    // Nothing colour is bound: the bound-colour clears do nothing.
    const uint64_t clears = ctx_->counters().clears;
    gs_clear_bound_to_recorded(ctx_);
    EXPECT_EQ(ctx_->counters().clears, clears);
    gs_clear_bound_depth(ctx_, 0.5f);
    EXPECT_EQ(ctx_->counters().clears, clears + 1);
}

TEST_F(TargetBinding, ClearsOfGivenTargets) {
    const cgs_render_target* targets[2] = {&colour_[0], &colour_[1]};
    const float colours[2][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}};
    // Colours are matched to targets by index: red goes to the first, blue to the second.
    gs_clear_colours(ctx_, targets, 2, colours);
    EXPECT_FLOAT_EQ(texel(colour_[0])[0], 1.0f);
    EXPECT_FLOAT_EQ(texel(colour_[1])[2], 1.0f);
    // Count 1 limits this to the first target, whose red channel drops from 1 to 0.
    gs_clear_colours(ctx_, targets, 1, nullptr);  // the default colour
    EXPECT_FLOAT_EQ(texel(colour_[0])[0], 0.0f);
    gs_clear_each_to_own_colour(ctx_, targets, 2);
    // The blue clear left alpha at 0, so 0.5 here can only come from the target's own clear value.
    EXPECT_FLOAT_EQ(texel(colour_[1])[3], 0.5f);
}

TEST_F(TargetBinding, ViewportsFromRectanglesAndTheRecordedTarget) {
    gs_set_target(ctx_, &colour_[2], nullptr, nullptr, 0, 0);
    const gs_rect rects[2] = {{4, 2, 20, 6}, {0, 0, 8, 8}};
    const float origins[2][2] = {{0.5f, 0.25f}, {0, 0}};
    // A rectangle is left, top, right, bottom, and the origin is added to its corner: {4, 2, 20,
    // 6} with (0.5, 0.25) starts at (4.5, 2.25) and stays 16 x 4.
    gs_set_viewports_from_rects(ctx_, rects, 2, origins);
    ASSERT_EQ(state().viewport_count, 2u);
    EXPECT_FLOAT_EQ(state().viewports[0].top_left_x, 4.5f);
    EXPECT_FLOAT_EQ(state().viewports[0].top_left_y, 2.25f);
    EXPECT_FLOAT_EQ(state().viewports[0].width, 16.0f);
    EXPECT_FLOAT_EQ(state().viewports[0].height, 4.0f);
    // Two viewports were set but the scissor count is still the 1 from the target bind: setting
    // viewports leaves the scissors alone.
    EXPECT_EQ(state().scissor_count, 1u);
    // Given no rectangles, the scissor covers the recorded target, 48 x 8.
    gs_set_scissor_rects(ctx_, nullptr, 0);
    EXPECT_EQ(state().scissors[0].right, 48);
    EXPECT_EQ(state().scissors[0].bottom, 8);
    // Given no rectangles, one viewport of the target's size is set. The first origin still shifts
    // it, and the width stays 48.
    gs_set_viewports_from_rects(ctx_, nullptr, 0, origins);
    EXPECT_EQ(state().viewport_count, 1u);
    EXPECT_FLOAT_EQ(state().viewports[0].top_left_x, 0.5f);
    EXPECT_FLOAT_EQ(state().viewports[0].width, 48.0f);
}

TEST_F(TargetBinding, CopiesChooseBoxCopyOrResolve) {
    // Level 2 of a 100 x 60 block-compressed texture: a 28 x 16 box (25 x 15 rounded up to blocks).
    cgs_render_target bc{};
    // The record is filled in by hand and owns no resource. Width and height are stored less one,
    // 14 bits each, while the level count at bit 28 is stored as it is: 3.
    bc.size_word = 99 | 59 << 14 | 3u << 28;
    bc.width = 100, bc.height = 60, bc.depth = 1;
    bc.format = 71 | kGsFormatBlockCompressed;
    uint32_t box[6];
    ASSERT_TRUE(gs_copy_region_box(&bc, 2, box));
    // Entries 3 to 5 of the box are its right, bottom and back edges.
    EXPECT_EQ(box[3], 28u);
    EXPECT_EQ(box[4], 16u);
    EXPECT_EQ(box[5], 1u);
    EXPECT_EQ(gs_target_subresource(&bc, 2), 2u);
    bc.flags = kGsTargetCube | kGsTargetArray;
    // The code holds level 1, array slice 1 at bit 8 and face 2 at bit 24. The slice and face give
    // element 1 * 6 + 2 = 8, and with 3 levels per element the subresource is 8 * 3 + 1 = 25.
    EXPECT_EQ(gs_target_subresource(&bc, 1 | 1 << 8 | 2 << 24), 1u + 3 * 8);
    // Depth-stencil and multisampled sources are copied whole: no box.
    EXPECT_FALSE(gs_copy_region_box(&depth_, 0, box));

    // A region copy between float records moves the texels of the box.
    plat::gpu::control().clear_errors();
    gs_clear_to_own_colour(ctx_, &colour_[1]);
    cgs_render_target wide{};
    ASSERT_EQ(cgs_render_target::create_2d(&wide, 32, 8, kFloatWord, 0, kTbBindTarget, 0), 0);
    gs_copy_target_region(ctx_, &wide, 0, &colour_[1], 0);
    EXPECT_FLOAT_EQ(texel(wide)[0], 0.5f);
    // The error count was reset before the clear and the copy, so zero means the device refused
    // none of the calls since.
    EXPECT_EQ(plat::gpu::control().error_count(), 0u);
    cgs_render_target::release_resources(&wide);

    // A multisampled source is resolved into a single-sampled destination.
    cgs_render_target ms{};
    // Same 16 x 8 shape and format as the first colour target, but with four samples, so the
    // destination fits a resolve.
    ASSERT_EQ(cgs_render_target::create_2d(&ms, 16, 8, kFloatWord, 4, kTbBindTarget, 0), 0);
    ms.clear_value[0] = 0.75f;
    gs_clear_to_own_colour(ctx_, &ms);
    gs_resolve_or_copy_target(ctx_, &colour_[0], &ms);
    EXPECT_FLOAT_EQ(texel(colour_[0])[0], 0.75f);
    // A plain copy cannot join different sample counts, so this path has to resolve as well; the
    // error count below covers both calls.
    gs_copy_target_subresource(ctx_, &colour_[0], 0, &ms, 0);
    EXPECT_EQ(plat::gpu::control().error_count(), 0u);
    cgs_render_target::release_resources(&ms);

    // Whole copies between records of one shape.
    cgs_render_target twin{};
    ASSERT_EQ(cgs_render_target::create_2d(&twin, 16, 8, kFloatWord, 0, kTbBindTarget, 0), 0);
    twin.clear_value[1] = 0.25f;
    gs_clear_to_own_colour(ctx_, &twin);
    gs_copy_target(ctx_, &colour_[0], &twin);
    EXPECT_FLOAT_EQ(texel(colour_[0])[1], 0.25f);
    cgs_render_target::release_resources(&twin);
}

TEST_F(TargetBinding, DeferredContextsCarryTheirOwnRecord) {
    gs_deferred_holder holder{};
    gs_target_record record{};
    // Taken before the deferred context exists, so the last check covers both the context and its
    // list.
    const int64_t live = gpu::control().live_objects();
    // The context is tied to the caller's record and binds write into it, so the record has to
    // outlive the context.
    ASSERT_EQ(gs_create_deferred_context(&holder, &record), 0);
    ASSERT_NE(holder.context, nullptr);
    EXPECT_EQ(gs_target_record_of(holder.context), &record);
    gs_set_target(holder.context, &colour_[0], nullptr, nullptr, 0, 0);
    // The record is filled while the bind is being recorded, before any command list has run.
    EXPECT_EQ(record.width, 16u);
    EXPECT_EQ(record_->width, 0u);  // the immediate context's record is untouched
    ASSERT_TRUE(gpu::succeeded(holder.context->finish_command_list(false, &holder.list)));
    ASSERT_NE(holder.list, nullptr);
    // Releases the list along with the context and clears both pointers in the holder, even though
    // the list was never executed.
    gs_destroy_context(&holder);
    EXPECT_EQ(holder.context, nullptr);
    EXPECT_EQ(holder.list, nullptr);
    EXPECT_EQ(gpu::control().live_objects(), live);  // the context and its unplayed list are gone
}

}  // namespace
