/*
 * Checks the graphics context and the small tools it is built on: the CRC-32C hash, the folded
 * name keys, the slot table and the linked object stacks. Most tests work on local data or only
 * read the static context. The attach test is the exception: it swaps the global context pointer
 * that other tests depend on, and so saves it first and puts it back last. The stack test is the
 * one that runs several threads, and it counts the nodes after they have all finished.
 */
#include "engine/gs/gs_context.h"

#include "engine/base/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using vqd::g_gs_context;
using vqd::gs_context;

TEST(GsContext, ConstructedStaticContextHasItsHeaderAndPresets) {
    const gs_context& c = vqd::gs_static_context();
    EXPECT_EQ(c.tag, 0x7367424Cu);
    // The tag spells its letters in memory order, which matches the number only on a little-endian
    // machine.
    EXPECT_EQ(std::memcmp(&c.tag, "LBgs", 4), 0);
    EXPECT_EQ(c.version, 0x40601u);
    EXPECT_EQ(c.size, sizeof(gs_context));
    EXPECT_EQ(c.sampler_sets[0].hash, 0x48674BC7u);
    EXPECT_EQ(c.sampler_sets[0].count, 0);
    EXPECT_EQ(c.sampler_sets[1].count, 16);
    EXPECT_EQ(c.sampler_sets[1].slot_mask, 0xFFFF);
    EXPECT_EQ(c.sampler_sets[1].words[15], 0x16D80u + 15);
    EXPECT_EQ(c.sampler_sets[4].words[0], 0x124F0u);
    // The hash covers 68 bytes from the count field on: 4 bytes of count and slot mask, then 16
    // words of 4. The empty set's hash above equals the CRC of four zero bytes, so it leaves the
    // words out.
    EXPECT_EQ(c.sampler_sets[1].hash, vqd::gs_crc32c(&c.sampler_sets[1].count, 4 + 64));
    EXPECT_NE(c.sampler_sets[1].hash, c.sampler_sets[2].hash);
    EXPECT_EQ(c.simple_effect_names[1], vqd::gs_make_name_key("<simple_skin>"));
    EXPECT_EQ(c.default_name_key, vqd::gs_make_name_key("-no name-"));
    EXPECT_FLOAT_EQ(c.debug_text.scale, 12.0f);
    EXPECT_EQ(c.release.last_index, 16u);
    // Each lock word on a line of its own.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&c.locks[1]) - reinterpret_cast<uintptr_t>(&c.locks[0]), 64u);
}

TEST(GsContext, Crc32cMatchesTheCastagnoliCheckValue) {
    EXPECT_EQ(vqd::gs_crc32c("123456789", 9), 0xE3069283u);
    const uint32_t zero = 0;
    EXPECT_EQ(vqd::gs_crc32c(&zero, 4), 0x48674BC7u);
}

TEST(GsContext, NameKeyFoldsAsciiAndKeepsTwoByteCharacters) {
    const vqd::gs_name_key k = vqd::gs_make_name_key("AbC");
    EXPECT_EQ(k.sum(), 'a' + 'b' + 'c');
    // The first two bytes of a key hold the sum of the folded characters, here 97 + 98 + 99 = 294,
    // and the name follows from byte 2.
    EXPECT_EQ(std::memcmp(k.bytes + 2, "abc\0", 4), 0);
    // A two-byte character is stored unchanged (no folding of its second byte).
    const vqd::gs_name_key sj = vqd::gs_make_name_key("\x82\x41Z");
    EXPECT_EQ(sj.bytes[2], 0x82);
    // Taken alone, 0x41 is the letter A and would fold to 0x61, which would turn the pair into
    // another character.
    EXPECT_EQ(sj.bytes[3], 0x41);
    EXPECT_EQ(sj.bytes[4], 'z');
    // 30 bytes at most; a lead byte at position 29 ends the name.
    const vqd::gs_name_key longest = vqd::gs_make_name_key("abcdefghijklmnopqrstuvwxyzABCDEFG");
    // The 26 small letters and ABCD fill the 30 places, so the last byte of the key is the folded
    // D.
    EXPECT_EQ(longest.bytes[31], 'd');
    const std::string lead = std::string(29, 'a') + "\x82\x41";
    const vqd::gs_name_key cut = vqd::gs_make_name_key(lead.c_str());
    EXPECT_EQ(cut.bytes[31], 0);
    EXPECT_EQ(cut.sum(), 29 * 'a');
}

TEST(GsContext, NameOrderComparesSumsFirst) {
    const vqd::gs_name_key a = vqd::gs_make_name_key("b");   // sum 98
    const vqd::gs_name_key b = vqd::gs_make_name_key("aa");  // sum 194
    EXPECT_LT(vqd::gs_name_key_compare(a, b), 0);
    EXPECT_GT(vqd::gs_name_key_compare(b, a), 0);
    EXPECT_EQ(vqd::gs_name_key_compare(a, a), 0);
    const vqd::gs_name_key ab = vqd::gs_make_name_key("ab"), ba = vqd::gs_make_name_key("ba");
    // Both sums are 195, so the name bytes decide. The sum coming first is why "b" sorts before
    // "aa" above, against alphabetical order.
    EXPECT_LT(vqd::gs_name_key_compare(ab, ba), 0);
}

TEST(GsSlotTable, CapacitiesZeroAndSixtyFive) {
    vqd::gs_slot_table empty{};
    ASSERT_EQ(vqd::gs_slot_table::init(&empty, 0, nullptr), 0);
    EXPECT_EQ(empty.word_count, 0u);
    EXPECT_EQ(empty.alloc(), -1);

    // Caller storage holds 65 entries followed by 2 bitmap words. The filler value shows that init
    // clears the entries itself.
    std::vector<uint64_t> storage(65 + 2, 0xDEADu);
    vqd::gs_slot_table t{};
    ASSERT_EQ(vqd::gs_slot_table::init(&t, 65, storage.data()), 0);
    EXPECT_EQ(t.flags & 1, 1u);
    EXPECT_EQ(t.word_count, 2u);
    for (uint32_t i = 0; i < 65; ++i) EXPECT_EQ(t.entries[i], 0u);
    EXPECT_EQ(t.free_bitmap[0], ~0ull);
    // Slots are numbered from the top bit down, so slot 64 is bit 63 of the second word.
    EXPECT_EQ(t.free_bitmap[1], 1ull << 63);  // bits past the capacity start taken
    for (int i = 0; i < 65; ++i) EXPECT_EQ(t.alloc(), i);
    EXPECT_EQ(t.alloc(), -1);  // never a slot beyond the capacity
    t.free_slot(3);
    // Freeing moves the search start back to the slot's word; otherwise the next alloc could miss
    // slot 3.
    EXPECT_EQ(t.first_free_word, 0u);
    EXPECT_EQ(t.alloc(), 3);
}

TEST(GsSlotTable, OwnStorageComesFromTheGameHeap) {
    vqd::gs_slot_table t{};
    ASSERT_EQ(vqd::gs_slot_table::init(&t, 100, nullptr), 0);
    EXPECT_EQ(t.flags & 1, 0u);
    EXPECT_NE(t.entries, nullptr);
    EXPECT_EQ(t.alloc(), 0);
    // Entries and bitmap are two separate heap blocks here, so each is freed on its own.
    vqd::heap_free_any_thread(t.entries);
    vqd::heap_free_any_thread(t.free_bitmap);
}

TEST(GsContext, AttachAndDetach) {
    gs_context* before = g_gs_context;
    g_gs_context = nullptr;
    EXPECT_EQ(vqd::gs_detach(), vqd::kGsFail);

    void* d = vqd::gs_get_descriptor();
    uint8_t copy[80];
    std::memcpy(copy, d, 80);
    // The first 8 bytes of the descriptor are its size and must be exactly 80. A refused attach
    // leaves the global pointer null.
    for (uint64_t size : {79ull, 81ull}) {
        uint8_t bad[80];
        std::memcpy(bad, copy, 80);
        std::memcpy(bad, &size, 8);
        EXPECT_EQ(vqd::gs_attach(bad), vqd::kGsFail) << size;
        EXPECT_EQ(g_gs_context, nullptr);
    }
    EXPECT_EQ(vqd::gs_attach(copy), 0);
    EXPECT_EQ(g_gs_context, &vqd::gs_static_context());
    EXPECT_EQ(vqd::gs_detach(), 0);
    // A null descriptor attaches the static context as well, but reports 1 instead of 0.
    EXPECT_EQ(vqd::gs_attach(nullptr), 1);
    EXPECT_EQ(g_gs_context, &vqd::gs_static_context());
    g_gs_context = before;
}

TEST(GsContext, ObjectStacksHoldEveryPushFromManyThreads) {
    struct node {
        uint64_t link;
        uint32_t owner;
    };
    uint64_t head = 0;
    constexpr int kThreads = 4, kPerThread = 2000;
    std::vector<node> nodes(kThreads * kPerThread);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Push, pop and push again so that heads with the same address meet the change counter.
            for (int i = 0; i < kPerThread; ++i) {
                vqd::gs_object_stack_push(&head, &nodes[t * kPerThread + i]);
                // The popped node may belong to another thread. Pushing back whatever came out
                // keeps the total at 4 * 2000 = 8000.
                if (void* p = vqd::gs_object_stack_pop(&head)) vqd::gs_object_stack_push(&head, p);
            }
        });
    for (auto& th : threads) th.join();
    size_t count = 0;
    while (vqd::gs_object_stack_pop(&head) != nullptr) ++count;
    EXPECT_EQ(count, nodes.size());
}

}  // namespace
