// A byte queue over a fixed ring buffer, used by the network socket for its control records and its
// per-peer channel messages. Every operation moves all the bytes asked for or none.
#pragma once

#include <cstdint>

namespace vqd {

struct net_ring {
    uint8_t* buffer;
    int32_t read_index;
    int32_t write_index;
    int32_t free_bytes;
    int32_t used_bytes;
    int32_t capacity;

    net_ring();
    ~net_ring() { release(); }
    net_ring(const net_ring&) = delete;
    net_ring& operator=(const net_ring&) = delete;

    // Takes a buffer of capacity bytes (an old one is freed first); 0, or 1 when it cannot be had.
    int32_t allocate(int32_t capacity);
    void release();
    // 0, or -1 when there is not room for every byte.
    int32_t push(uint8_t byte);
    int32_t write(const void* bytes, int32_t count);
    // The next byte (0-255), or -1 when empty.
    int32_t pop();
    // 0, or -1 when fewer than count bytes are queued (nothing is taken then).
    int32_t read(void* destination, int32_t count);
    // The byte at offset behind the oldest one, or -1 when the offset is not below the used count.
    int32_t peek(int32_t offset) const;
    // 0, or -1 when fewer than count bytes are queued.
    int32_t skip(int32_t count);
};

}  // namespace vqd
