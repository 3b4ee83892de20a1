// The task threads: a small pool for fork-join loops beside the job system. A caller hands one loop
// function and an item count to every participant and takes part itself (participant 0), or hands a
// single call to one thread and collects it later. Dispatches are serialised by a busy flag: a second
// one while one runs is run inline on its caller.
#pragma once

#include <cstdint>

namespace vqd {

using mt_loop_fn = void (*)(uint32_t participant, void* context, uint32_t item);
using mt_async_fn = void (*)(void* argument);

constexpr uint32_t kMaxTaskParticipants = 8;

enum mt_task_mode : uint32_t {
    kTaskModeLoop = 0,
    kTaskModeStop = 1,
    kTaskModeSingle = 2,
};

// Participants = wanted capped at 8, or 2 when wanted is 0 or negative. With one participant starts
// nothing and returns 1; else starts participants - 1 threads "mt_task_thread(%d)" and returns 0
// (0x80004005 when a thread or semaphore cannot be had; nothing is left running then).
uint32_t mt_task_start(int32_t wanted);
// Stops and joins the threads, destroys the semaphores and clears the state.
void mt_task_stop();
uint32_t mt_task_count();
// How many sleeping task threads dispatching callers have woken themselves (a woken thread wakes the
// others a dispatch wants; a wake handed on through the wake relay is not the caller's).
uint64_t mt_task_caller_wakes();
// Task threads asleep now, less those a wake is on its way to.
uint32_t mt_task_sleeping();
// The task threads that may be awake for one loop: one fewer than the processors (one on two or fewer).
uint32_t mt_task_awake_cap();

// Runs function(argument) on one task thread and returns 0; returns 1 after calling it at once on the
// caller when a dispatch is already running or there is no task thread.
uint32_t mt_run_async(mt_async_fn function, void* argument);
// Collects a call that mt_run_async returned 0 for; nothing for any other result.
void mt_wait_async(uint32_t run_result);
// Hands the mode to every task thread; in loop mode the caller takes part as participant 0. Returns
// when every thread has signalled done.
void mt_task_dispatch(uint32_t mode);

// Calls function(participant, context, i) once for every i below count, spread over the task threads
// and the caller. 1 when the loop ran on the calling thread alone, 0 when it ran on the task threads.
// A loop started inside an item runs inline with that item's participant number. A loop started on
// another thread while one owns the pool also runs inline, as participant 0 beside the owner's own
// participant 0: item functions that can be reached that way must not use per-participant scratch.
uint32_t mt_parallel_for(mt_loop_fn function, void* context, uint32_t count);
// 1 when a loop that the calling thread started now would be spread over task threads: there are task
// threads, loops are not forced onto one thread, the caller is not inside an item and no loop runs.
uint32_t mt_parallel_available();
// While on, mt_parallel_for runs every loop on its calling thread, as when there are no task threads.
void mt_force_single_thread(bool on);

// A function bound to its context, for places that pass one pointer where a call wants both: the
// binding's address goes where the context would, and mt_task_trampoline<Args...> calls the stored
// function with the stored context in place of its own first argument, passing the other arguments on.
// mt_run_async(mt_task_trampoline<>, &binding) runs binding.function(binding.context) on a task thread.
template <typename... Args>
struct mt_task_binding {
    void (*function)(void* context, Args... args);
    void* context;
};

template <typename... Args>
void mt_task_trampoline(void* binding, Args... args) {
    const auto* b = static_cast<const mt_task_binding<Args...>*>(binding);
    b->function(b->context, args...);
}

}  // namespace vqd
