#include "engine/gs/render_release_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

class RenderReleaseQueue : public ::testing::Test {
protected:
    void SetUp() override { saved = vqd::render_release_queue_count.load(); }
    void TearDown() override { vqd::render_release_queue_count.store(saved); }
    uint32_t saved = 0;
};

TEST_F(RenderReleaseQueue, WritersFromManyThreadsEachGetTheirOwnEntry) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 20000;
    const uint32_t first = vqd::render_release_queue_count.load();
    // Each writer queues distinct fake addresses of its own kind.
    static char objects[kThreads][kPerThread];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) ASSERT_TRUE(vqd::render_release_queue_push(uint32_t(t), &objects[t][i]));
        });
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(vqd::render_release_queue_count.load(), first + kThreads * kPerThread);
    std::vector<uint64_t> entries(vqd::render_release_queue + first, vqd::render_release_queue + first + kThreads * kPerThread);
    std::sort(entries.begin(), entries.end());
    std::vector<uint64_t> want;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i)
            want.push_back(uint64_t(t) << 48 | (reinterpret_cast<uintptr_t>(&objects[t][i]) & 0xFFFFFFFFFFFFull));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(entries, want);
}

TEST_F(RenderReleaseQueue, AFullQueueRefusesWithoutWritingPastItsEnd) {
    vqd::render_release_queue_count.store(vqd::kRenderReleaseQueueCapacity - 1);
    int object = 0;
    EXPECT_TRUE(vqd::render_release_queue_push(4, &object));
    EXPECT_FALSE(vqd::render_release_queue_push(4, &object));
    EXPECT_EQ(vqd::render_release_queue_count.load(), vqd::kRenderReleaseQueueCapacity);
    EXPECT_EQ(vqd::render_release_queue[vqd::kRenderReleaseQueueCapacity - 1] >> 48, 4u);
}

}  // namespace
