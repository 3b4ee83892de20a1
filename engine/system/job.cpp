#include "engine/system/job.h"

#include <cstdio>
#include <cstring>

#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/time.h"

namespace vqd {

namespace {

constexpr uint32_t kWorkerStack = 0x80000;
constexpr uint32_t kServerStack = 0x20000;
constexpr uint32_t kBarrierJobs = 6;
// Pauses the server keeps watching for wakes after passing some on, before it sleeps (a few microseconds).
constexpr uint32_t kServerWatchPauses = 256;

// The job system's state object (static storage).
struct job_state {
    uint32_t generation = 0;
    uint32_t generation_bits = 0;
    uint32_t capacity = csl_job::kCapacity;
    engine_handle workers[csl_job::kWorkerCount] = {};
    engine_handle server = 0;
    engine_handle wake = 0;
    engine_handle server_wake = 0;  // the server sleeps on it while no wake is pending
    // The counters that every worker changes each get their own cache line.
    alignas(64) uint32_t stop = 0;
    alignas(64) uint32_t submitted = 0;
    alignas(64) uint32_t taken = 0;
    alignas(64) uint32_t completed = 0;
    alignas(64) uint32_t pending = 0;
    alignas(64) uint32_t server_idle = 0;  // 1 while the server is (about to go) asleep
    uint64_t server_rounds = 0;            // times round the server's loop
    alignas(64) uint32_t arena_offset = 0;
    uint32_t refused = 0;
    alignas(64) csl_job::function_t slots[csl_job::kCapacity];
    uint8_t done[csl_job::kCapacity] = {};
};

job_state g_jobs;
alignas(16) unsigned char g_arena[csl_job::kArenaBytes];

// The stand-in for a functor the arena could not hold: the job is dropped (and was reported), but its
// slot still completes so that nobody waits for it for ever.
class refused_functor final : public cfunctor {
public:
    void invoke() override {}
};
refused_functor g_refused_functor;

std::atomic_ref<uint32_t> counter(uint32_t& c) { return std::atomic_ref<uint32_t>(c); }

uint32_t load(uint32_t& c) { return counter(c).load(std::memory_order_acquire); }

void report_refusal(const char* what) {
    // Report the first refusal of a frame only: a full table is usually full many times over.
    if (counter(g_jobs.refused).fetch_add(1, std::memory_order_relaxed) == 0)
        debug_print("vqd::csl_job: %s full, job refused\n", what);
}

// Takes n consecutive slots unless that would pass the capacity; the first slot or -1.
int64_t take_slots(uint32_t n) {
    uint32_t first = load(g_jobs.submitted);
    for (;;) {
        if (n > g_jobs.capacity - first || first > g_jobs.capacity) return -1;
        if (counter(g_jobs.submitted).compare_exchange_weak(first, first + n, std::memory_order_acq_rel,
                                                            std::memory_order_acquire))
            return first;
    }
}

// Takes the next announced slot and runs its job. A slot beyond the table (a wake with no job behind
// it) is skipped.
void run_one_job() {
    const uint32_t slot = counter(g_jobs.taken).fetch_add(1, std::memory_order_acq_rel);
    if (slot >= g_jobs.capacity) return;
    // The submitter may still be writing the slot word.
    while (!g_jobs.slots[slot]) {
    }
    g_jobs.slots[slot]();
    std::atomic_ref<uint8_t>(g_jobs.done[slot]).store(1, std::memory_order_release);
    counter(g_jobs.completed).fetch_add(1, std::memory_order_acq_rel);
}

void touch_stack(volatile unsigned char* pad) { pad[0] = 0; }

uint32_t job_worker_main(uint64_t argument) {
    const uint32_t w = static_cast<uint32_t>(argument);
    t_thread_block.worker_number = w;
    touch_stack(static_cast<unsigned char*>(__builtin_alloca(w * 512 + 64)));
    for (;;) {
        semaphore_wait(g_jobs.wake);
        for (;;) {
            if (load(g_jobs.stop)) return w;
            run_one_job();
            // Pass on the wakes that were announced meanwhile; keep one for this thread.
            if (load(g_jobs.pending) == 0) break;
            const uint32_t k = counter(g_jobs.pending).exchange(0, std::memory_order_acq_rel);
            if (k == 0) break;
            if (k > 1) semaphore_signal_count(g_jobs.wake, k - 1);
        }
    }
}

// The server passes pending wakes on to the workers' semaphore. Right after passing some it watches for
// more for a short while (work comes in bursts within a frame), then sleeps until a submitter wakes it
// (see announce_wakes). The idle flag and the pending count are each written before the other is read
// (sequentially consistent on both sides), so either the server sees the new wakes before it sleeps
// or the submitter sees it asleep and wakes it.
uint32_t job_server_main(uint64_t) {
    touch_stack(static_cast<unsigned char*>(__builtin_alloca(3136)));
    uint32_t watch = 0;
    for (;;) {
        if (load(g_jobs.stop)) return 0;
        if (load(g_jobs.pending) != 0) {
            const uint32_t k = counter(g_jobs.pending).exchange(0, std::memory_order_acq_rel);
            if (k != 0) {
                std::atomic_ref<uint64_t>(g_jobs.server_rounds).fetch_add(1, std::memory_order_relaxed);
                semaphore_signal_count(g_jobs.wake, k);
                watch = kServerWatchPauses;
                continue;
            }
        }
        if (watch != 0) {
            --watch;
            lock_detail::pause();
            continue;
        }
        counter(g_jobs.server_idle).store(1, std::memory_order_seq_cst);
        if (counter(g_jobs.pending).load(std::memory_order_seq_cst) == 0 && !load(g_jobs.stop))
            semaphore_wait(g_jobs.server_wake);
        counter(g_jobs.server_idle).store(0, std::memory_order_seq_cst);
        std::atomic_ref<uint64_t>(g_jobs.server_rounds).fetch_add(1, std::memory_order_relaxed);
    }
}

// Adds n wakes for the server to pass on, and wakes the server when it sleeps. Only the submitter that
// takes the idle flag releases the server, so a burst of submissions costs it one wake.
void announce_wakes(uint32_t n) {
    counter(g_jobs.pending).fetch_add(n, std::memory_order_seq_cst);
    if (counter(g_jobs.server_idle).load(std::memory_order_seq_cst) != 0 &&
        counter(g_jobs.server_idle).exchange(0, std::memory_order_seq_cst) != 0)
        semaphore_signal(g_jobs.server_wake);
}

void reset_frame() {
    for (uint32_t* c : {&g_jobs.arena_offset, &g_jobs.submitted, &g_jobs.taken, &g_jobs.completed, &g_jobs.refused})
        counter(*c).store(0, std::memory_order_release);
    for (auto& slot : g_jobs.slots) slot.forget();
    std::memset(g_jobs.done, 0, sizeof(g_jobs.done));
}

}  // namespace

void* csl_job::functor_allocator_t::allocate(size_t size) {
    const uint32_t rounded = static_cast<uint32_t>((size + 15) & ~size_t{15});
    uint32_t offset = load(g_jobs.arena_offset);
    for (;;) {
        if (rounded > kArenaBytes - offset) {
            report_refusal("functor arena");
            return nullptr;
        }
        if (counter(g_jobs.arena_offset).compare_exchange_weak(offset, offset + rounded, std::memory_order_relaxed))
            return g_arena + offset;
    }
}

uint64_t csl_job::functor_allocator_t::refused_word() {
    return reinterpret_cast<uint64_t>(static_cast<cfunctor*>(&g_refused_functor)) & 0xFFFFFFFFFFFFull;
}

uint32_t job_system_start() {
    g_jobs.capacity = csl_job::kCapacity;
    g_jobs.generation = 0;
    counter(g_jobs.generation_bits).store(0, std::memory_order_release);
    g_jobs.stop = 0;
    g_jobs.pending = 0;
    g_jobs.server_idle = 0;
    reset_frame();
    g_jobs.wake = semaphore_create(0);
    if (g_jobs.wake == kNullHandle) return 0x80004005;
    g_jobs.server_wake = semaphore_create(0);
    if (g_jobs.server_wake == kNullHandle) {
        semaphore_destroy(g_jobs.wake);
        g_jobs.wake = kNullHandle;
        return 0x80004005;
    }
    t_thread_block.worker_number = 0;
    bool ok = true;
    for (uint32_t i = 0; i < csl_job::kWorkerCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "vqd::job_func(%d)", static_cast<int>(i));
        g_jobs.workers[i] = thread_create(job_worker_main, i + 1, name, kThreadAnyProcessor, kThreadPriorityNormal,
                                          kWorkerStack);
        ok = ok && g_jobs.workers[i] != kNullHandle;
    }
    g_jobs.server = thread_create(job_server_main, 0, "vqd::server_job", kThreadAnyProcessor, kThreadPriorityNormal,
                                  kServerStack);
    ok = ok && g_jobs.server != kNullHandle;
    if (!ok) {
        job_system_stop();
        return 0x80004005;
    }
    return 0;
}

uint32_t job_system_running() { return g_jobs.wake != kNullHandle ? 1u : 0u; }

void job_system_stop() {
    if (g_jobs.wake == kNullHandle) return;
    counter(g_jobs.stop).store(1, std::memory_order_seq_cst);
    semaphore_signal(g_jobs.server_wake);
    semaphore_signal_count(g_jobs.wake, csl_job::kWorkerCount);
    for (engine_handle& worker : g_jobs.workers) {
        thread_join(worker);
        worker = kNullHandle;
    }
    // The server may be between its stop test and a release of the wake semaphore: join it before the
    // semaphore goes.
    thread_join(g_jobs.server);
    g_jobs.server = kNullHandle;
    semaphore_destroy(g_jobs.server_wake);
    g_jobs.server_wake = kNullHandle;
    semaphore_destroy(g_jobs.wake);
    g_jobs.wake = kNullHandle;
}

csl_job::function_t* job_alloc_slot(uint32_t* ticket) { return job_alloc_slots(ticket, 1); }

csl_job::function_t* job_alloc_slots(uint32_t* ticket, uint32_t n) {
    *ticket = 0;
    if (n == 0 || n > csl_job::kMaxBatch) return nullptr;
    const int64_t first = take_slots(n);
    if (first < 0) {
        report_refusal("slot table");
        return nullptr;
    }
    *ticket = (n << 16) | load(g_jobs.generation_bits) | static_cast<uint32_t>(first);
    return &g_jobs.slots[first];
}

void job_add_pending_wake() { announce_wakes(1); }

void job_wake_batch(uint32_t ticket) { announce_wakes((ticket >> 16) & 0xFF); }

void job_barrier() {
    uint32_t ticket = 0;
    csl_job::function_t* slots = job_alloc_slots(&ticket, kBarrierJobs);
    if (slots == nullptr) return;
    const uint32_t first = ticket & 0xFFFF;
    uint32_t* completed = &g_jobs.completed;
    for (uint32_t i = 0; i < kBarrierJobs; ++i) {
        slots[i] = [first, completed] {
            spin_wait_at_least(completed, first);
        };
    }
    announce_wakes(kBarrierJobs);
}

uint64_t job_server_rounds() { return std::atomic_ref<uint64_t>(g_jobs.server_rounds).load(std::memory_order_relaxed); }

uint32_t job_batch_done(uint32_t ticket) {
    if ((ticket & 0xFF000000u) != load(g_jobs.generation_bits)) return 1;
    const uint32_t first = ticket & 0xFFFF;
    const uint32_t n = (ticket >> 16) & 0xFF;
    if (first + n > load(g_jobs.submitted)) return 1;
    for (uint32_t i = first; i < first + n; ++i)
        if (std::atomic_ref<uint8_t>(g_jobs.done[i]).load(std::memory_order_acquire) == 0) return 0;
    return 1;
}

void job_wait_batch(uint32_t ticket) {
    if ((ticket & 0xFF000000u) != load(g_jobs.generation_bits)) return;
    const uint32_t first = ticket & 0xFFFF;
    const uint32_t n = (ticket >> 16) & 0xFF;
    if (first + n > load(g_jobs.submitted)) return;
    uint32_t pauses = 0;
    for (uint32_t i = first; i < first + n; ++i) {
        while (std::atomic_ref<uint8_t>(g_jobs.done[i]).load(std::memory_order_acquire) == 0) {
            if (semaphore_try_wait(g_jobs.wake) == kWaitSignalled) {
                run_one_job();
                continue;
            }
            lock_detail::pause();
            if (++pauses == 1024) {
                yield();
                pauses = 0;
            }
        }
    }
}

void job_wait_all() {
    uint32_t count = 0;
    while (load(g_jobs.completed) != load(g_jobs.submitted)) lock_detail::spin(count);
}

void job_frame_end() {
    job_wait_all();
    reset_frame();
    uint32_t generation = (g_jobs.generation + 1) & 0xFF;
    if (generation == 0) generation = 1;
    g_jobs.generation = generation;
    counter(g_jobs.generation_bits).store(generation << 24, std::memory_order_release);
}

}  // namespace vqd
