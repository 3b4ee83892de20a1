// The crane game's frame-by-frame loader: entries take one step a frame until they report done, and an entry
// may wait for others before it starts. The queue owns none of its entries.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/ufo_task.h"

namespace mg_ufo {

class loading_queue;

class loading_queue_element {
public:
    loading_queue_element() = default;
    virtual ~loading_queue_element() = default;
    loading_queue_element(const loading_queue_element&) = delete;
    loading_queue_element& operator=(const loading_queue_element&) = delete;

    virtual void Start() {}
    virtual void Step() {}
    virtual void Unused() {}
    virtual bool IsDone() { return true; }

    // Enters another entry into the queue this one is in (nothing outside a queue).
    void EnqueueSibling(loading_queue_element* other);
    // Makes another entry wait for this one, unless this one is already done.
    void AddDependent(loading_queue_element* other);

    loading_queue* queue = nullptr;
    loading_queue_element* next = nullptr;
    int32_t wait = 0;
    grow_array<loading_queue_element*> dependents;
};

class loading_queue {
public:
    loading_queue() = default;
    virtual ~loading_queue() = default;
    loading_queue(const loading_queue&) = delete;
    loading_queue& operator=(const loading_queue&) = delete;

    void Enqueue(loading_queue_element* entry);
    // One pass: waiting entries stay untouched, done ones release their dependents and leave, the rest step.
    void Step();
    bool IsEmpty() const { return count == 0; }

    int32_t count = 0;
    loading_queue_element* head = nullptr;
    loading_queue_element* tail = nullptr;
};

}  // namespace mg_ufo
