// Post-processing: working-set sizes, the conditions under which each step runs, the CMAA2 dispatch
// chain, the ASSAO constant block and the sharpening set-up, on the started render backend.
#include "engine/gs/post_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/texture.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

using Dispatch = std::tuple<uint32_t, uint32_t, uint32_t>;

class PostProcess : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        dc_ = vqd::g_gs_context->device_context;
        ASSERT_NE(dc_, nullptr);
        dc_->immediate->enable_call_log(true);
    }
    void TearDown() override {
        dc_->immediate->enable_call_log(false);
        vqd::gs_postfx_set_settings(vqd::gs_postfx_settings{});
        RenderBackend::TearDown();
    }
    void Prepare(uint32_t w, uint32_t h, const vqd::gs_postfx_settings& s) {
        vqd::g_render.post_size[0] = w, vqd::g_render.post_size[1] = h;
        vqd::gs_postfx_set_settings(s);
        vqd::gs_create_postfx_targets();
        dc_->immediate->clear_call_log();
    }
    std::vector<Dispatch> Dispatches(const char* name = "dispatch") const {
        std::vector<Dispatch> out;
        for (size_t i = 0; i < dc_->immediate->call_log_size(); ++i)
            if (std::strcmp(dc_->immediate->call_log_entry(i), name) == 0)
                out.emplace_back(dc_->immediate->call_log_arg(i, 0), dc_->immediate->call_log_arg(i, 1),
                                 dc_->immediate->call_log_arg(i, 2));
        return out;
    }
    size_t Calls(const char* name) const {
        size_t n = 0;
        for (size_t i = 0; i < dc_->immediate->call_log_size(); ++i) n += std::strcmp(dc_->immediate->call_log_entry(i), name) == 0;
        return n;
    }
    static uint32_t Width(uint32_t handle) {
        const vqd::cgs_texture* t = handle != 0 ? vqd::cgs_texture_get(handle) : nullptr;
        return t != nullptr ? t->width() : 0;
    }
    vqd::cgs_device_context* dc_ = nullptr;
};

TEST(PostSizes, FollowTheBaseSizeAndScale) {
    const vqd::gs_postfx_sizes a = vqd::gs_postfx_compute_sizes(1920, 1080, 1.0f, 0);
    EXPECT_EQ(a.edges_width, 960u);
    EXPECT_EQ(a.edges_height, 1080u);
    EXPECT_EQ(a.heads_width, 960u);
    EXPECT_EQ(a.heads_height, 540u);
    EXPECT_EQ(a.pixels, 2073600u);
    EXPECT_EQ(a.shape_candidates, 518400u);
    EXPECT_EQ(a.blend_items, 2073600u);
    EXPECT_EQ(a.blend_locations, 345600u);
    EXPECT_EQ(a.half_width, 960u);
    EXPECT_EQ(a.half_height, 540u);
    const vqd::gs_postfx_sizes b = vqd::gs_postfx_compute_sizes(1001, 601, 0.75f, 1);
    EXPECT_EQ(b.scaled_width, 750u);  // 750.75 truncated
    EXPECT_EQ(b.scaled_height, 450u);
    EXPECT_EQ(b.heads_width, 375u);
    EXPECT_EQ(b.half_width, 375u);
    EXPECT_EQ(b.half_height, 225u);
    EXPECT_EQ(b.cas_width, 750u);  // the sharpening result is the render size
    EXPECT_EQ(b.cas_height, 450u);
}

TEST(PostCmaa, EdgeDispatchCoversTheFrame) {
    uint32_t g[3];
    vqd::gs_cmaa_edge_groups(1920, 1080, g);
    EXPECT_EQ(Dispatch(g[0], g[1], g[2]), Dispatch(69, 39, 1));
    vqd::gs_cmaa_edge_groups(28, 29, g);
    EXPECT_EQ(Dispatch(g[0], g[1], g[2]), Dispatch(1, 2, 1));
}

TEST_F(PostProcess, CmaaRunsItsDispatchChainAt1080p) {
    vqd::gs_postfx_settings s;
    s.anti_aliasing_type = 2;
    Prepare(1920, 1080, s);
    ASSERT_EQ(vqd::g_postfx.cmaa_ready, 1u);
    vqd::cpacket_cmd_aa_execute p{};
    p.source = vqd::g_render.display_texture;
    p.target = vqd::g_render.display_texture;
    EXPECT_EQ(vqd::gs_execute_aa(dc_, &p), 0);
    EXPECT_EQ(Dispatches(), (std::vector<Dispatch>{{69, 39, 1}, {2, 1, 1}, {1, 2, 1}}));
    EXPECT_EQ(Calls("dispatch_indirect"), 2u);
    EXPECT_EQ(Calls("draw"), 0u);
}

TEST_F(PostProcess, AntiAliasingConditions) {
    vqd::gs_postfx_settings off;
    off.anti_aliasing_type = 0;
    Prepare(640, 360, off);
    EXPECT_EQ(vqd::g_postfx.aa_disabled, 1u);
    vqd::cpacket_cmd_aa_execute p{};
    p.source = p.target = vqd::g_render.display_texture;
    vqd::gs_execute_aa(dc_, &p);
    EXPECT_EQ(dc_->immediate->call_log_size(), 0u);

    // CMAA2 asked for but its set is not ready: FXAA does not stand in.
    vqd::gs_postfx_settings cmaa;
    cmaa.anti_aliasing_type = 2;
    Prepare(640, 360, cmaa);
    vqd::gs_release_cmaa_resources();
    vqd::gs_execute_aa(dc_, &p);
    EXPECT_EQ(Dispatches().size(), 0u);
    EXPECT_EQ(Calls("draw_indexed") + Calls("draw"), 0u);

    vqd::gs_postfx_settings fxaa;
    fxaa.anti_aliasing_type = 1;
    Prepare(640, 360, fxaa);
    vqd::gs_execute_aa(dc_, &p);
    EXPECT_EQ(Dispatches().size(), 0u);
    EXPECT_GE(Calls("draw_indexed") + Calls("draw"), 1u);
}

TEST_F(PostProcess, AmbientOcclusionSkipsWithoutDepthAndDrawsItsPasses) {
    Prepare(640, 360, vqd::gs_postfx_settings{});
    ASSERT_EQ(vqd::g_postfx.assao_ready, 1u);
    vqd::cpacket_cmd_assao_execute p{};
    p.target = vqd::g_render.display_texture;
    vqd::gs_execute_assao(dc_, &p);
    EXPECT_EQ(dc_->immediate->call_log_size(), 0u);
    p.depth = vqd::g_postfx.fxaa_target;
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 0, -1, 0, 0, 0.1f, 0};
    std::memcpy(p.projection, projection, sizeof projection);
    vqd::gs_execute_assao(dc_, &p);
    // prepare depths, three depth mips, four passes of generate and six blurs, apply
    EXPECT_EQ(Calls("draw") + Calls("draw_indexed"), 1u + 3u + 4u * 7u + 1u);
}

// Each ASSAO pass samples with its own override entries; every target bind resets the sampler keys, so
// what the passes asked for shows in the device samplers the state cache was asked to make.
TEST_F(PostProcess, AmbientOcclusionPassesSampleWithTheirOwnOverrides) {
    Prepare(640, 360, vqd::gs_postfx_settings{});
    ASSERT_EQ(vqd::g_postfx.assao_ready, 1u);
    auto made = [](uint64_t word) {
        const vqd::gs_key_array& a = vqd::g_gs_context->state_array;
        for (uint32_t i = 0; i < a.count; ++i)
            if (a.storage[i].key == word) return true;
        return false;
    };
    // Sampler words: LOD 0-15 above, comparison "never", then address W, V, U and the filter bits.
    constexpr uint64_t kPointClamp = 0xF00000000002DB00ull;   // prepare depths (slot 0), generate (slot 3)
    constexpr uint64_t kPointMirror = 0xF000000000029200ull;  // generate (slot 2)
    constexpr uint64_t kLinearClamp = 0xF00000000002DB07ull;  // apply (slot 1)
    for (uint64_t w : {kPointClamp, kPointMirror, kLinearClamp}) ASSERT_FALSE(made(w)) << std::hex << w;
    vqd::cpacket_cmd_assao_execute p{};
    p.target = vqd::g_render.display_texture;
    p.depth = vqd::g_postfx.fxaa_target;
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 0, -1, 0, 0, 0.1f, 0};
    std::memcpy(p.projection, projection, sizeof projection);
    vqd::gs_execute_assao(dc_, &p);
    for (uint64_t w : {kPointClamp, kPointMirror, kLinearClamp}) EXPECT_TRUE(made(w)) << std::hex << w;
    // The packets' own list is back for the draws that follow.
    EXPECT_EQ(dc_->override_list[vqd::kSamplerPixel].hash, vqd::g_render.sampler_overrides[0].hash);
}

// Each depth mip is drawn from the level above it: the half-depth textures are read through views of
// that level alone, so no draw reads the level it writes and the device refuses none of the passes.
TEST_F(PostProcess, AmbientOcclusionDepthMipsReadTheLevelAbove) {
    Prepare(640, 360, vqd::gs_postfx_settings{});
    ASSERT_EQ(vqd::g_postfx.assao_ready, 1u);
    vqd::cpacket_cmd_assao_execute p{};
    p.target = vqd::g_render.display_texture;
    p.depth = vqd::g_postfx.fxaa_target;
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 0, -1, 0, 0, 0.1f, 0};
    std::memcpy(p.projection, projection, sizeof projection);
    dc_->immediate->reset_counters();
    vqd::gs_execute_assao(dc_, &p);
    EXPECT_EQ(dc_->immediate->counters().draws, 1u + 3u + 4u * 7u + 1u);
    EXPECT_EQ(dc_->immediate->counters().rejected_draws, 0u);
}

TEST(PostAssao, ConstantsOfTheFixedSettings) {
    vqd::gs_assao_constants c;
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 0.5f, -1, 0, 0, 0.1f, 0};
    vqd::gs_assao_update_constants(&c, vqd::gs_assao_settings{}, 1920, 1080, projection, 0);
    EXPECT_EQ(sizeof c, 240u);
    EXPECT_FLOAT_EQ(c.depth_unpack[0], -0.1f);
    EXPECT_FLOAT_EQ(c.depth_unpack[1], -0.5f);  // sign follows the multiplier
    EXPECT_FLOAT_EQ(c.camera_tan_half_fov[0], 1.0f / 1.5f);
    EXPECT_FLOAT_EQ(c.camera_tan_half_fov[1], 0.5f);
    EXPECT_FLOAT_EQ(c.effect_shadow_strength, 0.6f * 4.3f);
    EXPECT_FLOAT_EQ(c.depth_precision_offset_mod, 0.9992f);
    EXPECT_FLOAT_EQ(c.load_counter_avg_divider, 9.0f / (480.0f * 270.0f * 255.0f));
    EXPECT_FLOAT_EQ(c.detail_ao_strength, 2.5f);
    const float angles[5] = {0.0f, 3.14159265f / 10, 2 * 3.14159265f / 5, 3 * 3.14159265f / 10, 3.14159265f / 5};
    const float scales[5] = {0.867f, 0.881f, 0.923f, 0.909f, 0.895f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(c.pattern_rot_scale[i][0], scales[i] * std::cos(angles[i]), 1e-5) << i;
        EXPECT_NEAR(c.pattern_rot_scale[i][1], -scales[i] * std::sin(angles[i]), 1e-5) << i;
    }
}

TEST_F(PostProcess, SharpeningUsesTheRenderSizeThroughout) {
    vqd::gs_postfx_settings s;
    s.cas_type = 1;
    s.render_scale = 75;
    s.temp_render_scale = 75;
    s.cas_sharpness = 1.0f;
    Prepare(640, 480, s);
    ASSERT_EQ(vqd::g_postfx.cas_ready, 1u);
    EXPECT_EQ(Width(vqd::g_postfx.cas_result), 480u);
    float in_x;
    std::memcpy(&in_x, &vqd::g_postfx.cas_const0[0], 4);
    EXPECT_FLOAT_EQ(in_x, 1.0f);  // input and output are both 480 x 360
    float sharp;
    std::memcpy(&sharp, &vqd::g_postfx.cas_const1[0], 4);
    EXPECT_FLOAT_EQ(sharp, -0.2f);
    EXPECT_EQ(vqd::g_postfx.cas_const1[1] & 0xFFFF, vqd::gs_float_to_half(-0.2f));
    vqd::cpacket_cmd_fidelity_fx_execute p{};
    p.source = vqd::g_render.display_texture;
    p.target = vqd::g_postfx.fxaa_target;
    vqd::gs_execute_fidelity_fx(dc_, &p);
    EXPECT_EQ(Dispatches(), (std::vector<Dispatch>{{30, 23, 1}}));
    EXPECT_EQ(vqd::gs_cas_setup(1.0f, 1), 2);  // upscale mode below 100 %
    EXPECT_EQ(vqd::gs_cas_setup(1.0f, 0), 0);
    EXPECT_TRUE(vqd::gs_cas_supports_scaling(960, 540, 1920, 1080));
    EXPECT_FALSE(vqd::gs_cas_supports_scaling(960, 540, 1921, 1081));
}

TEST(PostHalf, ConvertsTheUsualValues) {
    EXPECT_EQ(vqd::gs_float_to_half(0.0f), 0x0000);
    EXPECT_EQ(vqd::gs_float_to_half(1.0f), 0x3C00);
    EXPECT_EQ(vqd::gs_float_to_half(-2.0f), 0xC000);
    EXPECT_EQ(vqd::gs_float_to_half(65504.0f), 0x7BFF);
    EXPECT_EQ(vqd::gs_float_to_half(1e10f), 0x7C00);
    EXPECT_EQ(vqd::gs_float_to_half(-0.125f), 0xB000);
}

TEST_F(PostProcess, RecordersWritePackets) {
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_anti_alias(0, 5, 6);
    vqd::gs_ambient_occlusion(0, 7, 8, projection);
    vqd::gs_sharpen(0, 1, 2, 3, 1);
    EXPECT_EQ(vqd::gs_packet_class_of(vqd::kPacketAaExecute)->size, 32u);
    EXPECT_EQ(vqd::gs_packet_class_of(vqd::kPacketAssaoExecute)->size, 96u);
    EXPECT_EQ(vqd::gs_packet_class_of(vqd::kPacketFidelityFxExecute)->size, 40u);
}

}  // namespace
