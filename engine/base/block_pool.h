// Fixed-block pools: blocks of one size from storage carved at creation. block_pool is lock-free for
// any number of threads; locked_block_pool takes a spin lock when created with kPoolLocked and counts
// the blocks in use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct block_pool {
    uint32_t block_size;     // element size rounded up to a multiple of 8
    uint32_t block_count;
    uint64_t free_head;      // block address in the low 48 bits, change counter in the high 16
    void* first_block;
    uintptr_t storage;       // bit 0 set when the storage belongs to the caller
    uint32_t element_size;
    uint32_t storage_bytes;
    uint32_t reserved;
};

constexpr uint32_t kPoolLocked = 1u << 30;  // guard a locked_block_pool with its spin lock

struct locked_block_pool {
    uint32_t flags;
    uint32_t block_size;
    uint32_t block_count;
    uint32_t in_use;
    uint64_t free_head;
    void* first_block;
    uint32_t storage_bytes;
    uint32_t element_size;
    uintptr_t storage;       // bit 0 set when the storage belongs to the caller
    uint32_t lock;
};

// Rounded element size times count; 0 when the product does not fit 32 bits.
uint32_t block_pool_storage_size(uint32_t element_size, uint32_t count);

block_pool* block_pool_create(uint32_t element_size, uint32_t count);
block_pool* block_pool_create_in(uint32_t element_size, uint32_t count, void* memory);
block_pool* block_pool_create_empty(uint32_t element_size);
void* block_pool_alloc(block_pool* pool, size_t size);
void* block_pool_alloc_zeroed(block_pool* pool, size_t size);
void block_pool_free(block_pool* pool, void* block);
void block_pool_destroy(block_pool* pool);

locked_block_pool* locked_block_pool_create(uint32_t element_size, uint32_t count, uint32_t flags);
locked_block_pool* locked_block_pool_create_in(uint32_t element_size, uint32_t count, void* memory,
                                               uint32_t flags);
void* locked_block_pool_alloc(locked_block_pool* pool, size_t size);
void* locked_block_pool_alloc_zeroed(locked_block_pool* pool, size_t size);
void locked_block_pool_free(locked_block_pool* pool, void* block);
void locked_block_pool_destroy(locked_block_pool* pool);

}  // namespace vqd
