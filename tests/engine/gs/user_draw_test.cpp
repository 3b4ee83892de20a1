/*
 * Draws from vertices in user memory and checks the device calls that result. The data go through
 * the wrapper's upload ring, which the fixture replaces with one of known size, and fans, quads
 * and four-vertex strips then run on index buffers shared by the whole graphics context. The
 * one-call forms copy and draw at once, while the begin and end forms hand out mapped ring memory
 * and draw at the end call. The wrapper remembers which shared indices it bound last, so several
 * tests count bindings as well as draws. The call log and the device's error list show whether a
 * refused draw was stopped before it reached the device.
 */
#include "engine/gs/user_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/debug_draw.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/upload_ring.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu_internal.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gpu_container.h"

namespace {

using namespace vqd;
namespace gpu = plat::gpu;

struct vertex {
    float x, y, z;
    uint32_t colour;
};
// The ring offsets and strides expected below are worked out with 16 bytes a vertex.
static_assert(sizeof(vertex) == 16);

// The fixture lends its ring to the wrapper for the length of a test. The start-up's own ring is
// kept in own_ and put back before the base fixture shuts the graphics layer down.
class UserDraws : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        w_ = g_gs_context->device_context;
        ctx_ = w_->immediate;
        // 16384 bytes hold 1024 vertices, so the 1000 test vertices (16000 bytes) fit in one
        // block, but two such blocks do not fit in the same frame.
        ASSERT_EQ(cgs_upload_ring_init(&ring_, 1024 * 16, 1024, false), 0);
        own_ = w_->upload_ring;
        w_->upload_ring = &ring_;
        // A vertex shader reading one float3 position, with its input layout: every draw is checked
        // against the bound index buffer and the vertex range of the ring.
        zelk_test::GpuContainerSpec spec;
        spec.inputs = {{"POSITION", 0, 0, 0}};
        spec.outputs = {{"SV_Position", 0, 0, 1}};
        const std::vector<uint8_t> code = zelk_test::BuildGpuContainer(spec);
        gpu::device* dev = g_gs_context->swap_chain.device;
        ASSERT_EQ(dev->create_vertex_shader(code.data(), code.size(), &vs_), 0);
        gpu::input_element_desc e;
        e.semantic_name = "POSITION";
        e.format = gpu::format::r32g32b32_float;
        ASSERT_EQ(dev->create_input_layout(&e, 1, code.data(), code.size(), &layout_), 0);
        ctx_->set_shader(gpu::shader_stage::vertex, vs_);
        ctx_->ia_set_input_layout(layout_);
        // The constant bank's start-up slots are uploaded once, so maps below are the ring's alone.
        w_->apply_draw_state();
        ctx_->enable_call_log(true);
        // Logging starts and the error list is emptied only after the set-up calls, so the counts
        // in the tests leave those calls out.
        plat::gpu::control().clear_errors();
        vertices_.resize(1000, vertex{1, 2, 3, 0xFFFFFFFF});
    }
    void TearDown() override {
        ctx_->enable_call_log(false);
        // Clearing the context's state unbinds the shader and the layout before their own
        // references are given up.
        ctx_->clear_state();
        if (layout_) layout_->release();
        if (vs_) vs_->release();
        // The wrapper must stop pointing at ring_ before ring_ is released.
        w_->upload_ring = own_;
        cgs_upload_ring_release(&ring_);
        gs_test::Graphics::TearDown();
    }
    size_t calls(const char* name) const {
        size_t n = 0;
        // Adds 1 for each entry whose whole name matches, so "draw" does not count "draw_indexed".
        for (size_t i = 0; i < ctx_->call_log_size(); ++i) n += std::string(ctx_->call_log_entry(i)) == name;
        return n;
    }
    // The (index count, base vertex) of every indexed draw logged so far, in order.
    std::vector<std::pair<uint32_t, int32_t>> indexed_draws() const {
        std::vector<std::pair<uint32_t, int32_t>> out;
        for (size_t i = 0; i < ctx_->call_log_size(); ++i)
            if (std::string(ctx_->call_log_entry(i)) == "draw_indexed")
                out.emplace_back(ctx_->call_log_arg(i, 0), static_cast<int32_t>(ctx_->call_log_arg(i, 3)));
        return out;
    }
    // Gives the state bound on the device context itself, not what the wrapper believes to be
    // bound.
    const gpu::detail::bound_state& state() { return *ctx_->state().bound; }
    uint64_t draws() const { return ctx_->counters().draws; }

    cgs_device_context* w_ = nullptr;
    gpu::context* ctx_ = nullptr;
    cgs_upload_ring ring_{};
    cgs_upload_ring* own_ = nullptr;  // the context's ring from the graphics start-up
    gpu::shader* vs_ = nullptr;
    gpu::input_layout* layout_ = nullptr;
    std::vector<vertex> vertices_;
};

TEST_F(UserDraws, FansDrawThreeIndicesPerTriangleAndRefuseBadCounts) {
    const uint64_t before = draws();
    const uint32_t applies = w_->draw_state_applies;
    gs_dc_draw_fan_up(w_, vertices_.data(), 3, sizeof(vertex));
    EXPECT_EQ(draws(), before + 1);
    EXPECT_EQ(w_->topology, kGsTopologyTriangleList);
    // Entry 1 of the shared index buffers holds the fan indices; the strip test below finds its
    // own in entry 2.
    EXPECT_EQ(state().ib.get(), static_cast<cgs_buffer*>(g_gs_context->shared_index_buffers[1])->buffer);
    // 258 vertices are the largest fan: 256 triangles, or 768 indices.
    gs_dc_draw_fan_up(w_, vertices_.data(), 258, sizeof(vertex));
    EXPECT_EQ(draws(), before + 2);
    EXPECT_EQ(calls("ia_set_index_buffer"), 1u);     // two fans bind the fan indices once
    EXPECT_EQ(calls("ia_set_primitive_topology"), 1u);
    // Fewer than 3 vertices have no triangle; more than 258 run past the fan indices: refused.
    for (uint32_t n : {0u, 2u, 259u, 1000u}) gs_dc_draw_fan_up(w_, vertices_.data(), n, sizeof(vertex));
    EXPECT_EQ(draws(), before + 2);
    // No rejected draw and no device error means that the four bad counts were turned away before
    // any device call.
    EXPECT_EQ(ctx_->counters().rejected_draws, 0u);
    EXPECT_EQ(plat::gpu::control().error_count(), 0u);
    // Only the two accepted fans applied the draw state; a refused one returns before that step.
    EXPECT_EQ(w_->draw_state_applies, applies + 2);
}

// A quad takes 4 vertices and 6 indices, so 768 vertices are 192 quads and 1152 indices, the most
// that one draw covers. A longer list is split there.
TEST_F(UserDraws, QuadListsAreCutAt768Vertices) {
    using chunks = std::vector<std::pair<uint32_t, int32_t>>;
    const uint64_t before = draws();
    gs_dc_draw_quads_up(w_, vertices_.data(), 1000, sizeof(vertex));
    EXPECT_EQ(draws(), before + 2);
    // 768 vertices (1152 indices), then 232 (348 indices), each chunk copied to the ring on its own.
    EXPECT_EQ(indexed_draws(), (chunks{{1152, 0}, {348, 0}}));
    EXPECT_EQ(ring_.vertex_count, 232u);
    // The first chunk takes 768 x 16 = 12288 bytes and the second is appended behind it. The
    // wrapper's vertex offset carries that distance, which is why both draws have base vertex 0.
    EXPECT_EQ(ring_.vertex_start, 768u * 16);
    EXPECT_EQ(w_->vertex_offset, 768u * 16);
    EXPECT_EQ(calls("map"), 2u);

    // The batch form draws both chunks from one block, the second with base vertex 768.
    ctx_->clear_call_log();
    // The ring's cursor stands at 16000, so another 16000 bytes do not fit and this block starts
    // again at 0.
    auto* p = static_cast<vertex*>(gs_dc_begin_triangles(w_, 1000, sizeof(vertex)));
    ASSERT_NE(p, nullptr);
    std::copy(vertices_.begin(), vertices_.end(), p);
    gs_dc_end_quads(w_);
    EXPECT_EQ(draws(), before + 4);
    EXPECT_EQ(indexed_draws(), (chunks{{1152, 0}, {348, 768}}));
    EXPECT_EQ(ring_.vertices->lock, 0u);
    EXPECT_EQ(ctx_->counters().rejected_draws, 0u);
    EXPECT_EQ(plat::gpu::control().error_count(), 0u);
}

TEST_F(UserDraws, IndexedDrawsForceTheNextSharedIndexBinding) {
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    gs_dc_draw_fan_up(w_, vertices_.data(), 4, sizeof(vertex));
    gs_dc_draw_indexed_up(w_, vertices_.data(), 4, idx, 6, sizeof(vertex));
    // The indices came from user memory, so the ring's index buffer has taken the place of the
    // shared fan indices.
    EXPECT_EQ(state().ib.get(), ring_.indices->inner.buffer);
    // The flag tells the wrapper that its record of the last shared binding no longer holds.
    // Without it the next fan could pass for a repeat of the first one and run on the ring's
    // indices.
    EXPECT_EQ(w_->index_buffer_force, 1u);
    EXPECT_EQ(ring_.indices->lock, 0u);
    gs_dc_draw_fan_up(w_, vertices_.data(), 4, sizeof(vertex));
    // Three bindings: the fan indices, the ring's indices and the fan indices again. The last one
    // also clears the flag.
    EXPECT_EQ(calls("ia_set_index_buffer"), 3u);
    EXPECT_EQ(w_->index_buffer_force, 0u);
    gs_dc_draw_up(w_, vertices_.data(), 6, sizeof(vertex));
    EXPECT_EQ(ctx_->counters().draws, 4u);
    EXPECT_EQ(plat::gpu::control().error_count(), 0u);
}

TEST_F(UserDraws, StripAndTriangleBatches) {
    auto* s = static_cast<vertex*>(gs_dc_begin_strip4(w_, sizeof(vertex)));
    ASSERT_NE(s, nullptr);
    std::copy(vertices_.begin(), vertices_.begin() + 4, s);
    gs_dc_end_strip4(w_);
    EXPECT_EQ(w_->topology, kGsTopologyTriangleStrip);
    EXPECT_EQ(state().ib.get(), static_cast<cgs_buffer*>(g_gs_context->shared_index_buffers[2])->buffer);
    auto* t = static_cast<vertex*>(gs_dc_begin_triangles(w_, 6, sizeof(vertex)));
    ASSERT_NE(t, nullptr);
    std::copy(vertices_.begin(), vertices_.begin() + 6, t);
    gs_dc_end_draw(w_);
    // A fan batch of 2 vertices is unmapped but not drawn.
    ASSERT_NE(gs_dc_begin_triangles(w_, 2, sizeof(vertex)), nullptr);
    gs_dc_end_fan(w_);
    // The end call has to unmap and unlock even when there is nothing to draw, or the ring's
    // vertex buffer would stay locked.
    EXPECT_EQ(ring_.vertices->lock, 0u);
    EXPECT_EQ(ctx_->counters().draws, 2u);
    gs_dc_draw_strip4_up(w_, vertices_.data(), sizeof(vertex));
    EXPECT_EQ(ctx_->counters().draws, 3u);
    EXPECT_EQ(plat::gpu::control().error_count(), 0u);
}

// Shared-index draws must be dropped when the shared buffers do not exist. The ring's index buffer
// is bound first, so a draw that went out regardless would have indices to run on and would be
// counted.
TEST_F(UserDraws, SharedIndexDrawsAreRefusedWhenTheirIndicesWereNeverMade) {
    // What a failed creation of the shared geometry leaves: no shared index buffers at all.
    gs_release_debug_geometry();
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    gs_dc_draw_indexed_up(w_, vertices_.data(), 4, idx, 6, sizeof(vertex));
    ASSERT_EQ(state().ib.get(), ring_.indices->inner.buffer);
    const uint64_t before = draws();
    struct draw_case {
        const char* name;
        void (*draw)(cgs_device_context* w, const vertex* v);
    };
    const draw_case cases[] = {
        {"fan", [](cgs_device_context* w, const vertex* v) { gs_dc_draw_fan_up(w, v, 4, sizeof(vertex)); }},
        {"quads", [](cgs_device_context* w, const vertex* v) { gs_dc_draw_quads_up(w, v, 4, sizeof(vertex)); }},
        {"strip", [](cgs_device_context* w, const vertex* v) { gs_dc_draw_strip4_up(w, v, sizeof(vertex)); }},
        {"fan batch",
         [](cgs_device_context* w, const vertex*) {
             // A failed ASSERT leaves only this lambda, and the loop then goes on to its own
             // checks.
             ASSERT_NE(gs_dc_begin_triangles(w, 4, sizeof(vertex)), nullptr);
             gs_dc_end_fan(w);
         }},
        {"quad batch",
         [](cgs_device_context* w, const vertex*) {
             ASSERT_NE(gs_dc_begin_triangles(w, 4, sizeof(vertex)), nullptr);
             gs_dc_end_quads(w);
         }},
        {"strip batch",
         [](cgs_device_context* w, const vertex*) {
             ASSERT_NE(gs_dc_begin_strip4(w, sizeof(vertex)), nullptr);
             gs_dc_end_strip4(w);
         }},
    };
    for (const draw_case& c : cases) {
        c.draw(w_, vertices_.data());
        // Drawing on the ring's indices would make other triangles than the ones asked for.
        EXPECT_EQ(draws(), before) << c.name;
        // For the batch cases this shows that the end call released the mapping although it
        // refused the draw.
        EXPECT_EQ(ring_.vertices->lock, 0u) << c.name;
    }
    EXPECT_EQ(state().ib.get(), ring_.indices->inner.buffer);
    // Once the geometry exists the same draws go out.
    ASSERT_EQ(gs_create_debug_geometry(), 0);
    gs_dc_draw_fan_up(w_, vertices_.data(), 4, sizeof(vertex));
    EXPECT_EQ(draws(), before + 1);
    EXPECT_EQ(state().ib.get(), static_cast<cgs_buffer*>(g_gs_context->shared_index_buffers[1])->buffer);
}

// Instance data take the same way through the ring but are bound to vertex stream 1 with the given
// stride.
TEST_F(UserDraws, InstanceDataGoToSlotOne) {
    // A vertex shader with no assembled inputs: the instance stream is only bound, not read.
    zelk_test::GpuContainerSpec spec;
    spec.outputs = {{"SV_Position", 0, 0, 1}};
    const std::vector<uint8_t> code = zelk_test::BuildGpuContainer(spec);
    gpu::shader* bare = nullptr;
    ASSERT_EQ(g_gs_context->swap_chain.device->create_vertex_shader(code.data(), code.size(), &bare), 0);
    ctx_->set_shader(gpu::shader_stage::vertex, bare);
    ctx_->ia_set_input_layout(nullptr);
    ctx_->ia_set_primitive_topology(gpu::primitive_topology::triangle_list);
    gs_dc_draw_instanced_up(w_, vertices_.data(), 3, 10, 0, sizeof(vertex));
    EXPECT_EQ(state().vb[1].get(), ring_.vertices->inner.buffer);
    EXPECT_EQ(state().vb_stride[1], 16u);
    EXPECT_EQ(state().vb[0].get(), nullptr);  // the geometry slot is left alone
    EXPECT_EQ(ctx_->counters().draws, 1u);
    // The shader is unbound before the test drops its own reference.
    ctx_->set_shader(gpu::shader_stage::vertex, nullptr);
    bare->release();
}

}  // namespace
