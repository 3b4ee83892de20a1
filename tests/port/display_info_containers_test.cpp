/*
 * Checks the growable arrays and the nested adapter and output records built from them. Storage is
 * given back by explicit release calls, so the tests follow ownership: a copy must have its own
 * elements, and a release must leave null pointers and zero counts.
 */
#include "port/display_info_containers.h"

#include <gtest/gtest.h>

namespace {

using namespace Brix;

display_mode mode(uint32_t w) { return display_mode{w, w / 2, 60, 1, kFullScreen, 0, 0}; }

TEST(DisplayArray, ReserveTakesExactlyTheAskedCapacityAndKeepsTheOrder) {
    display_array<display_mode> a;
    for (uint32_t w : {640u, 800u, 1024u}) a.push_back(mode(w));
    // 13 is kept as asked, with no rounding up; a reserve moves the three elements but must not
    // change their count.
    display_array_reserve(&a, 13);
    EXPECT_EQ(a.capacity, 13u);
    ASSERT_EQ(a.count, 3u);
    EXPECT_EQ(a[0], mode(640));
    EXPECT_EQ(a[2], mode(1024));
    display_array_reserve(&a, 5);  // smaller: nothing changes
    EXPECT_EQ(a.capacity, 13u);
    display_array_free(&a);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.capacity, 0u);
    EXPECT_EQ(a.elements, nullptr);
}

TEST(DisplayArray, AssignTakesTheOthersCapacityAndElements) {
    display_array<u32_pair> small, big;
    small.push_back({1, 2});
    display_array_reserve(&big, 20);
    for (uint32_t i = 0; i < 9; ++i) big.push_back({i, i * 2});
    small = big;
    // The capacity comes from the source too: 20, not the 9 that would hold its elements.
    EXPECT_EQ(small.capacity, 20u);
    ASSERT_EQ(small.count, 9u);
    EXPECT_EQ(small[8], (u32_pair{8, 16}));
    EXPECT_NE(small.elements, big.elements);
    const display_array<u32_pair>& same = small;
    // An assignment that released its old elements before copying would lose them here.
    small = same;  // the same array: nothing
    EXPECT_EQ(small.count, 9u);
}

TEST(OutputEntry, CopiesAreDeepAndReleasesFreeEveryList) {
    display_output source;
    source.fullscreen.push_back(mode(1920));
    source.borderless.push_back(mode(2560));
    source.resolution_index.push_back({1920, 1080});
    source.left = -1920;
    display_output copy;
    output_entry_copy(&copy, &source);
    ASSERT_EQ(copy.fullscreen.count, 1u);
    EXPECT_NE(copy.fullscreen.elements, source.fullscreen.elements);
    copy.fullscreen[0].width = 1;
    EXPECT_EQ(source.fullscreen[0].width, 1920u);
    EXPECT_EQ(copy.left, -1920);
    EXPECT_EQ(copy.resolution_index[0], (u32_pair{1920, 1080}));

    output_entry_release(&copy);
    // The windowed and sized lists were empty from the start; releasing must cope with those too.
    for (const auto* list : {&copy.fullscreen, &copy.windowed, &copy.borderless, &copy.borderless_sized})
        EXPECT_EQ(list->elements, nullptr);
    EXPECT_EQ(copy.resolution_index.elements, nullptr);
}

TEST(AdapterList, ClearingReleasesEveryAdapterAndOutput) {
    display_array<display_adapter> adapters;
    for (int a = 0; a < 2; ++a) {
        display_adapter adapter;
        for (int o = 0; o < 3; ++o) {
            display_output out;
            out.fullscreen.push_back(mode(800 + o));
            adapter.outputs.push_back(out);
        }
        adapters.push_back(adapter);
    }
    adapter_entry_release(&adapters[0]);
    EXPECT_EQ(adapters[0].outputs.count, 0u);
    EXPECT_EQ(adapters[1].outputs.count, 3u);
    // The first adapter is already released, so clearing the list must stand meeting it again.
    adapter_list_clear(&adapters);
    EXPECT_EQ(adapters.count, 0u);
    EXPECT_EQ(adapters.capacity, 0u);
}

}  // namespace
