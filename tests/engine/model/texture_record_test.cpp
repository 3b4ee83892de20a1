/*
 * Checks three ground rules of texture records: what the constructor leaves in a raw block, that
 * textures without a name of their own stay apart, and that the shared hold on the texture lock is
 * given back even when an exception cuts the work short. Construction alone enters nothing in the
 * slot table or the registry, while creating a texture yields an id that has to be released.
 */
#include "engine/model/texture_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "engine/system/lock_word.h"
#include "tests/engine/gs/gs_fixture.h"

namespace {
namespace texture_record_test_detail {

using namespace vqd;

class TextureRecord : public gs_test::Graphics {};

TEST_F(TextureRecord, ConstructionGivesTheEmptyState) {
    void* block = g_gs_context->current_allocator->allocate(sizeof(cgs_texture), 16);
    ASSERT_NE(block, nullptr);
    // Without this fill, memory that happened to be zero would hide a field the constructor does
    // not set.
    std::memset(block, 0xCD, sizeof(cgs_texture));
    cgs_texture* t = cgs_texture_construct(block);
    EXPECT_EQ(static_cast<void*>(t), block);
    EXPECT_EQ(t->reference_count, 1);
    EXPECT_EQ(t->lock, 0u);
    EXPECT_EQ(t->id, 0u);
    EXPECT_EQ(t->usage, 0u);
    EXPECT_EQ(t->format, 0u);
    EXPECT_EQ(t->flags, 0u);
    EXPECT_EQ(t->size_a, 0u);
    EXPECT_EQ(t->size_b, 0u);
    EXPECT_EQ(t->cpu_object, nullptr);
    EXPECT_EQ(t->gpu, nullptr);
    EXPECT_EQ(t->link.left_word, 0u);
    EXPECT_EQ(t->link.right_word, 0u);
    EXPECT_TRUE(t->name == cgs_texture_unique_key());
    EXPECT_EQ(t->source, nullptr);
    EXPECT_EQ(t->word, -1);
    EXPECT_EQ(t->tag, 0u);
    // An object no initialiser filled goes with one release and touches no slot or registry.
    const gs_slot_table& table = g_gs_context->tables[kGsTableTexture];
    // Copies taken before the release, since a record with id 0 must leave every slot and root as
    // it was.
    std::vector<uint64_t> slots(table.entries, table.entries + table.capacity);
    uint64_t roots[16];
    std::memcpy(roots, g_gs_context->texture_roots, sizeof roots);
    EXPECT_EQ(cgs_texture_release_object(t), 0);
    EXPECT_EQ(std::vector<uint64_t>(table.entries, table.entries + table.capacity), slots);
    EXPECT_EQ(std::memcmp(roots, g_gs_context->texture_roots, sizeof roots), 0);
}

TEST_F(TextureRecord, UnnamedTexturesNeverShare) {
    const uint32_t texel = 0xFF00FF00u;
    const uint32_t a = cgs_texture_create(2, 1, 1, 1, 1, 0x8110CD9C, 2049, cgs_texture_unique_key(), 0, &texel, nullptr);
    const uint32_t b = cgs_texture_create(2, 1, 1, 1, 1, 0x8110CD9C, 2049, cgs_texture_unique_key(), 0, &texel, nullptr);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Two live textures carry this key, yet a lookup with it finds neither.
    EXPECT_EQ(cgs_texture_find(cgs_texture_unique_key(), 0), 0u);
    cgs_texture_release(a);
    cgs_texture_release(b);
}

TEST_F(TextureRecord, AGuardLeftByAnExceptionDropsItsSharedHold) {
    uint32_t* word = g_gs_context->lock(kGsLockTexture);
    const uint32_t before = *word;
    try {
        // Leaving the block by the throw runs the guard's destructor, which has to restore the
        // word before the handler is entered.
        spin_lock_read_guard g(word);
        EXPECT_NE(*word, before);
        throw std::runtime_error("query failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(*word, before);
    // The release step on its own, as a holder variable uses it.
    spin_lock_shared(word);
    uint32_t* holder = word;
    spin_lock_holder_release_read(&holder);
    EXPECT_EQ(*word, before);
}

}  // namespace texture_record_test_detail
}  // namespace
