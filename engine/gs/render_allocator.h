// The render allocator: the engine allocator interface over a render memory heap. The render start-up
// hands it to the graphics context, so every graphics object the context allocates lives in that heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/allocator.h"

namespace vqd {

struct cgs_heap;

class cgs_allocator : public isl_allocator {
public:
    explicit cgs_allocator(cgs_heap* heap) : heap_(heap) {}
    // Destroys the heap it wraps.
    ~cgs_allocator() override;
    cgs_allocator(const cgs_allocator&) = delete;
    cgs_allocator& operator=(const cgs_allocator&) = delete;

    void* allocate(size_t size, uint32_t alignment) override;
    void* reallocate(void* block, size_t size, uint32_t alignment) override;
    void free(void* block) override;
    // The payload size of a block of the heap (0 for null).
    size_t block_size(void* block) override;

    cgs_heap* heap() const { return heap_; }

private:
    cgs_heap* heap_;
};

// A render allocator over a new heap of `capacity` bytes (at `region`, or reserved by the heap when
// null), itself allocated through the library context; null when either cannot be had.
cgs_allocator* cgs_allocator_create(uint64_t capacity, uint32_t heap_flags, void* region);
// Destroys the heap, then frees the allocator object; null is ignored.
void cgs_allocator_destroy(cgs_allocator* allocator);

}  // namespace vqd
