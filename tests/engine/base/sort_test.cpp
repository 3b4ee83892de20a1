/*
 * Sorts pointers to items with many equal keys, with and without a caller's scratch buffer, and
 * checks order, stability and completeness.
 */
#include "engine/base/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Item {
    int key;
    int seq;
};

// True for equal keys too, so it means "a may stay before b"; std::sort could not take such a
// comparator.
bool by_key(const void* a, const void* b) { return static_cast<const Item*>(a)->key <= static_cast<const Item*>(b)->key; }

void sort_and_check(size_t count, bool with_scratch) {
    std::mt19937 rng(static_cast<unsigned>(count));
    std::vector<Item> items(count);
    // Seven possible keys force duplicates in larger inputs, and seq remembers the starting
    // position.
    for (size_t i = 0; i < count; ++i) items[i] = Item{int(rng() % 7), int(i)};
    std::vector<void*> ptrs(count);
    for (size_t i = 0; i < count; ++i) ptrs[i] = &items[i];
    std::vector<void*> scratch(count);
    vqd::merge_sort_ptrs(ptrs.data(), count, by_key, with_scratch ? scratch.data() : nullptr);
    for (size_t i = 1; i < count; ++i) {
        const Item* a = static_cast<Item*>(ptrs[i - 1]);
        const Item* b = static_cast<Item*>(ptrs[i]);
        ASSERT_LE(a->key, b->key) << i;
        if (a->key == b->key) {
            ASSERT_LT(a->seq, b->seq) << "equal keys keep their order at " << i;
        }
    }
    // The items are contiguous, so sorting by address must give back &items[0], &items[1] and so
    // on; a lost or doubled pointer breaks that sequence.
    std::vector<void*> sorted = ptrs;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(sorted[i], &items[i]);  // a permutation
}

TEST(MergeSort, SortsStablyForManySizes) {
    for (size_t count : {0, 1, 2, 3, 5, 8, 13, 100, 511, 512, 513, 576, 1024, 3000}) {
        sort_and_check(count, true);
        sort_and_check(count, false);
    }
}

}  // namespace
