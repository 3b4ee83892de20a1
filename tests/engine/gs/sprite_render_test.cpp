// The execution side of the sprite quads: lists and single quads drawn on the device-context wrapper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/sprite_list.h"
#include "engine/gs/upload_ring.h"
#include "engine/gs/user_draw.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {
namespace sprite_render_test {

// The first UV set covers the whole texture and the second only its upper-left half range, 0 to
// 0.5, so the two sets never carry equal rectangles.
vqd::gs_sprite_desc Desc(uint32_t texture) {
    vqd::gs_sprite_desc d{};
    d.texture = texture;
    d.width = 2.0f;
    d.height = 2.0f;
    d.uv[2] = d.uv[3] = 1.0f;
    d.uv2[2] = d.uv2[3] = 0.5f;
    return d;
}

// The list only borrows the bytes, so both live in one object and the buffer must keep its size
// while the list is in use.
struct OwnedList {
    std::vector<uint8_t> bytes;
    vqd::cgs_sprite_list list{};
    explicit OwnedList(uint32_t capacity) : bytes(capacity) {
        list.buffer = bytes.data();
        list.capacity = capacity;
    }
};

class SpriteRender : public gs_test::Graphics {
protected:
    void SetUp() override {
        // The base fixture must run first, since the device-context wrapper is read from the
        // global context.
        gs_test::Graphics::SetUp();
        w_ = vqd::g_gs_context->device_context;
        ctx_ = w_->immediate;
        ASSERT_EQ(vqd::cgs_upload_ring_init(&ring_, 1024 * 64, 1024, false), 0);
        // The wrapper's own ring is kept aside and a private one put in its place, so the vertex
        // counts checked below come from this test's draws alone.
        own_ = w_->upload_ring;
        w_->upload_ring = &ring_;
        ctx_->enable_call_log(true);
    }
    void TearDown() override {
        ctx_->enable_call_log(false);
        // The wrapper gets its own ring back before the private one is released; otherwise it
        // would be left pointing at a released ring while the base fixture shuts down.
        w_->upload_ring = own_;
        vqd::cgs_upload_ring_release(&ring_);
        gs_test::Graphics::TearDown();
    }
    // Counts every matching entry since the log was enabled, so tests take a count before the draw
    // and compare the difference.
    size_t Calls(const char* name) const {
        size_t n = 0;
        for (size_t i = 0; i < ctx_->call_log_size(); ++i) n += std::string(ctx_->call_log_entry(i)) == name;
        return n;
    }

    vqd::cgs_device_context* w_ = nullptr;
    plat::gpu::context* ctx_ = nullptr;
    vqd::cgs_upload_ring ring_{};
    vqd::cgs_upload_ring* own_ = nullptr;
};

TEST_F(SpriteRender, ARunOfQuadsGoesOutInChunksOf768VerticesWithItsState) {
    OwnedList l(300 * 64);
    const vqd::gs_sprite_desc d = Desc(4);
    for (uint32_t i = 0; i < 200; ++i) {
        const vqd::gs_sprite_corner anchor{float(i), 0, 0xFFFFFFFFu};
        l.list.add_uv1(7u << 16, &d, &anchor, uint16_t(i % 3), 1u << 4);  // ranks differ: one run all the same
    }
    w_->dirty_draw = 0;
    const size_t before = Calls("draw_indexed");
    l.list.render(w_, 0x8);
    EXPECT_EQ(Calls("draw_indexed"), before + 2);  // 768 vertices, then 32
    // The ring reports the latest chunk, not the total: 200 quads are 800 vertices, and 800 - 768
    // leaves 32.
    EXPECT_EQ(ring_.vertex_count, 32u);
    // On this side the texture number is bound as the description gives it, without the one that
    // draw_all takes off.
    EXPECT_EQ(w_->texture_handle[vqd::kBindPixel][0], 4u);
    EXPECT_EQ(w_->ps_index, 7u);
    EXPECT_EQ(w_->vs_index, 1u);  // the one-UV, one-colour format's vertex shader
    EXPECT_EQ(w_->blend_key & 0xF, 2u);  // blend selector 1: mode 2
    EXPECT_EQ(w_->depth_mode, 3u);       // no depth test asked for
    EXPECT_EQ(w_->depth_key & 0x3F, vqd::kDcDepthModeTable[3]);
    EXPECT_EQ(w_->raster_extra[0], 0u);  // cull column 0 (flag bit 3)
    EXPECT_EQ(l.list.count, 200u);  // the list is left as it was
}

TEST_F(SpriteRender, EachFormatPicksItsVertexShaderAndStrideAndTheSecondSetAddsEight) {
    struct Case {
        int format;
        uint32_t flags;
        uint16_t vs;
    };
    // Formats 0 to 3 are one UV set, one UV set with two colours, two UV sets, and two UV sets
    // with two colours. Flag 0x400 picks the second shader set, so format 2 goes from 3 to 3 + 8 =
    // 11.
    const Case kCases[] = {{0, 0, 1}, {1, 0, 4}, {2, 0, 3}, {3, 0, 5}, {2, 0x400, 11}};
    const vqd::gs_sprite_desc d = Desc(5);
    for (const Case& c : kCases) {
        OwnedList l(4096);
        const vqd::gs_sprite_corner anchor{0, 0, 0};
        const vqd::gs_sprite_corner_c2 anchor2{0, 0, 0, 0};
        switch (c.format) {
            case 0: l.list.add_uv1(0, &d, &anchor, 0, 0); break;
            case 1: l.list.add_uv1_c2(0, &d, &anchor2, 0, 0); break;
            case 2: l.list.add_uv2(0, &d, &anchor, 0, 0); break;
            default: l.list.add_uv2_c2(0, &d, &anchor2, 0, 0); break;
        }
        const size_t before = Calls("draw_indexed");
        l.list.render(w_, c.flags);
        EXPECT_EQ(w_->vs_index, c.vs) << c.format;
        EXPECT_EQ(w_->vertex_format, nullptr);
        // All four formats draw here, the two-UV ones included, whereas draw_all only changes
        // state for a two-UV run.
        EXPECT_EQ(Calls("draw_indexed"), before + 1) << c.format;
        EXPECT_EQ(ring_.vertex_count, 4u);
    }
}

TEST_F(SpriteRender, RunsRebindOnlyWhatChangesAndAnEmptyListDoesNothing) {
    OwnedList l(4096);
    const vqd::gs_sprite_desc a = Desc(4), b = Desc(6);
    const vqd::gs_sprite_corner anchor{0, 0, 0};
    l.list.add_uv1(7u << 16, &a, &anchor, 0, 0);
    l.list.add_uv1(7u << 16, &b, &anchor, 0, 0);  // another texture: a second run
    // A bind may be logged under either name, so the two counts are added together.
    const size_t binds = Calls("ps_set_shader_resources") + Calls("set_shader_resources");
    const size_t before = Calls("draw_indexed");
    l.list.render(w_, 0);
    EXPECT_EQ(Calls("draw_indexed"), before + 2);
    // The key is the same for both quads, so the texture alone splits the run. The second quad is
    // drawn last and its texture stays bound.
    EXPECT_EQ(w_->texture_handle[vqd::kBindPixel][0], 6u);
    EXPECT_EQ(w_->raster_extra[0], 2u);  // no cull flag: column 2
    // Each run bound its texture.
    const size_t after = Calls("ps_set_shader_resources") + Calls("set_shader_resources");
    // A lower bound, because the log may hold other resource binds beside the two this needs.
    EXPECT_GE(after - binds, 2u);

    OwnedList empty(256);
    // Starting from zero, any state change would leave a bit set. An empty list must return before
    // it touches state, even though flag 4 asks for a depth test.
    w_->dirty_draw = 0;
    const size_t calls = ctx_->call_log_size();
    empty.list.render(w_, 4);
    EXPECT_EQ(w_->dirty_draw, 0u);
    EXPECT_EQ(ctx_->call_log_size(), calls);
}

TEST_F(SpriteRender, AnImmediateQuadBindsItsTextureAndLeavesTheShadersAlone) {
    const vqd::gs_sprite_desc d = Desc(9);
    const vqd::gs_sprite_corner anchor{10, 20, 0xFF00FF00u};
    // Marker values: an immediate quad draws with whatever shaders the caller has set, so both
    // must read the same afterwards.
    w_->vs_index = 42;
    w_->ps_index = 43;
    const size_t before = Calls("draw_indexed");
    w_->draw_sprite_uv1(&d, &anchor, 0.5f, 0);
    EXPECT_EQ(Calls("draw_indexed"), before + 1);
    EXPECT_EQ(ring_.vertex_count, 4u);
    EXPECT_EQ(w_->texture_handle[vqd::kBindPixel][0], 9u);
    EXPECT_EQ(w_->vs_index, 42u);
    EXPECT_EQ(w_->ps_index, 43u);
    const vqd::gs_sprite_corner_c2 anchor2{0, 0, 1, 2};
    w_->draw_sprite_uv2_c2(&d, &anchor2, 0.0f, 0);
    EXPECT_EQ(Calls("draw_indexed"), before + 2);
    // A null description must be turned away before any draw, so the count stays at the two draws
    // above.
    w_->draw_sprite_uv1(nullptr, &anchor, 0.0f, 0);  // no description: nothing
    EXPECT_EQ(Calls("draw_indexed"), before + 2);
}

}  // namespace sprite_render_test
}  // namespace
