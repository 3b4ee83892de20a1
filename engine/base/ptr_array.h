// Growable array of pointers whose items come from the library context's allocator.
#pragma once

#include <cstdint>

namespace vqd {

struct ptr_array {
    void** items = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;

    // Stores value at index, growing the array when the index is at or beyond the capacity; the count
    // grows to cover the index. False when the room cannot be had.
    bool set(uint32_t index, void* value);
    // Moves the later items down by one and lowers the count; an index past the count does nothing.
    void erase(uint32_t index);
    // Frees the items and clears capacity and count.
    void release();
};

}  // namespace vqd
