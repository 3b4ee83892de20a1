// Render targets on both sides: binds recorded from a render context and executed on its state cache,
// clears fitted to what is bound, the state cache's resets, and texture handles with their sampler words
// and level uploads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/device_create.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_surface.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_bind.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/system/small_container.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu_internal.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

namespace target_state_test {

// The kinds of the packets recorded from `from` up to the context's cursor.
std::vector<uint32_t> kinds_since(const vqd::render_context* c, const uint8_t* from) {
    std::vector<uint32_t> out;
    while (from < c->cursor) {
        const auto* p = reinterpret_cast<const vqd::cpacket*>(from);
        out.push_back(static_cast<uint32_t>(p->class_word));
        if (p->next_offset == 0) break;
        from += p->next_offset;
    }
    return out;
}

// One triangle recorded in the given depth mode (0 tests and writes depth, 1 only tests).
void draw_triangle(uint32_t depth_mode) {
    static const float kTriangle[3][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    vqd::gs_set_depth_mode(depth_mode);
    vqd::gs_draw_triangles_up(kTriangle, 3, sizeof kTriangle[0]);
}

}  // namespace target_state_test

class TargetState : public render_test::RenderBackend {
protected:
    void SetUp() override {
        render_test::RenderBackend::SetUp();
        vqd::gs_set_render_thread_enabled(0);
        c_ = vqd::gs_current_render_context();
        dc_ = vqd::g_gs_context->device_context;
        ASSERT_NE(c_, nullptr);
        ASSERT_NE(dc_, nullptr);
        ctx_ = dc_->immediate;
    }
    void TearDown() override {
        ctx_->enable_call_log(false);
        render_test::RenderBackend::TearDown();
    }
    size_t calls(const char* name) const {
        size_t n = 0;
        for (size_t i = 0; i < ctx_->call_log_size(); ++i) n += std::string(ctx_->call_log_entry(i)) == name;
        return n;
    }

    // The first four bytes of a texture resource, read back through a staging copy.
    std::vector<uint8_t> first_bytes(plat::gpu::resource* r) {
        auto* t = static_cast<plat::gpu::texture2d*>(r);
        plat::gpu::texture2d_desc d;
        t->get_desc(&d);
        d.usage = plat::gpu::usage::staging;
        d.bind_flags = 0;
        d.cpu_access_flags = plat::gpu::cpu_access::read;
        d.misc_flags = 0;
        plat::gpu::texture2d* staging = nullptr;
        std::vector<uint8_t> out(4, 0xEE);
        if (plat::gpu::failed(vqd::g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &staging))) return out;
        ctx_->copy_resource(staging, t);
        plat::gpu::mapped_subresource m;
        if (plat::gpu::succeeded(ctx_->map(staging, 0, plat::gpu::map_type::read, 0, &m))) {
            std::memcpy(out.data(), m.data, 4);
            ctx_->unmap(staging, 0);
        }
        staging->release();
        return out;
    }

    vqd::render_context* c_ = nullptr;
    vqd::cgs_device_context* dc_ = nullptr;
    plat::gpu::context* ctx_ = nullptr;
};

TEST_F(TargetState, BindingRecordsOnceAndAnUnattachedIdRecordsNothing) {
    vqd::gs_depth_surface* surface = vqd::gs_create_depth_surface(64, 32, 0, 0, nullptr);
    ASSERT_NE(surface, nullptr);
    const int32_t id = vqd::gs_create_render_texture(64, 32, surface, 0, 1, "target");
    ASSERT_GE(id, 0);
    const uint8_t* from = c_->cursor;
    vqd::gs_bind_render_target(id, 0);
    const std::vector<uint32_t> first = target_state_test::kinds_since(c_, from);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], uint32_t{vqd::kPacketRtBindTex});
    EXPECT_EQ(c_->bound_target_key, uint64_t(uint32_t(id)) << 32);
    EXPECT_EQ(c_->bound_depth_surface, surface);
    EXPECT_EQ(c_->transform.target_size.v[0], 64.0f);
    // The same target again: only the tail (viewport and scissor).
    from = c_->cursor;
    vqd::gs_bind_render_target(id, 0);
    for (const uint32_t k : target_state_test::kinds_since(c_, from)) {
        EXPECT_NE(k, uint32_t{vqd::kPacketRtBindTex});
        EXPECT_NE(k, uint32_t{vqd::kPacketRtBind});
    }
    // A plain texture was never attached: no bind, the size and surface stay.
    const int32_t plain = vqd::gs_create_texture_2d(16, 16, 0x8110ED57, 1, nullptr, 0, 0, "plain");
    ASSERT_GE(plain, 0);
    from = c_->cursor;
    vqd::gs_bind_render_target(plain, 0);
    for (const uint32_t k : target_state_test::kinds_since(c_, from)) EXPECT_NE(k, uint32_t{vqd::kPacketRtBindTex});
    EXPECT_EQ(c_->bound_target_key, uint64_t(uint32_t(plain)) << 32);
    EXPECT_EQ(c_->bound_depth_surface, surface);
    EXPECT_EQ(c_->transform.target_size.v[0], 64.0f);
    // Executed: the texture with its depth target is bound on the state cache.
    vqd::gs_bind_render_target(0, 0);
    vqd::gs_bind_render_target(id, 0);
    vqd::gs_flush_immediate(1);
    EXPECT_EQ(dc_->color_count, 1);
    EXPECT_EQ(dc_->color_target[0].handle, uint32_t(id) + 1);
    EXPECT_EQ(dc_->depth_target, surface->depth_target);
    EXPECT_NE(dc_->depth_flags & vqd::kGsDepthFlagsBound, 0u);
    vqd::gs_bind_render_target(0, 0);
    vqd::gs_flush_immediate(1);
    EXPECT_EQ(vqd::gs_attach_depth_surface(id, nullptr), 0);
    vqd::gs_depth_surface_release(surface);
    vqd::gs_release_texture(plain);
    vqd::gs_release_texture(id);
}

TEST_F(TargetState, AttachmentsAttachedOutOfOrderAreKeptSortedAndFoundByTheBind) {
    constexpr int kTargets = 3;
    int32_t ids[kTargets];
    vqd::gs_depth_surface* surfaces[kTargets];
    for (int i = 0; i < kTargets; ++i) {
        ids[i] = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "target");
        ASSERT_GE(ids[i], 0);
        surfaces[i] = vqd::gs_create_depth_surface(16, 16, 0, 0, nullptr);
        ASSERT_NE(surfaces[i], nullptr);
    }
    for (const int i : {2, 0, 1}) ASSERT_EQ(vqd::gs_attach_depth_surface(ids[i], surfaces[i]), 0);
    // Attaching again replaces the value in place: no second entry.
    ASSERT_EQ(vqd::gs_attach_depth_surface(ids[2], surfaces[2]), 0);
    const vqd::sorted_id_map* table = vqd::gs_attachment_table();
    ASSERT_NE(table, nullptr);
    std::vector<uint32_t> seen;
    for (int32_t e = 0; e < table->count; ++e) {
        if (e > 0) { EXPECT_LT(table->entries[e - 1].id, table->entries[e].id); }
        for (int i = 0; i < kTargets; ++i)
            if (table->entries[e].id == uint32_t(ids[i])) {
                EXPECT_EQ(table->entries[e].value, surfaces[i]);
                seen.push_back(table->entries[e].id);
            }
    }
    EXPECT_EQ(seen.size(), size_t{kTargets});
    for (const int i : {1, 2, 0}) {
        auto* bind = reinterpret_cast<vqd::cpacket_cmd_rt_bind_tex*>(c_->cursor);
        vqd::gs_bind_render_target(ids[i], 0);
        EXPECT_EQ(vqd::gs_packet_kind_of(&bind->header), uint32_t{vqd::kPacketRtBindTex});
        EXPECT_EQ(bind->surface, reinterpret_cast<uintptr_t>(surfaces[i]));
        EXPECT_EQ(c_->bound_depth_surface, surfaces[i]);
    }
    vqd::gs_bind_render_target(0, 0);
    vqd::gs_flush_immediate(1);
    for (int i = 0; i < kTargets; ++i) {
        EXPECT_EQ(vqd::gs_attach_depth_surface(ids[i], nullptr), 0);
        vqd::gs_release_texture(ids[i]);
    }
    for (vqd::gs_depth_surface* s : surfaces) vqd::gs_depth_surface_release(s);
}

TEST_F(TargetState, DepthCopyMarksLoadTheSurfaceBackOnTheNextBind) {
    vqd::gs_depth_surface* surface = vqd::gs_create_depth_surface(32, 32, 0, 0, nullptr);
    ASSERT_NE(surface, nullptr);
    const int32_t depth_texture = vqd::gs_create_depth_texture(32, 32, 0, 0, "depth");
    ASSERT_GE(depth_texture, 0);
    EXPECT_EQ(vqd::gs_texture_sampler_word(depth_texture), vqd::kTextureSamplerWordDepth);
    surface->depth_texture = depth_texture;
    const int32_t id = vqd::gs_create_render_texture(32, 32, surface, 0, 1, "target");
    ASSERT_GE(id, 0);
    vqd::gs_resolve_depth(depth_texture, 0);
    EXPECT_TRUE(vqd::gs_depth_copy_marked(depth_texture));
    auto* bind = reinterpret_cast<vqd::cpacket_cmd_rt_bind_tex*>(c_->cursor);
    vqd::gs_bind_render_target(id, 0);
    EXPECT_EQ(bind->load_back, depth_texture);
    EXPECT_FALSE(vqd::gs_depth_copy_marked(depth_texture));
    // Leaving the target copies its depth buffer out (the surface names a depth texture).
    const uint8_t* from = c_->cursor;
    vqd::gs_bind_render_target(0, 0);
    const std::vector<uint32_t> kinds = target_state_test::kinds_since(c_, from);
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], uint32_t{vqd::kPacketDepthResolve});
    EXPECT_EQ(kinds[1], uint32_t{vqd::kPacketRtBind});
    // The mark was taken: a second bind in the frame loads nothing back.
    bind = reinterpret_cast<vqd::cpacket_cmd_rt_bind_tex*>(c_->cursor);
    vqd::gs_bind_render_target(id, 0);
    EXPECT_EQ(bind->load_back, -1);
    vqd::gs_bind_render_target(0, 0);
    vqd::gs_flush_immediate(1);
    EXPECT_EQ(vqd::gs_attach_depth_surface(id, nullptr), 0);
    vqd::gs_depth_surface_release(surface);
    vqd::gs_release_texture(id);
    vqd::gs_release_texture(depth_texture);
}

// Leaving a target copies its depth buffer into the surface's depth texture only when depth was written
// since that target was bound: by a clear with the depth bit or by a draw that writes depth. Depth
// written before the bind does not count.
TEST_F(TargetState, LeavingATargetCopiesItsDepthOnlyWhenDepthWasWrittenSinceTheBind) {
    vqd::gs_depth_surface* surface = vqd::gs_create_depth_surface(32, 32, 0, 0, nullptr);
    ASSERT_NE(surface, nullptr);
    const int32_t depth_texture = vqd::gs_create_depth_texture(32, 32, 0, 0, "depth");
    ASSERT_GE(depth_texture, 0);
    surface->depth_texture = depth_texture;
    const int32_t id = vqd::gs_create_render_texture(32, 32, surface, 0, 1, "target");
    ASSERT_GE(id, 0);
    struct resolve_case {
        const char* name;
        void (*before)();  // with the display bound
        void (*inside)();  // with the target bound
        bool copied;
    };
    const resolve_case cases[] = {
        {"nothing written", [] {}, [] {}, false},
        {"colour cleared", [] {}, [] { vqd::gs_clear(1, 0); }, false},
        {"depth cleared", [] {}, [] { vqd::gs_clear(2, 0); }, true},
        {"colour and depth cleared", [] {}, [] { vqd::gs_clear(3, 0); }, true},
        {"depth cleared before the bind", [] { vqd::gs_clear(2, 0); }, [] {}, false},
        {"a draw writing depth", [] {}, [] { target_state_test::draw_triangle(0); }, true},
        {"a draw testing depth only", [] {}, [] { target_state_test::draw_triangle(1); }, false},
    };
    for (const resolve_case& k : cases) {
        SCOPED_TRACE(k.name);
        vqd::gs_bind_render_target(0, 0);
        k.before();
        vqd::gs_flush_immediate(1);
        vqd::gs_bind_render_target(id, 0);
        k.inside();
        vqd::gs_flush_immediate(1);
        ctx_->enable_call_log(true);
        ctx_->clear_call_log();
        const uint8_t* from = c_->cursor;
        vqd::gs_bind_render_target(0, 0);
        const std::vector<uint32_t> kinds = target_state_test::kinds_since(c_, from);
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds[0], uint32_t{vqd::kPacketDepthResolve});
        vqd::gs_flush_immediate(1);
        EXPECT_EQ(calls("draw_indexed"), k.copied ? 1u : 0u);
        ctx_->enable_call_log(false);
    }
    vqd::gs_flush_immediate(1);
    EXPECT_EQ(vqd::gs_attach_depth_surface(id, nullptr), 0);
    vqd::gs_depth_surface_release(surface);
    vqd::gs_release_texture(id);
    vqd::gs_release_texture(depth_texture);
}

// Releasing a render texture takes its entry out of the attachment table, the entries after it keeping
// their surfaces, and drops the table's reference to its depth surface once the frame has run.
TEST_F(TargetState, AReleasedRenderTextureLeavesTheAttachmentTableAndLetsGoOfItsSurface) {
    constexpr int kTargets = 3;
    vqd::gs_depth_surface* surfaces[kTargets];
    int32_t ids[kTargets];
    for (int i = 0; i < kTargets; ++i) {
        surfaces[i] = vqd::gs_create_depth_surface(16, 16, 0, 0, nullptr);
        ASSERT_NE(surfaces[i], nullptr);
        ids[i] = vqd::gs_create_render_texture(16, 16, surfaces[i], 0, 1, "attached");
        ASSERT_GE(ids[i], 0);
        EXPECT_EQ(surfaces[i]->reference_count, 2);  // ours and the table's
    }
    const int32_t entries = vqd::gs_attachment_table()->count;
    vqd::gs_release_texture(ids[1]);
    vqd::gs_flip();
    EXPECT_EQ(vqd::gs_attachment_table()->count, entries - 1);
    bool found = true;
    EXPECT_EQ(vqd::gs_attached_depth_surface(ids[1], &found), nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(surfaces[1]->reference_count, 1);
    for (int i : {0, 2}) {
        EXPECT_EQ(vqd::gs_attached_depth_surface(ids[i], &found), surfaces[i]) << i;
        EXPECT_TRUE(found) << i;
        EXPECT_EQ(surfaces[i]->reference_count, 2) << i;
    }
    // Releasing a target also lets the table's reference go, so that ours is the last.
    vqd::gs_release_texture(ids[0]);
    vqd::gs_release_texture(ids[2]);
    vqd::gs_flip();
    EXPECT_EQ(vqd::gs_attachment_table()->count, entries - 3);
    for (vqd::gs_depth_surface* s : surfaces) {
        EXPECT_EQ(s->reference_count, 1);
        vqd::gs_depth_surface_release(s);
    }
}

TEST_F(TargetState, ClearsKeepToWhatTheBoundTargetsCanTake) {
    vqd::gs_depth_surface* surface = vqd::gs_create_depth_surface(32, 32, 0, 0, nullptr);
    ASSERT_NE(surface, nullptr);
    // Only a depth target: colour and depth asked, depth cleared alone.
    dc_->set_render_targets(nullptr, 0, surface->depth_target, 0);
    EXPECT_EQ(dc_->color_count, -1);
    EXPECT_EQ((dc_->blend_key >> 59) & 7, 1u);
    ctx_->enable_call_log(true);
    dc_->clear(3, 0xFF00FF00, 0);
    EXPECT_EQ(calls("clear_render_target_view"), 0u);
    EXPECT_EQ(calls("clear_depth_stencil_view"), 1u);
    ctx_->clear_call_log();
    // The display alone: no depth buffer, so a depth clear does nothing.
    const vqd::cgs_target_binding display{0, 0};
    dc_->set_render_targets(&display, 1, nullptr, 0);
    ctx_->clear_call_log();
    dc_->clear(2, 0, 0);
    EXPECT_EQ(calls("clear_depth_stencil_view"), 0u);
    dc_->clear(1, 0, 0);
    EXPECT_EQ(calls("clear_render_target_view"), 1u);
    dc_->unbind_render_targets();
    vqd::gs_depth_surface_release(surface);
}

// Bit 8 clears the unordered-access target bound with the colour targets, and the colour targets are
// then left alone, also when no such target is bound; without that bit the colour is cleared.
TEST_F(TargetState, ClearBit8ClearsTheUnorderedAccessTargetInsteadOfTheColour) {
    const int32_t colour = vqd::gs_create_render_texture(8, 8, nullptr, 0x8110CD9C, 1, "clear colour");
    ASSERT_GE(colour, 0);
    const uint32_t uav_handle = vqd::cgs_texture_create(2, 8, 8, 0, 1, 0x8110CD9C, vqd::kGsKindReadWrite,
                                                        vqd::cgs_texture_unique_key(), 0, nullptr, nullptr, false);
    vqd::cgs_gpu_texture* u = vqd::cgs_texture_get_gpu(uav_handle);
    ASSERT_NE(u, nullptr);
    ASSERT_GE(vqd::cgs_gpu_texture_create_uav(u, u, 0, 0, 1), 0);
    plat::gpu::resource* colour_resource = vqd::cgs_texture_get_gpu(uint32_t(colour) + 1)->resource;
    const vqd::cgs_target_binding binding{uint32_t(colour) + 1, 0};
    const std::vector<uint8_t> zero(4, 0), red{0xFF, 0, 0, 0xFF};
    struct Case {
        bool with_uav;
        uint32_t mask;
        std::vector<uint8_t> colour, uav;
    };
    const Case cases[] = {
        {true, 8, zero, red},
        {true, 9, zero, red},
        {true, 1, red, zero},
        {false, 9, zero, zero},
    };
    for (const Case& k : cases) {
        plat::gpu::unordered_access_view* view = k.with_uav ? u->uav : nullptr;
        dc_->set_render_targets(&binding, 1, nullptr, 0, k.with_uav ? 1u : 0u, &view);
        dc_->clear(1, 0, 0);
        const float none[4] = {0, 0, 0, 0};
        ctx_->clear_unordered_access_view_float(u->uav, none);
        dc_->clear(k.mask, 0xFF0000FFu, 0);
        dc_->unbind_render_targets();
        EXPECT_EQ(first_bytes(colour_resource), k.colour) << k.mask << " " << k.with_uav;
        EXPECT_EQ(first_bytes(u->resource), k.uav) << k.mask << " " << k.with_uav;
    }
    vqd::gs_release_texture(colour);
    vqd::gs_release_texture(int32_t(uav_handle) - 1);
}

// A depth clear writes 1.0, or 0.0 into a depth target made for reversed depth.
TEST_F(TargetState, ADepthClearOfAReversedDepthTargetWritesZero) {
    std::vector<uint8_t> cleared[2];
    for (int reversed = 0; reversed < 2; ++reversed) {
        c_->reversed_depth = uint8_t(reversed);
        vqd::gs_depth_surface* surface = vqd::gs_create_depth_surface(8, 8, 0, 0, nullptr);
        c_->reversed_depth = 0;
        ASSERT_NE(surface, nullptr);
        dc_->set_render_targets(nullptr, 0, surface->depth_target, 0);
        dc_->clear(2, 0, 0);
        dc_->unbind_render_targets();
        cleared[reversed] = first_bytes(surface->depth_target->target.resource);
        vqd::gs_depth_surface_release(surface);
    }
    float one = 1.0f;
    std::vector<uint8_t> one_bytes(4);
    std::memcpy(one_bytes.data(), &one, 4);
    // Either a float depth or 24 bits of normalised depth under the stencil byte.
    const bool float_depth = cleared[0] == one_bytes;
    EXPECT_TRUE(float_depth || (cleared[0][0] == 0xFF && cleared[0][1] == 0xFF && cleared[0][2] == 0xFF));
    EXPECT_EQ(cleared[1][0], 0);
    EXPECT_EQ(cleared[1][1], 0);
    EXPECT_EQ(cleared[1][2], 0);
    if (float_depth) { EXPECT_EQ(cleared[1][3], 0); }
}

// A render texture carries the name it was made with on its GPU resource; each call still makes a
// texture of its own, whatever the name.
TEST_F(TargetState, RenderTexturesCarryTheirNames) {
    const int32_t a = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "lake map");
    const int32_t b = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "lake map");
    const int32_t unnamed = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, nullptr);
    ASSERT_TRUE(a >= 0 && b >= 0 && unnamed >= 0);
    EXPECT_NE(a, b);
    auto name_of = [](int32_t id) {
        char out[32];
        vqd::gs_debug_name(vqd::cgs_texture_get_gpu(uint32_t(id) + 1)->resource, out, sizeof out);
        return std::string(out);
    };
    EXPECT_EQ(name_of(a), "lake map");
    EXPECT_EQ(name_of(b), "lake map");
    EXPECT_EQ(name_of(unnamed), "");
    for (int32_t id : {a, b, unnamed}) vqd::gs_release_texture(id);
}

// Depth buffers, made on their own or to go with a colour texture, name their resource the same way.
TEST_F(TargetState, DepthBuffersCarryTheirNames) {
    const int32_t colour = vqd::gs_create_render_texture(16, 16, nullptr, 0x811093A9, 1, nullptr);  // R32 float
    ASSERT_GE(colour, 0);
    auto name_of = [](uint32_t handle) {
        char out[32];
        vqd::gs_debug_name(vqd::cgs_texture_get_gpu(handle)->resource, out, sizeof out);
        return std::string(out);
    };
    for (const char* name : {"lake depth", static_cast<const char*>(nullptr)}) {
        const std::string expected = name != nullptr ? name : "";
        const int32_t texture = vqd::gs_create_depth_texture(16, 16, 0, 0, name);
        ASSERT_GE(texture, 0) << expected;
        EXPECT_EQ(name_of(uint32_t(texture) + 1), expected) << "depth texture";
        vqd::gs_release_texture(texture);
        vqd::gs_depth_surface* surface = vqd::gs_create_depth_surface_for_texture(colour, name);
        ASSERT_NE(surface, nullptr) << expected;
        ASSERT_NE(surface->buffer_handle, 0u) << expected;
        EXPECT_EQ(name_of(surface->buffer_handle), expected) << "depth surface of a texture";
        vqd::gs_depth_surface_release(surface);
    }
    vqd::gs_release_texture(colour);
}

// A render texture drawn with the display's depth buffer: the context's target record holds the display's
// depth view, so the depth clears of what is bound reach it.
TEST_F(TargetState, TheDisplaysDepthBehindARenderTextureIsRecordedAndCleared) {
    const vqd::cgs_device* device = vqd::g_gs_device_globals.swap_chain_owner;
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->depth_view, nullptr);
    const int32_t a = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "over the display depth");
    ASSERT_GE(a, 0);
    const vqd::cgs_target_binding colour{uint32_t(a) + 1, 0};
    struct Case {
        const char* what;
        const vqd::cgs_target_binding* targets;
        int32_t count;
    };
    const Case kCases[] = {{"with a colour target", &colour, 1}, {"depth alone", nullptr, 0}};
    for (const Case& c : kCases) {
        dc_->set_render_targets(c.targets, c.count, vqd::kDcDisplayDepth, 0);
        const vqd::gs_target_record* record = vqd::gs_target_record_of(ctx_);
        ASSERT_NE(record, nullptr) << c.what;
        EXPECT_EQ(record->depth, device->depth_view) << c.what;
        EXPECT_EQ(dc_->depth_view, device->depth_view) << c.what;
        ctx_->enable_call_log(true);
        ctx_->clear_call_log();
        dc_->clear(2, 0, 0);
        EXPECT_EQ(calls("clear_depth_stencil_view"), 1u) << c.what;
        ctx_->enable_call_log(false);
        dc_->unbind_render_targets();
    }
    vqd::gs_release_texture(a);
}

TEST_F(TargetState, TwoColourTargetsCarryTheirCountInTheBlendKey) {
    const int32_t a = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "a");
    const int32_t b = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "b");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const vqd::cgs_target_binding two[2] = {{uint32_t(a) + 1, 0}, {uint32_t(b) + 1, 0}};
    dc_->set_render_targets(two, 2, nullptr, 0);
    EXPECT_EQ(dc_->color_count, 2);
    EXPECT_EQ((dc_->blend_key >> 59) & 7, 2u);
    // A packet's blend key takes the bound count, whatever it asked for.
    vqd::cpacket_draw_up p{};
    p.base.header.state_mask = 2;
    p.base.blend_key = vqd::kDcBlendKeyDefault;
    ASSERT_TRUE(vqd::gs_apply_packet_state(dc_, &p.base));
    EXPECT_EQ((dc_->blend_key >> 59) & 7, 2u);
    // Re-binding the same targets with nothing kept resets the keys without binding again.
    dc_->raster_key = 0x9B;
    ctx_->enable_call_log(true);
    dc_->set_render_targets(two, 2, nullptr, 0);
    EXPECT_EQ(calls("om_set_render_targets"), 0u);
    EXPECT_EQ(dc_->raster_key & 0xFF, 0x9Fu);
    dc_->unbind_render_targets();
    vqd::gs_release_texture(a);
    vqd::gs_release_texture(b);
}

// A target handed over as a record is bound alone at the record's size, carries the depth flags its
// record names, and starts from the reset state with whole-target viewports.
TEST_F(TargetState, ASwapTargetRecordBindsOneTargetWithItsSizeAndDepthFlags) {
    const int32_t a = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "swap");
    ASSERT_GE(a, 0);
    struct swap_case {
        uint32_t flags, depth_flags;
    };
    constexpr swap_case kCases[] = {{0, 0}, {1, 0x40000}, {2, 0xC0000}, {3, 0xC0000}};
    for (const swap_case& c : kCases) {
        dc_->raster_key = 0x9B;
        dc_->bind_swap_target(vqd::cgs_swap_target{uint32_t(a) + 1, 40, 30, c.flags});
        EXPECT_EQ(dc_->color_count, 1) << c.flags;
        EXPECT_EQ(dc_->color_target[0].handle, uint32_t(a) + 1) << c.flags;
        EXPECT_EQ(dc_->target_size[0], 40u) << c.flags;
        EXPECT_EQ(dc_->target_size[1], 30u) << c.flags;
        EXPECT_EQ(dc_->depth_flags, c.depth_flags) << c.flags;
        EXPECT_EQ(dc_->raster_key & 0xFF, 0x9Fu) << c.flags;  // the reset key
        EXPECT_EQ(dc_->viewport_count, 1u) << c.flags;
        EXPECT_EQ(dc_->viewports[0].right, 40) << c.flags;
        EXPECT_EQ(dc_->viewport_scale[1], 30.0f) << c.flags;
    }
    dc_->unbind_render_targets();
    vqd::gs_release_texture(a);
}

TEST_F(TargetState, DepthKeyFollowsTheBoundDepthTarget) {
    const vqd::cgs_target_binding display{0, 0};
    dc_->set_render_targets(&display, 1, nullptr, 0);
    // No depth target: depth off with comparison always, mode 3; the draw's own key says it writes depth.
    vqd::cpacket_draw_up p{};
    p.base.header.state_mask = 4;
    p.base.depth_stencil_key = vqd::kDcDepthKeyDefault | 0x80;  // test, write, stencil on
    ASSERT_TRUE(vqd::gs_apply_packet_state(dc_, &p.base));
    EXPECT_EQ(dc_->depth_key & 0x3F, 0x20u);
    EXPECT_EQ(dc_->depth_mode, 3u);
    EXPECT_EQ(vqd::g_render.draw_writes_depth[0], 1u);
    // Without stencil the stencil goes off with masks 0xFF and keep operations.
    EXPECT_EQ(dc_->depth_key & 0x80, 0u);
    EXPECT_EQ((dc_->depth_key >> 8) & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(dc_->depth_key >> 32, 0x81118111u);
    dc_->unbind_render_targets();
}

// Viewports are kept as given; their scissors are clamped into the target and then into the clip
// rectangles, and the device gets both; slots past the count are cleared.
TEST_F(TargetState, ViewportsKeepTheirRectanglesAndScissorsAreClamped) {
    const int32_t back_buffer = 0;
    dc_->set_render_targets(&back_buffer, 1, -1);
    const int32_t W = int32_t(dc_->target_size[0]), H = int32_t(dc_->target_size[1]);
    ASSERT_GT(W, 200);
    ASSERT_GT(H, 50);
    const plat::gpu::detail::bound_state& device = *ctx_->state().bound;
    // Four slots in use first, so that a smaller count has something to clear.
    const vqd::gs_rect four[4] = {{0, 0, 8, 8}, {1, 1, 9, 9}, {2, 2, 10, 10}, {3, 3, 11, 11}};
    vqd::gs_state_set_viewports(dc_, four, nullptr, nullptr, 4);
    ASSERT_EQ(dc_->viewport_count, 4u);

    struct Case {
        const char* what;
        std::vector<vqd::gs_rect> rects;  // empty: none given
        std::vector<vqd::gs_rect> clips;  // empty: none given
        uint32_t count;
        vqd::gs_rect viewport0, scissor0;
    };
    const Case cases[] = {
        {"no rectangles: the whole target", {}, {}, 1, {0, 0, W, H}, {0, 0, W, H}},
        {"partly outside: the scissor is clamped, the viewport is not",
         {{-10, 5, W + 20, H - 5}}, {}, 1, {-10, 5, W + 20, H - 5}, {0, 5, W, H - 5}},
        {"a clip wholly left of the viewport: zero width at its left edge",
         {{100, 0, 200, 50}}, {{10, 0, 50, 50}}, 1, {100, 0, 200, 50}, {100, 0, 100, 50}},
        {"a clip inside the viewport is kept", {{100, 0, 200, 50}}, {{120, 10, 150, 40}}, 1, {100, 0, 200, 50},
         {120, 10, 150, 40}},
        {"count 2", {{0, 0, 40, 30}, {40, 0, 80, 30}}, {}, 2, {0, 0, 40, 30}, {0, 0, 40, 30}},
    };
    auto same = [](const vqd::gs_rect& a, const vqd::gs_rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    for (const Case& c : cases) {
        vqd::gs_state_set_viewports(dc_, c.rects.empty() ? nullptr : c.rects.data(),
                                    c.clips.empty() ? nullptr : c.clips.data(), nullptr, c.count);
        EXPECT_EQ(dc_->viewport_count, c.count) << c.what;
        EXPECT_TRUE(same(dc_->viewports[0], c.viewport0)) << c.what;
        EXPECT_TRUE(same(dc_->scissors[0], c.scissor0)) << c.what;
        for (uint32_t i = c.count; i < 4; ++i) {
            EXPECT_TRUE(same(dc_->viewports[i], vqd::gs_rect{})) << c.what << " slot " << i;
            EXPECT_TRUE(same(dc_->scissors[i], vqd::gs_rect{})) << c.what << " slot " << i;
        }
        EXPECT_FLOAT_EQ(dc_->viewport_scale[0], float(c.viewport0.right - c.viewport0.left)) << c.what;
        EXPECT_FLOAT_EQ(dc_->viewport_scale[1], float(c.viewport0.bottom - c.viewport0.top)) << c.what;
        // The device has the viewports as given and the clamped scissors.
        ASSERT_EQ(device.viewport_count, c.count) << c.what;
        EXPECT_FLOAT_EQ(device.viewports[0].top_left_x, float(c.viewport0.left)) << c.what;
        EXPECT_FLOAT_EQ(device.viewports[0].width, float(c.viewport0.right - c.viewport0.left)) << c.what;
        ASSERT_EQ(device.scissor_count, c.count) << c.what;
        EXPECT_EQ(device.scissors[0].left, c.scissor0.left) << c.what;
        EXPECT_EQ(device.scissors[0].right, c.scissor0.right) << c.what;
        EXPECT_EQ(device.scissors[0].top, c.scissor0.top) << c.what;
        EXPECT_EQ(device.scissors[0].bottom, c.scissor0.bottom) << c.what;
    }
}

// A stage's sampler reset puts the default word into its 16 slots and marks one 16-bit lane of one
// dirty word: stages 0 and 1 in the draw word, geometry, hull and domain in the stage word, compute in
// the compute word; no other stage's lane is touched.
TEST_F(TargetState, SamplerResetMarksTheLaneOfItsStage) {
    struct Case {
        uint32_t stage;
        uint64_t vqd::cgs_device_context::*word;
        uint32_t shift;
    };
    const Case cases[] = {
        {0, &vqd::cgs_device_context::dirty_draw, 16},    {1, &vqd::cgs_device_context::dirty_draw, 32},
        {2, &vqd::cgs_device_context::dirty_stage, 16},   {3, &vqd::cgs_device_context::dirty_stage, 32},
        {4, &vqd::cgs_device_context::dirty_stage, 48},   {5, &vqd::cgs_device_context::dirty_compute, 16},
    };
    for (const Case& c : cases) {
        dc_->dirty_draw = dc_->dirty_stage = dc_->dirty_compute = 0;
        for (auto& key : dc_->sampler_key[c.stage]) key = vqd::cgs_sampler_key{1, 2, 3, 4};
        vqd::gs_state_reset_samplers(dc_, c.stage);
        EXPECT_EQ(dc_->*c.word, 0xFFFFull << c.shift) << c.stage;
        const uint64_t others = dc_->dirty_draw + dc_->dirty_stage + dc_->dirty_compute - dc_->*c.word;
        EXPECT_EQ(others, 0u) << c.stage;
        for (uint32_t slot = 0; slot < 16; ++slot) {
            const vqd::cgs_sampler_key& k = dc_->sampler_key[c.stage][slot];
            // 0xF000000000024907 (maximum LOD 15) and the companion word 7.
            EXPECT_EQ(uint64_t(k.w[1]) << 32 | k.w[0], 0xF000000000024907ull) << c.stage << " " << slot;
            EXPECT_EQ(k.w[2], 7u) << c.stage << " " << slot;
            EXPECT_NE(dc_->applied_sampler[c.stage][slot].w[0] & vqd::kGsSamplerKeyInvalid, 0u);
        }
    }
}

TEST_F(TargetState, FullResetMakesTheFirstApplySendEveryKey) {
    // A fresh object's requested keys equal its applied copies: nothing goes out.
    auto* fresh = new vqd::cgs_device_context();
    EXPECT_EQ(fresh->raster_key, fresh->applied_raster);
    EXPECT_EQ(fresh->blend_key, fresh->applied_blend);
    EXPECT_EQ(fresh->depth_key, fresh->applied_depth);
    EXPECT_EQ(fresh->dirty_draw, ~uint64_t{0});
    // Without a holder, the end of a deferred list does nothing.
    fresh->end_deferred();
    delete fresh;
    dc_->apply_draw_state();
    dc_->reset_all();
    ctx_->enable_call_log(true);
    dc_->apply_draw_state();
    EXPECT_EQ(calls("rs_set_state"), 1u);
    EXPECT_EQ(calls("om_set_blend_state"), 1u);
    EXPECT_EQ(calls("om_set_depth_stencil_state"), 1u);
    ctx_->clear_call_log();
    dc_->apply_draw_state();
    EXPECT_EQ(calls("rs_set_state") + calls("om_set_blend_state") + calls("om_set_depth_stencil_state"), 0u);
    // Only the stencil reference changed: the depth state object is sent again with it.
    dc_->stencil_ref = 5;
    dc_->dirty_draw |= vqd::kDcDirtyStencilRef;
    dc_->apply_draw_state();
    ASSERT_EQ(calls("om_set_depth_stencil_state"), 1u);
    for (size_t i = 0; i < ctx_->call_log_size(); ++i)
        if (std::string(ctx_->call_log_entry(i)) == "om_set_depth_stencil_state") {
            EXPECT_EQ(ctx_->call_log_arg(i, 0), 5u);
        }
}

TEST_F(TargetState, ConstantBankFlagsOnlyWhatChanged) {
    vqd::cgs_constant_bank* bank = dc_->constant_bank;
    ASSERT_NE(bank, nullptr);
    constexpr uint32_t kWorldSlot = 10;
    dc_->reset_all();
    vqd::cgs_constant_bank_clear_pending(bank, kWorldSlot);
    // After a reset the world row holds FLT_MAX, so the identity is new.
    dc_->set_world_identity();
    EXPECT_TRUE(vqd::cgs_constant_bank_pending(bank, kWorldSlot));
    vqd::cgs_constant_bank_clear_pending(bank, kWorldSlot);
    dc_->set_world_identity();
    EXPECT_FALSE(vqd::cgs_constant_bank_pending(bank, kWorldSlot));
    // A palette of 40 matrices goes as 120 rows; the next world matrix as 3.
    std::vector<float> rows(40 * 12, 0.5f);
    ASSERT_TRUE(dc_->set_palette(rows.data(), 40));
    EXPECT_EQ((bank->key[kWorldSlot] >> 16) & 0xFFF, 120u);
    const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1};
    dc_->set_world(world);
    EXPECT_EQ((bank->key[kWorldSlot] >> 16) & 0xFFF, 3u);
    // A viewport of width 0 is taken as 1.
    dc_->set_viewport_constants(0.0f, 100.0f, 0.0f, 0.0f);
    const auto* mapping = reinterpret_cast<const float*>(bank->data + (vqd::gs_bank_key_row(vqd::kBankKeyCamera) +
                                                                       vqd::kCameraViewportMappingRow) * 16);
    EXPECT_EQ(mapping[0], 2.0f);
    EXPECT_FLOAT_EQ(mapping[1], -0.02f);
    dc_->upload_constant_bank();
    EXPECT_EQ(bank->dirty[0] | bank->dirty[1], 0u);
    // A reset sends the defaults and the zeroed stage flags, each slot from its own rows of the image, to its
    // own register of each of its stages.
    const float junk[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    for (uint64_t key : {vqd::kBankKeyVertexFlags, vqd::kBankKeyPixelFlags, vqd::kBankKeyGeometryFlags})
        std::memcpy(bank->data + size_t(vqd::gs_bank_key_row(key)) * 16, junk[0], 16);
    for (uint64_t key : {vqd::kBankKeyDefaults0, vqd::kBankKeyDefaults1})
        std::memcpy(bank->data + size_t(vqd::gs_bank_key_row(key)) * 16, junk, sizeof junk);
    dc_->reset_all();
    dc_->upload_constant_bank();
    struct sent_case {
        uint32_t stage, reg;
        std::vector<float> rows;
    };
    const std::vector<float> zero(4, 0.0f);
    const sent_case kSent[] = {
        {vqd::kBindVertex, 5, {0, 0, 0, 0, 0, 0, 1, 1}}, {vqd::kBindPixel, 5, {0, 0, 0, 0, 0, 0, 1, 1}},
        {vqd::kBindVertex, 6, {1, 1, 1, 1, 1, 1, 1, 1}}, {vqd::kBindPixel, 6, {1, 1, 1, 1, 1, 1, 1, 1}},
        {vqd::kBindVertex, 13, zero},                    {vqd::kBindPixel, 13, zero},
        {vqd::kBindGeometry, 13, zero},
    };
    for (const sent_case& c : kSent) {
        const vqd::cgs_constant_buffer* b = dc_->cb_object[c.stage][c.reg];
        ASSERT_NE(b, nullptr) << c.stage << " " << c.reg;
        const std::vector<uint8_t> bytes = gs_test::read_buffer(b->inner.buffer);
        ASSERT_GE(bytes.size(), c.rows.size() * sizeof(float)) << c.stage << " " << c.reg;
        EXPECT_EQ(std::memcmp(bytes.data(), c.rows.data(), c.rows.size() * sizeof(float)), 0) << c.stage << " " << c.reg;
    }
}

TEST_F(TargetState, TheCameraBlockHoldsTransposedMatricesAndTheEye) {
    vqd::cgs_constant_bank* bank = dc_->constant_bank;
    ASSERT_NE(bank, nullptr);
    const auto row = [&](uint32_t r) {
        return reinterpret_cast<const float*>(bank->data + (vqd::gs_bank_key_row(vqd::kBankKeyCamera) + r) * 16);
    };
    dc_->viewport_scale[0] = 200.0f;
    dc_->viewport_scale[1] = 100.0f;
    // A right-angle field of view (e = 1) with aspect 0: the viewport's 2:1.
    dc_->set_perspective_angle(0x4000, 1.0f, 100.0f, 0.0f);
    const float* p0 = row(vqd::kCameraProjectionRow);
    EXPECT_NEAR(p0[0], 0.5f, 1e-4f);  // P00 = e / aspect
    EXPECT_NEAR(row(vqd::kCameraProjectionRow + 1)[1], 1.0f, 1e-4f);
    // Row 3 of the transposed form is column 3 of the projection: (0, 0, -1, 0).
    EXPECT_EQ(row(vqd::kCameraProjectionRow + 3)[2], -1.0f);
    EXPECT_FLOAT_EQ(row(vqd::kCameraProjectionRow + 2)[2], 100.0f / (1.0f - 100.0f));
    // Looking from (3, 4, 5) down -z: the eye row holds the eye; the target lands at the centre of clip space.
    const float eye[4] = {3, 4, 5, 0}, target[4] = {3, 4, -5, 0}, up[4] = {0, 1, 0, 0};
    dc_->set_look_at(eye, target, up);
    const float* e = row(vqd::kCameraEyeRow);
    EXPECT_FLOAT_EQ(e[0], 3.0f);
    EXPECT_FLOAT_EQ(e[1], 4.0f);
    EXPECT_FLOAT_EQ(e[2], 5.0f);
    float clip[4] = {};
    for (int i = 0; i < 4; ++i) {
        const float* r = row(vqd::kCameraViewProjectionRow + uint32_t(i));
        clip[i] = r[0] * 3.0f + r[1] * 4.0f + r[2] * -5.0f + r[3];
    }
    EXPECT_NEAR(clip[0] / clip[3], 0.0f, 1e-5f);
    EXPECT_NEAR(clip[1] / clip[3], 0.0f, 1e-5f);
    EXPECT_NEAR(clip[3], 10.0f, 1e-4f);  // w = the distance in front of the eye
    // A free matrix goes transposed into rows 12 + 4 x index.
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    dc_->set_user_matrix(2, m);
    EXPECT_EQ(row(vqd::kCameraUserRow + 8)[1], 5.0f);
    EXPECT_EQ(row(vqd::kCameraUserRow + 11)[0], 4.0f);
}

TEST_F(TargetState, ProjectionSettersWriteTheirStatedRowsAndDistances) {
    vqd::cgs_constant_bank* bank = dc_->constant_bank;
    ASSERT_NE(bank, nullptr);
    dc_->viewport_scale[0] = 300.0f;
    dc_->viewport_scale[1] = 100.0f;
    constexpr float n = 2.0f, f = 50.0f;
    struct Case {
        const char* what;
        void (*set)(vqd::cgs_device_context*);
        float p00, p11, p22, p23, p32, p33;
        float near_distance, far_distance;  // P32 / P22, and near x P22 / (P22 + 1)
    };
    // e = 1 for a right angle; aspect 0 takes the viewport's 3:1.
    const float normal22 = f / (n - f), normal32 = n * f / (n - f);
    const float reversed22 = -f / (n - f) - 1.0f, reversed32 = -n * f / (n - f);
    const Case kCases[] = {
        {"16-bit angle", [](vqd::cgs_device_context* w) { w->set_perspective_angle(0x4000, n, f, 0.0f); },
         1.0f / 3.0f, 1.0f, normal22, -1.0f, normal32, 0.0f, n, f},
        {"radians", [](vqd::cgs_device_context* w) { w->set_perspective(1.5707964f, n, f, 2.0f); },
         0.5f, 1.0f, normal22, -1.0f, normal32, 0.0f, n, f},
        {"reversed 16-bit angle",
         [](vqd::cgs_device_context* w) { w->set_perspective_angle_reversed(0x4000, n, f, 1.0f); },
         1.0f, 1.0f, reversed22, -1.0f, reversed32, 0.0f, reversed32 / reversed22,
         reversed32 / reversed22 * reversed22 / (reversed22 + 1.0f)},
        {"reversed radians", [](vqd::cgs_device_context* w) { w->set_perspective_reversed(1.5707964f, n, f, 0.0f); },
         1.0f / 3.0f, 1.0f, reversed22, -1.0f, reversed32, 0.0f, reversed32 / reversed22,
         reversed32 / reversed22 * reversed22 / (reversed22 + 1.0f)},
        {"orthographic", [](vqd::cgs_device_context* w) { w->set_orthographic(10.0f, n, f, 0.0f); },
         2.0f / 30.0f, 0.2f, 1.0f / (n - f), 0.0f, n / (n - f), 1.0f, n, n * (1.0f / (n - f)) / (1.0f / (n - f) + 1.0f)},
    };
    const auto row = [&](uint32_t r) {
        return reinterpret_cast<const float*>(bank->data + (vqd::gs_bank_key_row(vqd::kBankKeyCamera) + r) * 16);
    };
    for (const Case& k : kCases) {
        k.set(dc_);
        EXPECT_NEAR(bank->projection[0][0], k.p00, 1e-4f) << k.what;
        EXPECT_NEAR(bank->projection[1][1], k.p11, 1e-4f) << k.what;
        EXPECT_NEAR(bank->projection[2][2], k.p22, 1e-5f) << k.what;
        EXPECT_EQ(bank->projection[2][3], k.p23) << k.what;
        EXPECT_NEAR(bank->projection[3][2], k.p32, 1e-5f) << k.what;
        EXPECT_EQ(bank->projection[3][3], k.p33) << k.what;
        EXPECT_NEAR(bank->near_distance, k.near_distance, 1e-3f) << k.what;
        EXPECT_NEAR(bank->far_distance, k.far_distance, 1e-3f) << k.what;
        // The camera block holds it transposed: row 2 is column 2 of the matrix.
        EXPECT_NEAR(row(vqd::kCameraProjectionRow + 2)[3], k.p32, 1e-5f) << k.what;
        EXPECT_EQ(row(vqd::kCameraProjectionRow + 3)[2], k.p23) << k.what;
    }
}

TEST_F(TargetState, PalettesColourRowsAndUserBlocksLandInTheirSlots) {
    vqd::cgs_constant_bank* bank = dc_->constant_bank;
    ASSERT_NE(bank, nullptr);
    const auto slot_rows = [&](uint64_t key) {
        return reinterpret_cast<const float*>(bank->data + size_t(vqd::gs_bank_key_row(key)) * 16);
    };
    // Three-row matrices whose every float is the matrix's number.
    std::vector<float> matrices(6 * 12);
    for (size_t i = 0; i < matrices.size(); ++i) matrices[i] = float(i / 12);
    const uint8_t list8[3] = {5, 0, 3};
    const uint16_t list16[2] = {4, 1};
    ASSERT_TRUE(dc_->set_palette_indexed8(matrices.data(), list8, 3));
    EXPECT_EQ((bank->key[10] >> 16) & 0xFFF, 9u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(slot_rows(vqd::kBankKeyPalette)[12 * i + 7], float(list8[i])) << i;
    ASSERT_TRUE(dc_->set_palette_indexed16(matrices.data(), list16, 2));
    EXPECT_EQ((bank->key[10] >> 16) & 0xFFF, 6u);
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(slot_rows(vqd::kBankKeyPalette)[12 * i + 11], float(list16[i])) << i;
    // More than 256 matrices do not fit the slot.
    std::vector<float> many(257 * 12, 1.0f);
    EXPECT_FALSE(dc_->set_palette(many.data(), 257));

    // Colour pairs: index 1 writes rows 5 and 7; the same values again flag nothing.
    const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    dc_->upload_constant_bank();
    dc_->set_color_pair(1, a, b);
    EXPECT_TRUE(vqd::cgs_constant_bank_pending(bank, 8));
    EXPECT_EQ(std::memcmp(slot_rows(vqd::kBankKeyColour) + 4 * 5, a, 16), 0);
    EXPECT_EQ(std::memcmp(slot_rows(vqd::kBankKeyColour) + 4 * 7, b, 16), 0);
    dc_->upload_constant_bank();
    dc_->set_color_pair(1, a, b);
    EXPECT_FALSE(vqd::cgs_constant_bank_pending(bank, 8));

    // User blocks: whole 8-byte units are copied, the key's rows cover the bytes given.
    struct Block {
        bool (vqd::cgs_device_context::*set)(const void*, uint32_t);
        uint64_t key;
        uint32_t slot;
    };
    const Block kBlocks[] = {{&vqd::cgs_device_context::set_user_block_vs, vqd::kBankKeyUserVertex, 9},
                             {&vqd::cgs_device_context::set_user_block_ps, vqd::kBankKeyUserPixel, 25},
                             {&vqd::cgs_device_context::set_user_block_gs, vqd::kBankKeyUserGeometry, 41},
                             {&vqd::cgs_device_context::set_user_block_hs, vqd::kBankKeyUserHull, 73},
                             {&vqd::cgs_device_context::set_user_block_ds, vqd::kBankKeyUserDomain, 89},
                             {&vqd::cgs_device_context::set_user_block_cs, vqd::kBankKeyUserCompute, 57}};
    uint8_t data[40];
    for (uint32_t i = 0; i < sizeof data; ++i) data[i] = uint8_t(i + 1);
    for (const Block& k : kBlocks) {
        std::memset(bank->data + size_t(vqd::gs_bank_key_row(k.key)) * 16, 0, 48);
        ASSERT_TRUE((dc_->*k.set)(data, 37)) << k.slot;
        EXPECT_TRUE(vqd::cgs_constant_bank_pending(bank, k.slot)) << k.slot;
        EXPECT_EQ((bank->key[k.slot] >> 16) & 0xFFF, 3u) << k.slot;
        const auto* bytes = reinterpret_cast<const uint8_t*>(slot_rows(k.key));
        EXPECT_EQ(std::memcmp(bytes, data, 32), 0) << k.slot;
        EXPECT_EQ(bytes[32], 0) << k.slot;  // the odd tail of 5 bytes is not copied
        EXPECT_FALSE((dc_->*k.set)(data, 513)) << k.slot;
    }
}

TEST_F(TargetState, PalettesAndUserBlocksAtTheirLimitsAreTaken) {
    vqd::cgs_constant_bank* bank = dc_->constant_bank;
    ASSERT_NE(bank, nullptr);
    std::vector<float> full(256 * 12, 2.0f);
    EXPECT_TRUE(dc_->set_palette(full.data(), 256));
    EXPECT_EQ((bank->key[10] >> 16) & 0xFFF, 768u);
    std::vector<uint8_t> block(512);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 1);
    EXPECT_TRUE(dc_->set_user_block_vs(block.data(), 512));
    const uint8_t* user = bank->data + size_t(vqd::gs_bank_key_row(vqd::kBankKeyUserVertex)) * 16;
    EXPECT_EQ(std::memcmp(user, block.data(), 512), 0);
    // Three whole 8-byte units of a 24-byte block are all copied.
    std::memset(bank->data + size_t(vqd::gs_bank_key_row(vqd::kBankKeyUserPixel)) * 16, 0, 32);
    EXPECT_TRUE(dc_->set_user_block_ps(block.data(), 24));
    const uint8_t* pixel = bank->data + size_t(vqd::gs_bank_key_row(vqd::kBankKeyUserPixel)) * 16;
    EXPECT_EQ(std::memcmp(pixel, block.data(), 24), 0);
    EXPECT_EQ(pixel[24], 0);
}

TEST_F(TargetState, TextureSamplerWordsAndLevelLocks) {
    const int32_t id = vqd::gs_create_texture_2d(100, 60, 0x8110ED57, 4, nullptr, 0, 0, "levels");
    ASSERT_GE(id, 0);
    EXPECT_EQ(vqd::gs_texture_sampler_word(id), vqd::kTextureSamplerWordDefault);
    vqd::gs_set_texture_address(id, 0, -1, -1);
    EXPECT_EQ((vqd::gs_texture_sampler_word(id) >> 3) & 0x1FF, 3u | 3u << 3 | 3u << 6);
    vqd::gs_set_texture_filter(id, 5);
    EXPECT_EQ(vqd::gs_texture_sampler_word(id) & 7, 1u);
    vqd::gs_set_texture_filter(-1, 0);  // does nothing
    vqd::cgs_texture_map_record out{};
    void* level = vqd::gs_texture_lock_level(&out, id, 3);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(out.width, 12u);
    EXPECT_EQ(out.height, 7u);
    EXPECT_EQ(out.row_pitch, 12u * 4);
    auto* update = reinterpret_cast<vqd::cpacket_cmd_tex_update*>(c_->cursor);
    vqd::gs_texture_unlock_level(id, 3);
    EXPECT_EQ(static_cast<uint32_t>(update->header.class_word), uint32_t{vqd::kPacketTexUpdate});
    EXPECT_EQ(update->handle, uint32_t(id) + 1);
    EXPECT_EQ(update->level, 3u);
    EXPECT_EQ(vqd::gs_frame_span(update->data_offset, 0), level);
    vqd::gs_flush_immediate(1);
    // A texture with two references survives one release.
    vqd::gs_addref_texture(id);
    vqd::gs_release_texture(id);
    EXPECT_TRUE(vqd::gs_texture_is_ready(id));
    vqd::gs_release_texture(id);
}

// A level upload writes that level of slice 0; a level past the chain names nothing, not a level of the
// next slice.
TEST_F(TargetState, LevelUploadsOfAnArrayKeepToSliceZeroAndRefuseALevelPastTheChain) {
    const uint32_t handle = vqd::cgs_texture_create(10, 4, 4, 2, 3, vqd::kFormatR8G8B8A8, 0x820,
                                                    vqd::cgs_texture_unique_key(), 0, nullptr, nullptr);
    const uint32_t staging = vqd::cgs_texture_create(10, 4, 4, 2, 3, vqd::kFormatR8G8B8A8,
                                                     vqd::kTextureUsageStaging, vqd::cgs_texture_unique_key(), 0,
                                                     nullptr, nullptr);
    ASSERT_NE(handle, 0u);
    ASSERT_NE(staging, 0u);
    const int32_t id = int32_t(handle) - 1;
    struct upload {
        uint32_t level, value;
    };
    for (const upload u : {upload{1, 9}, upload{3, 0xAB}}) {
        vqd::cgs_texture_map_record out{};
        auto* p = static_cast<uint32_t*>(vqd::gs_texture_lock_level(&out, id, u.level));
        ASSERT_NE(p, nullptr) << u.level;
        for (uint32_t i = 0; i < out.width * out.height; ++i) p[i] = u.value;
        vqd::gs_texture_unlock_level(id, u.level);
    }
    vqd::gs_flush_immediate(1);
    g_gs_context->swap_chain.immediate->copy_resource(vqd::cgs_texture_get_gpu(staging)->resource,
                                                      vqd::cgs_texture_get_gpu(handle)->resource);
    struct texel {
        uint32_t code, want;
    };
    for (const texel t : {texel{1, 9}, texel{0, 0}, texel{2, 0}, texel{1u << 8, 0}}) {
        auto* p = static_cast<const uint32_t*>(vqd::cgs_texture_map(nullptr, staging, 1, t.code));
        ASSERT_NE(p, nullptr) << std::hex << t.code;
        EXPECT_EQ(p[0], t.want) << std::hex << t.code;
        vqd::cgs_texture_unmap(staging, t.code);
    }
    vqd::cgs_texture_release(staging);
    vqd::cgs_texture_release(handle);
}

// A volume's level lock holds every depth slice of the level: the lock taken after it does not share its
// memory, and the upload writes each slice with what was written for it.
TEST_F(TargetState, AVolumeLevelLockHoldsEveryDepthSlice) {
    constexpr uint32_t kVolume = 4, kDepth = 3;
    const uint32_t volume = vqd::cgs_texture_create(kVolume, 4, 4, kDepth, 1, vqd::kFormatR8G8B8A8, 0x820,
                                                    vqd::cgs_texture_unique_key(), 0, nullptr, nullptr);
    const uint32_t staging = vqd::cgs_texture_create(kVolume, 4, 4, kDepth, 1, vqd::kFormatR8G8B8A8,
                                                     vqd::kTextureUsageStaging, vqd::cgs_texture_unique_key(), 0,
                                                     nullptr, nullptr);
    const int32_t next = vqd::gs_create_texture_2d(4, 4, 0x8110ED57, 1, nullptr, 0, 0, "after the volume");
    ASSERT_NE(volume, 0u);
    ASSERT_NE(staging, 0u);
    ASSERT_GE(next, 0);
    const int32_t id = int32_t(volume) - 1;
    vqd::cgs_texture_map_record out{};
    auto* p = static_cast<uint8_t*>(vqd::gs_texture_lock_level(&out, id, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(out.row_pitch, 16u);
    EXPECT_EQ(out.depth_pitch, 64u);
    for (uint32_t z = 0; z < kDepth; ++z) std::memset(p + size_t(z) * out.depth_pitch, int(0x10 + z), out.depth_pitch);
    vqd::cgs_texture_map_record other{};
    auto* q = static_cast<uint8_t*>(vqd::gs_texture_lock_level(&other, next, 0));
    ASSERT_NE(q, nullptr);
    std::memset(q, 0xEE, size_t(other.row_pitch) * other.height);
    vqd::gs_texture_unlock_level(id, 0);
    vqd::gs_texture_unlock_level(next, 0);
    vqd::gs_flush_immediate(1);
    g_gs_context->swap_chain.immediate->copy_resource(vqd::cgs_texture_get_gpu(staging)->resource,
                                                      vqd::cgs_texture_get_gpu(volume)->resource);
    vqd::cgs_texture_map_record read{};
    const auto* v = static_cast<const uint8_t*>(vqd::cgs_texture_map(&read, staging, 1, 0));
    ASSERT_NE(v, nullptr);
    for (uint32_t z = 0; z < kDepth; ++z)
        for (uint32_t y = 0; y < 4; ++y)
            EXPECT_EQ(v[size_t(z) * read.depth_pitch + size_t(y) * read.row_pitch], 0x10 + z) << z << " " << y;
    vqd::cgs_texture_unmap(staging, 0);
    vqd::cgs_texture_release(staging);
    vqd::cgs_texture_release(volume);
    vqd::gs_release_texture(next);
}

TEST_F(TargetState, ClearsResolvesAndRestoresRecordTheirFieldsAndSendTheFullStateAfter) {
    const int32_t target = vqd::gs_create_render_texture(64, 32, nullptr, 0, 1, "resolve");
    ASSERT_GE(target, 0);
    vqd::gs_bind_render_target(target, 0);
    // A drawing state the restore must put back: shaders, the custom blend mode, a depth mode, a parameter.
    c_->vs_index = 3;
    c_->ps_index = 4;
    uint8_t* blend = reinterpret_cast<uint8_t*>(&c_->blend_key);
    blend[0] = 0xFE;
    blend[3] = 0x11;
    vqd::gs_set_depth_mode(2);
    c_->draw_params[2] = 9;

    auto* clear = reinterpret_cast<vqd::cpacket_cmd_clear*>(c_->cursor);
    c_->sent_vs_index = 3;
    vqd::gs_clear(7, 0xFF000000u);
    ASSERT_EQ(static_cast<uint32_t>(clear->header.class_word), uint32_t{vqd::kPacketClear});
    EXPECT_EQ(clear->flags, 7u);
    EXPECT_EQ(clear->colour, 0xFF000000u);
    EXPECT_EQ(c_->sent_vs_index, 0u);

    auto* resolve = reinterpret_cast<vqd::cpacket_cmd_rt_resolve*>(c_->cursor);
    c_->sent_vs_index = 3;
    EXPECT_EQ(vqd::gs_resolve_render_target(77, 0x100), 0);
    ASSERT_EQ(static_cast<uint32_t>(resolve->header.class_word), uint32_t{vqd::kPacketRtResolve});
    EXPECT_EQ(resolve->bound_target, uint32_t(target));  // the target bound when it was recorded
    EXPECT_EQ(resolve->destination, 77u);
    EXPECT_EQ(resolve->flags, 0x100u);
    EXPECT_EQ(c_->sent_vs_index, 0u);
    EXPECT_EQ(c_->vs_index, 3u);  // a resolve leaves the drawing state alone

    auto* restore = reinterpret_cast<vqd::cpacket_cmd_rt_restore*>(c_->cursor);
    EXPECT_EQ(vqd::gs_restore_render_target(78, 0x200), 0);
    ASSERT_EQ(static_cast<uint32_t>(restore->header.class_word), uint32_t{vqd::kPacketRtRestore});
    EXPECT_EQ(restore->source, 78u);
    EXPECT_EQ(restore->flags, 0x200u);
    EXPECT_EQ(c_->vs_index, 0u);
    EXPECT_EQ(c_->ps_index, 0u);
    EXPECT_EQ(c_->vertex_format, nullptr);
    EXPECT_EQ(blend[0] & 0x0F, 0);
    for (int i = 1; i < 7; ++i) EXPECT_EQ(blend[i], 0xF0) << i;
    EXPECT_EQ(vqd::gs_get_depth_mode(), 0u);
    EXPECT_EQ(c_->draw_params[2], 0u);
    EXPECT_EQ((c_->raster_key >> 2) & 3, 3u);
    EXPECT_EQ(c_->dirty & 0x477, 0x477u);
    vqd::gs_bind_render_target(0, 0);
    vqd::gs_release_texture(target);
}

TEST(TextureFileHints, FilterAndAddressComeFromBytesFiveAndSix) {
    struct Case {
        uint8_t byte5, byte6;
        uint16_t filter;         // bits 0-2
        uint16_t u, v, w;        // address modes: 1 wrap, 2 mirror, 3 clamp
    };
    const Case kCases[] = {
        {0x00, 0x00, 7, 1, 1, 1},  // no hints: trilinear, wrap
        {0x09, 0x00, 1, 1, 1, 1},  // m = 1, n = 1: filter index 5, mip-linear only
        {0x08, 0x00, 7, 1, 1, 1},  // m = 1 otherwise: index 3
        {0x0A, 0x00, 7, 1, 1, 1},
        {0x10, 0x00, 6, 1, 1, 1},  // m = 2: index 2, bilinear
        {0x11, 0x00, 6, 1, 1, 1},  // m = 2 wins over n = 1
        {0x01, 0x00, 0, 1, 1, 1},  // n = 1: index 0, point
        {0x18, 0x00, 7, 1, 1, 1},  // m = 3: index 1
        {0x00, 0x01, 7, 3, 1, 3},  // a = 1: U and W clamp
        {0x00, 0x02, 7, 2, 2, 2},  // a = 2: U, W and V mirror
        {0x00, 0x04, 7, 1, 3, 1},  // b = 1: V clamp
        {0x00, 0x06, 7, 2, 3, 2},  // b = 1 wins for V over a = 2
        {0x00, 0x03, 7, 1, 1, 1},  // a = 3: wrap
    };
    for (const Case& k : kCases) {
        const uint16_t word = vqd::gs_sampler_word_from_file_hints(k.byte5, k.byte6);
        const uint16_t want = k.filter | k.u << 3 | k.v << 6 | k.w << 9 | 1u << 12;
        EXPECT_EQ(word, want) << std::hex << int(k.byte5) << " " << int(k.byte6);
    }
    EXPECT_EQ(vqd::gs_sampler_word_from_file_hints(0, 0), vqd::kTextureSamplerWordDefault);
}

TEST_F(TargetState, ATextureMadeFromAFileTakesItsSamplerWordFromTheFile) {
    // An uncompressed 2 x 1 TGA; type 2 reads no colour map, so bytes 5 and 6 are free to carry hints.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0x10, 0x01, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x20};
    for (int i = 0; i < 8; ++i) tga.push_back(uint8_t(10 * i));
    const int32_t id = vqd::gs_create_texture_from_memory(tga.data(), tga.size(), "hinted", 0, 0);
    ASSERT_GE(id, 0);
    // Bilinear, clamp in U and W, wrap in V.
    EXPECT_EQ(vqd::gs_texture_sampler_word(id), uint16_t(6 | 3 << 3 | 1 << 6 | 3 << 9 | 1 << 12));
    // Changed by hand, and derived from the file again.
    vqd::gs_set_texture_filter(id, 1);
    EXPECT_EQ(vqd::gs_texture_file_sampler_word(id), uint16_t(6 | 3 << 3 | 1 << 6 | 3 << 9 | 1 << 12));
    vqd::gs_release_texture(id);
    // A texture made from parameters keeps the header-less word.
    const int32_t plain = vqd::gs_create_texture_2d(4, 4, 0x8110ED57, 1, nullptr, 0, 0, "plain");
    ASSERT_GE(plain, 0);
    EXPECT_EQ(vqd::gs_texture_file_sampler_word(plain), vqd::kTextureSamplerWordDefault);
    vqd::gs_release_texture(plain);
}

TEST_F(TargetState, RenderTexturesReportTheSizeTheirCreatorAskedFor) {
    ASSERT_TRUE(vqd::gs_add_target_size_remap(200, 100, 100, 50));
    const int32_t id = vqd::gs_create_render_texture(200, 100, nullptr, 0, 1, "scaled");
    ASSERT_GE(id, 0);
    EXPECT_EQ(vqd::gs_get_texture_width(id), 200u);
    EXPECT_EQ(vqd::gs_get_texture_height(id), 100u);
    vqd::gs_release_texture(id);
    vqd::gs_clear_target_size_remaps();
}

TEST_F(TargetState, CopiesOutOfABoundTargetWaitUntilItIsUnbound) {
    const int32_t a = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "source");
    const int32_t b = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "other");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const vqd::cgs_target_binding bound{uint32_t(a) + 1, 0};
    dc_->set_render_targets(&bound, 1, nullptr, 0);
    const uint64_t copies = ctx_->counters().copies;
    EXPECT_EQ(dc_->copy_texture(uint32_t(b) + 1, uint32_t(a) + 1, 0, 0, 0), 0);
    EXPECT_EQ(dc_->copy_count, 1u);
    EXPECT_EQ(ctx_->counters().copies, copies);
    // Into the bound target: at once.
    EXPECT_EQ(dc_->copy_texture(uint32_t(a) + 1, uint32_t(b) + 1, 0, 0, 0), 0);
    EXPECT_EQ(dc_->copy_count, 1u);
    EXPECT_EQ(ctx_->counters().copies, copies + 1);
    dc_->unbind_render_targets();
    EXPECT_EQ(dc_->copy_count, 0u);
    EXPECT_EQ(ctx_->counters().copies, copies + 2);
    vqd::gs_release_texture(a);
    vqd::gs_release_texture(b);
}

// Flag 1 (copy now) and flag 4 (no deferral test) read a bound colour target at once, and a bound depth
// texture is never held: only a plain copy out of a bound colour target waits for the unbind.
TEST_F(TargetState, OnlyAPlainCopyOutOfABoundColourTargetWaits) {
    const int32_t colour = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "bound colour");
    const int32_t depth = vqd::gs_create_depth_texture(16, 16, 0, 0, "bound depth");
    const int32_t other = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "copy destination");
    const int32_t depth_copy = vqd::gs_create_depth_texture(16, 16, 0, 0, "depth copy");
    ASSERT_GE(colour, 0);
    ASSERT_GE(depth, 0);
    ASSERT_GE(other, 0);
    ASSERT_GE(depth_copy, 0);
    vqd::cgs_render_surface* depth_surface = vqd::gs_render_surface_get(uint32_t(depth) + 1);
    ASSERT_NE(depth_surface, nullptr);
    const vqd::cgs_target_binding bound{uint32_t(colour) + 1, 0};
    struct Case {
        const char* what;
        int32_t source, destination;
        uint32_t flags;
        bool waits;
    };
    const Case kCases[] = {{"colour, plain", colour, other, 0, true},
                           {"colour, copy now", colour, other, 1, false},
                           {"colour, no deferral test", colour, other, 4, false},
                           {"depth, plain", depth, depth_copy, 0, false}};
    for (const Case& c : kCases) {
        dc_->set_render_targets(&bound, 1, depth_surface, 0);
        ASSERT_EQ(dc_->depth_target, depth_surface) << c.what;
        const uint64_t copies = ctx_->counters().copies;
        EXPECT_EQ(dc_->copy_texture(uint32_t(c.destination) + 1, uint32_t(c.source) + 1, 0, 0, c.flags), 0)
            << c.what;
        EXPECT_EQ(dc_->copy_count, c.waits ? 1u : 0u) << c.what;
        EXPECT_EQ(ctx_->counters().copies, copies + (c.waits ? 0 : 1)) << c.what;
        dc_->unbind_render_targets();
        EXPECT_EQ(ctx_->counters().copies, copies + 1) << c.what;
    }
    depth_surface->release();
    vqd::gs_release_texture(depth_copy);
    vqd::gs_release_texture(other);
    vqd::gs_release_texture(depth);
    vqd::gs_release_texture(colour);
}

// Every target change flags the camera block, also when the new target has the size of the old one: the bind
// let go of the bound buffers, so the block is uploaded and bound again at the next draw.
TEST_F(TargetState, EachTargetChangeFlagsTheCameraBlockEvenAtTheSameSize) {
    const int32_t a = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "same_a");
    const int32_t b = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "same_b");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const uint64_t location = vqd::gs_bank_location(vqd::kBankKeyCamera, vqd::kCameraViewportSizeRow * 16);
    const vqd::cgs_target_binding first{uint32_t(a) + 1, 0}, second{uint32_t(b) + 1, 0};
    dc_->set_render_targets(&first, 1, nullptr, 0);
    vqd::gs_bank_dirty_word(dc_->constant_bank, location) = 0;
    dc_->set_render_targets(&second, 1, nullptr, 0);
    EXPECT_NE(vqd::gs_bank_dirty_word(dc_->constant_bank, location) & vqd::gs_bank_dirty_bit(location), 0u);
    dc_->unbind_render_targets();
    vqd::gs_release_texture(a);
    vqd::gs_release_texture(b);
}

TEST_F(TargetState, NewTargetsLeaveTheDeviceWithTheTargetsAndTheKeptTexturesAlone) {
    const int32_t a = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "first");
    const int32_t b = vqd::gs_create_render_texture(16, 16, nullptr, 0, 1, "second");
    const int32_t t = vqd::gs_create_texture_2d(8, 8, 0x8110ED57, 1, nullptr, 0, 0, "sampled");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(t, 0);
    const uint32_t handle = uint32_t(t) + 1;
    plat::gpu::shader_resource_view* view = vqd::cgs_texture_get(handle)->gpu->shader_view();
    ASSERT_NE(view, nullptr);
    const auto& bound = *ctx_->state().bound;
    const uint32_t vs = static_cast<uint32_t>(plat::gpu::shader_stage::vertex);
    const uint32_t ps = static_cast<uint32_t>(plat::gpu::shader_stage::pixel);
    const auto device_holds_nothing_but = [&](uint32_t pixel_end) {
        for (uint32_t s = 0; s < plat::gpu::kShaderStageCount; ++s) {
            EXPECT_EQ(bound.stages[s].srv.end, s == ps ? pixel_end : 0u) << s;
            EXPECT_EQ(bound.stages[s].cb.end, 0u) << s;
            EXPECT_EQ(bound.stages[s].sh.get(), nullptr) << s;
        }
        EXPECT_EQ(bound.vb.end, 0u);
        EXPECT_EQ(bound.ib.get(), nullptr);
        EXPECT_EQ(bound.cs_uav.end, 0u);
    };
    // Textures in two stages and the constant bank's buffers on the device.
    const vqd::cgs_target_binding first{uint32_t(a) + 1, 0}, second{uint32_t(b) + 1, 0};
    dc_->set_render_targets(&first, 1, nullptr, 0);
    dc_->bind_texture(vqd::kBindVertex, 0, handle);
    dc_->bind_texture(vqd::kBindPixel, 2, handle);
    dc_->apply_draw_state();
    ASSERT_EQ(bound.stages[vs].srv[0].get(), view);
    ASSERT_EQ(bound.stages[ps].srv[2].get(), view);
    ASSERT_NE(bound.stages[vs].cb.end + bound.stages[ps].cb.end, 0u);

    // New targets keeping the pixel textures: the device is cleared once and gets back only the kept texture.
    ctx_->enable_call_log(true);
    dc_->set_render_targets(&second, 1, nullptr, 0x80000);
    EXPECT_EQ(calls("clear_state"), 1u);
    EXPECT_EQ(calls("om_set_render_targets"), 1u);  // the binding alone: the clear took the old targets off
    EXPECT_EQ(calls("set_constant_buffers") + calls("ia_set_vertex_buffers") + calls("ia_set_index_buffer") +
                  calls("cs_set_unordered_access_views"),
              0u);
    ASSERT_EQ(calls("set_shader_resources"), 1u);
    device_holds_nothing_but(3);
    EXPECT_EQ(bound.stages[ps].srv[2].get(), view);
    EXPECT_EQ(bound.rtv.end, 1u);
    EXPECT_EQ(dc_->texture_handle[vqd::kBindPixel][2], handle);
    EXPECT_EQ(dc_->texture_handle[vqd::kBindVertex][0], 0u);
    for (uint32_t s = 0; s < vqd::kGsStageCount; ++s)
        for (uint32_t r = 0; r < 14; ++r) EXPECT_EQ(dc_->cb_id[s][r], 0u);

    // Taking the targets off with no binding after it unbinds on the device itself.
    dc_->apply_draw_state();
    ASSERT_NE(bound.stages[vs].cb.end + bound.stages[ps].cb.end, 0u);
    dc_->unbind_render_targets();
    device_holds_nothing_but(0);
    EXPECT_EQ(bound.rtv.end, 0u);
    EXPECT_EQ(dc_->texture_handle[vqd::kBindPixel][2], 0u);
    vqd::gs_release_texture(t);
    vqd::gs_release_texture(a);
    vqd::gs_release_texture(b);
}

TEST_F(TargetState, ANewVertexShaderDropsTheStageProgram) {
    dc_->stage_program_index = 5;
    dc_->dirty_draw = 0;
    vqd::cpacket_draw_up p{};
    p.base.header.state_mask = 1u << 4;
    p.base.vs_index = 3;
    ASSERT_TRUE(vqd::gs_apply_packet_state(dc_, &p.base));
    EXPECT_EQ(dc_->vs_index, 3u);
    EXPECT_EQ(dc_->stage_program_index, 0u);
    EXPECT_EQ(dc_->dirty_draw & 0xF0, vqd::kDcDirtyVertexShader | vqd::kDcDirtyStageProgram | vqd::kDcDirtyVertexFormat);
    dc_->vs_index = 0;
    dc_->apply_draw_state();
}

TEST_F(TargetState, KindOneTexturesAreNeverSampledAnisotropically) {
    const int32_t id = vqd::gs_create_texture_2d(8, 8, 0x8110ED57, 1, nullptr, 0, 0, "kind");
    ASSERT_GE(id, 0);
    vqd::cgs_texture* t = vqd::cgs_texture_get(uint32_t(id) + 1);
    ASSERT_NE(t, nullptr);
    const uint32_t flags = t->flags;
    constexpr uint32_t kSlot = 3;
    // An anisotropic request (x8) on pixel slot 3, with an ordinary texture bound there.
    vqd::cgs_sampler_key& key = dc_->sampler_key[vqd::kSamplerPixel][kSlot];
    key.w[0] = (vqd::kGsSamplerKeyWord0 & ~7u) | 0x10u | (7u << 21);
    dc_->bind_texture(vqd::kBindPixel, kSlot, uint32_t(id) + 1);
    dc_->apply_draw_state();
    EXPECT_EQ(dc_->applied_sampler[vqd::kSamplerPixel][kSlot].w[0] & 0x10u, 0x10u);
    // The same texture as kind 1: the slot is sent again, plain trilinear, the request unchanged.
    t->flags = (flags & 0x0FFFFFFFu) | (1u << 28);
    dc_->dirty_draw |= uint64_t{1} << (vqd::kDcDirtyPixelSampler0 + kSlot);
    ctx_->enable_call_log(true);
    dc_->apply_draw_state();
    EXPECT_EQ(calls("set_samplers"), 1u);
    const uint32_t sent = dc_->applied_sampler[vqd::kSamplerPixel][kSlot].w[0];
    EXPECT_EQ(sent & 0x10u, 0u);
    EXPECT_EQ((sent >> 21) & 0xF, 0u);
    EXPECT_EQ(sent & 7u, 7u);
    EXPECT_EQ(key.w[0] & 0x10u, 0x10u);
    // Back to an ordinary texture: the anisotropic sampler goes out again.
    t->flags = flags;
    dc_->dirty_draw |= uint64_t{1} << (vqd::kDcDirtyPixelSampler0 + kSlot);
    ctx_->clear_call_log();
    dc_->apply_draw_state();
    EXPECT_EQ(calls("set_samplers"), 1u);
    EXPECT_EQ(dc_->applied_sampler[vqd::kSamplerPixel][kSlot].w[0] & 0x10u, 0x10u);
    dc_->reset_textures();
    vqd::gs_release_texture(id);
}

TEST_F(TargetState, DispatchStateSendsChangedComputeSamplersInOneRun) {
    dc_->apply_dispatch_state();
    for (const uint32_t slot : {4u, 5u}) {
        dc_->sampler_key[vqd::kSamplerCompute][slot].w[0] = (vqd::kGsSamplerKeyWord0 & ~0x700u) | (3u << 8);
        dc_->dirty_compute |= uint64_t{1} << (16 + slot);
    }
    ctx_->enable_call_log(true);
    dc_->apply_dispatch_state();
    ASSERT_EQ(calls("set_samplers"), 1u);
    for (size_t i = 0; i < ctx_->call_log_size(); ++i)
        if (std::string(ctx_->call_log_entry(i)) == "set_samplers") {
            EXPECT_EQ(ctx_->call_log_arg(i, 0), static_cast<uint32_t>(plat::gpu::shader_stage::compute));
            EXPECT_EQ(ctx_->call_log_arg(i, 1), 4u);
            EXPECT_EQ(ctx_->call_log_arg(i, 2), 2u);
        }
    EXPECT_EQ(dc_->dirty_compute, 0u);
    // Nothing pending: nothing sent.
    ctx_->clear_call_log();
    dc_->apply_dispatch_state();
    EXPECT_EQ(calls("set_samplers"), 0u);
}

}  // namespace
