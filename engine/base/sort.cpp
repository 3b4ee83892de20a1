#include "engine/base/sort.h"

#include <cstring>

#include "engine/base/allocator.h"

namespace vqd {

namespace {
// Up to this many pointers the scratch space lives on the stack; beyond it the heap is asked, so that a
// long array cannot run the stack out.
constexpr size_t kStackScratch = 512;
}  // namespace

void merge_sort_ptrs(void** items, size_t count, sort_in_order_fn in_order, void** scratch) {
    if (count < 2) return;
    void* stack_room[kStackScratch];
    void** room = scratch;
    bool owned = false;
    if (room == nullptr) {
        if (count <= kStackScratch) {
            room = stack_room;
        } else {
            room = static_cast<void**>(mem_alloc(count * sizeof(void*), 16));
            if (room == nullptr) return;  // no room: leave the array as it was
            owned = true;
        }
    }
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t lo = 0; lo + width < count; lo += 2 * width) {
            const size_t mid = lo + width;
            const size_t hi = mid + width < count ? mid + width : count;
            size_t i = lo, j = mid, k = 0;
            while (i < mid && j < hi) room[k++] = in_order(items[i], items[j]) ? items[i++] : items[j++];
            while (i < mid) room[k++] = items[i++];
            while (j < hi) room[k++] = items[j++];
            std::memcpy(items + lo, room, k * sizeof(void*));
        }
    }
    if (owned) mem_free(room);
}

}  // namespace vqd
