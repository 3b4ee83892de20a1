/*
 * Thin wrappers over the vqd heap calls; the zero-filled form and the releases test for null here,
 * so callers can pass on the result of a failed allocation without a check.
 */
#include "src/alloc/alloc.h"

#include <cstring>

#include "engine/base/heap.h"

void* AllocTagged(size_t size, const char* file, int line) { return vqd::heap_alloc_tagged(size, file, line); }

void* AllocTaggedZeroed(size_t size, const char* file, int line) {
    void* block = vqd::heap_alloc_tagged(size, file, line);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

void* AllocTaggedAligned(size_t size, size_t alignment, const char* file, int line) {
    return alignment != 0 ? vqd::heap_alloc_aligned_tagged(size, alignment, file, line)
                          : vqd::heap_alloc_tagged(size, file, line);
}

void FreeGameBlock(void* block) {
    if (block != nullptr) vqd::heap_free(block);
}

void FreeGameBlockAnyThread(void* block) {
    if (block != nullptr) vqd::heap_free_any_thread(block);
}

// The offset counts bytes from its own address: a value of 0x40 stored at 0x1000 names the block
// at 0x1040.
void FreeOffsetAndClear(int32_t* offset) {
    if (offset == nullptr || *offset == 0) return;
    vqd::heap_free(reinterpret_cast<char*>(offset) + *offset);
    *offset = 0;
}
