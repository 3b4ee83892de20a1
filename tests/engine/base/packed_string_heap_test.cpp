/*
 * Exercises packed strings filled by assign_b and reassign_b, whose blocks go back through
 * release_b. A fill stores a block's address and size in the handle, and the tests read both back
 * along with the text and its length. Assigning overwrites the handle without looking at the old
 * one, whereas reassigning keeps the block while the new text fits. A handle without a block must
 * still read as an empty text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/packed_string.h"

namespace {

// A block holds a 4-byte length, the text and a terminator, so 5 bytes are added before rounding:
// 11 characters need exactly 16 bytes, 12 need 17 and get 32.
TEST(PackedStringHeap, BlockSizeRoundsTheTextUpInSixteenByteSteps) {
    const struct {
        size_t length;
        uint64_t block;
    } cases[] = {{0, 16}, {11, 16}, {12, 32}, {27, 32}, {28, 48}, {43, 48}, {44, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'a');
        vqd::packed_string s;
        s.handle = ~uint64_t{0};  // every bit of the old handle is rewritten
        s.assign_b(text.c_str());
        ASSERT_FALSE(s.empty_handle());
        EXPECT_EQ(vqd::packed_block_size(s.handle), c.block);
        EXPECT_EQ(s.length(), c.length);
        EXPECT_EQ(std::string(s.text()), text);
        // The handle stores the address without its low four bits, so a block that is not 16-byte
        // aligned could not be found again.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(vqd::packed_block(s.handle)) % 16, 0u);
        s.release_b();
    }
}

TEST(PackedStringHeap, HighBytesAreCopiedAndCountedAsBytes) {
    const char text[] = "\x82\xa0\xff\x80z";
    vqd::packed_string s;
    s.assign_b(text);
    EXPECT_EQ(s.length(), 5u);
    // Six bytes, so the terminator is compared as well. The bytes at 0x80 and above must neither
    // end the copy nor be counted in pairs.
    EXPECT_EQ(std::memcmp(s.text(), text, 6), 0);
    s.release_b();
}

TEST(PackedStringHeap, ReleaseEmptiesTheHandleAndASecondReleaseFreesNothing) {
    vqd::packed_string s;
    s.assign_b("");
    // An empty text still gets a block, so a filled handle differs from one that was never filled.
    EXPECT_FALSE(s.empty_handle());
    s.release_b();
    EXPECT_EQ(s.handle, 0u);
    EXPECT_EQ(s.length(), 0u);
    s.release_b();
    EXPECT_EQ(s.handle, 0u);
    s.assign_b("again");
    EXPECT_STREQ(s.text(), "again");
    s.release_b();
}

TEST(PackedStringHeap, ReassignReusesTheBlockWhileTheTextFits) {
    vqd::packed_string s;
    s.assign_b("abc");  // 16-byte block: room for 11 bytes
    void* const block = vqd::packed_block(s.handle);
    // 11 characters plus the 5 extra bytes fill the 16-byte block exactly, the longest text that
    // can stay in place.
    s.reassign_b("elevenbytes");
    EXPECT_EQ(vqd::packed_block(s.handle), block);
    EXPECT_STREQ(s.text(), "elevenbytes");
    EXPECT_EQ(s.length(), 11u);
    s.reassign_b("xy");  // shorter: terminated in the same block
    EXPECT_EQ(vqd::packed_block(s.handle), block);
    EXPECT_STREQ(s.text(), "xy");
    EXPECT_EQ(s.length(), 2u);
    // One character more needs 17 bytes, so the string moves to a 32-byte block.
    s.reassign_b("twelve bytes");
    EXPECT_EQ(vqd::packed_block_size(s.handle), 32u);
    EXPECT_STREQ(s.text(), "twelve bytes");
    s.release_b();
    // With no block to reuse, reassigning has to allocate one, just as a first assignment does.
    s.reassign_b("from empty");
    EXPECT_STREQ(s.text(), "from empty");
    s.release_b();
}

TEST(PackedStringHeap, AnEmptyOrReleasedHandleReadsAsTheEmptyText) {
    const std::string over(vqd::kPackedMaxTextBytes + 1, 'x');
    const struct {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing; the oversized
        // text is passed in as an argument. Each lambda that allocates also releases with the
        // matching call: assign_b with release_b, create with release.
        void (*fill)(vqd::packed_string&, const std::string&);
    } cases[] = {
        {"never filled", [](vqd::packed_string&, const std::string&) {}},
        {"released from the program heap", [](vqd::packed_string& s, const std::string&) { s.assign_b("text"); s.release_b(); }},
        {"released to the engine allocator", [](vqd::packed_string& s, const std::string&) { s.create("text"); s.release(); }},
        {"refused as too long", [](vqd::packed_string& s, const std::string& text) { s.assign_b(text.c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vqd::packed_string s;
        c.fill(s, over);
        // The handle must be empty here, which is also why the loop has nothing to release.
        ASSERT_TRUE(s.empty_handle());
        ASSERT_NE(s.text(), nullptr);
        EXPECT_STREQ(s.text(), "");
        EXPECT_EQ(s.length(), 0u);
    }
}

TEST(PackedStringHeap, ATextBeyondTheSizeFieldIsRefused) {
    const std::string longest(vqd::kPackedMaxTextBytes, 'x');
    vqd::packed_string s;
    s.assign_b(longest.c_str());
    ASSERT_FALSE(s.empty_handle());
    // The size field sits above bit 44 and counts 16-byte units in 20 bits: 0xFFFFF * 16 is
    // 16777200, the largest block a handle can describe.
    EXPECT_EQ(vqd::packed_block_size(s.handle), 16777200u);
    EXPECT_EQ(s.length(), vqd::kPackedMaxTextBytes);
    s.release_b();
    const std::string over(vqd::kPackedMaxTextBytes + 1, 'x');
    // An arbitrary non-zero value, so the zero below must have been written by the refusal. It is
    // never followed as an address, because assign_b does not release the old handle.
    s.handle = 12345;
    s.assign_b(over.c_str());
    EXPECT_EQ(s.handle, 0u);
}

}  // namespace
