// Draw packets and their state on the execution side: what a draw's snapshot carries, what the state
// cache sends to the device for it, and the bounds the execution side keeps against packet data.
#include "engine/gs/draw_packets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

namespace draw_state_test {

struct vertex {
    float x, y, z, w;
};

// Device calls that carry pipeline state (everything but draws, maps and the vertex ring's stream 0).
bool is_state_call(const std::string& name) {
    static const char* const kNames[] = {
        "rs_set_state",         "om_set_blend_state",    "om_set_depth_stencil_state", "set_shader",
        "set_samplers",         "set_shader_resources",  "set_constant_buffers",       "ia_set_input_layout",
        "ia_set_primitive_topology", "om_set_render_targets", "ia_set_index_buffer",
    };
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

}  // namespace draw_state_test

class DrawState : public render_test::RenderBackend {
protected:
    void SetUp() override {
        render_test::RenderBackend::SetUp();
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
        c_ = vqd::gs_current_render_context();
        dc_ = vqd::g_gs_context->device_context;
        ASSERT_NE(c_, nullptr);
        ASSERT_NE(dc_, nullptr);
        ctx_ = dc_->immediate;
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        ctx_->enable_call_log(false);
        render_test::RenderBackend::TearDown();
    }
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < ctx_->call_log_size(); ++i) out.emplace_back(ctx_->call_log_entry(i));
        return out;
    }
    // The device calls made while f runs.
    template <typename F>
    std::vector<std::string> logged(F f) {
        ctx_->enable_call_log(true);
        ctx_->clear_call_log();
        f();
        std::vector<std::string> out = log();
        ctx_->enable_call_log(false);
        return out;
    }

    vqd::render_context* c_ = nullptr;
    vqd::cgs_device_context* dc_ = nullptr;
    plat::gpu::context* ctx_ = nullptr;
};

TEST_F(DrawState, ASecondIdenticalDrawSendsNoState) {
    const draw_state_test::vertex v[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    vqd::gs_set_depth_mode(1);
    vqd::gs_set_depth_bias(300.0f / 16777215.0f, 1.0f);
    c_->draw_params[0] = 5;
    c_->dirty |= uint64_t{1} << vqd::kDirtyDrawParams;
    auto* first = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    const std::vector<std::string> one = logged([&] { vqd::gs_draw_triangles_up(v, 3, sizeof v[0]); });
    EXPECT_NE(first->base.header.state_mask, 0u);
    size_t first_state = 0;
    for (const std::string& n : one) first_state += draw_state_test::is_state_call(n);
    EXPECT_GT(first_state, 0u);

    auto* second = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    const std::vector<std::string> two = logged([&] { vqd::gs_draw_triangles_up(v, 3, sizeof v[0]); });
    ASSERT_EQ(static_cast<uint32_t>(second->base.header.class_word), uint32_t{vqd::kPacketDrawUp});
    EXPECT_EQ(second->base.header.state_mask, 0u);
    size_t draws = 0;
    for (const std::string& n : two) {
        EXPECT_FALSE(draw_state_test::is_state_call(n)) << n;
        draws += n == "draw";
    }
    EXPECT_EQ(draws, 1u);
}

TEST_F(DrawState, ChangedPixelSamplersGoOutInRunsOfAdjacentSlots) {
    dc_->apply_draw_state();
    for (const uint32_t s : {0u, 1u, 2u, 5u, 6u}) {
        // Clamp in U instead of wrap.
        dc_->sampler_key[vqd::kSamplerPixel][s].w[0] = (vqd::kGsSamplerKeyWord0 & ~0x700u) | (3u << 8);
        dc_->dirty_draw |= uint64_t{1} << (vqd::kDcDirtyPixelSampler0 + s);
    }
    ctx_->enable_call_log(true);
    ctx_->clear_call_log();
    dc_->apply_draw_state();
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (size_t i = 0; i < ctx_->call_log_size(); ++i)
        if (std::string(ctx_->call_log_entry(i)) == "set_samplers") {
            EXPECT_EQ(ctx_->call_log_arg(i, 0), static_cast<uint32_t>(plat::gpu::shader_stage::pixel));
            runs.emplace_back(ctx_->call_log_arg(i, 1), ctx_->call_log_arg(i, 2));
        }
    EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}, {5, 2}}));
    // Sent: a second apply with the same keys makes no call.
    for (const uint32_t s : {0u, 1u, 2u, 5u, 6u}) dc_->dirty_draw |= uint64_t{1} << (vqd::kDcDirtyPixelSampler0 + s);
    ctx_->clear_call_log();
    dc_->apply_draw_state();
    for (const std::string& n : log()) EXPECT_NE(n, "set_samplers");
}

TEST_F(DrawState, AllFortyEightPaletteMatricesReachTheDevice) {
    // A vertex shader that reads the palette's groups 5, 6 and 7 (registers 112-255).
    constexpr uint16_t kShader = 7;
    const uint32_t groups = (1u << 5) | (1u << 6) | (1u << 7);
    vqd::g_render.vs_table[kShader] = {uint64_t{groups} << 16, vqd::gs_vs_groups_block_mask(groups)};
    c_->vs_index = kShader;
    c_->dirty |= uint64_t{1} << vqd::kDirtyVertexShader;
    std::vector<float> rows(48 * 12);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<float>(i + 1);
    // A palette past the 48 matrices is refused whole.
    std::vector<float> too_many(49 * 12, -1.0f);
    EXPECT_FALSE(vqd::gs_upload_matrix_palette_rows(too_many.data(), 49));
    ASSERT_TRUE(vqd::gs_upload_matrix_palette_rows(rows.data(), 48));
    EXPECT_EQ(std::memcmp(&c_->vs_registers[112], rows.data(), rows.size() * sizeof(float)), 0);

    const draw_state_test::vertex v[3] = {};
    auto* p = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    EXPECT_EQ(p->base.header.state_mask & (uint64_t{0x7F} << 33), uint64_t{0x70} << 33);
    // The three groups' constant buffers on vertex registers 5-7 hold the 144 rows in order.
    std::vector<uint8_t> sent;
    for (const uint32_t g : {5u, 6u, 7u}) {
        const auto* b = dc_->cb_object[vqd::kBindVertex][g];
        ASSERT_NE(b, nullptr) << g;
        const std::vector<uint8_t> bytes = gs_test::read_buffer(b->inner.buffer);
        const uint32_t from[] = {0, 0, 0, 0, 0, vqd::kPaletteFirstRegister, 136, 224};
        const uint32_t to[] = {0, 0, 0, 0, 0, 136, 224, 256};
        ASSERT_GE(bytes.size(), size_t(to[g] - from[g]) * 16) << g;
        sent.insert(sent.end(), bytes.begin(), bytes.begin() + (to[g] - from[g]) * 16);
    }
    ASSERT_EQ(sent.size(), rows.size() * sizeof(float));
    EXPECT_EQ(std::memcmp(sent.data(), rows.data(), sent.size()), 0);
}

TEST_F(DrawState, PacketOffsetsOutsideFrameMemoryAreRefused) {
    struct Case {
        uint64_t mask;
        uint32_t offset;
        bool applied;
    };
    // The per-draw block is read as 256 bytes; constant groups as their whole size.
    const Case kCases[] = {
        {uint64_t{1} << 10, static_cast<uint32_t>(vqd::kFrameMemoryBytes - 256), true},
        {uint64_t{1} << 10, static_cast<uint32_t>(vqd::kFrameMemoryBytes - 64), false},
        {uint64_t{1} << 10, 0xFFFFFFF0u, false},
        {uint64_t{1} << 33, static_cast<uint32_t>(vqd::kFrameMemoryBytes - 16), false},
        {uint64_t{1} << 41, 0xFFFFFFC0u, false},
    };
    for (const Case& c : kCases) {
        vqd::cpacket_draw_up p{};
        p.base.header.state_mask = c.mask;
        p.base.draw_params_offset = c.offset;
        p.base.vs_bank_offsets[0] = c.offset;
        p.base.ps_bank_offsets[0] = c.offset;
        EXPECT_EQ(vqd::gs_apply_packet_state(dc_, &p.base), c.applied) << std::hex << c.mask << " " << c.offset;
    }
}

TEST_F(DrawState, BorderAddressingTakesTheSlotsBorderColour) {
    // The shader reads pixel slots 0-3.
    constexpr uint16_t kShader = 9;
    vqd::g_render.ps_table[kShader] = {0xF, 0};
    c_->ps_index = kShader;
    c_->dirty |= uint64_t{1} << vqd::kDirtyPixelShader;
    vqd::g_render.border_color_index[2] = 9;
    vqd::g_render.border_color_index[3] = 9;
    c_->ps_sampler_words[2] = 0x1000 | (4 << 3) | (4 << 6) | 7;  // border in U and V
    c_->ps_sampler_words[3] = 0x1000 | (1 << 3) | (1 << 6) | 7;  // wrap
    c_->dirty |= uint64_t{0xF} << vqd::kDirtyPixelTexture0;
    const draw_state_test::vertex v[3] = {};
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    const vqd::gs_sampler_set& list = dc_->override_list[vqd::kSamplerPixel];
    EXPECT_EQ((list.words[2] >> 4) & 0xFFFF, c_->ps_sampler_words[2]);
    EXPECT_EQ((list.words[2] >> 20) & 0x7F, 9u);
    EXPECT_EQ((list.words[3] >> 20) & 0x7F, 0u);
    EXPECT_EQ(list.words[2] & 0xF, 2u);  // the slot field stays
    // The list's version follows its content.
    vqd::gs_sampler_set again = list;
    again.rehash();
    EXPECT_EQ(again.hash, list.hash);
}

TEST_F(DrawState, TextureChangesInSlotsTheShaderDoesNotReadAreNotSent) {
    constexpr uint16_t kShader = 10;
    vqd::g_render.ps_table[kShader] = {0x1, 0};  // slot 0 only
    c_->ps_index = kShader;
    c_->dirty |= uint64_t{1} << vqd::kDirtyPixelShader;
    const draw_state_test::vertex v[3] = {};
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    c_->ps_textures[4] = 3;
    c_->dirty |= uint64_t{1} << (vqd::kDirtyPixelTexture0 + 4);
    auto* p = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    EXPECT_EQ(p->base.header.state_mask, 0u);
    EXPECT_EQ(p->base.ps_textures[4], 0u);
}

TEST_F(DrawState, InstancedQuadsDrawSixIndicesPerFourVertices) {
    size_t found = 0;
    ctx_->enable_call_log(true);
    ctx_->clear_call_log();
    vqd::gs_draw_instanced(vqd::kPrimitiveQuads, 8, 10);
    for (size_t i = 0; i < ctx_->call_log_size(); ++i)
        if (std::string(ctx_->call_log_entry(i)) == "draw_indexed_instanced") {
            EXPECT_EQ(ctx_->call_log_arg(i, 0), 12u);
            EXPECT_EQ(ctx_->call_log_arg(i, 1), 10u);
            ++found;
        }
    EXPECT_EQ(found, 1u);
}

TEST_F(DrawState, PendingUploadsPastTheirRoomAreRefused) {
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i <= vqd::kPendingUploadCapacity; ++i) {
        const int32_t id = vqd::gs_create_texture_2d(16, 8, 0x8110ED57, 1, nullptr, 0, 0, "upload");
        ASSERT_GE(id, 0);
        ids.push_back(id);
    }
    for (uint32_t i = 0; i < vqd::kPendingUploadCapacity; ++i)
        EXPECT_NE(vqd::gs_texture_lock_level(nullptr, ids[i], 0), nullptr) << i;
    EXPECT_EQ(vqd::gs_texture_lock_level(nullptr, ids.back(), 0), nullptr);
    EXPECT_EQ(c_->pending_upload_count, vqd::kPendingUploadCapacity);
    // Unlocking gives the room back; an unlock of what was never locked does nothing.
    vqd::gs_texture_unlock_level(ids.back(), 0);
    for (uint32_t i = 0; i < vqd::kPendingUploadCapacity; ++i) vqd::gs_texture_unlock_level(ids[i], 0);
    EXPECT_EQ(c_->pending_upload_count, 0u);
    EXPECT_NE(vqd::gs_texture_lock_level(nullptr, ids.back(), 0), nullptr);
    vqd::gs_texture_unlock_level(ids.back(), 0);
    for (const int32_t id : ids) vqd::gs_release_texture(id);
}

// Attaches and lookups of render-texture depth surfaces, and depth-copy marks, from several threads at
// once: every reference an attachment takes is accounted for.
TEST_F(DrawState, AttachmentsAndDepthCopyMarksFromSeveralThreads) {
    constexpr uint32_t kTargets = 8;
    int32_t targets[kTargets];
    for (int32_t& t : targets) {
        t = vqd::gs_create_render_texture(32, 32, nullptr, 0, 1, "rt");
        ASSERT_GE(t, 0);
    }
    vqd::gs_depth_surface* surfaces[2] = {vqd::gs_create_depth_surface(32, 32, 0, 0, nullptr),
                                          vqd::gs_create_depth_surface(32, 32, 0, 0, nullptr)};
    ASSERT_NE(surfaces[0], nullptr);
    ASSERT_NE(surfaces[1], nullptr);
    std::atomic<bool> go{false};
    std::atomic<uint32_t> marks_taken{0};
    std::vector<std::thread> threads;
    for (uint32_t w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            while (!go.load()) std::this_thread::yield();
            for (uint32_t i = 0; i < 2000; ++i) {
                vqd::gs_depth_surface* s = (i + w) % 3 == 0 ? nullptr : surfaces[(i + w) % 2];
                EXPECT_EQ(vqd::gs_attach_depth_surface(targets[(i * 3 + w) % kTargets], s), 0);
            }
        });
    for (uint32_t r = 0; r < 2; ++r)
        threads.emplace_back([&, r] {
            while (!go.load()) std::this_thread::yield();
            for (uint32_t i = 0; i < 4000; ++i) {
                bool found = false;
                vqd::gs_depth_surface* s = vqd::gs_attached_depth_surface(targets[(i + r) % kTargets], &found);
                if (found && s != nullptr) {
                    EXPECT_TRUE(s == surfaces[0] || s == surfaces[1]);
                }
                const int32_t id = 100 + static_cast<int32_t>(i % 64);
                vqd::gs_mark_depth_copy(id);
                if (vqd::gs_take_depth_copy(id)) marks_taken.fetch_add(1);
            }
        });
    go.store(true);
    for (std::thread& t : threads) t.join();
    EXPECT_GT(marks_taken.load(), 0u);
    // Each surface holds its creator's reference and one per target it is attached to.
    for (vqd::gs_depth_surface* s : surfaces) {
        int32_t attached = 0;
        for (const int32_t t : targets) attached += vqd::gs_attached_depth_surface(t, nullptr) == s;
        EXPECT_EQ(s->reference_count, 1 + attached);
    }
    for (const int32_t t : targets) EXPECT_EQ(vqd::gs_attach_depth_surface(t, nullptr), 0);
    for (vqd::gs_depth_surface* s : surfaces) {
        EXPECT_EQ(s->reference_count, 1);
        vqd::gs_depth_surface_release(s);
    }
    for (const int32_t t : targets) vqd::gs_release_texture(t);
}

}  // namespace
