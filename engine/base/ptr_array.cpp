/*
 * Grows, shifts and frees a block of pointers. The allocator is looked up in g_library_context at
 * each call, so the one current at a free must accept blocks from earlier growth.
 */
#include "engine/base/ptr_array.h"

#include <cstring>

#include "engine/base/library_context.h"

namespace vqd {

bool ptr_array::set(uint32_t index, void* value) {
    if (index >= capacity) {
        uint64_t grown = capacity;
        // Grow by half (rounded up to a multiple of 8) until the index fits.
        do {
            // Capacities run 0, 8, 16, 24, 40; the 64-bit sum cannot wrap before the range check.
            grown = ((grown + (grown + 1) / 2) + 7) & ~uint64_t(7);
            if (grown == 0) grown = 8;
        } while (grown <= index);
        if (grown > 0xFFFFFFFFull) return false;
        isl_allocator* allocator = g_library_context->current_allocator;
        auto* fresh = static_cast<void**>(allocator->allocate(grown * sizeof(void*), 8));
        if (fresh == nullptr) return false;
        // set(5, p) on an empty array leaves items 0 to 4 null and count 6.
        std::memset(fresh, 0, grown * sizeof(void*));
        if (items != nullptr) {
            std::memcpy(fresh, items, count * sizeof(void*));
            allocator->free(items);
        }
        items = fresh;
        capacity = static_cast<uint32_t>(grown);
    }
    items[index] = value;
    if (index >= count) count = index + 1;
    return true;
}

void ptr_array::erase(uint32_t index) {
    if (index >= count) return;
    // With count 5 and index 2, two pointers move.
    std::memmove(items + index, items + index + 1, (count - index - 1) * sizeof(void*));
    --count;
}

void ptr_array::release() {
    if (items != nullptr) g_library_context->current_allocator->free(items);
    items = nullptr;
    capacity = 0;
    count = 0;
}

}  // namespace vqd
