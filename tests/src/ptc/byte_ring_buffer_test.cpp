// The received-bytes queue: reads in arrival order across the wrap, refusals that change nothing, release.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "src/ptc/byte_ring_buffer.h"

namespace {

// A buffer of `capacity` holding `bytes` from position `read` on, as the socket leaves it.
ByteRingBuffer MakeRing(int32_t capacity, int32_t read, const std::vector<uint8_t>& bytes) {
    ByteRingBuffer ring;
    ring.storage = static_cast<uint8_t*>(vqd::heap_alloc_any_thread(size_t(capacity)));
    std::memset(ring.storage, 0xEE, size_t(capacity));
    ring.capacity = capacity;
    ring.readPosition = read;
    for (size_t i = 0; i < bytes.size(); ++i) ring.storage[(size_t(read) + i) % size_t(capacity)] = bytes[i];
    ring.usedCount = int32_t(bytes.size());
    ring.freeCount = capacity - ring.usedCount;
    ring.writePosition = int32_t((size_t(read) + bytes.size()) % size_t(capacity));
    return ring;
}

TEST(ByteRingBuffer, ReadsTakeBytesInArrivalOrderAcrossTheWrap) {
    struct Case {
        int32_t read, n, expectRead;
    };
    // Within the block, ending exactly at the capacity (back to 0), and wrapping past it.
    const Case cases[] = {{1, 3, 4}, {5, 3, 0}, {6, 4, 2}};
    for (const Case& c : cases) {
        ByteRingBuffer ring = MakeRing(8, c.read, {10, 11, 12, 13, 14});
        uint8_t out[8] = {};
        ASSERT_EQ(ring.Read(out, c.n), 0) << c.read;
        for (int32_t i = 0; i < c.n; ++i) EXPECT_EQ(out[i], 10 + i) << c.read;
        EXPECT_EQ(ring.readPosition, c.expectRead) << c.read;
        EXPECT_EQ(ring.usedCount, 5 - c.n);
        EXPECT_EQ(ring.freeCount + ring.usedCount, 8);
        ring.Release();
    }
}

TEST(ByteRingBuffer, RefusedReadsChangeNothingAndLaterReadsStillWork) {
    ByteRingBuffer ring = MakeRing(8, 6, {1, 2, 3});
    uint8_t out[16] = {};
    for (int32_t n : {4, -1, -100}) {
        EXPECT_EQ(ring.Read(out, n), -1) << n;
        EXPECT_EQ(ring.readPosition, 6);
        EXPECT_EQ(ring.usedCount, 3);
        EXPECT_EQ(ring.freeCount, 5);
    }
    EXPECT_EQ(ring.ReadByte(), 1);
    EXPECT_EQ(ring.ReadByte(), 2);
    EXPECT_EQ(ring.readPosition, 0);
    EXPECT_EQ(ring.Read(out, 1), 0);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(ring.ReadByte(), -1);
    EXPECT_EQ(ring.usedCount, 0);
    EXPECT_EQ(ring.freeCount, 8) << "every byte read, single or in a block, is room again";
    ring.Release();
}

TEST(ByteRingBuffer, ByteValueAboveSevenBitsIsNotTakenForEmpty) {
    ByteRingBuffer ring = MakeRing(4, 0, {0xFF, 0x00});
    EXPECT_EQ(ring.ReadByte(), 255);
    EXPECT_EQ(ring.ReadByte(), 0);
    EXPECT_EQ(ring.ReadByte(), -1);
    ring.Release();
}

TEST(ByteRingBuffer, ClearAndReleaseFreeTheStorageOnceAndZeroEverything) {
    ByteRingBuffer ring = MakeRing(8, 2, {5});
    ring.Clear();  // frees the block (ASan reports a leak otherwise)
    EXPECT_EQ(ring.storage, nullptr);
    EXPECT_EQ(ring.capacity, 0);
    EXPECT_EQ(ring.usedCount, 0);
    EXPECT_EQ(ring.readPosition, 0);
    ring.Release();  // nothing left: no second free
    ring.Clear();
    EXPECT_EQ(ring.ReadByte(), -1);
    uint8_t out[1];
    EXPECT_EQ(ring.Read(out, 1), -1);
    EXPECT_EQ(ring.Read(out, 0), 0);
}

}  // namespace
