/*
 * Checks how a packed string's handle and block are laid out, and who has to release the block.
 * The handle combines an address and a size; the block starts with the length, followed by the
 * text and its terminator. Filling a string does not release what it held, so the tests keep a
 * copy of the old handle and release each block once. One test swaps the allocation callback in
 * the global library context and must put it back. The wide string follows the same layout with
 * two-byte units.
 */
#include "engine/base/packed_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/library_context.h"

namespace {

// The length occupies the first four bytes of the block. The handle must have an address, since
// the block is read unchecked.
uint32_t block_length(uint64_t handle) {
    uint32_t n;
    std::memcpy(&n, vqd::packed_block(handle), 4);
    return n;
}

TEST(PackedString, BlockSizeFollowsTheTextLength) {
    struct Case {
        size_t length;
        uint64_t block;
    };
    // 300 characters and 5 extra bytes make 305, which rounds up to 320.
    const Case cases[] = {{0, 16}, {11, 16}, {12, 32}, {27, 32}, {28, 48}, {300, 320}};
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        // Both ways of filling must give the same layout, but each has its own release: create
        // goes with release, create_new with release_b.
        vqd::packed_string a, b;
        a.create(text.c_str());
        b.create_new(text.c_str());
        for (const vqd::packed_string* s : {&a, &b}) {
            EXPECT_EQ(vqd::packed_block_size(s->handle), c.block) << c.length;
            EXPECT_EQ(block_length(s->handle), c.length);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(vqd::packed_block(s->handle)) % 16, 0u);
            EXPECT_EQ(std::string(s->text()), text);
            EXPECT_EQ(s->text()[c.length], '\0');
        }
        a.release();
        b.release_b();
    }
}

TEST(PackedString, HandleCarriesAddressAndSize) {
    vqd::packed_string s;
    s.create("hello");
    void* block = vqd::packed_block(s.handle);
    // The low 44 bits hold the address divided by 16, the bits above hold the size in 16-byte
    // units. "hello" needs 10 bytes, so its size is 1.
    EXPECT_EQ(s.handle & vqd::kPackedAddressMask, reinterpret_cast<uintptr_t>(block) >> 4);
    EXPECT_EQ(s.handle >> 44, 1u);
    EXPECT_EQ(s.length(), 5u);
    s.release();
    EXPECT_EQ(s.handle, 0u);
}

TEST(PackedString, AssignAndCreateDoNotReleaseTheOldBlock) {
    vqd::packed_string s;
    s.create("first");
    // Copies the handle and not the text, so both strings name one block until the assignment
    // below.
    vqd::packed_string kept = s;
    s.assign("second");
    EXPECT_NE(s.handle, kept.handle);
    EXPECT_STREQ(kept.text(), "first");  // still readable: not released
    EXPECT_STREQ(s.text(), "second");
    kept.release();
    s.release();
}

TEST(PackedString, ReleasingTheNullHandleDoesNothing) {
    vqd::packed_string s;
    s.release();
    EXPECT_EQ(s.handle, 0u);
    s.release_b();
    EXPECT_EQ(s.handle, 0u);
    // Only the address bits decide: a size with no address is no string.
    s.handle = uint64_t{5} << 44;
    EXPECT_EQ(vqd::packed_block(s.handle), nullptr);
    ASSERT_NE(s.text(), nullptr);
    EXPECT_STREQ(s.text(), "");
    EXPECT_EQ(s.length(), 0u);
    // Nothing is freed, yet the leftover size bits are cleared too.
    s.release();
    EXPECT_EQ(s.handle, 0u);
}

void* refuse(size_t, size_t) { return nullptr; }

TEST(PackedString, AFailedAllocationLeavesTheNullHandle) {
    vqd::packed_string s;
    s.create("old");
    // Keeps the old block reachable, because the failing create below replaces the handle in s
    // with zero.
    const vqd::packed_string old = s;
    const vqd::mem_alloc_fn saved = vqd::g_library_context->cb_alloc;
    vqd::g_library_context->cb_alloc = refuse;
    s.create("new");
    // Restored before the checks, so a failing one cannot leave later allocations without a
    // working callback.
    vqd::g_library_context->cb_alloc = saved;
    EXPECT_EQ(s.handle, 0u);
    ASSERT_NE(s.text(), nullptr);
    EXPECT_STREQ(s.text(), "");
    // Release writes to the handle, so it needs a copy that is not const.
    vqd::packed_string o = old;
    o.release();
}

// Each unit takes two bytes and so does the terminator: 5 units need 4 + 10 + 2 = 16 bytes, while
// 6 need 18 and get 32. The length counts units, not bytes.
TEST(PackedWstring, HoldsUnitsAndATerminator) {
    struct Case {
        std::u16string text;
        uint64_t block;
    };
    const Case cases[] = {{u"", 16}, {u"abcde", 16}, {u"abcdef", 32}, {std::u16string(13, u'x'), 32}, {std::u16string(14, u'x'), 48}};
    for (const Case& c : cases) {
        vqd::packed_wstring w;
        w.create(c.text.c_str());
        EXPECT_EQ(vqd::packed_block_size(w.handle), c.block) << c.text.size();
        EXPECT_EQ(w.length(), c.text.size());
        EXPECT_EQ(std::u16string(w.text()), c.text);
        w.release();
        EXPECT_EQ(w.handle, 0u);
    }
    vqd::packed_wstring none;
    none.release();
    EXPECT_EQ(none.handle, 0u);
}

}  // namespace
