/*
 * Hands out blocks from one contiguous region in which each block starts with a 16-byte header
 * linked to its neighbours by relative offsets. Free blocks with a payload also sit in one of 128
 * size-class lists, whose links are stored inside the free payload itself. An allocation finds a
 * non-empty class through the bitmap, takes a fitting block off its list and returns the cut-off
 * ends as free blocks. Freeing merges with free neighbours first, so two free blocks never lie
 * side by side, and resizing and moving rely on that. A block must leave its list before its size
 * or contents change. The public functions at the end forward to the helpers, which hold the
 * heap's lock when its flags ask for one.
 */
#include "engine/gs/render_heap.h"

#include <cstring>
#include <new>

#include "engine/base/allocator.h"
#include "engine/base/virtual_block.h"
#include "engine/system/critical_section.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace render_heap_detail {

// The two ends of one class's list, both null when it is empty. The links between blocks live in
// the free blocks, so the list costs no extra memory.
struct free_list {
    uint8_t* head;
    uint8_t* tail;
};

}  // namespace render_heap_detail
}  // namespace

// The bookkeeping is allocated apart from the region it manages; the region holds only blocks.
// Each header in the region carries this object's address, so the object must outlive its
// allocations and cannot be relocated.
struct cgs_heap {
    uint8_t* first;         // start sentinel
    uint8_t* last;          // end sentinel
    void* owned_region;     // the region when the heap reserved it itself
    uint8_t* region;
    uint64_t capacity;
    uint32_t flags;
    critical_section lock;
    // Bit c is set exactly while lists[c] has a block. Inserting and removing keep the two in
    // step; sorting only relinks a list and leaves the bit alone.
    uint64_t class_bits[2];
    render_heap_detail::free_list lists[kCgsHeapClassCount];
};

namespace {
namespace render_heap_detail {

// Headers stand at multiples of 16 and are 16 bytes long, which gives every payload at least
// 16-byte alignment.
constexpr uint64_t kHeaderBytes = 16;
// Marks a block that has left its list. It lies above the last class, so remove_free ignores a
// block that carries it.
constexpr uint16_t kNoList = 0xFFFF;
constexpr int32_t kHeapFail = static_cast<int32_t>(0x80004005u);

// ---- raw header fields (block header: word 0 = owner << 16 | tag, i32 previous at 8, i32 next at 12;
// free blocks with a payload: u16 list index at 22, i32 list previous at 24, i32 list next at 28)

uint64_t read64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
int32_t read32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void write32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

uint16_t tag_of(const uint8_t* h) { return static_cast<uint16_t>(read64(h) & 0xFFFF); }
// The arithmetic right shift drops the tag and copies bit 47 into the top bits, which restores the
// address whose upper 16 bits set_tag shifted out.
cgs_heap* owner_of(const uint8_t* h) {
    return reinterpret_cast<cgs_heap*>(static_cast<intptr_t>(read64(h)) >> 16);
}
void set_tag(uint8_t* h, cgs_heap* heap, uint16_t tag) {
    const uint64_t w = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(heap)) << 16 | tag;
    std::memcpy(h, &w, 8);
}

// A relative link: the target's distance from the link field itself, 0 for none.
uint8_t* link_at(uint8_t* field) {
    const int32_t o = read32(field);
    return o != 0 ? field + o : nullptr;
}
// The offset counts from the field, not from the block, so the same target gives different values
// in different fields. Copying a link's raw value to another field would therefore point
// elsewhere; links have to be read and set through these helpers.
void set_link(uint8_t* field, uint8_t* target) {
    write32(field, target != nullptr ? static_cast<int32_t>(target - field) : 0);
}

uint8_t* prev_block(uint8_t* h) { return link_at(h + 8); }
uint8_t* next_block(uint8_t* h) { return link_at(h + 12); }
void set_prev_block(uint8_t* h, uint8_t* p) { set_link(h + 8, p); }
void set_next_block(uint8_t* h, uint8_t* n) { set_link(h + 12, n); }
// Needs a block with a successor, so it must not be called on the end sentinel. A header directly
// followed by another header gives 0.
uint64_t payload_bytes(uint8_t* h) { return static_cast<uint64_t>(next_block(h) - h) - kHeaderBytes; }

// The index and both list links occupy bytes 22 to 31 of the block, inside the first 16 payload
// bytes. The smallest payload, 16 bytes, therefore has just enough room for them, while a
// header-only block has none.
uint16_t list_index(const uint8_t* h) {
    uint16_t v;
    std::memcpy(&v, h + 22, 2);
    return v;
}
void set_list_index(uint8_t* h, uint16_t v) { std::memcpy(h + 22, &v, 2); }
uint8_t* list_prev(uint8_t* h) { return link_at(h + 24); }
uint8_t* list_next(uint8_t* h) { return link_at(h + 28); }
void set_list_prev(uint8_t* h, uint8_t* p) { set_link(h + 24, p); }
void set_list_next(uint8_t* h, uint8_t* n) { set_link(h + 28, n); }

// Sizes 0 and 1 both give 16, and 17 gives 32. A size within 15 of the 64-bit limit would wrap to
// 0, so callers compare the raw size with the capacity first.
uint64_t round16(uint64_t n) { return n == 0 ? kHeaderBytes : (n + 15) & ~uint64_t{15}; }
uintptr_t align_up(uintptr_t v, uint64_t a) { return (v + a - 1) & ~(uintptr_t(a) - 1); }
uintptr_t align_down(uintptr_t v, uint64_t a) { return v & ~(uintptr_t(a) - 1); }

// The result is a power of two of at least 16, as the masks in align_up and align_down require. A
// flag value of 24, for example, gives 32.
uint64_t alignment_of(uint32_t flags) {
    uint64_t a = flags & kCgsHeapAlignMask;
    if (a < 16) return 16;
    // A value that is not a power of two is taken up to the next one.
    uint64_t p = 16;
    while (p < a) p <<= 1;
    return p;
}

// Holds the heap's critical section for the scope, or does nothing when the heap was created
// without kCgsHeapLocked.
class heap_guard {
public:
    explicit heap_guard(cgs_heap* h) : heap_(h->flags & kCgsHeapLocked ? h : nullptr) {
        if (heap_ != nullptr) critical_section_enter(&heap_->lock);
    }
    ~heap_guard() {
        if (heap_ != nullptr) critical_section_leave(&heap_->lock);
    }
    heap_guard(const heap_guard&) = delete;
    heap_guard& operator=(const heap_guard&) = delete;

private:
    cgs_heap* heap_;
};

void set_class_bit(cgs_heap* heap, uint32_t c) { heap->class_bits[c >> 6] |= uint64_t{1} << (c & 63); }
void clear_class_bit(cgs_heap* heap, uint32_t c) { heap->class_bits[c >> 6] &= ~(uint64_t{1} << (c & 63)); }

// The lowest class at or above c with a non-empty list; kCgsHeapClassCount when none.
uint32_t next_class(const cgs_heap* heap, uint32_t c) {
    for (uint32_t word = c >> 6; word < 2; ++word) {
        uint64_t bits = heap->class_bits[word];
        // Only the first word is masked, to hide classes below c; the next word counts from its
        // bit 0. With c = 70 the search starts in word 1 and ignores bits 0 to 5. With c = 128 the
        // loop does not run, which ends the search in alloc_locked.
        if (word == c >> 6) bits &= ~uint64_t{0} << (c & 63);
        if (bits != 0) return word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
    }
    return kCgsHeapClassCount;
}

// Null for before or after means that h becomes the head or the tail, so the list ends are updated
// here as well. The class bit is left to the caller.
void link_between(free_list& list, uint8_t* h, uint8_t* before, uint8_t* after) {
    set_list_prev(h, before);
    set_list_next(h, after);
    if (before != nullptr) set_list_next(before, h); else list.head = h;
    if (after != nullptr) set_list_prev(after, h); else list.tail = h;
}

// Puts a free block into its class list; a header-only block belongs to no list.
void insert_free(cgs_heap* heap, uint8_t* h) {
    // The class comes from the distance to the next header, so both block links must be final
    // before this call.
    const uint64_t size = payload_bytes(h);
    if (size == 0) return;
    const uint32_t c = cgs_heap_size_class(size);
    set_list_index(h, static_cast<uint16_t>(c));
    free_list& list = heap->lists[c];
    if (list.head == nullptr) {
        link_between(list, h, nullptr, nullptr);
    } else if (heap->flags & kCgsHeapUnordered) {
        // An unordered list takes new blocks at its head without a search. The largest class makes
        // one exception: a block above the current tail goes to the end, which keeps high blocks
        // near the side where top placement starts looking.
        if (c == kCgsHeapClassCount - 1 && h > list.tail) link_between(list, h, list.tail, nullptr);
        else link_between(list, h, nullptr, list.head);
    } else if (h < list.head) {
        link_between(list, h, nullptr, list.head);
    } else if (h > list.tail) {
        // In an ordered list the search starts from the end that is nearer in bytes, not in number
        // of blocks. Either walk stops at the first block on the far side of h, and h is linked
        // between that block and its neighbour.
        link_between(list, h, list.tail, nullptr);
    } else if (h - list.head <= list.tail - h) {
        uint8_t* at = list.head;
        while (at != nullptr && at < h) at = list_next(at);
        link_between(list, h, at != nullptr ? list_prev(at) : list.tail, at);
    } else {
        uint8_t* at = list.tail;
        while (at != nullptr && at > h) at = list_prev(at);
        link_between(list, h, at, at != nullptr ? list_next(at) : list.head);
    }
    set_class_bit(heap, c);
}

// Call this while the block still has its old extent. If a header-only block were grown first, it
// would seem to be listed, and its list index would be read from the header that used to follow
// it.
void remove_free(cgs_heap* heap, uint8_t* h) {
    if (payload_bytes(h) == 0) return;  // header-only blocks are in no list
    // The stored index is used instead of computing the class again, so the block leaves the list
    // it was really put in.
    const uint16_t c = list_index(h);
    if (c >= kCgsHeapClassCount) return;
    free_list& list = heap->lists[c];
    uint8_t* p = list_prev(h);
    uint8_t* n = list_next(h);
    if (p != nullptr) set_list_next(p, n); else list.head = n;
    if (n != nullptr) set_list_prev(n, p); else list.tail = p;
    set_list_index(h, kNoList);
    if (list.head == nullptr) clear_class_bit(heap, c);
}

// Makes [start, end) a free block between the used block `below` and the block at `end`, merging with
// the block at `end` when that one is free.
void make_free_span(cgs_heap* heap, uint8_t* below, uint8_t* start, uint8_t* end) {
    if (start == end) {
        set_next_block(below, end);
        set_prev_block(end, below);
        return;
    }
    uint8_t* stop = end;
    // Merging here keeps two free blocks from lying side by side. One step is enough, because the
    // block after a free one is never free.
    if (tag_of(end) == kCgsBlockFree) {
        remove_free(heap, end);
        stop = next_block(end);
        // A header swallowed by a merge loses its used or free tag, so a stale pointer to its
        // payload is not taken for an allocated block.
        set_tag(end, heap, kCgsBlockAbsorbed);
    }
    set_tag(start, heap, kCgsBlockFree);
    set_prev_block(start, below);
    set_next_block(start, stop);
    set_prev_block(stop, start);
    set_next_block(below, start);
    insert_free(heap, start);
}

// Frees the used block h (merging with free neighbours); called under the lock.
void free_block(cgs_heap* heap, uint8_t* h) {
    set_tag(h, heap, kCgsBlockFree);
    uint8_t* p = prev_block(h);
    if (p != nullptr && tag_of(p) == kCgsBlockFree) {
        // Must come before p's next link is changed, because remove_free judges by p's current
        // size whether it is in a list.
        remove_free(heap, p);
        uint8_t* n = next_block(h);
        set_next_block(p, n);
        set_prev_block(n, p);
        set_tag(h, heap, kCgsBlockAbsorbed);
        h = p;
    }
    uint8_t* n = next_block(h);
    if (tag_of(n) == kCgsBlockFree) {
        remove_free(heap, n);
        uint8_t* nn = next_block(n);
        set_next_block(h, nn);
        set_prev_block(nn, h);
        set_tag(n, heap, kCgsBlockAbsorbed);
    }
    insert_free(heap, h);
}

// Carves a used block with payload [payload, payload + size) out of the free block q; called under the lock.
uint8_t* take_block(cgs_heap* heap, uint8_t* q, uint8_t* payload, uint64_t size) {
    remove_free(heap, q);
    uint8_t* qnext = next_block(q);
    uint8_t* h = payload - kHeaderBytes;
    if (h != q) {
        // q keeps the room below as a free block (a 16-byte rest stays unlisted).
        set_next_block(q, h);
        set_prev_block(h, q);
        insert_free(heap, q);
    }
    // When h is q itself, its previous link is still right and only the tag changes.
    set_tag(h, heap, kCgsBlockUsed);
    uint8_t* end = payload + size;
    // Both addresses are multiples of 16, so anything left over is at least one header long. A
    // rest of exactly 16 bytes becomes a header-only free block that waits for a neighbour to
    // merge with.
    if (end < qnext) {
        set_tag(end, heap, kCgsBlockFree);
        set_prev_block(end, h);
        set_next_block(end, qnext);
        set_prev_block(qnext, end);
        set_next_block(h, end);
        insert_free(heap, end);
    } else {
        set_next_block(h, qnext);
        set_prev_block(qnext, h);
    }
    return payload;
}

// Takes the first block that fits, going through the classes upwards from the one for the rounded
// size. The caller holds the lock.
void* alloc_locked(cgs_heap* heap, uint64_t size, uint32_t flags) {
    if (size >= heap->capacity) return nullptr;
    const uint64_t s = round16(size);
    // Checked again because rounding can reach the capacity: with a capacity of 160, a size of 150
    // becomes 160.
    if (s >= heap->capacity) return nullptr;
    const uint64_t a = alignment_of(flags);
    const bool top = (flags & kCgsHeapTop) != 0;
    for (uint32_t c = next_class(heap, cgs_heap_size_class(s)); c < kCgsHeapClassCount; c = next_class(heap, c + 1)) {
        free_list& list = heap->lists[c];
        // Each block has to be tested, since a class covers a range of sizes and alignment can use
        // up room. A request for 1088 bytes and a free payload of 1040 both belong to class 64,
        // yet the block is too small.
        for (uint8_t* q = top ? list.tail : list.head; q != nullptr; q = top ? list_prev(q) : list_next(q)) {
            uint8_t* qnext = next_block(q);
            if (!top) {
                // With q at 0x1000, alignment 256 and s = 64, the payload goes to 0x1100 and its
                // header to 0x10F0. The 240 bytes from 0x1000 stay free below it.
                auto* p = reinterpret_cast<uint8_t*>(align_up(reinterpret_cast<uintptr_t>(q) + kHeaderBytes, a));
                // Alignment can push p past the end of the block; the first test keeps the
                // difference from going negative and turning into a huge unsigned number.
                if (p <= qnext && static_cast<uint64_t>(qnext - p) >= s) return take_block(heap, q, p, s);
            } else {
                if (static_cast<uint64_t>(qnext - q) < kHeaderBytes + s) continue;
                // With qnext at 0x2000, alignment 256 and s = 64, the payload goes to 0x1F00, and
                // the 192 bytes from 0x1F40 return to the heap. Rounding down can also land below
                // q's first payload byte, hence the test that follows.
                auto* p = reinterpret_cast<uint8_t*>(align_down(reinterpret_cast<uintptr_t>(qnext) - s, a));
                if (p >= q + kHeaderBytes) return take_block(heap, q, p, s);
            }
        }
    }
    return nullptr;
}

// The used block header of a payload of this heap (any heap when heap is null), or null.
uint8_t* used_header(cgs_heap* heap, const void* payload) {
    if (payload == nullptr || (reinterpret_cast<uintptr_t>(payload) & 15) != 0) return nullptr;
    auto* h = static_cast<uint8_t*>(const_cast<void*>(payload)) - kHeaderBytes;
    if (tag_of(h) != kCgsBlockUsed) return nullptr;
    if (heap != nullptr && owner_of(h) != heap) return nullptr;
    return h;
}

bool in_region(const cgs_heap* heap, const uint8_t* p) {
    return p >= heap->region && p + kHeaderBytes <= heap->region + heap->capacity;
}

// Sorts n pointers ascending, merging runs of width 1, 2, 4 ... through scratch; on equal keys the
// element of the right run goes first.
template <typename T, typename Less>
void merge_sort_bottom_up(T* items, size_t n, T* scratch, Less less) {
    T* from = items;
    T* to = scratch;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = lo + width < n ? lo + width : n;
            const size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) to[k++] = less(from[i], from[j]) ? from[i++] : from[j++];
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        T* t = from;
        from = to;
        to = t;
    }
    // The buffers swap roles after each pass, so an odd number of passes leaves the result in
    // scratch. Two items take one pass and are copied back; three take two passes and already lie
    // in items.
    if (from != items) std::memcpy(items, from, n * sizeof(T));
}

void sort_free_list(free_list& list) {
    size_t n = 0;
    for (uint8_t* q = list.head; q != nullptr; q = list_next(q)) ++n;
    if (n < 2) return;
    // One allocation holds the pointer array and the merge scratch of equal length. It comes from
    // the general allocator, so sorting does not change the lists of this heap. Without it the
    // list keeps its old, still valid order.
    auto* items = static_cast<uint8_t**>(mem_alloc(sizeof(uint8_t*) * n * 2, 16));
    if (items == nullptr) {
        debug_print("cgs_heap: no scratch to sort a free list of %u blocks\n", static_cast<uint32_t>(n));
        return;
    }
    size_t i = 0;
    for (uint8_t* q = list.head; q != nullptr; q = list_next(q)) items[i++] = q;
    merge_sort_bottom_up(items, n, items + n, [](uint8_t* a, uint8_t* b) { return a < b; });
    for (i = 0; i < n; ++i) {
        set_list_prev(items[i], i > 0 ? items[i - 1] : nullptr);
        set_list_next(items[i], i + 1 < n ? items[i + 1] : nullptr);
    }
    list.head = items[0];
    list.tail = items[n - 1];
    mem_free(items);
}

}  // namespace render_heap_detail
}  // namespace

// Up to 1024 bytes each multiple of 16 has its own class, 16 giving 0 and 1024 giving 63. Above
// that, steps widen and sizes round up within a range: 1040 to 1088 give 64, 3072 gives 95 and
// 3328 gives 96. Everything above 130048 shares class 127.
uint32_t cgs_heap_size_class(uint64_t n) {
    if (n <= 1024) return n < 16 ? 0 : static_cast<uint32_t>(n / 16 - 1);
    struct range {
        uint64_t low, high, width;
        uint32_t first;
    };
    static constexpr range kRanges[] = {
        {1024, 3072, 64, 64},     {3072, 7168, 256, 96},     {7168, 15360, 1024, 112},
        {15360, 31744, 4096, 120}, {31744, 64512, 16384, 124}, {64512, 130048, 65536, 126},
    };
    for (const range& r : kRanges)
        if (n <= r.high) return r.first + static_cast<uint32_t>((n - r.low + r.width - 1) / r.width) - 1;
    return kCgsHeapClassCount - 1;
}

namespace {
namespace render_heap_detail {

cgs_heap* heap_create_impl(uint64_t capacity, uint32_t flags, void* region) {
    if (capacity <= 144 || capacity > kCgsHeapMaxCapacity || (capacity & 15) != 0 ||
        (reinterpret_cast<uintptr_t>(region) & 15) != 0)
        return nullptr;
    void* memory = mem_alloc(sizeof(cgs_heap), 16);
    if (memory == nullptr) return nullptr;
    // Zeroing makes all lists empty, clears the class bits and leaves owned_region null, which
    // later tells destruction that the region belongs to the caller.
    std::memset(memory, 0, sizeof(cgs_heap));
    auto* heap = static_cast<cgs_heap*>(memory);
    heap->flags = flags;
    if (region == nullptr) {
        region = virtual_block_alloc(capacity);
        if (region == nullptr) {
            mem_free(heap);
            return nullptr;
        }
        heap->owned_region = region;
    }
    if (critical_section_init(&heap->lock) == 0) {
        if (heap->owned_region != nullptr) virtual_block_free(heap->owned_region);
        mem_free(heap);
        return nullptr;
    }
    heap->region = static_cast<uint8_t*>(region);
    heap->capacity = capacity;
    uint8_t* base = heap->region;
    heap->first = base;
    heap->last = base + capacity - kHeaderBytes;
    // The region starts as a sentinel, one free block and a sentinel. The three headers take 48
    // bytes, so a capacity of 4096 gives a free payload of 4048. Thanks to the sentinels, every
    // block between them has a neighbour on both sides.
    uint8_t* middle = base + kHeaderBytes;
    set_tag(heap->first, heap, kCgsBlockSentinel);
    set_prev_block(heap->first, nullptr);
    set_next_block(heap->first, middle);
    set_tag(middle, heap, kCgsBlockFree);
    set_prev_block(middle, heap->first);
    set_next_block(middle, heap->last);
    set_tag(heap->last, heap, kCgsBlockSentinel);
    set_prev_block(heap->last, middle);
    set_next_block(heap->last, nullptr);
    insert_free(heap, middle);
    return heap;
}

// Takes no lock and deletes it, so no other thread may still be using the heap, and payloads must
// not be freed afterwards, since their headers name this object as owner.
void heap_destroy_impl(cgs_heap* heap) {
    if (heap == nullptr) return;
    for (auto& list : heap->lists) list = {};
    heap->class_bits[0] = heap->class_bits[1] = 0;
    if (heap->owned_region != nullptr) virtual_block_free(heap->owned_region);
    heap->owned_region = nullptr;
    critical_section_delete(&heap->lock);
    mem_free(heap);
}

void* heap_alloc_impl(cgs_heap* heap, uint64_t size, uint32_t flags) {
    if (heap == nullptr) return nullptr;
    heap_guard guard(heap);
    return alloc_locked(heap, size, flags);
}

void heap_free_impl(void* payload) {
    if (payload == nullptr) return;
    uint8_t* h = used_header(nullptr, payload);
    if (h == nullptr) {
        // A second free or a pointer the heap never gave out: freeing it would corrupt the block chain.
        debug_print("cgs_heap: %p is not an allocated block\n", payload);
        return;
    }
    // The lock to take belongs to the owner, which only the header names. That is why the tag is
    // looked at once before the lock and again under it.
    cgs_heap* heap = owner_of(h);
    heap_guard guard(heap);
    if (tag_of(h) != kCgsBlockUsed) return;  // freed by another thread meanwhile
    free_block(heap, h);
}

void* heap_realloc_impl(cgs_heap* heap, void* payload, uint64_t size, uint32_t flags) {
    if (heap == nullptr) return nullptr;
    // Handed on before the guard is taken, because the allocation takes the lock itself.
    if (payload == nullptr) return cgs_heap_alloc(heap, size, flags);
    if (size >= heap->capacity) return nullptr;
    heap_guard guard(heap);
    uint8_t* h = used_header(heap, payload);
    if (h == nullptr) {
        debug_print("cgs_heap: %p is not an allocated block of this heap\n", payload);
        return nullptr;
    }
    const uint64_t s = round16(size);
    const uint64_t a = alignment_of(flags);
    const uint64_t old = payload_bytes(h);
    auto* p = static_cast<uint8_t*>(payload);
    // A payload that misses the requested alignment has to move, even when its block is large
    // enough.
    const bool aligned = (reinterpret_cast<uintptr_t>(p) & (a - 1)) == 0;
    if (aligned && old >= s) {
        // Shrink in place: the part beyond s goes back to the heap.
        if (old - s >= kHeaderBytes) make_free_span(heap, h, p + s, next_block(h));
        return payload;
    }
    uint8_t* n = next_block(h);
    // The gain is the whole upper block, header included. With old = 64 and an upper block of 96
    // bytes, up to 160 bytes fit in place; for s = 112 the last 48 bytes become a free block
    // again.
    if (aligned && tag_of(n) == kCgsBlockFree && old + static_cast<uint64_t>(next_block(n) - n) >= s) {
        // Grow in place over the free block above.
        remove_free(heap, n);
        uint8_t* nn = next_block(n);
        set_tag(n, heap, kCgsBlockAbsorbed);
        set_next_block(h, nn);
        set_prev_block(nn, h);
        if (static_cast<uint64_t>(nn - (p + s)) >= kHeaderBytes) make_free_span(heap, h, p + s, nn);
        return payload;
    }
    // Move: the old block is freed only after its contents have been copied, and kept when no new
    // block can be had.
    void* moved = alloc_locked(heap, size, flags);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, payload, old < s ? old : s);
    free_block(heap, h);
    return moved;
}

uint64_t heap_block_size_impl(const void* payload) {
    if (payload == nullptr) return 0;
    // Reads the header's next link, which lies 4 bytes below the payload and counts from its own
    // position. A 64-byte payload stores 68 there, and taking off 4 gives 64. No lock is taken.
    return static_cast<uint64_t>(read32(static_cast<const uint8_t*>(payload) - 4)) - 4;
}

int32_t heap_walk_impl(cgs_heap* heap, cgs_heap_stats* stats) {
    if (heap == nullptr || stats == nullptr) return kHeapFail;
    heap_guard guard(heap);
    cgs_heap_stats s{};
    s.capacity = heap->capacity;
    s.first_block = heap->first;
    // The start sentinel is visited but not counted, and the end sentinel stops the loop. On an
    // intact heap used_bytes + free_bytes + 32 therefore equals the capacity.
    for (uint8_t* h = heap->first; h != nullptr && h != heap->last; h = next_block(h)) {
        uint8_t* n = next_block(h);
        if (n == nullptr || !in_region(heap, n)) {
            *stats = {};
            return kHeapFail;
        }
        const uint64_t size = static_cast<uint64_t>(n - h);
        switch (tag_of(h)) {
            case kCgsBlockUsed:
                ++s.blocks;
                ++s.used_blocks;
                s.used_bytes += size;
                if (size > s.largest_used) s.largest_used = size;
                break;
            case kCgsBlockFree:
                ++s.blocks;
                ++s.free_blocks;
                s.free_bytes += size;
                if (size > s.largest_free) s.largest_free = size;
                break;
            case kCgsBlockSentinel:
                break;
            default:
                *stats = {};
                return kHeapFail;
        }
    }
    *stats = s;
    return 0;
}

// Checks the chain of headers only; tags and free lists are not examined.
int32_t heap_check_impl(cgs_heap* heap) {
    if (heap == nullptr) return kHeapFail;
    heap_guard guard(heap);
    uint8_t* before = nullptr;
    for (uint8_t* h = heap->first; h != nullptr; h = next_block(h)) {
        if (!in_region(heap, h) || owner_of(h) != heap || prev_block(h) != before) return kHeapFail;
        if (h == heap->last) return next_block(h) == nullptr ? 0 : kHeapFail;
        uint8_t* n = next_block(h);
        // Each link must lead upwards, which also guarantees that the walk ends.
        if (n == nullptr || n <= h) return kHeapFail;
        before = h;
    }
    return kHeapFail;
}

void* heap_move_impl(cgs_heap* heap, void* payload, uint32_t flags) {
    if (heap == nullptr || payload == nullptr) return payload;
    heap_guard guard(heap);
    uint8_t* h = used_header(heap, payload);
    if (h == nullptr) return payload;
    const uint64_t a = alignment_of(flags);
    auto* p = static_cast<uint8_t*>(payload);
    const uint64_t size = payload_bytes(h);
    // Read before any bytes move, because the shifted payload can overwrite the old header that
    // holds this link.
    uint8_t* end = next_block(h);
    if ((flags & kCgsHeapTop) == 0) {
        uint8_t* q = prev_block(h);
        if (q == nullptr || tag_of(q) != kCgsBlockFree) return payload;
        auto* to = reinterpret_cast<uint8_t*>(align_up(reinterpret_cast<uintptr_t>(q) + kHeaderBytes, a));
        if (to >= p) return payload;
        // Must precede the memmove, which can overwrite the list links kept in q's payload. The
        // move itself may overlap when the distance is shorter than the payload.
        remove_free(heap, q);
        uint8_t* below = prev_block(q);
        std::memmove(to, p, size);
        uint8_t* nh = to - kHeaderBytes;
        // Alignment can leave room under the new header, and q then stays as a smaller free block.
        // Otherwise the new header replaces q, and the link from the block below already points
        // there.
        if (nh != q) {
            set_next_block(q, nh);
            set_prev_block(nh, q);
            insert_free(heap, q);
        } else {
            set_prev_block(nh, below);
        }
        set_tag(nh, heap, kCgsBlockUsed);
        // Everything from the new end to the old end becomes free. If q spans 80 bytes and the
        // payload slides down by all 80, an 80-byte free block appears above it, merged with the
        // next one if that is free.
        make_free_span(heap, nh, to + size, end);
        return to;
    }
    if (tag_of(end) != kCgsBlockFree) return payload;
    uint8_t* stop = next_block(end);
    auto* to = reinterpret_cast<uint8_t*>(align_down(reinterpret_cast<uintptr_t>(stop) - size, a));
    if (to <= p) return payload;
    remove_free(heap, end);
    std::memmove(to, p, size);
    // The new header can lie inside the old payload, so it is written only after the contents have
    // been moved.
    uint8_t* nh = to - kHeaderBytes;
    set_tag(nh, heap, kCgsBlockUsed);
    set_prev_block(nh, h);
    set_next_block(h, nh);
    if (to + size < stop) {
        set_tag(to + size, heap, kCgsBlockFree);
        set_prev_block(to + size, nh);
        set_next_block(to + size, stop);
        set_prev_block(stop, to + size);
        set_next_block(nh, to + size);
        insert_free(heap, to + size);
    } else {
        set_next_block(nh, stop);
        set_prev_block(stop, nh);
    }
    // The vacated block below merges with a free block under it.
    free_block(heap, h);
    return to;
}

void free_list_sort_impl(cgs_heap* heap, uint32_t size_class) {
    if (heap == nullptr || size_class >= kCgsHeapClassCount) return;
    heap_guard guard(heap);
    sort_free_list(heap->lists[size_class]);
}

// Does nothing on an ordered heap, whose insertions already keep addresses ascending. The lock is
// left to the sort it calls.
void heap_sort_large_impl(cgs_heap* heap) {
    if (heap == nullptr || (heap->flags & kCgsHeapUnordered) == 0) return;
    free_list_sort_impl(heap, kCgsHeapClassCount - 1);
}

uint32_t heap_list_length_impl(cgs_heap* heap, uint32_t size_class) {
    if (heap == nullptr || size_class >= kCgsHeapClassCount) return 0;
    heap_guard guard(heap);
    uint32_t n = 0;
    for (uint8_t* q = heap->lists[size_class].head; q != nullptr; q = list_next(q)) ++n;
    return n;
}

// Compares each block with its successor only, so an empty list and a list of one block count as
// sorted, as does a class out of range.
bool heap_list_sorted_impl(cgs_heap* heap, uint32_t size_class) {
    if (heap == nullptr || size_class >= kCgsHeapClassCount) return true;
    heap_guard guard(heap);
    for (uint8_t* q = heap->lists[size_class].head; q != nullptr; q = list_next(q)) {
        uint8_t* n = list_next(q);
        if (n != nullptr && n < q) return false;
    }
    return true;
}

}  // namespace render_heap_detail
}  // namespace

cgs_heap* cgs_heap_create(uint64_t capacity, uint32_t flags, void* region) {
    return render_heap_detail::heap_create_impl(capacity, flags, region);
}
void cgs_heap_destroy(cgs_heap* heap) { render_heap_detail::heap_destroy_impl(heap); }
void* cgs_heap_alloc(cgs_heap* heap, uint64_t size, uint32_t flags) {
    return render_heap_detail::heap_alloc_impl(heap, size, flags);
}
void cgs_heap_free(void* payload) { render_heap_detail::heap_free_impl(payload); }
void* cgs_heap_realloc(cgs_heap* heap, void* payload, uint64_t size, uint32_t flags) {
    return render_heap_detail::heap_realloc_impl(heap, payload, size, flags);
}
uint64_t cgs_heap_block_size(const void* payload) { return render_heap_detail::heap_block_size_impl(payload); }
int32_t cgs_heap_walk(cgs_heap* heap, cgs_heap_stats* stats) { return render_heap_detail::heap_walk_impl(heap, stats); }
int32_t cgs_heap_check(cgs_heap* heap) { return render_heap_detail::heap_check_impl(heap); }
void* cgs_heap_move(cgs_heap* heap, void* payload, uint32_t flags) {
    return render_heap_detail::heap_move_impl(heap, payload, flags);
}
void cgs_free_list_sort(cgs_heap* heap, uint32_t size_class) {
    render_heap_detail::free_list_sort_impl(heap, size_class);
}
void cgs_heap_sort_large(cgs_heap* heap) { render_heap_detail::heap_sort_large_impl(heap); }
uint32_t cgs_heap_list_length(cgs_heap* heap, uint32_t size_class) {
    return render_heap_detail::heap_list_length_impl(heap, size_class);
}
bool cgs_heap_list_sorted(cgs_heap* heap, uint32_t size_class) {
    return render_heap_detail::heap_list_sorted_impl(heap, size_class);
}

}  // namespace vqd
