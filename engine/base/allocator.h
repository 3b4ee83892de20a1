// The engine's allocator interface and its two implementations, the free functions over the library
// context's memory callbacks, and the large blocks committed directly from the system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct block_pool;

// Interface every engine allocator implements. The base gives no memory; its block size is 0.
class isl_allocator {
public:
    virtual ~isl_allocator();
    virtual void* allocate(size_t size, uint32_t alignment);
    virtual void* reallocate(void* block, size_t size, uint32_t alignment);
    virtual void free(void* block);
    virtual size_t block_size(void* block);
    // Called by a worker thread that allocates from this allocator, once when it starts and once when it
    // ends; the base does nothing.
    virtual void thread_start() {}
    virtual void thread_end() {}
};

// Forwards to the library context's memory callbacks.
class csl_allocator : public isl_allocator {
public:
    void* allocate(size_t size, uint32_t alignment) override;
    void* reallocate(void* block, size_t size, uint32_t alignment) override;
    void free(void* block) override;
    size_t block_size(void* block) override;
};

// Serves blocks up to the pool's block size from a fixed-block pool and the rest from a parent.
class csl_allocator_with_pool : public isl_allocator {
public:
    csl_allocator_with_pool() = default;
    csl_allocator_with_pool(isl_allocator* parent, block_pool* pool);

    // Binds the allocator to a parent and a pool; copies the pool's block size (0 without a pool).
    void bind(isl_allocator* parent, block_pool* pool);
    // Drops parent and pool (the context's destruction does this).
    void unbind();

    void* allocate(size_t size, uint32_t alignment) override;
    void* reallocate(void* block, size_t size, uint32_t alignment) override;
    void free(void* block) override;
    size_t block_size(void* block) override;

    bool owns(const void* block) const;

    isl_allocator* parent = nullptr;
    block_pool* pool = nullptr;
    uint64_t pool_block_size = 0;
};

// Free functions over the library context's callbacks; alignments below 16 are raised to 16.
void* mem_alloc(size_t size, size_t alignment);
void* mem_alloc_zeroed(size_t size, size_t alignment);
void* mem_realloc(void* block, size_t size, size_t alignment);
void mem_free(void* block);
size_t mem_block_size(void* block);

// The C runtime's aligned heap, installed as the context's callbacks at construction.
void* crt_aligned_alloc(size_t size, size_t alignment);
void* crt_aligned_realloc(void* block, size_t size, size_t alignment);
void crt_aligned_free(void* block);
size_t crt_aligned_block_size(void* block);

}  // namespace vqd
