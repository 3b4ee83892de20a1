// The crane game's unit of per-frame work: tasks joined in a tree and driven by numbered commands, the small
// message and event records they pass, the growable arrays they keep, and the scope that files the game's
// allocations under one heap category.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/base/heap.h"

namespace mg_ufo {

// The block size of n elements of `size` bytes plus a header, or SIZE_MAX when it cannot be represented: a
// request of SIZE_MAX fails, so an overflowing growth is refused rather than wrapped to a small block.
inline size_t array_bytes(uint64_t n, size_t size, size_t header = 0) {
    if (size != 0 && n > (std::numeric_limits<size_t>::max() - header) / size) return std::numeric_limits<size_t>::max();
    return size_t(n) * size + header;
}

// A growable array of plain values (data, capacity, count), grown by at least 16 elements at a time. Its
// blocks come from the game heap, so they are filed under the category in force when the array grows (the
// game's allocator scope during set-up) and counted with the rest of the game's memory.
template <class T>
struct grow_array {
    T* data = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;

    grow_array() = default;
    ~grow_array() { release(); }
    grow_array(const grow_array&) = delete;
    grow_array& operator=(const grow_array&) = delete;

    // Grows to n elements, the new ones set to fill; false (nothing changed) when the block cannot be had.
    bool grow(uint32_t n, const T& fill = T{}) {
        if (count >= n) return true;
        if (n > capacity) {
            const uint64_t wanted = capacity + uint64_t(16) > n ? capacity + uint64_t(16) : uint64_t(n);
            if (wanted > std::numeric_limits<uint32_t>::max()) return false;
            const size_t bytes = array_bytes(wanted, sizeof(T));
            if (bytes == std::numeric_limits<size_t>::max()) return false;
            T* block = static_cast<T*>(vqd::heap_alloc_any_thread(bytes));
            if (block == nullptr) return false;
            if (count != 0) std::memcpy(static_cast<void*>(block), static_cast<const void*>(data), sizeof(T) * count);
            vqd::heap_free(data);
            data = block;
            capacity = uint32_t(wanted);
        }
        for (uint32_t i = count; i < n; ++i) data[i] = fill;
        count = n;
        return true;
    }
    bool push(const T& value) {
        if (count == std::numeric_limits<uint32_t>::max() || !grow(count + 1)) return false;
        data[count - 1] = value;
        return true;
    }
    void release() {
        vqd::heap_free(data);
        data = nullptr;
        capacity = count = 0;
    }
};

// An event or message: equal when the ids are; field 0 is the value, field 1 the extra word.
struct task_event {
    int32_t id = 0;
    int32_t value = 0;
    int32_t extra = 0;

    task_event() = default;
    task_event(int32_t i, int32_t v, int32_t e) : id(i), value(v), extra(e) {}
    bool operator==(const task_event& other) const { return id == other.id; }
    int32_t GetId() const { return id; }
    int32_t GetField(int32_t i) const { return i == 0 ? value : i == 1 ? extra : 0; }
    bool IsSet() const { return id != 0; }
};

class task {
public:
    task() = default;
    virtual ~task();
    task(const task&) = delete;
    task& operator=(const task&) = delete;

    virtual void OnStart() {}
    virtual void OnEnd() {}
    virtual void OnPostUpdate() {}
    virtual void OnCommand4() {}
    virtual void OnUpdate() {}
    virtual void OnDraw(int32_t /*pass*/) {}
    virtual void OnCommand7() {}
    virtual void OnMessage(const task_event& /*message*/) {}
    virtual void PostEvent(int32_t id, int32_t value, int32_t extra);

    // Command 2 ends the children last-first and then this task; 1 and 3-7 run this task first and then the
    // children in order; any other command only reaches the children.
    int32_t Dispatch(int32_t command, int32_t argument = 0);
    void AddChild(task* child);
    void ClearEvents();
    // A message goes straight to the task's handler; nothing is queued.
    static void SendMessage(task* to, int32_t id, int32_t value, int32_t extra);

    uint32_t EventCount() const { return events.count; }
    task_event EventAt(uint32_t index) const { return index < events.count ? events.data[index] : task_event{}; }
    task_event FindEvent(int32_t id) const;
    bool HasEvent(int32_t id) const { return FindEvent(id).IsSet(); }
    uint32_t ChildCount() const { return children.count; }
    task* ChildAt(uint32_t index) const { return index < children.count ? children.data[index] : nullptr; }

protected:
    grow_array<task*> children;
    grow_array<task_event> events;
};

// Pushes heap category 2 ("INSTANCE") while it lives.
class mg_ufo_allocator_scope {
public:
    mg_ufo_allocator_scope();
    virtual ~mg_ufo_allocator_scope();
    mg_ufo_allocator_scope(const mg_ufo_allocator_scope&) = delete;
    mg_ufo_allocator_scope& operator=(const mg_ufo_allocator_scope&) = delete;
};

}  // namespace mg_ufo
