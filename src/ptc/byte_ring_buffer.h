// A byte queue of fixed capacity over one heap block: the owner (the network socket) allocates the storage
// and appends received bytes at the write position; the bytes are taken out in arrival order.
#pragma once

#include <cstdint>

struct ByteRingBuffer {
    uint8_t* storage = nullptr;
    int32_t readPosition = 0;
    int32_t writePosition = 0;
    int32_t freeCount = 0;
    int32_t usedCount = 0;
    int32_t capacity = 0;

    // Frees any storage and sets every field to 0; clearing a buffer that still holds storage would
    // otherwise lose the block.
    void Clear();
    // Frees the storage and zeroes every field when storage exists; nothing otherwise.
    void Release();
    // The oldest byte as 0-255, or -1 when nothing is held.
    int32_t ReadByte();
    // 0 after taking the n oldest bytes into destination; -1 with nothing taken when n is negative or more
    // than are held.
    int32_t Read(void* destination, int32_t n);
};
