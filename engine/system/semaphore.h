// Counting semaphores behind handles of type 2 (maximum count 0x7FFFFFFF).
#pragma once

#include <cstdint>

#include "engine/system/handle.h"

namespace vqd {

constexpr uint32_t kSemaphoreMaxCount = 0x7FFFFFFF;
// Wait results, as the system gives them.
constexpr uint32_t kWaitSignalled = 0;
constexpr uint32_t kWaitTimedOut = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

class system_semaphore;

// The record behind a semaphore handle.
struct semaphore_record {
    char tag[4];  // "HSEM"
    system_semaphore* system_object;
};

// A new semaphore with the initial count; the null handle on failure.
engine_handle semaphore_create(uint32_t initial_count);
// Destroys a live semaphore and frees its handle; nothing for anything else.
void semaphore_destroy(engine_handle handle);
// Waits without time limit: kWaitSignalled, or kWaitFailed when the handle is not a live semaphore.
uint32_t semaphore_wait(engine_handle handle);
// Takes one count when one is there, without waiting: kWaitSignalled or kWaitTimedOut (kWaitFailed for
// a handle that is not a live semaphore).
uint32_t semaphore_try_wait(engine_handle handle);
// Releases by one: 1, or 0 when the handle is not a live semaphore or the maximum would be passed.
uint32_t semaphore_signal(engine_handle handle);
// Releases by count (as one step): 1, or 0 as above; nothing is released on failure.
uint32_t semaphore_signal_count(engine_handle handle, uint32_t count);

}  // namespace vqd
