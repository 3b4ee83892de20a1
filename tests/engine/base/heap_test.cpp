#include "engine/base/heap.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/debug_output.h"

namespace {

using vqd::block_heap;
using vqd::heap_block;

block_heap& sub(int c, int i) { return vqd::g_game_heap.sub_heaps[c][i]; }

// The free blocks in address order (the blocks a thread keeps for reuse are given back first).
std::vector<heap_block*> free_blocks(const block_heap& h) {
    vqd::heap_flush_thread_cache();
    std::vector<heap_block*> frees;
    for (heap_block* b = h.block_list; b != nullptr; b = b->next)
        if ((b->size & vqd::kHeapInUse) == 0) frees.push_back(b);
    return frees;
}

int free_count(const block_heap& h) { return static_cast<int>(free_blocks(h).size()); }

// The lowest free block (the one a fresh sub-heap starts with).
heap_block* first_free(const block_heap& h) {
    const std::vector<heap_block*> frees = free_blocks(h);
    return frees.empty() ? nullptr : frees.front();
}

// Walks the block list: blocks follow each other without gaps, no two free blocks touch (freeing always
// merges them), and the size bins hold exactly the free blocks, each in the bin of its size.
void check_heap(const block_heap& h) {
    if (h.first_block == nullptr) return;
    std::vector<heap_block*> frees;
    heap_block* prev = nullptr;
    for (heap_block* b = h.block_list; b != nullptr; b = b->next) {
        ASSERT_EQ(b->prev, prev);
        const bool is_free = (b->size & vqd::kHeapInUse) == 0;
        if (prev != nullptr) {
            ASSERT_EQ(reinterpret_cast<char*>(prev) + 64 + (prev->size & 0x7FFFFFFF), reinterpret_cast<char*>(b));
            ASSERT_FALSE(is_free && (prev->size & vqd::kHeapInUse) == 0) << "two free blocks side by side";
        }
        if (is_free) frees.push_back(b);
        ASSERT_LE(reinterpret_cast<char*>(b) + 64 + (b->size & 0x7FFFFFFF), h.end);
        prev = b;
    }
    std::vector<heap_block*> binned;
    for (uint32_t level = 0; level < vqd::kHeapBinLevels; ++level) {
        for (uint32_t step = 0; step < vqd::kHeapBinSteps; ++step) {
            const bool marked = (h.step_bits[level] >> step) & 1u;
            ASSERT_EQ(marked, h.bins[level][step] != nullptr) << level << "/" << step;
            heap_block* before = nullptr;
            for (heap_block* f = h.bins[level][step]; f != nullptr; f = f->next_free) {
                ASSERT_EQ(f->prev_free, before);
                ASSERT_TRUE(before == nullptr || before < f) << "bin out of address order";
                const uint32_t size = f->size & 0x7FFFFFFF;
                ASSERT_GE(size, (4u << level) / 4 + step * ((1u << level) / 4)) << "block in too high a bin";
                if (step + 1 < vqd::kHeapBinSteps) {
                    ASSERT_LT(size, (1u << level) + (step + 1) * ((1u << level) / 4)) << "block in too low a bin";
                } else {
                    ASSERT_LT(size, 2u << level) << "block in too low a bin";
                }
                binned.push_back(f);
                before = f;
            }
            ASSERT_EQ(h.bin_tails[level][step], before) << "bin tail " << level << "/" << step;
        }
        ASSERT_EQ((h.level_bits >> level) & 1u, h.step_bits[level] != 0 ? 1u : 0u) << level;
    }
    std::sort(binned.begin(), binned.end());
    ASSERT_EQ(binned, frees);
    ASSERT_EQ(h.free_blocks, frees.size());
}

uint64_t this_thread_id() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

class GameHeap : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::g_heap_category_stack.top = 1;
        ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    }
    void TearDown() override {
        vqd::g_library_context->main_thread_id = 0;
        while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
        vqd::heap_shutdown();
        vqd::heap_release_tracking_table();
    }
    // A sub-heap of granularity 64 (header ends aligned: no padding) holding one free block.
    block_heap& fresh_sub_heap(uint32_t size) {
        vqd::heap_create_sub_heap(vqd::eHEAP_CATEGORY_MISSION, 1, size, 64, 0);
        EXPECT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 1), 0u);
        return sub(vqd::eHEAP_CATEGORY_MISSION, 1);
    }
};

struct NameCase {
    int index;
    const char* want;
};
constexpr NameCase kNames[] = {{0, "NULL"}, {2, "INSTANCE"}, {8, "PHYSICS"}, {10, "2D"},
                               {14, "TOOL"}, {15, "UNKNOWN"}, {-1, "UNKNOWN"}};

TEST(HeapCategory, NamesEveryIndex) {
    for (const NameCase& c : kNames) EXPECT_STREQ(vqd::heap_category_name(c.index), c.want) << c.index;
}

TEST(HeapCategory, ReserveAndDebugSizesCoverTheTable) {
    EXPECT_EQ(vqd::heap_debug_size(), 0x10000000u);
    EXPECT_EQ(vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800, 1453693696u);
}

TEST_F(GameHeap, EveryCategoryGetsItsMainHeap) {
    const vqd::game_heap& g = vqd::g_game_heap;
    for (uint32_t c = 0; c < vqd::kHeapCategoryCount; ++c) {
        const block_heap& h = sub(c, 0);
        ASSERT_NE(h.first_block, nullptr) << c;
        EXPECT_EQ(h.category, c);
        EXPECT_GE(h.granularity, 64u);
        ASSERT_NE(g.category_region[c], nullptr);
        EXPECT_EQ(g.category_region[c]->state, 2u);
        EXPECT_EQ(g.category_region[c]->size, vqd::kHeapCategories[c].size + 512u);
        EXPECT_EQ(free_count(h), 1);
        EXPECT_TRUE(vqd::heap_contains(h.first_block));
    }
    EXPECT_EQ(vqd::heap_get_category_stat(vqd::eHEAP_CATEGORY_PHYSICS, 0), 64u);  // asked 32
    EXPECT_EQ(vqd::heap_get_category_stat(vqd::eHEAP_CATEGORY_INSTANCE, 0), 128u);
    EXPECT_NE(g.block_base, nullptr);
    EXPECT_EQ(vqd::heap_init(nullptr, 4096), vqd::kHeapFail);  // already up
}

TEST_F(GameHeap, GranularityRoundsToAPowerOfTwoOfAtLeast64) {
    struct Case { uint32_t value, want; };
    for (Case c : {Case{100, 128}, Case{10, 64}, Case{64, 64}, Case{129, 256}}) {
        vqd::heap_set_category_granularity(c.value, vqd::eHEAP_CATEGORY_SOUND, 2);
        EXPECT_EQ(vqd::heap_get_category_stat(vqd::eHEAP_CATEGORY_SOUND, 2), c.want) << c.value;
    }
}

TEST_F(GameHeap, FreeingThreeAdjacentBlocksFirstThirdSecondLeavesOneFreeBlock) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0), 0u);
    block_heap& h = sub(vqd::eHEAP_CATEGORY_STAGE, 0);
    const uint32_t whole = first_free(h)->size;
    void* a = vqd::heap_alloc_any_thread(100);
    void* b = vqd::heap_alloc_any_thread(300);
    void* c = vqd::heap_alloc_any_thread(1000);
    ASSERT_TRUE(a && b && c);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    vqd::heap_free(a);
    check_heap(h);
    vqd::heap_free(c);
    check_heap(h);
    EXPECT_EQ(free_count(h), 2);
    vqd::heap_free(b);
    check_heap(h);
    ASSERT_EQ(free_count(h), 1);
    EXPECT_EQ(first_free(h), h.first_block);
    EXPECT_EQ(first_free(h)->size, whole);
}

TEST_F(GameHeap, UserPointersFollowTheGranularityAndKnowTheirSize) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0), 0u);
    void* p = vqd::heap_alloc_any_thread(100);
    void* q = vqd::heap_alloc_aligned_any_thread(40, 256);
    ASSERT_TRUE(p && q);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 256, 0u);
    // The padding, the request with its size word, and at most the rest of one granularity step.
    EXPECT_GE(vqd::heap_block_size(p), 104u);
    EXPECT_LT(vqd::heap_block_size(p), 64u + 104u + 128u);
    int local = 0;
    EXPECT_EQ(vqd::heap_block_size(&local), 0u);
    vqd::heap_free(p);
    vqd::heap_free(p);  // already free: nothing happens
    vqd::heap_free(q);
    check_heap(sub(vqd::eHEAP_CATEGORY_CHARA, 0));
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_CHARA, 0)), 1);
}

TEST_F(GameHeap, AnExactFitIsTakenWholeAndASlightlyLargerBlockIsSkipped) {
    block_heap& h = fresh_sub_heap(4096);
    ASSERT_EQ(free_count(h), 1);
    const uint32_t d = first_free(h)->size;
    // need = request + 4 rounded to 8; the header end is aligned, so the padding is 0.
    const struct { uint32_t request; bool fits; } cases[] = {
        {d - 4, true},       // need == d: whole block
        {d - 4 - 8, false},  // 8 bytes spare: too little for another header
        {d - 4 - 64, false}, // 64 bytes spare: still skipped
        {d - 4 - 72, true},  // split
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vqd::heap_can_allocate(c.request), c.fits ? 1 : 0) << "request " << c.request;
        void* p = vqd::heap_alloc_any_thread(c.request);
        EXPECT_EQ(p != nullptr, c.fits) << "request " << c.request;
        if (p != nullptr) {
            if (c.request == d - 4) {
                EXPECT_EQ(free_count(h), 0);
            }
            vqd::heap_free(p);
        }
        check_heap(h);
    }
}

TEST_F(GameHeap, FromTheTopWhileTheFlagIsSetAndAlwaysForTheAltEntryPoints) {
    block_heap& h = fresh_sub_heap(1 << 16);
    void* bottom = vqd::heap_alloc_any_thread(200);
    vqd::bool_stack_push(1);
    EXPECT_EQ(vqd::g_game_heap.allocate_from_top, 1u);
    void* top = vqd::heap_alloc_any_thread(200);
    EXPECT_EQ(vqd::bool_stack_pop(), 0);
    void* alt = vqd::heap_alloc_tagged_alt(200, "here.cpp", 12);
    void* bottom2 = vqd::heap_alloc_any_thread(200);
    ASSERT_TRUE(bottom && top && alt && bottom2);
    EXPECT_LT(bottom, bottom2);
    EXPECT_LT(bottom2, alt);
    EXPECT_LT(alt, top);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(top) % 64, 0u);
    EXPECT_LE(static_cast<char*>(top) + 200, h.end);
    check_heap(h);
    for (void* p : {top, bottom, alt, bottom2}) vqd::heap_free(p);
    check_heap(h);
    EXPECT_EQ(free_count(h), 1);
}

// A sub-heap whose low end is cut into small holes: 400-byte blocks of which every other one is freed,
// with the blocks the thread keeps given back, so that the holes are free blocks of the sub-heap.
struct Fragmented {
    block_heap* h;
    std::vector<void*> live;
    char* low_end;  // the end of the highest live block at the bottom
};

Fragmented fragment(block_heap& h) {
    Fragmented f{&h, {}, nullptr};
    std::vector<void*> blocks;
    for (int i = 0; i < 32; ++i) {
        blocks.push_back(vqd::heap_alloc_any_thread(400));
        vqd::heap_flush_thread_cache();  // the blocks the thread took beside it go back: no gaps between
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_NE(blocks[i], nullptr);
        if (i % 2 == 0) vqd::heap_free(blocks[i]); else f.live.push_back(blocks[i]);
    }
    vqd::heap_flush_thread_cache();
    f.low_end = static_cast<char*>(*std::max_element(f.live.begin(), f.live.end())) + 400;
    return f;
}

// Allocations from the top are carved from the highest free block that fits, not from a small hole low
// in the sub-heap, whichever entry point asks for them.
TEST_F(GameHeap, FromTheTopTakesTheHighestBlockOfAFragmentedSubHeap) {
    struct Case {
        const char* name;
        void* (*allocate)();
    };
    const Case cases[] = {
        {"tagged alt", [] { return vqd::heap_alloc_tagged_alt(200, "here.cpp", 1); }},
        {"aligned tagged alt", [] { return vqd::heap_alloc_aligned_tagged_alt(200, 256, "here.cpp", 2); }},
        {"any thread under the flag",
         [] {
             vqd::bool_stack_push(1);
             void* p = vqd::heap_alloc_any_thread(200);
             vqd::bool_stack_pop();
             return p;
         }},
        {"operator new on the main thread under the flag",
         [] {
             // Only around the call: the test's own allocations stay out of the sub-heap it looks at.
             vqd::g_library_context->main_thread_id = this_thread_id();
             vqd::bool_stack_push(1);
             void* p = ::operator new(200, std::nothrow);
             vqd::bool_stack_pop();
             vqd::g_library_context->main_thread_id = 0;
             return p;
         }},
    };
    block_heap& h = fresh_sub_heap(1 << 16);
    Fragmented f = fragment(h);
    ASSERT_EQ(free_count(h), 17);  // 16 holes and the rest of the sub-heap
    check_heap(h);
    for (const Case& c : cases) {
        void* p = c.allocate();
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_GT(static_cast<char*>(p), f.low_end) << c.name << ": not above the bottom blocks";
        EXPECT_GE(static_cast<char*>(p), h.end - 1024) << c.name << ": not at the top end";
        EXPECT_LE(static_cast<char*>(p) + 200, h.end) << c.name;
        check_heap(h);
        vqd::heap_free(p);
        check_heap(h);
    }
    for (void* p : f.live) vqd::heap_free(p);
    EXPECT_EQ(free_count(h), 1);
}

// Allocations from the bottom take the lowest block that fits, even where a hole of a better size lies
// among the blocks allocated from the top; and a block allocated from the top and freed goes back to the
// sub-heap instead of being kept for the next allocation from the bottom.
TEST_F(GameHeap, FromTheBottomStaysBelowWhatWasAllocatedFromTheTop) {
    block_heap& h = fresh_sub_heap(1 << 16);
    Fragmented f = fragment(h);

    // Ends where the sub-heap ends, so its user pointer and its end are aligned: a block of the size of
    // a 300-byte request, which the thread could keep.
    void* t0 = vqd::heap_alloc_tagged_alt(252, "here.cpp", 1);
    ASSERT_NE(t0, nullptr);
    EXPECT_EQ(static_cast<char*>(t0) + 320, h.end);
    vqd::heap_free(t0);
    void* r = vqd::heap_alloc_any_thread(300);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r, t0) << "a freed top block was handed to a bottom allocation";
    EXPECT_LT(static_cast<char*>(r), f.low_end) << "not in the lowest hole";
    check_heap(h);

    void* t1 = vqd::heap_alloc_tagged_alt(200, "here.cpp", 2);
    void* t2 = vqd::heap_alloc_tagged_alt(1000, "here.cpp", 3);
    void* t3 = vqd::heap_alloc_tagged_alt(200, "here.cpp", 4);
    ASSERT_TRUE(t1 && t2 && t3);
    ASSERT_LT(t3, t2);
    ASSERT_LT(t2, t1);
    vqd::heap_free(t2);  // a hole of about 1000 bytes among the top blocks
    check_heap(h);
    void* q = vqd::heap_alloc_any_thread(600);  // too large for the low holes
    ASSERT_NE(q, nullptr);
    EXPECT_GT(static_cast<char*>(q), f.low_end - 400);
    EXPECT_LT(static_cast<char*>(q) + 600, static_cast<char*>(t3)) << "a bottom allocation took the hole among the top blocks";
    check_heap(h);

    for (void* p : {q, r, t1, t3}) vqd::heap_free(p);
    for (void* p : f.live) vqd::heap_free(p);
    check_heap(h);
    EXPECT_EQ(free_count(h), 1);
}

// Blocks freed into a thread's keeping still count as room: the answer matches what an allocation,
// which takes them back when it finds no room, then gets.
TEST_F(GameHeap, CanAllocateCountsTheBlocksThreadsKeep) {
    block_heap& h = fresh_sub_heap(64 * 1024);
    const uint32_t whole = first_free(h)->size;
    std::vector<void*> blocks;
    for (void* p; (p = vqd::heap_alloc_any_thread(100)) != nullptr;) blocks.push_back(p);
    ASSERT_GT(blocks.size(), 100u);
    for (void* p : blocks) vqd::heap_free(p);
    const uint32_t request = whole - 4 - 200;
    EXPECT_EQ(vqd::heap_can_allocate(request), 1);
    void* big = vqd::heap_alloc_any_thread(request);
    EXPECT_NE(big, nullptr);
    vqd::heap_free(big);
}

TEST_F(GameHeap, CanAllocateFollowsThePathInForce) {
    block_heap& h = fresh_sub_heap(4096);
    const uint32_t d = first_free(h)->size;
    const uint32_t request = d - 4 - 72;  // splits from the bottom; leaves no room for the top's carve
    EXPECT_EQ(vqd::heap_can_allocate(request), 1);
    vqd::bool_stack_push(1);
    EXPECT_EQ(vqd::heap_can_allocate(request), 0);
    EXPECT_EQ(vqd::heap_alloc_any_thread(request), nullptr);
    vqd::bool_stack_pop();
    void* p = vqd::heap_alloc_any_thread(request);
    EXPECT_NE(p, nullptr);
    vqd::heap_free(p);
}

TEST_F(GameHeap, SubHeapIsCarvedFromTheMainHeapAndGivenBack) {
    block_heap& main_heap = sub(vqd::eHEAP_CATEGORY_MISSION, 0);
    block_heap& h = fresh_sub_heap(8192);
    void* memory = vqd::g_game_heap.sub_heap_memory[vqd::eHEAP_CATEGORY_MISSION][1];
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(vqd::heap_block_size(memory), 16384u + 4u + 4u);  // 2 x size, plus the extra word, to 8
    void* p = vqd::heap_alloc_any_thread(500);
    EXPECT_GE(p, static_cast<void*>(h.first_block));
    EXPECT_LT(p, static_cast<void*>(h.end));
    vqd::heap_destroy_sub_heap(vqd::eHEAP_CATEGORY_MISSION, 1);
    EXPECT_EQ(h.first_block, nullptr);
    EXPECT_EQ(h.granularity, 32u);
    EXPECT_EQ(vqd::g_game_heap.sub_heap_memory[vqd::eHEAP_CATEGORY_MISSION][1], nullptr);
    EXPECT_EQ(free_count(main_heap), 1);
    check_heap(main_heap);
    EXPECT_EQ(vqd::heap_alloc_any_thread(16), nullptr);  // (MISSION, 1) has no heap now
}

TEST_F(GameHeap, ASubHeapTooLargeForItsMainHeapStaysAbsent) {
    vqd::heap_create_sub_heap(vqd::eHEAP_CATEGORY_NULL, 3, 4096, 128, 0);
    EXPECT_EQ(vqd::g_game_heap.sub_heap_memory[0][3], nullptr);
    EXPECT_EQ(sub(0, 3).first_block, nullptr);
}

// A request of 1 GiB or more is refused on every path, however the header and rounding would add up.
TEST_F(GameHeap, RequestsOfAGibibyteOrMoreAreRefused) {
    block_heap& h = fresh_sub_heap(1 << 16);
    for (size_t size : {size_t{0x40000000}, SIZE_MAX - 63, SIZE_MAX}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(vqd::heap_can_allocate(size), 0);
        EXPECT_EQ(vqd::heap_alloc_any_thread(size), nullptr);
        EXPECT_EQ(vqd::heap_alloc_tagged_alt(size, "here.cpp", 1), nullptr);
        EXPECT_EQ(vqd::heap_alloc_aligned_any_thread(size, 256), nullptr);
    }
    check_heap(h);
    EXPECT_EQ(free_count(h), 1);
}

// The statistic reads only pairs that exist; an unknown pair gives 0 rather than a neighbour's value.
TEST_F(GameHeap, CategoryStatIsZeroForUnknownPairs) {
    EXPECT_NE(vqd::heap_get_category_stat(vqd::eHEAP_CATEGORY_STAGE, 0), 0u);
    for (const auto& pair : std::array<std::array<int32_t, 2>, 4>{{{15, 0}, {-1, 0}, {2, 5}, {2, -1}}}) {
        EXPECT_EQ(vqd::heap_get_category_stat(pair[0], pair[1]), 0u) << pair[0] << ", " << pair[1];
    }
}

TEST_F(GameHeap, CategoryStackRefusesOverflowUnderflowAndUnknownPairs) {
    EXPECT_EQ(vqd::heap_pop_category(), vqd::kHeapFail);
    constexpr int32_t kBadPairs[][2] = {{15, 0}, {2, 5}, {-1, 0}};
    for (const auto& pair : kBadPairs) {
        EXPECT_EQ(vqd::heap_push_category(pair[0], pair[1]), vqd::kHeapPairKept);
        EXPECT_EQ(vqd::heap_pop_category(), 0u);  // the pair it kept in its place
    }
    int pushed = 0;
    while (vqd::heap_push_category(pushed % 2 ? 2 : 8, 0) == 0) ++pushed;
    EXPECT_EQ(pushed, 254);  // entries 2 to 255
    EXPECT_EQ(vqd::heap_current_category(), 2);
    EXPECT_EQ(vqd::heap_push_category(8, 0), vqd::kHeapFail);  // full: nothing is pushed
    EXPECT_EQ(vqd::heap_push_category(15, 0), vqd::kHeapFail);
    EXPECT_EQ(vqd::g_heap_category_stack.top, 255u);
    EXPECT_EQ(vqd::heap_pop_category(), 0u);
    EXPECT_EQ(vqd::heap_current_category(), 8);
    while (vqd::heap_pop_category() == 0) {}
    EXPECT_EQ(vqd::g_heap_category_stack.top, 1u);
    EXPECT_EQ(vqd::heap_current_category(), 0);
}

// An inner push of a bad pair is refused yet still takes its pop, and that pop gives the outer scope its
// own pair back.
struct RefusedPushCase {
    int32_t category;
    int32_t sub_heap;
};
constexpr RefusedPushCase kRefusedPushes[] = {{15, 0}, {2, 5}, {-1, 0}, {2, -1}};

TEST_F(GameHeap, ARefusedInnerPushLeavesTheOuterCategoryAfterItsPop) {
    for (const RefusedPushCase& c : kRefusedPushes) {
        SCOPED_TRACE(testing::Message() << c.category << ", " << c.sub_heap);
        ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);  // the outer's outer
        ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0), 0u);     // the outer scope
        EXPECT_EQ(vqd::heap_push_category(c.category, c.sub_heap), vqd::kHeapPairKept);
        EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_STAGE);
        EXPECT_EQ(vqd::g_game_heap.current, &sub(vqd::eHEAP_CATEGORY_STAGE, 0));
        EXPECT_EQ(vqd::heap_pop_category(), 0u);  // the inner scope's pop, as every caller writes it
        EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_STAGE);
        EXPECT_EQ(vqd::heap_pop_category(), 0u);  // the outer scope ends
        EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_INSTANCE);
        EXPECT_EQ(vqd::heap_pop_category(), 0u);
        EXPECT_EQ(vqd::g_heap_category_stack.top, 1u);
        EXPECT_EQ(vqd::heap_current_category(), 0);
    }
}

// Refusals are reported through the engine's debug output, which a thread can silence.
TEST_F(GameHeap, CategoryStackRefusalsGoThroughTheEngineDebugOutput) {
    const uint32_t old = vqd::debug_set_thread_flags(vqd::kDebugThreadSilent);
    testing::internal::CaptureStderr();
    EXPECT_EQ(vqd::heap_pop_category(), vqd::kHeapFail);
    EXPECT_EQ(vqd::heap_push_category(15, 0), vqd::kHeapPairKept);
    const std::string silenced = testing::internal::GetCapturedStderr();
    vqd::debug_set_thread_flags(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(vqd::heap_push_category(15, 0), vqd::kHeapPairKept);
    const std::string shown = testing::internal::GetCapturedStderr();
    vqd::debug_set_thread_flags(old);
    EXPECT_EQ(silenced, "");
    EXPECT_NE(shown.find("heap_push_category(15, 0) refused"), std::string::npos) << shown;
}

TEST_F(GameHeap, TrackingRecordsEveryAllocationAndWraps) {
    vqd::heap_create_tracking_table();
    ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0), 0u);
    void* p = vqd::heap_alloc_tagged(64, "loader.cpp", 321);
    const vqd::heap_tracking_record& r = vqd::g_heap_tracking_table.records[0];
    EXPECT_EQ(r.address, reinterpret_cast<uint64_t>(p));
    EXPECT_STREQ(r.file, "loader.cpp");
    EXPECT_EQ(r.line, 321u);
    EXPECT_EQ(r.caller_tag, 0u);
    void* q = vqd::heap_alloc_any_thread(64);
    const vqd::heap_tracking_record& r1 = vqd::g_heap_tracking_table.records[1];
    EXPECT_EQ(r1.address, reinterpret_cast<uint64_t>(q));
    EXPECT_NE(r1.caller_tag, 0u);
    EXPECT_STREQ(r1.file, "");
    std::string long_name(400, 'x');
    vqd::heap_free(vqd::heap_alloc_tagged(8, long_name.c_str(), 1));
    EXPECT_EQ(std::strlen(vqd::g_heap_tracking_table.records[2].file), 255u);
    vqd::heap_free(p);
    vqd::heap_free(q);
    for (uint32_t i = 3; i < vqd::kHeapTrackingRecords; ++i) vqd::heap_free(vqd::heap_alloc_any_thread(8));
    EXPECT_EQ(vqd::g_heap_tracking_table.cursor, 0u);
    EXPECT_EQ(vqd::heap_alloc_any_thread(size_t(1) << 31), nullptr);  // failed ones are recorded too
    EXPECT_EQ(vqd::g_heap_tracking_table.records[0].address, 0u);
    EXPECT_EQ(vqd::g_heap_tracking_table.cursor, 1u);
}

TEST_F(GameHeap, RandomAllocationsNeverOverlapAndAllMergeBack) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0), 0u);
    block_heap& h = sub(vqd::eHEAP_CATEGORY_EFFECT, 0);
    const uint32_t whole = first_free(h)->size;
    std::mt19937 rng(7);
    struct Live { unsigned char* p; size_t n; unsigned char v; };
    std::vector<Live> live;
    for (int round = 0; round < 4000; ++round) {
        if (live.empty() || rng() % 3 != 0) {
            const size_t n = 1 + rng() % 3000;
            const size_t align = (rng() % 4 == 0) ? size_t(512) : 0;
            vqd::bool_stack_push(rng() % 2);
            auto* p = static_cast<unsigned char*>(align ? vqd::heap_alloc_aligned_any_thread(n, align)
                                                        : vqd::heap_alloc_any_thread(n));
            vqd::bool_stack_pop();
            ASSERT_NE(p, nullptr);
            if (align) {
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
            }
            const unsigned char v = static_cast<unsigned char>(rng());
            std::memset(p, v, n);
            live.push_back({p, n, v});
        } else {
            const size_t k = rng() % live.size();
            const Live l = live[k];
            for (size_t i = 0; i < l.n; ++i) ASSERT_EQ(l.p[i], l.v) << "block overwritten";
            vqd::heap_free(l.p);
            live.erase(live.begin() + long(k));
        }
        if (round % 500 == 0) check_heap(h);
    }
    for (const Live& l : live) vqd::heap_free(l.p);
    check_heap(h);
    ASSERT_EQ(free_count(h), 1);
    EXPECT_EQ(first_free(h)->size, whole);
}

// A thread keeps the small blocks it frees and hands them out again for requests of their size class.
TEST_F(GameHeap, AFreedSmallBlockIsHandedOutAgainAndAFreeTwiceIsIgnored) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0), 0u);
    void* p = vqd::heap_alloc_any_thread(100);
    ASSERT_NE(p, nullptr);
    vqd::heap_free(p);
    EXPECT_EQ(vqd::heap_alloc_any_thread(90), p);  // the same class: 90 and 100 bytes take one granularity step
    vqd::heap_free(p);
    vqd::heap_free(p);  // freed twice: nothing happens
    void* a = vqd::heap_alloc_any_thread(100);
    void* b = vqd::heap_alloc_any_thread(100);
    EXPECT_NE(a, b);
    vqd::heap_free(a);
    vqd::heap_free(b);
    check_heap(sub(vqd::eHEAP_CATEGORY_STAGE, 0));
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_STAGE, 0)), 1);
}

// Whether the thread keeps the freed block p (its header lies the block's back distance before it).
bool kept(void* p) {
    uint32_t back = 0;
    std::memcpy(&back, static_cast<char*>(p) - sizeof back, sizeof back);
    return reinterpret_cast<const heap_block*>(static_cast<char*>(p) - back)->kept == vqd::kHeapKeptMark;
}

// Larger blocks are kept too, filed by quarter steps of a power of two up to sixteen times the largest
// small class (64 KiB at granularity 128): a request takes a kept block from the first class whose
// every block is large enough, and a block beyond the limit goes straight back.
TEST_F(GameHeap, FreedLargeBlocksAreKeptByClassUpToTheLimit) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0), 0u);  // granularity 128
    struct Case {
        uint32_t first, again;
        bool is_kept, same;
    };
    constexpr Case kCases[] = {
        {5000, 5000, true, true},      // the same size
        {5000, 4900, true, true},      // the same granularity step
        {20000, 16000, true, true},    // a smaller request of the next class takes it
        {20000, 24000, true, false},   // two classes up: a block of its own
        {60000, 60000, true, true},    // near the limit
        {70000, 70000, false, false},  // past the limit: never kept (and its memory may be taken again)
    };
    for (const Case& c : kCases) {
        void* p = vqd::heap_alloc_any_thread(c.first);
        ASSERT_NE(p, nullptr) << c.first;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
        vqd::heap_free(p);
        EXPECT_EQ(kept(p), c.is_kept) << c.first;
        void* q = vqd::heap_alloc_any_thread(c.again);
        ASSERT_NE(q, nullptr) << c.again;
        if (c.is_kept) {
            EXPECT_EQ(q == p, c.same) << c.first << " then " << c.again;
        }
        EXPECT_GE(vqd::heap_block_size(q), c.again + 4u);
        vqd::heap_free(q);
        vqd::heap_flush_thread_cache();
    }
    check_heap(sub(vqd::eHEAP_CATEGORY_STAGE, 0));
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_STAGE, 0)), 1);
}

// The large classes have a budget of their own: freeing more large blocks than it holds gives large
// ones back, never the small blocks the thread keeps.
TEST_F(GameHeap, LargeBlocksDoNotPushKeptSmallBlocksOut) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0), 0u);  // keeps 512 KiB of each group
    std::vector<void*> small, large;
    for (int i = 0; i < 40; ++i) small.push_back(vqd::heap_alloc_any_thread(100));
    for (int i = 0; i < 16; ++i) large.push_back(vqd::heap_alloc_any_thread(60000));
    for (void* p : small) vqd::heap_free(p);
    for (void* p : large) vqd::heap_free(p);
    int small_kept = 0, large_kept = 0;
    for (void* p : small) small_kept += kept(p) ? 1 : 0;
    for (void* p : large) large_kept += kept(p) ? 1 : 0;
    EXPECT_EQ(small_kept, 40);
    EXPECT_GT(large_kept, 0);
    EXPECT_LT(large_kept, 16);  // 16 x 60 KiB is past the budget
    check_heap(sub(vqd::eHEAP_CATEGORY_STAGE, 0));
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_STAGE, 0)), 1);
}

// Kept blocks never make an allocation fail: when the sub-heap has no room, they go back first.
TEST_F(GameHeap, KeptBlocksGoBackWhenTheSubHeapRunsOutOfRoom) {
    block_heap& h = fresh_sub_heap(1 << 16);  // 128 KiB at granularity 64
    const uint32_t whole = first_free(h)->size;
    std::vector<void*> blocks;
    while (void* p = vqd::heap_alloc_any_thread(200)) blocks.push_back(p);
    ASSERT_GT(blocks.size(), 100u);
    for (void* p : blocks) vqd::heap_free(p);
    void* big = vqd::heap_alloc_any_thread(whole - 4);  // the whole sub-heap as one block
    EXPECT_NE(big, nullptr);
    vqd::heap_free(big);
    check_heap(h);
    EXPECT_EQ(free_count(h), 1);
}

// Blocks another thread keeps come back too: an allocation fails only when no thread keeps anything of
// the sub-heap. The keeping thread stays alive (and keeps its blocks) while the allocation runs.
TEST_F(GameHeap, BlocksAnotherThreadKeepsGoBackWhenTheSubHeapRunsOutOfRoom) {
    block_heap& h = fresh_sub_heap(1 << 16);
    const uint32_t whole = first_free(h)->size;
    std::vector<void*> blocks;
    while (void* p = vqd::heap_alloc_any_thread(200)) blocks.push_back(p);
    ASSERT_GT(blocks.size(), 100u);
    std::atomic<int> stage{0};
    std::thread keeper([&] {
        for (void* p : blocks) vqd::heap_free(p);  // kept by this thread as far as its budget goes
        stage.store(1);
        while (stage.load() != 2) std::this_thread::yield();
    });
    while (stage.load() != 1) std::this_thread::yield();
    void* big = vqd::heap_alloc_any_thread(whole - 4);
    EXPECT_NE(big, nullptr);
    vqd::heap_free(big);
    stage.store(2);
    keeper.join();
    check_heap(h);
    EXPECT_EQ(free_count(h), 1);
}

// Blocks kept of a sub-heap that is destroyed are forgotten with it, never handed out of the new one.
TEST_F(GameHeap, BlocksKeptOfADestroyedSubHeapAreForgotten) {
    fresh_sub_heap(8192);
    void* p = vqd::heap_alloc_any_thread(100);
    ASSERT_NE(p, nullptr);
    vqd::heap_free(p);  // kept by this thread
    vqd::heap_destroy_sub_heap(vqd::eHEAP_CATEGORY_MISSION, 1);
    check_heap(sub(vqd::eHEAP_CATEGORY_MISSION, 0));
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_MISSION, 0)), 1);
    vqd::heap_create_sub_heap(vqd::eHEAP_CATEGORY_MISSION, 1, 8192, 64, 0);
    std::vector<void*> fresh;
    for (int i = 0; i < 8; ++i) fresh.push_back(vqd::heap_alloc_any_thread(100));
    std::sort(fresh.begin(), fresh.end());
    EXPECT_TRUE(std::adjacent_find(fresh.begin(), fresh.end()) == fresh.end()) << "one block handed out twice";
    for (void* q : fresh) vqd::heap_free(q);
    check_heap(sub(vqd::eHEAP_CATEGORY_MISSION, 1));
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_MISSION, 1)), 1);
}

// A new granularity changes how freed blocks are classed, not whether they exist: blocks a thread kept
// before the change still go back to their sub-heap.
TEST_F(GameHeap, BlocksKeptBeforeAGranularityChangeStillGoBack) {
    block_heap& h = fresh_sub_heap(8192);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(vqd::heap_alloc_any_thread(100));
    for (void* p : blocks) {
        ASSERT_NE(p, nullptr);
        vqd::heap_free(p);  // kept by this thread
    }
    vqd::heap_set_category_granularity(128, vqd::eHEAP_CATEGORY_MISSION, 1);
    check_heap(h);
    EXPECT_EQ(free_count(h), 1) << "blocks kept before the change stayed in use";
    void* p = vqd::heap_alloc_any_thread(100);  // served at the new granularity
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
    vqd::heap_free(p);
    check_heap(h);
    EXPECT_EQ(free_count(h), 1);
}

TEST_F(GameHeap, OperatorNewUsesTheHeapOnlyOnTheMainThread) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    int* off_main = new int(1);
    EXPECT_FALSE(vqd::heap_contains(off_main));
    vqd::g_library_context->main_thread_id = this_thread_id();
    int* on_main = new int(2);
    vqd::g_library_context->main_thread_id = 0;
    EXPECT_TRUE(vqd::heap_contains(on_main));
    EXPECT_GE(static_cast<void*>(on_main), static_cast<void*>(sub(vqd::eHEAP_CATEGORY_INSTANCE, 0).first_block));
    delete off_main;
    delete on_main;
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_INSTANCE, 0)), 1);
}

TEST_F(GameHeap, AGameHeapBlockDeletedOnAnotherThreadGoesBackToTheHeap) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0), 0u);
    vqd::g_library_context->main_thread_id = this_thread_id();
    auto* block = new std::array<char, 700>();
    vqd::g_library_context->main_thread_id = 0;
    ASSERT_TRUE(vqd::heap_contains(block));
    std::thread([block] { delete block; }).join();
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_SOUND, 0)), 1);
    // And a C runtime block deleted on the main thread goes back to the C runtime.
    auto* crt = new std::array<char, 700>();
    vqd::g_library_context->main_thread_id = this_thread_id();
    delete crt;
    vqd::g_library_context->main_thread_id = 0;
}

TEST_F(GameHeap, ArrayFormsUseTheHeapFromAnyThread) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0), 0u);
    char* from_worker = nullptr;
    std::thread([&] { from_worker = new char[300]; }).join();
    EXPECT_TRUE(vqd::heap_contains(from_worker));
    delete[] from_worker;
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_2D, 0)), 1);
}

TEST_F(GameHeap, ManyThreadsAllocateAndFreeUnderTheLock) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_READBUF, 0), 0u);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&failures, t] {
            std::mt19937 rng(t);
            std::vector<std::pair<unsigned char*, size_t>> mine;
            for (int r = 0; r < 3000; ++r) {
                if (mine.size() < 20 && rng() % 2) {
                    const size_t n = 1 + rng() % 2000;
                    auto* p = static_cast<unsigned char*>(vqd::heap_alloc_any_thread(n));
                    if (p == nullptr) { failures++; continue; }
                    std::memset(p, t + 1, n);
                    mine.emplace_back(p, n);
                } else if (!mine.empty()) {
                    auto [p, n] = mine.back();
                    mine.pop_back();
                    for (size_t i = 0; i < n; ++i)
                        if (p[i] != t + 1) { failures++; break; }
                    delete[] p;
                }
            }
            for (auto [p, n] : mine) vqd::heap_free_any_thread(p);
        });
    }
    for (int r = 0; r < 2000; ++r) {  // the main thread moves the category stack and the flag meanwhile
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_READBUF, 0);
        vqd::bool_stack_push(r & 1);
        vqd::bool_stack_pop();
        vqd::heap_pop_category();
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    check_heap(sub(vqd::eHEAP_CATEGORY_READBUF, 0));
    EXPECT_EQ(free_count(sub(vqd::eHEAP_CATEGORY_READBUF, 0)), 1);
}

// The thread holding the heap's lock may allocate and release through the heap again (operator new and
// delete included); a lock that is not re-entrant would hang here, which the alarm turns into a failure.
TEST_F(GameHeap, TheHolderOfTheHeapLockAllocatesAndReleasesAgain) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    // The forked child keeps this thread's cached identity: a fresh thread of the child plays the main thread.
    const auto reenter = [] {
        alarm(5);
        std::thread([] {
            vqd::g_library_context->main_thread_id = this_thread_id();
            vqd::heap_critical_section.enter();
            vqd::heap_critical_section.enter();
            void* big = vqd::heap_alloc_any_thread(0x40000);
            auto* small = new std::array<char, 300>();
            const bool inside = vqd::heap_contains(big) && vqd::heap_contains(small);
            delete small;
            vqd::heap_free_any_thread(big);
            vqd::heap_critical_section.leave();
            const bool stillHeld = vqd::heap_critical_section.held_by_caller();
            vqd::heap_critical_section.leave();
            std::_Exit(inside && stillHeld && !vqd::heap_critical_section.held_by_caller() ? 0 : 1);
        }).join();
    };
    EXPECT_EXIT(reenter(), ::testing::ExitedWithCode(0), "");
}

// The heap's entry points take this lock: while a thread holds it, no other thread enters it, and another
// thread's allocation waits until it is left.
TEST_F(GameHeap, AnotherThreadsAllocationWaitsForTheHolderOfTheHeapLock) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_READBUF, 0), 0u);
    vqd::heap_critical_section.enter();
    bool otherEntered = true;
    std::thread([&] { otherEntered = vqd::heap_critical_section.try_enter(); }).join();
    EXPECT_FALSE(otherEntered);
    std::atomic<void*> got{nullptr};
    std::thread worker([&] { got = vqd::heap_alloc_any_thread(0x40000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(got.load(), nullptr) << "allocated while another thread held the lock";
    vqd::heap_critical_section.leave();
    worker.join();
    ASSERT_NE(got.load(), nullptr);
    EXPECT_TRUE(vqd::heap_contains(got.load()));
    vqd::heap_free_any_thread(got.load());
    EXPECT_FALSE(vqd::heap_critical_section.held_by_caller());
}

// Four threads churn a small sub-heap through their kept blocks: refills, spills past a class's room and
// past the budget, blocks freed on another thread than the one that took them, flushes, and large blocks
// beside them. No block is handed out twice or overwritten, no allocation fails while the sub-heap has
// room (they hold well under half of it), and once the threads end everything merges back into one free
// block.
TEST_F(GameHeap, KeptBlocksSurviveManyThreadsTradingBlocks) {
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 0), 0u);
    block_heap& h = sub(vqd::eHEAP_CATEGORY_MISSION, 0);  // 1 MiB: each thread keeps at most 32 KiB of it
    const uint32_t whole = first_free(h)->size;
    struct Block {
        unsigned char* p;
        uint32_t n;
    };
    auto fill = [](const Block& b) { std::memset(b.p, static_cast<unsigned char>(reinterpret_cast<uintptr_t>(b.p) >> 6), b.n); };
    auto intact = [](const Block& b) {
        const auto v = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(b.p) >> 6);
        for (uint32_t i = 0; i < b.n; ++i)
            if (b.p[i] != v) return false;
        return true;
    };
    std::mutex mailbox_lock;
    std::vector<Block> mailbox;  // blocks taken on one thread, freed on another
    std::atomic<int> failures{0}, overwritten{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(100 + t);
            std::vector<Block> mine;
            for (int r = 0; r < 20000; ++r) {
                const uint32_t roll = rng() % 100;
                if (mine.size() < 60 && roll < 55) {
                    const uint32_t n = roll < 3 ? 4096 + rng() % 4096 : 16 + rng() % 1500;
                    auto* p = static_cast<unsigned char*>(vqd::heap_alloc_any_thread(n));
                    if (p == nullptr) {
                        failures.fetch_add(1);
                        continue;
                    }
                    mine.push_back({p, n});
                    fill(mine.back());
                } else if (!mine.empty()) {
                    const size_t k = rng() % mine.size();
                    const Block b = mine[k];
                    mine[k] = mine.back();
                    mine.pop_back();
                    if (!intact(b)) overwritten.fetch_add(1);
                    if (roll % 4 == 0) {
                        std::lock_guard<std::mutex> lock(mailbox_lock);
                        mailbox.push_back(b);
                    } else {
                        vqd::heap_free(b.p);
                    }
                }
                if (roll == 99) {
                    std::vector<Block> theirs;
                    {
                        std::lock_guard<std::mutex> lock(mailbox_lock);
                        theirs.swap(mailbox);
                    }
                    for (const Block& b : theirs) {
                        if (!intact(b)) overwritten.fetch_add(1);
                        vqd::heap_free_any_thread(b.p);
                    }
                }
                if (r % 5000 == 4999) vqd::heap_flush_thread_cache();
            }
            for (const Block& b : mine) {
                if (!intact(b)) overwritten.fetch_add(1);
                vqd::heap_free(b.p);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (const Block& b : mailbox) {
        EXPECT_TRUE(intact(b));
        vqd::heap_free(b.p);
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(overwritten.load(), 0);
    check_heap(h);
    ASSERT_EQ(free_count(h), 1);
    EXPECT_EQ(first_free(h)->size, whole);
}

// Four threads keep a small sub-heap full: their allocations keep running out of room, so each one takes
// back the blocks the others keep while those others hand out and keep blocks of their own. No block is
// handed out twice or overwritten, an allocation fails only while the threads' own blocks fill the
// sub-heap, and once they end everything merges back into one free block.
TEST_F(GameHeap, TakingBackKeptBlocksRacesWithTheirOwners) {
    block_heap& h = fresh_sub_heap(1 << 15);  // 64 KiB at granularity 64
    const uint32_t whole = first_free(h)->size;
    struct Block {
        unsigned char* p;
        uint32_t n;
        unsigned char v;
    };
    std::atomic<int> overwritten{0}, failed_with_room{0};
    std::atomic<uint32_t> held_bytes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(300 + t);
            std::vector<Block> mine;
            for (int r = 0; r < 20000; ++r) {
                const uint32_t roll = rng() % 100;
                if (roll < 60 || mine.empty()) {
                    const uint32_t n = 16 + rng() % (roll < 30 ? 200 : 900);
                    auto* p = static_cast<unsigned char*>(vqd::heap_alloc_any_thread(n));
                    if (p == nullptr) {
                        // The threads' live blocks hold well over half of the sub-heap when it is full.
                        if (held_bytes.load() < whole / 4) failed_with_room.fetch_add(1);
                        continue;
                    }
                    const auto v = static_cast<unsigned char>(rng());
                    std::memset(p, v, n);
                    mine.push_back({p, n, v});
                    held_bytes.fetch_add(n);
                } else {
                    const size_t k = rng() % mine.size();
                    const Block b = mine[k];
                    mine[k] = mine.back();
                    mine.pop_back();
                    for (uint32_t i = 0; i < b.n; ++i)
                        if (b.p[i] != b.v) {
                            overwritten.fetch_add(1);
                            break;
                        }
                    held_bytes.fetch_sub(b.n);
                    vqd::heap_free(b.p);
                }
            }
            for (const Block& b : mine) {
                held_bytes.fetch_sub(b.n);
                vqd::heap_free(b.p);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(overwritten.load(), 0);
    EXPECT_EQ(failed_with_room.load(), 0);
    check_heap(h);
    ASSERT_EQ(free_count(h), 1);
    EXPECT_EQ(first_free(h)->size, whole);
}

TEST(GameHeapLifecycle, BeforeInitAndAfterShutdownTheCRuntimeServes) {
    ASSERT_FALSE(vqd::heap_is_initialised());
    char* early = new char[64];
    void* tagged = vqd::heap_alloc_tagged(64, "x.cpp", 1);
    EXPECT_FALSE(vqd::heap_contains(early));
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    char* late = new char[64];  // from the game heap
    EXPECT_TRUE(vqd::heap_contains(late));
    delete[] early;              // still the C runtime's, freed there
    vqd::heap_free(tagged);
    vqd::heap_shutdown();
    delete[] late;               // the heap is gone: dropped, not handed to the C runtime
    char* after = new char[64];
    EXPECT_FALSE(vqd::heap_contains(after));
    delete[] after;
}

// Block and region sizes are 32-bit: a heap of no bytes or of more than 32 bits of them is not built.
TEST(GameHeapLifecycle, InitRefusesAnEmptyOrOverLargeSize) {
    for (uint64_t size : {uint64_t{0}, uint64_t{0x100000000}}) {
        EXPECT_EQ(vqd::heap_init(nullptr, size), vqd::kHeapFail) << size;
        EXPECT_FALSE(vqd::heap_is_initialised()) << size;
        if (vqd::heap_is_initialised()) vqd::heap_shutdown();
    }
}

TEST(GameHeapLifecycle, GivenMemoryIsUsedAndNotReleased) {
    constexpr uint64_t kSize = 0x1800000;  // room for a few small categories only
    std::vector<char> memory(kSize);
    ASSERT_EQ(vqd::heap_init(memory.data(), kSize), 0u);
    EXPECT_EQ(vqd::g_game_heap.block_base, nullptr);
    EXPECT_NE(sub(vqd::eHEAP_CATEGORY_NULL, 0).first_block, nullptr);
    EXPECT_NE(sub(vqd::eHEAP_CATEGORY_MISSION, 0).first_block, nullptr);
    EXPECT_EQ(sub(vqd::eHEAP_CATEGORY_READBUF, 0).first_block, nullptr);  // 32 MiB does not fit
    EXPECT_NE(sub(vqd::eHEAP_CATEGORY_STAGE, 0).first_block, nullptr);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_READBUF, 0);
    EXPECT_EQ(vqd::heap_alloc_any_thread(16), nullptr);
    vqd::heap_pop_category();
    vqd::heap_shutdown();
    memory[kSize - 1] = 1;  // still ours
}

// After shutdown the caller frees the memory it gave: that reaches the C runtime (no leak under the
// sanitizer) and the range stops being the heap's, so blocks the C runtime puts there later are freed too.
TEST(GameHeapLifecycle, GivenMemoryFreedAfterShutdownGoesBackToItsOwner) {
    constexpr uint64_t kSize = 0x1800000;
    char* memory = new char[kSize];
    ASSERT_EQ(vqd::heap_init(memory, kSize), 0u);
    char* inside = new char[64];
    EXPECT_TRUE(vqd::heap_contains(inside));
    vqd::heap_shutdown();
    delete[] inside;  // a block of the shut-down heap: dropped
    EXPECT_TRUE(vqd::heap_contains(memory + 64));
    delete[] memory;
    const uintptr_t at = reinterpret_cast<uintptr_t>(memory);
    EXPECT_FALSE(vqd::heap_contains(reinterpret_cast<const void*>(at + 64)));
}

}  // namespace
