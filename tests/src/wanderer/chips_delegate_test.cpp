// A chip's suspend and resume callbacks are bodies of the engine's delegate store: the walk takes its two
// at set-up and they go back when the chip is released; a full store leaves the chip without them.
#include <gtest/gtest.h>

#include <vector>

#include "src/otl/delegate_store.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/walk_path.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

class ChipsDelegateTest : public WalkChipTest {
protected:
    void SetUp() override {
        WalkChipTest::SetUp();
        ASSERT_TRUE(otl::delegate_store_create());
    }
    void TearDown() override {
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
        otl::delegate_store_destroy();
        WalkChipTest::TearDown();
    }
    AIChip_WalkOnPath* Walk() {
        auto* chip = static_cast<AIChip_WalkOnPath*>(CreateAIChip(1));
        chip->BeginInGroup(0, nullptr, 0.0f, nullptr, 1.0f);
        Start(chip);
        return chip;
    }
};

TEST_F(ChipsDelegateTest, TheWalksCallbacksComeFromTheStoreAndGoBackWithTheChip) {
    const uint32_t full = otl::delegate_store_free_count();
    AIChip_WalkOnPath* chip = Walk();
    EXPECT_EQ(otl::delegate_store_free_count(), full - 2);
    ASSERT_NE(chip->m_suspendDelegates, nullptr);
    ASSERT_NE(chip->m_resumeDelegates, nullptr);
    EXPECT_TRUE(otl::delegate_store_owns(chip->m_suspendDelegates));
    EXPECT_TRUE(otl::delegate_store_owns(chip->m_resumeDelegates));
    // A callback somebody else bound is a body of the store as well; it is called and goes back with the chip.
    int calls = 0;
    chip->AddResumeDelegate([](void* n, AIChip*) { ++*static_cast<int*>(n); }, &calls);
    EXPECT_EQ(otl::delegate_store_free_count(), full - 3);
    chip->NotifyResume(nullptr);
    EXPECT_EQ(calls, 1);
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_EQ(otl::delegate_store_free_count(), full);
}

TEST_F(ChipsDelegateTest, AFullStoreLeavesTheChipWithoutItsCallbacks) {
    std::vector<void*> taken;
    while (void* node = otl::delegate_store_take()) taken.push_back(node);
    AIChip_WalkOnPath* chip = Walk();
    EXPECT_EQ(chip->m_suspendDelegates, nullptr);
    EXPECT_EQ(chip->m_resumeDelegates, nullptr);
    chip->NotifySuspend(nullptr);
    chip->NotifyResume(nullptr);
    EnsureWandererTranslator(&owner)->Release();
    for (void* node : taken) otl::delegate_store_give(node);
    EXPECT_EQ(otl::delegate_store_free_count(), otl::kDelegateStoreNodes);
}

}  // namespace
