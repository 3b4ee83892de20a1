/*
 * Checks a sorted map from ids to pointers, growing arrays of packed strings, and substring cuts.
 * The map works in an entry array that the test supplies and cannot grow. The string arrays
 * allocate their own storage and take over each string pushed, so the array tests pop what is left
 * and then free the storage by hand. The substring tests own their source and every non-null
 * result, and release them directly.
 */
#include "engine/system/small_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/base/packed_string.h"

namespace {

TEST(SortedIdMap, FindOnEmptyMap) {
    // With a null array and a count of zero, find has to answer without reading an entry.
    vqd::sorted_id_map map{nullptr, 0, 0};
    EXPECT_EQ(vqd::sorted_id_map_find(&map, 5), -1);
}

TEST(SortedIdMap, InsertsInOrderAndFinds) {
    vqd::sorted_id_map_entry entries[8];
    vqd::sorted_id_map map{entries, 0, 8};
    // Only the addresses are used, as pointers that can be told apart; the ints are never read.
    int values[3];
    *vqd::sorted_id_map_get(&map, 5) = &values[0];
    *vqd::sorted_id_map_get(&map, 1) = &values[1];
    *vqd::sorted_id_map_get(&map, 3) = &values[2];
    ASSERT_EQ(map.count, 3);
    EXPECT_EQ(entries[0].id, 1u);
    EXPECT_EQ(entries[1].id, 3u);
    EXPECT_EQ(entries[2].id, 5u);
    // Id 5 went in at slot 0 and was shifted twice, so this shows that the pointer travels with
    // its id.
    EXPECT_EQ(entries[2].value, &values[0]);
    EXPECT_EQ(vqd::sorted_id_map_find(&map, 3), 1);
    EXPECT_EQ(vqd::sorted_id_map_find(&map, 4), -1);
    EXPECT_EQ(*vqd::sorted_id_map_get(&map, 1), &values[1]);  // an existing id is not inserted again
    EXPECT_EQ(map.count, 3);
    // Id 4 sorts into slot 2 and pushes 5 to slot 3. That slot held &values[0] until now, so a
    // null here shows that a new entry's value is cleared. The returned pointer leads into the
    // array, so a later insert can leave it on another id's value.
    void** fresh = vqd::sorted_id_map_get(&map, 4);
    EXPECT_EQ(*fresh, nullptr);
    EXPECT_EQ(fresh, &entries[2].value);
    EXPECT_EQ(entries[3].id, 5u);
}

// Ids compare as unsigned numbers.
TEST(SortedIdMap, IdsAreUnsigned) {
    vqd::sorted_id_map_entry entries[4];
    vqd::sorted_id_map map{entries, 0, 4};
    vqd::sorted_id_map_get(&map, 0x80000000u);
    vqd::sorted_id_map_get(&map, 0xFFFFFFFFu);
    // Inserted last but sorted first; a signed comparison would put the two large ids, as negative
    // numbers, before 7.
    vqd::sorted_id_map_get(&map, 7);
    EXPECT_EQ(entries[0].id, 7u);
    EXPECT_EQ(entries[1].id, 0x80000000u);
    EXPECT_EQ(entries[2].id, 0xFFFFFFFFu);
    EXPECT_EQ(vqd::sorted_id_map_find(&map, 0xFFFFFFFFu), 2);
}

// A full map refuses a new id instead of writing past its array.
TEST(SortedIdMap, FullMapRefusesNewIds) {
    vqd::sorted_id_map_entry entries[3];
    // This entry lies past the capacity of 2 given to the map and serves as a guard value.
    entries[2].id = 0xDEAD;
    vqd::sorted_id_map map{entries, 0, 2};
    ASSERT_NE(vqd::sorted_id_map_get(&map, 2), nullptr);
    ASSERT_NE(vqd::sorted_id_map_get(&map, 1), nullptr);
    // Id 0 would sort to the front, so inserting it would shift both entries and overwrite the
    // guard.
    EXPECT_EQ(vqd::sorted_id_map_get(&map, 0), nullptr);
    EXPECT_NE(vqd::sorted_id_map_get(&map, 2), nullptr);  // present ids are still found
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(entries[2].id, 0xDEADu);
}

// The caller owns the result and must push it into an array or release it.
vqd::packed_string make(const char* text) {
    vqd::packed_string s;
    s.create_new(text);
    return s;
}

// Pops before freeing because operator delete on raw storage does no cleanup of the strings in it.
// The array must not be used afterwards, since its items pointer is left as it was.
void clear(vqd::packed_string_array* array) {
    while (array->count != 0) vqd::packed_string_array_pop(array);
    ::operator delete(array->items);
}

TEST(PackedStringArray, GrowsInSteps) {
    vqd::packed_string_array array{nullptr, 0, 0};
    std::vector<uint32_t> capacities;
    // 41 is the smallest number of pushes that outgrows a capacity of 40 and so reaches the last
    // step.
    for (uint32_t i = 0; i < 41; ++i) {
        vqd::packed_string s = make(std::to_string(i).c_str());
        EXPECT_EQ(vqd::packed_string_array_push(&array, &s), i);
        EXPECT_EQ(s.handle, 0u);  // the array took the string over
        if (capacities.empty() || capacities.back() != array.capacity) capacities.push_back(array.capacity);
    }
    // The capacity changes at pushes 1, 9, 17, 25 and 41.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{8, 16, 24, 40, 64}));
    EXPECT_STREQ(array.items[40].text(), "40");
    EXPECT_STREQ(array.items[0].text(), "0");
    clear(&array);
}

TEST(PackedStringArray, EraseAndPop) {
    vqd::packed_string_array array{nullptr, 0, 0};
    for (const char* t : {"a", "b", "c", "d"}) {
        vqd::packed_string s = make(t);
        vqd::packed_string_array_push(&array, &s);
    }
    vqd::packed_string_array_erase(&array, 1);
    ASSERT_EQ(array.count, 3u);
    EXPECT_STREQ(array.items[0].text(), "a");
    EXPECT_STREQ(array.items[1].text(), "c");
    EXPECT_STREQ(array.items[2].text(), "d");
    vqd::packed_string_array_erase(&array, 3);  // past the end: nothing
    EXPECT_EQ(array.count, 3u);
    vqd::packed_string_array_pop(&array);
    ASSERT_EQ(array.count, 2u);
    EXPECT_STREQ(array.items[1].text(), "c");
    vqd::packed_string_array_pop(&array);
    vqd::packed_string_array_pop(&array);
    vqd::packed_string_array_pop(&array);  // empty: nothing
    EXPECT_EQ(array.count, 0u);
    ::operator delete(array.items);
}

TEST(PackedWstringArray, PushEraseAndPop) {
    vqd::packed_wstring_array array{nullptr, 0, 0};
    uint32_t index = 0;
    for (const char16_t* t : {u"x", u"yy", u"zzz"}) {
        vqd::packed_wstring s;
        s.create(t);
        EXPECT_EQ(vqd::packed_wstring_array_push(&array, &s), index++);
        EXPECT_EQ(s.handle, 0u);
    }
    EXPECT_EQ(array.capacity, 8u);
    vqd::packed_wstring_array_erase(&array, 0);
    EXPECT_EQ(std::u16string(array.items[0].text()), u"yy");
    vqd::packed_wstring_array_pop(&array);
    vqd::packed_wstring_array_pop(&array);
    EXPECT_EQ(array.count, 0u);
    ::operator delete(array.items);
}

TEST(PackedSubstring, CutsAtTheSourceLength) {
    vqd::packed_string source = make("abcdefghijklmnopqrstuvwxyz");
    struct Case {
        uint32_t first, count;
        const char* want;  // null: the null handle
    };
    // The source has 26 letters: 23 plus 10 runs past the end and is cut to three, 25 is the last
    // valid start, and 26 is the first refused. A count of 0 at a valid start gives a real empty
    // string, not the null handle.
    const Case cases[] = {
        {0, 3, "abc"}, {23, 10, "xyz"}, {25, 1, "z"}, {26, 1, nullptr}, {30, 1, nullptr}, {5, 0, ""}, {0, 0xFFFFFFFF, "abcdefghijklmnopqrstuvwxyz"},
    };
    for (const Case& c : cases) {
        vqd::packed_string out;
        // A nonzero start value, so that a zero handle afterwards must have been written by the
        // call.
        out.handle = 0x1234;
        vqd::packed_string_substr(&source, &out, c.first, c.count);
        if (c.want == nullptr) {
            EXPECT_EQ(out.handle, 0u) << c.first;
            continue;
        }
        ASSERT_FALSE(out.empty_handle());
        EXPECT_STREQ(out.text(), c.want) << c.first;
        EXPECT_EQ(out.length(), std::strlen(c.want));
        // This rounds the length plus 5 up to a multiple of 16: 3 letters give 16, 26 letters give
        // 32.
        EXPECT_EQ(vqd::packed_block_size(out.handle), (std::strlen(c.want) + 20) / 16 * 16);
        out.release_b();
    }
    vqd::packed_string empty;
    vqd::packed_string out;
    vqd::packed_string_substr(&empty, &out, 0, 5);
    EXPECT_EQ(out.handle, 0u);
    source.release_b();
}

TEST(PackedSubstring, Wide) {
    vqd::packed_wstring source;
    source.create(u"\u3042\u3044\u3046\u3048");
    vqd::packed_wstring out;
    vqd::packed_wstring_substr(&source, &out, 1, 2);
    EXPECT_EQ(std::u16string(out.text()), u"\u3044\u3046");
    EXPECT_EQ(out.length(), 2u);
    // The length counts 16-bit units but the block size counts bytes: 2 units are 4 bytes, and 25
    // / 16 * 16 is 16.
    EXPECT_EQ(vqd::packed_block_size(out.handle), (2u * 2 + 21) / 16 * 16);
    out.release();
    vqd::packed_wstring_substr(&source, &out, 4, 1);
    EXPECT_EQ(out.handle, 0u);
    source.release();
}

}  // namespace
