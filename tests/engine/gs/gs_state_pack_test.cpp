/*
 * Checks how sampler, blend and depth-stencil settings are packed into words, and how device state
 * objects are built from those words. The packing tests need no device and compare bit fields
 * directly. The GsStatePack tests run on a started graphics layer: they pack a word, create a
 * state, read its description back from the device and release it. Limits are covered on both
 * sides, from clamped ranges to too many targets and a rejected depth function.
 */
#include "engine/gs/gs_state_pack.h"

#include <gtest/gtest.h>

#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using namespace vqd;
namespace gpu = plat::gpu;

TEST(GsPackSampler, FilterByte) {
    struct Case { uint32_t min, mag, mip, cmp; uint64_t filter; };
    // Linear mip, mag and min filtering add 0x01, 0x04 and 0x10, so {1, 0, 1} gives 0x11. A 64 for
    // min or mag selects 0x55 whatever the mip value, and a comparison function other than 1 adds
    // 0x80, turning 0x55 into 0xD5.
    constexpr Case kCases[] = {
        {64, 0, 0, 1, 0x55}, {64, 0, 0, 3, 0xD5}, {0, 64, 1, 1, 0x55}, {1, 1, 1, 1, 0x15},
        {1, 0, 1, 1, 0x11}, {0, 0, 0, 1, 0x00}, {1, 1, 1, 4, 0x95},
    };
    for (const Case& c : kCases) {
        const uint64_t w = gs_pack_sampler(c.min, c.mag, c.mip, c.cmp, 1, 1, 1, 1, 0, 0, 15, 0);
        EXPECT_EQ(w & 0xFF, c.filter) << c.min << " " << c.cmp;
    }
    // The comparison function is stored minus one in three bits, so 3 is kept as 2.
    EXPECT_EQ((gs_pack_sampler(64, 0, 0, 3, 1, 1, 1, 1, 0, 0, 15, 0) >> 17) & 7, 2u);
}

TEST(GsPackSampler, ClampsAndRoundsTheRanges) {
    // Anisotropy is also stored minus one, after clamping to 1 to 16: 0 must give 0 and not wrap
    // round, and 40 gives 15.
    EXPECT_EQ((gs_pack_sampler(1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0) >> 20) & 15, 0u);
    EXPECT_EQ((gs_pack_sampler(1, 1, 1, 1, 40, 1, 1, 1, 0, 0, 0, 0) >> 20) & 15, 15u);
    const uint64_t far = gs_pack_sampler(1, 1, 1, 1, 1, 1, 1, 1, 0, -3.0f, 1000.0f, 0);
    // Level limits are stored in 64ths and clamped to 0 to 15, so 1000 becomes 15 * 64 = 960 and
    // -3 becomes 0.
    EXPECT_EQ((far >> 54) & 0x3FF, 960u);
    EXPECT_EQ((far >> 44) & 0x3FF, 0u);
    const uint64_t bias = gs_pack_sampler(1, 1, 1, 1, 1, 1, 1, 1, -0.5f, 0, 15, 0);
    // The bias is a signed 12-bit number of 128ths: -0.5 is -64, stored as 4096 - 64 = 0xFC0. The
    // reader must extend the sign to get -0.5 back.
    EXPECT_EQ((bias >> 32) & 0xFFF, 0xFC0u);
    EXPECT_FLOAT_EQ(gs_sampler_lod_bias(bias), -0.5f);
}

TEST(GsPackSampler, FieldsRoundTrip) {
    // The three address modes differ from one another, so swapped fields would show. The fractions
    // are exact in the stored steps and survive unrounded.
    const uint64_t w = gs_pack_sampler(0, 1, 1, 5, 8, 3, 4, 2, 1.25f, 0.5f, 7.75f, 9);
    EXPECT_EQ(w & 0xFF, 0x85u);
    EXPECT_EQ((w >> 8) & 7, 3u);
    EXPECT_EQ((w >> 11) & 7, 4u);
    EXPECT_EQ((w >> 14) & 7, 2u);
    EXPECT_EQ(((w >> 17) & 7) + 1, 5u);
    EXPECT_EQ(((w >> 20) & 15) + 1, 8u);
    EXPECT_EQ((w >> 24) & 0xFF, 9u);
    EXPECT_FLOAT_EQ(gs_sampler_lod_bias(w), 1.25f);
    EXPECT_FLOAT_EQ(gs_sampler_min_lod(w), 0.5f);
    EXPECT_FLOAT_EQ(gs_sampler_max_lod(w), 7.75f);
}

TEST(GsPackWords, BlendTargetAndDepthStencilLayouts) {
    EXPECT_EQ(gs_pack_blend_target(0, 2, 1, 1, 2, 1, 1, 15), kGsBlendTargetOff);
    // Oversized inputs are cut to their fields so they cannot spill into neighbours: 33 keeps five
    // bits and becomes 1, 9 keeps three bits and becomes 1, and 0x1F keeps four bits and becomes
    // 15.
    EXPECT_EQ(gs_pack_blend_target(3, 33, 0, 9, 0, 0, 0, 0x1F), 1u | 1u << 1 | 1u << 11 | 15u << 27);
    const uint64_t d = gs_pack_depth_stencil(1, 1, 4, 0, 0xFF, 0xFF, 1, 1, 1, 8, 1, 1, 1, 8, 0, 0);
    // The low byte 0x13 is enable, write and function 4 shifted left by two. The masks fill bits 8
    // to 23, and each face takes four 4-bit fields from bit 32 up, with its function highest,
    // hence 0x8111 twice.
    EXPECT_EQ(d, 0x8111811100FFFF13ull);
    EXPECT_EQ(gs_pack_depth_stencil(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 1), 0xAB000040ull);
}

class GsStatePack : public gs_test::Graphics {};

TEST_F(GsStatePack, BlendStateLeavesTargetsPastTheCountZero) {
    const uint32_t words[3] = {gs_pack_blend_target(1, 5, 6, 1, 5, 6, 1, 15), kGsBlendTargetOff, kGsBlendTargetOff};
    cgs_blend_state s{};
    ASSERT_EQ(gs_create_blend_state_multi(&s, words, 3, 1), 0);
    ASSERT_NE(s.state, nullptr);
    gpu::blend_desc d;
    s.state->get_desc(&d);
    EXPECT_TRUE(d.alpha_to_coverage_enable);
    EXPECT_TRUE(d.independent_blend_enable);
    EXPECT_TRUE(d.render_target[0].blend_enable);
    EXPECT_EQ(d.render_target[0].src_blend, 5u);
    EXPECT_EQ(d.render_target[0].dest_blend, 6u);
    // kGsBlendTargetOff turns off blending, not writing, so the mask stays 15. Targets past the
    // count have a write mask of 0.
    EXPECT_EQ(d.render_target[1].render_target_write_mask, 15);
    for (int i = 3; i < 8; ++i) {
        EXPECT_FALSE(d.render_target[i].blend_enable) << i;
        EXPECT_EQ(d.render_target[i].render_target_write_mask, 0) << i;
    }
    EXPECT_EQ(s.count, 3u);
    EXPECT_EQ(s.words[0], words[0]);
    gs_release_blend_state(&s);
    EXPECT_EQ(s.state, nullptr);
    EXPECT_EQ(s.count, 0u);
}

TEST_F(GsStatePack, DepthStencilAndSamplerStatesUnpackTheirWords) {
    cgs_depth_stencil_state ds{};
    const uint64_t dw = gs_pack_depth_stencil(1, 0, 4, 1, 0x0F, 0xF0, 1, 2, 3, 8, 4, 5, 6, 7, 0, 0);
    ASSERT_EQ(gs_create_depth_stencil_state(&ds, dw), 0);
    gpu::depth_stencil_desc d;
    ds.state->get_desc(&d);
    EXPECT_TRUE(d.depth_enable);
    EXPECT_EQ(d.depth_write_mask, 0u);
    EXPECT_EQ(d.depth_func, 4u);
    EXPECT_TRUE(d.stencil_enable);
    EXPECT_EQ(d.stencil_read_mask, 0x0F);
    EXPECT_EQ(d.stencil_write_mask, 0xF0);
    // Each face lists its depth-fail operation second and its function last, which makes these 2
    // from the front group and 7 from the back group.
    EXPECT_EQ(d.front_face.stencil_depth_fail_op, 2u);
    EXPECT_EQ(d.back_face.stencil_func, 7u);
    EXPECT_EQ(ds.word, dw);
    gs_release_depth_stencil_state(&ds);

    float red[4] = {1, 0, 0, 1};
    // The sampler word holds only a colour index, which is resolved when the state is created, so
    // colour 3 has to be set first.
    cgs_swap_chain::set_color(&vqd::g_gs_context->swap_chain, 3, red);
    cgs_sampler_state ss{};
    const uint64_t sw = gs_pack_sampler(64, 0, 0, 3, 4, 4, 4, 4, -0.5f, 1, 15, 3);
    ASSERT_EQ(gs_create_sampler_state(&ss, sw), 0);
    gpu::sampler_desc s;
    ss.state->get_desc(&s);
    EXPECT_EQ(s.filter, 0xD5u);
    EXPECT_EQ(s.comparison_func, 3u);
    EXPECT_EQ(s.max_anisotropy, 4u);
    EXPECT_FLOAT_EQ(s.mip_lod_bias, -0.5f);
    EXPECT_FLOAT_EQ(s.min_lod, 1.0f);
    EXPECT_FLOAT_EQ(s.max_lod, 15.0f);
    EXPECT_FLOAT_EQ(s.border_color[0], 1.0f);
    EXPECT_FLOAT_EQ(s.border_color[1], 0.0f);
    EXPECT_EQ(ss.word, sw);
    gs_release_sampler_state(&ss);
}

TEST_F(GsStatePack, BlendStateKeepsAtMostEightTargets) {
    uint32_t words[10];
    for (uint32_t i = 0; i < 10; ++i) words[i] = gs_pack_blend_target(1, 2, 1, 1, 2, 1, 1, i & 15);
    struct {
        cgs_blend_state s;
        // Sits directly behind the state to catch writes past its end. Words 8 and 9 are not zero,
        // so an overrun would leave a visible value here.
        uint32_t after[4];
    } guarded{};
    ASSERT_EQ(gs_create_blend_state_multi(&guarded.s, words, 10, 0), 0);
    EXPECT_EQ(guarded.s.count, kGsMaxBlendTargets);
    for (uint32_t i = 0; i < kGsMaxBlendTargets; ++i) EXPECT_EQ(guarded.s.words[i], words[i]) << i;
    for (uint32_t w : guarded.after) EXPECT_EQ(w, 0u);
    gpu::blend_desc d;
    guarded.s.state->get_desc(&d);
    EXPECT_EQ(d.render_target[7].render_target_write_mask, 7);
    gs_release_blend_state(&guarded.s);
}

TEST_F(GsStatePack, BorderIndicesPastTheColourTableGiveTransparentBlack) {
    const float white[4] = {1, 1, 1, 1};
    // With the whole table white, a zero border can come only from the out-of-range case. Index 15
    // is the last entry, 16 the first past it, and 255 the largest the 8-bit field holds.
    for (uint32_t i = 0; i < vqd::kGsColourCount; ++i) cgs_swap_chain::set_color(&vqd::g_gs_context->swap_chain, i, white);
    struct row {
        uint32_t index;
        float expected;
    };
    for (const row r : {row{15, 1.0f}, row{16, 0.0f}, row{255, 0.0f}}) {
        cgs_sampler_state ss{};
        ASSERT_EQ(gs_create_sampler_state(&ss, gs_pack_sampler(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 15, r.index)), 0);
        gpu::sampler_desc s;
        ss.state->get_desc(&s);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(s.border_color[c], r.expected) << r.index << " " << c;
        gs_release_sampler_state(&ss);
    }
}

TEST_F(GsStatePack, FailedCreationLeavesTheObjectUnchanged) {
    cgs_depth_stencil_state ds{};
    // Depth function 0 is not a comparison the device knows.
    EXPECT_LT(gs_create_depth_stencil_state(&ds, 0x3), 0);
    EXPECT_EQ(ds.state, nullptr);
    EXPECT_EQ(ds.word, 0u);
}

}  // namespace
