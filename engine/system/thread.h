// Named engine threads behind handles of type 1. Every engine thread runs with SSE rounding to nearest,
// flush-to-zero and denormals-are-zero, and is registered in the thread table while its entry runs.
#pragma once

#include <cstdint>

#include "engine/system/handle.h"

namespace vqd {

using thread_entry_fn = uint32_t (*)(uint64_t argument);

// The system priority values the engine passes; a thread runs at the nice value that stands for its
// priority. Values above normal need privileges on this system: without them the system refuses them.
constexpr int32_t kThreadPriorityBelowNormal = -1;
constexpr int32_t kThreadPriorityNormal = 0;
constexpr int32_t kThreadPriorityAboveNormal = 1;
constexpr int32_t kThreadPriorityHighest = 2;

constexpr uint64_t kThreadAnyProcessor = ~uint64_t{0};
constexpr uint32_t kThreadNameCapacity = 28;  // 27 characters and a zero

// The record behind a thread handle.
struct thread_record {
    char tag[4];  // "HTRD"
    char name[kThreadNameCapacity];
    uint64_t system_handle;  // pthread_t
    uint32_t system_id;      // kernel thread id
    uint64_t argument;
    thread_entry_fn entry;
    int32_t priority;
    uint32_t started;  // set by the new thread once its id is stored
};

// Starts entry(argument) on a new thread; the null handle on failure. A null name gives
// "vqd::thread(nullptr)"; names keep their first 27 characters. An affinity mask that shares no
// processor with the process runs the thread on every processor of the process; stack_size 0 takes the
// system default.
engine_handle thread_create(thread_entry_fn entry, uint64_t argument, const char* name, uint64_t affinity_mask,
                            int32_t priority, uint32_t stack_size);
// Waits for the thread, frees its record and handle; the entry's result (0 for a handle that is not a
// live thread).
uint32_t thread_join(engine_handle handle);
// The system thread id, or -1.
int32_t thread_get_id(engine_handle handle);
// The priority the thread runs at (normal when the one it was created with was refused), or -1.
int32_t thread_get_priority(engine_handle handle);
// True when the system accepted the priority; false when it refused it (the thread keeps its priority) or
// for a handle that is not a live thread.
bool thread_set_priority(engine_handle handle, int32_t priority);

// Sets the caller's SSE control word: rounding to nearest, flush-to-zero, denormals-are-zero.
void thread_set_float_mode();

}  // namespace vqd

// thread_current_index, thread_attach and thread_detach are inline in thread_index.h.
#include "engine/system/thread_index.h"
