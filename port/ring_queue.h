// Brix::ring_queue: the first-in first-out ring of plain records behind the display-mode requests and
// the window messages. Its storage comes from the global allocator.
#pragma once

#include <cstdint>
#include <new>

namespace Brix {

// A first-in first-out ring of plain records over capacity + 1 slots. When full it grows by half, with
// the low bits of LowBits set in the new capacity: 15 gives 15, 31, 47, 79, ...; 1 gives 1, 3, 5, 9, 15,
// 23, ...
template <typename T, uint32_t LowBits>
struct ring_queue {
    T* buffer = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint32_t read = 0;
    uint32_t write = 0;

    ring_queue() = default;
    ring_queue(const ring_queue&) = delete;
    ring_queue& operator=(const ring_queue&) = delete;
    ~ring_queue() { release(); }

    uint32_t advance(uint32_t i) const { return i == capacity ? 0 : i + 1; }
    static uint32_t next_capacity(uint32_t c) { return (c + (c + 2) / 2) | LowBits; }
    void grow(uint32_t n) {
        if (n <= capacity) return;
        T* fresh = static_cast<T*>(::operator new(sizeof(T) * (size_t(n) + 1)));
        uint32_t k = 0;
        for (uint32_t i = read; k < count; i = advance(i)) fresh[k++] = buffer[i];
        ::operator delete(buffer);
        buffer = fresh;
        read = 0;
        write = count;
        capacity = n;
    }
    void push(const T& record) {
        if (count >= capacity) grow(next_capacity(capacity));
        buffer[write] = record;
        write = advance(write);
        ++count;
    }
    // The caller checks count first.
    T pop() {
        const T record = buffer[read];
        read = advance(read);
        --count;
        return record;
    }
    void clear() { count = read = write = 0; }
    void release() {
        clear();
        ::operator delete(buffer);
        buffer = nullptr;
        capacity = 0;
    }
};

}  // namespace Brix
