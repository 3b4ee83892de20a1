// Post-processing: working-set sizes, the conditions under which each step runs, the CMAA2 dispatch
// chain, the ASSAO constant block and the sharpening set-up, on the started render backend.
#include "engine/gs/post_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "platform/gpu/control.h"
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

// The compute stage's unordered-access views (slot and resource) at each dispatch.
using DispatchViews = std::vector<std::pair<uint32_t, const plat::gpu::resource*>>;
std::vector<DispatchViews> g_dispatch_views;

void note_dispatch_views(plat::gpu::context& c) {
    DispatchViews d;
    plat::gpu::unordered_access_view* uav[plat::gpu::kUavSlots] = {};
    c.cs_get_unordered_access_views(0, plat::gpu::kUavSlots, uav);
    for (uint32_t i = 0; i < plat::gpu::kUavSlots; ++i) {
        if (uav[i] == nullptr) continue;
        d.emplace_back(i, uav[i]->get_resource());
        uav[i]->release();
    }
    g_dispatch_views.push_back(std::move(d));
}

const plat::gpu::resource* texture_resource(uint32_t handle) {
    const vqd::cgs_gpu_texture* g = handle != 0 ? vqd::cgs_texture_get_gpu(handle) : nullptr;
    return g != nullptr ? g->resource : nullptr;
}

const plat::gpu::resource* buffer_resource(void* b) {
    return b != nullptr ? static_cast<vqd::cgs_rw_buffer*>(b)->inner.buffer : nullptr;
}

// The blend key each draw was made with.
std::vector<uint64_t> g_draw_blends;
void note_draw_blend(plat::gpu::context&) { g_draw_blends.push_back(vqd::g_gs_context->device_context->applied_blend); }

// The first texel of a texture, read back through a staging copy.
std::vector<uint8_t> first_texel(plat::gpu::context* ctx, uint32_t handle) {
    auto* t = static_cast<plat::gpu::texture2d*>(const_cast<plat::gpu::resource*>(texture_resource(handle)));
    std::vector<uint8_t> out(4, 0xEE);
    if (t == nullptr) return out;
    plat::gpu::texture2d_desc d;
    t->get_desc(&d);
    d.usage = plat::gpu::usage::staging;
    d.bind_flags = 0;
    d.cpu_access_flags = plat::gpu::cpu_access::read;
    d.misc_flags = 0;
    plat::gpu::texture2d* staging = nullptr;
    if (plat::gpu::failed(vqd::g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &staging))) return out;
    ctx->copy_resource(staging, t);
    plat::gpu::mapped_subresource m;
    if (plat::gpu::succeeded(ctx->map(staging, 0, plat::gpu::map_type::read, 0, &m))) {
        std::memcpy(out.data(), m.data, 4);
        ctx->unmap(staging, 0);
    }
    staging->release();
    return out;
}

// Each CMAA2 pass writes through the views it names: the edge detection into the edges, the shape
// candidates, the list heads and the control buffer; the first argument pass adds the blend locations;
// the candidates pass the blend items; the second argument pass binds the control buffer again; the
// colour apply adds the result. The frame goes into the result and back without the device refusing
// either copy.
TEST_F(PostProcess, CmaaPassesWriteThroughTheirOwnViews) {
    vqd::gs_postfx_settings s;
    s.anti_aliasing_type = 2;
    Prepare(640, 360, s);
    ASSERT_EQ(vqd::g_postfx.cmaa_ready, 1u);
    const auto& t = vqd::g_postfx.cmaa_textures;
    const auto& b = vqd::g_postfx.cmaa_buffers;
    for (uint32_t h : t) ASSERT_NE(texture_resource(h), nullptr);
    const DispatchViews detect{{1, texture_resource(t[0])}, {2, buffer_resource(b[0])}, {5, texture_resource(t[1])},
                               {6, buffer_resource(b[3])}};
    DispatchViews args1 = detect;
    args1.insert(args1.begin() + 2, {3, buffer_resource(b[2])});
    DispatchViews candidates = args1;
    candidates.insert(candidates.begin() + 3, {4, buffer_resource(b[1])});
    DispatchViews apply = candidates;
    apply.insert(apply.begin(), {0, texture_resource(t[2])});
    const std::vector<DispatchViews> expected{detect, args1, candidates, candidates, apply};

    // The frame is one of the game's blue-first render-table targets.
    const int32_t frameTexture = vqd::gs_create_render_texture(640, 360, nullptr, vqd::kPostFormatBgra8, 1, "frame");
    ASSERT_GE(frameTexture, 0);
    vqd::cpacket_cmd_aa_execute p{};
    p.source = p.target = uint32_t(frameTexture) + 1;
    const vqd::cgs_target_binding frame{p.source, 0};
    dc_->set_render_targets(&frame, 1, nullptr, 0);
    dc_->clear(1, 0xFF0000FFu, 0);  // opaque red
    dc_->unbind_render_targets();
    plat::gpu::control().clear_errors();
    g_dispatch_views.clear();
    plat::gpu::control().set_dispatch_observer(note_dispatch_views);
    vqd::gs_execute_aa(dc_, &p);
    plat::gpu::control().set_dispatch_observer(nullptr);
    ASSERT_EQ(g_dispatch_views.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(g_dispatch_views[i], expected[i]) << "dispatch " << i;
    EXPECT_FALSE(plat::gpu::control().has_error("copy"));
    // Opaque red in the blue-first layout.
    EXPECT_EQ(first_texel(dc_->immediate, t[2]), (std::vector<uint8_t>{0, 0, 0xFF, 0xFF}));
    vqd::gs_release_texture(frameTexture);
}

// The sharpening pass writes its result through view 0 and copies it into the frame without the
// device refusing the copy: in the sharpen-only mode back into the source, in the upscale mode into the
// target, a frame of the render size.
TEST_F(PostProcess, SharpeningWritesItsResultThroughItsView) {
    struct Case { int32_t cas_type, scale; };
    for (const Case& k : {Case{0, 100}, Case{1, 75}}) {
        vqd::gs_postfx_settings s;
        s.cas_type = k.cas_type;
        s.render_scale = s.temp_render_scale = k.scale;
        Prepare(640, 480, s);
        ASSERT_EQ(vqd::g_postfx.cas_ready, 1u) << k.cas_type;
        const uint32_t w = 640 * uint32_t(k.scale) / 100, h = 480 * uint32_t(k.scale) / 100;
        const int32_t frame = vqd::gs_create_render_texture(w, h, nullptr, vqd::kPostFormatResult, 1, "frame");
        ASSERT_GE(frame, 0);
        vqd::cpacket_cmd_fidelity_fx_execute p{};
        p.source = p.target = p.alt_target = uint32_t(frame) + 1;
        plat::gpu::control().clear_errors();
        g_dispatch_views.clear();
        plat::gpu::control().set_dispatch_observer(note_dispatch_views);
        vqd::gs_execute_fidelity_fx(dc_, &p);
        plat::gpu::control().set_dispatch_observer(nullptr);
        EXPECT_EQ(g_dispatch_views, (std::vector<DispatchViews>{{{0, texture_resource(vqd::g_postfx.cas_result)}}}))
            << k.cas_type;
        EXPECT_FALSE(plat::gpu::control().has_error("copy")) << k.cas_type;
        vqd::gs_release_texture(frame);
    }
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
    // Without its "<fxaa>" target FXAA draws nothing (and never draws into the display target).
    const uint32_t target = vqd::g_postfx.fxaa_target;
    vqd::g_postfx.fxaa_target = 0;
    vqd::gs_execute_aa(dc_, &p);
    EXPECT_EQ(Calls("draw_indexed") + Calls("draw"), 0u);
    vqd::g_postfx.fxaa_target = target;
    vqd::gs_execute_aa(dc_, &p);
    EXPECT_EQ(Dispatches().size(), 0u);
    EXPECT_GE(Calls("draw_indexed") + Calls("draw"), 1u);
}

// FXAA draws into "<fxaa>", copies that back into the source and leaves the packet's target bound for
// what follows.
TEST_F(PostProcess, FxaaCopiesItsResultIntoTheSourceAndBindsTheTarget) {
    vqd::gs_postfx_settings fxaa;
    fxaa.anti_aliasing_type = 1;
    Prepare(640, 360, fxaa);
    const int32_t source = vqd::gs_create_render_texture(640, 360, nullptr, vqd::kPostFormatBgra8, 1, "frame");
    const int32_t target = vqd::gs_create_render_texture(640, 360, nullptr, vqd::kPostFormatBgra8, 1, "after");
    ASSERT_GE(source, 0);
    ASSERT_GE(target, 0);
    vqd::cpacket_cmd_aa_execute p{};
    p.source = uint32_t(source) + 1;
    p.target = uint32_t(target) + 1;
    const auto clear = [&](uint32_t handle, uint32_t colour) {
        const vqd::cgs_target_binding b{handle, 0};
        dc_->set_render_targets(&b, 1, nullptr, 0);
        dc_->clear(1, colour, 0);
        dc_->unbind_render_targets();
    };
    clear(p.source, 0xFF0000FFu);                    // opaque red
    clear(vqd::g_postfx.fxaa_target, 0xFF00FF00u);  // opaque green
    const std::vector<uint8_t> red = first_texel(dc_->immediate, p.source);
    plat::gpu::control().clear_errors();
    vqd::gs_execute_aa(dc_, &p);
    EXPECT_FALSE(plat::gpu::control().has_error("copy"));
    const std::vector<uint8_t> result = first_texel(dc_->immediate, vqd::g_postfx.fxaa_target);
    EXPECT_NE(result, red);
    EXPECT_EQ(first_texel(dc_->immediate, p.source), result);
    ASSERT_EQ(dc_->color_count, 1);
    EXPECT_EQ(dc_->color_target[0].handle, p.target);
    vqd::gs_release_texture(source);
    vqd::gs_release_texture(target);
}

// The apply draw blends the occlusion into the target with its own fixed blend, and the blend key the
// caller had comes back afterwards.
TEST_F(PostProcess, AmbientOcclusionAppliesWithItsBlendAndGivesTheKeyBack) {
    Prepare(640, 360, vqd::gs_postfx_settings{});
    ASSERT_EQ(vqd::g_postfx.assao_ready, 1u);
    vqd::cpacket_cmd_assao_execute p{};
    p.target = vqd::g_render.display_texture;
    p.depth = vqd::g_postfx.fxaa_target;
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 0, -1, 0, 0, 0.1f, 0};
    std::memcpy(p.projection, projection, sizeof projection);
    const uint64_t before = dc_->blend_key;
    g_draw_blends.clear();
    plat::gpu::control().set_draw_observer(note_draw_blend);
    vqd::gs_execute_assao(dc_, &p);
    plat::gpu::control().set_draw_observer(nullptr);
    ASSERT_FALSE(g_draw_blends.empty());
    const uint64_t apply = g_draw_blends.back();
    EXPECT_EQ(apply & 0xF, 14u) << std::hex << apply;
    EXPECT_EQ((apply >> 8) & 0xFFFFFFFFFFFFull, 0x050103010101ull) << std::hex << apply;
    // No pass before it draws with that blend.
    for (size_t i = 0; i + 1 < g_draw_blends.size(); ++i) EXPECT_NE(g_draw_blends[i], apply) << "draw " << i;
    EXPECT_EQ(dc_->blend_key, before);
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

// What one draw wrote into: each render target (its resource and the mip and slice of its view) and
// each unordered-access view of the output stage with its slot.
struct Output {
    const plat::gpu::resource* resource;
    uint32_t mip, slice;
    bool operator==(const Output&) const = default;
};
struct DrawOutputs {
    std::vector<Output> targets;
    std::vector<std::pair<uint32_t, const plat::gpu::resource*>> uavs;
    bool operator==(const DrawOutputs&) const = default;
};
std::vector<DrawOutputs> g_draw_outputs;

void note_draw_outputs(plat::gpu::context& c) {
    DrawOutputs d;
    plat::gpu::render_target_view* rtv[plat::gpu::kRenderTargetSlots] = {};
    c.om_get_render_targets(plat::gpu::kRenderTargetSlots, rtv, nullptr);
    for (plat::gpu::render_target_view* v : rtv) {
        if (v == nullptr) continue;
        d.targets.push_back({v->get_resource(), v->range().first_mip, v->range().first_slice});
        v->release();
    }
    plat::gpu::unordered_access_view* uav[plat::gpu::kUavSlots] = {};
    c.om_get_unordered_access_views(0, plat::gpu::kUavSlots, uav);
    for (uint32_t i = 0; i < plat::gpu::kUavSlots; ++i) {
        if (uav[i] == nullptr) continue;
        d.uavs.emplace_back(i, uav[i]->get_resource());
        uav[i]->release();
    }
    g_draw_outputs.push_back(std::move(d));
}

// Every ASSAO pass draws into its own targets: the prepare pass writes the four half depths and, through
// the view after them, the normals the generate passes read; the depth mips write one level each; each
// generate pass and its blur chain alternate between the ping-pong textures and end in the pass's slice
// of the results; the apply pass writes the packet's target.
TEST_F(PostProcess, AmbientOcclusionPassesDrawIntoTheirOwnTargets) {
    Prepare(640, 360, vqd::gs_postfx_settings{});
    ASSERT_EQ(vqd::g_postfx.assao_ready, 1u);
    auto resource = [](uint32_t handle) -> const plat::gpu::resource* {
        const vqd::cgs_gpu_texture* g = vqd::cgs_texture_get_gpu(handle);
        return g != nullptr ? g->resource : nullptr;
    };
    const plat::gpu::resource* normals = resource(vqd::g_postfx.assao_normals);
    ASSERT_NE(normals, nullptr);
    auto half_depths = [&](uint32_t mip) {
        std::vector<Output> out;
        for (uint32_t h : vqd::g_postfx.assao_half_depths) out.push_back({resource(h), mip, 0});
        return out;
    };
    auto one = [&](uint32_t handle, uint32_t slice = 0) { return DrawOutputs{{{resource(handle), 0, slice}}, {}}; };
    const uint32_t a = vqd::g_postfx.assao_ping_pong[0], b = vqd::g_postfx.assao_ping_pong[1];

    std::vector<DrawOutputs> expected{{half_depths(0), {{4u, normals}}}};
    for (uint32_t mip = 1; mip <= 3; ++mip) expected.push_back({half_depths(mip), {}});
    for (uint32_t pass = 0; pass < 4; ++pass)
        for (const DrawOutputs& d : {one(a), one(b), one(a), one(b), one(a), one(b), one(vqd::g_postfx.assao_results, pass)})
            expected.push_back(d);
    expected.push_back(one(vqd::g_render.display_texture));

    vqd::cpacket_cmd_assao_execute p{};
    p.target = vqd::g_render.display_texture;
    p.depth = vqd::g_postfx.fxaa_target;
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 0, -1, 0, 0, 0.1f, 0};
    std::memcpy(p.projection, projection, sizeof projection);
    g_draw_outputs.clear();
    plat::gpu::control().set_draw_observer(note_draw_outputs);
    vqd::gs_execute_assao(dc_, &p);
    plat::gpu::control().set_draw_observer(nullptr);
    ASSERT_EQ(g_draw_outputs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_draw_outputs[i].targets, expected[i].targets) << "draw " << i;
        EXPECT_EQ(g_draw_outputs[i].uavs, expected[i].uavs) << "draw " << i;
    }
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

// Every working texture carries the name debugging tools show it under.
TEST_F(PostProcess, WorkingTexturesCarryTheirNames) {
    vqd::gs_postfx_settings s;
    s.cas_type = 1;
    Prepare(640, 480, s);
    ASSERT_EQ(vqd::g_postfx.cmaa_ready, 1u);
    ASSERT_EQ(vqd::g_postfx.assao_ready, 1u);
    ASSERT_EQ(vqd::g_postfx.cas_ready, 1u);
    auto name_of = [](uint32_t handle) {
        char out[48] = {};
        vqd::gs_debug_name(vqd::cgs_texture_get_gpu(handle)->resource, out, sizeof out);
        return std::string(out);
    };
    EXPECT_EQ(name_of(vqd::g_render.display_texture), "<display>");
    EXPECT_EQ(name_of(vqd::g_postfx.fxaa_target), "<fxaa>");
    EXPECT_EQ(name_of(vqd::g_postfx.cmaa_textures[0]), "<wokingEdges>");
    EXPECT_EQ(name_of(vqd::g_postfx.cmaa_textures[1]), "<workingDeferredBlendItListHeads>");
    EXPECT_EQ(name_of(vqd::g_postfx.cmaa_textures[2]), "<cmaa_result>");
    EXPECT_EQ(name_of(vqd::g_postfx.assao_normals), "assao_normals");
    EXPECT_EQ(name_of(vqd::g_postfx.assao_half_depths[3]), "assao_halfDepthsMipViews3");
    EXPECT_EQ(name_of(vqd::g_postfx.cas_result), "<csa_result>");
}

// The game's published availability follows each set: made -> 1, a set that cannot be made -> 0 while
// the other keeps its own, and the release at shutdown clears both.
TEST_F(PostProcess, AvailabilityFlagsFollowTheSetsAsTheyAreMadeAndReleased) {
    struct Case {
        const char* label;
        uint32_t unsupported;  // a working format the device refuses (0: none)
        uint8_t sharpening, occlusion;
    };
    const Case cases[] = {
        {"all made", 0, 1, 1},
        {"no sharpening result format", vqd::kPostFormatResult, 0, 1},
        {"no occlusion ping-pong format", vqd::kPostFormatAoPingPong, 1, 0},
    };
    for (const Case& c : cases) {
        Brix::cas_available = uint8_t(1 - c.sharpening);  // stale values the creation must overwrite
        Brix::AmbientOcclusionAvailable = uint8_t(1 - c.occlusion);
        const auto format = plat::gpu::format(vqd::gs_format_dxgi(c.unsupported));
        if (c.unsupported != 0) plat::gpu::control().set_format_unsupported(format);
        Prepare(640, 480, vqd::gs_postfx_settings{});
        if (c.unsupported != 0) plat::gpu::control().set_format_unsupported(format, false);
        EXPECT_EQ(vqd::g_postfx.cas_ready, c.sharpening) << c.label;
        EXPECT_EQ(vqd::g_postfx.assao_ready, c.occlusion) << c.label;
        EXPECT_EQ(Brix::cas_available, c.sharpening) << c.label;
        EXPECT_EQ(Brix::AmbientOcclusionAvailable, c.occlusion) << c.label;
    }
    Prepare(640, 480, vqd::gs_postfx_settings{});
    vqd::gs_release_postfx_targets();
    EXPECT_EQ(Brix::cas_available, 0);
    EXPECT_EQ(Brix::AmbientOcclusionAvailable, 0);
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
