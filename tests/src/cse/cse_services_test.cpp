#include "src/cse/cse_services.h"

#include <gtest/gtest.h>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

namespace {
namespace cse_services_test {

// A game heap with one small sub-heap that the test fills; torn down after each test.
class SafeFreeTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSubHeapSize = 8192;
    void SetUp() override {
        vqd::g_heap_category_stack.top = 1;
        ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
        vqd::heap_create_sub_heap(vqd::eHEAP_CATEGORY_MISSION, 1, kSubHeapSize, 64, 0);
        ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 1), 0u);
    }
    void TearDown() override {
        while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
        vqd::heap_shutdown();
        vqd::heap_release_tracking_table();
    }
};

TEST_F(SafeFreeTest, GivesTheBlockBackToTheGameHeap) {
    constexpr size_t kBig = kSubHeapSize / 2 + 256;  // two of these never fit the sub-heap together
    void* block = vqd::heap_alloc_any_thread(kBig);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(vqd::heap_contains(block));
    SafeFree(block);
    void* again = vqd::heap_alloc_any_thread(kBig);
    EXPECT_EQ(again, block);  // the freed room is handed out again
    SafeFree(again);
}

TEST_F(SafeFreeTest, ANullBlockIsLeftAloneAndOtherBlocksStay) {
    void* held = vqd::heap_alloc_any_thread(128);
    ASSERT_NE(held, nullptr);
    const uint32_t size = vqd::heap_block_size(held);
    SafeFree(nullptr);
    EXPECT_EQ(vqd::heap_block_size(held), size);
    SafeFree(held);
}

}  // namespace cse_services_test
}  // namespace
