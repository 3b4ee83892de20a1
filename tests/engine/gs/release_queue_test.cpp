#include "engine/gs/release_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/texture.h"
#include "engine/system/lock_word.h"
#include "gs_fixture.h"
#include "platform/gpu/device.h"
#include "platform/gpu/display.h"

namespace {

using gs_test::Graphics;
using vqd::g_gs_context;

uint32_t make_texture() {
    static const uint8_t px[4] = {1, 2, 3, 4};
    return vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, vqd::cgs_texture_unique_key(), 0, px,
                                   nullptr);
}

using ReleaseQueue = Graphics;

TEST_F(ReleaseQueue, WithoutTheThreadEveryReleaseIsImmediate) {
    EXPECT_FALSE(vqd::gs_defer_release(vqd::kGsReleaseBuffer, &config_));
    const uint32_t id = make_texture();
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
}

class DeferredRelease : public Graphics {
protected:
    void configure(vqd::gs_config& c) override {
        c.deferred_release_thread = 1;
        c.texture_capacity = 2048;  // room for every texture still waiting for its frame end
    }
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_NE(g_gs_context->release.thread, 0u);
    }
};

TEST_F(DeferredRelease, TextureIsDestroyedOnlyAfterTheFrameEnd) {
    const uint32_t id = make_texture();
    EXPECT_EQ(vqd::cgs_texture_release(id), 1);  // deferred
    EXPECT_NE(vqd::cgs_texture_get(id), nullptr);
    vqd::gs_frame_end();
    vqd::gs_deferred_release_flush();
    EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
}

TEST_F(DeferredRelease, SwitchedOffReleasesAtOnce) {
    // Switched off, the main thread releases at once as well.
    vqd::gs_deferred_release_enable(false);
    const uint32_t id = make_texture();
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    vqd::gs_deferred_release_enable(true);
    EXPECT_TRUE(vqd::gs_defer_release(vqd::kGsReleaseModel, &config_));
    vqd::gs_deferred_release_kick();
    vqd::gs_deferred_release_flush();
}

TEST_F(DeferredRelease, StopReleasesEverythingPending) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < 150; ++i) ids.push_back(make_texture());
    for (uint32_t id : ids) EXPECT_EQ(vqd::cgs_texture_release(id), 1);
    for (int i = 0; i < 850; ++i) vqd::gs_defer_release(vqd::kGsReleaseQuery, &config_);
    vqd::gs_deferred_release_stop();
    EXPECT_EQ(g_gs_context->release.thread, 0u);
    EXPECT_EQ(g_gs_context->release.released_position, 1000u);
    for (uint32_t id : ids) EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
}

TEST_F(DeferredRelease, KickWithNothingNewQueuesNoBatch) {
    const uint32_t slot = g_gs_context->release.write_slot;
    vqd::gs_deferred_release_kick();
    EXPECT_EQ(g_gs_context->release.queued, 0u);
    EXPECT_EQ(g_gs_context->release.write_slot, slot);
}

TEST_F(DeferredRelease, FullRingMakesTheCallerReleaseAtOnce) {
    // Pretend that a whole ring of entries is outstanding.
    vqd::gs_release_state& r = g_gs_context->release;
    const uint32_t id = make_texture();
    std::atomic_ref<uint32_t>(r.write_position).store(r.released_position + vqd::kGsReleaseRingSize);
    r.handed_over = r.write_position;
    EXPECT_FALSE(vqd::gs_defer_release(vqd::kGsReleaseModel, &config_));
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);  // released here instead of overwriting an entry
    EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
    std::atomic_ref<uint32_t>(r.released_position).store(r.write_position);
}

TEST_F(DeferredRelease, ManyThreadsReleaseWhileFramesEnd) {
    auto live = [] {
        uint32_t n = 0;
        for (uint32_t id = 1; id <= 2048; ++id) n += vqd::cgs_texture_get(id) != nullptr;
        return n;
    };
    const uint32_t before = live();
    constexpr int kThreads = 4, kEach = 300;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                const uint32_t id = make_texture();
                ASSERT_NE(id, 0u);
                vqd::cgs_texture_add_ref(id);
                vqd::cgs_texture_release(id);
                vqd::cgs_texture_release(id);
            }
            done.fetch_add(1);
        });
    while (done.load() < kThreads) vqd::gs_frame_end();
    for (auto& th : threads) th.join();
    vqd::gs_frame_end();
    vqd::gs_deferred_release_flush();
    EXPECT_EQ(live(), before);
}

using FrameEnd = Graphics;

TEST_F(FrameEnd, PresentsAndCountsFrames) {
    const uint32_t frame = g_gs_context->frame_counter;
    const uint64_t presents = g_gs_context->swap_chain.chain->present_count();
    vqd::gs_frame_end();
    EXPECT_EQ(g_gs_context->frame_counter, frame + 1);
    EXPECT_EQ(g_gs_context->swap_chain.chain->present_count(), presents + 1);
    EXPECT_NE(g_gs_context->present_time, 0);
    // The debug text binds the back buffer when nothing is bound.
    EXPECT_EQ(g_gs_context->device_context->target_count, 0u);  // reset after the frame
}

TEST_F(FrameEnd, SyncIntervalAndResize) {
    EXPECT_EQ(vqd::gs_set_sync_interval(7), 1u);
    EXPECT_EQ(g_gs_context->sync_interval, 4u);
    EXPECT_EQ(vqd::gs_set_sync_interval(0), 4u);

    EXPECT_EQ(vqd::gs_resize_back_buffers(320, 240, g_gs_context->back_buffer_format_flags), 1);  // unchanged
    EXPECT_EQ(vqd::gs_resize_back_buffers(640, 360, 0), 0);
    EXPECT_EQ(g_gs_context->back_buffer_width, 640u);
    EXPECT_EQ(g_gs_context->back_buffer_height, 360u);
    EXPECT_EQ(vqd::gs_resize_back_buffers(1, 1, 0), 0);
    EXPECT_EQ(vqd::gs_resize_back_buffers(0, 0, 0), 1);  // sizes below 1 become 1: nothing changes
}

TEST_F(FrameEnd, DeferredCommandListPlaysOnlyInItsFrame) {
    plat::gpu::context* deferred = nullptr;
    ASSERT_GE(g_gs_context->swap_chain.device->create_deferred_context(0, &deferred), 0);
    plat::gpu::command_list* list = nullptr;
    ASSERT_GE(deferred->finish_command_list(false, &list), 0);
    vqd::cgs_deferred_context wrapper{list, g_gs_context->frame_counter - 1};
    const uint64_t before = g_gs_context->swap_chain.immediate->counters().command_lists_executed;
    vqd::cgs_deferred_context::execute(&wrapper);
    EXPECT_EQ(wrapper.command_list, list);  // recorded in an earlier frame: not played
    wrapper.recorded_frame = g_gs_context->frame_counter;
    vqd::cgs_deferred_context::execute(&wrapper);
    EXPECT_EQ(wrapper.command_list, nullptr);
    EXPECT_EQ(g_gs_context->swap_chain.immediate->counters().command_lists_executed, before + 1);
    deferred->release();
}

TEST_F(FrameEnd, DeviceContextWrapperFromTheAllocator) {
    vqd::cgs_device_context* w = vqd::gs_create_device_context(5, 6);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
    EXPECT_EQ(w->arguments[0], 5u);
    w->depth_target = 0;
    w->depth_sample_count = 4;
    vqd::cgs_device_context::reset_rasterizer_key(w);
    EXPECT_EQ(w->rasterizer_key, 191u);
    EXPECT_EQ(w->dirty & 1, 1u);
    w->shutdown();
    vqd::gs_free(w);
}

}  // namespace
