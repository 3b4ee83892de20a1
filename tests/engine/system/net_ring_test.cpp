/*
 * Checks that the byte ring keeps its counters right across the wrap, moves a block whole or not
 * at all, and starts empty after a new allocation.
 */
#include "engine/system/net_ring.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NetRing, WrapsAroundTheEndOfTheBuffer) {
    vqd::net_ring ring;
    ASSERT_EQ(ring.allocate(8), 0);
    EXPECT_EQ(ring.write("abcdef", 6), 0);
    char out[8] = {};
    EXPECT_EQ(ring.read(out, 4), 0);
    EXPECT_EQ(std::string(out, 4), "abcd");
    // Two bytes are unread and six are free, so this fills the ring exactly: two bytes go to the
    // end, four to the start.
    EXPECT_EQ(ring.write("ghijkl", 6), 0);  // crosses the end
    EXPECT_EQ(ring.used_bytes, 8);
    EXPECT_EQ(ring.free_bytes, 0);
    EXPECT_EQ(ring.peek(0), 'e');
    EXPECT_EQ(ring.peek(7), 'l');
    EXPECT_EQ(ring.peek(8), -1);
    EXPECT_EQ(ring.push('x'), -1);
    EXPECT_EQ(ring.skip(1), 0);
    EXPECT_EQ(ring.pop(), 'f');
    EXPECT_EQ(ring.read(out, 6), 0);
    EXPECT_EQ(std::string(out, 6), "ghijkl");
    EXPECT_EQ(ring.pop(), -1);
    EXPECT_EQ(ring.read_index, ring.write_index);
}

TEST(NetRing, MovesAllBytesOrNone) {
    vqd::net_ring ring;
    ASSERT_EQ(ring.allocate(4), 0);
    EXPECT_EQ(ring.write("abcde", 5), -1);
    EXPECT_EQ(ring.used_bytes, 0);
    EXPECT_EQ(ring.write("ab", 2), 0);
    char out[4] = {'-', '-', '-', '-'};
    EXPECT_EQ(ring.read(out, 3), -1);
    // The refused read has not touched the output.
    EXPECT_EQ(out[0], '-');
    EXPECT_EQ(ring.skip(3), -1);
    EXPECT_EQ(ring.used_bytes, 2);
    EXPECT_EQ(ring.push(0xFF), 0);
    EXPECT_EQ(ring.skip(2), 0);
    // As a signed char 0xFF would be -1, the value that means an empty ring.
    EXPECT_EQ(ring.pop(), 0xFF);  // bytes come back unsigned
}

TEST(NetRing, ReleaseAndReallocateStartEmpty) {
    vqd::net_ring ring;
    EXPECT_EQ(ring.pop(), -1);  // no buffer yet
    EXPECT_EQ(ring.push(1), -1);
    ASSERT_EQ(ring.allocate(16), 0);
    // These three bytes are dropped by the next allocate.
    ring.write("abc", 3);
    ASSERT_EQ(ring.allocate(32), 0);
    EXPECT_EQ(ring.used_bytes, 0);
    EXPECT_EQ(ring.free_bytes, 32);
    ring.release();
    EXPECT_EQ(ring.buffer, nullptr);
    EXPECT_EQ(ring.capacity, 0);
    ring.release();
}

}  // namespace
