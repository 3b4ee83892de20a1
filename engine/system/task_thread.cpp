#include "engine/system/task_thread.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "engine/system/lock_word.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/thread_block.h"
#include "engine/system/time.h"
#include "engine/system/wake_relay.h"
#include "engine/system/worker_pacing.h"

namespace vqd {

namespace {

constexpr uint32_t kTaskStack = 0x80000;
constexpr uint32_t kTaskWorkerBase = 6;  // task thread n has worker number n + 6
// How long an idle task thread keeps watching for the next dispatch before it sleeps: a frame dispatches
// loops a few hundred microseconds apart, and a sleeping thread takes tens of microseconds to wake.
constexpr int64_t kTaskSpinNs = 50000;
// How long a caller waits for the last items, or a single call, before it sleeps until they are done.
constexpr int64_t kCallerSpinNs = 200000;

// A dispatch in one word, so that a thread takes an item and checks that the dispatch is still the one it
// read in the same step: its number (16 bits), the next item (24 bits) and the item count (24 bits).
constexpr uint32_t kItemBits = 24;
constexpr uint64_t kItemMask = (uint64_t{1} << kItemBits) - 1;
constexpr uint32_t kMaxItemsPerDispatch = static_cast<uint32_t>(kItemMask);

uint64_t work_word(uint32_t number, uint32_t next, uint32_t count) {
    return uint64_t{number & 0xFFFFu} << (2 * kItemBits) | uint64_t{next} << kItemBits | count;
}
uint32_t next_in(uint64_t w) { return static_cast<uint32_t>((w >> kItemBits) & kItemMask); }
uint32_t count_in(uint64_t w) { return static_cast<uint32_t>(w & kItemMask); }
uint32_t number_in(uint64_t w) { return static_cast<uint32_t>(w >> (2 * kItemBits)); }

struct task_state {
    uint32_t count;
    uint32_t busy;
    uint32_t mode;
    engine_handle start;  // sleeping task threads wait on it
    engine_handle done;   // a caller that waits for long sleeps on it
    uint32_t participants[kMaxTaskParticipants - 1];
    engine_handle threads[kMaxTaskParticipants - 1];
    uint32_t awake_cap;  // task threads that watch for dispatches at once: one fewer than the processors
    uint32_t number;     // the dispatch count (the caller's own)
    // The dispatch as the threads read it: written before the work word publishes it.
    mt_loop_fn function;
    void* context;
    uint32_t item_count;  // the items of the next loop dispatch
    uint32_t item_base;   // the loop's index of the dispatch's item 0
    mt_async_fn async_function;
    void* async_argument;
    uint32_t stop;
    alignas(64) uint64_t work;      // see work_word
    alignas(64) uint32_t finished;  // items of the current dispatch run to their end
    alignas(64) uint32_t sleepers;  // task threads asleep or about to sleep
    uint32_t waking;                // wakes given that no thread has taken up yet
    uint32_t pass_on;               // wakes that the next thread to wake gives on to the others
    uint64_t caller_wakes;          // sleeping threads woken by a dispatching caller itself
    uint32_t caller_sleeping;       // 1 while the caller sleeps on the done semaphore
};

task_state g_tasks;

std::atomic_ref<uint32_t> atomic(uint32_t& word) { return std::atomic_ref<uint32_t>(word); }
std::atomic_ref<uint64_t> work() { return std::atomic_ref<uint64_t>(g_tasks.work); }
template <typename T>
T read_field(T& field) {
    return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
}
template <typename T>
void write_field(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// The participant number of the item the calling thread is running (0 outside any item): a loop started
// inside an item runs inline under the same number, so it keeps using that participant's scratch.
thread_local uint32_t t_item_participant = 0;
// The dispatch number the calling task thread last woke the others for.
thread_local uint32_t t_woke_for = ~0u;

// Counts items run to their end; the caller sleeping on the last ones is woken by whoever finishes them.
void finish_items(uint32_t n) {
    const uint32_t total = atomic(g_tasks.finished).fetch_add(n, std::memory_order_seq_cst) + n;
    if (total == count_in(work().load(std::memory_order_relaxed)) &&
        atomic(g_tasks.caller_sleeping).load(std::memory_order_seq_cst) != 0 &&
        atomic(g_tasks.caller_sleeping).exchange(0, std::memory_order_seq_cst) != 0)
        semaphore_signal(g_tasks.done);
}

// Sleeping task threads, less those woken already.
uint32_t asleep_now() {
    const uint32_t sleepers = atomic(g_tasks.sleepers).load(std::memory_order_seq_cst);
    const uint32_t waking = atomic(g_tasks.waking).load(std::memory_order_seq_cst);
    return sleepers > waking ? sleepers - waking : 0;
}

// A thread that takes up a loop dispatch wakes the sleeping ones it can use (up to the processors' count)
// in one call, so that the caller makes no system call while a thread is awake.
void wake_others() {
    const uint32_t threads = g_tasks.count - 1;
    const uint32_t asleep = asleep_now();
    const uint32_t awake = threads - asleep;
    uint32_t want = g_tasks.awake_cap > awake ? g_tasks.awake_cap - awake : 0;
    if (want > asleep) want = asleep;
    if (want == 0) return;
    atomic(g_tasks.waking).fetch_add(want, std::memory_order_seq_cst);
    semaphore_signal_count(g_tasks.start, want);
}

// Takes and runs items of the dispatch in the work word until none is left; returns the word that showed
// none left. A thread reads the dispatch before it takes an item: when the take succeeds the dispatch was
// still open, and its caller does not write the next one before this item is finished, so what was read
// belongs to it.
uint64_t run_items(uint32_t participant) {
    const uint32_t outer = t_item_participant;
    t_item_participant = participant;
    uint64_t w = work().load(std::memory_order_acquire);
    while (next_in(w) < count_in(w)) {
        const uint32_t mode = read_field(g_tasks.mode);
        const mt_loop_fn function = read_field(g_tasks.function);
        void* const context = read_field(g_tasks.context);
        const uint32_t base = read_field(g_tasks.item_base);
        const mt_async_fn async_function = read_field(g_tasks.async_function);
        void* const async_argument = read_field(g_tasks.async_argument);
        if (!work().compare_exchange_weak(w, w + (uint64_t{1} << kItemBits), std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            continue;
        // A task thread that takes up a loop wakes the others it can use: the caller woke none while this one
        // was awake. It may take up the next loop straight from the last item of one.
        if (participant != 0 && mode == kTaskModeLoop && number_in(w) != t_woke_for) {
            t_woke_for = number_in(w);
            if (count_in(w) > 1) wake_others();
        }
        if (mode == kTaskModeSingle) async_function(async_argument);
        else function(participant, context, base + next_in(w));
        finish_items(1);
        w = work().load(std::memory_order_acquire);
    }
    t_item_participant = outer;
    return w;
}

// Sleeps until a dispatch wakes it, unless the work word changed since `seen`.
void task_sleep(uint64_t seen) {
    atomic(g_tasks.sleepers).fetch_add(1, std::memory_order_seq_cst);
    if (work().load(std::memory_order_seq_cst) == seen && atomic(g_tasks.stop).load(std::memory_order_seq_cst) == 0) {
        semaphore_wait(g_tasks.start);
        atomic(g_tasks.waking).fetch_sub(1, std::memory_order_seq_cst);
        // The caller woke this thread alone: the wakes of the others are this thread's to give.
        const uint32_t more = atomic(g_tasks.pass_on).exchange(0, std::memory_order_seq_cst);
        if (more != 0) semaphore_signal_count(g_tasks.start, more);
    }
    atomic(g_tasks.sleepers).fetch_sub(1, std::memory_order_seq_cst);
}

void task_touch_stack(volatile unsigned char* pad) { pad[0] = 0; }

// A task thread takes items of each dispatch it sees; between dispatches it watches for the next one for
// a while (when no more threads than processors are watching), then sleeps until a dispatch wakes it.
uint32_t mt_task_thread_main(uint64_t argument) {
    const uint32_t p = static_cast<uint32_t>(argument);
    t_thread_block.worker_number = p + kTaskWorkerBase;
    task_touch_stack(static_cast<unsigned char*>(__builtin_alloca(p * 1024 + 128)));
    uint64_t seen = 0;  // the word before the first dispatch: a dispatch made before this thread ran is taken up
    int64_t idle_since = pacing_clock_ns();
    uint32_t spins = 0;
    bool watching = false;  // holds one of the places shared with the job workers
    for (;;) {
        if (atomic(g_tasks.stop).load(std::memory_order_acquire) != 0) break;
        const uint64_t w = work().load(std::memory_order_acquire);
        if (w != seen) {
            pacing_give_watch(watching);
            // Only the word that showed the dispatch empty counts as seen: a dispatch published after it
            // is taken up on the next round.
            seen = run_items(p);
            idle_since = pacing_clock_ns();
            spins = 0;
            continue;
        }
        const uint32_t awake = (g_tasks.count - 1) - atomic(g_tasks.sleepers).load(std::memory_order_relaxed);
        const bool may_watch = awake <= g_tasks.awake_cap && (watching || (watching = pacing_take_watch(pacing_watch_limit(g_tasks.awake_cap))));
        // Watching gives the processor away often: on a busy machine another thread may need it more.
        if (may_watch && (++spins & 15) != 0) {
            lock_detail::pause();
            continue;
        }
        if (may_watch && pacing_clock_ns() - idle_since < kTaskSpinNs) {
            yield();
            continue;
        }
        pacing_give_watch(watching);
        task_sleep(seen);
        idle_since = pacing_clock_ns();
    }
    pacing_give_watch(watching);
    return p;
}

bool has_threads() { return g_tasks.count >= 2 && g_tasks.start != kNullHandle; }

// Wakes sleeping task threads: as many as may watch beside the awake ones for a loop, one for a single call
// when none is awake. The caller wakes one of them and leaves the rest to it: each wake costs the waker a
// system call and the wake-up of another processor, and the caller has its own share of the items to run.
// While a thread is awake, the caller wakes none: the awake one takes up the dispatch and wakes the others
// (wake_others). A thread about to sleep counts itself a sleeper before it looks at the work word once
// more, and the caller reads them the other way round: either it sees the dispatch or the caller sees it
// asleep.
void wake_for(uint32_t mode) {
    const uint32_t threads = g_tasks.count - 1;
    const uint32_t asleep = asleep_now();
    const uint32_t awake = threads - asleep;
    uint32_t want = 0;
    if (mode == kTaskModeStop) want = asleep;
    else if (awake != 0) want = 0;
    else if (mode == kTaskModeSingle) want = 1;
    else want = g_tasks.awake_cap;
    if (want > asleep) want = asleep;
    if (want == 0) return;
    atomic(g_tasks.waking).fetch_add(want, std::memory_order_seq_cst);
    if (want > 1) atomic(g_tasks.pass_on).fetch_add(want - 1, std::memory_order_seq_cst);
    // A helper that looks anyway (the render thread between busy frames) makes the call when there is one;
    // not the stop's: the stop joins the threads at once, and a helper need not be serving.
    if (mode != kTaskModeStop && wake_relay_hand_on(g_tasks.start, 1)) return;
    std::atomic_ref<uint64_t>(g_tasks.caller_wakes).fetch_add(1, std::memory_order_relaxed);
    semaphore_signal_count(g_tasks.start, 1);
}

// Publishes a dispatch of `items` items (the fields are written already).
void publish_dispatch(uint32_t mode, uint32_t items) {
    write_field(g_tasks.mode, mode);
    atomic(g_tasks.finished).store(0, std::memory_order_relaxed);
    g_tasks.number += 1;
    work().store(work_word(g_tasks.number, 0, items), std::memory_order_seq_cst);
    wake_for(mode);
}

// Waits until every item of the current dispatch has run to its end: watching for a while, then asleep
// on the done semaphore.
void wait_finished() {
    const uint32_t items = count_in(work().load(std::memory_order_relaxed));
    const int64_t since = pacing_clock_ns();
    uint32_t spins = 0;
    while (atomic(g_tasks.finished).load(std::memory_order_acquire) != items) {
        if ((++spins & 15) != 0) {
            lock_detail::pause();
            continue;
        }
        if (pacing_clock_ns() - since < kCallerSpinNs) {
            yield();
            continue;
        }
        atomic(g_tasks.caller_sleeping).store(1, std::memory_order_seq_cst);
        if (atomic(g_tasks.finished).load(std::memory_order_seq_cst) != items) semaphore_wait(g_tasks.done);
        else if (atomic(g_tasks.caller_sleeping).exchange(0, std::memory_order_seq_cst) == 0)
            semaphore_wait(g_tasks.done);  // a finisher took the flag and signals: take its count
    }
}

}  // namespace

uint32_t mt_task_start(int32_t wanted) {
    g_tasks = task_state{};
    g_tasks.count = wanted <= 0 ? 2 : (wanted > int32_t(kMaxTaskParticipants) ? kMaxTaskParticipants : uint32_t(wanted));
    if (g_tasks.count == 1) return 1;
    const uint32_t processors = usable_processors();
    g_tasks.awake_cap = processors <= 2 ? 1 : processors - 1;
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
    // A wake handed on to a helper is released now: the threads it was for count on it to wake (the stop's
    // own wake goes to the rest), and it must not be released against the semaphores once they are gone.
    wake_relay_drain();
    if (g_tasks.start != kNullHandle && g_tasks.done != kNullHandle && g_tasks.count >= 2) {
        mt_task_dispatch(kTaskModeStop);
        for (uint32_t i = 0; i + 1 < g_tasks.count; ++i) thread_join(g_tasks.threads[i]);
    }
    semaphore_destroy(g_tasks.start);
    semaphore_destroy(g_tasks.done);
    g_tasks = task_state{};
}

uint32_t mt_task_count() { return g_tasks.count; }

uint32_t mt_task_awake_cap() { return g_tasks.awake_cap; }

uint32_t mt_task_sleeping() { return has_threads() ? asleep_now() : 0; }

uint64_t mt_task_caller_wakes() { return std::atomic_ref<uint64_t>(g_tasks.caller_wakes).load(std::memory_order_relaxed); }

uint32_t mt_run_async(mt_async_fn function, void* argument) {
    if (!has_threads() || atomic(g_tasks.busy).exchange(1, std::memory_order_acq_rel) != 0) {
        function(argument);
        return 1;
    }
    write_field(g_tasks.async_function, function);
    write_field(g_tasks.async_argument, argument);
    publish_dispatch(kTaskModeSingle, 1);  // one item: one task thread runs it
    return 0;
}

void mt_wait_async(uint32_t run_result) {
    if (run_result != 0) return;
    wait_finished();
    atomic(g_tasks.busy).store(0, std::memory_order_release);
}

void mt_task_dispatch(uint32_t mode) {
    if (!has_threads()) return;
    if (mode == kTaskModeStop) {
        write_field(g_tasks.mode, mode);
        atomic(g_tasks.stop).store(1, std::memory_order_seq_cst);
        wake_for(kTaskModeStop);
        return;
    }
    publish_dispatch(mode, mode == kTaskModeSingle ? 1 : g_tasks.item_count);
    if (mode == kTaskModeLoop) run_items(0);
    wait_finished();
}

// While set, every loop runs on its calling thread (tests and measurements of the single-thread case).
std::atomic<uint32_t> g_force_single_loops{0};

void mt_force_single_thread(bool on) { g_force_single_loops.store(on ? 1u : 0u, std::memory_order_relaxed); }

uint32_t mt_parallel_available() {
    return has_threads() && g_force_single_loops.load(std::memory_order_relaxed) == 0 && t_item_participant == 0 &&
                   atomic(g_tasks.busy).load(std::memory_order_acquire) == 0
               ? 1u
               : 0u;
}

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
    write_field(g_tasks.function, function);
    write_field(g_tasks.context, context);
    // A loop longer than one dispatch can count runs as several dispatches, one after the other.
    for (uint32_t first = 0; first < count;) {
        const uint32_t items = count - first < kMaxItemsPerDispatch ? count - first : kMaxItemsPerDispatch;
        write_field(g_tasks.item_base, first);
        g_tasks.item_count = items;
        mt_task_dispatch(kTaskModeLoop);
        first += items;
    }
    atomic(g_tasks.busy).store(0, std::memory_order_release);
    return 0;
}

}  // namespace vqd
