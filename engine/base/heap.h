// The game heap: one large block divided into fifteen memory categories, each a first-fit block heap
// with address-ordered free lists, alignment padding and coalescing. The program-wide operator new and
// delete route main-thread allocations into the category on top of the category stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/heap_category.h"

namespace vqd {

constexpr uint32_t kSubHeapCount = 5;            // index 0 is the category's main heap
constexpr uint32_t kHeapRegionCount = 20;
constexpr uint32_t kHeapCategoryStackSize = 256;
constexpr uint32_t kHeapTrackingRecords = 65536;
constexpr uint64_t kHeapGraphicsArea = 0x20000000;  // the first 512 MiB of a self-committed block
constexpr uint32_t kHeapRegionSlack = 512;           // taken beyond each category's size
constexpr uint32_t kHeapInUse = 0x80000000u;         // bit 31 of a block's size word
constexpr uint32_t kHeapFail = 0x80004005;
constexpr uint32_t kHeapPairKept = 1;  // a push of a bad pair: the current pair went on in its place
constexpr uint32_t kHeapKeptMark = 0x4B455054;         // "KEPT"

// The 64-byte header at the start of every block.
struct heap_block {
    heap_block* next_free;  // the next free block of the same size bin (of a kept block: the next one kept)
    heap_block* prev_free;
    heap_block* next;       // by address
    heap_block* prev;
    uint32_t size;          // bits 0-30 the bytes after the header, bit 31 in use
    uint32_t padding;       // bytes between the header's end and the user pointer
    uint32_t kept;          // kHeapKeptMark while a thread keeps the freed block for quick reuse
    uint8_t from_top;       // 1 while the block is in use from the top end of its sub-heap
    uint8_t reserved[19];
};
static_assert(sizeof(heap_block) == 64, "block arithmetic counts on a 64-byte header");

// Free blocks are filed by size: bin (f, s) holds the sizes from 2^f up, in quarters of the power of two.
// Each bin is kept in address order, so that the lowest and the highest fitting block are found at once.
constexpr uint32_t kHeapBinLevels = 32;
constexpr uint32_t kHeapBinSteps = 4;

// The game heap's lock. Every allocation and release made through the heap, from any thread, enters it,
// operator new and delete included. The thread that holds it may enter it again (a release or an allocation
// made from inside a heap operation), leaving it as many times. Its holders stay only for a few list
// operations, so a waiting thread spins, and after a while gives the processor away, instead of sleeping.
// Usable from before any constructor runs until after the last destructor: it needs no set-up.
class alignas(64) heap_lock {
public:
    constexpr heap_lock() = default;
    heap_lock(const heap_lock&) = delete;
    heap_lock& operator=(const heap_lock&) = delete;

    void enter();
    // Enters when no other thread holds the lock; true when entered.
    bool try_enter();
    void leave();
    // True when the calling thread holds the lock.
    bool held_by_caller() const;

private:
    uint32_t word_ = 0;     // 1 while held (atomic)
    uint32_t depth_ = 0;    // entries of the holder, written by the holder only
    uintptr_t owner_ = 0;   // the holder's thread tag, 0 while free (atomic)
};

extern heap_lock heap_critical_section;

// One sub-heap. An emptied sub-heap has granularity 32 and no blocks.
struct block_heap {
    // What every allocation and free reads, apart from what the locked operations write: on a cache line
    // of its own, so that threads that keep blocks do not wait for the line the locked ones write.
    alignas(64) heap_block* first_block = nullptr;
    char* end = nullptr;
    uint32_t category = 0;
    uint32_t index = 0;
    uint64_t granularity = 32;
    uint64_t mask = ~uint64_t(31);
    // Changes whenever the sub-heap is built, emptied or given another granularity: blocks that threads
    // keep for reuse belong to the generation they were freed in.
    uint64_t generation = 0;
    alignas(64) heap_block* block_list = nullptr;
    uint32_t extra = 0;
    uint32_t free_blocks = 0;  // how many blocks are free
    uint32_t level_bits = 0;                  // bit f: some bin of level f holds a block
    uint8_t step_bits[kHeapBinLevels] = {};   // bit s: bin (f, s) holds a block
    heap_block* bins[kHeapBinLevels][kHeapBinSteps] = {};       // the lowest block of each bin
    heap_block* bin_tails[kHeapBinLevels][kHeapBinSteps] = {};  // the highest block of each bin

    // Empties the sub-heap: granularity 32, no blocks. Returns 0.
    int reset();
};

struct heap_region {
    uint32_t state = 0;  // 0 unused, 1 free, 2 taken
    char* base = nullptr;
    uint32_t size = 0;
    heap_region* prev = nullptr;
    heap_region* next = nullptr;
};

struct game_heap {
    uint32_t current_category = 0;
    uint32_t current_index = 0;
    block_heap* current = &sub_heaps[0][0];
    block_heap sub_heaps[kHeapCategoryCount][kSubHeapCount]{};
    void* sub_heap_memory[kHeapCategoryCount][kSubHeapCount]{};
    heap_region* category_region[kHeapCategoryCount]{};
    void* block_base = nullptr;
    heap_region regions[kHeapRegionCount]{};
    heap_region* first_region = nullptr;
    uint32_t allocate_from_top = 0;

    // The heap as it stands before the entry point: current pair (0, 0), every sub-heap empty, no
    // categories, memory or regions. A constant expression, so the one heap is ready before any
    // constructor of a static object runs and allocates.
    static constexpr game_heap create() { return game_heap(); }
    game_heap(const game_heap&) = delete;
    game_heap& operator=(const game_heap&) = delete;

private:
    constexpr game_heap() {}
};

struct heap_tracking_record {
    uint64_t address;
    uint32_t caller_tag;
    char file[256];
    uint32_t line;
};

struct heap_tracking_table {
    heap_tracking_record* records = nullptr;
    uint32_t cursor = 0;
};

struct heap_category_stack {
    uint32_t entries[kHeapCategoryStackSize][2]{};
    uint32_t top = 1;
};

// Bit 0 of bits is the top; its value is the game heap's allocate-from-top flag.
struct bool_stack {
    uint32_t bits = 0;
    uint32_t depth = 0;
};

extern game_heap g_game_heap;
extern heap_tracking_table g_heap_tracking_table;
extern heap_category_stack g_heap_category_stack;
extern bool_stack g_bool_stack;

// ---- allocation entry points (null when there is no room)
void* heap_alloc_any_thread(size_t size);
void* heap_alloc_aligned_any_thread(size_t size, size_t alignment);
void heap_free_any_thread(void* block);
void heap_free(void* block);
void* heap_alloc_tagged(size_t size, const char* file, int line);
void* heap_alloc_aligned_tagged(size_t size, size_t alignment, const char* file, int line);
void* heap_alloc_tagged_alt(size_t size, const char* file, int line);
void* heap_alloc_aligned_tagged_alt(size_t size, size_t alignment, const char* file, int line);

// ---- categories; push and pop return 0, or kHeapFail when refused by the stack's bounds (nothing was
// pushed, so no pop pairs with it). A bad pair gives kHeapPairKept: the current pair is pushed again in
// its place, and the pop that pairs with it leaves the outer scope's pair in force.
uint32_t heap_push_category(int32_t category, int32_t sub_heap);
uint32_t heap_pop_category();
int32_t heap_current_category();
int heap_can_allocate(size_t size);
int heap_can_allocate_aligned(size_t size, size_t alignment);
void heap_create_sub_heap(int32_t category, int32_t sub_heap, uint32_t size, uint32_t alignment, int from_top);
void heap_destroy_sub_heap(int32_t category, int32_t sub_heap);
void heap_set_category_granularity(uint32_t value, int32_t category, int32_t sub_heap);
uint32_t heap_get_category_stat(int32_t category, int32_t sub_heap);
uint32_t heap_block_size(const void* block);
uint64_t heap_reserve_size();
uint64_t heap_debug_size();

// ---- start and stop; heap_init returns 0, or kHeapFail when it cannot build the heap
uint32_t heap_init(void* memory, uint64_t size);
void heap_shutdown();
bool heap_is_initialised();
// True when the address lies in the game heap's memory (what operator delete routes by).
bool heap_contains(const void* address);
void heap_create_tracking_table();
void heap_release_tracking_table();
// Gives back to their sub-heaps the freed blocks that the calling thread keeps for quick reuse
// (a thread also gives them back when it ends, and when its sub-heap runs out of room).
void heap_flush_thread_cache();

// ---- allocate-from-top flag
void bool_stack_push(int value);
int bool_stack_pop();

}  // namespace vqd
