// The wanderer manager's scratch block comes from the game heap under the wanderer category, its allocation
// record naming the manager's source and line, and goes back with the manager.
#include <gtest/gtest.h>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/wanderer/action_wanderer_manager.h"

namespace {
namespace manager_scratch_test {

class ManagerScratchOnTheGameHeap : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::g_heap_category_stack.top = 1;
        ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x80000), 0u);
        vqd::heap_create_tracking_table();
        ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
    }
    void TearDown() override {
        while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
        vqd::heap_shutdown();
        vqd::heap_release_tracking_table();
    }
    static const vqd::heap_tracking_record* RecordOf(const void* block) {
        const vqd::heap_tracking_record* found = nullptr;
        for (uint32_t i = 0; i < vqd::kHeapTrackingRecords; ++i) {
            const vqd::heap_tracking_record& r = vqd::g_heap_tracking_table.records[i];
            if (r.address == reinterpret_cast<uint64_t>(block)) found = &r;
        }
        return found;
    }
};

TEST_F(ManagerScratchOnTheGameHeap, TheScratchBlockIsTaggedWithTheManagersSourceAndLine) {
    const uint32_t categoryDepth = vqd::g_heap_category_stack.top;
    auto* manager = new CActionWandererManager(kWandererManagerActionId, 14, vqd::eHEAP_CATEGORY_WANDERER, kActionNoParent);
    const void* scratch = manager->Scratch();
    ASSERT_NE(scratch, nullptr);
    EXPECT_TRUE(vqd::heap_contains(scratch));
    EXPECT_GE(vqd::heap_block_size(scratch), kWandererScratchSize);
    const vqd::heap_tracking_record* r = RecordOf(scratch);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->file, "src/wanderer/action_wanderer_manager");
    EXPECT_EQ(r->line, 182u);
    EXPECT_EQ(vqd::g_heap_category_stack.top, categoryDepth);  // the category it pushed is popped again
    delete manager;
    // Freed with the manager: the block serves the next request of its size.
    vqd::heap_flush_thread_cache();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_WANDERER, 0);
    void* again = vqd::heap_alloc_aligned_tagged(kWandererScratchSize, 16, "again", 1);
    vqd::heap_pop_category();
    EXPECT_EQ(again, scratch);
    vqd::heap_free(again);
}

}  // namespace manager_scratch_test
}  // namespace
