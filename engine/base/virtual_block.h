// Large blocks committed directly from the system, recorded in an AVL tree keyed by address.
#pragma once

#include <cstdint>

namespace vqd {

// Commits a fresh read-write region; null when the system refuses.
void* virtual_block_alloc(uint64_t size);
void* virtual_block_alloc_flags(uint64_t size, uint32_t ignored);
// The size recorded for the block that starts at address; 0 for null or an unknown address.
uint64_t virtual_block_size(void* address);
// Releases the block that starts at address; null or an unknown address does nothing.
void virtual_block_free(void* address);

// Takes every record out of the tree without releasing the regions (the context's destruction).
void virtual_block_forget_all();

}  // namespace vqd
