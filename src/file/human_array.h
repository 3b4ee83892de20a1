// The growable arrays of the human data loaders: a block from the library context's allocator
// (vqd::mem_alloc, alignment 4), a count and a capacity. Making index i valid reallocates to
// max(i + 1, capacity + Step) elements, copies, frees the old block and zero-fills the new tail.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/base/allocator.h"

template <typename T, uint32_t Step>
struct HumanArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");
    T* data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    // False (nothing changed) when the array cannot grow.
    bool Reserve(uint32_t index) {
        if (index < capacity) return true;
        if (index >= UINT32_MAX / sizeof(T) - Step) return false;
        const uint32_t grown = index + 1 > capacity + Step ? index + 1 : capacity + Step;
        T* block = static_cast<T*>(vqd::mem_alloc(size_t(grown) * sizeof(T), 4));
        if (block == nullptr) return false;
        if (data != nullptr) std::memcpy(block, data, size_t(capacity) * sizeof(T));
        std::memset(static_cast<void*>(block + capacity), 0, size_t(grown - capacity) * sizeof(T));
        vqd::mem_free(data);
        data = block;
        capacity = grown;
        return true;
    }
    bool Append(const T& value) {
        if (!Reserve(count)) return false;
        data[count++] = value;
        return true;
    }
    void Free() {
        vqd::mem_free(data);
        data = nullptr;
        count = capacity = 0;
    }
};
