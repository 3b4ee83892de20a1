/*
 * Checks the pool-backed allocator and the plain heap functions: which side serves a request, what
 * a reallocation copies and what survives a refusal. The fixture lays eight 128-byte blocks in its
 * own storage and binds them, with a counting parent, to the allocator under test, so its cases
 * start with a full pool. They tell the two sources apart through owns, the parent's free count
 * and its refuse switch. The later cases use no fixture and look at alignment, zeroing and kept
 * contents.
 */
#include "engine/base/allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/block_pool.h"
#include "engine/base/library_context.h"

namespace {

// A parent that can be told to refuse, to watch the pool allocator's fall-backs.
class CountingParent : public vqd::csl_allocator {
public:
    // While set, allocate and reallocate give null without reaching the base class; free still
    // works, so blocks given out earlier can go back.
    bool refuse = false;
    int frees = 0;
    void* allocate(size_t size, uint32_t alignment) override {
        return refuse ? nullptr : vqd::csl_allocator::allocate(size, alignment);
    }
    void* reallocate(void* block, size_t size, uint32_t alignment) override {
        return refuse ? nullptr : vqd::csl_allocator::reallocate(block, size, alignment);
    }
    void free(void* block) override {
        // A null free is passed on but not counted, so the count is of real blocks returned to the
        // parent.
        if (block != nullptr) ++frees;
        vqd::csl_allocator::free(block);
    }
};

class PoolAllocator : public ::testing::Test {
protected:
    void SetUp() override {
        pool = vqd::block_pool_create_in(128, 8, storage);
        alloc.bind(&parent, pool);
    }
    // Some cases end with pool blocks still out; their memory is the fixture's storage, so it goes
    // away with the fixture.
    void TearDown() override { vqd::block_pool_destroy(pool); }

    // Aligned to the block size, so that blocks laid end to end each start on a 128-byte boundary.
    alignas(128) char storage[8 * 128];
    vqd::block_pool* pool = nullptr;
    CountingParent parent;
    vqd::csl_allocator_with_pool alloc;
};

// The bytes count up from the seed and wrap at 256, so a copy from a shifted position fails the
// check as well as a missing one.
void fill(void* p, size_t n, unsigned char seed) {
    for (size_t i = 0; i < n; ++i) static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(seed + i);
}
bool filled(const void* p, size_t n, unsigned char seed) {
    for (size_t i = 0; i < n; ++i)
        if (static_cast<const unsigned char*>(p)[i] != static_cast<unsigned char>(seed + i)) return false;
    return true;
}

TEST_F(PoolAllocator, SmallBlocksComeFromThePoolLargeOnesFromTheParent) {
    EXPECT_EQ(alloc.pool_block_size, 128u);
    void* small = alloc.allocate(100, 16);
    EXPECT_TRUE(alloc.owns(small));
    EXPECT_EQ(alloc.block_size(small), 128u);
    void* exact = alloc.allocate(128, 16);  // a request of the whole block size still fits
    EXPECT_TRUE(alloc.owns(exact));
    alloc.free(exact);
    void* large = alloc.allocate(129, 16);
    EXPECT_FALSE(alloc.owns(large));
    EXPECT_GE(alloc.block_size(large), 129u);
    EXPECT_EQ(alloc.block_size(nullptr), 0u);
    alloc.free(small);
    alloc.free(large);
    // The first two blocks went back to the pool, so only the 129-byte one reaches the parent's
    // free.
    EXPECT_EQ(parent.frees, 1);
}

TEST_F(PoolAllocator, ReallocWithinThePoolBlockStaysInPlace) {
    void* block = alloc.allocate(100, 16);
    EXPECT_EQ(alloc.reallocate(block, 120, 16), block);
    alloc.free(block);
}

TEST_F(PoolAllocator, ReallocBeyondThePoolBlockMovesToTheParentCopying128Bytes) {
    void* block = alloc.allocate(100, 16);
    // Fills the whole 128-byte block, not just the 100 bytes asked for, because the move is
    // expected to carry over the full block.
    fill(block, 128, 7);
    void* moved = alloc.reallocate(block, 200, 16);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    EXPECT_FALSE(alloc.owns(moved));
    EXPECT_TRUE(filled(moved, 128, 7));
    // The pool block went back: it is handed out again.
    EXPECT_EQ(alloc.allocate(8, 16), block);
    alloc.free(moved);
}

TEST_F(PoolAllocator, ReallocOfAParentBlockDownIntoThePoolCopiesTheNewSize) {
    void* block = alloc.allocate(300, 16);
    fill(block, 300, 3);
    // 64 bytes fit a pool block, so the data moves from the parent into the pool. Only the first
    // 64 of the 300 bytes have room there, and giving up the old block shows as one parent free.
    void* moved = alloc.reallocate(block, 64, 16);
    EXPECT_TRUE(alloc.owns(moved));
    EXPECT_TRUE(filled(moved, 64, 3));
    EXPECT_EQ(parent.frees, 1);
    alloc.free(moved);
}

TEST_F(PoolAllocator, FailedMoveOutOfThePoolKeepsTheOldBlock) {
    void* block = alloc.allocate(100, 16);
    fill(block, 128, 9);
    parent.refuse = true;
    // 4096 bytes are too many for a pool block, so the parent has to serve them and refuses. As
    // with the standard realloc, null means that the old block was not released.
    EXPECT_EQ(alloc.reallocate(block, 4096, 16), nullptr);
    EXPECT_TRUE(filled(block, 128, 9));
    // The old block is still the caller's: the pool does not hand it out.
    for (int i = 0; i < 7; ++i) EXPECT_NE(alloc.allocate(8, 16), block);
    // The kept block and the seven just taken use up all eight, and the parent still refuses, so
    // nothing is left to give.
    EXPECT_EQ(alloc.allocate(8, 16), nullptr);
}

TEST_F(PoolAllocator, EmptyPoolFallsBackToTheParent) {
    void* blocks[8];
    // Takes all eight blocks, so the ninth request must go to the parent although its size would
    // fit the pool.
    for (void*& b : blocks) b = alloc.allocate(64, 16);
    void* extra = alloc.allocate(64, 16);
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(alloc.owns(extra));
    alloc.free(extra);
    for (void* b : blocks) alloc.free(b);
}

TEST(MemAlloc, RaisesSmallAlignmentsTo16AndZeroes) {
    void* p = vqd::mem_alloc(24, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_GE(vqd::mem_block_size(p), 24u);
    EXPECT_EQ(vqd::mem_block_size(nullptr), 0u);
    vqd::mem_free(p);
    auto* z = static_cast<unsigned char*>(vqd::mem_alloc_zeroed(200, 64));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(z) % 64, 0u);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(z[i], 0);
    vqd::mem_free(z);
}

TEST(MemAlloc, ReallocKeepsContentsAndAlignment) {
    void* p = vqd::mem_alloc(40, 64);
    fill(p, 40, 1);
    // Only the first 40 bytes of the grown block hold known data, so only those are compared.
    void* q = vqd::mem_realloc(p, 5000, 64);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 64, 0u);
    EXPECT_TRUE(filled(q, 40, 1));
    vqd::mem_free(q);
}

// Shrinking with a stricter alignment than the block has moves it to a block of that alignment.
TEST(MemAlloc, ReallocToAStricterAlignmentMovesEvenWhenSmaller) {
    std::vector<void*> held;
    void* p = nullptr;
    // A block asked for at 16 may happen to lie on a 4096 boundary, where the reallocation would
    // have no need to move it. Such blocks are held rather than freed, so that the heap cannot
    // hand the same one back on the next turn.
    while (p == nullptr) {
        void* q = vqd::mem_alloc(200, 16);
        ASSERT_NE(q, nullptr);
        if (reinterpret_cast<uintptr_t>(q) % 4096 != 0) p = q; else held.push_back(q);
    }
    fill(p, 100, 7);
    void* r = vqd::mem_realloc(p, 100, 4096);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 4096, 0u);
    EXPECT_TRUE(filled(r, 100, 7));
    vqd::mem_free(r);
    for (void* q : held) vqd::mem_free(q);
}

// The interface class can be created by itself; its own methods give null or 0, even when asked
// for the size of a non-null pointer.
TEST(CslAllocator, InterfaceBaseGivesNothing) {
    vqd::isl_allocator base;
    EXPECT_EQ(base.allocate(10, 16), nullptr);
    EXPECT_EQ(base.reallocate(nullptr, 10, 16), nullptr);
    EXPECT_EQ(base.block_size(&base), 0u);
}

}  // namespace
