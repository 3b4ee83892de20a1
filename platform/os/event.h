// Events and alertable sleep: the waitable objects the engine and the shell signal between threads.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace plat::os {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitObject0 = 0;        // the object was signalled
constexpr uint32_t kWaitIoCompletion = 0xC0;  // an alertable wait ended because queued calls ran
constexpr uint32_t kWaitTimeout = 258;      // the time-out passed first

// A manual-reset event stays signalled until reset; an auto-reset event releases one waiter and clears itself.
class Event {
public:
    Event(bool manual_reset, bool initially_set);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    // set() in two steps: mark_set() changes the state (waits that start now return at once) and
    // wake_waiters() wakes the threads already asleep on it. A caller that keeps its own lock while it
    // sets the event marks it under that lock and wakes after releasing it, so a woken waiter does not
    // find that lock still held by the setter (waking a sleeper is a system call, often slow).
    void mark_set();
    void wake_waiters();
    void reset();
    // kWaitObject0 when signalled within timeout_ms (kInfinite waits for ever), else kWaitTimeout.
    uint32_t wait(uint32_t timeout_ms);
    bool is_set() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool manual_;
    bool set_;
};

// Identifies a thread for queued calls; every thread has one from its first use of these functions.
using ThreadToken = uint64_t;
ThreadToken current_thread_token();

// Queues fn to run on the target thread the next time it sleeps alertably. False when no such thread is known.
bool queue_user_call(ThreadToken target, std::function<void()> fn);

// Sleeps for ms milliseconds. When alertable, calls queued to this thread run and the sleep ends early with
// kWaitIoCompletion; otherwise returns 0. sleep_ex(0, ...) yields the processor.
uint32_t sleep_ex(uint32_t ms, bool alertable);

}  // namespace plat::os
