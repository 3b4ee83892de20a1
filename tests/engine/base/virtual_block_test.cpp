/*
 * Checks that page blocks are recorded with their size when allocated and forgotten when freed,
 * also under several threads at once. A block is known only by its start address: size queries for
 * others give 0, and freeing them changes nothing.
 */
#include "engine/base/virtual_block.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(VirtualBlock, CommitsRecordsAndReleases) {
    void* a = vqd::virtual_block_alloc(1 << 20);
    void* b = vqd::virtual_block_alloc_flags(4096, 123);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 0x5A, 1 << 20);  // committed read-write
    EXPECT_EQ(vqd::virtual_block_size(a), uint64_t(1 << 20));
    EXPECT_EQ(vqd::virtual_block_size(b), 4096u);
    // Removing one record must leave the other block's record intact.
    vqd::virtual_block_free(a);
    EXPECT_EQ(vqd::virtual_block_size(a), 0u);
    EXPECT_EQ(vqd::virtual_block_size(b), 4096u);
    vqd::virtual_block_free(b);
}

TEST(VirtualBlock, AnAddressInsideABlockOrUnknownDoesNothing) {
    char* a = static_cast<char*>(vqd::virtual_block_alloc(8192));
    ASSERT_NE(a, nullptr);
    vqd::virtual_block_free(a + 16);
    vqd::virtual_block_free(nullptr);
    EXPECT_EQ(vqd::virtual_block_size(a + 16), 0u);
    EXPECT_EQ(vqd::virtual_block_size(nullptr), 0u);
    // If the free of a + 16 had released the block, this write to its last byte would fault.
    a[8191] = 1;  // still mapped
    EXPECT_EQ(vqd::virtual_block_size(a), 8192u);
    vqd::virtual_block_free(a);
}

TEST(VirtualBlock, ZeroSizeFails) { EXPECT_EQ(vqd::virtual_block_alloc(0), nullptr); }

}  // namespace

namespace {

TEST(VirtualBlock, ManyThreadsCommitAndReleaseTogether) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 6; ++t) {
        // t is captured by value because the loop changes it while threads run; wrong is shared,
        // hence atomic.
        threads.emplace_back([&wrong, t] {
            std::vector<std::pair<char*, uint64_t>> mine;
            for (int r = 0; r < 400; ++r) {
                // One to five units of 4096 bytes, shifted by t so that threads ask for different
                // sizes in the same round.
                const uint64_t size = 4096u * (1 + (r + t) % 5);
                char* p = static_cast<char*>(vqd::virtual_block_alloc(size));
                if (p == nullptr) { wrong++; continue; }
                p[0] = char(t);
                mine.emplace_back(p, size);
                // Every third round frees the oldest block. Without failures that is 133 of 400,
                // leaving 267 for the final loop, so old and new blocks overlap.
                if (r % 3 == 2) {
                    auto [q, n] = mine.front();
                    if (vqd::virtual_block_size(q) != n || q[0] != char(t)) wrong++;
                    vqd::virtual_block_free(q);
                    mine.erase(mine.begin());
                }
            }
            for (auto [q, n] : mine) {
                if (vqd::virtual_block_size(q) != n) wrong++;
                vqd::virtual_block_free(q);
            }
        });
    }
    // The threads hold a reference to wrong, so they must finish before it is read or goes out of
    // scope.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
