/*
 * Pins down the layout and life cycle of handles: the low 20 bits name a slot, the bits above hold
 * an odd generation, and a lookup must match slot, generation and type. The fixture sets up a
 * 64-slot table and zeroed counters, so exact handle values can be expected; the tests outside it
 * call handle_table_init themselves. Lookups, free results and the free count in the global
 * context show which slots are live.
 */
#include "engine/system/handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/event.h"
#include "engine/system/semaphore.h"

namespace {

alignas(16) char g_objects[64][16];

// A fresh handle table with the per-type counters of a newly constructed context.
class HandleTable : public ::testing::Test {
protected:
    void SetUp() override {
        // Zeroed before each test, so the expected generations do not rest on what earlier tests
        // allocated.
        std::memset(vqd::g_library_context->handle_type_counters, 0, sizeof(vqd::g_library_context->handle_type_counters));
        ASSERT_EQ(vqd::handle_table_init(64), 0u);
    }
    void TearDown() override { vqd::handle_table_release(); }
};

TEST_F(HandleTable, FirstHandleTakesSlotZeroWithGenerationOne) {
    const vqd::engine_handle h = vqd::handle_alloc(g_objects[0], vqd::kHandleTypeFile);
    EXPECT_EQ(h, 0x00100000u);
    EXPECT_EQ(vqd::handle_lookup(h, vqd::kHandleTypeFile), g_objects[0]);
}

TEST_F(HandleTable, GenerationsAreOddAndComeFromPerTypeCounters) {
    // Three handles of type 5 and one of type 6: type 6 starts at its own generation 1.
    const vqd::engine_handle a = vqd::handle_alloc(g_objects[0], 5);
    // Types share the slots but not the generations: the four calls take slots 0 to 3 in order,
    // while type 5 gets generations 1, 3 and 5 and type 6 gets 1. So a and c differ only in their
    // slot.
    const vqd::engine_handle b = vqd::handle_alloc(g_objects[1], 5);
    const vqd::engine_handle c = vqd::handle_alloc(g_objects[2], 6);
    const vqd::engine_handle d = vqd::handle_alloc(g_objects[3], 5);
    EXPECT_EQ(a, 0x00100000u | 0);
    EXPECT_EQ(b, 0x00300000u | 1);
    EXPECT_EQ(c, 0x00100000u | 2);
    EXPECT_EQ(d, 0x00500000u | 3);
    for (vqd::engine_handle h : {a, b, c, d}) EXPECT_EQ((h >> 20) & 1, 1u) << std::hex << h;
}

TEST_F(HandleTable, LookupTestsRangeGenerationAndType) {
    const vqd::engine_handle h = vqd::handle_alloc(g_objects[0], vqd::kHandleTypeSemaphore);
    EXPECT_EQ(vqd::handle_lookup(h, vqd::kHandleTypeSemaphore), g_objects[0]);
    EXPECT_EQ(vqd::handle_lookup(h, vqd::kHandleTypeEvent), nullptr);                // wrong type
    // Adding 0x200000 raises the generation from 1 to 3, so it stays odd and only the mismatch
    // with the slot can refuse it.
    EXPECT_EQ(vqd::handle_lookup(h + 0x200000, vqd::kHandleTypeSemaphore), nullptr);  // wrong generation
    EXPECT_EQ(vqd::handle_lookup((h & ~0xFFFFFu) | 64, vqd::kHandleTypeSemaphore), nullptr);  // out of range
    EXPECT_EQ(vqd::handle_lookup(0, vqd::kHandleTypeUnknown), nullptr);
}

TEST_F(HandleTable, FreedSlotIsReusedLastAndOldHandleGoesStale) {
    const vqd::engine_handle first = vqd::handle_alloc(g_objects[0], 5);
    EXPECT_EQ(vqd::handle_free(first), 0u);
    EXPECT_EQ(vqd::handle_lookup(first, 5), nullptr);
    EXPECT_EQ(vqd::handle_free(first), vqd::kHandleFail);  // stale
    // Slots 1..63 come before slot 0 again.
    std::vector<vqd::engine_handle> taken;
    for (int i = 1; i < 64; ++i) {
        const vqd::engine_handle h = vqd::handle_alloc(g_objects[i], 5);
        EXPECT_EQ(h & vqd::kHandleIndexMask, uint32_t(i));
        taken.push_back(h);
    }
    // Only slot 0 is left. Type and object are those of the first handle, so the generation alone
    // tells the two apart: this is the 65th handle of type 5, and in steps of two from 1 its
    // generation is 129.
    const vqd::engine_handle reused = vqd::handle_alloc(g_objects[0], 5);
    EXPECT_EQ(reused & vqd::kHandleIndexMask, 0u);
    EXPECT_NE(reused, first);
    EXPECT_EQ(vqd::handle_lookup(first, 5), nullptr);
    EXPECT_EQ(vqd::handle_alloc(g_objects[0], 5), vqd::kNullHandle);  // table full
}

TEST_F(HandleTable, FreeResults) {
    EXPECT_EQ(vqd::handle_free(vqd::kNullHandle), 1u);
    EXPECT_EQ(vqd::handle_free(0x00100000u | 64), vqd::kHandleFail);  // index out of range
    // A value with bit 20 clear is no handle, even where a free slot's link word matches its bits.
    for (uint32_t i = 1; i < 64; ++i) EXPECT_EQ(vqd::handle_free(i), vqd::kHandleFail) << i;
    EXPECT_EQ(vqd::g_library_context->handle_free_count, 64u);
}

TEST_F(HandleTable, TypeNamesAndRegistration) {
    const auto& names = vqd::g_library_context->handle_type_names;
    EXPECT_STREQ(names[1], "Thread");
    EXPECT_STREQ(names[8], "ArchiveDirector");
    EXPECT_STREQ(names[12], "Buffer");
    EXPECT_STREQ(names[13], "Uknown");
    char name[16] = "MyType";
    EXPECT_EQ(vqd::handle_register_type(name), 64u);
    // A name already registered gives back its first number instead of using up another, which is
    // why the next new name gets 65.
    EXPECT_EQ(vqd::handle_register_type(name), 64u);
    char other[16] = "Other";
    EXPECT_EQ(vqd::handle_register_type(other), 65u);
    for (int t = 66; t < 256; ++t) {
        char n[16] = {};
        std::snprintf(n, sizeof(n), "T%d", t);
        EXPECT_EQ(vqd::handle_register_type(n), uint32_t(t));
    }
    char last[16] = "OneTooMany";
    EXPECT_EQ(vqd::handle_register_type(last), 0u);
}

TEST_F(HandleTable, SemaphoreHandleIsRefusedAsEvent) {
    const vqd::engine_handle sem = vqd::semaphore_create(0);
    const vqd::engine_handle evt = vqd::event_create(1);
    ASSERT_NE(sem, vqd::kNullHandle);
    ASSERT_NE(evt, vqd::kNullHandle);
    EXPECT_EQ(vqd::event_lookup(sem), nullptr);
    EXPECT_NE(vqd::event_lookup(evt), nullptr);
    // Destroying through the wrong kind frees nothing: both objects stay alive.
    vqd::event_destroy(sem);
    vqd::semaphore_destroy(evt);
    // The result of a signal serves as the semaphore's sign of life: 1 while its handle is valid,
    // 0 once it is destroyed.
    EXPECT_EQ(vqd::semaphore_signal(sem), 1u);
    EXPECT_NE(vqd::event_lookup(evt), nullptr);
    vqd::semaphore_destroy(sem);
    vqd::event_destroy(evt);
    EXPECT_EQ(vqd::semaphore_signal(sem), 0u);
    EXPECT_EQ(vqd::event_lookup(evt), nullptr);
    EXPECT_EQ(vqd::g_library_context->handle_free_count, 64u);
}

TEST(HandleTableInit, RefusesCapacitiesTheHandleCannotAddress) {
    EXPECT_EQ(vqd::handle_table_init(0), vqd::kHandleFail);
    EXPECT_EQ(vqd::handle_table_init(vqd::kHandleMaxCapacity + 1), vqd::kHandleFail);
}

// Many threads allocate, look up and free handles at once; every live handle keeps naming its object.
TEST(HandleTableThreads, ConcurrentAllocLookupFree) {
    ASSERT_EQ(vqd::handle_table_init(4096), 0u);
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    // Each thread allocates with its own cell, so a lookup that lands on another thread's handle
    // returns a different address and counts as an error.
    alignas(16) static char objects[kThreads][16];
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &errors] {
            std::vector<vqd::engine_handle> mine;
            for (int r = 0; r < kRounds; ++r) {
                const uint32_t type = 20 + (r % 3);
                const vqd::engine_handle h = vqd::handle_alloc(objects[t], type);
                // Running out of slots is no excuse here: a thread holds at most 65 handles at a
                // time, so eight threads need no more than 520 of the 4096 slots.
                if (h == vqd::kNullHandle) {
                    errors.fetch_add(1);
                    continue;
                }
                mine.push_back(h);
                if (vqd::handle_lookup(h, type) != objects[t]) errors.fetch_add(1);
                // Odd rounds free one handle for the one they allocate and even rounds keep
                // theirs, until the thread holds 64; from then on each round frees the oldest.
                if (mine.size() > 64 || (r & 1)) {
                    const vqd::engine_handle old = mine.front();
                    mine.erase(mine.begin());
                    if (vqd::handle_free(old) != 0) errors.fetch_add(1);
                }
            }
            for (vqd::engine_handle h : mine)
                if (vqd::handle_free(h) != 0) errors.fetch_add(1);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(errors.load(), 0);
    // Read after the joins, when every handle has been freed; a slot lost or returned twice in a
    // race would change the count.
    EXPECT_EQ(vqd::g_library_context->handle_free_count, 4096u);
    vqd::handle_table_release();
}

}  // namespace
