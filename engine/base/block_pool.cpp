/*
 * Hands out equal-sized blocks from a linked list threaded through the free blocks themselves.
 * Creation zeroes a header, then takes or allocates the storage and links its blocks; allocation
 * pops the list head and freeing pushes a block back, both by compare-and-swap on one word that
 * packs an address with a change counter. The locked kind uses the same list and adds a count of
 * blocks in use. A pop may read a block that another thread already owns, so the storage must stay
 * valid until no thread is using the pool.
 */
#include "engine/base/block_pool.h"

#include <atomic>
#include <cstring>

#include "engine/base/library_context.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

constexpr uint64_t kPoolAddressMask = 0x0000FFFFFFFFFFFFull;
// Each change of the head adds 1 to its top 16 bits, wrapping after 65536. Without the count, a
// thread that read head A and next block B could still succeed after others took both and returned
// A, and would make B the head while it is in use.
constexpr uint64_t kCounterStep = 1ull << 48;
constexpr uint32_t kHeaderAlignment = 16;
constexpr uint32_t kStorageAlignment = 64;

// A free block needs 8 bytes for its link, so 13 becomes 16. Sizes above 0xFFFFFFF8 wrap to 0,
// which init_storage refuses unless count is 0.
uint32_t round8(uint32_t size) { return (size + 7u) & ~7u; }

// The pair of shifts drops the counter and sign-extends bit 47, which restores a canonical
// address.
void* address_of(uint64_t head) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(head << 16) >> 16);
}

// The first 8 bytes of a free block: the next free block. A popping thread may read them from a block
// that another thread has just taken; the compare-and-swap then fails and the value is dropped.
std::atomic_ref<uint64_t> next_word(void* block) { return std::atomic_ref<uint64_t>(*static_cast<uint64_t*>(block)); }

// The popping read of that word. The thread that took the block writes it with plain stores (the block
// is its own then), so the race detector would report the read, whose value is never used in that case;
// the read is left out of its view.
__attribute__((no_sanitize("thread"))) uint64_t peek_next_word(const void* block) {
    uint64_t next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

// Links every block to the one after it and the last to null; returns the head word.
uint64_t link_blocks(void* first, uint32_t block_size, uint32_t count) {
    if (count == 0 || first == nullptr) return 0;
    char* p = static_cast<char*>(first);
    // The list follows the storage order, so a fresh pool hands out its lowest address first.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        next_word(p + size_t(i) * block_size).store(reinterpret_cast<uint64_t>(p + size_t(i + 1) * block_size),
                                                     std::memory_order_relaxed);
    }
    next_word(p + size_t(count - 1) * block_size).store(0, std::memory_order_relaxed);
    return reinterpret_cast<uint64_t>(first) & kPoolAddressMask;
}

void* pop(uint64_t* head_word) {
    std::atomic_ref<uint64_t> head(*head_word);
    // Acquire pairs with the release in push, so the link written by the freeing thread is visible
    // before it is read.
    uint64_t old = head.load(std::memory_order_acquire);
    for (;;) {
        void* block = address_of(old);
        if (block == nullptr) return nullptr;
        const uint64_t next = peek_next_word(block);
        const uint64_t fresh = ((old & ~kPoolAddressMask) + kCounterStep) | (next & kPoolAddressMask);
        // A failed exchange reloads old, so the next turn starts from the current head and reads
        // that block's link.
        if (head.compare_exchange_weak(old, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            return block;
        lock_detail::pause();
    }
}

void push(uint64_t* head_word, void* block) {
    std::atomic_ref<uint64_t> head(*head_word);
    uint64_t old = head.load(std::memory_order_relaxed);
    for (;;) {
        // The link is rewritten on each attempt because it must name the very head that the
        // exchange replaces.
        next_word(block).store(reinterpret_cast<uint64_t>(address_of(old)), std::memory_order_relaxed);
        const uint64_t fresh = ((old & ~kPoolAddressMask) + kCounterStep) |
                               (reinterpret_cast<uint64_t>(block) & kPoolAddressMask);
        if (head.compare_exchange_weak(old, fresh, std::memory_order_release, std::memory_order_relaxed)) return;
        lock_detail::pause();
    }
}

template <typename Pool>
bool init_storage(Pool* pool, uint32_t element_size, uint32_t count, void* memory) {
    pool->element_size = element_size;
    pool->block_size = round8(element_size);
    pool->block_count = count;
    pool->storage_bytes = block_pool_storage_size(element_size, count);
    // A size of 0 has two meanings: a pool without blocks is accepted, but 0 from non-zero inputs
    // means overflow and is refused.
    if (pool->storage_bytes == 0 && count != 0 && element_size != 0) return false;
    if (memory != nullptr) {
        // Bit 0 marks memory owned by the caller. That memory must hold storage_bytes and be
        // aligned to at least 8, both for the atomic links and to leave bit 0 free.
        pool->storage = reinterpret_cast<uintptr_t>(memory) | 1u;
    } else if (pool->storage_bytes != 0) {
        memory = g_library_context->current_allocator->allocate(pool->storage_bytes, kStorageAlignment);
        if (memory == nullptr) return false;
        pool->storage = reinterpret_cast<uintptr_t>(memory);
    }
    pool->first_block = memory;
    pool->free_head = link_blocks(memory, pool->block_size, pool->storage_bytes ? count : 0);
    return true;
}

template <typename Pool>
void release_storage(Pool* pool) {
    // Storage from the allocator is 64-byte aligned, so its bit 0 is clear; 0 means that nothing
    // was allocated.
    if (pool->storage != 0 && (pool->storage & 1u) == 0)
        g_library_context->current_allocator->free(reinterpret_cast<void*>(pool->storage));
}

template <typename Pool>
Pool* new_header() {
    void* memory = g_library_context->current_allocator->allocate(sizeof(Pool), kHeaderAlignment);
    if (memory == nullptr) return nullptr;
    // No constructor runs, so this zeroing supplies the starting state: an empty list, no storage
    // and a zero count and lock word.
    std::memset(memory, 0, sizeof(Pool));
    return static_cast<Pool*>(memory);
}

}  // namespace

uint32_t block_pool_storage_size(uint32_t element_size, uint32_t count) {
    // The product is formed in 64 bits so that overflow can be seen: ten 100-byte elements take 10
    // * 104 = 1040 bytes, while 0x10000 * 0x10000 gives 0.
    const uint64_t bytes = uint64_t(round8(element_size)) * count;
    return bytes > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(bytes);
}

// ---- lock-free pool

static block_pool* create_pool(uint32_t element_size, uint32_t count, void* memory) {
    block_pool* pool = new_header<block_pool>();
    if (pool == nullptr) return nullptr;
    if (!init_storage(pool, element_size, count, memory)) {
        // init_storage holds no storage of its own when it fails, so freeing the header is enough.
        g_library_context->current_allocator->free(pool);
        return nullptr;
    }
    return pool;
}

block_pool* block_pool_create(uint32_t element_size, uint32_t count) { return create_pool(element_size, count, nullptr); }

block_pool* block_pool_create_in(uint32_t element_size, uint32_t count, void* memory) {
    if (memory == nullptr) return nullptr;
    return create_pool(element_size, count, memory);
}

// Allocations from this pool return null until a block is put in with block_pool_free.
block_pool* block_pool_create_empty(uint32_t element_size) { return create_pool(element_size, 0, nullptr); }

void* block_pool_alloc(block_pool* pool, size_t size) {
    // The limit is the rounded size, so a pool of 13-byte elements also serves a request for 16.
    if (pool == nullptr || size > pool->block_size) return nullptr;
    return pop(&pool->free_head);
}

void* block_pool_alloc_zeroed(block_pool* pool, size_t size) {
    void* block = block_pool_alloc(pool, size);
    // Clears the requested size only; the rest of the block keeps its old contents.
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

void block_pool_free(block_pool* pool, void* block) {
    if (pool == nullptr || block == nullptr) return;
    push(&pool->free_head, block);
}

void block_pool_destroy(block_pool* pool) {
    if (pool == nullptr) return;
    // The storage address is read from the header, so the header must be freed last.
    release_storage(pool);
    g_library_context->current_allocator->free(pool);
}

// ---- locked pool

static locked_block_pool* create_locked(uint32_t element_size, uint32_t count, void* memory, uint32_t flags) {
    locked_block_pool* pool = new_header<locked_block_pool>();
    if (pool == nullptr) return nullptr;
    pool->flags = flags;
    if (!init_storage(pool, element_size, count, memory)) {
        g_library_context->current_allocator->free(pool);
        return nullptr;
    }
    return pool;
}

locked_block_pool* locked_block_pool_create(uint32_t element_size, uint32_t count, uint32_t flags) {
    return create_locked(element_size, count, nullptr, flags);
}

locked_block_pool* locked_block_pool_create_in(uint32_t element_size, uint32_t count, void* memory,
                                               uint32_t flags) {
    if (memory == nullptr) return nullptr;
    return create_locked(element_size, count, memory, flags);
}

void* locked_block_pool_alloc(locked_block_pool* pool, size_t size) {
    if (pool == nullptr || size > pool->block_size) return nullptr;
    // Without the flag the list is still changed atomically, but in_use is a plain counter, so
    // such a pool suits one thread at a time.
    const bool guarded = (pool->flags & kPoolLocked) != 0;
    if (guarded) spin_lock(&pool->lock);
    void* block = pop(&pool->free_head);
    if (block != nullptr) ++pool->in_use;
    if (guarded) spin_unlock(&pool->lock);
    return block;
}

void* locked_block_pool_alloc_zeroed(locked_block_pool* pool, size_t size) {
    void* block = locked_block_pool_alloc(pool, size);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

void locked_block_pool_free(locked_block_pool* pool, void* block) {
    if (pool == nullptr || block == nullptr) return;
    const bool guarded = (pool->flags & kPoolLocked) != 0;
    if (guarded) spin_lock(&pool->lock);
    push(&pool->free_head, block);
    // The count is not checked against 0, so each call must match one successful allocation.
    --pool->in_use;
    if (guarded) spin_unlock(&pool->lock);
}

void locked_block_pool_destroy(locked_block_pool* pool) {
    if (pool == nullptr) return;
    release_storage(pool);
    g_library_context->current_allocator->free(pool);
}

}  // namespace vqd
