#include "engine/base/heap.h"

#include <sched.h>
#include <linux/membarrier.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/base/library_context.h"
#include "engine/base/virtual_block.h"
#include "engine/system/debug_output.h"

namespace vqd {

constinit game_heap g_game_heap = game_heap::create();
constinit heap_tracking_table g_heap_tracking_table;
constinit heap_category_stack g_heap_category_stack;
constinit bool_stack g_bool_stack;
constinit heap_lock heap_critical_section;

namespace {
namespace game_heap_impl {

constexpr uint32_t kSizeMask = 0x7FFFFFFFu;
constexpr uint64_t kHeaderSize = sizeof(heap_block);
constexpr uint32_t kExtraBytes = 4;          // room for the back-distance word
constexpr uint64_t kMinAlignment = 16;
// Requests at or above this cannot be described by a 31-bit size word with its padding.
constexpr uint64_t kLargestRequest = 0x40000000;
constexpr uint32_t kSubHeapSlots = kHeapCategoryCount * kSubHeapCount;

// ---------------------------------------------------------------- the lock

// One round of waiting for another thread: a pause, and after a while the processor given away.
void spin_round(uint32_t& spins) {
    if (++spins < 256) {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    } else {
        sched_yield();
    }
}

// Each thread's tag for the heap lock: the address of a byte of its own, never 0.
constinit thread_local char t_heap_lock_tag = 0;
inline uintptr_t heap_lock_tag() { return reinterpret_cast<uintptr_t>(&t_heap_lock_tag); }

}  // namespace game_heap_impl
}  // namespace

// The owner word is read by other threads only to learn that they are not the owner: a thread finds its own
// tag there only while it holds the lock, since only the holder writes its tag and clears it before leaving.
void heap_lock::enter() {
    const uintptr_t self = game_heap_impl::heap_lock_tag();
    std::atomic_ref<uintptr_t> owner(owner_);
    if (owner.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return;
    }
    std::atomic_ref<uint32_t> word(word_);
    for (uint32_t spins = 0; word.exchange(1, std::memory_order_acquire) != 0;)
        while (word.load(std::memory_order_relaxed) != 0) game_heap_impl::spin_round(spins);
    owner.store(self, std::memory_order_relaxed);
    depth_ = 1;
}

bool heap_lock::try_enter() {
    const uintptr_t self = game_heap_impl::heap_lock_tag();
    std::atomic_ref<uintptr_t> owner(owner_);
    if (owner.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return true;
    }
    if (std::atomic_ref<uint32_t>(word_).exchange(1, std::memory_order_acquire) != 0) return false;
    owner.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
}

void heap_lock::leave() {
    if (--depth_ != 0) return;
    std::atomic_ref<uintptr_t>(owner_).store(0, std::memory_order_relaxed);
    std::atomic_ref<uint32_t>(word_).store(0, std::memory_order_release);
}

bool heap_lock::held_by_caller() const {
    return std::atomic_ref<uintptr_t>(const_cast<uintptr_t&>(owner_)).load(std::memory_order_relaxed) == game_heap_impl::heap_lock_tag();
}

namespace {
namespace game_heap_impl {

// A short lock for the kept-block lists. Its holders stay only for a few list operations, so waiters spin
// (and give the processor away after a while) instead of sleeping. It fills a cache line: the words that
// every allocation reads must not share the line that every locked operation writes.
class alignas(64) heap_spin_lock {
public:
    void lock() {
        for (uint32_t spins = 0; word_.exchange(1, std::memory_order_acquire) != 0;)
            while (word_.load(std::memory_order_relaxed) != 0) spin_round(spins);
    }
    void unlock() { word_.store(0, std::memory_order_release); }

private:
    std::atomic<uint32_t> word_{0};
};

class heap_guard {
public:
    heap_guard() { heap_critical_section.enter(); }
    ~heap_guard() { heap_critical_section.leave(); }
    heap_guard(const heap_guard&) = delete;
    heap_guard& operator=(const heap_guard&) = delete;
};

// Where the game heap's memory lies. Written before s_ready is raised; a retired range is kept after
// shutdown so that a late delete of a game-heap block is dropped instead of reaching the C runtime.
alignas(64) std::atomic<uintptr_t> s_heap_lo{0};
std::atomic<uintptr_t> s_heap_hi{0};
std::atomic<bool> s_ready{false};
uint64_t s_block_size = 0;  // bytes committed by the heap itself (0 when given memory)
// The memory the heap was given by its caller (null when the heap committed its own). It stays the
// caller's: once the heap is shut down the caller may hand it back to the C runtime.
std::atomic<void*> s_given_base{nullptr};
std::atomic<uint64_t> s_generation_source{0};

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

// Fields that allocations of every thread read without the lock are read and written whole.
template <typename T>
T relaxed_load(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <typename T>
void relaxed_store(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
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

void new_generation(block_heap* h) {
    relaxed_store(h->generation, s_generation_source.fetch_add(1, std::memory_order_relaxed) + 1);
}

// ---------------------------------------------------------------- size bins

struct bin_index {
    uint32_t level;
    uint32_t step;
};

// The bin a free block of size d is filed in.
bin_index bin_of(uint64_t d) {
    if (d < kHeapBinSteps) return {0, 0};
    const uint32_t level = 63u - static_cast<uint32_t>(__builtin_clzll(d));
    return {level, static_cast<uint32_t>(d >> (level - 2)) & (kHeapBinSteps - 1)};
}

// The first bin whose every block is at least d bytes (level kHeapBinLevels when there is none).
bin_index bin_at_least(uint64_t d) {
    if (d <= kHeapBinSteps) return bin_of(d);
    const uint32_t level = 63u - static_cast<uint32_t>(__builtin_clzll(d));
    const uint64_t step_size = uint64_t{1} << (level - 2);
    return bin_of(d + step_size - 1);
}

uintptr_t address_of(const heap_block* b) { return reinterpret_cast<uintptr_t>(b); }

bool same_bin(uint64_t a, uint64_t b) {
    const bin_index x = bin_of(a), y = bin_of(b);
    return x.level == y.level && x.step == y.step;
}

void mark_bin(block_heap* h, bin_index i) {
    h->step_bits[i.level] = static_cast<uint8_t>(h->step_bits[i.level] | (1u << i.step));
    h->level_bits |= 1u << i.level;
}

// Files b in the bin of its size at its address position. Most blocks are freed near one end of their
// bin's range, so the walk starts from the nearer end.
void bin_insert(block_heap* h, heap_block* b) {
    const bin_index i = bin_of(b->size & kSizeMask);
    heap_block*& head = h->bins[i.level][i.step];
    heap_block*& tail = h->bin_tails[i.level][i.step];
    const uintptr_t at = address_of(b);
    heap_block* after = nullptr;  // the block of the bin that b follows, null when b becomes the head
    if (tail != nullptr && address_of(tail) < at) {
        after = tail;
    } else if (head != nullptr && address_of(head) < at) {
        if (at - address_of(head) < address_of(tail) - at) {
            after = head;
            while (address_of(after->next_free) < at) after = after->next_free;  // ends before the tail
        } else {
            heap_block* before = tail;
            while (address_of(before->prev_free) > at) before = before->prev_free;  // ends after the head
            after = before->prev_free;
        }
    }
    b->prev_free = after;
    b->next_free = after != nullptr ? after->next_free : head;
    if (b->next_free != nullptr) b->next_free->prev_free = b; else tail = b;
    if (after != nullptr) after->next_free = b; else head = b;
    mark_bin(h, i);
    ++h->free_blocks;
}

// Takes b out of its bin; b's size must still be the one it was filed with.
void bin_remove(block_heap* h, heap_block* b) {
    const bin_index i = bin_of(b->size & kSizeMask);
    heap_block*& head = h->bins[i.level][i.step];
    if (b->prev_free != nullptr) b->prev_free->next_free = b->next_free; else head = b->next_free;
    if (b->next_free != nullptr) b->next_free->prev_free = b->prev_free; else h->bin_tails[i.level][i.step] = b->prev_free;
    b->next_free = b->prev_free = nullptr;
    if (head == nullptr) {
        h->step_bits[i.level] = static_cast<uint8_t>(h->step_bits[i.level] & ~(1u << i.step));
        if (h->step_bits[i.level] == 0) h->level_bits &= ~(1u << i.level);
    }
    --h->free_blocks;
}

// fresh takes old's place in old's bin (its size must file it in the same bin). The caller guarantees
// that no other free block of the bin lies between the two addresses, so the bin stays in address order.
void bin_replace(block_heap* h, heap_block* old, heap_block* fresh) {
    const bin_index i = bin_of(old->size & kSizeMask);
    fresh->prev_free = old->prev_free;
    fresh->next_free = old->next_free;
    if (fresh->prev_free != nullptr) fresh->prev_free->next_free = fresh; else h->bins[i.level][i.step] = fresh;
    if (fresh->next_free != nullptr) fresh->next_free->prev_free = fresh; else h->bin_tails[i.level][i.step] = fresh;
    old->next_free = old->prev_free = nullptr;
}

// Gives free block b the size d: refiled only when the size moves it to another bin.
void bin_resize(block_heap* h, heap_block* b, uint64_t d) {
    if (same_bin(b->size & kSizeMask, d)) {
        b->size = static_cast<uint32_t>(d);
        return;
    }
    bin_remove(h, b);
    b->size = static_cast<uint32_t>(d);
    bin_insert(h, b);
}

// ---------------------------------------------------------------- block list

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

void* hand_out(heap_block* b, uint64_t padding, bool from_top) {
    b->size |= kHeapInUse;
    b->from_top = from_top ? 1 : 0;
    b->padding = static_cast<uint32_t>(padding);
    char* user = bytes(b) + kHeaderSize + padding;
    const uint32_t back = static_cast<uint32_t>(padding + kHeaderSize);
    std::memcpy(user - sizeof(uint32_t), &back, sizeof(back));
    return user;
}

void clear_bins(block_heap* h) {
    h->free_blocks = 0;
    h->level_bits = 0;
    std::memset(h->step_bits, 0, sizeof h->step_bits);
    std::memset(h->bins, 0, sizeof h->bins);
    std::memset(h->bin_tails, 0, sizeof h->bin_tails);
}

void build_sub_heap(block_heap* h, char* base, uint64_t size, uint64_t requested_granularity, uint32_t extra) {
    const uint64_t g = granularity_for(requested_granularity);
    relaxed_store(h->granularity, g);
    h->mask = ~(g - 1);
    h->extra = extra;
    const uintptr_t a = reinterpret_cast<uintptr_t>(base);
    const uintptr_t end = (a + size) & h->mask;
    const uintptr_t first = (a + g - 1) & h->mask;
    clear_bins(h);
    h->block_list = nullptr;
    new_generation(h);
    if (end <= first + g) {  // too small for one block
        relaxed_store(h->first_block, static_cast<heap_block*>(nullptr));
        relaxed_store(h->end, static_cast<char*>(nullptr));
        return;
    }
    heap_block* b = reinterpret_cast<heap_block*>(first);
    std::memset(b, 0, sizeof(heap_block));
    b->size = static_cast<uint32_t>(end - first - g);
    relaxed_store(h->end, reinterpret_cast<char*>(end));
    relaxed_store(h->first_block, b);
    h->block_list = b;
    bin_insert(h, b);
}

// ---------------------------------------------------------------- the allocators of one sub-heap

// Whether free block p can give `need` bytes at alignment a: 1 taken whole, 2 split, 0 not.
int fits_bottom(const heap_block* p, uint64_t need, uint64_t a) {
    const uint64_t d = p->size & kSizeMask;
    const uint64_t padding = padding_for(reinterpret_cast<uintptr_t>(p) + kHeaderSize, a);
    if (padding + need == d) return 1;
    // A block only a little larger is left alone: the rest would be too small for a header.
    return padding + need + kHeaderSize < d ? 2 : 0;
}

int fits_top(const heap_block* p, uint64_t need, uint64_t a) {
    const uint64_t d = p->size & kSizeMask;
    const uint64_t padding = padding_for(reinterpret_cast<uintptr_t>(p) + kHeaderSize, a);
    if (padding + need == d) return 1;
    return need + a + kHeaderSize < d ? 2 : 0;
}

// Finds the free block for need bytes at alignment a: the lowest block that fits for an allocation from
// the bottom, the highest for one from the top, so that what is allocated from the top (loader objects)
// and what is allocated from the bottom (long-lived data) stay at their own ends of the sub-heap. Every
// block of the bins from `sure` on fits, so the lowest (highest) of each such bin is its head (tail); in
// the bins below, blocks may be a little too small and are looked at one by one, but only those that lie
// beyond the best block found so far. Null when none fits.
heap_block* find_fit(const block_heap* h, uint64_t need, uint64_t a, bool from_top) {
    const bin_index own = bin_of(need);
    // The worst padding is a - 8 and a split needs a header more.
    const bin_index sure = bin_at_least(need + (from_top ? a : a - 8) + kHeaderSize + 8);
    heap_block* best = nullptr;
    auto better = [&](const heap_block* p) {
        return best == nullptr || (from_top ? address_of(p) > address_of(best) : address_of(p) < address_of(best));
    };
    for (uint32_t levels = h->level_bits & (~0u << own.level); levels != 0; levels &= levels - 1) {
        const uint32_t level = static_cast<uint32_t>(__builtin_ctz(levels));
        for (uint32_t steps = h->step_bits[level]; steps != 0; steps &= steps - 1) {
            const uint32_t step = static_cast<uint32_t>(__builtin_ctz(steps));
            if (level == own.level && step < own.step) continue;
            const bool certain = level > sure.level || (level == sure.level && step >= sure.step);
            if (certain) {
                heap_block* p = from_top ? h->bin_tails[level][step] : h->bins[level][step];
                if (better(p)) best = p;
                continue;
            }
            if (from_top) {
                for (heap_block* p = h->bin_tails[level][step]; p != nullptr && better(p); p = p->prev_free)
                    if (fits_top(p, need, a) != 0) { best = p; break; }
            } else {
                for (heap_block* p = h->bins[level][step]; p != nullptr && better(p); p = p->next_free)
                    if (fits_bottom(p, need, a) != 0) { best = p; break; }
            }
        }
    }
    return best;
}

void* alloc_bottom(block_heap* h, uint64_t n, uint64_t a) {
    const uint64_t need = need_for(n, h);
    heap_block* p = find_fit(h, need, a, false);
    if (p == nullptr) return nullptr;
    const uint64_t d = p->size & kSizeMask;
    const uint64_t padding = padding_for(reinterpret_cast<uintptr_t>(p) + kHeaderSize, a);
    if (padding + need == d) {
        bin_remove(h, p);
        return hand_out(p, padding, false);
    }
    // The rest becomes a free block right after the allocation, taking p's place.
    heap_block* rest = block_at(bytes(p) + kHeaderSize + padding + need);
    std::memset(rest, 0, sizeof(heap_block));
    const uint64_t rest_size = d - padding - need - kHeaderSize;
    if (same_bin(d, rest_size)) {
        bin_replace(h, p, rest);
        rest->size = static_cast<uint32_t>(rest_size);
    } else {
        bin_remove(h, p);
        rest->size = static_cast<uint32_t>(rest_size);
        bin_insert(h, rest);
    }
    block_list_insert_after(p, rest);
    p->size = static_cast<uint32_t>(padding + need);
    return hand_out(p, padding, false);
}

// Carves the block from the top end of a free block, so that it ends where that block ended.
void* alloc_top(block_heap* h, uint64_t n, uint64_t a) {
    const uint64_t need = need_for(n, h);
    heap_block* p = find_fit(h, need, a, true);
    if (p == nullptr) return nullptr;
    const uint64_t d = p->size & kSizeMask;
    const uint64_t padding = padding_for(reinterpret_cast<uintptr_t>(p) + kHeaderSize, a);
    if (padding + need == d) {
        bin_remove(h, p);
        return hand_out(p, padding, true);
    }
    heap_block* s = block_at(bytes(p) + d - need - a);
    std::memset(s, 0, sizeof(heap_block));
    s->size = static_cast<uint32_t>(need + a);
    bin_resize(h, p, d - need - a - kHeaderSize);
    block_list_insert_after(p, s);
    return hand_out(s, padding_for(reinterpret_cast<uintptr_t>(s) + kHeaderSize, a), true);
}

bool can_alloc(const block_heap* h, uint64_t n, uint64_t a, bool from_top) {
    if (h->first_block == nullptr) return false;
    return find_fit(h, need_for(n, h), a, from_top) != nullptr;
}

// Bit i of a category's word: its sub-heap i is carved. Written under the lock; every free reads it, so
// that it looks only at the sub-heaps that exist.
std::atomic<uint32_t> s_carved[kHeapCategoryCount] = {};

// The sub-heap whose range holds b: within the category whose main heap holds it, the highest carved
// sub-heap that holds it (they lie inside the main heap).
block_heap* sub_heap_of_category(uint32_t c, const void* b) {
    for (uint32_t carved = s_carved[c].load(std::memory_order_acquire); carved != 0;) {
        const uint32_t i = 31u - static_cast<uint32_t>(__builtin_clz(carved));
        carved &= ~(1u << i);
        block_heap* h = &g_game_heap.sub_heaps[c][i];
        const void* lo = relaxed_load(h->first_block);
        if (lo != nullptr && b >= lo && b < static_cast<const void*>(relaxed_load(h->end))) return h;
    }
    return &g_game_heap.sub_heaps[c][0];
}

block_heap* heap_holding(const void* b) {
    // Most blocks are freed into the category they were allocated from while it is current.
    const uint32_t current = relaxed_load(g_game_heap.current_category);
    if (current < kHeapCategoryCount) {
        const block_heap* main_heap = &g_game_heap.sub_heaps[current][0];
        const void* first = relaxed_load(main_heap->first_block);
        if (first != nullptr && b >= first && b < static_cast<const void*>(relaxed_load(main_heap->end)))
            return sub_heap_of_category(current, b);
    }
    for (uint32_t c = 0; c < kHeapCategoryCount; ++c) {
        block_heap* main_heap = &g_game_heap.sub_heaps[c][0];
        const void* first = relaxed_load(main_heap->first_block);
        if (first == nullptr || b < first || b >= static_cast<const void*>(relaxed_load(main_heap->end))) continue;
        return sub_heap_of_category(c, b);
    }
    return nullptr;
}

// The header of a user pointer of h, or null when the pointer cannot be a block of h.
heap_block* header_of(const block_heap* h, const void* block) {
    uint32_t back;
    std::memcpy(&back, static_cast<const char*>(block) - sizeof(uint32_t), sizeof(back));
    heap_block* b = block_at(const_cast<char*>(static_cast<const char*>(block)) - back);
    const void* first = relaxed_load(h->first_block);
    if (back < kHeaderSize || static_cast<const void*>(b) < first || bytes(b) >= relaxed_load(h->end)) return nullptr;
    return b;
}

void free_in(block_heap* h, void* block) {
    heap_block* b = header_of(h, block);
    // A pointer that is no block of this heap gives a header outside it: drop it rather than write there.
    if (b == nullptr || is_free(b)) return;
    // A block that a thread keeps was freed already.
    if (std::atomic_ref<uint32_t>(b->kept).load(std::memory_order_relaxed) == kHeapKeptMark) return;
    heap_block* next = b->next;
    heap_block* prev = b->prev;
    b->size &= kSizeMask;
    b->from_top = 0;
    const bool next_free = next != nullptr && is_free(next);
    const bool prev_free = prev != nullptr && is_free(prev);
    if (prev_free) {
        // prev absorbs b (and the free block after it): prev keeps its address.
        uint64_t merged = (prev->size & kSizeMask) + b->size + kHeaderSize;
        if (next_free) {
            merged += next->size + kHeaderSize;
            bin_remove(h, next);
            block_list_remove(h, next);
        }
        block_list_remove(h, b);
        bin_resize(h, prev, merged);
    } else if (next_free) {
        // b takes the place of the free block right after it; no free block lies between the two.
        const uint64_t merged = uint64_t(b->size) + next->size + kHeaderSize;
        if (same_bin(next->size, merged)) {
            bin_replace(h, next, b);
        } else {
            bin_remove(h, next);
            b->size = static_cast<uint32_t>(merged);
            bin_insert(h, b);
        }
        b->size = static_cast<uint32_t>(merged);
        block_list_remove(h, next);
    } else {
        bin_insert(h, b);
    }
}

// ---------------------------------------------------------------- tracking

void track(void* block, uint32_t tag, const char* file, int line) {
    heap_tracking_table& t = g_heap_tracking_table;
    heap_tracking_record* records = std::atomic_ref<heap_tracking_record*>(t.records).load(std::memory_order_acquire);
    if (records == nullptr) return;
    std::atomic_ref<uint32_t> cursor(t.cursor);
    uint32_t at = cursor.load(std::memory_order_relaxed);
    while (!cursor.compare_exchange_weak(at, (at + 1) % kHeapTrackingRecords, std::memory_order_relaxed)) {
    }
    heap_tracking_record& r = records[at];
    std::memset(&r, 0, sizeof(r));
    r.address = reinterpret_cast<uint64_t>(block);
    if (file != nullptr) {
        std::strncpy(r.file, file, sizeof(r.file) - 1);
        r.line = static_cast<uint32_t>(line);
    } else {
        r.caller_tag = tag;
    }
}

// ---------------------------------------------------------------- blocks kept by each thread

// A thread keeps the blocks it frees in bins of its own, one set per sub-heap, and hands them out
// again without the heap lock. A kept block stays in use for its sub-heap; it goes back when the bin is
// full, when the thread ends or flushes, or when its sub-heap runs out of room for any thread: every set
// is listed by sub-heap, so that an allocation that finds no room takes back what all threads keep
// before it fails. Locks are taken in one order: heap lock, then the list's lock, then a set (its owner's
// busy word or another thread's claim, see owner_enter); a set is never held while a lock is taken. Size
// classes follow the granularity: a block of class k has (k + 1) x granularity - 64 bytes from its user
// pointer to its end, so that the next block's user pointer is aligned without padding. Larger blocks,
// up to sixteen times the largest of those, are filed by quarter steps of a power of two: such a class
// holds blocks of different sizes, and a request takes one from the first class whose every block is
// large enough. The large classes have a budget of their own, so that a few large blocks do not push the
// small ones out.
constexpr uint32_t kKeptSmallClasses = 32;
constexpr uint32_t kKeptLargeLevels = 4;
constexpr uint32_t kKeptClasses = kKeptSmallClasses + kHeapBinSteps * kKeptLargeLevels;
constexpr uint32_t kKeptMaxPerClass = 64;
constexpr uint64_t kKeptBudget = 1024 * 1024;  // bytes one thread keeps of one sub-heap at most
constexpr uint64_t kRefillBytes = 16 * 1024;   // about this much is taken at once when a class runs dry
constexpr uint32_t kRefillMaxBlocks = 16;

struct kept_bin {
    void* head;  // the user pointers are linked through their first word
    uint32_t count;
};

struct kept_set {
    // The owner's use of its bins against another thread taking them back (see owner_enter): busy is
    // the owner's word, claimed the other thread's.
    std::atomic<uint32_t> busy;
    std::atomic<uint32_t> claimed;
    kept_set* next;       // the sets of the same sub-heap
    kept_set* prev;
    uint64_t generation;
    uint64_t granularity;
    uint64_t bytes;        // of every class
    uint64_t large_bytes;  // of the large classes
    uint64_t budget;       // of the small classes, and again of the large ones
    kept_bin bins[kKeptClasses];
};

thread_local constinit kept_set* t_kept[kSubHeapSlots] = {};

constinit heap_spin_lock s_kept_list_lock;
constinit kept_set* s_kept_sets[kSubHeapSlots] = {};

// The owner of a set works on its bins without a locked instruction: it raises busy and then reads
// claimed, while a thread that takes the bins back raises claimed and then reads busy, so that at least one
// of them sees the other. The owner's side needs only a compiler fence when the process can make every
// running thread pass a full fence at the other side's request (membarrier): taking blocks back is rare,
// handing them out is not. Without that, both sides use a full fence.
std::atomic<bool> s_asymmetric_fence{false};

void enable_asymmetric_fence() {
    if (s_asymmetric_fence.load(std::memory_order_relaxed)) return;
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0)
        s_asymmetric_fence.store(true, std::memory_order_relaxed);
}

void owner_fence() {
    if (s_asymmetric_fence.load(std::memory_order_relaxed)) std::atomic_signal_fence(std::memory_order_seq_cst);
    else std::atomic_thread_fence(std::memory_order_seq_cst);
}

void other_fence() {
    if (!s_asymmetric_fence.load(std::memory_order_relaxed) ||
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        std::atomic_thread_fence(std::memory_order_seq_cst);
}

void wait_while_set(const std::atomic<uint32_t>& word) {
    for (uint32_t spins = 0; word.load(std::memory_order_acquire) != 0;) spin_round(spins);
}

[[gnu::always_inline]] inline void owner_enter(kept_set* set) {
    for (;;) {
        set->busy.store(1, std::memory_order_relaxed);
        owner_fence();
        if (set->claimed.load(std::memory_order_acquire) == 0) return;
        set->busy.store(0, std::memory_order_release);
        wait_while_set(set->claimed);
    }
}

void owner_leave(kept_set* set) { set->busy.store(0, std::memory_order_release); }

// Another thread's claim on sets; the caller holds the heap lock, so claims never meet each other. Every
// set is claimed first and waited for after one fence.
void other_claim(kept_set* set) { set->claimed.store(1, std::memory_order_relaxed); }
void other_wait(kept_set* set) { wait_while_set(set->busy); }
void other_release(kept_set* set) { set->claimed.store(0, std::memory_order_release); }

class kept_lock {
public:
    explicit kept_lock(kept_set* set) : set_(set) { owner_enter(set_); }
    ~kept_lock() { owner_leave(set_); }
    kept_lock(const kept_lock&) = delete;
    kept_lock& operator=(const kept_lock&) = delete;

private:
    kept_set* set_;
};

void list_kept(kept_set* set, uint32_t slot) {
    s_kept_list_lock.lock();
    set->prev = nullptr;
    set->next = s_kept_sets[slot];
    if (set->next != nullptr) set->next->prev = set;
    s_kept_sets[slot] = set;
    s_kept_list_lock.unlock();
}

void unlist_kept(kept_set* set, uint32_t slot) {
    s_kept_list_lock.lock();
    if (set->prev != nullptr) set->prev->next = set->next; else s_kept_sets[slot] = set->next;
    if (set->next != nullptr) set->next->prev = set->prev;
    s_kept_list_lock.unlock();
}

uint32_t slot_of(const block_heap* h) {
    return static_cast<uint32_t>(h - &g_game_heap.sub_heaps[0][0]);
}

uint64_t class_span(uint32_t k, uint64_t g) { return (k + 1) * g; }
uint64_t class_need(uint32_t k, uint64_t g) { return class_span(k, g) - kHeaderSize; }

// Granularities are powers of two: classes are counted by shifts.
uint32_t granularity_shift(uint64_t g) { return static_cast<uint32_t>(__builtin_ctzll(g)); }

// The class a kept block of `span` bytes (header to end, a multiple of the granularity) is filed in, or
// kKeptClasses when it is too large to keep.
uint32_t class_of_span(uint64_t span, uint32_t shift) {
    const uint64_t k = (span >> shift) - 1;
    if (k < kKeptSmallClasses) return static_cast<uint32_t>(k);
    const uint32_t first = shift + 5;  // the level of kKeptSmallClasses granularity steps
    const uint32_t level = 63u - static_cast<uint32_t>(__builtin_clzll(span));
    if (level >= first + kKeptLargeLevels) return kKeptClasses;
    return kKeptSmallClasses + (level - first) * kHeapBinSteps + static_cast<uint32_t>((span >> (level - 2)) & 3);
}

// The smallest span of a block of class c.
uint64_t class_lower_span(uint32_t c, uint32_t shift) {
    if (c < kKeptSmallClasses) return uint64_t(c + 1) << shift;
    const uint32_t level = shift + 5 + (c - kKeptSmallClasses) / kHeapBinSteps;
    return (uint64_t{1} << level) + uint64_t((c - kKeptSmallClasses) % kHeapBinSteps) * (uint64_t{1} << (level - 2));
}

// The span (header to end, in whole granularity steps) a plain request of n bytes needs.
uint64_t span_of_request(uint64_t n, uint64_t g) {
    return (((n + kExtraBytes + 7) & ~uint64_t(7)) + kHeaderSize + g - 1) & ~(g - 1);
}

// Bytes from a block's header to its end.
uint64_t block_span(const heap_block* b) { return (b->size & kSizeMask) - b->padding + kHeaderSize; }

// What a set keeps of the group (small or large classes) of class k.
uint64_t group_bytes(const kept_set* set, uint32_t k) {
    return k < kKeptSmallClasses ? set->bytes - set->large_bytes : set->large_bytes;
}

heap_block* header_unchecked(void* p) {
    uint32_t back;
    std::memcpy(&back, static_cast<char*>(p) - sizeof(uint32_t), sizeof(back));
    return block_at(static_cast<char*>(p) - back);
}

// A kept block is linked through its header's free-list word (unused while the block is in use), so that
// keeping and handing it out touch only the header's cache line, not the caller's memory.
void* kept_next(heap_block* b) { return b->next_free; }
void kept_link(heap_block* b, void* next) { b->next_free = static_cast<heap_block*>(next); }

// Gives every block of one set back to its sub-heap; the caller holds the lock and has checked that
// the set belongs to the sub-heap's current generation.
void return_kept_locked(block_heap* h, kept_set* set) {
    for (kept_bin& bin : set->bins) {
        for (void* p = bin.head; p != nullptr;) {
            heap_block* b = header_unchecked(p);
            void* next = kept_next(b);
            b->next_free = nullptr;
            std::atomic_ref<uint32_t>(b->kept).store(0, std::memory_order_relaxed);
            free_in(h, p);
            p = next;
        }
        bin = kept_bin{};
    }
    set->bytes = 0;
    set->large_bytes = 0;
}

// Drops a set whose sub-heap was rebuilt since: its blocks went with the old memory.
void forget_kept(kept_set* set) {
    for (kept_bin& bin : set->bins) bin = kept_bin{};
    set->bytes = 0;
    set->large_bytes = 0;
}

// A set starts over for a (re)built sub-heap: at most 1/32 of the sub-heap is kept by one thread.
void adopt_generation(const block_heap* h, kept_set* set, uint64_t generation, uint64_t g) {
    set->generation = generation;
    set->granularity = g;
    const char* first = bytes(relaxed_load(h->first_block));
    const char* end = relaxed_load(h->end);
    const uint64_t size = first != nullptr && end > first ? static_cast<uint64_t>(end - first) : 0;
    set->budget = size / 32 < kKeptBudget ? size / 32 : kKeptBudget;
}

void release_thread_kept() {
    for (uint32_t slot = 0; slot < kSubHeapSlots; ++slot) {
        kept_set* set = t_kept[slot];
        if (set == nullptr) continue;
        {
            heap_guard guard;
            unlist_kept(set, slot);  // from here on no other thread reaches the set
            block_heap* h = &g_game_heap.sub_heaps[0][0] + slot;
            if (set->bytes != 0 && s_ready.load(std::memory_order_relaxed) && h->generation == set->generation)
                return_kept_locked(h, set);
        }
        set->~kept_set();
        std::free(set);
        t_kept[slot] = nullptr;
    }
}

// Returns the thread's blocks when it ends.
struct kept_owner {
    ~kept_owner() { release_thread_kept(); }
};

// The calling thread's set for h in h's generation (emptied when it was of an older one); null when
// no set can be had.
[[gnu::noinline]] kept_set* kept_for_slow(block_heap* h, uint64_t generation, uint64_t g) {
    const uint32_t slot = slot_of(h);
    kept_set*& set = t_kept[slot];
    if (set == nullptr) {
        static thread_local kept_owner owner;
        (void)&owner;
        void* memory = std::calloc(1, sizeof(kept_set));
        if (memory == nullptr) return nullptr;
        set = new (memory) kept_set{};
        adopt_generation(h, set, generation, g);
        list_kept(set, slot);
    } else if (set->generation != generation) {
        kept_lock lock(set);
        forget_kept(set);
        adopt_generation(h, set, generation, g);
    } else if (set->granularity != g) {
        // Classed for the old granularity: the blocks are still the sub-heap's, so they go back to it.
        heap_guard guard;
        kept_lock lock(set);
        if (h->generation == set->generation) return_kept_locked(h, set); else forget_kept(set);
        adopt_generation(h, set, generation, g);
    }
    return set;
}

// Only the owner writes a set's generation and granularity, so it reads them without the set's lock.
inline kept_set* kept_for(block_heap* h, uint64_t generation, uint64_t g) {
    kept_set* set = t_kept[slot_of(h)];
    if (set != nullptr && set->generation == generation && set->granularity == g) [[likely]] return set;
    return kept_for_slow(h, generation, g);
}

void* pop_kept(kept_set* set, uint32_t k) {
    kept_bin& bin = set->bins[k];
    void* p = bin.head;
    if (p == nullptr) return nullptr;
    heap_block* b = header_unchecked(p);
    bin.head = kept_next(b);
    b->next_free = nullptr;
    --bin.count;
    const uint64_t span = block_span(b);
    set->bytes -= span;
    if (k >= kKeptSmallClasses) set->large_bytes -= span;
    std::atomic_ref<uint32_t>(b->kept).store(0, std::memory_order_relaxed);
    return p;
}

void push_kept(kept_set* set, uint32_t k, void* p) {
    heap_block* b = header_unchecked(p);
    std::atomic_ref<uint32_t>(b->kept).store(kHeapKeptMark, std::memory_order_relaxed);
    kept_bin& bin = set->bins[k];
    kept_link(b, bin.head);
    bin.head = p;
    ++bin.count;
    const uint64_t span = block_span(b);
    set->bytes += span;
    if (k >= kKeptSmallClasses) set->large_bytes += span;
}

}  // namespace game_heap_impl
}  // namespace

namespace {
namespace game_heap_impl {

bool from_top_flag() { return relaxed_load(g_game_heap.allocate_from_top) != 0; }

enum class side { flag, top };

// Takes back the blocks every thread keeps of h; the caller holds the heap lock. True when any came back.
bool reclaim_kept_locked(block_heap* h) {
    bool any = false;
    s_kept_list_lock.lock();
    kept_set* const sets = s_kept_sets[slot_of(h)];
    if (sets != nullptr) {
        for (kept_set* set = sets; set != nullptr; set = set->next) other_claim(set);
        other_fence();
        for (kept_set* set = sets; set != nullptr; set = set->next) {
            other_wait(set);
            if (set->bytes != 0 && set->generation == h->generation) {
                return_kept_locked(h, set);
                any = true;
            }
            other_release(set);
        }
    }
    s_kept_list_lock.unlock();
    return any;
}

// Allocation from sub-heap h; the caller holds the lock. When h has no room, the blocks all threads
// keep of h go back first and the allocation is tried once more.
void* alloc_in_locked(block_heap* h, uint64_t n, uint64_t alignment, bool from_top) {
    if (n >= kLargestRequest || h->first_block == nullptr) return nullptr;
    const uint64_t a = alignment != 0 ? effective_alignment(alignment) : h->granularity;
    void* block = from_top ? alloc_top(h, n, a) : alloc_bottom(h, n, a);
    if (block == nullptr && reclaim_kept_locked(h)) block = from_top ? alloc_top(h, n, a) : alloc_bottom(h, n, a);
    return block;
}

// Allocation from the current sub-heap; the caller holds the lock.
void* allocate_locked(uint64_t n, uint64_t alignment, bool from_top, uint32_t tag, const char* file, int line) {
    void* block = alloc_in_locked(g_game_heap.current, n, alignment, from_top);
    track(block, tag, file, line);
    return block;
}

// A class ran dry: a few blocks of it (about kRefillBytes, fewer of the larger classes) are taken under
// one lock, one for the caller, the rest kept.
void* refill_kept(block_heap* h, kept_set* set, uint32_t k) {
    heap_guard guard;
    if (h->first_block == nullptr) return nullptr;
    if (h->generation != set->generation || h->granularity != set->granularity) {
        kept_lock lock(set);
        if (h->generation == set->generation) return_kept_locked(h, set); else forget_kept(set);
        adopt_generation(h, set, h->generation, h->granularity);
        if (k >= kKeptClasses) return nullptr;
    }
    const uint64_t g = h->granularity;
    const uint64_t request = class_need(k, g) - kExtraBytes;  // its need is the class's
    void* first = alloc_in_locked(h, request, g, false);
    if (first == nullptr) return nullptr;
    const uint64_t span = class_span(k, g);
    uint64_t blocks = kRefillBytes / span;
    if (blocks > kRefillMaxBlocks) blocks = kRefillMaxBlocks;
    kept_lock lock(set);
    for (uint64_t i = 1; i < blocks && group_bytes(set, k) + span <= set->budget / 2; ++i) {
        void* more = alloc_bottom(h, request, g);
        if (more == nullptr) break;
        push_kept(set, k, more);
    }
    return first;
}

// The class of the kept block that serves a request of `span` bytes, whose own class is `own`, or
// kKeptClasses when no kept block does: a small request takes one of its class; a large one the last
// block of its own class when that one is large enough, else one of the next class or the one after
// (every block of those is large enough).
uint32_t kept_class_serving(const kept_set* set, uint64_t span, uint32_t own, uint64_t g) {
    if (own < kKeptSmallClasses) return set->bins[own].head != nullptr ? own : kKeptClasses;
    if (set->bins[own].head != nullptr && block_span(header_unchecked(set->bins[own].head)) >= span) return own;
    const uint32_t k = class_lower_span(own, granularity_shift(g)) < span ? own + 1 : own;
    for (uint32_t c = k; c < k + 2 && c < kKeptClasses; ++c)
        if (set->bins[c].head != nullptr) return c;
    return kKeptClasses;
}

// Plain allocations up to the largest kept class come from the blocks the thread keeps; null when
// this path does not serve the request (the locked path then does).
void* allocate_kept(uint64_t n) {
    block_heap* h = relaxed_load(g_game_heap.current);
    if (relaxed_load(h->first_block) == nullptr) return nullptr;
    const uint64_t g = relaxed_load(h->granularity);
    const uint64_t span = span_of_request(n, g);
    const uint32_t own = class_of_span(span, granularity_shift(g));
    if (own >= kKeptClasses) return nullptr;
    kept_set* set = kept_for(h, relaxed_load(h->generation), g);
    if (set == nullptr) return nullptr;
    {
        kept_lock lock(set);
        const uint32_t c = kept_class_serving(set, span, own, g);
        if (c < kKeptClasses) return pop_kept(set, c);
    }
    if (own < kKeptSmallClasses) return refill_kept(h, set, own);
    // A large class is not refilled (its blocks come back as they are freed): the block is taken at the
    // request's size, rounded up to whole granularity steps so that it can be kept once it is freed. Only
    // where the request itself would be served: a rounded one may fit a free block exactly that the
    // request would have to split and cannot. Else the locked path serves the request as it is.
    if (span > set->budget) return nullptr;
    heap_guard guard;
    if (h->first_block == nullptr || h->granularity != g || find_fit(h, need_for(n, h), g, false) == nullptr) return nullptr;
    return alloc_bottom(h, span - kHeaderSize - kExtraBytes, g);
}

void* allocate(uint64_t n, uint64_t alignment, side where, uint32_t tag, const char* file, int line) {
    if (where == side::flag && alignment == 0 && n < kLargestRequest && !from_top_flag()) {
        if (void* p = allocate_kept(n)) {
            track(p, tag, file, line);
            return p;
        }
    }
    heap_guard guard;
    return allocate_locked(n, alignment, where == side::top || from_top_flag(), tag, file, line);
}

void free_locked(void* block) {
    if (block_heap* h = heap_holding(block)) free_in(h, block);
}

// A freed block that fits a class is kept by the freeing thread while its bin and budget have room;
// true when it was kept (or was found freed already).
bool keep_freed(block_heap* h, void* block) {
    heap_block* b = header_of(h, block);
    if (b == nullptr) return true;  // no block of this heap: dropped
    const uint32_t size = b->size;
    if ((size & kHeapInUse) == 0) return true;  // freed already
    // A block from the top goes back to its sub-heap at once: kept, it would be handed out again to an
    // allocation from the bottom.
    if (b->from_top != 0) return false;
    const uint64_t g = relaxed_load(h->granularity);
    const uint64_t usable = (size & kSizeMask) - b->padding;
    const uint64_t span = usable + kHeaderSize;
    if ((reinterpret_cast<uintptr_t>(block) & (g - 1)) != 0 || (span & (g - 1)) != 0) return false;
    const uint32_t k = class_of_span(span, granularity_shift(g));
    if (k >= kKeptClasses) return false;
    kept_set* set = kept_for(h, relaxed_load(h->generation), g);
    if (set == nullptr) return false;
    {
        kept_lock lock(set);
        if (set->bins[k].count < kKeptMaxPerClass && group_bytes(set, k) + span <= set->budget) {
            // Only the freeing thread marks a block kept and only its owner clears the mark, so a load
            // tells a second free of the same block.
            if (std::atomic_ref<uint32_t>(b->kept).load(std::memory_order_relaxed) == kHeapKeptMark)
                return true;  // freed twice
            push_kept(set, k, block);
            return true;
        }
    }
    // Full: under one lock, this block goes back with half of its class, and when the budget is what ran
    // out, half of every other class of its group too, so that the next frees are kept again.
    heap_guard guard;
    if (!s_ready.load(std::memory_order_relaxed)) return true;  // the heap was shut down meanwhile: dropped
    if (h->generation != set->generation) return false;
    kept_lock lock(set);
    const bool over_budget = group_bytes(set, k) + span > set->budget;
    const bool large = k >= kKeptSmallClasses;
    for (uint32_t c = 0; c < kKeptClasses; ++c) {
        if (c != k && (!over_budget || (c >= kKeptSmallClasses) != large)) continue;
        kept_bin& bin = set->bins[c];
        for (uint32_t n = (bin.count + 1) / 2; n > 0 && bin.head != nullptr; --n) free_in(h, pop_kept(set, c));
    }
    free_in(h, block);
    return true;
}

bool valid_pair(int32_t c, int32_t i) {
    return static_cast<uint32_t>(c) < kHeapCategoryCount && static_cast<uint32_t>(i) < kSubHeapCount;
}

void make_current(uint32_t c, uint32_t i) {
    relaxed_store(g_game_heap.current_category, c);
    relaxed_store(g_game_heap.current_index, i);
    relaxed_store(g_game_heap.current, &g_game_heap.sub_heaps[c][i]);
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

}  // namespace game_heap_impl
}  // namespace


namespace heap_detail {

// Heap for the main thread once the heap is up; the C runtime everywhere else.
void* route_new(size_t size, size_t alignment, const void* return_address) {
    if (game_heap_impl::s_ready.load(std::memory_order_acquire) && game_heap_impl::on_main_thread())
        return game_heap_impl::allocate(size, alignment, game_heap_impl::side::flag, game_heap_impl::caller_tag(return_address), nullptr, 0);
    return game_heap_impl::crt_alloc(size, alignment);
}

// The array forms reach the game heap from any thread once it is up.
void* route_new_array(size_t size, size_t alignment, const void* return_address) {
    if (game_heap_impl::s_ready.load(std::memory_order_acquire))
        return game_heap_impl::allocate(size, alignment, game_heap_impl::side::flag, game_heap_impl::caller_tag(return_address), nullptr, 0);
    return game_heap_impl::crt_alloc(size, alignment);
}

}  // namespace heap_detail

using heap_detail::route_new_array;

int block_heap::reset() {
    game_heap_impl::relaxed_store(first_block, static_cast<heap_block*>(nullptr));
    game_heap_impl::relaxed_store(end, static_cast<char*>(nullptr));
    category = 0;
    index = 0;
    game_heap_impl::relaxed_store(granularity, uint64_t{32});
    mask = ~uint64_t(31);
    block_list = nullptr;
    game_heap_impl::clear_bins(this);
    game_heap_impl::new_generation(this);
    return 0;
}

bool heap_contains(const void* address) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    return a >= game_heap_impl::s_heap_lo.load(std::memory_order_acquire) && a < game_heap_impl::s_heap_hi.load(std::memory_order_acquire);
}

bool heap_is_initialised() { return game_heap_impl::s_ready.load(std::memory_order_acquire); }

// ---- entry points

void* heap_alloc_any_thread(size_t size) {
    return route_new_array(size, 0, __builtin_return_address(0));
}

void* heap_alloc_aligned_any_thread(size_t size, size_t alignment) {
    return route_new_array(size, alignment, __builtin_return_address(0));
}

void heap_free_any_thread(void* block) {
    if (block == nullptr) return;
    if (!heap_contains(block)) {
        std::free(block);
        return;
    }
    if (!game_heap_impl::s_ready.load(std::memory_order_acquire)) {
        // The caller's own memory that a shut-down heap was given goes back to the C runtime, and the range
        // is forgotten: the C runtime may place new blocks there. Any other block of the heap is dropped.
        void* given = game_heap_impl::s_given_base.load(std::memory_order_acquire);
        if (given != nullptr && block == given &&
            game_heap_impl::s_given_base.compare_exchange_strong(given, nullptr, std::memory_order_acq_rel)) {
            game_heap_impl::s_heap_lo.store(0, std::memory_order_release);
            game_heap_impl::s_heap_hi.store(0, std::memory_order_release);
            std::free(block);
        }
        return;
    }
    block_heap* h = game_heap_impl::heap_holding(block);
    if (h == nullptr || game_heap_impl::keep_freed(h, block)) return;
    game_heap_impl::heap_guard guard;
    if (game_heap_impl::s_ready.load(std::memory_order_relaxed)) game_heap_impl::free_locked(block);
}

void heap_free(void* block) { heap_free_any_thread(block); }

void* heap_alloc_tagged(size_t size, const char* file, int line) {
    if (!heap_is_initialised()) return game_heap_impl::crt_alloc(size, 0);
    return game_heap_impl::allocate(size, 0, game_heap_impl::side::flag, 0, file != nullptr ? file : "", line);
}

void* heap_alloc_aligned_tagged(size_t size, size_t alignment, const char* file, int line) {
    if (!heap_is_initialised()) return game_heap_impl::crt_alloc(size, alignment);
    return game_heap_impl::allocate(size, alignment, game_heap_impl::side::flag, 0, file != nullptr ? file : "", line);
}

void* heap_alloc_tagged_alt(size_t size, const char* file, int line) {
    if (!heap_is_initialised()) return game_heap_impl::crt_alloc(size, 0);
    return game_heap_impl::allocate(size, 0, game_heap_impl::side::top, 0, file != nullptr ? file : "", line);
}

void* heap_alloc_aligned_tagged_alt(size_t size, size_t alignment, const char* file, int line) {
    if (!heap_is_initialised()) return game_heap_impl::crt_alloc(size, alignment);
    return game_heap_impl::allocate(size, alignment, game_heap_impl::side::top, 0, file != nullptr ? file : "", line);
}

void heap_flush_thread_cache() {
    for (uint32_t slot = 0; slot < game_heap_impl::kSubHeapSlots; ++slot) {
        game_heap_impl::kept_set* set = game_heap_impl::t_kept[slot];
        if (set == nullptr) continue;
        game_heap_impl::heap_guard guard;
        game_heap_impl::kept_lock lock(set);
        if (set->bytes == 0) continue;
        block_heap* h = &g_game_heap.sub_heaps[0][0] + slot;
        if (game_heap_impl::s_ready.load(std::memory_order_relaxed) && h->generation == set->generation)
            game_heap_impl::return_kept_locked(h, set);
        else
            game_heap_impl::forget_kept(set);
    }
}

// ---- categories

uint32_t heap_push_category(int32_t category, int32_t sub_heap) {
    const bool valid = game_heap_impl::valid_pair(category, sub_heap);
    bool full = false;
    {
        game_heap_impl::heap_guard guard;
        heap_category_stack& s = g_heap_category_stack;
        full = s.top + 1 >= kHeapCategoryStackSize;
        if (!full) {
            // A bad pair keeps the current pair, pushed again so that the caller's pop still pairs.
            const uint32_t c = valid ? static_cast<uint32_t>(category) : s.entries[s.top][0];
            const uint32_t i = valid ? static_cast<uint32_t>(sub_heap) : s.entries[s.top][1];
            game_heap_impl::make_current(c, i);
            ++s.top;
            s.entries[s.top][0] = c;
            s.entries[s.top][1] = i;
            if (valid) return 0;
        }
    }
    debug_print("heap_push_category(%d, %d) refused: %s\n", category, sub_heap,
                full ? "category stack full" : "no such category");
    return full ? kHeapFail : kHeapPairKept;
}

uint32_t heap_pop_category() {
    {
        game_heap_impl::heap_guard guard;
        heap_category_stack& s = g_heap_category_stack;
        if (s.top > 1) {
            --s.top;
            game_heap_impl::make_current(s.entries[s.top][0], s.entries[s.top][1]);
            return 0;
        }
    }
    debug_print("heap_pop_category refused: nothing pushed\n");
    return kHeapFail;
}

int32_t heap_current_category() { return static_cast<int32_t>(game_heap_impl::relaxed_load(g_game_heap.current_category)); }

int heap_can_allocate(size_t size) { return heap_can_allocate_aligned(size, 0); }

int heap_can_allocate_aligned(size_t size, size_t alignment) {
    game_heap_impl::heap_guard guard;
    const block_heap* h = g_game_heap.current;
    if (size >= game_heap_impl::kLargestRequest) return 0;
    const bool from_top = game_heap_impl::from_top_flag();
    if (alignment == 0 && !from_top && h->first_block != nullptr) {
        // A block this thread keeps would serve it.
        const uint64_t g = h->granularity;
        const uint64_t span = game_heap_impl::span_of_request(size, g);
        const uint32_t own = game_heap_impl::class_of_span(span, game_heap_impl::granularity_shift(g));
        const game_heap_impl::kept_set* set = game_heap_impl::t_kept[game_heap_impl::slot_of(h)];
        if (own < game_heap_impl::kKeptClasses && set != nullptr && set->generation == h->generation &&
            set->granularity == g && game_heap_impl::kept_class_serving(set, span, own, g) < game_heap_impl::kKeptClasses)
            return 1;
    }
    const uint64_t a = alignment != 0 ? game_heap_impl::effective_alignment(alignment) : h->granularity;
    if (game_heap_impl::can_alloc(h, size, a, from_top)) return 1;
    // An allocation that finds no room takes back the blocks threads keep before it fails: the answer
    // follows it, or a loader would wait for room that is already there.
    block_heap* held = g_game_heap.current;
    return game_heap_impl::reclaim_kept_locked(held) && game_heap_impl::can_alloc(held, size, a, from_top) ? 1 : 0;
}

void heap_create_sub_heap(int32_t category, int32_t sub_heap, uint32_t size, uint32_t alignment, int from_top) {
    if (sub_heap == 0 || !game_heap_impl::valid_pair(category, sub_heap)) return;
    game_heap_impl::heap_guard guard;
    const uint32_t c = static_cast<uint32_t>(category), i = static_cast<uint32_t>(sub_heap);
    const uint64_t bytes_wanted = uint64_t(size) * 2;
    // Carved from the category's main heap directly: other threads keep allocating from the current pair.
    char* memory = static_cast<char*>(
        game_heap_impl::alloc_in_locked(&g_game_heap.sub_heaps[c][0], bytes_wanted, alignment, from_top != 0 || game_heap_impl::from_top_flag()));
    game_heap_impl::track(memory, game_heap_impl::caller_tag(__builtin_return_address(0)), nullptr, 0);
    // The main heap may not have the room: the sub-heap then stays absent and its allocations fail.
    if (memory == nullptr) return;
    block_heap* h = &g_game_heap.sub_heaps[c][i];
    g_game_heap.sub_heap_memory[c][i] = memory;
    game_heap_impl::build_sub_heap(h, memory, bytes_wanted, alignment, game_heap_impl::kExtraBytes);
    h->category = c;
    h->index = i;
    game_heap_impl::s_carved[c].fetch_or(1u << i, std::memory_order_release);
}

void heap_destroy_sub_heap(int32_t category, int32_t sub_heap) {
    if (sub_heap == 0 || !game_heap_impl::valid_pair(category, sub_heap)) return;
    game_heap_impl::heap_guard guard;
    void*& memory = g_game_heap.sub_heap_memory[category][sub_heap];
    if (memory == nullptr) return;
    g_game_heap.sub_heaps[category][sub_heap].reset();
    game_heap_impl::s_carved[category].fetch_and(~(1u << sub_heap), std::memory_order_release);
    game_heap_impl::free_locked(memory);
    memory = nullptr;
}

void heap_set_category_granularity(uint32_t value, int32_t category, int32_t sub_heap) {
    if (!game_heap_impl::valid_pair(category, sub_heap)) return;
    game_heap_impl::heap_guard guard;
    block_heap& h = g_game_heap.sub_heaps[category][sub_heap];
    game_heap_impl::relaxed_store(h.granularity, game_heap_impl::granularity_for(value));
    h.mask = ~(h.granularity - 1);
    // Blocks that threads keep stay blocks of this sub-heap; each thread gives them back when it sees the
    // new granularity (they were classed for the old one).
}

uint32_t heap_get_category_stat(int32_t category, int32_t sub_heap) {
    if (!game_heap_impl::valid_pair(category, sub_heap)) return 0;
    return static_cast<uint32_t>(game_heap_impl::relaxed_load(g_game_heap.sub_heaps[category][sub_heap].granularity));
}

uint32_t heap_block_size(const void* block) {
    if (block == nullptr || !heap_contains(block)) return 0;
    game_heap_impl::heap_guard guard;
    const block_heap* h = game_heap_impl::heap_holding(block);
    if (h == nullptr) return 0;
    const heap_block* b = game_heap_impl::header_of(h, block);
    // The memory of a carved sub-heap is itself a block of its category's main heap.
    if (b == nullptr) b = game_heap_impl::header_of(&g_game_heap.sub_heaps[h->category][0], block);
    return b != nullptr ? b->size & game_heap_impl::kSizeMask : 0;
}

uint64_t heap_reserve_size() {
    uint64_t total = 0;
    for (const heap_category_info& c : kHeapCategories) total += c.size;
    return total - kHeapCategories[eHEAP_CATEGORY_DEBUG].size;
}

uint64_t heap_debug_size() { return kHeapCategories[eHEAP_CATEGORY_DEBUG].size; }

// ---- start and stop

uint32_t heap_init(void* memory, uint64_t size) {
    game_heap_impl::heap_guard guard;
    game_heap& g = g_game_heap;
    if (game_heap_impl::s_ready.load(std::memory_order_relaxed) || size == 0 || size > 0xFFFFFFFFull) return kHeapFail;
    char* base = static_cast<char*>(memory);
    game_heap_impl::s_block_size = 0;
    game_heap_impl::s_given_base.store(memory, std::memory_order_release);
    if (base == nullptr) {
        game_heap_impl::release_retired_range();
        // The reservation is lazily backed: only the pages the heap writes become resident.
        void* block = virtual_block_alloc(size + kHeapGraphicsArea);
        if (block == nullptr) return kHeapFail;
        g.block_base = block;
        game_heap_impl::s_block_size = size + kHeapGraphicsArea;
        base = static_cast<char*>(block) + kHeapGraphicsArea;
    }

    for (heap_region& r : g.regions) r = heap_region{};
    g.regions[0] = heap_region{1, base, static_cast<uint32_t>(size), nullptr, nullptr};
    g.first_region = &g.regions[0];

    game_heap_impl::make_current(0, 0);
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
        game_heap_impl::build_sub_heap(h, chosen->base, b, kHeapCategories[c].granularity, game_heap_impl::kExtraBytes);
        h->category = c;
        h->index = 0;
        g.category_region[c] = chosen;
        g.sub_heap_memory[c][0] = chosen->base;
    }
    game_heap_impl::make_current(g_heap_category_stack.entries[g_heap_category_stack.top][0],
                 g_heap_category_stack.entries[g_heap_category_stack.top][1]);

    game_heap_impl::enable_asymmetric_fence();
    game_heap_impl::s_heap_lo.store(reinterpret_cast<uintptr_t>(base), std::memory_order_release);
    game_heap_impl::s_heap_hi.store(reinterpret_cast<uintptr_t>(base) + size, std::memory_order_release);
    game_heap_impl::s_ready.store(true, std::memory_order_release);
    return 0;
}

void heap_shutdown() {
    game_heap_impl::heap_guard guard;
    game_heap& g = g_game_heap;
    game_heap_impl::s_ready.store(false, std::memory_order_release);
    for (auto& row : g.sub_heaps)
        for (block_heap& h : row) h.reset();
    for (std::atomic<uint32_t>& carved : game_heap_impl::s_carved) carved.store(0, std::memory_order_release);
    for (auto& row : g.sub_heap_memory)
        for (void*& m : row) m = nullptr;
    for (heap_region*& r : g.category_region) r = nullptr;
    for (heap_region& r : g.regions) r = heap_region{};
    g.first_region = nullptr;
    if (g.block_base != nullptr) {
        game_heap_impl::release_retired_range();
        if (!game_heap_impl::retire_block(g.block_base, game_heap_impl::s_block_size)) {
            // The addresses could not be held: forget the range, late deletes go to the C runtime.
            game_heap_impl::s_heap_lo.store(0, std::memory_order_release);
            game_heap_impl::s_heap_hi.store(0, std::memory_order_release);
        }
        g.block_base = nullptr;
    }
    game_heap_impl::s_block_size = 0;
}

void heap_create_tracking_table() {
    if (g_heap_tracking_table.records != nullptr) return;
    auto* records = static_cast<heap_tracking_record*>(std::calloc(kHeapTrackingRecords, sizeof(heap_tracking_record)));
    g_heap_tracking_table.cursor = 0;
    std::atomic_ref<heap_tracking_record*>(g_heap_tracking_table.records).store(records, std::memory_order_release);
}

void heap_release_tracking_table() {
    game_heap_impl::heap_guard guard;
    heap_tracking_record* records = g_heap_tracking_table.records;
    std::atomic_ref<heap_tracking_record*>(g_heap_tracking_table.records).store(nullptr, std::memory_order_release);
    std::free(records);
    std::atomic_ref<uint32_t>(g_heap_tracking_table.cursor).store(0, std::memory_order_relaxed);
}

// ---- game_heap_impl::allocate-from-top flag

// The flag is read by allocations of every thread, so it is written under the lock too.
void bool_stack_push(int value) {
    game_heap_impl::heap_guard guard;
    g_bool_stack.bits = g_bool_stack.bits * 2 + (value != 0 ? 1u : 0u);
    ++g_bool_stack.depth;
    game_heap_impl::relaxed_store(g_game_heap.allocate_from_top, value != 0 ? 1u : 0u);
}

int bool_stack_pop() {
    game_heap_impl::heap_guard guard;
    g_bool_stack.bits >>= 1;
    --g_bool_stack.depth;
    game_heap_impl::relaxed_store(g_game_heap.allocate_from_top, g_bool_stack.bits & 1u);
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
