// The creation routine of every motion: the motion comes from the game heap, its block tagged with the
// routine's source and line, is constructed, initialised, and goes back to the heap when its owner deletes it.
#include "src/motion/entity_motion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

namespace {
namespace entity_motion_create_test {

class CountedMotion : public Motion::EntityMotion {
public:
    explicit CountedMotion(int32_t group) { updateGroup = group; }
    void Initialize() override {
        EntityMotion::Initialize();
        ++initialized;
    }
    float GetFrame() const override { return 0.0f; }
    float GetLength() const override { return 1.0f; }
    void UpdateMotion() override {}
    void UpdateAfterPhysics() override {}
    void EvaluatePose(uint32_t) override {}
    void FinishFrame() override {}
    int initialized = 0;
};

class CreateMotionOnTheGameHeap : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::g_heap_category_stack.top = 1;
        ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
        vqd::heap_create_tracking_table();
        ASSERT_NE(vqd::g_heap_tracking_table.records, nullptr);
        ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0), 0u);
    }
    void TearDown() override {
        while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
        vqd::heap_shutdown();
        vqd::heap_release_tracking_table();
    }
    // The tracking record of the latest allocation at that address; null when there is none.
    static const vqd::heap_tracking_record* RecordOf(const void* block) {
        const vqd::heap_tracking_record* found = nullptr;
        for (uint32_t i = 0; i < vqd::kHeapTrackingRecords; ++i) {
            const vqd::heap_tracking_record& r = vqd::g_heap_tracking_table.records[i];
            if (r.address == reinterpret_cast<uint64_t>(block)) found = &r;
        }
        return found;
    }
};

TEST_F(CreateMotionOnTheGameHeap, TheMotionsBlockCarriesTheRoutinesSourceAndLine) {
    CountedMotion* motion = Motion::CreateMotion<CountedMotion>(2);
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(vqd::heap_contains(motion));
    EXPECT_EQ(motion->updateGroup, 2) << "constructed with its arguments";
    EXPECT_EQ(motion->initialized, 1) << "initialised right after";
    const vqd::heap_tracking_record* r = RecordOf(motion);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->file, "src/motion/entity_motion");
    EXPECT_GT(r->line, 0u);
    const uint32_t size = vqd::heap_block_size(motion);
    EXPECT_GE(size, sizeof(CountedMotion));
    delete motion;
    // The freed block serves the next motion.
    CountedMotion* again = Motion::CreateMotion<CountedMotion>(0);
    EXPECT_EQ(again, motion);
    delete again;
}

}  // namespace entity_motion_create_test
}  // namespace
