// The store of delegate bodies that game initialisation publishes: 1,024 free nodes of 64 bytes in one
// block from the game heap, chained into a free list. Bodies are taken from it and given back to it; a
// full store refuses (and says so) rather than growing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace otl {

constexpr uint32_t kDelegateStoreNodes = 1024;
constexpr size_t kDelegateNodeBytes = 64;

// Makes and publishes the store under the heap category on top of the stack; false when its block cannot be
// had or a store is already published.
bool delegate_store_create();
// Frees the published store (nothing when there is none).
void delegate_store_destroy();
bool delegate_store_exists();
// A free node, or null when no store is published or every node is taken.
void* delegate_store_take();
// Puts a node taken from the store back on its free list; false (and nothing done) for null or a pointer
// that is not one of the store's nodes.
bool delegate_store_give(void* node);
// Whether the pointer is one of the published store's nodes.
bool delegate_store_owns(const void* p);
uint32_t delegate_store_free_count();

}  // namespace otl
