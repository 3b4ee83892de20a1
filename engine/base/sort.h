// Stable bottom-up merge sort over an array of pointers.
#pragma once

#include <cstddef>

namespace vqd {

// True when a may stay before b.
using sort_in_order_fn = bool (*)(const void* a, const void* b);

// Sorts items in place, keeping equal elements in their input order. scratch holds count pointers;
// when null the sort finds its own room.
void merge_sort_ptrs(void** items, size_t count, sort_in_order_fn in_order, void** scratch);

}  // namespace vqd
