/*
 * Checks how the pointer array grows, erases and releases, and how the intrusive list unlinks, by
 * reading their public fields directly. The pointers handed in refer to static or local objects,
 * so neither container may free what it holds. Each array test ends with release, which gives back
 * the storage and leaves the array empty.
 */
#include "engine/base/ptr_array.h"

#include <gtest/gtest.h>

#include "engine/base/intrusive_list.h"

namespace {

int values[64];

TEST(PtrArray, GrowsByHalfInStepsOfEight) {
    vqd::ptr_array a;
    ASSERT_TRUE(a.set(0, &values[0]));
    EXPECT_EQ(a.capacity, 8u);
    ASSERT_TRUE(a.set(8, &values[8]));
    EXPECT_EQ(a.capacity, 16u);  // 8 + 4 rounded up to 16
    EXPECT_EQ(a.count, 9u);
    EXPECT_EQ(a.items[0], &values[0]);
    EXPECT_EQ(a.items[8], &values[8]);
    a.release();
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.capacity, 0u);
}

TEST(PtrArray, AFarIndexGrowsUntilItFits) {
    vqd::ptr_array a;
    // By the growth rule of the first test the capacities would run 8, 16, 24, 40, 64. A capacity
    // of 40 has no slot 40, so the check below is strictly greater.
    ASSERT_TRUE(a.set(40, &values[40]));
    EXPECT_GT(a.capacity, 40u);
    EXPECT_EQ(a.items[40], &values[40]);
    a.release();
}

TEST(PtrArray, EraseMovesLaterItemsDown) {
    vqd::ptr_array a;
    for (uint32_t i = 0; i < 5; ++i) a.set(i, &values[i]);
    a.erase(1);
    ASSERT_EQ(a.count, 4u);
    EXPECT_EQ(a.items[1], &values[2]);
    EXPECT_EQ(a.items[3], &values[4]);
    a.erase(10);
    EXPECT_EQ(a.count, 4u);
    a.erase(4);  // one past the last item: nothing to erase
    EXPECT_EQ(a.count, 4u);
    EXPECT_EQ(a.items[3], &values[4]);
    a.release();
}

struct Elem {
    int id;
    Elem* prev = nullptr;
    Elem* next = nullptr;
};
using List = vqd::intrusive_list<Elem, &Elem::prev, &Elem::next>;

TEST(IntrusiveList, UnlinksFromEveryPositionAndAll) {
    Elem e[4] = {{0}, {1}, {2}, {3}};
    List list;
    for (Elem& x : e) list.push_back(&x);
    list.unlink(&e[0]);
    list.unlink(&e[3]);
    // With both ends gone, e[1] is the new head, so this removal must move first on to e[2] and
    // clear its prev.
    list.unlink(&e[1]);
    EXPECT_EQ(list.first, &e[2]);
    EXPECT_EQ(list.last, &e[2]);
    EXPECT_EQ(e[2].prev, nullptr);
    EXPECT_EQ(e[2].next, nullptr);
    list.push_back(&e[0]);
    // Must reset the links inside the elements as well as the two ends of the list.
    list.unlink_all();
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(e[0].prev, nullptr);
    EXPECT_EQ(e[2].next, nullptr);
}

}  // namespace
