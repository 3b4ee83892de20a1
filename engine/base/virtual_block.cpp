/*
 * Maps large memory blocks straight from the system and keeps one record per block, so that size
 * and release need only the start address. Allocation maps the region, fills a record and inserts
 * it; release looks the record up, erases it, then unmaps and frees. The tree root and its spin
 * lock live in g_library_context, which must exist before any call here. The lock covers tree work
 * only, while system and allocator calls stay outside it.
 */
#include "engine/base/virtual_block.h"

#include <sys/mman.h>

#include "engine/base/allocator.h"
#include "engine/base/avl_tree.h"
#include "engine/base/library_context.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

// One committed region, keyed by its address in the context's tree.
struct virtual_block {
    // The tree's node is part of the record, so a record may be freed only after it has been
    // erased from the tree.
    avl_link link;
    uint64_t address;
    uint64_t size;
};

struct virtual_block_traits {
    using node_type = virtual_block;
    using key_type = uint64_t;
    static avl_link* link(virtual_block* n) { return &n->link; }
    static uint64_t key(const virtual_block* n) { return n->address; }
    // Compares instead of subtracting, because the difference of two 64-bit addresses does not fit
    // an int.
    static int compare(uint64_t key, const virtual_block* n) {
        return key < n->address ? -1 : (key > n->address ? 1 : 0);
    }
};

using virtual_block_tree = avl_tree<virtual_block_traits>;

uint32_t* tree_lock() { return &g_library_context->virtual_block_lock.word; }

}  // namespace

void* virtual_block_alloc(uint64_t size) {
    if (size == 0) return nullptr;
    void* region = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED) return nullptr;
    auto* record = static_cast<virtual_block*>(mem_alloc(sizeof(virtual_block), 16));
    if (record == nullptr) {
        // Without a record the block could never be found again: give it back and fail.
        munmap(region, size);
        return nullptr;
    }
    record->link = avl_link{};
    record->address = reinterpret_cast<uint64_t>(region);
    record->size = size;
    spin_lock(tree_lock());
    const bool inserted = virtual_block_tree::insert(&g_library_context->virtual_block_root, record);
    spin_unlock(tree_lock());
    if (!inserted) {
        // The record never entered the tree, so both the region and the record have to be undone
        // here.
        munmap(region, size);
        mem_free(record);
        return nullptr;
    }
    return region;
}

void* virtual_block_alloc_flags(uint64_t size, uint32_t) { return virtual_block_alloc(size); }

uint64_t virtual_block_size(void* address) {
    if (address == nullptr) return 0;
    const uint64_t key = reinterpret_cast<uint64_t>(address);
    avl_path path;
    spin_lock(tree_lock());
    virtual_block* record = virtual_block_tree::find(&g_library_context->virtual_block_root, key, path);
    // The size is copied while the lock is held; after the unlock another thread may free the
    // record.
    const uint64_t size = record != nullptr ? record->size : 0;
    spin_unlock(tree_lock());
    return size;
}

void virtual_block_free(void* address) {
    if (address == nullptr) return;
    const uint64_t key = reinterpret_cast<uint64_t>(address);
    avl_path path;
    spin_lock(tree_lock());
    // find fills the path that erase then uses, so both must run under one hold of the lock. Only
    // the exact start address matches; a pointer into the middle of a block is not found.
    virtual_block* record = virtual_block_tree::find(&g_library_context->virtual_block_root, key, path);
    if (record != nullptr) virtual_block_tree::erase(&g_library_context->virtual_block_root, record, path);
    spin_unlock(tree_lock());
    if (record == nullptr) return;
    // Unmapping comes after the erase. In the other order the system could hand the same address
    // to another thread while the old record still held that key. Once erased, the record belongs
    // to this call alone, so reading it without the lock is fine.
    munmap(address, record->size);
    mem_free(record);
}

void virtual_block_forget_all() {
    spin_lock(tree_lock());
    virtual_block_tree::clear(&g_library_context->virtual_block_root);
    spin_unlock(tree_lock());
}

}  // namespace vqd
