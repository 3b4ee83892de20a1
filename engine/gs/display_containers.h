// The display information's containers: reserving and freeing the growable arrays, and releasing,
// clearing and copying adapter and output entries. The display information releases its adapters with
// these; the port layer reaches them through port/display_info_containers.h.
#pragma once

#include <cstdint>
#include <new>

#include "engine/gs/display_manager.h"

namespace Brix {

// When n exceeds the capacity: a block of exactly n elements, the count elements copied over in order.
template <typename T>
void display_array_reserve(display_array<T>* a, uint32_t n) {
    if (n <= a->capacity) return;
    T* block = static_cast<T*>(::operator new(sizeof(T) * n));
    for (uint32_t i = 0; i < a->count; ++i) new (&block[i]) T(a->elements[i]);
    const uint32_t count = a->count;
    a->clear();
    a->elements = block;
    a->capacity = n;
    a->count = count;
}

// Count 0, block released, capacity 0.
template <typename T>
void display_array_free(display_array<T>* a) {
    a->clear();
}

// Frees the output entry's five arrays.
void output_entry_release(display_output* output);
// Deep copy of every array; every other field copied as it stands.
void output_entry_copy(display_output* destination, const display_output* source);
// Releases every output entry of a bare output list and frees the list.
void output_list_clear(display_array<display_output>* outputs);
// Releases every output entry of the adapter and frees its output list.
void adapter_entry_release(display_adapter* adapter);
// Releases every adapter entry and frees the list.
void adapter_list_clear(display_array<display_adapter>* adapters);

}  // namespace Brix
