// Intrusive doubly linked list: first and last element; each element keeps its neighbours at a fixed
// place of its own.
#pragma once

namespace vqd {

template <typename T, T* T::*Prev, T* T::*Next>
struct intrusive_list {
    T* first = nullptr;
    T* last = nullptr;

    void push_back(T* e) {
        e->*Next = nullptr;
        e->*Prev = last;
        if (last != nullptr) last->*Next = e; else first = e;
        last = e;
    }

    void unlink(T* e) {
        T* prev = e->*Prev;
        T* next = e->*Next;
        if (prev != nullptr) prev->*Next = next; else if (first == e) first = next;
        if (next != nullptr) next->*Prev = prev; else if (last == e) last = prev;
        e->*Prev = nullptr;
        e->*Next = nullptr;
    }

    // Clears every element's links and empties the list; nothing is freed.
    void unlink_all() {
        for (T* e = first; e != nullptr;) {
            T* next = e->*Next;
            e->*Prev = nullptr;
            e->*Next = nullptr;
            e = next;
        }
        first = last = nullptr;
    }
};

}  // namespace vqd
