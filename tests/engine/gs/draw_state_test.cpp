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
#include "engine/gs/render_release_queue.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/upload_ring.h"
#include "engine/gs/vb_draw.h"
#include "engine/gs/ib_upload.h"
#include "platform/gpu/gpu_internal.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/gs_fixture.h"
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
    // The draws made while f runs: (name, first argument).
    template <typename F>
    std::vector<std::pair<std::string, uint32_t>> draws_in(F f) {
        ctx_->enable_call_log(true);
        ctx_->clear_call_log();
        f();
        std::vector<std::pair<std::string, uint32_t>> out;
        for (size_t i = 0; i < ctx_->call_log_size(); ++i) {
            std::string n = ctx_->call_log_entry(i);
            if (n.rfind("draw", 0) == 0) out.emplace_back(std::move(n), ctx_->call_log_arg(i, 0));
        }
        ctx_->enable_call_log(false);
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

TEST_F(DrawState, TextureChangesInSlotsTheShaderDoesNotReadWaitForAShaderThatReadsThem) {
    constexpr uint16_t kShader = 10;
    constexpr uint16_t kReadingShader = 11;
    vqd::g_render.ps_table[kShader] = {0x1, 0};          // slot 0 only
    vqd::g_render.ps_table[kReadingShader] = {0x11, 0};  // slots 0 and 4
    c_->ps_index = kShader;
    c_->dirty |= uint64_t{1} << vqd::kDirtyPixelShader;
    const draw_state_test::vertex v[3] = {};
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    c_->ps_textures[4] = 3;
    c_->ps_sampler_words[4] = 0x1000 | 7;
    c_->dirty |= uint64_t{1} << (vqd::kDirtyPixelTexture0 + 4);
    auto* p = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    EXPECT_EQ(p->base.header.state_mask, 0u);
    EXPECT_EQ(p->base.ps_textures[4], 0u);
    EXPECT_NE(c_->dirty & (uint64_t{1} << (vqd::kDirtyPixelTexture0 + 4)), 0u) << "the change stays pending";
    // The first draw with a shader that reads the slot carries it, and only the slot that changed.
    c_->ps_index = kReadingShader;
    c_->dirty |= uint64_t{1} << vqd::kDirtyPixelShader;
    p = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    EXPECT_EQ(p->base.header.state_mask & (uint64_t{0xFFFF} << vqd::kDirtyPixelTexture0),
              uint64_t{1} << (vqd::kDirtyPixelTexture0 + 4));
    EXPECT_EQ(p->base.ps_textures[4], 4u);  // the handle: id + 1
    EXPECT_EQ(p->base.ps_sampler_words[4], 0x1000u | 7);
    EXPECT_EQ(c_->dirty & (uint64_t{1} << (vqd::kDirtyPixelTexture0 + 4)), 0u);
    p = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    EXPECT_EQ(p->base.header.state_mask, 0u) << "sent once";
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

TEST_F(DrawState, AVertexWiderThanThePacketsStrideByteIsRefusedBeforeAnyCopy) {
    std::vector<uint8_t> v(3 * 256, 7);
    const uint16_t idx[3] = {0, 1, 2};
    const std::pair<const char*, void (*)(const void*, const uint16_t*, uint32_t)> kDraws[] = {
        {"gs_draw_up", [](const void* d, const uint16_t*, uint32_t s) { vqd::gs_draw_triangles_up(d, 3, s); }},
        {"gs_draw_indexed_up",
         [](const void* d, const uint16_t* i, uint32_t s) { vqd::gs_draw_indexed_triangles_up(d, 3, i, 3, s); }},
        {"gs_draw_up_begin", [](const void*, const uint16_t*, uint32_t s) {
             if (vqd::gs_draw_up_begin(3, s) != nullptr) vqd::gs_draw_up_end(4);
         }},
    };
    for (const auto& [what, draw] : kDraws) {
        const uint8_t* cursor = c_->cursor;
        const uint8_t* data = c_->data_cursor;
        draw(v.data(), idx, 256);
        EXPECT_EQ(c_->cursor, cursor) << what;
        EXPECT_EQ(c_->data_cursor, data) << what;
        // 255 still fits.
        auto* p = reinterpret_cast<vqd::cpacket_base*>(c_->cursor);
        draw(v.data(), idx, 255);
        ASSERT_NE(c_->cursor, cursor) << what;
        EXPECT_EQ(p->vertex_stride, 255) << what;
        EXPECT_GT(c_->data_cursor, data) << what;
    }
    EXPECT_EQ(c_->up_vertices, nullptr);
}

// Stride 0 without a vertex format takes the stride (descriptor bits 55-62) of the vertex shader selected
// now, not of the one a previous draw sent.
TEST_F(DrawState, AStrideZeroDrawTakesTheStrideOfTheVertexShaderSelectedNow) {
    constexpr uint16_t kOld = 21, kNew = 22;
    vqd::g_render.vs_table[kOld] = {uint64_t{16} << 55, 0};
    // Bit 63 set above the stride byte: not part of the stride.
    vqd::g_render.vs_table[kNew] = {(uint64_t{48} << 55) | (uint64_t{1} << 63), 0};
    std::vector<uint8_t> v(3 * 48, 1);
    const uint16_t idx[3] = {0, 1, 2};
    const std::pair<const char*, void (*)(const void*, const uint16_t*)> kDraws[] = {
        {"gs_draw_up", [](const void* d, const uint16_t*) { vqd::gs_draw_triangles_up(d, 3, 0); }},
        {"gs_draw_indexed_up",
         [](const void* d, const uint16_t* i) { vqd::gs_draw_indexed_triangles_up(d, 3, i, 3, 0); }},
        {"gs_draw_up_begin", [](const void*, const uint16_t*) {
             if (vqd::gs_draw_up_begin(3, 0) != nullptr) vqd::gs_draw_up_end(4);
         }},
    };
    c_->vertex_format = nullptr;
    for (const auto& [what, draw] : kDraws) {
        // A draw with the old shader sends it.
        c_->vs_index = kOld;
        c_->dirty |= 1u << vqd::kDirtyVertexShader;
        auto* first = reinterpret_cast<vqd::cpacket_base*>(c_->cursor);
        draw(v.data(), idx);
        ASSERT_EQ(first->vertex_stride, 16) << what;
        // The shader changes; the next stride-0 draw reads the new one's stride.
        c_->vs_index = kNew;
        c_->dirty |= 1u << vqd::kDirtyVertexShader;
        auto* p = reinterpret_cast<vqd::cpacket_base*>(c_->cursor);
        draw(v.data(), idx);
        EXPECT_EQ(p->vertex_stride, 48) << what;
        EXPECT_EQ(p->vs_index, kNew) << what;
    }
}

TEST_F(DrawState, IndexedFrameMemoryDrawsCarryTheirVerticesAndIndices) {
    struct Case {
        const char* what;
        void (*draw)(const void*, uint32_t, const uint16_t*, uint32_t, uint32_t);
        uint32_t kind;
    };
    const Case kCases[] = {
        {"lines", vqd::gs_draw_indexed_lines_up, 2},
        {"line strip", vqd::gs_draw_indexed_line_strip_up, 3},
        {"triangles", vqd::gs_draw_indexed_triangles_up, 4},
        {"strip", vqd::gs_draw_indexed_strip_up, 5},
        {"fan", vqd::gs_draw_indexed_fan_up, 128},
    };
    const draw_state_test::vertex v[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    const uint16_t idx[6] = {0, 1, 2, 2, 3, 0};
    for (const Case& k : kCases) {
        auto* p = reinterpret_cast<vqd::cpacket_draw_indexed_up*>(c_->cursor);
        k.draw(v, 4, idx, 6, sizeof v[0]);
        ASSERT_EQ(static_cast<uint32_t>(p->base.header.class_word), uint32_t{vqd::kPacketDrawIndexedUp}) << k.what;
        EXPECT_EQ(p->base.primitive_kind, k.kind) << k.what;
        EXPECT_EQ(p->base.vertex_stride, sizeof v[0]) << k.what;
        EXPECT_EQ(p->vertex_count, 4u) << k.what;
        EXPECT_EQ(p->index_count, 6u) << k.what;
        const uint8_t* vs = vqd::gs_frame_span(p->vertex_offset, sizeof v);
        const uint8_t* is = vqd::gs_frame_span(p->index_offset, sizeof idx);
        ASSERT_NE(vs, nullptr);
        ASSERT_NE(is, nullptr);
        EXPECT_EQ(std::memcmp(vs, v, sizeof v), 0) << k.what;
        EXPECT_EQ(std::memcmp(is, idx, sizeof idx), 0) << k.what;
        EXPECT_EQ(p->vertex_offset % 64, 0u);
        EXPECT_EQ(p->index_offset % 64, 0u);
        // The next vertex-buffer draw must bind its buffers again.
        EXPECT_EQ(c_->dirty & 0x280, 0x280u) << k.what;
    }
}

TEST_F(DrawState, IndexedFansAndQuadsReachTheDeviceDeIndexed) {
    struct Case {
        const char* what;
        uint32_t kind;
        std::vector<uint16_t> indices;
        uint32_t device_indices;  // what the triangle list draws
    };
    const Case kCases[] = {
        {"quads", vqd::kPrimitiveQuads, {0, 1, 2, 3, 2, 1, 0, 3}, 12},
        {"fan", vqd::kPrimitiveFan, {3, 0, 1, 2, 1}, 9},
    };
    draw_state_test::vertex v[4];
    for (uint32_t i = 0; i < 4; ++i) v[i] = {float(i), float(10 + i), float(20 + i), float(30 + i)};
    for (const Case& k : kCases) {
        const auto drawn = draws_in([&] {
            vqd::gs_draw_indexed_up(k.kind, v, 4, k.indices.data(), static_cast<uint32_t>(k.indices.size()),
                                    sizeof v[0]);
        });
        EXPECT_EQ(drawn, (std::vector<std::pair<std::string, uint32_t>>{{"draw_indexed", k.device_indices}}))
            << k.what;
        // The ring holds vertex indices[n] as vertex n.
        const vqd::cgs_upload_ring* ring = dc_->upload_ring;
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->vertex_count, k.indices.size()) << k.what;
        const std::vector<uint8_t> bytes = gs_test::read_buffer(ring->vertices->inner.buffer);
        ASSERT_GE(bytes.size(), ring->vertex_start + k.indices.size() * sizeof v[0]);
        for (size_t n = 0; n < k.indices.size(); ++n)
            EXPECT_EQ(std::memcmp(&bytes[ring->vertex_start + n * sizeof v[0]], &v[k.indices[n]], sizeof v[0]), 0)
                << k.what << " vertex " << n;
    }
    // An index past the packet's vertices is refused on the execution side: nothing is drawn.
    const uint16_t bad[4] = {0, 1, 4, 2};
    EXPECT_TRUE(draws_in([&] { vqd::gs_draw_indexed_up(vqd::kPrimitiveQuads, v, 4, bad, 4, sizeof v[0]); }).empty());
}

TEST_F(DrawState, BeginAndEndRecordADrawOfTheReservedVertices) {
    // A bound vertex buffer is unbound by the reservation.
    static const uint8_t kSomeBuffer = 0;
    c_->vertex_buffers[0] = &kSomeBuffer;
    c_->dirty &= ~uint64_t{0x280};
    const uint8_t* before = c_->data_cursor;
    auto* out = static_cast<draw_state_test::vertex*>(vqd::gs_draw_up_begin(3, sizeof(draw_state_test::vertex)));
    ASSERT_NE(out, nullptr);
    EXPECT_GE(reinterpret_cast<const uint8_t*>(out), before);
    EXPECT_EQ(c_->vertex_buffers[0], nullptr);
    EXPECT_NE(c_->dirty & (1u << 7), 0u);
    EXPECT_EQ(c_->up_count, 3u);
    for (uint32_t i = 0; i < 3; ++i) out[i] = {float(i), 1, 2, 3};
    auto* p = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    const auto drawn = draws_in([] { vqd::gs_draw_up_end(5); });
    ASSERT_EQ(static_cast<uint32_t>(p->base.header.class_word), uint32_t{vqd::kPacketDrawUp});
    EXPECT_EQ(p->base.primitive_kind, 5);
    EXPECT_EQ(p->base.vertex_stride, sizeof(draw_state_test::vertex));
    EXPECT_EQ(p->vertex_offset, vqd::gs_frame_offset(out));
    EXPECT_EQ(p->vertex_count, 3u);
    EXPECT_EQ(c_->up_vertices, nullptr);
    EXPECT_EQ(c_->up_count, 0u);
    EXPECT_EQ(c_->up_stride, 0u);
    EXPECT_EQ(c_->dirty & 0x280, 0x280u);
    EXPECT_EQ(drawn, (std::vector<std::pair<std::string, uint32_t>>{{"draw", 3}}));
    EXPECT_EQ(dc_->topology, 5u);
    // An end with nothing begun records nothing.
    const uint8_t* cursor = c_->cursor;
    vqd::gs_draw_up_end(4);
    EXPECT_EQ(c_->cursor, cursor);
}

TEST_F(DrawState, AfterTheSentCopiesAreInvalidatedADrawCarriesEveryStateItReads) {
    constexpr uint16_t kVs = 11, kPs = 12;
    // The vertex shader reads vertex texture slot 1 and groups 1 and 6; the pixel shader pixel slots 0
    // and 2 and group 2.
    vqd::g_render.vs_table[kVs] = {0x2, vqd::gs_vs_groups_block_mask((1u << 1) | (1u << 6))};
    vqd::g_render.ps_table[kPs] = {0x5, vqd::gs_ps_groups_block_mask(1u << 2)};
    c_->vs_index = kVs;
    c_->ps_index = kPs;
    c_->draw_params[0] = 9;
    c_->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader) | (1u << vqd::kDirtyDrawParams);
    const draw_state_test::vertex v[3] = {};
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    auto* quiet = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    EXPECT_EQ(quiet->base.header.state_mask, 0u);

    vqd::gs_context_invalidate_sent(c_);
    auto* p = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    const uint64_t want = 0x7F                                              // keys, stencil, shaders, format
                          | (1u << 10)                                       // draw parameters
                          | (uint64_t{0x5} << 12) | (uint64_t{0x2} << 28)    // the slots the shaders read
                          | (uint64_t{1} << 33) | (uint64_t{1} << 38)        // vertex groups 1 and 6
                          | (uint64_t{1} << 42);                              // pixel group 2
    EXPECT_EQ(p->base.header.state_mask, want);
    EXPECT_EQ(p->base.vs_index, kVs);
    EXPECT_EQ(p->base.ps_index, kPs);
    EXPECT_EQ(p->base.raster_key, c_->raster_key);
    EXPECT_EQ(p->base.blend_key, c_->blend_key);
    EXPECT_EQ(p->base.depth_stencil_key, c_->depth_stencil_key);
    EXPECT_EQ(p->base.ps_textures[0], c_->ps_textures[0] + 1);
    EXPECT_EQ(p->base.vs_textures[1], c_->vs_textures[1] + 1);
    const uint8_t* params = vqd::gs_frame_span(p->base.draw_params_offset, 16);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(params)[0], 9u);
    // And the draw after it carries nothing again.
    auto* after = reinterpret_cast<vqd::cpacket_draw_up*>(c_->cursor);
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    EXPECT_EQ(after->base.header.state_mask, 0u);
}

TEST_F(DrawState, AVertexBufferDrawAfterAFrameMemoryDrawBindsItsBuffersAgain) {
    vqd::cgs_vertex_buffer* vb =
        vqd::cgs_vertex_buffer_create(vqd::kGsUploadRingVertexFormat, 8, vqd::kGsVertexBufferCreationFlags, 0, nullptr);
    ASSERT_NE(vb, nullptr);
    vb->index_buffer = vqd::gs_create_index_buffer(6);
    ASSERT_NE(vb->index_buffer, nullptr);
    const plat::gpu::detail::bound_state& bound = *ctx_->state().bound;
    vqd::gs_draw_indexed_vb_triangles(vb, nullptr, 6, 0, 0);
    ASSERT_EQ(bound.vb[0].get(), vb->inner.buffer);
    const draw_state_test::vertex v[3] = {};
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    EXPECT_NE(bound.vb[0].get(), vb->inner.buffer);  // the vertex ring took stream 0
    auto* p = reinterpret_cast<vqd::cpacket_draw_indexed_vb*>(c_->cursor);
    vqd::gs_draw_indexed_vb_triangles(vb, nullptr, 6, 0, 0);
    EXPECT_EQ(p->base.header.state_mask & 0x280, 0x280u);
    EXPECT_EQ(p->base.vertex_buffer0, reinterpret_cast<uintptr_t>(vb));
    EXPECT_EQ(p->base.index_buffer, reinterpret_cast<uintptr_t>(vb->index_buffer));
    EXPECT_EQ(bound.vb[0].get(), vb->inner.buffer);
    EXPECT_EQ(bound.ib.get(), vb->index_buffer->inner.buffer);
    vqd::cgs_vertex_buffer_release(vb);
}

TEST_F(DrawState, SamplerPacketsReachTheDeviceSamplersOfTheirSlots) {
    // A pixel shader that reads slots 0-3, each with a texture.
    constexpr uint16_t kShader = 13;
    vqd::g_render.ps_table[kShader] = {0xF, 0};
    c_->ps_index = kShader;
    c_->dirty |= uint64_t{1} << vqd::kDirtyPixelShader;
    const int32_t texture = vqd::gs_create_texture_2d(8, 8, 0x8110ED57, 1, nullptr, 0, 0, "sampled");
    ASSERT_GE(texture, 0);
    for (uint32_t s = 0; s < 4; ++s) c_->ps_textures[s] = static_cast<uint32_t>(texture);
    c_->dirty |= uint64_t{0xF} << vqd::kDirtyPixelTexture0;
    EXPECT_EQ(vqd::gs_set_sampler_lod_bias(1, 20.0f), 0.0f);  // the previous bias
    EXPECT_EQ(c_->lod_bias[1], 20.0f);
    EXPECT_EQ(vqd::gs_set_sampler_lod_bias(1, 20.0f), 20.0f);
    EXPECT_EQ(vqd::gs_force_sampler_lod_bias(2, 2.5f), 0.0f);
    vqd::gs_set_sampler_anisotropy(3, 8);
    const draw_state_test::vertex v[3] = {};
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    const auto pixel = static_cast<uint32_t>(plat::gpu::shader_stage::pixel);
    auto desc_of = [&](uint32_t slot) {
        plat::gpu::sampler_desc d{};
        const plat::gpu::sampler_state* st = ctx_->state().bound->stages[pixel].samplers[slot].get();
        EXPECT_NE(st, nullptr) << slot;
        if (st != nullptr) st->get_desc(&d);
        return d;
    };
    // Bias clamped to 15.99 (2047 / 128), LOD range 0-15.
    const plat::gpu::sampler_desc biased = desc_of(1);
    EXPECT_FLOAT_EQ(biased.mip_lod_bias, 2047.0f / 128.0f);
    EXPECT_EQ(biased.min_lod, 0.0f);
    EXPECT_EQ(biased.max_lod, 15.0f);
    EXPECT_EQ(c_->lod_bias[1], 20.0f);
    // A forced LOD pins both ends of the range, with the lowest bias.
    const plat::gpu::sampler_desc forced = desc_of(2);
    EXPECT_EQ(forced.min_lod, 2.5f);
    EXPECT_EQ(forced.max_lod, 2.5f);
    EXPECT_EQ(forced.mip_lod_bias, -16.0f);
    // Anisotropy 8: anisotropic filtering (bit 6 of the device filter) at 8.
    const plat::gpu::sampler_desc aniso = desc_of(3);
    EXPECT_EQ(aniso.max_anisotropy, 8u);
    EXPECT_NE(aniso.filter & 0x40u, 0u);
    // Anisotropy 0 gives the slot its plain filter back.
    vqd::gs_set_sampler_anisotropy(3, 0);
    vqd::gs_draw_triangles_up(v, 3, sizeof v[0]);
    EXPECT_EQ(desc_of(3).filter & 0x40u, 0u);
    vqd::gs_release_texture(texture);
}

TEST_F(DrawState, OneAllSlotLodBiasPacketLeavesWhatSixteenSlotPacketsLeave) {
    // Biases in range, at and past both clamps, fractions that round either way, and a slot set twice.
    const float kBiases[16] = {0.0f, -0.5f, 1.25f, 20.0f, -20.0f, 15.99f, -16.0f, 0.004f,
                               0.0039f, -0.0039f, 3.3f, 7.0f, -1.0f, 2.0f, 0.5f, -7.77f};
    struct Outcome {
        vqd::cgs_sampler_key keys[16];
        uint64_t dirty;
        float recorded[16];
    };
    auto run = [&](bool together) {
        for (uint32_t s = 0; s < 16; ++s) {
            dc_->sampler_key[vqd::kSamplerPixel][s] = vqd::cgs_sampler_key{};
            c_->lod_bias[s] = 9.0f;
        }
        dc_->dirty_draw = 0;
        if (together) {
            vqd::gs_set_sampler_lod_bias_all(kBiases);
        } else {
            for (uint32_t s = 0; s < 16; ++s) vqd::gs_set_sampler_lod_bias(s, kBiases[s]);
        }
        vqd::gs_flush_immediate(1);
        Outcome o{};
        std::memcpy(o.keys, dc_->sampler_key[vqd::kSamplerPixel], sizeof o.keys);
        o.dirty = dc_->dirty_draw;
        std::memcpy(o.recorded, c_->lod_bias, sizeof o.recorded);
        return o;
    };
    const Outcome one = run(false), all = run(true);
    for (uint32_t s = 0; s < 16; ++s) {
        for (int w = 0; w < 4; ++w) EXPECT_EQ(all.keys[s].w[w], one.keys[s].w[w]) << "slot " << s << " word " << w;
        EXPECT_EQ(all.recorded[s], kBiases[s]) << s;
        EXPECT_EQ(one.recorded[s], kBiases[s]) << s;
    }
    // The bias word changed from its default on the slots given a bias other than 0.
    EXPECT_NE(one.keys[1].w[1], vqd::cgs_sampler_key{}.w[1]);
    EXPECT_EQ(all.dirty, one.dirty);
    EXPECT_EQ(all.dirty & (uint64_t{0xFFFF} << vqd::kDcDirtyPixelSampler0), uint64_t{0xFFFF} << vqd::kDcDirtyPixelSampler0);
}

TEST_F(DrawState, BorderColoursSelectTheirTableIndexAndUnknownOnesIndexZero) {
    struct Case {
        uint32_t argb;
        uint32_t index;
    };
    const Case kCases[] = {
        {0x00000000u, 0}, {0xFF000000u, 1}, {0xFFFFFFFFu, 2}, {0x00FFFFFFu, 3}, {0xFF808080u, 11}, {0x12345678u, 0},
    };
    for (const Case& k : kCases) {
        vqd::g_render.border_color_index[4] = 77;
        vqd::gs_set_sampler_border_color(4, k.argb);
        vqd::gs_flush_immediate(1);
        EXPECT_EQ(vqd::g_render.border_color_index[4], k.index) << std::hex << k.argb;
    }
}

TEST_F(DrawState, InstancedMeshesBindTheirBuffersAndDrawTheirInstances) {
    EXPECT_EQ(vqd::gs_instanced_mesh_create(999), nullptr);  // no such vertex shader
    constexpr uint32_t kVertexStage = 6;
    vqd::gs_instanced_mesh* m = vqd::gs_instanced_mesh_create(kVertexStage);
    ASSERT_NE(m, nullptr);
    auto make = [] {
        return vqd::cgs_vertex_buffer_create(vqd::kGsUploadRingVertexFormat, 8, vqd::kGsVertexBufferCreationFlags, 0,
                                             nullptr);
    };
    vqd::cgs_vertex_buffer* geometry = make();
    vqd::cgs_vertex_buffer* instances = make();
    vqd::cgs_vertex_buffer* next = make();
    ASSERT_TRUE(geometry != nullptr && instances != nullptr && next != nullptr);
    vqd::gs_instanced_mesh_set_vertices(m, geometry, 8, 1);
    vqd::gs_instanced_mesh_set_instances(m, instances);
    EXPECT_EQ(geometry->reference_count, 2u);
    EXPECT_EQ(instances->reference_count, 2u);

    auto* p = reinterpret_cast<vqd::cpacket_draw_instanced*>(c_->cursor);
    const auto drawn = draws_in([&] { vqd::gs_draw_instanced_mesh(m, 10); });
    ASSERT_EQ(static_cast<uint32_t>(p->base.header.class_word), uint32_t{vqd::kPacketDrawInstanced});
    EXPECT_EQ(p->base.primitive_kind, vqd::kPrimitiveQuads);
    EXPECT_EQ(p->vertex_count, 8u);
    EXPECT_EQ(p->instance_count, 10u);
    EXPECT_EQ(p->base.vs_index, kVertexStage);
    EXPECT_EQ(p->base.header.state_mask & 0x180, 0x180u);
    EXPECT_EQ(p->base.vertex_buffer0, reinterpret_cast<uintptr_t>(geometry));
    EXPECT_EQ(p->base.vertex_buffer1, reinterpret_cast<uintptr_t>(instances));
    // Quads draw six indices per four vertices.
    EXPECT_EQ(drawn, (std::vector<std::pair<std::string, uint32_t>>{{"draw_indexed_instanced", 12}}));
    // The same buffers again: nothing to bind.
    auto* again = reinterpret_cast<vqd::cpacket_draw_instanced*>(c_->cursor);
    vqd::gs_draw_instanced_mesh(m, 10);
    EXPECT_EQ(again->base.header.state_mask & 0x180, 0u);

    // New instance data: the old buffer goes through the release queue.
    const uint32_t queued = vqd::render_release_queue_count();
    vqd::gs_instanced_mesh_set_instances(m, next);
    EXPECT_EQ(vqd::render_release_queue_count(), queued + 1);
    // A triangle mesh draws its vertex count per instance; the replaced geometry's reference is queued.
    vqd::gs_instanced_mesh_set_vertices(m, geometry, 6, 0);
    EXPECT_EQ(vqd::render_release_queue_count(), queued + 2);
    EXPECT_EQ(draws_in([&] { vqd::gs_draw_instanced_mesh(m, 3); }),
              (std::vector<std::pair<std::string, uint32_t>>{{"draw_instanced", 6}}));
    vqd::gs_instanced_mesh_release(m);
    for (vqd::cgs_vertex_buffer* b : {geometry, instances, next}) vqd::cgs_vertex_buffer_release(b);
}

// A mesh's reference on its buffers is taken under the buffer lock, so that it is not lost against the
// counting that other threads do on the same buffer at the same time.
TEST_F(DrawState, InstancedMeshReferencesAreNotLostToOtherThreads) {
    vqd::gs_instanced_mesh* m = vqd::gs_instanced_mesh_create(6);
    ASSERT_NE(m, nullptr);
    vqd::cgs_vertex_buffer* vb =
        vqd::cgs_vertex_buffer_create(vqd::kGsUploadRingVertexFormat, 8, vqd::kGsVertexBufferCreationFlags, 0, nullptr);
    ASSERT_NE(vb, nullptr);
    constexpr uint32_t kRounds = 200000;
    std::atomic<bool> go{false};
    std::thread other([&] {
        while (!go.load()) std::this_thread::yield();
        for (uint32_t i = 0; i < kRounds; ++i) vqd::cgs_vertex_buffer_addref(vb);
    });
    go.store(true);
    for (uint32_t i = 0; i < kRounds; ++i) {
        // Each round takes a fresh reference: the mesh holds no buffer that it would first give back.
        m->vertex_buffer0 = m->vertex_buffer1 = nullptr;
        if (i % 2 == 0)
            vqd::gs_instanced_mesh_set_vertices(m, vb, 8, 1);
        else
            vqd::gs_instanced_mesh_set_instances(m, vb);
    }
    other.join();
    EXPECT_EQ(vb->reference_count, 1u + 2u * kRounds);
    m->vertex_buffer0 = m->vertex_buffer1 = nullptr;
    vqd::gs_instanced_mesh_release(m);
    vb->reference_count = 1;
    vqd::cgs_vertex_buffer_release(vb);
}

// A last release that finds the release queue full leaves the texture alive, as the other kinds are
// left: the frame on the render side may still sample it.
TEST_F(DrawState, ATextureReleasedIntoAFullQueueStaysAlive) {
    gs_test::bytes file = gs_test::dds_header(1, 1, 1, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, 0x40);
    file.u16(0x001F);
    const int32_t id = vqd::gs_create_texture_from_memory(file.v.data(), file.v.size(), "maps/Crowded.dds", -1, 2);
    ASSERT_GE(id, 0);
    const vqd::gs_name_key key = vqd::cgs_texture_path_key("crowded.dds");
    // Entries of a kind that processing drops; the queue is emptied again before anything runs.
    constexpr uint32_t kIgnoredKind = 0x7F;
    while (vqd::render_release_queue_count() < vqd::kRenderReleaseQueueCapacity)
        ASSERT_TRUE(vqd::render_release_queue_push_value(kIgnoredKind, 1));
    EXPECT_EQ(vqd::gs_release_texture(id), 0);
    vqd::render_release_queue_reset();
    EXPECT_NE(vqd::cgs_texture_get(static_cast<uint32_t>(id) + 1), nullptr);
    EXPECT_EQ(vqd::gs_find_resource_by_key(&key, 2), -1);  // its name went all the same
    // What the render side would have done with the entry, so that the test leaves nothing behind.
    vqd::gs_destroy_texture_object(static_cast<uint32_t>(id) + 1);
}

TEST_F(DrawState, TexturesFromFileBytesAreFoundAgainByNameAndReleasedAfterTheFrame) {
    gs_test::bytes file = gs_test::dds_header(1, 1, 1, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, 0x40);
    file.u16(0x001F);
    // One byte in, so the bytes are not 4-byte aligned and are read from a copy.
    std::vector<uint8_t> unaligned(file.v.size() + 1);
    std::memcpy(unaligned.data() + 1, file.v.data(), file.v.size());
    const int32_t id = vqd::gs_create_texture_from_memory(unaligned.data() + 1, file.v.size(), "maps/Floor.dds", -1, 2);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(vqd::gs_texture_is_ready(id));
    EXPECT_EQ(vqd::gs_get_texture_width(id), 1u);
    EXPECT_EQ(vqd::gs_texture_sampler_word(id), 0x124F);
    // The same base name in the same registry is the same texture; another registry is not searched.
    EXPECT_EQ(vqd::gs_create_texture_from_memory(file.v.data(), file.v.size(), "other/floor.dds", -1, 2), id);
    const vqd::gs_name_key key = vqd::cgs_texture_path_key("floor.dds");
    EXPECT_EQ(vqd::gs_find_resource_by_key(&key, 2), id);
    EXPECT_EQ(vqd::gs_find_resource_by_key(&key, 3), -1);
    // The first release drops a reference; the object of the last outlives the frame that may still
    // sample it, and then goes with its name.
    EXPECT_EQ(vqd::gs_release_texture(id), 0);
    EXPECT_TRUE(vqd::gs_texture_is_ready(id));
    EXPECT_EQ(vqd::gs_release_texture(id), 0);
    EXPECT_NE(vqd::cgs_texture_get(static_cast<uint32_t>(id) + 1), nullptr);
    vqd::gs_flip();
    EXPECT_EQ(vqd::cgs_texture_get(static_cast<uint32_t>(id) + 1), nullptr);
    EXPECT_EQ(vqd::gs_find_resource_by_key(&key, 2), -1);
}

// A texture given up by its last holder leaves its name at once: a look-up in the same frame finds
// nothing and a load of the name makes a new texture, while the old object lasts until its frame ran.
TEST_F(DrawState, ALastReleaseFreesTheNameBeforeTheFrameRuns) {
    gs_test::bytes file = gs_test::dds_header(1, 1, 1, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, 0x40);
    file.u16(0x001F);
    const int32_t id = vqd::gs_create_texture_from_memory(file.v.data(), file.v.size(), "maps/Tester.dds", -1, 2);
    ASSERT_GE(id, 0);
    const vqd::gs_name_key key = vqd::cgs_texture_path_key("tester.dds");
    ASSERT_EQ(vqd::gs_find_resource_by_key(&key, 2), id);
    EXPECT_EQ(vqd::gs_release_texture(id), 0);
    EXPECT_NE(vqd::cgs_texture_get(static_cast<uint32_t>(id) + 1), nullptr);
    EXPECT_EQ(vqd::gs_find_resource_by_key(&key, 2), -1);
    const int32_t again = vqd::gs_create_texture_from_memory(file.v.data(), file.v.size(), "maps/Tester.dds", -1, 2);
    ASSERT_GE(again, 0);
    EXPECT_NE(again, id);
    EXPECT_EQ(vqd::gs_find_resource_by_key(&key, 2), again);
    vqd::gs_flip();
    render_test::wait_render_idle();
    EXPECT_EQ(vqd::cgs_texture_get(static_cast<uint32_t>(id) + 1), nullptr);
    // The new texture keeps the name.
    EXPECT_EQ(vqd::gs_find_resource_by_key(&key, 2), again);
    EXPECT_TRUE(vqd::gs_texture_is_ready(again));
    vqd::gs_release_texture(again);
}

// A texture whose last release waits for its frame is no longer ready, though its object still exists; a
// further release of it queues nothing more, and the frame ends it.
TEST_F(DrawState, ATextureWaitingForItsFrameIsNotReady) {
    gs_test::bytes file = gs_test::dds_header(1, 1, 1, 0, 16, {0xF800, 0x7E0, 0x1F, 0}, 0x40);
    file.u16(0x001F);
    const int32_t id = vqd::gs_create_texture_from_memory(file.v.data(), file.v.size(), "maps/Waiting.dds", -1, 2);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(vqd::gs_texture_is_ready(id));
    const uint32_t queued = vqd::render_release_queue_count();
    EXPECT_EQ(vqd::gs_release_texture(id), 0);
    EXPECT_NE(vqd::cgs_texture_get(static_cast<uint32_t>(id) + 1), nullptr);
    EXPECT_FALSE(vqd::gs_texture_is_ready(id));
    EXPECT_EQ(vqd::render_release_queue_count(), queued + 1);
    EXPECT_EQ(vqd::gs_release_texture(id), 0);
    EXPECT_EQ(vqd::render_release_queue_count(), queued + 1);
    EXPECT_NE(vqd::cgs_texture_get(static_cast<uint32_t>(id) + 1), nullptr);
    vqd::gs_flip();
    render_test::wait_render_idle();
    EXPECT_EQ(vqd::cgs_texture_get(static_cast<uint32_t>(id) + 1), nullptr);
    EXPECT_FALSE(vqd::gs_texture_is_ready(id));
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
