#include "engine/base/heap.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/base/library_context.h"
#include "engine/base/virtual_block.h"

namespace vqd {

constinit game_heap g_game_heap;
constinit heap_tracking_table g_heap_tracking_table;
constinit heap_category_stack g_heap_category_stack;
constinit bool_stack g_bool_stack;

namespace {

constexpr uint32_t kSizeMask = 0x7FFFFFFFu;
constexpr uint64_t kHeaderSize = sizeof(heap_block);
constexpr uint32_t kExtraBytes = 4;          // room for the back-distance word
constexpr uint64_t kMinAlignment = 16;
// Requests at or above this cannot be described by a 31-bit size word with its padding.
constexpr uint64_t kLargestRequest = 0x40000000;

// The one lock of every game-heap entry point.
constinit std::mutex s_heap_lock;

// Where the game heap's memory lies. Written before s_ready is raised; a retired range is kept after
// shutdown so that a late delete of a game-heap block is dropped instead of reaching the C runtime.
std::atomic<uintptr_t> s_heap_lo{0};
std::atomic<uintptr_t> s_heap_hi{0};
std::atomic<bool> s_ready{false};
uint64_t s_block_size = 0;  // bytes committed by the heap itself (0 when given memory)

// After a shutdown the heap's own block is given back but its address range stays reserved without
// access, so that nothing else is placed where stale game-heap pointers point.
void* s_retired_base = nullptr;
uint64_t s_retired_size = 0;

void release_retired_range() {
    if (s_retired_base != nullptr) munmap(s_retired_base, s_retired_size);
    s_retired_base = nullptr;
    s_retired_size = 0;
}

// Gives the block back and holds its addresses; false when the addresses could not be held.
bool retire_block(void* base, uint64_t size) {
    virtual_block_free(base);
    void* held = mmap(base, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (held == MAP_FAILED) return false;
    if (held != base) {  // a kernel without MAP_FIXED_NOREPLACE placed it elsewhere
        munmap(held, size);
        return false;
    }
    s_retired_base = base;
    s_retired_size = size;
    return true;
}

uint64_t round_up_pow2(uint64_t v) {
    uint64_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

uint64_t granularity_for(uint64_t requested) { return round_up_pow2(requested < 64 ? 64 : requested); }

// Alignments below 16 are raised to 16 and odd ones rounded up to a power of two, so that every header
// and user pointer stays naturally aligned.
uint64_t effective_alignment(uint64_t a) { return round_up_pow2(a < kMinAlignment ? kMinAlignment : a); }

uint64_t padding_for(uintptr_t address, uint64_t a) { return (a - (address & (a - 1))) & (a - 1); }

// need = request + extra, kept a multiple of 8 so that split headers stay aligned.
uint64_t need_for(uint64_t n, const block_heap* h) { return (n + h->extra + 7) & ~uint64_t(7); }

char* bytes(heap_block* b) { return reinterpret_cast<char*>(b); }
heap_block* block_at(char* p) { return reinterpret_cast<heap_block*>(p); }

bool is_free(const heap_block* b) { return (b->size & kHeapInUse) == 0; }

uint32_t caller_tag(const void* return_address) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(return_address));
}

// ---- free-list maintenance

void free_list_remove(block_heap* h, heap_block* b) {
    if (b->prev_free != nullptr) b->prev_free->next_free = b->next_free; else h->lowest_free = b->next_free;
    if (b->next_free != nullptr) b->next_free->prev_free = b->prev_free; else h->highest_free = b->prev_free;
    b->next_free = b->prev_free = nullptr;
}

// fresh takes old's place in the free list.
void free_list_replace(block_heap* h, heap_block* old, heap_block* fresh) {
    fresh->prev_free = old->prev_free;
    fresh->next_free = old->next_free;
    if (fresh->prev_free != nullptr) fresh->prev_free->next_free = fresh; else h->lowest_free = fresh;
    if (fresh->next_free != nullptr) fresh->next_free->prev_free = fresh; else h->highest_free = fresh;
    old->next_free = old->prev_free = nullptr;
}

void free_list_insert_sorted(block_heap* h, heap_block* b) {
    // The highest free block below b: the nearest free block walking down the block list, which is
    // usually much closer than walking up the free list from its lowest end.
    heap_block* after = b->prev;
    while (after != nullptr && !is_free(after)) after = after->prev;
    b->prev_free = after;
    b->next_free = after != nullptr ? after->next_free : h->lowest_free;
    if (b->prev_free != nullptr) b->prev_free->next_free = b; else h->lowest_free = b;
    if (b->next_free != nullptr) b->next_free->prev_free = b; else h->highest_free = b;
}

// Puts fresh right after b in the block list.
void block_list_insert_after(heap_block* b, heap_block* fresh) {
    fresh->prev = b;
    fresh->next = b->next;
    if (b->next != nullptr) b->next->prev = fresh;
    b->next = fresh;
}

void block_list_remove(block_heap* h, heap_block* b) {
    if (b->prev != nullptr) b->prev->next = b->next; else h->block_list = b->next;
    if (b->next != nullptr) b->next->prev = b->prev;
}

void* hand_out(heap_block* b, uint64_t padding) {
    b->size |= kHeapInUse;
    b->padding = static_cast<uint32_t>(padding);
    char* user = bytes(b) + kHeaderSize + padding;
    const uint32_t back = static_cast<uint32_t>(padding + kHeaderSize);
    std::memcpy(user - sizeof(uint32_t), &back, sizeof(back));
    return user;
}

void build_sub_heap(block_heap* h, char* base, uint64_t size, uint64_t requested_granularity, uint32_t extra) {
    const uint64_t g = granularity_for(requested_granularity);
    h->granularity = g;
    h->mask = ~(g - 1);
    h->extra = extra;
    const uintptr_t a = reinterpret_cast<uintptr_t>(base);
    const uintptr_t end = (a + size) & h->mask;
    const uintptr_t first = (a + g - 1) & h->mask;
    h->end = reinterpret_cast<char*>(end);
    h->lowest_free = h->highest_free = h->block_list = nullptr;
    if (end <= first + g) {  // too small for one block
        h->first_block = nullptr;
        h->end = nullptr;
        return;
    }
    heap_block* b = reinterpret_cast<heap_block*>(first);
    std::memset(b, 0, sizeof(heap_block));
    b->size = static_cast<uint32_t>(end - first - g);
    h->first_block = b;
    h->lowest_free = h->highest_free = h->block_list = b;
}

// ---- the allocators of one sub-heap

void* alloc_bottom(block_heap* h, uint64_t n, uint64_t a) {
    const uint64_t need = need_for(n, h);
    for (heap_block* p = h->lowest_free; p != nullptr; p = p->next_free) {
        const uint64_t d = p->size & kSizeMask;
        const uint64_t padding = padding_for(reinterpret_cast<uintptr_t>(p) + kHeaderSize, a);
        if (padding + need == d) {
            free_list_remove(h, p);
            return hand_out(p, padding);
        }
        if (padding + need + kHeaderSize >= d) continue;
        heap_block* rest = block_at(bytes(p) + kHeaderSize + padding + need);
        std::memset(rest, 0, sizeof(heap_block));
        rest->size = static_cast<uint32_t>(d - padding - need - kHeaderSize);
        free_list_replace(h, p, rest);
        block_list_insert_after(p, rest);
        p->size = static_cast<uint32_t>(padding + need);
        return hand_out(p, padding);
    }
    return nullptr;
}

void* alloc_top(block_heap* h, uint64_t n, uint64_t a) {
    const uint64_t need = need_for(n, h);
    for (heap_block* p = h->highest_free; p != nullptr; p = p->prev_free) {
        const uint64_t d = p->size & kSizeMask;
        const uint64_t padding = padding_for(reinterpret_cast<uintptr_t>(p) + kHeaderSize, a);
        if (padding + need == d) {
            free_list_remove(h, p);
            return hand_out(p, padding);
        }
        if (need + a + kHeaderSize >= d) continue;
        heap_block* s = block_at(bytes(p) + d - need - a);
        std::memset(s, 0, sizeof(heap_block));
        s->size = static_cast<uint32_t>(need + a);
        p->size = static_cast<uint32_t>(d - need - a - kHeaderSize);
        block_list_insert_after(p, s);
        return hand_out(s, padding_for(reinterpret_cast<uintptr_t>(s) + kHeaderSize, a));
    }
    return nullptr;
}

bool can_alloc(const block_heap* h, uint64_t n, uint64_t a, bool from_top) {
    const uint64_t need = need_for(n, h);
    for (heap_block* p = h->lowest_free; p != nullptr; p = p->next_free) {
        const uint64_t d = p->size & kSizeMask;
        const uint64_t padding = padding_for(reinterpret_cast<uintptr_t>(p) + kHeaderSize, a);
        if (padding + need == d) return true;
        if (from_top ? need + a + kHeaderSize < d : padding + need + kHeaderSize < d) return true;
    }
    return false;
}

block_heap* heap_holding(const void* b) {
    for (uint32_t c = 0; c < kHeapCategoryCount; ++c) {
        for (int i = kSubHeapCount - 1; i >= 0; --i) {
            block_heap* h = &g_game_heap.sub_heaps[c][i];
            if (h->first_block != nullptr && b >= static_cast<const void*>(h->first_block) && b < h->end) return h;
        }
    }
    return nullptr;
}

void free_in(block_heap* h, void* block) {
    uint32_t back;
    std::memcpy(&back, static_cast<char*>(block) - sizeof(uint32_t), sizeof(back));
    heap_block* b = block_at(static_cast<char*>(block) - back);
    // A pointer that is no block of this heap gives a header outside it: drop it rather than write there.
    if (back < kHeaderSize || b < h->first_block || bytes(b) >= h->end) return;
    if (is_free(b)) return;

    heap_block* next = b->next;
    heap_block* prev = b->prev;
    if (next != nullptr && is_free(next)) {
        free_list_replace(h, next, b);
        b->size = (b->size & kSizeMask) + next->size + static_cast<uint32_t>(kHeaderSize);
        block_list_remove(h, next);
        if (prev != nullptr && is_free(prev)) {
            prev->size += b->size + static_cast<uint32_t>(kHeaderSize);
            free_list_remove(h, b);
            block_list_remove(h, b);
        }
    } else if (prev != nullptr && is_free(prev)) {
        prev->size += (b->size & kSizeMask) + static_cast<uint32_t>(kHeaderSize);
        block_list_remove(h, b);
    } else {
        free_list_insert_sorted(h, b);
        b->size &= kSizeMask;
    }
}

void track(void* block, uint32_t tag, const char* file, int line) {
    heap_tracking_table& t = g_heap_tracking_table;
    if (t.records == nullptr) return;
    heap_tracking_record& r = t.records[t.cursor];
    std::memset(&r, 0, sizeof(r));
    r.address = reinterpret_cast<uint64_t>(block);
    if (file != nullptr) {
        std::strncpy(r.file, file, sizeof(r.file) - 1);
        r.line = static_cast<uint32_t>(line);
    } else {
        r.caller_tag = tag;
    }
    t.cursor = (t.cursor + 1) % kHeapTrackingRecords;
}

// Allocation from the current sub-heap; the caller holds the lock.
void* allocate_locked(uint64_t n, uint64_t alignment, bool from_top, uint32_t tag, const char* file, int line) {
    block_heap* h = g_game_heap.current;
    void* block = nullptr;
    if (n < kLargestRequest) {
        const uint64_t a = alignment != 0 ? effective_alignment(alignment) : h->granularity;
        block = from_top ? alloc_top(h, n, a) : alloc_bottom(h, n, a);
    }
    track(block, tag, file, line);
    return block;
}

bool from_top_flag() { return g_game_heap.allocate_from_top != 0; }

enum class side { flag, top };

void* allocate(uint64_t n, uint64_t alignment, side where, uint32_t tag, const char* file, int line) {
    std::lock_guard<std::mutex> guard(s_heap_lock);
    return allocate_locked(n, alignment, where == side::top || from_top_flag(), tag, file, line);
}

void free_locked(void* block) {
    if (block_heap* h = heap_holding(block)) free_in(h, block);
}

bool valid_pair(int32_t c, int32_t i) {
    return static_cast<uint32_t>(c) < kHeapCategoryCount && static_cast<uint32_t>(i) < kSubHeapCount;
}

void make_current(uint32_t c, uint32_t i) {
    g_game_heap.current_category = c;
    g_game_heap.current_index = i;
    g_game_heap.current = &g_game_heap.sub_heaps[c][i];
}

thread_local uint64_t t_system_id = 0;

bool on_main_thread() {
    if (t_system_id == 0) t_system_id = static_cast<uint64_t>(syscall(SYS_gettid));
    return t_system_id == g_library_context->main_thread_id;
}

void* crt_alloc(size_t size, size_t alignment) {
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::malloc(size == 0 ? 1 : size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

}  // namespace

namespace heap_detail {

// Heap for the main thread once the heap is up; the C runtime everywhere else.
void* route_new(size_t size, size_t alignment, const void* return_address) {
    if (s_ready.load(std::memory_order_acquire) && on_main_thread())
        return allocate(size, alignment, side::flag, caller_tag(return_address), nullptr, 0);
    return crt_alloc(size, alignment);
}

// The array forms reach the game heap from any thread once it is up.
void* route_new_array(size_t size, size_t alignment, const void* return_address) {
    if (s_ready.load(std::memory_order_acquire))
        return allocate(size, alignment, side::flag, caller_tag(return_address), nullptr, 0);
    return crt_alloc(size, alignment);
}

}  // namespace heap_detail

using heap_detail::route_new_array;

int block_heap::reset() {
    first_block = nullptr;
    end = nullptr;
    category = 0;
    index = 0;
    granularity = 32;
    mask = ~uint64_t(31);
    lowest_free = highest_free = block_list = nullptr;
    return 0;
}

bool heap_contains(const void* address) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    return a >= s_heap_lo.load(std::memory_order_acquire) && a < s_heap_hi.load(std::memory_order_acquire);
}

bool heap_is_initialised() { return s_ready.load(std::memory_order_acquire); }

// ---- entry points

void* heap_alloc_any_thread(size_t size) {
    return route_new_array(size, 0, __builtin_return_address(0));
}

void* heap_alloc_aligned_any_thread(size_t size, size_t alignment) {
    return route_new_array(size, alignment, __builtin_return_address(0));
}

void heap_free_any_thread(void* block) {
    if (block == nullptr) return;
    if (heap_contains(block)) {
        std::lock_guard<std::mutex> guard(s_heap_lock);
        if (s_ready.load(std::memory_order_relaxed)) free_locked(block);
        return;  // a block of a heap that has been shut down is dropped
    }
    std::free(block);
}

void heap_free(void* block) { heap_free_any_thread(block); }

void* heap_alloc_tagged(size_t size, const char* file, int line) {
    if (!heap_is_initialised()) return crt_alloc(size, 0);
    return allocate(size, 0, side::flag, 0, file != nullptr ? file : "", line);
}

void* heap_alloc_aligned_tagged(size_t size, size_t alignment, const char* file, int line) {
    if (!heap_is_initialised()) return crt_alloc(size, alignment);
    return allocate(size, alignment, side::flag, 0, file != nullptr ? file : "", line);
}

void* heap_alloc_tagged_alt(size_t size, const char* file, int line) {
    if (!heap_is_initialised()) return crt_alloc(size, 0);
    return allocate(size, 0, side::top, 0, file != nullptr ? file : "", line);
}

void* heap_alloc_aligned_tagged_alt(size_t size, size_t alignment, const char* file, int line) {
    if (!heap_is_initialised()) return crt_alloc(size, alignment);
    return allocate(size, alignment, side::top, 0, file != nullptr ? file : "", line);
}

// ---- categories

uint32_t heap_push_category(int32_t category, int32_t sub_heap) {
    std::lock_guard<std::mutex> guard(s_heap_lock);
    heap_category_stack& s = g_heap_category_stack;
    if (!valid_pair(category, sub_heap) || s.top + 1 >= kHeapCategoryStackSize) {
        std::fprintf(stderr, "heap_push_category(%d, %d) refused: %s\n", category, sub_heap,
                     valid_pair(category, sub_heap) ? "category stack full" : "no such category");
        return kHeapFail;
    }
    make_current(static_cast<uint32_t>(category), static_cast<uint32_t>(sub_heap));
    ++s.top;
    s.entries[s.top][0] = static_cast<uint32_t>(category);
    s.entries[s.top][1] = static_cast<uint32_t>(sub_heap);
    return 0;
}

uint32_t heap_pop_category() {
    std::lock_guard<std::mutex> guard(s_heap_lock);
    heap_category_stack& s = g_heap_category_stack;
    if (s.top <= 1) {
        std::fputs("heap_pop_category refused: nothing pushed\n", stderr);
        return kHeapFail;
    }
    --s.top;
    make_current(s.entries[s.top][0], s.entries[s.top][1]);
    return 0;
}

int32_t heap_current_category() { return static_cast<int32_t>(g_game_heap.current_category); }

int heap_can_allocate(size_t size) { return heap_can_allocate_aligned(size, 0); }

int heap_can_allocate_aligned(size_t size, size_t alignment) {
    std::lock_guard<std::mutex> guard(s_heap_lock);
    const block_heap* h = g_game_heap.current;
    if (size >= kLargestRequest) return 0;
    const uint64_t a = alignment != 0 ? effective_alignment(alignment) : h->granularity;
    return can_alloc(h, size, a, from_top_flag()) ? 1 : 0;
}

void heap_create_sub_heap(int32_t category, int32_t sub_heap, uint32_t size, uint32_t alignment, int from_top) {
    if (sub_heap == 0 || !valid_pair(category, sub_heap)) return;
    std::lock_guard<std::mutex> guard(s_heap_lock);
    const uint32_t c = static_cast<uint32_t>(category), i = static_cast<uint32_t>(sub_heap);
    const uint32_t saved_c = g_game_heap.current_category, saved_i = g_game_heap.current_index;
    make_current(c, 0);
    const uint64_t bytes_wanted = uint64_t(size) * 2;
    char* memory = static_cast<char*>(allocate_locked(bytes_wanted, alignment, from_top != 0 || from_top_flag(),
                                                      caller_tag(__builtin_return_address(0)), nullptr, 0));
    make_current(saved_c, saved_i);
    // The main heap may not have the room: the sub-heap then stays absent and its allocations fail.
    if (memory == nullptr) return;
    block_heap* h = &g_game_heap.sub_heaps[c][i];
    g_game_heap.sub_heap_memory[c][i] = memory;
    build_sub_heap(h, memory, bytes_wanted, alignment, kExtraBytes);
    h->category = c;
    h->index = i;
}

void heap_destroy_sub_heap(int32_t category, int32_t sub_heap) {
    if (sub_heap == 0 || !valid_pair(category, sub_heap)) return;
    std::lock_guard<std::mutex> guard(s_heap_lock);
    void*& memory = g_game_heap.sub_heap_memory[category][sub_heap];
    if (memory == nullptr) return;
    g_game_heap.sub_heaps[category][sub_heap].reset();
    free_locked(memory);
    memory = nullptr;
}

void heap_set_category_granularity(uint32_t value, int32_t category, int32_t sub_heap) {
    if (!valid_pair(category, sub_heap)) return;
    std::lock_guard<std::mutex> guard(s_heap_lock);
    block_heap& h = g_game_heap.sub_heaps[category][sub_heap];
    h.granularity = granularity_for(value);
    h.mask = ~(h.granularity - 1);
}

uint32_t heap_get_category_stat(int32_t category, int32_t sub_heap) {
    if (!valid_pair(category, sub_heap)) return 0;
    return static_cast<uint32_t>(g_game_heap.sub_heaps[category][sub_heap].granularity);
}

uint32_t heap_block_size(const void* block) {
    if (block == nullptr || !heap_contains(block)) return 0;
    std::lock_guard<std::mutex> guard(s_heap_lock);
    if (heap_holding(block) == nullptr) return 0;
    uint32_t back;
    std::memcpy(&back, static_cast<const char*>(block) - sizeof(uint32_t), sizeof(back));
    const heap_block* b = reinterpret_cast<const heap_block*>(static_cast<const char*>(block) - back);
    return b->size & kSizeMask;
}

uint64_t heap_reserve_size() {
    uint64_t total = 0;
    for (const heap_category_info& c : kHeapCategories) total += c.size;
    return total - kHeapCategories[eHEAP_CATEGORY_DEBUG].size;
}

uint64_t heap_debug_size() { return kHeapCategories[eHEAP_CATEGORY_DEBUG].size; }

// ---- start and stop

uint32_t heap_init(void* memory, uint64_t size) {
    std::lock_guard<std::mutex> guard(s_heap_lock);
    game_heap& g = g_game_heap;
    if (s_ready.load(std::memory_order_relaxed) || size == 0 || size > 0xFFFFFFFFull) return kHeapFail;
    char* base = static_cast<char*>(memory);
    s_block_size = 0;
    if (base == nullptr) {
        release_retired_range();
        // The reservation is lazily backed: only the pages the heap writes become resident.
        void* block = virtual_block_alloc(size + kHeapGraphicsArea);
        if (block == nullptr) return kHeapFail;
        g.block_base = block;
        s_block_size = size + kHeapGraphicsArea;
        base = static_cast<char*>(block) + kHeapGraphicsArea;
    }

    for (heap_region& r : g.regions) r = heap_region{};
    g.regions[0] = heap_region{1, base, static_cast<uint32_t>(size), nullptr, nullptr};
    g.first_region = &g.regions[0];

    make_current(0, 0);
    for (uint32_t c = 0; c < kHeapCategoryCount; ++c) {
        const uint64_t b = kHeapCategories[c].size;
        if (b == 0) continue;
        const uint64_t take = b + kHeapRegionSlack;
        heap_region* chosen = nullptr;
        for (heap_region* r = g.first_region; r != nullptr; r = r->next)
            if (r->state == 1 && r->size == take) { chosen = r; break; }
        if (chosen == nullptr)
            for (heap_region* r = g.first_region; r != nullptr; r = r->next)
                if (r->state == 1 && r->size > take) { chosen = r; break; }
        if (chosen == nullptr) continue;  // this category gets no heap

        heap_region* rest = nullptr;
        if (chosen->size != take)
            for (heap_region& r : g.regions)
                if (r.state == 0) { rest = &r; break; }
        if (rest != nullptr) {
            *rest = heap_region{1, chosen->base + take, static_cast<uint32_t>(chosen->size - take), chosen, chosen->next};
            if (chosen->next != nullptr) chosen->next->prev = rest;
            chosen->next = rest;
            chosen->size = static_cast<uint32_t>(take);
        }
        // Without a spare record the whole region is taken.
        chosen->state = 2;
        block_heap* h = &g.sub_heaps[c][0];
        build_sub_heap(h, chosen->base, b, kHeapCategories[c].granularity, kExtraBytes);
        h->category = c;
        h->index = 0;
        g.category_region[c] = chosen;
        g.sub_heap_memory[c][0] = chosen->base;
    }
    make_current(g_heap_category_stack.entries[g_heap_category_stack.top][0],
                 g_heap_category_stack.entries[g_heap_category_stack.top][1]);

    s_heap_lo.store(reinterpret_cast<uintptr_t>(base), std::memory_order_release);
    s_heap_hi.store(reinterpret_cast<uintptr_t>(base) + size, std::memory_order_release);
    s_ready.store(true, std::memory_order_release);
    return 0;
}

void heap_shutdown() {
    std::lock_guard<std::mutex> guard(s_heap_lock);
    game_heap& g = g_game_heap;
    s_ready.store(false, std::memory_order_release);
    for (auto& row : g.sub_heaps)
        for (block_heap& h : row) h.reset();
    for (auto& row : g.sub_heap_memory)
        for (void*& m : row) m = nullptr;
    for (heap_region*& r : g.category_region) r = nullptr;
    for (heap_region& r : g.regions) r = heap_region{};
    g.first_region = nullptr;
    if (g.block_base != nullptr) {
        release_retired_range();
        if (!retire_block(g.block_base, s_block_size)) {
            // The addresses could not be held: forget the range, late deletes go to the C runtime.
            s_heap_lo.store(0, std::memory_order_release);
            s_heap_hi.store(0, std::memory_order_release);
        }
        g.block_base = nullptr;
    }
    s_block_size = 0;
}

void heap_create_tracking_table() {
    if (g_heap_tracking_table.records != nullptr) return;
    g_heap_tracking_table.records =
        static_cast<heap_tracking_record*>(std::calloc(kHeapTrackingRecords, sizeof(heap_tracking_record)));
    g_heap_tracking_table.cursor = 0;
}

void heap_release_tracking_table() {
    std::lock_guard<std::mutex> guard(s_heap_lock);
    std::free(g_heap_tracking_table.records);
    g_heap_tracking_table.records = nullptr;
    g_heap_tracking_table.cursor = 0;
}

// ---- allocate-from-top flag

// The flag is read under the heap lock by allocations of every thread, so it is written under it too.
void bool_stack_push(int value) {
    std::lock_guard<std::mutex> guard(s_heap_lock);
    g_bool_stack.bits = g_bool_stack.bits * 2 + (value != 0 ? 1u : 0u);
    ++g_bool_stack.depth;
    g_game_heap.allocate_from_top = value != 0 ? 1u : 0u;
}

int bool_stack_pop() {
    std::lock_guard<std::mutex> guard(s_heap_lock);
    g_bool_stack.bits >>= 1;
    --g_bool_stack.depth;
    g_game_heap.allocate_from_top = g_bool_stack.bits & 1u;
    return static_cast<int>(g_game_heap.allocate_from_top);
}

}  // namespace vqd

// ---- the program-wide operator new and delete

namespace vqd::heap_detail {
void* route_new(size_t size, size_t alignment, const void* return_address);
void* route_new_array(size_t size, size_t alignment, const void* return_address);
}  // namespace vqd::heap_detail

namespace {
[[noreturn]] void out_of_memory() { throw std::bad_alloc(); }
}  // namespace

void* operator new(size_t size) {
    void* p = vqd::heap_detail::route_new(size, 0, __builtin_return_address(0));
    if (p == nullptr) out_of_memory();
    return p;
}

void* operator new[](size_t size) {
    void* p = vqd::heap_detail::route_new_array(size, 0, __builtin_return_address(0));
    if (p == nullptr) out_of_memory();
    return p;
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return vqd::heap_detail::route_new(size, 0, __builtin_return_address(0));
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return vqd::heap_detail::route_new_array(size, 0, __builtin_return_address(0));
}

void* operator new(size_t size, std::align_val_t alignment) {
    void* p = vqd::heap_detail::route_new(size, static_cast<size_t>(alignment), __builtin_return_address(0));
    if (p == nullptr) out_of_memory();
    return p;
}

void* operator new[](size_t size, std::align_val_t alignment) {
    void* p = vqd::heap_detail::route_new_array(size, static_cast<size_t>(alignment), __builtin_return_address(0));
    if (p == nullptr) out_of_memory();
    return p;
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return vqd::heap_detail::route_new(size, static_cast<size_t>(alignment), __builtin_return_address(0));
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return vqd::heap_detail::route_new_array(size, static_cast<size_t>(alignment), __builtin_return_address(0));
}

// Every delete goes by where the block lies, not by the thread that frees it.
void operator delete(void* p) noexcept { vqd::heap_free_any_thread(p); }
void operator delete[](void* p) noexcept { vqd::heap_free_any_thread(p); }
void operator delete(void* p, size_t) noexcept { vqd::heap_free_any_thread(p); }
void operator delete[](void* p, size_t) noexcept { vqd::heap_free_any_thread(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { vqd::heap_free_any_thread(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { vqd::heap_free_any_thread(p); }
void operator delete(void* p, std::align_val_t) noexcept { vqd::heap_free_any_thread(p); }
void operator delete[](void* p, std::align_val_t) noexcept { vqd::heap_free_any_thread(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { vqd::heap_free_any_thread(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { vqd::heap_free_any_thread(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { vqd::heap_free_any_thread(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { vqd::heap_free_any_thread(p); }
