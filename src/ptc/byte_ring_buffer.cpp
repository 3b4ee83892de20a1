/*
 * Reads take bytes out of a circular buffer, wrapping the read position at the capacity and moving
 * their count from usedCount to freeCount, so the sum stays constant.
 */
#include "src/ptc/byte_ring_buffer.h"

#include <cstring>

#include "engine/base/heap.h"

void ByteRingBuffer::Clear() {
    Release();
    *this = ByteRingBuffer{};
}

void ByteRingBuffer::Release() {
    if (storage == nullptr) return;
    vqd::heap_free_any_thread(storage);
    *this = ByteRingBuffer{};
}

int32_t ByteRingBuffer::ReadByte() {
    if (usedCount <= 0 || storage == nullptr || capacity <= 0) return -1;
    const int32_t value = storage[readPosition];
    ++readPosition;
    if (readPosition >= capacity) readPosition = 0;
    ++freeCount;
    --usedCount;
    return value;
}

int32_t ByteRingBuffer::Read(void* destination, int32_t n) {
    // A negative count would run the copies backwards over memory that is not the buffer's.
    if (n < 0 || n > usedCount) return -1;
    if (n == 0) return 0;
    if (storage == nullptr || destination == nullptr) return -1;
    auto* out = static_cast<uint8_t*>(destination);
    const int32_t r = readPosition;
    const int32_t c = capacity;
    if (r + n < c) {
        std::memcpy(out, storage + r, size_t(n));
        readPosition = r + n;
    } else {
        // With capacity 8, position 6 and n 4, two bytes come from the end and two from the start,
        // leaving position 2; a read ending exactly at the capacity leaves 0.
        const int32_t head = c - r;
        std::memcpy(out, storage + r, size_t(head));
        std::memcpy(out + head, storage, size_t(n - head));
        readPosition = r + n - c;
    }
    freeCount += n;
    usedCount -= n;
    return 0;
}
