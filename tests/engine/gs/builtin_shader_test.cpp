/*
 * Checks that the built-in shader set registers under fixed handles and names, can be released and
 * registered again, and can leave its default effect out. Graphics start-up has already registered
 * one set, so a test that needs other settings releases that set or restarts graphics first.
 * Handles are read straight from the context's pointer arrays, and occupied table entries are
 * counted to show that a release leaves nothing behind. The last test needs no graphics and covers
 * only the unpacking of packed images.
 */
#include "engine/gs/builtin_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/effect_file.h"
#include "engine/gs/shader_stage.h"
#include "engine/system/kvlz.h"
#include "gs_fixture.h"

namespace {

using namespace vqd;
using BuiltinShaders = gs_test::Graphics;

uint64_t slot_handle(uint32_t i) { return uint64_t(reinterpret_cast<uintptr_t>(g_gs_context->builtin_programs[i])); }

uint32_t live(uint32_t table) {
    const gs_slot_table& t = g_gs_context->tables[table];
    uint32_t n = 0;
    for (uint32_t i = 0; i < t.capacity; ++i) n += t.entries[i] != 0;
    return n;
}

// Graphics start-up has registered them already.
TEST_F(BuiltinShaders, StagesTakeFixedHandlesAndEffectsTheirSlots) {
    // Handles start at 1, so the loop includes the count itself: the built-in stages must hold the
    // lowest slots of their tables.
    for (uint32_t slot = 1; slot <= kBuiltinVertexStages; ++slot)
        EXPECT_NE(gs_shader_stage_get(kGsStageVertex, slot), nullptr) << slot;
    for (uint32_t slot = 1; slot <= kBuiltinPixelStages; ++slot)
        EXPECT_NE(gs_shader_stage_get(kGsStagePixel, slot), nullptr) << slot;
    for (uint32_t i = 0; i < kBuiltinEffects; ++i) {
        const uint64_t h = slot_handle(i);
        ASSERT_NE(h, 0u) << i;
        EXPECT_EQ(gs_find_effect(gs_make_name_key(kBuiltinEffectNames[i])), h) << kBuiltinEffectNames[i];
        // Gives back the reference the lookup took. Otherwise the effect would survive
        // gs_release_builtin_shaders and the zero counts below would fail.
        gs_release_effect(h);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(g_gs_context->simple_effects[i]));
        // The low 16 bits of the handle are the vertex stage and differ per effect, while the next
        // 16 bits are 20 in all three.
        EXPECT_EQ(h & 0xFFFF, kBuiltinSimpleVertexHandles[i]);
        EXPECT_EQ((h >> 16) & 0xFFFF, 20u);
        EXPECT_EQ(gs_find_effect(g_gs_context->simple_effect_names[i]), h);
        gs_release_effect(h);
    }
    gs_release_builtin_shaders();
    for (void* p : g_gs_context->builtin_programs) EXPECT_EQ(p, nullptr);
    for (void* p : g_gs_context->simple_effects) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(live(kGsTableVertexShader), 0u);
    EXPECT_EQ(live(kGsTablePixelShader), 0u);
    EXPECT_EQ(live(kGsTableEffect), 0u);
    // Registered again after the release, they are left for shutdown to take back. The sphere and capsule
    // effects bring vertex stages of their own (they read the shape buffers and one record per instance).
    ASSERT_EQ(gs_register_builtin_shaders(false), 0);
    EXPECT_EQ(live(kGsTableVertexShader), kBuiltinVertexStages + 2);
    EXPECT_EQ(live(kGsTablePixelShader), kBuiltinPixelStages);
    // The three simple effects sit in the same table as the named ones, hence the 3 on top.
    EXPECT_EQ(live(kGsTableEffect), kBuiltinEffects + 3);
}

TEST_F(BuiltinShaders, SkipFlagLeavesTheDefaultSlotEmpty) {
    gs_release_builtin_shaders();  // the set start-up made
    ASSERT_EQ(gs_register_builtin_shaders(true), 0);
    EXPECT_EQ(g_gs_context->builtin_programs[0], nullptr);
    // Leaving slot 0 empty does not shift the others: the font effect stays at index 1.
    const uint64_t font = slot_handle(1);
    ASSERT_NE(font, 0u);
    EXPECT_EQ(gs_find_effect(gs_make_name_key("fx_sys_font")), font);
    gs_release_effect(font);
    EXPECT_EQ(gs_find_effect(gs_make_name_key("default")), 0u);
    gs_release_builtin_shaders();
    EXPECT_EQ(live(kGsTableEffect), 0u);
}

TEST_F(BuiltinShaders, StartUpOptionLeavesTheDefaultSlotEmpty) {
    // The option takes effect in gs_init, so the context the fixture started has to be shut down
    // first.
    gs_shutdown();
    config_.builtin_shader_option = 1;
    ASSERT_GE(gs_init(&config_), 0);
    EXPECT_EQ(g_gs_context->builtin_programs[0], nullptr);
    EXPECT_EQ(gs_find_effect(gs_make_name_key("default")), 0u);
    for (uint32_t i = 1; i < kBuiltinEffects; ++i) EXPECT_NE(slot_handle(i), 0u) << i;
    EXPECT_EQ(live(kGsTableEffect), kBuiltinEffects - 1 + 3);
}

TEST(BuiltinImage, PackedImagesUnpackAndPlainOnesPassThrough) {
    std::vector<uint8_t> plain(2000);
    // Repeats every 7 bytes, so the packer has something to shorten.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i % 7);
    std::vector<uint8_t> packed(4096);
    const int32_t n = kvlz_compress_into(packed.data(), uint32_t(packed.size()), plain.data(), uint32_t(plain.size()), 2);
    ASSERT_GT(n, 0);
    std::vector<uint8_t> scratch(kBuiltinUnpackBytes);
    size_t size = 0;
    const uint8_t* out = gs_builtin_image_unpack({packed.data(), size_t(n)}, scratch.data(), &size);
    ASSERT_EQ(out, scratch.data());
    ASSERT_EQ(size, plain.size());
    EXPECT_EQ(std::memcmp(out, plain.data(), size), 0);

    // A plain image comes back as the caller's own pointer with scratch unused, so the source must
    // outlive the result.
    EXPECT_EQ(gs_builtin_image_unpack({plain.data(), plain.size()}, scratch.data(), &size), plain.data());
    EXPECT_EQ(size, plain.size());

    packed[8] = 0xFF, packed[9] = 0xFF, packed[10] = 0xFF;  // unpacked size beyond the 32 KB buffer
    EXPECT_EQ(gs_builtin_image_unpack({packed.data(), size_t(n)}, scratch.data(), &size), nullptr);
}

}  // namespace
