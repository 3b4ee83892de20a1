/*
 * Checks pools of fixed-size blocks: how sizes round up, when a request gets null, and that no
 * block has two owners at once under contention. The single-threaded cases pin addresses and
 * counts. Two cases let threads take, mark, verify and free blocks in a loop, then drain the pool
 * after the join to see that no block was lost. The last case covers the locked variant, which
 * also counts its blocks in use.
 */
#include "engine/base/block_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(BlockPool, HandsOutEveryBlockThenNullAndReusesAFreedOne) {
    vqd::block_pool* pool = vqd::block_pool_create(24, 3);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->block_size, 24u);
    // Being a set, it would end up with fewer than three entries if a block were handed out twice.
    std::set<void*> blocks;
    for (int i = 0; i < 3; ++i) {
        void* b = vqd::block_pool_alloc(pool, 24);
        ASSERT_NE(b, nullptr);
        blocks.insert(b);
    }
    EXPECT_EQ(blocks.size(), 3u);
    EXPECT_EQ(vqd::block_pool_alloc(pool, 8), nullptr);
    void* again = *blocks.begin();
    vqd::block_pool_free(pool, again);
    // A request for one byte still takes a whole block, and the freed one is the only block left
    // to give.
    EXPECT_EQ(vqd::block_pool_alloc(pool, 1), again);
    vqd::block_pool_destroy(pool);
}

TEST(BlockPool, ElementSizeRoundsUpToEightAndOversizeRequestsFail) {
    vqd::block_pool* pool = vqd::block_pool_create(13, 2);
    ASSERT_NE(pool, nullptr);
    // 13 rounds up to 16, the next multiple of 8, so two blocks need 32 bytes.
    EXPECT_EQ(pool->block_size, 16u);
    EXPECT_EQ(pool->storage_bytes, 32u);
    EXPECT_EQ(vqd::block_pool_alloc(pool, 17), nullptr);
    void* a = vqd::block_pool_alloc(pool, 16);
    void* b = vqd::block_pool_alloc(pool, 16);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 16);  // the oversize request took nothing
    // Freeing null must not add anything to the free list: both blocks are out, so the next
    // request still fails.
    vqd::block_pool_free(pool, nullptr);
    EXPECT_EQ(vqd::block_pool_alloc(pool, 16), nullptr);
    vqd::block_pool_destroy(pool);
}

TEST(BlockPool, CallerMemoryIsMarkedAndNotFreed) {
    alignas(128) static char memory[4 * 128];
    vqd::block_pool* pool = vqd::block_pool_create_in(128, 4, memory);
    ASSERT_NE(pool, nullptr);
    // The low bit of the storage word marks memory that the pool does not own. The array's
    // alignment keeps that bit 0 in the address itself, so it is free for the mark.
    EXPECT_EQ(pool->storage & 1u, 1u);
    EXPECT_EQ(vqd::block_pool_alloc(pool, 128), memory);
    void* z = vqd::block_pool_alloc_zeroed(pool, 100);
    // A new pool hands out its blocks in address order, so the second starts 128 bytes in, even
    // though only 100 were asked for.
    EXPECT_EQ(z, memory + 128);
    vqd::block_pool_destroy(pool);  // under ASan a free of the static array would be reported
}

TEST(BlockPool, APoolOfNoBlocksInCallerMemoryHandsOutNothing) {
    alignas(128) static char memory[128];
    vqd::block_pool* pool = vqd::block_pool_create_in(128, 0, memory);
    ASSERT_NE(pool, nullptr);
    // The memory has room for one block, but the count of 0 decides.
    EXPECT_EQ(vqd::block_pool_alloc(pool, 16), nullptr);
    vqd::block_pool_destroy(pool);
}

TEST(BlockPool, StorageSizeThatOverflowsIsRefused) {
    EXPECT_EQ(vqd::block_pool_storage_size(128, 4096), 128u * 4096);
    // 0x10000 * 0x10000 is 2^32, which does not fit in 32 bits. The size function reports that as
    // 0, and creating such a pool gives null.
    EXPECT_EQ(vqd::block_pool_storage_size(0x10000, 0x10000), 0u);
    EXPECT_EQ(vqd::block_pool_create(0x10000, 0x10000), nullptr);
}

TEST(BlockPool, ManyThreadsNeverShareABlock) {
    constexpr int kThreads = 8, kBlocks = 64, kRounds = 20000;
    vqd::block_pool* pool = vqd::block_pool_create(16, kBlocks);
    ASSERT_NE(pool, nullptr);
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                void* b = vqd::block_pool_alloc(pool, 16);
                if (b == nullptr) continue;
                // Stamp the block (word 1: word 0 is the free link) and check nobody else holds it.
                std::atomic_ref<uint64_t> stamp(static_cast<uint64_t*>(b)[1]);
                // Stamps start at 1, so none equals the 0 written before the block goes back.
                // Relaxed order is enough because only this word's value matters; the atomic
                // access keeps overlapping use from being a data race.
                stamp.store(uint64_t(t + 1), std::memory_order_relaxed);
                // Reading several times gives a second holder of the block a chance to overwrite
                // the stamp in between.
                for (int spin = 0; spin < 4; ++spin)
                    if (stamp.load(std::memory_order_relaxed) != uint64_t(t + 1)) clashes.fetch_add(1);
                stamp.store(0, std::memory_order_relaxed);
                vqd::block_pool_free(pool, b);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(clashes.load(), 0);
    // With the threads joined, draining the pool must give 64 different addresses; fewer would
    // mean that a block was lost.
    std::set<void*> all;
    while (void* b = vqd::block_pool_alloc(pool, 16)) all.insert(b);
    EXPECT_EQ(all.size(), size_t(kBlocks));
    vqd::block_pool_destroy(pool);
}

// The owner of a freshly popped block writes all of it, link word included, while other threads may
// still be reading that word from their own attempt at the same block.
TEST(BlockPool, OwnersWriteTheWholeBlockWhileOthersPop) {
    // With only eight blocks for six threads, they keep competing for the same few.
    constexpr int kThreads = 6, kBlocks = 8, kRounds = 20000;
    constexpr uint32_t kSize = 32;
    vqd::block_pool* pool = vqd::block_pool_create(kSize, kBlocks);
    ASSERT_NE(pool, nullptr);
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            unsigned char expected[kSize];
            // Each thread gets its own byte value, from 0x11 to 0x66, so another owner's write
            // would show in the comparison.
            std::memset(expected, 0x11 * (t + 1), kSize);
            for (int r = 0; r < kRounds; ++r) {
                void* b = vqd::block_pool_alloc(pool, kSize);
                if (b == nullptr) continue;
                std::memset(b, 0x11 * (t + 1), kSize);
                if (std::memcmp(b, expected, kSize) != 0) clashes.fetch_add(1);
                vqd::block_pool_free(pool, b);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(clashes.load(), 0);
    std::set<void*> all;
    while (void* b = vqd::block_pool_alloc(pool, kSize)) all.insert(b);
    EXPECT_EQ(all.size(), size_t(kBlocks));
    vqd::block_pool_destroy(pool);
}

TEST(LockedBlockPool, CountsBlocksInUseUnderItsLock) {
    vqd::locked_block_pool* pool = vqd::locked_block_pool_create(40, 8, vqd::kPoolLocked);
    ASSERT_NE(pool, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([pool] {
            for (int r = 0; r < 5000; ++r) {
                void* b = vqd::locked_block_pool_alloc(pool, 40);
                if (b != nullptr) vqd::locked_block_pool_free(pool, b);
            }
        });
    }
    for (auto& th : threads) th.join();
    // Each successful allocation is paired with a free, so a lost update of the counter would
    // leave it off 0.
    EXPECT_EQ(pool->in_use, 0u);
    void* a = vqd::locked_block_pool_alloc_zeroed(pool, 40);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool->in_use, 1u);
    // One byte more than the block size is refused, and a refusal must not be counted as a block
    // in use.
    EXPECT_EQ(vqd::locked_block_pool_alloc(pool, 41), nullptr);
    EXPECT_EQ(pool->in_use, 1u);
    // A null free must not lower the count, which would then fall to 0 while a block is still out.
    vqd::locked_block_pool_free(pool, nullptr);
    EXPECT_EQ(pool->in_use, 1u);
    vqd::locked_block_pool_free(pool, a);
    EXPECT_EQ(pool->in_use, 0u);
    vqd::locked_block_pool_destroy(pool);
}

}  // namespace
