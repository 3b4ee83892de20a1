/*
 * Tests the queue that collects release requests from many threads and runs them later. Pushes go
 * into one of two arrays; render_release_queue_hand_over swaps them, and
 * gs_process_deferred_releases then runs what was handed over. A request therefore takes effect
 * only after a hand-over followed by processing. The tests install a hook that counts releases per
 * fake model, which makes lost or repeated entries visible.
 */
#include "engine/gs/render_release_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/gs/gs_resources.h"

namespace {

constexpr uint32_t kObjects = 60000;
// The bytes stand in for models. Only their addresses matter: the distance from the start of the
// array is the index of the counter in g_released.
uint8_t g_objects[kObjects];
std::atomic<uint32_t> g_released[kObjects];

uint32_t count_release(void* model) {
    const auto i = static_cast<uint8_t*>(model) - g_objects;
    // Pointers outside the array are ignored, so they cannot touch a counter that is not theirs.
    if (i >= 0 && i < kObjects) g_released[i].fetch_add(1, std::memory_order_relaxed);
    return 0;
}

class RenderReleaseQueue : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::render_release_queue_reset();
        for (auto& r : g_released) r.store(0);
        // The hook is global, so the previous one is kept and put back in TearDown.
        previousRelease = vqd::gs_set_model_release(count_release);
    }
    void TearDown() override {
        vqd::gs_set_model_release(previousRelease);
        // Drops entries a test left queued, such as the made-up texture values of the full-array
        // test, before another test could process them.
        vqd::render_release_queue_reset();
    }
    vqd::gs_model_release_function previousRelease = nullptr;
};

TEST_F(RenderReleaseQueue, WritersFromManyThreadsEachGetTheirOwnEntry) {
    constexpr uint32_t kThreads = 6;
    constexpr uint32_t kPerThread = 10000;
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Threads write disjoint ranges of objects, and the kind follows from the thread
            // number: threads 0 to 5 use kinds 1, 2, 3, 4, 1, 2.
            for (uint32_t i = 0; i < kPerThread; ++i)
                ASSERT_TRUE(vqd::render_release_queue_push(1 + t % 4, &g_objects[t * kPerThread + i]));
        });
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(vqd::render_release_queue_count(), kThreads * kPerThread);
    std::vector<uint64_t> entries;
    for (uint32_t i = 0; i < kThreads * kPerThread; ++i) entries.push_back(vqd::render_release_queue_entry(i));
    std::sort(entries.begin(), entries.end());
    // After sorting, equal entries would be neighbours, so this finds a slot written twice or read
    // as a copy.
    EXPECT_EQ(std::adjacent_find(entries.begin(), entries.end()), entries.end());
    for (uint64_t e : entries) {
        // An entry packs the kind into the top 16 bits and the address into the low 48. Object
        // 25,000 came from thread 2, so its kind must be 3.
        const auto address = reinterpret_cast<uint8_t*>(e & 0xFFFFFFFFFFFFull);
        ASSERT_GE(address, g_objects);
        const uint32_t index = static_cast<uint32_t>(address - g_objects);
        ASSERT_EQ(e >> 48, 1 + (index / kPerThread) % 4);
    }
}

TEST_F(RenderReleaseQueue, AFullArrayRefusesInsteadOfOverrunning) {
    for (uint32_t i = 0; i < vqd::kRenderReleaseQueueCapacity; ++i)
        ASSERT_TRUE(vqd::render_release_queue_push_value(vqd::kRenderReleaseTexture, 1 + (i & 0x7FFF)));
    EXPECT_FALSE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &g_objects[0]));
    EXPECT_EQ(vqd::render_release_queue_count(), vqd::kRenderReleaseQueueCapacity);
    // The other array takes the next frame's entries.
    vqd::render_release_queue_hand_over();
    EXPECT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &g_objects[0]));
    EXPECT_EQ(vqd::render_release_queue_count(), 1u);
}

TEST_F(RenderReleaseQueue, HandOverSwapsTheArraysAndProcessingRunsEachEntryOnce) {
    ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &g_objects[1]));
    ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &g_objects[2]));
    vqd::render_release_queue_hand_over();
    ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &g_objects[3]));
    // The count covers only the array now being written, not the two entries handed over.
    EXPECT_EQ(vqd::render_release_queue_count(), 1u);
    // The processed total is compared with its earlier value, so the test does not depend on where
    // the counter starts.
    const uint64_t before = vqd::render_release_queue_processed();
    vqd::gs_process_deferred_releases();
    vqd::gs_process_deferred_releases();  // nothing handed over twice
    EXPECT_EQ(vqd::render_release_queue_processed(), before + 2);
    EXPECT_EQ(g_released[1].load(), 1u);
    EXPECT_EQ(g_released[2].load(), 1u);
    EXPECT_EQ(g_released[3].load(), 0u);
    vqd::render_release_queue_hand_over();
    vqd::gs_process_deferred_releases();
    EXPECT_EQ(g_released[3].load(), 1u);
}

// Writers keep queueing while the hand-over swaps the arrays and the processing drains them: no entry
// is lost, none runs twice.
TEST_F(RenderReleaseQueue, QueueingDuringHandOversLosesAndRepeatsNothing) {
    constexpr uint32_t kThreads = 4;
    constexpr uint32_t kPerThread = kObjects / kThreads;
    std::atomic<uint32_t> finished{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &finished] {
            for (uint32_t i = 0; i < kPerThread; ++i)
                ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &g_objects[t * kPerThread + i]));
            finished.fetch_add(1);
        });
    while (finished.load() < kThreads) {
        // This thread alone swaps and drains, one after the other, while the writers keep pushing.
        vqd::render_release_queue_hand_over();
        vqd::gs_process_deferred_releases();
    }
    for (std::thread& t : threads) t.join();
    // Entries pushed after the loop's last swap are still in the array being written. One more
    // hand-over after the join, when no writer is left, brings them to the processing.
    vqd::render_release_queue_hand_over();
    vqd::gs_process_deferred_releases();
    for (uint32_t i = 0; i < kObjects; ++i) ASSERT_EQ(g_released[i].load(), 1u) << i;
}

}  // namespace
