#include "engine/system/task_thread.h"

#include <atomic>
#include <cstdio>

#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/thread_block.h"

namespace vqd {

namespace {

constexpr uint32_t kTaskStack = 0x80000;
constexpr uint32_t kTaskWorkerBase = 6;  // task thread n has worker number n + 6

struct task_state {
    uint32_t count;
    uint32_t busy;
    mt_loop_fn function;
    void* context;
    mt_async_fn async_function;
    void* async_argument;
    uint32_t item_count;
    uint32_t next_item;
    uint32_t mode;
    engine_handle start;
    engine_handle done;
    uint32_t participants[kMaxTaskParticipants - 1];
    engine_handle threads[kMaxTaskParticipants - 1];
};

task_state g_tasks;

std::atomic_ref<uint32_t> atomic(uint32_t& word) { return std::atomic_ref<uint32_t>(word); }

// The participant number of the item the calling thread is running (0 outside any item): a loop started
// inside an item runs inline under the same number, so it keeps using that participant's scratch.
thread_local uint32_t t_item_participant = 0;

void run_items(uint32_t participant) {
    const uint32_t count = g_tasks.item_count;
    const uint32_t outer = t_item_participant;
    t_item_participant = participant;
    for (uint32_t i = atomic(g_tasks.next_item).fetch_add(1, std::memory_order_relaxed); i < count;
         i = atomic(g_tasks.next_item).fetch_add(1, std::memory_order_relaxed))
        g_tasks.function(participant, g_tasks.context, i);
    t_item_participant = outer;
}

void task_touch_stack(volatile unsigned char* pad) { pad[0] = 0; }

uint32_t mt_task_thread_main(uint64_t argument) {
    const uint32_t p = static_cast<uint32_t>(argument);
    t_thread_block.worker_number = p + kTaskWorkerBase;
    task_touch_stack(static_cast<unsigned char*>(__builtin_alloca(p * 1024 + 128)));
    for (;;) {
        semaphore_wait(g_tasks.start);
        const uint32_t mode = g_tasks.mode;
        if (mode == kTaskModeStop) break;
        if (mode == kTaskModeSingle) g_tasks.async_function(g_tasks.async_argument);
        else run_items(p);
        semaphore_signal(g_tasks.done);
    }
    semaphore_signal(g_tasks.done);
    return p;
}

bool has_threads() { return g_tasks.count >= 2 && g_tasks.start != kNullHandle; }

}  // namespace

uint32_t mt_task_start(int32_t wanted) {
    g_tasks = task_state{};
    g_tasks.count = wanted <= 0 ? 2 : (wanted > int32_t(kMaxTaskParticipants) ? kMaxTaskParticipants : uint32_t(wanted));
    if (g_tasks.count == 1) return 1;
    g_tasks.start = semaphore_create(0);
    g_tasks.done = semaphore_create(0);
    bool ok = g_tasks.start != kNullHandle && g_tasks.done != kNullHandle;
    for (uint32_t i = 0; ok && i + 1 < g_tasks.count; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "mt_task_thread(%d)", static_cast<int>(i));
        g_tasks.participants[i] = i + 1;
        g_tasks.threads[i] =
            thread_create(mt_task_thread_main, i + 1, name, kThreadAnyProcessor, kThreadPriorityAboveNormal, kTaskStack);
        if (g_tasks.threads[i] == kNullHandle) {
            // Stop the threads that did start: they are the participants so far.
            g_tasks.count = i + 1;
            ok = false;
        }
    }
    if (!ok) {
        mt_task_stop();
        return 0x80004005;
    }
    return 0;
}

void mt_task_stop() {
    if (g_tasks.start != kNullHandle && g_tasks.done != kNullHandle && g_tasks.count >= 2) {
        mt_task_dispatch(kTaskModeStop);
        for (uint32_t i = 0; i + 1 < g_tasks.count; ++i) thread_join(g_tasks.threads[i]);
    }
    semaphore_destroy(g_tasks.start);
    semaphore_destroy(g_tasks.done);
    g_tasks = task_state{};
}

uint32_t mt_task_count() { return g_tasks.count; }

uint32_t mt_run_async(mt_async_fn function, void* argument) {
    if (!has_threads() || atomic(g_tasks.busy).exchange(1, std::memory_order_acq_rel) != 0) {
        function(argument);
        return 1;
    }
    g_tasks.async_function = function;
    g_tasks.async_argument = argument;
    g_tasks.mode = kTaskModeSingle;
    semaphore_signal(g_tasks.start);
    return 0;
}

void mt_wait_async(uint32_t run_result) {
    if (run_result != 0) return;
    semaphore_wait(g_tasks.done);
    atomic(g_tasks.busy).store(0, std::memory_order_release);
}

void mt_task_dispatch(uint32_t mode) {
    if (!has_threads()) return;
    g_tasks.mode = mode;
    const uint32_t others = g_tasks.count - 1;
    semaphore_signal_count(g_tasks.start, others);
    if (mode == kTaskModeLoop) run_items(0);
    for (uint32_t i = 0; i < others; ++i) semaphore_wait(g_tasks.done);
}

// While set, every loop runs on its calling thread (tests and measurements of the single-thread case).
std::atomic<uint32_t> g_force_single_loops{0};

void mt_force_single_thread(bool on) { g_force_single_loops.store(on ? 1u : 0u, std::memory_order_relaxed); }

uint32_t mt_parallel_for(mt_loop_fn function, void* context, uint32_t count) {
    if (g_force_single_loops.load(std::memory_order_relaxed) != 0) {
        const uint32_t participant = t_item_participant;
        for (uint32_t i = 0; i < count; ++i) function(participant, context, i);
        return 1;
    }
    const bool taken = atomic(g_tasks.busy).exchange(1, std::memory_order_acq_rel) == 0;
    if (!taken || !has_threads() || count < 2) {
        const uint32_t participant = t_item_participant;
        for (uint32_t i = 0; i < count; ++i) function(participant, context, i);
        if (taken) atomic(g_tasks.busy).store(0, std::memory_order_release);
        return 1;
    }
    g_tasks.function = function;
    g_tasks.context = context;
    g_tasks.item_count = count;
    atomic(g_tasks.next_item).store(0, std::memory_order_relaxed);
    mt_task_dispatch(kTaskModeLoop);
    atomic(g_tasks.busy).store(0, std::memory_order_release);
    return 0;
}

}  // namespace vqd
