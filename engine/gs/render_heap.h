// The render memory heap: a general-purpose allocator over one contiguous region, the engine behind the
// render allocator. Blocks of any size and power-of-two alignment come from the bottom or the top of the
// region; 128 size classes with a bit per class find a list in constant time, boundary tags merge
// neighbours on free, and blocks grow and shrink in place when their neighbour allows it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct cgs_heap;

// Heap flags.
constexpr uint32_t kCgsHeapLocked = 1u << 30;     // every operation holds the heap's critical section
constexpr uint32_t kCgsHeapUnordered = 1u << 29;  // free lists are not kept in address order
// The render start-up's heap flags (bit 6 has no effect on the heap).
constexpr uint32_t kCgsHeapRenderFlags = 0x60000040;

// Alignment flags of an allocation: the alignment in bits 0-23 (a power of two; below 16 counts as 16),
// bit 31 places the block at the top of the region.
constexpr uint32_t kCgsHeapTop = 1u << 31;
constexpr uint32_t kCgsHeapAlignMask = 0xFFFFFF;

// Block offsets are signed 32-bit, so a heap spans less than 2 GiB.
constexpr uint64_t kCgsHeapMaxCapacity = 0x80000000ull - 16;
constexpr uint32_t kCgsHeapClassCount = 128;

// Block tags (the low 16 bits of a block header's first word; the heap's address is above them).
constexpr uint16_t kCgsBlockUsed = 0x5355;
constexpr uint16_t kCgsBlockFree = 0x5246;
constexpr uint16_t kCgsBlockSentinel = 0x5253;
constexpr uint16_t kCgsBlockAbsorbed = 0x4F56;

// What a walk over the blocks found; sizes include the 16-byte headers, the two sentinels are not counted.
struct cgs_heap_stats {
    uint64_t capacity;
    uint64_t used_bytes;
    uint64_t free_bytes;
    uint32_t blocks;
    uint32_t used_blocks;
    uint32_t free_blocks;
    uint64_t largest_used;
    uint64_t largest_free;
    void* first_block;
};

// A heap over `capacity` bytes at `region` (16-aligned), or over a region it reserves itself when
// `region` is null. Null for a capacity of 144 bytes or less, above 2 GiB - 16, not a multiple of 16,
// a misaligned region, or when the memory cannot be had.
cgs_heap* cgs_heap_create(uint64_t capacity, uint32_t flags, void* region);
// Releases a region the heap reserved itself and frees the heap object; null is ignored.
void cgs_heap_destroy(cgs_heap* heap);

// A payload of at least `size` bytes (rounded up to 16; 0 counts as 16), or null when no free block
// holds it or it is not smaller than the capacity.
void* cgs_heap_alloc(cgs_heap* heap, uint64_t size, uint32_t align_flags);
// Frees a payload of any heap (found through its header); null is ignored, and so is (with a report) a
// pointer that is not a used block.
void cgs_heap_free(void* payload);
// Resizes in place when it can, else moves (copying the smaller of the two sizes) and frees the old
// block. A null payload is a plain allocation. On failure the old block stays as it was and null is
// returned.
void* cgs_heap_realloc(cgs_heap* heap, void* payload, uint64_t size, uint32_t align_flags);
// Payload bytes of an allocation (the distance to the next block header); 0 for null.
uint64_t cgs_heap_block_size(const void* payload);

// Walks every block from the start to the end sentinel; 0, or E_FAIL (stats zeroed) at an unknown tag.
int32_t cgs_heap_walk(cgs_heap* heap, cgs_heap_stats* stats);
// 0, or E_FAIL at the first block that lies outside the region, has another owner, or whose neighbours
// do not link back to it.
int32_t cgs_heap_check(cgs_heap* heap);
// Moves an allocation into the free block directly below it (lowest aligned position) or, with
// kCgsHeapTop, directly above it (highest); the new payload, or the old one when that neighbour is not
// free or too small.
void* cgs_heap_move(cgs_heap* heap, void* payload, uint32_t align_flags);
// Sorts free list `size_class` by address and relinks it in ascending order, so that bottom placement
// takes its lowest block first.
void cgs_free_list_sort(cgs_heap* heap, uint32_t size_class);
// Sorts the largest class's free list by address (heaps with unordered lists only).
void cgs_heap_sort_large(cgs_heap* heap);

// The free-list class of a payload size (a multiple of 16).
uint32_t cgs_heap_size_class(uint64_t payload_bytes);
// Blocks in free list `size_class`, for diagnostics and tests.
uint32_t cgs_heap_list_length(cgs_heap* heap, uint32_t size_class);
// True when the class's free list runs in ascending address order.
bool cgs_heap_list_sorted(cgs_heap* heap, uint32_t size_class);

}  // namespace vqd
