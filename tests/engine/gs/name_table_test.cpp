/*
 * Checks two shared caches of the graphics context: reference-counted name tables, and rasterizer
 * states looked up by a packed 64-bit key. Acquiring an equal name array returns the existing
 * table with one more reference, and the last release takes it out of the cache, so tests pair
 * their acquires with releases. The rasterizer tests cover lookups from several threads, the
 * unpacking of the key, and what remains when there is no device to create a state.
 */
#include "engine/gs/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/cgs_device.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/rasterizer_cache.h"
#include "gs_fixture.h"
#include "platform/gpu/device.h"

namespace {

using gs_test::Graphics;

// Builds the keys of prefix0, prefix1 and so on, in that order. Equal arguments give equal arrays,
// which the sharing tests rely on.
std::vector<vqd::gs_name_key> names(int count, const char* prefix = "node") {
    std::vector<vqd::gs_name_key> v;
    for (int i = 0; i < count; ++i) v.push_back(vqd::gs_make_name_key((prefix + std::to_string(i)).c_str()));
    return v;
}

using NameTable = Graphics;

TEST_F(NameTable, SameNamesShareOneTable) {
    const auto forty = names(40);
    vqd::cgs_name_table* a = vqd::cgs_name_table_acquire(forty.data(), 40);
    vqd::cgs_name_table* b = vqd::cgs_name_table_acquire(forty.data(), 40);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->reference_count, 2);
    // The low half of the key is the name count, here 40; the checksum sits above it.
    EXPECT_EQ(uint32_t(a->key), 40u);
    // The self word packs the table's address into its low 48 bits and the low 16 bits of the
    // checksum into the top, so the address must be masked out before use.
    EXPECT_EQ(a->self & 0x0000FFFFFFFFFFFFull, reinterpret_cast<uint64_t>(a));
    EXPECT_EQ(a->self >> 48, (a->key >> 32) & 0xFFFF);

    auto reversed = forty;
    std::reverse(reversed.begin(), reversed.end());
    vqd::cgs_name_table* c = vqd::cgs_name_table_acquire(reversed.data(), 40);
    EXPECT_NE(c, a);  // another order is another array

    // Release returns the references left. c had one owner and drops to 0, while a and b are the
    // same table and count down 2, 1, 0.
    EXPECT_EQ(vqd::cgs_name_table_release(c), 0);
    EXPECT_EQ(vqd::cgs_name_table_release(b), 1);
    EXPECT_EQ(vqd::cgs_name_table_release(a), 0);
}

TEST_F(NameTable, EqualSumsThatDifferLaterGetTheirOwnTables) {
    // "ab" and "ba" have the same sum, so both arrays have the same count and checksum.
    const vqd::gs_name_key one[2] = {vqd::gs_make_name_key("x"), vqd::gs_make_name_key("ab")};
    const vqd::gs_name_key two[2] = {vqd::gs_make_name_key("x"), vqd::gs_make_name_key("ba")};
    vqd::cgs_name_table* a = vqd::cgs_name_table_acquire(one, 2);
    vqd::cgs_name_table* b = vqd::cgs_name_table_acquire(two, 2);
    EXPECT_NE(a, b);
    // Equal keys don't prove equal arrays, so acquire has to compare the names themselves before
    // it shares a table. Without that, b would be a, and "ab" would be found in an array that
    // holds "ba".
    EXPECT_EQ(a->key, b->key);
    EXPECT_EQ(vqd::cgs_name_table_find(a, vqd::gs_make_name_key("ab")), 1);
    EXPECT_EQ(vqd::cgs_name_table_find(b, vqd::gs_make_name_key("ab")), -1);
    vqd::cgs_name_table_release(a);
    vqd::cgs_name_table_release(b);
}

TEST_F(NameTable, FindReturnsArrayPositions) {
    const auto v = names(25, "Bone_");
    vqd::cgs_name_table* t = vqd::cgs_name_table_acquire(v.data(), 25);
    // The result is the position in the array passed to acquire, whatever order the table uses
    // inside.
    for (int i = 0; i < 25; ++i) EXPECT_EQ(vqd::cgs_name_table_find(t, v[i]), i);
    EXPECT_EQ(uint32_t(vqd::cgs_name_table_find(t, vqd::gs_make_name_key("absent"))), 0xFFFFFFFFu);
    vqd::cgs_name_table_release(t);

    // A null array with a count of 0 is valid input and gives a real table that finds nothing and
    // still has to be released.
    vqd::cgs_name_table* empty = vqd::cgs_name_table_acquire(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(vqd::cgs_name_table_find(empty, v[0]), -1);
    vqd::cgs_name_table_release(empty);
}

TEST_F(NameTable, SizesAndRelease) {
    EXPECT_EQ(vqd::cgs_name_table_size(3), 164u);
    EXPECT_EQ(vqd::cgs_name_table_size(0), 88u);
    const auto v = names(3);
    vqd::cgs_name_table* t = vqd::cgs_name_table_acquire(v.data(), 3);
    EXPECT_EQ(vqd::cgs_name_table_add_ref(t), 2);
    EXPECT_EQ(vqd::cgs_name_table_release(t), 1);
    EXPECT_EQ(vqd::cgs_name_table_release(t), 0);
    // The low 48 bits of the root hold the address, so zero there means the last release unlinked
    // the table. The next acquire of the same names then starts again at one reference.
    EXPECT_EQ(vqd::g_gs_context->name_table_root & 0x0000FFFFFFFFFFFFull, 0u);
    vqd::cgs_name_table* again = vqd::cgs_name_table_acquire(v.data(), 3);
    EXPECT_EQ(again->reference_count, 1);
    vqd::cgs_name_table_release(again);
}

TEST_F(NameTable, ManyThreadsAcquireAndReleaseOneArray) {
    const auto v = names(12);
    // This reference keeps the count above zero while the threads run, so the table can't be
    // destroyed and rebuilt between their calls, and each acquire must return this same pointer.
    vqd::cgs_name_table* keep = vqd::cgs_name_table_acquire(v.data(), 12);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                vqd::cgs_name_table* got = vqd::cgs_name_table_acquire(v.data(), 12);
                EXPECT_EQ(got, keep);
                EXPECT_EQ(vqd::cgs_name_table_find(got, v[5]), 5);
                vqd::cgs_name_table_release(got);
            }
        });
    for (auto& th : threads) th.join();
    // The 4 x 500 acquires and releases cancel out; a lost or doubled count would show here.
    EXPECT_EQ(keep->reference_count, 1);
    vqd::cgs_name_table_release(keep);
}

using RasterizerCache = Graphics;

TEST_F(RasterizerCache, OneStatePerKeyFromManyThreads) {
    std::vector<vqd::cgs_rasterizer_state*> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Cycles through the keys 159, 191 and 223, so threads race to create the same states.
            // Each thread writes its own element of got, which is sized beforehand, so the vector
            // needs no lock.
            for (int i = 0; i < 200; ++i) got[t] = vqd::cgs_rasterizer_state_get(159 + (i % 3) * 32);
            got[t] = vqd::cgs_rasterizer_state_get(159);
        });
    for (auto& th : threads) th.join();
    ASSERT_NE(got[0], nullptr);
    for (auto* g : got) EXPECT_EQ(g, got[0]);
    EXPECT_EQ(got[0]->key, 159u);
    EXPECT_NE(got[0]->state, nullptr);
}

TEST_F(RasterizerCache, KeyBitsBecomeTheDescription) {
    // The low byte is 3 + 8 + 64 = 0x4B: fill mode 3 in bits 0-1, cull mode 2 in bits 2-3, and bit
    // 6. Bits 8-31 are a signed 24-bit depth bias, where all ones mean -1. The top two words are
    // the upper halves of floats: 0x3F80 stands for 0x3F800000, or 1.0, and 0x4000 for 2.0.
    const uint64_t key = 0xFFFFFF00ull | 3 | (2 << 2) | (1 << 6) | (uint64_t(0x3F80) << 32) | (uint64_t(0x4000) << 48);
    vqd::cgs_rasterizer_state* s = vqd::cgs_rasterizer_state_get(key);
    ASSERT_NE(s, nullptr);
    plat::gpu::rasterizer_desc d;
    s->state->get_desc(&d);
    EXPECT_EQ(d.depth_bias, -1);
    EXPECT_EQ(d.fill_mode, 3u);
    EXPECT_EQ(d.cull_mode, 2u);
    EXPECT_TRUE(d.antialiased_line_enable);
    EXPECT_FALSE(d.depth_clip_enable);
    EXPECT_TRUE(d.front_counter_clockwise);
    EXPECT_FLOAT_EQ(d.depth_bias_clamp, 1.0f);
    EXPECT_FLOAT_EQ(d.slope_scaled_depth_bias, 2.0f);
}

TEST(RasterizerCacheNoDevice, ARefusedWordLeavesTheObjectItsWordAndTheReleaseClearsIt) {
    // The context pointer is global, so it is put back at the end. The checks between are EXPECTs,
    // which don't leave the function early and skip that.
    vqd::gs_context* before = vqd::g_gs_context;
    vqd::g_gs_context = &vqd::gs_static_context();  // a context without a device
    vqd::cgs_rasterizer_state object{};
    object.key = 191;
    EXPECT_LT(vqd::gs_create_rasterizer_state(&object, 159), 0);
    EXPECT_EQ(object.key, 191u);
    EXPECT_EQ(object.state, nullptr);
    vqd::gs_release_rasterizer_state(&object);
    EXPECT_EQ(object.key, 0u);
    vqd::g_gs_context = before;
}

TEST(RasterizerCacheNoDevice, RefusedStateIsNotCached) {
    vqd::gs_context* before = vqd::g_gs_context;
    vqd::g_gs_context = &vqd::gs_static_context();  // a context without a device
    EXPECT_EQ(vqd::cgs_rasterizer_state_get(159), nullptr);
    EXPECT_EQ(vqd::g_gs_context->rasterizer_root & 0x0000FFFFFFFFFFFFull, 0u);
    vqd::g_gs_context = before;
}

}  // namespace
