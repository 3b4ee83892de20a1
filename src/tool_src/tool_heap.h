// The developer tools' blocks: zero-filled, from the game heap under a memory category pushed for the one
// allocation, tagged with the tool's source name and line for the heap's reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/base/heap.h"

// Null when the heap has no room; free with vqd::heap_free.
inline void* TakeToolBlock(int32_t category, size_t bytes, const char* tag, int line) {
    const bool pushed = vqd::heap_push_category(category, 0) != vqd::kHeapFail;
    void* block = vqd::heap_alloc_tagged(bytes, tag, line);
    if (pushed) vqd::heap_pop_category();
    if (block != nullptr) std::memset(block, 0, bytes);
    return block;
}
