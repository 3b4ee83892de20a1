/*
 * Exercises the render heap over a caller-supplied region: placement, splitting, merging,
 * reallocation, moving, free-list order and damage detection. A test calls make() once, works on
 * the heap through payload pointers, then confirms the result with cgs_heap_walk, which gathers
 * totals, and cgs_heap_check, which validates the block chain. The expected numbers rest on one
 * layout: a 16-byte header before each payload, payloads in multiples of 16, and 16 bytes reserved
 * at each end of the region. The last tests add random use, several threads, and the allocator
 * interface on top of the heap.
 */
#include "engine/gs/render_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "engine/gs/render_allocator.h"

namespace {

// The result cgs_heap_check and cgs_heap_walk give for a damaged chain; an intact one gives 0.
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);

// A heap over a region of its own test buffer.
class RenderHeap : public ::testing::Test {
protected:
    // The capacity has to suit both calls: std::aligned_alloc wants a multiple of its alignment,
    // here 64, and the heap wants a multiple of 16. The fixture owns the region, and the heap only
    // works inside it.
    void make(uint64_t capacity, uint32_t flags = 0) {
        region_ = static_cast<uint8_t*>(std::aligned_alloc(64, capacity));
        ASSERT_NE(region_, nullptr);
        capacity_ = capacity;
        heap_ = vqd::cgs_heap_create(capacity, flags, region_);
        ASSERT_NE(heap_, nullptr);
    }
    void TearDown() override {
        // The heap goes before the region it lives over, since its blocks and links are inside
        // that memory.
        vqd::cgs_heap_destroy(heap_);
        std::free(region_);
    }
    vqd::cgs_heap_stats walk() {
        vqd::cgs_heap_stats s{};
        EXPECT_EQ(vqd::cgs_heap_walk(heap_, &s), 0);
        return s;
    }
    uint8_t* region_ = nullptr;
    uint64_t capacity_ = 0;
    vqd::cgs_heap* heap_ = nullptr;
};

TEST(RenderHeapClass, SizesMapToTheirClasses) {
    struct Case {
        uint64_t bytes;
        uint32_t want;
    };
    // The pairs sit on both sides of class boundaries. Up to 1,024 bytes each multiple of 16 has
    // its own class, bytes / 16 - 1, so 1,024 gives 63. Above that a class spans a range: 1,040 to
    // 1,088 share 64, and 64,528 to 130,048 share 126. Class 127 takes everything larger.
    constexpr Case kCases[] = {
        {16, 0},      {32, 1},      {1024, 63},   {1040, 64},   {1088, 64},   {1104, 65},   {3072, 95},
        {3088, 96},   {7168, 111},  {7184, 112},  {15360, 119}, {15376, 120}, {31744, 123}, {31760, 124},
        {64512, 125}, {64528, 126}, {130048, 126}, {130064, 127}, {1u << 30, 127},
    };
    for (const Case& c : kCases) EXPECT_EQ(vqd::cgs_heap_size_class(c.bytes), c.want) << c.bytes;
}

TEST(RenderHeapCreate, RefusesBadCapacitiesAndRegions) {
    alignas(16) static uint8_t buffer[4096 + 16];
    // 144 bytes is refused while 160, the next multiple of 16, is accepted at the end of the test.
    EXPECT_EQ(vqd::cgs_heap_create(144, 0, buffer), nullptr);
    EXPECT_EQ(vqd::cgs_heap_create(1000, 0, buffer), nullptr);  // not a multiple of 16
    // The size is fine here; the region address is refused because it is 8 bytes off a 16-byte
    // boundary.
    EXPECT_EQ(vqd::cgs_heap_create(4096, 0, buffer + 8), nullptr);
    EXPECT_EQ(vqd::cgs_heap_create(vqd::kCgsHeapMaxCapacity + 16, 0, buffer), nullptr);
    vqd::cgs_heap* heap = vqd::cgs_heap_create(160, 0, buffer);
    EXPECT_NE(heap, nullptr);
    vqd::cgs_heap_destroy(heap);
}

TEST_F(RenderHeap, FreshHeapHoldsOneFreeBlockBetweenTheSentinels) {
    make(65536);
    const vqd::cgs_heap_stats s = walk();
    EXPECT_EQ(s.capacity, 65536u);
    EXPECT_EQ(s.blocks, 1u);
    EXPECT_EQ(s.free_blocks, 1u);
    // Free bytes count the block's own header, so only the two 16-byte sentinels are missing:
    // 65,536 - 32 = 65,504.
    EXPECT_EQ(s.free_bytes, 65536u - 32);
    EXPECT_EQ(s.used_bytes, 0u);
    EXPECT_EQ(s.first_block, region_);
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
}

TEST_F(RenderHeap, SmallRequestsGetSixteenBytePayloads) {
    make(4096);
    void* a = vqd::cgs_heap_alloc(heap_, 1, 0);
    void* b = vqd::cgs_heap_alloc(heap_, 0, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(vqd::cgs_heap_block_size(a), 16u);
    EXPECT_EQ(vqd::cgs_heap_block_size(b), 16u);
    // 16 bytes of payload plus the 16-byte header of the next block. A request for 0 bytes still
    // gets a distinct block of the smallest size.
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 32);
}

TEST_F(RenderHeap, AlignedAllocationLeavesAFreeBlockBelow) {
    make(65536);
    // The first free payload is 32 bytes into the region, which is not 256-aligned.
    void* p = vqd::cgs_heap_alloc(heap_, 100, 256);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
    // 100 bytes round up to 112, the next multiple of 16; the alignment of 256 affects the
    // address, not the size.
    EXPECT_EQ(vqd::cgs_heap_block_size(p), 112u);
    const vqd::cgs_heap_stats s = walk();
    EXPECT_EQ(s.used_blocks, 1u);
    EXPECT_EQ(s.free_blocks, 2u);  // below and above the allocation
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
}

TEST_F(RenderHeap, TopPlacementComesFromTheEndOfTheRegion) {
    make(65536);
    void* p = vqd::cgs_heap_alloc(heap_, 64, vqd::kCgsHeapTop | 128);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
    // The payload may end at most at the upper sentinel, 16 bytes before the region's end.
    // Rounding its address down to a multiple of 128 can lower that end by less than 128 bytes,
    // which gives the two bounds.
    EXPECT_GE(static_cast<uint8_t*>(p) + 64, region_ + capacity_ - 16 - 128);
    EXPECT_LE(static_cast<uint8_t*>(p) + 64, region_ + capacity_ - 16);
}

TEST_F(RenderHeap, FreeingTheMiddleOfThreeMergesBothNeighbours) {
    make(4096);
    void* a = vqd::cgs_heap_alloc(heap_, 64, 0);
    void* b = vqd::cgs_heap_alloc(heap_, 64, 0);
    void* c = vqd::cgs_heap_alloc(heap_, 64, 0);
    vqd::cgs_heap_free(a);
    vqd::cgs_heap_free(c);  // merges with the free rest above it
    // One free block is a, the other is c joined with the rest of the region; b still separates
    // them.
    EXPECT_EQ(walk().free_blocks, 2u);
    vqd::cgs_heap_free(b);
    const vqd::cgs_heap_stats s = walk();
    EXPECT_EQ(s.free_blocks, 1u);
    EXPECT_EQ(s.free_bytes, 4096u - 32);
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
}

TEST_F(RenderHeap, RequestsThatNoSingleBlockHoldsFail) {
    make(4096);
    // Even an empty heap of 4,096 bytes can offer only 4,096 - 32 - 16 = 4,048 bytes of payload.
    EXPECT_EQ(vqd::cgs_heap_alloc(heap_, 4096, 0), nullptr);
    // Fill the heap with 512-byte payloads, then free every other one: plenty of room in total, but no
    // block holds 1,024 bytes.
    std::vector<void*> blocks;
    while (void* p = vqd::cgs_heap_alloc(heap_, 512, 0)) blocks.push_back(p);
    ASSERT_GE(blocks.size(), 6u);
    // With headers a block takes 528 bytes, so 7 fit into the 4,064 available and 368 bytes stay
    // over. Freeing indices 0, 2, 4 and 6 leaves three holes of 528 bytes and one of 528 + 368 =
    // 896, while a payload of 1,024 needs 1,040.
    for (size_t i = 0; i < blocks.size(); i += 2) vqd::cgs_heap_free(blocks[i]);
    EXPECT_GT(walk().free_bytes, 1024u);
    EXPECT_EQ(vqd::cgs_heap_alloc(heap_, 1024, 0), nullptr);
}

TEST_F(RenderHeap, ASecondFreeIsRefusedAndLeavesTheChainIntact) {
    make(4096);
    void* a = vqd::cgs_heap_alloc(heap_, 64, 0);
    void* b = vqd::cgs_heap_alloc(heap_, 64, 0);
    vqd::cgs_heap_free(a);
    // The used block b keeps a from merging with the free space above, so a is still a separate
    // free block when it is freed again. The refusal must leave b as the only used block.
    vqd::cgs_heap_free(a);
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
    EXPECT_EQ(walk().used_blocks, 1u);
    vqd::cgs_heap_free(b);
    EXPECT_EQ(walk().free_blocks, 1u);
}

TEST_F(RenderHeap, GrowingNextToAUsedBlockMovesAndCopies) {
    make(4096);
    auto* a = static_cast<uint8_t*>(vqd::cgs_heap_alloc(heap_, 64, 0));
    // A used block directly above a rules out growing in place, so the reallocation has to find
    // new space, copy the 64 bytes and free the old block.
    void* fence = vqd::cgs_heap_alloc(heap_, 16, 0);
    for (int i = 0; i < 64; ++i) a[i] = uint8_t(i * 3);
    auto* grown = static_cast<uint8_t*>(vqd::cgs_heap_realloc(heap_, a, 256, 0));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, a);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(grown[i], uint8_t(i * 3)) << i;
    // The fence and the grown block; a third used block would mean that the old one had leaked.
    EXPECT_EQ(walk().used_blocks, 2u);
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
    vqd::cgs_heap_free(fence);
    vqd::cgs_heap_free(grown);
    EXPECT_EQ(walk().free_blocks, 1u);
}

TEST_F(RenderHeap, GrowingIntoAFreeNeighbourAndShrinkingStayInPlace) {
    make(4096);
    auto* a = static_cast<uint8_t*>(vqd::cgs_heap_alloc(heap_, 64, 0));
    std::memset(a, 0x5A, 64);
    // The space above a is free, so the block absorbs part of it and the address stays. 1,000
    // bytes round up to 1,008.
    EXPECT_EQ(vqd::cgs_heap_realloc(heap_, a, 1000, 0), a);
    EXPECT_EQ(vqd::cgs_heap_block_size(a), 1008u);
    EXPECT_EQ(a[63], 0x5A);
    EXPECT_EQ(vqd::cgs_heap_realloc(heap_, a, 32, 0), a);
    EXPECT_EQ(vqd::cgs_heap_block_size(a), 32u);
    const vqd::cgs_heap_stats s = walk();
    // Used bytes include the header: 32 + 16 = 48.
    EXPECT_EQ(s.used_bytes, 48u);
    EXPECT_EQ(s.free_blocks, 1u);  // the rest merged into the free block above
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
}

TEST_F(RenderHeap, AFailedMoveKeepsTheOldBlockAndItsContents) {
    make(1024);
    auto* a = static_cast<uint8_t*>(vqd::cgs_heap_alloc(heap_, 256, 0));
    void* fence = vqd::cgs_heap_alloc(heap_, 16, 0);
    ASSERT_NE(fence, nullptr);
    std::memset(a, 0x77, 256);
    // The two used blocks take 272 and 32 of the 992 bytes between the sentinels, leaving 688. A
    // request for 900 bytes would fit an empty heap but not this one, and 1,024 could never fit.
    // In both cases null means that the caller still owns a.
    EXPECT_EQ(vqd::cgs_heap_realloc(heap_, a, 900, 0), nullptr);
    EXPECT_EQ(vqd::cgs_heap_realloc(heap_, a, 1024, 0), nullptr);
    EXPECT_EQ(walk().used_blocks, 2u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(a[i], 0x77) << i;
}

TEST_F(RenderHeap, ReallocatingNothingAllocates) {
    make(4096);
    void* p = vqd::cgs_heap_realloc(heap_, nullptr, 40, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(vqd::cgs_heap_block_size(p), 48u);
}

TEST_F(RenderHeap, MovesIntoTheFreeNeighbourBelowOrAbove) {
    make(8192);
    // Lays out low, p, high and fence one after another, so freeing low or high opens a gap on
    // exactly one side of p.
    void* low = vqd::cgs_heap_alloc(heap_, 256, 0);
    auto* p = static_cast<uint8_t*>(vqd::cgs_heap_alloc(heap_, 128, 0));
    void* high = vqd::cgs_heap_alloc(heap_, 256, 0);
    void* fence = vqd::cgs_heap_alloc(heap_, 16, 0);
    for (int i = 0; i < 128; ++i) p[i] = uint8_t(i);
    // Nothing free next to it yet.
    EXPECT_EQ(vqd::cgs_heap_move(heap_, p, 0), p);
    vqd::cgs_heap_free(low);
    auto* down = static_cast<uint8_t*>(vqd::cgs_heap_move(heap_, p, 0));
    EXPECT_LT(down, p);
    // The block now starts where low did, at the first payload position: 16 bytes of sentinel plus
    // a 16-byte header.
    EXPECT_EQ(down, region_ + 32);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(down[i], uint8_t(i)) << i;
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
    vqd::cgs_heap_free(high);
    auto* up = static_cast<uint8_t*>(vqd::cgs_heap_move(heap_, down, vqd::kCgsHeapTop));
    EXPECT_GT(up, down);
    // With the top flag the block goes to the upper end of the gap, so its 128 bytes end right at
    // the fence's 16-byte header.
    EXPECT_EQ(up + 128 + 16, static_cast<uint8_t*>(fence));
    for (int i = 0; i < 128; ++i) ASSERT_EQ(up[i], uint8_t(i)) << i;
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
    const vqd::cgs_heap_stats s = walk();
    EXPECT_EQ(s.used_blocks, 2u);
    EXPECT_EQ(s.free_blocks, 2u);  // everything below the moved block, and the rest above the fence
}

TEST_F(RenderHeap, OrderedListsStayInAddressOrder) {
    make(65536);
    std::vector<void*> blocks;
    for (int i = 0; i < 12; ++i) {
        blocks.push_back(vqd::cgs_heap_alloc(heap_, 64, 0));
        blocks.push_back(vqd::cgs_heap_alloc(heap_, 16, 0));  // keeps the 64-byte blocks apart
    }
    // Even indices are the 64-byte blocks. They are freed out of address order, so the list is
    // sorted only if each free inserts at the right place.
    for (int i : {10, 2, 18, 6, 0, 22, 14}) vqd::cgs_heap_free(blocks[i]);
    const uint32_t c = vqd::cgs_heap_size_class(64);
    EXPECT_EQ(vqd::cgs_heap_list_length(heap_, c), 7u);
    EXPECT_TRUE(vqd::cgs_heap_list_sorted(heap_, c));
}

TEST_F(RenderHeap, SortingTheLargeClassOrdersItsList) {
    make(1 << 22, vqd::kCgsHeapUnordered);
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.push_back(vqd::cgs_heap_alloc(heap_, 200000, 0));
        blocks.push_back(vqd::cgs_heap_alloc(heap_, 16, 0));
    }
    // Each freed block of 200,000 bytes belongs to class 127, as does the unused rest of the 4 MiB
    // region, which makes five entries in one list.
    for (int i : {12, 4, 8, 0}) vqd::cgs_heap_free(blocks[i]);
    EXPECT_FALSE(vqd::cgs_heap_list_sorted(heap_, 127));
    vqd::cgs_heap_sort_large(heap_);
    EXPECT_TRUE(vqd::cgs_heap_list_sorted(heap_, 127));
    EXPECT_EQ(vqd::cgs_heap_list_length(heap_, 127), 5u);  // with the rest of the region
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
}

TEST_F(RenderHeap, ASortedSmallClassHandsOutItsLowestBlockFirst) {
    make(65536, vqd::kCgsHeapUnordered);
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i) {
        blocks.push_back(vqd::cgs_heap_alloc(heap_, 64, 0));
        blocks.push_back(vqd::cgs_heap_alloc(heap_, 16, 0));  // keeps the 64-byte blocks apart
    }
    for (int i : {4, 0, 8, 2}) vqd::cgs_heap_free(blocks[i]);
    const uint32_t c = vqd::cgs_heap_size_class(64);
    ASSERT_FALSE(vqd::cgs_heap_list_sorted(heap_, c));  // unordered lists push at the head
    // Pushing at the head left the order 2, 8, 0, 4 by index. Sorting relinks it to 0, 2, 4, 8, so
    // the two allocations below get blocks[0] and then blocks[2].
    vqd::cgs_free_list_sort(heap_, c);
    EXPECT_TRUE(vqd::cgs_heap_list_sorted(heap_, c));
    EXPECT_EQ(vqd::cgs_heap_list_length(heap_, c), 4u);
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
    EXPECT_EQ(vqd::cgs_heap_alloc(heap_, 64, 0), blocks[0]);
    EXPECT_EQ(vqd::cgs_heap_alloc(heap_, 64, 0), blocks[2]);
}

TEST_F(RenderHeap, CheckFindsABrokenLink) {
    make(4096);
    auto* a = static_cast<uint8_t*>(vqd::cgs_heap_alloc(heap_, 64, 0));
    ASSERT_EQ(vqd::cgs_heap_check(heap_), 0);
    const int32_t wrong = 48;
    std::memcpy(a - 8, &wrong, 4);  // the block's link to its predecessor
    EXPECT_EQ(vqd::cgs_heap_check(heap_), kFail);
}

TEST_F(RenderHeap, WalkRefusesAnUnknownTag) {
    make(4096);
    auto* a = static_cast<uint8_t*>(vqd::cgs_heap_alloc(heap_, 64, 0));
    a[-16] = 0x11;
    vqd::cgs_heap_stats s{};
    // A marker value: finding 0 afterwards shows that a failed walk clears the totals instead of
    // leaving stale ones.
    s.blocks = 99;
    EXPECT_EQ(vqd::cgs_heap_walk(heap_, &s), kFail);
    EXPECT_EQ(s.blocks, 0u);
    a[-16] = 0x55;  // restore the used tag for the teardown's sake
}

// Random allocations, reallocations and frees against a record of what each block must hold.
TEST_F(RenderHeap, RandomUseKeepsContentsAndTheChain) {
    make(1 << 20);
    struct live {
        uint8_t* p;
        uint64_t size;
        uint8_t fill;
    };
    std::vector<live> blocks;
    // The fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(7);
    auto verify = [](const live& b) {
        for (uint64_t i = 0; i < b.size; ++i)
            if (b.p[i] != b.fill) return false;
        return true;
    };
    for (int step = 0; step < 4000; ++step) {
        const int op = static_cast<int>(rng() % 3);
        if (op == 0 || blocks.empty()) {
            const uint64_t size = 1 + rng() % 3000;
            // Picks an alignment from 16 to 256 and asks for top placement about one time in four.
            // The flag shares the word with the alignment, so the check below masks it off.
            const uint32_t align = (16u << (rng() % 5)) | ((rng() % 4 == 0) ? vqd::kCgsHeapTop : 0);
            auto* p = static_cast<uint8_t*>(vqd::cgs_heap_alloc(heap_, size, align));
            if (p == nullptr) continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % (align & 0xFFFFFF), 0u);
            const uint8_t fill = static_cast<uint8_t>(rng());
            std::memset(p, fill, size);
            blocks.push_back({p, size, fill});
        } else if (op == 1) {
            const size_t i = rng() % blocks.size();
            ASSERT_TRUE(verify(blocks[i]));
            vqd::cgs_heap_free(blocks[i].p);
            blocks.erase(blocks.begin() + static_cast<long>(i));
        } else {
            live& b = blocks[rng() % blocks.size()];
            const uint64_t size = 1 + rng() % 5000;
            auto* p = static_cast<uint8_t*>(vqd::cgs_heap_realloc(heap_, b.p, size, 16));
            // A failed reallocation leaves the old block valid, so its record stays as it was and
            // its contents must still match.
            if (p == nullptr) {
                ASSERT_TRUE(verify(b));
                continue;
            }
            b.p = p;
            // Only the smaller of the two sizes is preserved. Going from 3,000 to 500 bytes checks
            // 500; going from 500 to 3,000 also checks 500, before the whole new size is filled.
            if (size < b.size) b.size = size;
            ASSERT_TRUE(verify(b));
            std::memset(p, b.fill, size);
            b.size = size;
        }
        // Checking after each step ties damage to the operation that caused it instead of to a
        // later one.
        ASSERT_EQ(vqd::cgs_heap_check(heap_), 0) << step;
    }
    for (const live& b : blocks) ASSERT_TRUE(verify(b));
    for (const live& b : blocks) vqd::cgs_heap_free(b.p);
    // A single free block at the end proves that every free merged with its free neighbours.
    EXPECT_EQ(walk().free_blocks, 1u);
}

// The render start-up's heap is shared by the recording, render and deferred threads.
TEST_F(RenderHeap, LockedHeapServesManyThreads) {
    make(1 << 22, vqd::kCgsHeapRenderFlags);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            std::vector<uint8_t*> mine;
            for (int i = 0; i < 3000; ++i) {
                // Each thread holds up to 40 blocks of 16 to 715 bytes, then frees them all, so
                // allocations and frees from different threads interleave.
                if (mine.size() < 40) {
                    auto* p = static_cast<uint8_t*>(vqd::cgs_heap_alloc(heap_, 16 + (i * 37 + t) % 700, 0));
                    if (p != nullptr) {
                        p[0] = uint8_t(t);
                        mine.push_back(p);
                    }
                } else {
                    for (uint8_t* p : mine) {
                        // The first byte holds the owner's number. Had the heap given the same
                        // block to two threads, one would find the other's number here.
                        ASSERT_EQ(p[0], uint8_t(t));
                        vqd::cgs_heap_free(p);
                    }
                    mine.clear();
                }
            }
            for (uint8_t* p : mine) vqd::cgs_heap_free(p);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(vqd::cgs_heap_check(heap_), 0);
    EXPECT_EQ(walk().used_blocks, 0u);
}

TEST(RenderAllocator, ServesThroughItsOwnHeapAndReadsBlockSizes) {
    vqd::cgs_allocator* a = vqd::cgs_allocator_create(1 << 20, vqd::kCgsHeapRenderFlags, nullptr);
    ASSERT_NE(a, nullptr);
    vqd::isl_allocator* base = a;
    void* p = base->allocate(100, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(base->block_size(p), 112u);
    void* q = base->reallocate(p, 300, 64);
    ASSERT_NE(q, nullptr);
    // The result is only bounded from below: 300 bytes round up to 304.
    EXPECT_GE(base->block_size(q), 304u);
    base->free(q);
    EXPECT_EQ(base->block_size(nullptr), 0u);
    vqd::cgs_heap_stats s{};
    ASSERT_EQ(vqd::cgs_heap_walk(a->heap(), &s), 0);
    EXPECT_EQ(s.used_blocks, 0u);
    vqd::cgs_allocator_destroy(a);
}

}  // namespace
