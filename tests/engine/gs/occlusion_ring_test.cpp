#include "engine/gs/occlusion_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/gs/release_queue.h"
#include "engine/system/lock_word.h"
#include "engine/system/thread_index.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gpu_container.h"

namespace {

using namespace vqd;

class OcclusionRings : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        ctx_ = g_gs_context->swap_chain.immediate;
        g_gs_context->swap_chain.max_frame_latency = 3;
        // A vertex stage without inputs and a point topology: enough for the test draws to pass.
        zelk_test::GpuContainerSpec spec;
        spec.outputs = {{"SV_Position", 0, 0, 1}};
        const std::vector<uint8_t> bytes = zelk_test::BuildGpuContainer(spec);
        ASSERT_EQ(g_gs_context->swap_chain.device->create_vertex_shader(bytes.data(), bytes.size(), &vs_),
                  plat::gpu::ok);
    }
    void TearDown() override {
        for (cgs_occlusion_ring* r : rings_) {
            gs_destroy_occlusion_ring(r);
            gs_free(r);
        }
        ctx_->set_shader(plat::gpu::shader_stage::vertex, nullptr);
        if (vs_ != nullptr) vs_->release();
        gs_test::Graphics::TearDown();
    }
    cgs_occlusion_ring* make() {
        cgs_occlusion_ring* r = gs_create_occlusion_ring();
        if (r != nullptr) rings_.push_back(r);
        return r;
    }
    // n frames; frame i (from 1) brackets i test draws, so each slot's answer names the frame that used it.
    void frames(cgs_occlusion_ring* r, int n) {
        ctx_->set_shader(plat::gpu::shader_stage::vertex, vs_);
        ctx_->ia_set_primitive_topology(plat::gpu::primitive_topology::point_list);
        for (int i = 1; i <= n; ++i) {
            gs_occlusion_ring_begin(r, ctx_);
            for (int d = 0; d < i; ++d) ctx_->draw(1, 0);
            gs_occlusion_ring_end(r, ctx_);
        }
    }
    plat::gpu::context* ctx_ = nullptr;
    plat::gpu::shader* vs_ = nullptr;
    std::vector<cgs_occlusion_ring*> rings_;
};

TEST_F(OcclusionRings, PollReadsTheOldestSlotsOutsideTheWindow) {
    cgs_occlusion_ring* r = make();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->window, 3u);
    plat::gpu::control().set_query_latency(1);  // each first read finds no answer
    frames(r, 13);
    ASSERT_EQ(r->current, 5u);
    gs_occlusion_ring_poll(r);
    const uint8_t want[8] = {kGsQueryWaiting, kGsQueryWaiting, kGsQueryEnded, kGsQueryEnded,
                             kGsQueryEnded,   kGsQueryEnded,   kGsQueryWaiting, kGsQueryWaiting};
    for (uint32_t s = 0; s < 8; ++s) EXPECT_EQ(r->pool.entries[s].state, want[s]) << s;
    EXPECT_EQ(r->result, 0u);   // nothing has answered yet
    gs_occlusion_ring_poll(r);  // the second look finds the answers of 6, 7, 0 and 1
    EXPECT_EQ(r->pool.entries[1].state, kGsQueryRead);
    EXPECT_EQ(r->pool.entries[2].state, kGsQueryEnded);
    // Slots 6, 7, 0 and 1 were last used by frames 6, 7, 8 and 9: read oldest first, the newest answer
    // (frame 9's nine draws) is the one kept.
    EXPECT_EQ(r->result, 9u);
    ASSERT_EQ(plat::gpu::control().error_count(), 0u);
}

TEST_F(OcclusionRings, WindowFollowsTheFrameLatency) {
    g_gs_context->swap_chain.max_frame_latency = 1;
    cgs_occlusion_ring* a = make();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->window, 2u);
    g_gs_context->swap_chain.max_frame_latency = 7;
    cgs_occlusion_ring* b = make();
    ASSERT_NE(b, nullptr);
    frames(b, 8);
    gs_occlusion_ring_poll(b);  // a window of 7 polls nothing
    for (uint32_t s = 0; s < 8; ++s) EXPECT_EQ(b->pool.entries[s].state, kGsQueryEnded) << s;
}

TEST_F(OcclusionRings, QueriesThatNeverAnswerKeepResultZero) {
    cgs_occlusion_ring* r = make();
    ASSERT_NE(r, nullptr);
    r->result = 0;
    plat::gpu::control().set_query_never_completes(true);
    frames(r, 8);
    for (int i = 0; i < 4; ++i) gs_occlusion_rings_poll_all();
    EXPECT_EQ(r->result, 0u);
    EXPECT_EQ(r->pool.entries[1].state, kGsQueryWaiting);
    plat::gpu::control().set_query_never_completes(false);  // shutdown waits for the GPU's event
}

TEST_F(OcclusionRings, DestroyingTheMiddleRingKeepsTheOthersInOrder) {
    cgs_occlusion_ring* a = make();
    cgs_occlusion_ring* b = make();
    cgs_occlusion_ring* c = make();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(g_gs_context->occlusion_ring_count, 3u);
    EXPECT_EQ(g_gs_context->occlusion_ring_capacity, 8u);
    gs_destroy_occlusion_ring(b);
    gs_free(b);
    rings_.erase(rings_.begin() + 1);
    ASSERT_EQ(g_gs_context->occlusion_ring_count, 2u);
    EXPECT_EQ(g_gs_context->occlusion_rings[0], a);
    EXPECT_EQ(g_gs_context->occlusion_rings[1], c);
    // Growth past eight rings keeps every ring.
    for (int i = 0; i < 9; ++i) ASSERT_NE(make(), nullptr);
    EXPECT_EQ(g_gs_context->occlusion_ring_count, 11u);
    EXPECT_EQ(g_gs_context->occlusion_ring_capacity, 16u);
    EXPECT_EQ(g_gs_context->occlusion_rings[1], c);
}

TEST_F(OcclusionRings, TheFrameEndPollsEveryRing) {
    cgs_occlusion_ring* r = make();
    ASSERT_NE(r, nullptr);
    frames(r, 5);  // slots 1-5 ended; current 5, so slots 6, 7, 0 and 1 are the ones asked
    gs_frame_end();
    EXPECT_EQ(r->pool.entries[1].state, kGsQueryRead);
    EXPECT_EQ(r->pool.entries[2].state, kGsQueryEnded);
    EXPECT_EQ(r->pool.entries[0].state, kGsQueryIdle);
    EXPECT_EQ(r->result, 1u);  // frame 1's one draw, the only answer old enough to be asked
    frames(r, 3);              // frames of 1, 2 and 3 draws in slots 6, 7 and 0; current 0
    gs_frame_end();            // asks 1 (read already), 2, 3 and 4, stopping before 5
    EXPECT_EQ(r->result, 4u);
}

TEST_F(OcclusionRings, RingsComeAndGoFromManyThreadsWhileFramesPoll) {
    std::atomic<bool> done{false};
    std::thread poller([&] {
        while (!done.load()) gs_occlusion_rings_poll_all();
    });
    std::vector<std::thread> makers;
    for (int t = 0; t < 6; ++t)
        makers.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                cgs_occlusion_ring* r = gs_create_occlusion_ring();
                ASSERT_NE(r, nullptr);
                gs_destroy_occlusion_ring(r);
                // Freed under the list lock, like every other allocation here: the graphics allocator's
                // block pool is not used from two threads at once in this test.
                recursive_lock_acquire(&g_gs_context->occlusion_ring_lock);
                gs_free(r);
                recursive_lock_release(&g_gs_context->occlusion_ring_lock);
            }
        });
    for (std::thread& t : makers) t.join();
    done.store(true);
    poller.join();
    EXPECT_EQ(g_gs_context->occlusion_ring_count, 0u);
    EXPECT_EQ(g_gs_context->occlusion_rings, nullptr);
}

}  // namespace
