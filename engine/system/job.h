// The job system: small function objects run by six worker threads beside the main thread. Jobs are
// placed in a table of 8,192 slots per frame, their functors in a 1 MiB bump arena; a submitter waits for
// a batch by its 32-bit ticket and helps to run jobs meanwhile. The frame end clears the table and
// advances the generation, which makes every older ticket read as done.
//
// Submitting is three steps: allocate the slot(s), assign the functor(s) into the slot words, then add
// the pending wakes (a functor the full arena refuses runs during its assignment instead):
//     uint32_t ticket;
//     if (auto* slot = vqd::job_alloc_slot(&ticket)) { *slot = [=] { work(); }; vqd::job_add_pending_wake(); }
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace vqd {

// Abstract callable: deleting destructor, then invoke.
class cfunctor {
public:
    virtual ~cfunctor() = default;
    virtual void invoke() = 0;
};

// One callable kind, holding the captured values.
template <typename F>
class cfunctor_object final : public cfunctor {
public:
    explicit cfunctor_object(F f) : f_(std::move(f)) {}
    void invoke() override { f_(); }

private:
    F f_;
};

template <typename Signature, typename Allocator>
class t_dynamic_function;

// A callable held in one 64-bit word: bits 0-47 the address of its cfunctor, bits 48-63 its size.
template <typename Allocator>
class t_dynamic_function<void(), Allocator> {
public:
    t_dynamic_function() = default;
    t_dynamic_function(const t_dynamic_function&) = delete;
    t_dynamic_function& operator=(const t_dynamic_function&) = delete;
    // A word that still holds a functor destroys it (a frame end forgets its words first, so only the
    // functors of an unfinished frame get here).
    ~t_dynamic_function() { reset(); }

    // Places f in the allocator's memory; an older functor in this word is destroyed first. When the
    // allocator refuses, the word holds its no-op refusal functor instead (the allocator reports it); an
    // allocator that asks for it (kRunsRefused) has f run at once on the assigning thread then, so that
    // the work is done although the word runs nothing.
    // A functor aligned beyond what the allocator's blocks are aligned to cannot be placed at all.
    template <typename F>
        requires(alignof(cfunctor_object<std::decay_t<F>>) <= Allocator::kAlignment)
    t_dynamic_function& operator=(F&& f) {
        if (!place(std::forward<F>(f))) {
            if constexpr (kRunsRefused) f();
        }
        return *this;
    }

    // As the assignment, but a refused f is never run: false then, and the word holds the refusal functor.
    template <typename F>
        requires(alignof(cfunctor_object<std::decay_t<F>>) <= Allocator::kAlignment)
    bool place(F&& f) {
        using Object = cfunctor_object<std::decay_t<F>>;
        // An allocator whose storage is dropped wholesale forgets its functors instead of destroying them,
        // so their captures must not need destruction.
        static_assert(!Allocator::kForgetsFunctors || std::is_trivially_destructible_v<std::decay_t<F>>,
                      "job captures must be trivially destructible");
        static_assert(sizeof(Object) <= 0xFFFF);
        reset();
        void* memory = Allocator::allocate(sizeof(Object));
        if (memory == nullptr) {
            store(Allocator::refused_word());
            return false;
        }
        auto* object = new (memory) Object(std::forward<F>(f));
        store((reinterpret_cast<uint64_t>(static_cast<cfunctor*>(object)) & kAddressMask) |
              (uint64_t{sizeof(Object)} << 48));
        return true;
    }

    void reset() {
        const uint64_t w = load();
        if (w == 0) return;
        if (w == Allocator::refused_word()) {
            store(0);
            return;
        }
        cfunctor* object = object_of(w);
        object->~cfunctor();
        Allocator::deallocate(object, static_cast<size_t>(w >> 48));
        store(0);
    }

    // Drops the functor without destroying it (its memory is reset as a whole).
    void forget() { store(0); }

    // The word as published by the submitter (acquire: a thread that sees it sees the functor).
    uint64_t load() const {
        return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(word_)).load(std::memory_order_acquire);
    }
    explicit operator bool() const { return load() != 0; }
    void operator()() const { object_of(load())->invoke(); }

    static cfunctor* object_of(uint64_t w) {
        return reinterpret_cast<cfunctor*>(static_cast<int64_t>(w << 16) >> 16);  // sign-extend bit 47
    }

private:
    static constexpr uint64_t kAddressMask = 0xFFFFFFFFFFFFull;
    static constexpr bool kRunsRefused = [] {
        if constexpr (requires { Allocator::kRunsRefused; }) return bool{Allocator::kRunsRefused};
        else return false;
    }();
    void store(uint64_t w) { std::atomic_ref<uint64_t>(word_).store(w, std::memory_order_release); }

    uint64_t word_ = 0;
};

class csl_job {
public:
    static constexpr uint32_t kCapacity = 8192;
    static constexpr uint32_t kArenaBytes = 1048576;
    static constexpr uint32_t kWorkerCount = 6;
    static constexpr uint32_t kMaxBatch = 255;

    // Bump allocation from the static functor arena, reset at the frame end; nothing is freed. Blocks
    // are aligned to 16 bytes (the arena is, and every size is rounded up to 16).
    struct functor_allocator_t {
        static constexpr size_t kAlignment = 16;
        // The frame end drops every functor of the frame with the arena, without running destructors.
        static constexpr bool kForgetsFunctors = true;
        // A job the full arena refused is run by its submitter as it assigns it: its slot then completes as
        // a no-op, and no caller loses the work (nor waits for it: it is done before the slot is announced).
        static constexpr bool kRunsRefused = true;
        // Null (and reported) when the arena cannot hold size more bytes this frame.
        static void* allocate(size_t size);
        static void deallocate(void*, size_t) {}
        // The word of the no-op functor stored in place of a refused one.
        static uint64_t refused_word();
    };

    using function_t = t_dynamic_function<void(), functor_allocator_t>;
};

// One entry of the job table: a job functor's address and size in one word, 0 when empty.
using job_slot = csl_job::function_t;

// Creates the wake semaphore and starts the six workers "vqd::job_func(%d)" and the server
// "vqd::server_job"; 0, or 0x80004005 when a thread or the semaphore cannot be had (nothing is left
// running then). The frame state starts empty with generation 0.
uint32_t job_system_start();
// Stops and joins every thread, then destroys the wake semaphore.
void job_system_stop();
// 1 while the workers run (between a successful start and the stop); submitters that must not wait on
// jobs nobody will run do the work themselves otherwise.
uint32_t job_system_running();

// Takes one slot: its ticket and the slot word to assign the functor into. When the table is full the
// slot is refused (reported): null, and a ticket that names no job. A job that asks while a barrier is open
// gets the same answer, unreported (its jobs would wait behind a barrier that waits for it): the caller does
// the work itself in both cases.
job_slot* job_alloc_slot(uint32_t* ticket);
// Takes n (1 to 255) consecutive slots; the first slot word, or null as above.
job_slot* job_alloc_slots(uint32_t* ticket, uint32_t n);
// Announces one job whose functor is in its slot.
void job_add_pending_wake();
// Announces the jobs of a ticket.
void job_wake_batch(uint32_t ticket);
// Submits six barrier jobs: the workers stop in them until every job submitted before has finished.
void job_barrier();
// 1 when the ticket is of another generation, names slots beyond those submitted, or all its jobs are
// done; else 0.
uint32_t job_batch_done(uint32_t ticket);
// Returns when every job of the ticket has finished, running other jobs meanwhile.
void job_wait_batch(uint32_t ticket);
// Spins until every submitted job has completed.
void job_wait_all();
// Returns when every submitted job has completed, running announced jobs on the calling thread meanwhile as
// job_wait_batch does: the frame's last jobs are not left to wait for a worker to wake and take them.
void job_finish_all();
// Main thread, once per frame: waits for all jobs, clears the table and advances the generation. A frame
// that submitted many jobs makes the frames busy (pacing_frames_hot) until one submits few: the render thread
// then looks for its next kick between frames instead of sleeping, in a watching place the pools leave it.
void job_frame_end();
// How often work was announced to the server (it sleeps while none is announced, and wakes for it).
uint64_t job_server_rounds();
// How many wakes (system calls) submitters made themselves in announcing work: none while a worker is
// looking for work or the server watches, at most one otherwise.
uint64_t job_submitter_wakes();
// Idle workers looking for work now.
uint32_t job_workers_looking();
// For tests that force a schedule (hold a worker in a job it has taken): called by the thread about to run a
// job, with the job's slot, right before the job runs. Null (the default) for none.
using job_run_hook = void (*)(uint32_t slot);
void job_set_run_hook(job_run_hook hook);

}  // namespace vqd
