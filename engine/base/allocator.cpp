/*
 * Provides memory in layers: aligned blocks from the C heap, free functions that go through the
 * callbacks of the global library context, and allocator objects on top of those. The pool
 * allocator tries its fixed-size blocks first and falls back to its parent when a request is too
 * large or the pool is exhausted. It keeps no record per block: whether a block belongs to the
 * pool is decided from its address each time. The free functions need g_library_context to be set
 * before their first use.
 */
#include "engine/base/allocator.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/block_pool.h"
#include "engine/base/library_context.h"

namespace vqd {

namespace {
constexpr size_t kAllocatorMinAlignment = 16;

// Powers of two from 16 up come back unchanged; 24 becomes 32 and 40 becomes 64.
size_t raise_alignment(size_t alignment) {
    if (alignment < kAllocatorMinAlignment) return kAllocatorMinAlignment;
    // aligned_alloc wants a power of two; round odd requests up rather than fail them.
    size_t a = kAllocatorMinAlignment;
    while (a < alignment) a <<= 1;
    return a;
}
}  // namespace

// ---- the C runtime's aligned heap

void* crt_aligned_alloc(size_t size, size_t alignment) {
    alignment = raise_alignment(alignment);
    void* block = nullptr;
    // A request for 0 bytes is served as 1, so a null result means failure alone.
    if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0) return nullptr;
    return block;
}

// A null block makes this an allocation, and size 0 a free that returns null, so here null is not
// always a failure.
void* crt_aligned_realloc(void* block, size_t size, size_t alignment) {
    if (block == nullptr) return crt_aligned_alloc(size, alignment);
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    alignment = raise_alignment(alignment);
    const size_t old_size = malloc_usable_size(block);
    // A block that already fits and is aligned stays where it is, so shrinking returns no memory
    // to the heap.
    if (size <= old_size && reinterpret_cast<uintptr_t>(block) % alignment == 0) return block;
    void* fresh = crt_aligned_alloc(size, alignment);
    if (fresh == nullptr) return nullptr;  // the old block stays valid
    // The smaller size bounds the copy: a block of 200 usable bytes moved to 64 for a stricter
    // alignment copies only 64.
    std::memcpy(fresh, block, std::min(old_size, size));
    std::free(block);
    return fresh;
}

void crt_aligned_free(void* block) { std::free(block); }

size_t crt_aligned_block_size(void* block) { return block == nullptr ? 0 : malloc_usable_size(block); }

// ---- free functions over the context's callbacks

void* mem_alloc(size_t size, size_t alignment) {
    // Only raises the alignment to the minimum; rounding to a power of two is left to the
    // callback.
    return g_library_context->cb_alloc(size, std::max(alignment, kAllocatorMinAlignment));
}

void* mem_alloc_zeroed(size_t size, size_t alignment) {
    void* block = mem_alloc(size, alignment);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

void* mem_realloc(void* block, size_t size, size_t alignment) {
    return g_library_context->cb_realloc(block, size, std::max(alignment, kAllocatorMinAlignment));
}

void mem_free(void* block) { g_library_context->cb_free(block); }

size_t mem_block_size(void* block) { return g_library_context->cb_block_size(block); }

// ---- isl_allocator: the interface gives no memory

isl_allocator::~isl_allocator() = default;
void* isl_allocator::allocate(size_t, uint32_t) { return nullptr; }
void* isl_allocator::reallocate(void*, size_t, uint32_t) { return nullptr; }
void isl_allocator::free(void*) {}
size_t isl_allocator::block_size(void*) { return 0; }

// ---- csl_allocator

void* csl_allocator::allocate(size_t size, uint32_t alignment) { return mem_alloc(size, alignment); }
void* csl_allocator::reallocate(void* block, size_t size, uint32_t alignment) {
    return mem_realloc(block, size, alignment);
}
void csl_allocator::free(void* block) { mem_free(block); }
size_t csl_allocator::block_size(void* block) { return mem_block_size(block); }

// ---- csl_allocator_with_pool

csl_allocator_with_pool::csl_allocator_with_pool(isl_allocator* parent_allocator, block_pool* block_pool_ptr) {
    bind(parent_allocator, block_pool_ptr);
}

// Neither pointer is owned. Blocks from an earlier pool must be returned before rebinding, because
// owns() would no longer recognise them and free() would pass them to the parent.
void csl_allocator_with_pool::bind(isl_allocator* parent_allocator, block_pool* block_pool_ptr) {
    parent = parent_allocator;
    pool = block_pool_ptr;
    pool_block_size = block_pool_ptr != nullptr ? block_pool_ptr->block_size : 0;
}

void csl_allocator_with_pool::unbind() {
    parent = nullptr;
    pool = nullptr;
    pool_block_size = 0;
}

bool csl_allocator_with_pool::owns(const void* block) const {
    if (pool == nullptr) return false;
    // The subtraction is unsigned, so an address below the pool wraps to a huge offset and one
    // comparison covers both ends. With storage at 0x1000 of 0x400 bytes, 0x13FF is inside and
    // 0x1400 is not.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(pool->first_block);
    return offset < pool->storage_bytes;
}

void* csl_allocator_with_pool::allocate(size_t size, uint32_t alignment) {
    if (pool != nullptr && size <= pool_block_size) {
        // Pool blocks lie at multiples of the block size from aligned storage; alignment is not examined.
        if (void* block = block_pool_alloc(pool, size)) return block;
    }
    // Small blocks can come from here too when the pool is full, so size never tells where a block
    // came from.
    return parent != nullptr ? parent->allocate(size, alignment) : nullptr;
}

void* csl_allocator_with_pool::reallocate(void* block, size_t size, uint32_t alignment) {
    if (block != nullptr && owns(block)) {
        // Any size that fits keeps the block, including 0, which does not free it here.
        if (size <= pool_block_size) return block;
        void* fresh = parent != nullptr ? parent->allocate(size, alignment) : nullptr;
        if (fresh == nullptr) return nullptr;  // the pool block stays valid and owned by the caller
        // The requested size was never stored, so the whole pool block is copied; it fits because
        // size is larger than pool_block_size.
        std::memcpy(fresh, block, pool_block_size);
        block_pool_free(pool, block);
        return fresh;
    }
    // Moves a shrinking parent block into the pool: with 64-byte pool blocks, going from 500 to 40
    // bytes copies 40 and frees the original. A null block takes this path too, so the parent must
    // accept null in block_size and free.
    if (pool != nullptr && size <= pool_block_size && parent != nullptr) {
        const size_t old_size = parent->block_size(block);
        if (void* fresh = block_pool_alloc(pool, size)) {
            const uint32_t copy = static_cast<uint32_t>(std::min(old_size, size));
            if (block != nullptr) std::memcpy(fresh, block, copy);
            parent->free(block);
            return fresh;
        }
    }
    // Reached for sizes beyond the pool's blocks or with the pool exhausted; the block then stays
    // with the parent.
    return parent != nullptr ? parent->reallocate(block, size, alignment) : nullptr;
}

void csl_allocator_with_pool::free(void* block) {
    if (block != nullptr && owns(block)) {
        block_pool_free(pool, block);
        return;
    }
    if (parent != nullptr) parent->free(block);
}

size_t csl_allocator_with_pool::block_size(void* block) {
    if (block == nullptr) return 0;
    // Reports the full capacity of the pool block, which may exceed what was asked for.
    if (owns(block)) return pool_block_size;
    return parent != nullptr ? parent->block_size(block) : 0;
}

}  // namespace vqd
