/*
 * Keeps bytes in a circular buffer in arrival order, copying in two pieces when a span crosses the
 * end. The free and used counts, which add up to the capacity, tell a full ring from an empty one,
 * since the two indexes are equal in both cases.
 */
#include "engine/system/net_ring.h"

#include <cstring>

#include "engine/base/heap.h"

namespace vqd {

net_ring::net_ring() : buffer(nullptr), read_index(0), write_index(0), free_bytes(0), used_bytes(0), capacity(0) {}

int32_t net_ring::allocate(int32_t size) {
    release();
    if (size <= 0) return 1;
    buffer = static_cast<uint8_t*>(heap_alloc_any_thread(static_cast<size_t>(size)));
    if (!buffer) return 1;
    // Set only once the buffer exists, so a failed allocation leaves an empty ring of capacity 0
    // that refuses every byte.
    capacity = size;
    free_bytes = size;
    return 0;
}

void net_ring::release() {
    if (!buffer) return;
    heap_free_any_thread(buffer);
    buffer = nullptr;
    read_index = write_index = free_bytes = used_bytes = capacity = 0;
}

int32_t net_ring::push(uint8_t byte) { return write(&byte, 1); }

int32_t net_ring::write(const void* bytes, int32_t count) {
    if (count < 0 || count > free_bytes) return -1;
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    // With capacity 8, write index 6 and 5 bytes, 2 go to the end, 3 to the start, and the index
    // becomes 3.
    const int32_t first = count < capacity - write_index ? count : capacity - write_index;
    if (first > 0) std::memcpy(buffer + write_index, from, static_cast<size_t>(first));
    if (count > first) std::memcpy(buffer, from + first, static_cast<size_t>(count - first));
    // The divisor 1 lets a write of 0 bytes succeed on a ring without a buffer.
    write_index = (write_index + count) % (capacity > 0 ? capacity : 1);
    free_bytes -= count;
    used_bytes += count;
    return 0;
}

int32_t net_ring::pop() {
    uint8_t byte;
    return read(&byte, 1) == 0 ? byte : -1;
}

int32_t net_ring::read(void* destination, int32_t count) {
    if (count < 0 || count > used_bytes) return -1;
    uint8_t* to = static_cast<uint8_t*>(destination);
    const int32_t first = count < capacity - read_index ? count : capacity - read_index;
    if (first > 0) std::memcpy(to, buffer + read_index, static_cast<size_t>(first));
    if (count > first) std::memcpy(to + first, buffer, static_cast<size_t>(count - first));
    return skip(count);
}

int32_t net_ring::peek(int32_t offset) const {
    if (offset < 0 || offset >= used_bytes) return -1;
    return buffer[(read_index + offset) % capacity];
}

int32_t net_ring::skip(int32_t count) {
    if (count < 0 || count > used_bytes) return -1;
    read_index = (read_index + count) % (capacity > 0 ? capacity : 1);
    free_bytes += count;
    used_bytes -= count;
    return 0;
}

}  // namespace vqd
