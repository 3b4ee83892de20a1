/*
 * Exercises a fixed pool of 16-byte-aligned nodes and the delegate holders placed in them. The
 * fixture creates the store before each of its tests and destroys it after, and the free count
 * shows whether every node came back. The final test runs without the fixture, where a holder must
 * still work with no store behind it.
 */
#include "src/otl/delegate_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "src/otl/delegate1.h"

namespace {

struct DelegateTarget {
    int calls = 0;
    void Hit() { ++calls; }
};

class DelegateStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(otl::delegate_store_create()); }
    // Creation is refused while a store exists, so without this the next SetUp would fail, and so
    // would the test that needs the store absent.
    void TearDown() override { otl::delegate_store_destroy(); }
};

TEST_F(DelegateStore, HandsOutEveryNodeOnceThenRefusesUntilOneComesBack) {
    EXPECT_FALSE(otl::delegate_store_create());  // one store at a time
    std::vector<void*> taken;
    std::set<uintptr_t> distinct;
    for (uint32_t i = 0; i < otl::kDelegateStoreNodes; ++i) {
        void* node = otl::delegate_store_take();
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(node) % 16, 0u);
        EXPECT_TRUE(otl::delegate_store_owns(node));
        distinct.insert(reinterpret_cast<uintptr_t>(node));
        taken.push_back(node);
    }
    EXPECT_EQ(distinct.size(), size_t(otl::kDelegateStoreNodes));
    EXPECT_EQ(otl::delegate_store_free_count(), 0u);
    EXPECT_EQ(otl::delegate_store_take(), nullptr);  // full: refused, not grown
    // With every other node still out, the one given back is the only one free, so the next take
    // must return that same address. It is then held again, and the loop below gives each node
    // back exactly once.
    EXPECT_TRUE(otl::delegate_store_give(taken[5]));
    EXPECT_EQ(otl::delegate_store_take(), taken[5]);
    for (void* node : taken) EXPECT_TRUE(otl::delegate_store_give(node));
    EXPECT_EQ(otl::delegate_store_free_count(), otl::kDelegateStoreNodes);
}

TEST_F(DelegateStore, RefusesToTakeBackWhatItDidNotHandOut) {
    int outside = 0;
    auto* node = static_cast<uint8_t*>(otl::delegate_store_take());
    ASSERT_NE(node, nullptr);
    // The last pointer lies inside a node that is out, but 8 bytes past its 16-byte-aligned start,
    // so being within the store's memory is not enough to be accepted.
    for (void* p : {static_cast<void*>(nullptr), static_cast<void*>(&outside), static_cast<void*>(node + 8)})
        EXPECT_FALSE(otl::delegate_store_give(p));
    EXPECT_EQ(otl::delegate_store_free_count(), otl::kDelegateStoreNodes - 1);
    EXPECT_TRUE(otl::delegate_store_give(node));
}

TEST_F(DelegateStore, HoldersAreStoreBodiesThatCallTheirObjectAndGoBack) {
    DelegateTarget target;
    auto* holder = otl::delegate1<DelegateTarget>::take(&target, &DelegateTarget::Hit);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(otl::delegate_store_owns(holder));
    EXPECT_EQ(otl::delegate_store_free_count(), otl::kDelegateStoreNodes - 1);
    (*holder)();
    EXPECT_EQ(target.calls, 1);
    otl::delegate1<DelegateTarget>::give_back(holder);
    EXPECT_EQ(otl::delegate_store_free_count(), otl::kDelegateStoreNodes);
}

TEST(DelegateStoreAbsent, HoldersAreAllocatedOnTheirOwnBeforeTheStoreExists) {
    ASSERT_FALSE(otl::delegate_store_exists());
    EXPECT_EQ(otl::delegate_store_take(), nullptr);
    DelegateTarget target;
    auto* holder = otl::delegate1<DelegateTarget>::take(&target, &DelegateTarget::Hit);
    ASSERT_NE(holder, nullptr);
    (*holder)();
    EXPECT_EQ(target.calls, 1);
    otl::delegate1<DelegateTarget>::give_back(holder);  // deleted, not put on a free list
}

}  // namespace
