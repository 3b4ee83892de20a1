#include "engine/base/library_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/base/virtual_block.h"

namespace {

TEST(LibraryContext, StartsWithItsConstructionValues) {
    const vqd::library_context& c = vqd::library_context_static();
    EXPECT_EQ(vqd::g_library_context, &c);
    EXPECT_EQ(std::memcmp(&c.tag, "LBsl", 4), 0);
    EXPECT_EQ(c.version, 0x40601u);
    EXPECT_EQ(c.size, sizeof(vqd::library_context));
    EXPECT_EQ(c.processor_count, 1u);
    EXPECT_EQ(c.debug_flag, 1u);
    EXPECT_EQ(c.input_combined_flag, 1u);
    EXPECT_EQ(c.input_setting, 9u);
    EXPECT_EQ(c.input_flag, 1u);
    EXPECT_EQ(c.input_device_table, nullptr);
    EXPECT_EQ(c.base_allocator, &c.default_allocator);
    EXPECT_EQ(c.current_allocator, &c.default_allocator);
    EXPECT_EQ(c.pool, nullptr);
    EXPECT_EQ(c.pool_allocator.pool_block_size, 0u);
    EXPECT_EQ(alignof(vqd::cache_line_lock), 64u);
    EXPECT_EQ(sizeof(vqd::cache_line_lock), 64u);
}

TEST(LibraryContext, AttachRefusesABadDescriptorSize) {
    auto other = std::make_unique<vqd::library_context>();
    vqd::library_context_descriptor d{15, reinterpret_cast<uint64_t>(other.get())};
    EXPECT_EQ(vqd::library_context::attach(&d), vqd::kLibraryContextFail);
    EXPECT_EQ(vqd::g_library_context, &vqd::library_context_static());
}

TEST(LibraryContext, AttachRefusesAContextOfAnotherSize) {
    auto other = std::make_unique<vqd::library_context>();
    other->size = 12;
    vqd::library_context_descriptor d{16, reinterpret_cast<uint64_t>(other.get())};
    EXPECT_EQ(vqd::library_context::attach(&d), vqd::kLibraryContextFail);
    EXPECT_EQ(vqd::g_library_context, &vqd::library_context_static());
}

TEST(LibraryContext, AttachThenUseOwnSwitchesThePointer) {
    auto other = std::make_unique<vqd::library_context>();
    vqd::library_context_descriptor d{16, reinterpret_cast<uint64_t>(other.get())};
    ASSERT_EQ(vqd::library_context::attach(&d), 0u);
    EXPECT_EQ(vqd::g_library_context, other.get());
    EXPECT_EQ(vqd::library_context::get_descriptor(), &other->descriptor);
    EXPECT_EQ(vqd::library_context::use_own(), 0u);
    EXPECT_EQ(vqd::g_library_context, &vqd::library_context_static());
}

TEST(LibraryContext, ScratchBlockIsCommittedAndReleased) {
    vqd::library_context& c = vqd::library_context_static();
    ASSERT_EQ(vqd::scratch_block_create(0x80000), 0u);
    ASSERT_NE(c.scratch_block, nullptr);
    EXPECT_EQ(c.scratch_size, 0x80000u);
    EXPECT_EQ(vqd::virtual_block_size(c.scratch_block), 0x80000u);
    static_cast<char*>(c.scratch_block)[0x7FFFF] = 1;
    vqd::scratch_block_release();
    EXPECT_EQ(c.scratch_block, nullptr);
    EXPECT_EQ(c.scratch_size, 0u);
    vqd::scratch_block_release();  // nothing to release
    EXPECT_EQ(vqd::scratch_block_create(0), vqd::kLibraryContextFail);
}

}  // namespace
