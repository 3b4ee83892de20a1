/*
 * Checks how packed state words turn into blend, depth-stencil and sampler states, and how the
 * caches keep the results. The plain tests decode words and merge sampler keys without the
 * graphics fixture. The fixture tests call the gs_find_ functions, which give back the same entry
 * for the same word, and compare pointers, reference counts and the number of live device objects.
 * The caches keep their entries until they are destroyed or cleared, so the fixture empties them
 * after each test. Input signatures follow another rule: they are counted, and the last release
 * removes them. Some tests run the lookups from eight threads at once.
 */
#include "engine/gs/state_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/input_layout.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {

using namespace vqd;
namespace gpu = plat::gpu;

class StateCache : public gs_test::Graphics {
protected:
    // The cached entries own device objects, so they are released before the base class takes the
    // graphics down. Some tests have emptied the caches themselves by then, so these calls also
    // run on empty caches.
    void TearDown() override {
        gs_destroy_blend_states();
        gs_destroy_depth_stencil_states();
        gs_destroy_sampler_states();
        gs_test::Graphics::TearDown();
    }
    // Reads the description back from the device object, so a test sees what was really created
    // and not just the cached words. The entry must hold an object: a refused state has a null
    // one.
    static gpu::blend_desc blend_of(const gs_blend_entry* e) {
        gpu::blend_desc d;
        e->state.state->get_desc(&d);
        return d;
    }
};

// The target count starts at bit 59, right above the two-bit form at bits 57 and 58. A form above
// 3 would spill into the count.
constexpr uint64_t count_bits(uint64_t n) { return n << 59; }
constexpr uint64_t form_bits(uint64_t f) { return f << 57; }

TEST(BlendWord, FormZeroRepeatsOneRowAndCustomTakesItsBytes) {
    uint32_t w[8];
    // The low byte 0xF1 splits into mode 1 in the low nibble and write mask 15 in the high one.
    // Form 0 gives that same pair to each of the three targets.
    ASSERT_EQ(gs_blend_word_targets(count_bits(3) | 0xF1, w), 3u);
    const uint32_t alpha = gs_pack_blend_target(1, 5, 6, 1, 5, 6, 1, 15);
    EXPECT_EQ(w[0], alpha);
    EXPECT_EQ(w[2], alpha);
    // Custom: colour op 3, alpha op 1, src 2, dst 2, src alpha 5, dst alpha 6.
    const uint64_t custom = count_bits(1) | 0x0006050202010300ull | 0x7E;
    // Mode nibble 14 makes the bytes above count: byte 1 is the colour op (3), byte 2 the alpha op
    // (1), bytes 3 and 4 the colour factors (2, 2), bytes 5 and 6 the alpha factors (5, 6). The
    // mask 7 still comes from the high nibble of 0x7E.
    ASSERT_EQ(gs_blend_word_targets(custom, w), 1u);
    EXPECT_EQ(w[0], gs_pack_blend_target(1, 2, 2, 3, 5, 6, 1, 7));
    // With a count of 0 no target is decoded, even though the low byte carries a mask.
    EXPECT_EQ(gs_blend_word_targets(0xF0, w), 0u);
}

TEST(BlendWord, PerTargetFormsAndTheirAlphaModes) {
    uint32_t w[8];
    // Form 1: target 0 additive (4) mask 3, target 1 mode 14 (off) mask 15.
    ASSERT_EQ(gs_blend_word_targets(form_bits(1) | count_bits(2) | 0xFE34, w), 2u);
    // Form 1 spends one byte per target: 0x34 is mode 4 with mask 3, and 0xFE is mode 14 with mask
    // 15. Mode 14 means custom in form 0 but off here, and a target that is off keeps its mask.
    EXPECT_EQ(w[0], gs_pack_blend_target(1, 2, 2, 1, 2, 2, 1, 3));
    EXPECT_EQ(w[1], gs_pack_blend_target(0, 0, 0, 0, 0, 0, 0, 15));
    // Form 2 with 6 targets: colour alpha blend (1) everywhere, alpha mode of target 0 opaque (0), of
    // target 1 additive (4); targets 4 and 5 copy target 0.
    const uint64_t f2 = form_bits(2) | count_bits(6) | 0x0000004000F1F1F1ull | 0xF1000000ull;
    // Bytes 0 to 3 are 0xF1 for targets 0 to 3. Byte 4 is 0x40 and is read by nibbles: the low one
    // (0) is the alpha mode of target 0, the high one (4) that of target 1.
    ASSERT_EQ(gs_blend_word_targets(f2, w), 6u);
    EXPECT_EQ(w[0], gs_pack_blend_target(1, 5, 6, 1, 2, 1, 1, 15));
    EXPECT_EQ(w[1], gs_pack_blend_target(1, 5, 6, 1, 2, 2, 1, 15));
    EXPECT_EQ(w[4], w[0]);
    EXPECT_EQ(w[5], w[0]);
}

TEST(SamplerWord, DefaultEngineWordGivesTheDeviceDefault) {
    EXPECT_EQ(gs_sampler_word_pack(kGsDefaultSamplerWord), 0xF000000000004915ull);
    // Anisotropic (bit 4), comparison 3, anisotropy 8, bias -0.5, border 5.
    const uint64_t e = 0x10 | 3ull << 17 | 7ull << 21 | 5ull << 25 | (uint64_t(0xFC0) << 32) | (64ull * 2) << 54;
    const uint64_t d = gs_sampler_word_pack(e);
    EXPECT_EQ(d & 0xFF, 0xD5u);
    // Anisotropy is stored less one, so 7 means 8. It moves from bit 21 to bit 20 in the packed
    // word, and the border from bit 25 to bit 24, while the bias stays at bit 32.
    EXPECT_EQ(((d >> 20) & 15) + 1, 8u);
    EXPECT_EQ((d >> 24) & 0xFF, 5u);
    EXPECT_EQ((d >> 32) & 0xFFF, 0xFC0u);
    EXPECT_FLOAT_EQ(gs_sampler_max_lod(d), 2.0f);
}

TEST(SamplerOverride, AnEntryMergesFilterAddressComparisonAndBorderAndKeepsTheRest) {
    // Entry: slot 3, filter 3 (magnification and mip linear), address U 3, V 1, W 2, comparison 4, border 9.
    const uint32_t entry = 3u | 3u << 4 | 3u << 7 | 1u << 10 | 2u << 13 | 4u << 16 | 9u << 20;
    struct Case {
        const char* what;
        uint32_t word0;
        uint32_t filter_bits;  // key bits 0-2 afterwards
    };
    const Case kCases[] = {
        {"plain key: filter in reverse bit order", kGsSamplerKeyWord0, 6},
        {"anisotropic key keeps its filter bits", kGsSamplerKeyWord0 | 0x10u, 7},
    };
    for (const Case& c : kCases) {
        cgs_sampler_key k;
        // The entry has no anisotropy field, so a 5 is planted in the key to show that the merge
        // leaves those bits alone.
        k.w[0] = c.word0 | 5u << 21;  // anisotropy field
        k.w[1] = 0x12345;
        cgs_merge_sampler_override(&k, entry);
        EXPECT_EQ(k.w[2], 3u) << c.what;
        EXPECT_EQ(k.w[0] & 7u, c.filter_bits) << c.what;
        EXPECT_EQ((k.w[0] >> 8) & 7u, 3u) << c.what;
        EXPECT_EQ((k.w[0] >> 11) & 7u, 1u) << c.what;
        EXPECT_EQ((k.w[0] >> 14) & 7u, 2u) << c.what;
        EXPECT_EQ((k.w[0] >> 17) & 15u, 4u) << c.what;
        // No mask is needed: the border fills the key word from bit 25 to the top.
        EXPECT_EQ(k.w[0] >> 25, 9u) << c.what;
        EXPECT_EQ((k.w[0] >> 21) & 15u, 5u) << c.what;  // kept
        EXPECT_EQ(k.w[0] & 0x10u, c.word0 & 0x10u) << c.what;
        EXPECT_EQ(k.w[1], 0x12345u) << c.what;
    }
}

TEST_F(StateCache, EachWordIsBuiltOnceAndFoundAgain) {
    const uint64_t word = count_bits(2) | 0xF2;
    gs_blend_entry* a = gs_find_blend_state(word);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->state.state, nullptr);
    EXPECT_EQ(gs_find_blend_state(word), a);
    EXPECT_NE(gs_find_blend_state(count_bits(2) | 0xF1), a);
    // Two lookups leave the count at 1. Finding a state hands out the cache's entry without adding
    // a reference to the device object, so callers have none to give back.
    EXPECT_EQ(a->state.state->ref_count(), 1u);
    const gpu::blend_desc d = blend_of(a);
    // Targets 0 and 1 blend while 2 and up are off. Without independent blending the device would
    // apply target 0 to all of them.
    EXPECT_TRUE(d.independent_blend_enable);
    EXPECT_EQ(d.render_target[1].dest_blend, 2u);
    EXPECT_FALSE(d.render_target[2].blend_enable);
    // The entry keeps the words it was made from; the rest read as blending off.
    uint32_t made[kGsMaxBlendTargets];
    ASSERT_EQ(gs_blend_word_targets(word, made), 2u);
    EXPECT_EQ(a->state.count, 2u);
    for (uint32_t i = 0; i < kGsMaxBlendTargets; ++i)
        EXPECT_EQ(a->state.words[i], i < 2 ? made[i] : kGsBlendTargetOff) << "target " << i;

    gs_depth_stencil_entry* ds = gs_find_depth_stencil_state(0x8111811100FFFF13ull);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(gs_find_depth_stencil_state(0x8111811100FFFF13ull), ds);

    gs_sampler_entry* s = gs_find_sampler_state(kGsDefaultSamplerWord);
    ASSERT_NE(s, nullptr);
    gpu::sampler_desc sd;
    s->state.state->get_desc(&sd);
    // These values come out of the packed word 0xF000000000004915: 0x15 is its low byte, and its
    // top ten bits hold 960, which over 64 gives the maximum LOD of 15.
    EXPECT_EQ(sd.filter, 0x15u);
    EXPECT_EQ(sd.address_u, 1u);
    EXPECT_EQ(sd.address_w, 1u);
    EXPECT_EQ(sd.comparison_func, 1u);
    EXPECT_FLOAT_EQ(sd.min_lod, 0.0f);
    EXPECT_FLOAT_EQ(sd.max_lod, 15.0f);
    EXPECT_EQ(gs_find_sampler_state(kGsDefaultSamplerWord), s);
}

TEST_F(StateCache, SamplerArrayStaysSortedAsItGrows) {
    std::vector<gs_sampler_entry*> entries;
    // Words in a scrambled order; the bias field makes each distinct.
    for (uint64_t i = 0; i < 40; ++i) {
        // 17 and 40 share no factor, so the products modulo 40 run through 0, 17, 34, 11, 28 and
        // on, hitting each bias from 0 to 39 exactly once.
        const uint64_t bias = (i * 17) % 40;
        entries.push_back(gs_find_sampler_state(kGsDefaultSamplerWord | bias << 32));
        ASSERT_NE(entries.back(), nullptr);
    }
    // Held by reference, so the count read after the destroy call is the live one.
    const gs_key_array& a = g_gs_context->state_array;
    EXPECT_EQ(a.count, 40u);
    EXPECT_EQ(a.capacity % 4, 0u);
    // Strictly rising keys show both the sorted order and that no word was entered twice.
    for (uint32_t i = 1; i < a.count; ++i) EXPECT_LT(a.storage[i - 1].key, a.storage[i].key);
    for (uint64_t i = 0; i < 40; ++i)
        EXPECT_EQ(gs_find_sampler_state(kGsDefaultSamplerWord | ((i * 17) % 40) << 32), entries[i]);
    gs_destroy_sampler_states();
    EXPECT_EQ(a.count, 0u);
}

TEST_F(StateCache, RefusedStateStaysCachedWithoutObject) {
    // Depth function 0 is refused by the device: the entry is kept, so the device is not asked again.
    gs_depth_stencil_entry* e = gs_find_depth_stencil_state(0x1);
    ASSERT_NE(e, nullptr);
    // A found entry does not promise a usable state: callers have to look at the object pointer as
    // well as at the entry.
    EXPECT_EQ(e->state.state, nullptr);
    EXPECT_EQ(e->state.word, 0x1u);
    EXPECT_EQ(gs_find_depth_stencil_state(0x1), e);
}

TEST_F(StateCache, DestroyReleasesTheDeviceObjects) {
    const int64_t before = plat::gpu::control().live_objects();
    ASSERT_NE(gs_find_blend_state(count_bits(1) | 0xF3), nullptr);
    ASSERT_NE(gs_find_depth_stencil_state(0x8111811100FFFF13ull), nullptr);
    ASSERT_NE(gs_find_sampler_state(kGsDefaultSamplerWord), nullptr);
    // The fixture owns live objects already, so only the difference counts: one object for each of
    // the three words.
    EXPECT_EQ(plat::gpu::control().live_objects(), before + 3);
    gs_destroy_blend_states();
    gs_destroy_depth_stencil_states();
    gs_destroy_sampler_states();
    EXPECT_EQ(plat::gpu::control().live_objects(), before);
}

TEST_F(StateCache, GraphicsShutdownClearsTheCaches) {
    const int64_t before = plat::gpu::control().live_objects();
    ASSERT_NE(gs_find_blend_state(count_bits(1) | 0xF4), nullptr);
    ASSERT_NE(gs_find_sampler_state(kGsDefaultSamplerWord), nullptr);
    ASSERT_NE(gs_find_depth_stencil_state(0x8111811100FFFF11ull), nullptr);
    // The clean-ups the graphics shutdown runs.
    gs_state_array_clear();
    gs_state_cache_a_clear();
    gs_state_cache_b_clear();
    EXPECT_EQ(plat::gpu::control().live_objects(), before);
    EXPECT_EQ(g_gs_context->state_array.count, 0u);
    // Only the low 48 bits of the root are compared, so the upper 16 may hold something other than
    // zero after a clear.
    EXPECT_EQ(g_gs_context->state_cache_a_root & 0x0000FFFFFFFFFFFFull, 0u);
}

// Threads of one phase share one cache, so that every allocation of the phase is made under that cache's
// lock (the graphics allocator's block pool is not asked from two threads at once here).
template <typename Find>
void hammer(int threads, int words, Find find) {
    // A start barrier: each thread counts itself in and yields until all have arrived, so the
    // lookups really overlap. The threads are joined before the function returns, which lets
    // callers read the results without a lock.
    std::atomic<int> ready{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The rest
        // can be captured by reference, as it outlives the joined threads.
        pool.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < threads) std::this_thread::yield();
            // Each thread visits every index once but starts 7 further on than the one before.
            // With 64 words thread 2 begins at 14, so threads meet on the same word at different
            // times.
            for (int i = 0; i < words; ++i) find(t, (i + t * 7) % words);
        });
    }
    for (std::thread& t : pool) t.join();
}

TEST_F(StateCache, ThreadsAskingForOneNewWordMakeOneState) {
    const int64_t before = plat::gpu::control().live_objects();
    constexpr int kThreads = 8;
    constexpr int kWords = 64;
    // Sized up front, with one row per thread, so no two threads write to the same element.
    std::vector<std::vector<gs_blend_entry*>> seen(kThreads, std::vector<gs_blend_entry*>(kWords));
    std::vector<std::vector<gs_sampler_entry*>> samplers(kThreads, std::vector<gs_sampler_entry*>(kWords));
    hammer(kThreads, kWords, [&](int t, int k) {
        // Mode k % 12 and mask k / 12 + 1 make 64 different words: k = 25 gives mode 1 and mask 3,
        // a low byte of 0x31.
        seen[t][k] = gs_find_blend_state(count_bits(1) | uint64_t(k % 12) | uint64_t(k / 12 + 1) << 4);
    });
    hammer(kThreads, kWords, [&](int t, int k) {
        samplers[t][k] = gs_find_sampler_state(kGsDefaultSamplerWord | uint64_t(k) << 32);
    });
    for (int k = 0; k < kWords; ++k) {
        ASSERT_NE(seen[0][k], nullptr);
        EXPECT_EQ(seen[0][k]->state.state->ref_count(), 1u) << k;  // one creation, never a second
        for (int t = 1; t < kThreads; ++t) {
            EXPECT_EQ(seen[t][k], seen[0][k]);
            EXPECT_EQ(samplers[t][k], samplers[0][k]);
        }
    }
    // This array holds the samplers only; the 64 blend words do not add to it.
    EXPECT_EQ(g_gs_context->state_array.count, uint32_t(kWords));
    EXPECT_EQ(plat::gpu::control().live_objects(), before + 2 * kWords);
}

// Input signatures: one per element table, counted; the last release removes it, so the next lookup of the
// table makes a new one with the same id. (The built-in shaders hold signatures of their own: every
// reference taken here is given back.)
TEST_F(StateCache, InputSignaturesAreSharedPerTableAndGoWithTheirLastReference) {
    uint32_t table[32] = {0x00000001u, 0x00010002u, 0x00020003u};
    uint32_t other[32] = {0x00000004u};
    cgs_input_signature* a = gs_find_input_signature(table);
    ASSERT_NE(a, nullptr);
    // Copied now, because the signature is gone after its last release and must not be read then.
    const uint32_t id = a->id;
    EXPECT_EQ(id, gs_input_signature_id(table));
    EXPECT_EQ(a->count, 3u);
    EXPECT_EQ(gs_find_input_signature(table), a);
    // Unlike the state lookups, each find of a table takes a reference that has to be released.
    EXPECT_EQ(a->reference_count, 2u);
    cgs_input_signature* b = gs_find_input_signature(other);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(gs_release_input_signature(a), 1u);
    EXPECT_EQ(gs_release_input_signature(a), 0u);
    cgs_input_signature* again = gs_find_input_signature(table);
    ASSERT_NE(again, nullptr);
    // The count is checked and not the address, since a new signature may land where the old one
    // was.
    EXPECT_EQ(again->reference_count, 1u) << "a new signature, not the released one";
    EXPECT_EQ(again->id, id);
    EXPECT_EQ(gs_release_input_signature(again), 0u);
    EXPECT_EQ(gs_release_input_signature(b), 0u);
}

TEST_F(StateCache, ThreadsAskingForOneNewTableShareOneSignature) {
    constexpr int kThreads = 8;
    constexpr int kTables = 16;
    std::vector<std::vector<cgs_input_signature*>> seen(kThreads, std::vector<cgs_input_signature*>(kTables));
    hammer(kThreads, kTables, [&](int t, int k) {
        // Every call builds its own table on its own stack, so the sharing has to come from the
        // contents and not from the address.
        uint32_t table[32] = {uint32_t(k + 1), 0x00010002u};
        seen[t][k] = gs_find_input_signature(table);
    });
    for (int k = 0; k < kTables; ++k) {
        ASSERT_NE(seen[0][k], nullptr);
        // One reference per thread; all eight are given back below.
        EXPECT_EQ(seen[0][k]->reference_count, uint32_t(kThreads)) << k;
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][k], seen[0][k]) << k;
        for (int t = 0; t < kThreads; ++t) gs_release_input_signature(seen[t][k]);
    }
}

}  // namespace
