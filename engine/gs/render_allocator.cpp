/*
 * Passes the engine's allocation calls on to one render memory heap that the allocator object
 * owns. The object itself is allocated outside that heap, so it can still be freed after its
 * destructor has destroyed the heap.
 */
#include "engine/gs/render_allocator.h"

#include <new>

#include "engine/gs/render_heap.h"

namespace vqd {

cgs_allocator::~cgs_allocator() {
    cgs_heap_destroy(heap_);
    heap_ = nullptr;
}

void* cgs_allocator::allocate(size_t size, uint32_t alignment) { return cgs_heap_alloc(heap_, size, alignment); }

void* cgs_allocator::reallocate(void* block, size_t size, uint32_t alignment) {
    return cgs_heap_realloc(heap_, block, size, alignment);
}

void cgs_allocator::free(void* block) { cgs_heap_free(block); }

size_t cgs_allocator::block_size(void* block) { return static_cast<size_t>(cgs_heap_block_size(block)); }

cgs_allocator* cgs_allocator_create(uint64_t capacity, uint32_t heap_flags, void* region) {
    cgs_heap* heap = cgs_heap_create(capacity, heap_flags, region);
    if (heap == nullptr) return nullptr;
    void* memory = mem_alloc(sizeof(cgs_allocator), 16);
    if (memory == nullptr) {
        // No object owns the heap yet, so it must be destroyed here.
        cgs_heap_destroy(heap);
        return nullptr;
    }
    return new (memory) cgs_allocator(heap);
}

void cgs_allocator_destroy(cgs_allocator* allocator) {
    if (allocator == nullptr) return;
    // Placement new built the object, so its destructor is called by hand before mem_free.
    allocator->~cgs_allocator();
    mem_free(allocator);
}

}  // namespace vqd
