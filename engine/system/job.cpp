#include "engine/system/job.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/time.h"
#include "engine/system/wake_relay.h"
#include "engine/system/worker_pacing.h"

namespace vqd {

namespace {

constexpr uint32_t kWorkerStack = 0x80000;
constexpr uint32_t kServerStack = 0x20000;
constexpr uint32_t kBarrierJobs = 6;
// Functors up to kChunkSmall bytes are placed in per-thread chunks of kArenaChunk bytes.
constexpr uint32_t kArenaChunk = 2048;
constexpr uint32_t kChunkSmall = 256;
// Most slots one claim takes: a worker takes a run of consecutive jobs at once while many are announced,
// so that the shared counters are touched once per run instead of once per job.
constexpr uint32_t kMaxRun = 16;
// A run is kept to about this long, by the time the thread's recent jobs took: a long run held by a thread
// that the system preempts would hold up everybody waiting for it.
constexpr int64_t kRunTargetNs = 4000;
// How long an idle worker keeps looking for work before it sleeps, and how long the server keeps watching
// after the last announcement: work comes in bursts within a frame, and a sleeping thread takes tens of
// microseconds to wake.
constexpr int64_t kWorkerSpinNs = 50000;
// A frame that submitted at least this many jobs makes the frames busy until one submits fewer.
constexpr uint32_t kHotFrameJobs = 64;
constexpr int64_t kServerWatchNs = 300000;
// Announced work that no thread has taken for this long wakes workers beyond the processors' count (the
// awake ones may all be held up in jobs that wait).
constexpr int64_t kStallNs = 2000000;

// The job system's state object (static storage).
struct job_system {
    uint32_t generation = 0;
    uint32_t generation_bits = 0;
    // Counts table resets (never wraps in practice): a thread's arena chunk of an older count is void.
    uint64_t frame_serial = 0;
    uint32_t capacity = csl_job::kCapacity;
    uint32_t awake_cap = 1;  // workers that look for work at once: one fewer than the processors
    engine_handle workers[csl_job::kWorkerCount] = {};
    engine_handle server = 0;
    engine_handle wake = 0;         // sleeping workers wait on it
    engine_handle server_wake = 0;  // the server sleeps on it while no work is announced
    // The words that several threads change each get their own cache line.
    alignas(64) uint32_t stop = 0;
    alignas(64) uint32_t submitted = 0;
    // Jobs announced (high half) and slots taken for running (low half), changed together so that a
    // claim is checked against the announcements in the same step.
    alignas(64) uint64_t queue = 0;
    alignas(64) uint32_t completed = 0;
    alignas(64) uint32_t active = 0;  // workers not asleep
    uint32_t waking = 0;              // wakes given that no worker has taken up yet
    // Idle workers looking for work (each holds a watching place): while one is, a submitter makes no
    // system call; the looker takes the work and wakes the server for the rest.
    alignas(64) uint32_t looking = 0;
    alignas(64) uint32_t server_idle = 0;  // 1 while the server is (about to go) asleep
    // Moved on when an announcement finds no announced job untaken: the lookers poll this word, which a
    // submitter writes once per burst, and not the queue, which it writes on every announcement (a looker's
    // read of the queue would make each announcement wait for the line).
    alignas(64) uint32_t burst = 0;
    // Written by submitters on every announcement: kept off the lines that the workers read.
    alignas(64) uint64_t server_rounds = 0;  // announcements handed to the server
    uint64_t submitter_wakes = 0;            // wakes (system calls) that submitters made themselves
    alignas(64) uint32_t arena_offset = 0;
    uint32_t refused = 0;
    // Barrier jobs announced and not yet through their wait: counted up before the barrier takes its slots,
    // down as each of its jobs lets go (or at once for one the full arena refused, which holds nothing).
    // Read by jobs that take slots: kept off the arena's line, which every large functor writes.
    alignas(64) uint32_t barrier_jobs_open = 0;
    // Destroyed last to first at exit, which runs the destructors of an unfinished frame's functors.
    alignas(64) csl_job::function_t slots[csl_job::kCapacity];
    uint8_t done[csl_job::kCapacity] = {};
    uint8_t barrier[csl_job::kCapacity] = {};  // 1 for a barrier job's slot: it is always taken alone

    job_system() = default;
    ~job_system() {
        // Workers that were never stopped may still be running a functor: theirs are left alone.
        if (wake != kNullHandle)
            for (csl_job::function_t& slot : slots) slot.forget();
    }
};

job_system g_jobs;
alignas(16) unsigned char g_arena[csl_job::kArenaBytes];

// The run of slots the calling thread has taken and not run yet, and the jobs it finished that are not
// counted in `completed` yet.
thread_local uint32_t t_run_next = 0;
thread_local uint32_t t_run_end = 0;
thread_local uint32_t t_finished = 0;
thread_local uint32_t t_runs = 0;
// Jobs the calling thread is inside now (more than one when a job's wait runs others).
thread_local uint32_t t_job_depth = 0;
thread_local int64_t t_job_ns = kRunTargetNs;  // how long the thread's recent jobs took, on average
// The calling thread's arena chunk: bytes [next, end) are its own while the frame serial is `frame`.
thread_local uint64_t t_chunk_frame = ~uint64_t{0};
thread_local uint32_t t_chunk_next = 0;
thread_local uint32_t t_chunk_end = 0;

// The stand-in for a functor the arena could not hold: its submitter ran the job as it assigned it (and
// the refusal was reported), and the slot still completes so that nobody waits for it for ever.
class refused_functor final : public cfunctor {
public:
    void invoke() override {}
};
refused_functor g_refused_functor;
std::atomic<job_run_hook> g_run_hook{nullptr};

std::atomic_ref<uint32_t> counter(uint32_t& c) { return std::atomic_ref<uint32_t>(c); }
std::atomic_ref<uint64_t> queue_word() { return std::atomic_ref<uint64_t>(g_jobs.queue); }
std::atomic_ref<uint8_t> byte_of(uint8_t& b) { return std::atomic_ref<uint8_t>(b); }

uint32_t load(uint32_t& c) { return counter(c).load(std::memory_order_acquire); }

uint32_t announced_in(uint64_t q) { return static_cast<uint32_t>(q >> 32); }
uint32_t taken_in(uint64_t q) { return static_cast<uint32_t>(q); }
uint32_t available_in(uint64_t q) { return announced_in(q) > taken_in(q) ? announced_in(q) - taken_in(q) : 0; }

void report_refusal(const char* what) {
    // Report the first refusal of a frame only: a full table is usually full many times over.
    if (counter(g_jobs.refused).fetch_add(1, std::memory_order_relaxed) == 0)
        debug_print("vqd::csl_job: %s full, job run by its submitter\n", what);
}

// Takes n bytes of the functor arena unless that would pass its end; their offset or -1.
int64_t take_arena(uint32_t n) {
    uint32_t offset = load(g_jobs.arena_offset);
    for (;;) {
        if (n > csl_job::kArenaBytes - offset || offset > csl_job::kArenaBytes) return -1;
        if (counter(g_jobs.arena_offset).compare_exchange_weak(offset, offset + n, std::memory_order_relaxed))
            return offset;
    }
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

// A slot that can join a run: its functor is in place and it is no barrier.
bool joins_run(uint32_t slot) {
    return g_jobs.slots[slot].load() != 0 && byte_of(g_jobs.barrier[slot]).load(std::memory_order_relaxed) == 0;
}

// Takes the next announced slots for the calling thread: one, or while many are announced a run of
// consecutive ones whose functors are in place (never past a barrier). False when nothing is announced.
// Each announcement stands for exactly one job, so every slot taken has been or is being submitted.
// A thread inside a job takes no barrier job (nor a slot that may be one, its functor not yet in place): the
// barrier waits for every earlier job, the one this thread is inside among them.
bool claim() {
    uint64_t q = queue_word().load(std::memory_order_acquire);
    for (;;) {
        const uint32_t t = taken_in(q);
        const uint32_t avail = available_in(q);
        if (avail == 0) return false;
        if (t_job_depth != 0 && t < g_jobs.capacity && !joins_run(t)) return false;
        uint32_t n = 1;
        if (t < g_jobs.capacity) {
            // Leave most of a burst to the other threads: a run is a share of what is announced.
            uint32_t want = avail / (2 * csl_job::kWorkerCount);
            const int64_t by_time = kRunTargetNs / (t_job_ns > 1 ? t_job_ns : 1);
            if (want > by_time) want = static_cast<uint32_t>(by_time);
            want = want < 1 ? 1 : (want > kMaxRun ? kMaxRun : want);
            if (want > g_jobs.capacity - t) want = g_jobs.capacity - t;
            if (want > 1 && joins_run(t))
                while (n < want && joins_run(t + n)) ++n;
        }
        if (queue_word().compare_exchange_weak(q, q + n, std::memory_order_acq_rel, std::memory_order_acquire)) {
            t_run_next = t;
            t_run_end = t + n;
            return true;
        }
    }
}

// Counts the calling thread's finished jobs in `completed` (after their done flags). A thread counts
// them when it runs out of work, before a barrier job and at the end of a wait, not after every run: the
// shared counter is the most contended word of a burst, and only the frame end and barriers read it.
void count_finished() {
    if (t_finished == 0) return;
    counter(g_jobs.completed).fetch_add(t_finished, std::memory_order_acq_rel);
    t_finished = 0;
}

// Runs the calling thread's taken slots in order. A job that waits for a batch continues this run first
// (job_wait_batch), so no slot stays taken by a thread that waits. A slot beyond the table (a wake with no
// job behind it) is skipped.
void run_taken() {
    if (t_run_next >= t_run_end) return;
    // Every eighth run is timed: reading the clock around each short run costs more than the estimate
    // needs.
    const bool timed = (++t_runs & 7) == 0;
    const int64_t started = timed ? pacing_clock_ns() : 0;
    const uint32_t first = t_run_next;
    const uint32_t end = t_run_end;
    while (t_run_next < t_run_end) {
        const uint32_t slot = t_run_next++;
        if (slot >= g_jobs.capacity) continue;
        // The submitter may still be writing the slot word.
        while (!g_jobs.slots[slot]) lock_detail::pause();
        // A barrier job waits for `completed`, which must include what this thread finished.
        if (byte_of(g_jobs.barrier[slot]).load(std::memory_order_relaxed) != 0) count_finished();
        if (job_run_hook hook = g_run_hook.load(std::memory_order_acquire)) hook(slot);
        {
            // Lowered however the job leaves (a test's job may throw on the main thread).
            struct Inside {
                Inside() { ++t_job_depth; }
                ~Inside() { --t_job_depth; }
            } inside;
            g_jobs.slots[slot]();
        }
        byte_of(g_jobs.done[slot]).store(1, std::memory_order_release);
        ++t_finished;
    }
    // A wait inside a job ran the rest of this run (and more): only a run that ended here is timed.
    if (timed && t_run_end == end) t_job_ns = (t_job_ns * 3 + (pacing_clock_ns() - started) / (end - first)) / 4;
}

// Wakes n sleeping workers.
void wake_workers(uint32_t n) {
    counter(g_jobs.waking).fetch_add(n, std::memory_order_seq_cst);
    semaphore_signal_count(g_jobs.wake, n);
}

// An idle worker takes a watching place and counts itself looking; false when every place is taken.
bool start_looking(bool& watching) {
    if (!pacing_take_watch(pacing_watch_limit(g_jobs.awake_cap))) return false;
    watching = true;
    counter(g_jobs.looking).fetch_add(1, std::memory_order_seq_cst);
    return true;
}
void stop_looking(bool& watching) {
    if (!watching) return;
    counter(g_jobs.looking).fetch_sub(1, std::memory_order_seq_cst);
    pacing_give_watch(watching);
}

// A worker passes a wake on to the server when that sleeps: the server watches for work left untaken and
// wakes more workers for a burst, and a submitter that found a worker looking, or woke one, did not wake it.
void wake_sleeping_server() {
    if (counter(g_jobs.server_idle).load(std::memory_order_seq_cst) != 0 &&
        counter(g_jobs.server_idle).exchange(0, std::memory_order_seq_cst) != 0)
        semaphore_signal(g_jobs.server_wake);
}

// Sleeps until woken, unless work was announced meanwhile. `active` is lowered before the queue is read
// again, and the server reads them the other way round, so either this worker sees the new work or the
// server sees it asleep and wakes it.
void worker_sleep() {
    counter(g_jobs.active).fetch_sub(1, std::memory_order_seq_cst);
    if (available_in(queue_word().load(std::memory_order_seq_cst)) == 0 && !load(g_jobs.stop)) {
        semaphore_wait(g_jobs.wake);
        counter(g_jobs.waking).fetch_sub(1, std::memory_order_seq_cst);
        wake_sleeping_server();
    }
    counter(g_jobs.active).fetch_add(1, std::memory_order_seq_cst);
}

void touch_stack(volatile unsigned char* pad) { pad[0] = 0; }

// A worker runs what is announced; with nothing to do it keeps looking for a while (when no more workers
// than processors are looking), then sleeps until the server or a submitter wakes it. A looker polls the burst word, not the queue, and reads the queue only when the word moves.
uint32_t job_worker_main(uint64_t argument) {
    const uint32_t w = static_cast<uint32_t>(argument);
    t_thread_block.worker_number = w;
    touch_stack(static_cast<unsigned char*>(__builtin_alloca(w * 512 + 64)));
    int64_t idle_since = 0;
    uint32_t spins = 0;
    bool watching = false;  // holds one of the places shared with the task threads
    // The burst word as read before the last claim that found nothing: while it reads the same, no job was
    // announced since (an announcement onto an empty queue moves it), and a looker need not read the queue.
    uint32_t seen_burst = 0;
    bool burst_known = false;
    for (;;) {
        if (load(g_jobs.stop)) {
            stop_looking(watching);
            return w;
        }
        const uint32_t burst = counter(g_jobs.burst).load(std::memory_order_seq_cst);
        if (burst_known && burst == seen_burst && watching) {
            // Looking: nothing new announced.
        } else if (claim()) {
            burst_known = false;
            stop_looking(watching);
            // More announced than this run took: the server, if it sleeps, wakes the workers for the rest.
            if (available_in(queue_word().load(std::memory_order_relaxed)) != 0) wake_sleeping_server();
            run_taken();
            idle_since = 0;
            continue;
        } else {
            seen_burst = burst;
            burst_known = true;
        }
        if (idle_since == 0) {
            count_finished();
            idle_since = pacing_clock_ns();
            spins = 0;
        }
        const bool may_look = load(g_jobs.active) <= g_jobs.awake_cap && (watching || start_looking(watching));
        // Looking gives the processor away often: on a busy machine another thread may need it more.
        if (may_look && (++spins & 15) != 0) {
            lock_detail::pause();
            continue;
        }
        if (may_look && pacing_clock_ns() - idle_since < kWorkerSpinNs) {
            yield();
            continue;
        }
        stop_looking(watching);
        burst_known = false;
        worker_sleep();
        idle_since = 0;
    }
}

// The server passes announced work on to sleeping workers: while work is waiting and fewer workers than
// processors are awake, it wakes one more; when work waits untaken for long it wakes workers past that.
// It watches for a while after each announcement (work comes in bursts within a frame), then sleeps until
// a submitter wakes it (see announce_wakes). The idle flag and the queue are each written before the other
// is read (sequentially consistent on both sides), so either the server sees the new work before it
// sleeps or the submitter sees it asleep and wakes it.
uint32_t job_server_main(uint64_t) {
    touch_stack(static_cast<unsigned char*>(__builtin_alloca(3136)));
    uint32_t seen = 0;
    uint32_t last_taken = 0;
    int64_t watch_until = 0, taken_since = 0;
    for (;;) {
        if (load(g_jobs.stop)) return 0;
        const uint64_t q = queue_word().load(std::memory_order_seq_cst);
        const int64_t now = pacing_clock_ns();
        if (announced_in(q) != seen) {
            seen = announced_in(q);
            watch_until = now + kServerWatchNs;
        }
        if (taken_in(q) != last_taken) {
            last_taken = taken_in(q);
            taken_since = now;
        }
        bool woke = false;
        if (available_in(q) != 0) {
            watch_until = now + kServerWatchNs;
            const uint32_t limit = now - taken_since > kStallNs ? csl_job::kWorkerCount : g_jobs.awake_cap;
            const uint32_t awake = load(g_jobs.active) + load(g_jobs.waking);
            if (awake < limit && awake < csl_job::kWorkerCount) {
                // Up to the processors' count, as many as the waiting work can use, in one call: woken one
                // by one, the last would start several wake-ups late. Past it, one more per stall period.
                const bool stalled = limit == csl_job::kWorkerCount;
                const uint32_t room = limit - awake;
                wake_workers(stalled ? 1 : available_in(q) < room ? available_in(q) : room);
                woke = true;
                if (stalled) taken_since = now;
            }
        }
        if (now < watch_until) {
            if (woke) yield();
            else std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        counter(g_jobs.server_idle).store(1, std::memory_order_seq_cst);
        const uint64_t again = queue_word().load(std::memory_order_seq_cst);
        if (announced_in(again) == seen && available_in(again) == 0 && !load(g_jobs.stop))
            semaphore_wait(g_jobs.server_wake);
        counter(g_jobs.server_idle).store(0, std::memory_order_seq_cst);
    }
}

// Announces n jobs. A looking worker or the watching server takes them up, so then the submitter makes no
// system call. Only when the server sleeps does the submitter wake one thread: a worker when none is awake
// (which wakes the server in turn), else the server. Waking more from here would let the woken threads
// take the submitter's processor while it is still submitting. A looking worker lowers `looking` before it
// reads the queue to go to sleep, and the submitter reads them the other way round: either the worker sees
// the work or the submitter sees nobody looking.
void announce_wakes(uint32_t n) {
    if (n == 0) return;
    const uint64_t before = queue_word().fetch_add(uint64_t{n} << 32, std::memory_order_seq_cst);
    if (available_in(before) == 0) counter(g_jobs.burst).fetch_add(1, std::memory_order_seq_cst);
    std::atomic_ref<uint64_t>(g_jobs.server_rounds).fetch_add(1, std::memory_order_relaxed);
    // Sequentially consistent, as the looker's lowering is: the handshake above needs both orders.
    if (counter(g_jobs.looking).load(std::memory_order_seq_cst) != 0 ||
        counter(g_jobs.server_idle).load(std::memory_order_seq_cst) == 0)
        return;
    // A helper that looks anyway (the render thread between busy frames) makes the call when there is one.
    if (load(g_jobs.active) + load(g_jobs.waking) == 0) {
        counter(g_jobs.waking).fetch_add(1, std::memory_order_seq_cst);
        if (wake_relay_hand_on(g_jobs.wake, 1)) return;
        std::atomic_ref<uint64_t>(g_jobs.submitter_wakes).fetch_add(1, std::memory_order_relaxed);
        semaphore_signal(g_jobs.wake);
        return;
    }
    if (counter(g_jobs.server_idle).exchange(0, std::memory_order_seq_cst) != 0) {
        if (wake_relay_hand_on(g_jobs.server_wake, 1)) return;
        std::atomic_ref<uint64_t>(g_jobs.submitter_wakes).fetch_add(1, std::memory_order_relaxed);
        semaphore_signal(g_jobs.server_wake);
    }
}

void reset_frame() {
    // Only the slots handed out this frame were written; the rest are clear since the last reset.
    const uint32_t submitted = load(g_jobs.submitted);
    const uint32_t used = submitted < csl_job::kCapacity ? submitted : csl_job::kCapacity;
    pacing_hot_frames().store(submitted >= kHotFrameJobs ? 1 : 0, std::memory_order_relaxed);
    for (uint32_t* c :
         {&g_jobs.arena_offset, &g_jobs.submitted, &g_jobs.completed, &g_jobs.refused, &g_jobs.barrier_jobs_open})
        counter(*c).store(0, std::memory_order_release);
    queue_word().store(0, std::memory_order_release);
    std::atomic_ref<uint64_t>(g_jobs.frame_serial).fetch_add(1, std::memory_order_release);
    for (uint32_t i = 0; i < used; ++i) {
        g_jobs.slots[i].forget();
        byte_of(g_jobs.done[i]).store(0, std::memory_order_relaxed);
        byte_of(g_jobs.barrier[i]).store(0, std::memory_order_relaxed);
    }
}

}  // namespace

void* csl_job::functor_allocator_t::allocate(size_t size) {
    if (size > kArenaBytes) {
        report_refusal("functor arena");
        return nullptr;
    }
    const uint32_t rounded = static_cast<uint32_t>((size + 15) & ~size_t{15});
    // Small functors come from a chunk the thread keeps for the frame: one shared atomic step per chunk
    // instead of one per job, and a submitter's functors do not share cache lines with another's.
    if (rounded <= kChunkSmall) {
        const uint64_t frame = std::atomic_ref<uint64_t>(g_jobs.frame_serial).load(std::memory_order_acquire);
        if (t_chunk_frame != frame || rounded > t_chunk_end - t_chunk_next) {
            const int64_t chunk = take_arena(kArenaChunk);
            if (chunk >= 0) {
                t_chunk_frame = frame;
                t_chunk_next = static_cast<uint32_t>(chunk);
                t_chunk_end = static_cast<uint32_t>(chunk) + kArenaChunk;
            } else {
                // Too little left for a whole chunk: the rest goes out exactly.
                const int64_t exact = take_arena(rounded);
                if (exact < 0) {
                    report_refusal("functor arena");
                    return nullptr;
                }
                return g_arena + exact;
            }
        }
        void* memory = g_arena + t_chunk_next;
        t_chunk_next += rounded;
        return memory;
    }
    const int64_t offset = take_arena(rounded);
    if (offset < 0) {
        report_refusal("functor arena");
        return nullptr;
    }
    return g_arena + offset;
}

uint64_t csl_job::functor_allocator_t::refused_word() {
    return reinterpret_cast<uint64_t>(static_cast<cfunctor*>(&g_refused_functor)) & 0xFFFFFFFFFFFFull;
}

uint32_t job_system_start() {
    g_jobs.capacity = csl_job::kCapacity;
    g_jobs.generation = 0;
    counter(g_jobs.generation_bits).store(0, std::memory_order_release);
    g_jobs.stop = 0;
    g_jobs.server_idle = 0;
    g_jobs.waking = 0;
    g_jobs.active = csl_job::kWorkerCount;  // each worker lowers it when it first sleeps
    const uint32_t processors = usable_processors();
    g_jobs.awake_cap = processors <= 2 ? 1 : (processors - 1 < csl_job::kWorkerCount ? processors - 1 : csl_job::kWorkerCount);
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
    counter(g_jobs.waking).fetch_add(csl_job::kWorkerCount, std::memory_order_seq_cst);
    semaphore_signal_count(g_jobs.wake, csl_job::kWorkerCount);
    for (engine_handle& worker : g_jobs.workers) {
        thread_join(worker);
        worker = kNullHandle;
    }
    // The server may be between its stop test and a release of the wake semaphore: join it before the
    // semaphore goes.
    thread_join(g_jobs.server);
    g_jobs.server = kNullHandle;
    // A wake handed on to a helper must not be released against the semaphores once they are gone.
    wake_relay_drain();
    semaphore_destroy(g_jobs.server_wake);
    g_jobs.server_wake = kNullHandle;
    semaphore_destroy(g_jobs.wake);
    g_jobs.wake = kNullHandle;
    pacing_hot_frames().store(0, std::memory_order_relaxed);
}

csl_job::function_t* job_alloc_slot(uint32_t* ticket) { return job_alloc_slots(ticket, 1); }

namespace {
csl_job::function_t* alloc_slots(uint32_t* ticket, uint32_t n) {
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
}  // namespace

csl_job::function_t* job_alloc_slots(uint32_t* ticket, uint32_t n) {
    csl_job::function_t* slots = alloc_slots(ticket, n);
    // A job's own jobs may lie behind a barrier announced meanwhile, which waits for that job: if it then
    // waited for them, neither would finish. While a barrier is open the slots a job takes are given back as
    // empty jobs and the job does the work itself, as it does when the table is full. The barrier counts
    // itself open before it takes its slots, so slots taken after its own see the count.
    if (slots != nullptr && t_job_depth != 0 && load(g_jobs.barrier_jobs_open) != 0) {
        for (uint32_t i = 0; i < n; ++i) slots[i] = [] {};
        announce_wakes(n);
        *ticket = 0;
        return nullptr;
    }
    return slots;
}

void job_add_pending_wake() { announce_wakes(1); }

void job_wake_batch(uint32_t ticket) { announce_wakes((ticket >> 16) & 0xFF); }

void job_barrier() {
    uint32_t* open = &g_jobs.barrier_jobs_open;
    counter(*open).fetch_add(kBarrierJobs, std::memory_order_seq_cst);
    uint32_t ticket = 0;
    csl_job::function_t* slots = alloc_slots(&ticket, kBarrierJobs);
    if (slots == nullptr) {
        counter(*open).fetch_sub(kBarrierJobs, std::memory_order_release);
        return;
    }
    const uint32_t first = ticket & 0xFFFF;
    uint32_t* completed = &g_jobs.completed;
    for (uint32_t i = 0; i < kBarrierJobs; ++i) {
        // Marked before the functor is published: a thread that sees the functor sees the mark, and takes
        // the barrier job alone, so each barrier job holds up one thread.
        byte_of(g_jobs.barrier[first + i]).store(1, std::memory_order_relaxed);
        // A barrier job the full arena refused is not run here (it would hold up the submitter, not a
        // worker): its slot is a no-op and it holds nothing open.
        const bool placed = slots[i].place([first, completed, open] {
            spin_wait_at_least(completed, first);
            counter(*open).fetch_sub(1, std::memory_order_release);
        });
        if (!placed) counter(*open).fetch_sub(1, std::memory_order_release);
    }
    announce_wakes(kBarrierJobs);
}

uint64_t job_submitter_wakes() {
    return std::atomic_ref<uint64_t>(g_jobs.submitter_wakes).load(std::memory_order_relaxed);
}

uint32_t job_workers_looking() { return load(g_jobs.looking); }

void job_set_run_hook(job_run_hook hook) { g_run_hook.store(hook, std::memory_order_release); }

uint64_t job_server_rounds() { return std::atomic_ref<uint64_t>(g_jobs.server_rounds).load(std::memory_order_relaxed); }

uint32_t job_batch_done(uint32_t ticket) {
    if ((ticket & 0xFF000000u) != load(g_jobs.generation_bits)) return 1;
    const uint32_t first = ticket & 0xFFFF;
    const uint32_t n = (ticket >> 16) & 0xFF;
    if (first + n > load(g_jobs.submitted)) return 1;
    for (uint32_t i = first; i < first + n; ++i)
        if (byte_of(g_jobs.done[i]).load(std::memory_order_acquire) == 0) return 0;
    return 1;
}

void job_wait_batch(uint32_t ticket) {
    if ((ticket & 0xFF000000u) != load(g_jobs.generation_bits)) return;
    const uint32_t first = ticket & 0xFFFF;
    const uint32_t n = (ticket >> 16) & 0xFF;
    if (first + n > load(g_jobs.submitted)) return;
    // A job that waits runs the rest of its own run first: nobody else can.
    run_taken();
    uint32_t pauses = 0;
    for (uint32_t i = first; i < first + n; ++i) {
        while (byte_of(g_jobs.done[i]).load(std::memory_order_acquire) == 0) {
            if (claim()) {
                run_taken();
                continue;
            }
            count_finished();  // others (a barrier) may wait for them meanwhile
            lock_detail::pause();
            if (++pauses == 1024) {
                yield();
                pauses = 0;
            }
        }
    }
    count_finished();
}

void job_wait_all() {
    count_finished();
    uint32_t count = 0;
    while (load(g_jobs.completed) != load(g_jobs.submitted)) lock_detail::spin(count);
}

void job_finish_all() {
    run_taken();
    count_finished();
    uint32_t count = 0;
    while (load(g_jobs.completed) != load(g_jobs.submitted)) {
        if (claim()) {
            run_taken();
            count_finished();
            continue;
        }
        lock_detail::spin(count);
    }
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
