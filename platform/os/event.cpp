#include "platform/os/event.h"

#include <chrono>
#include <deque>
#include <new>
#include <thread>
#include <unordered_map>

#include "platform/os/system_allocator.h"

namespace plat::os {

Event::Event(bool manual_reset, bool initially_set) : manual_(manual_reset), set_(initially_set) {}

void Event::set() {
    mark_set();
    wake_waiters();
}

void Event::mark_set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
}

// A waiter that went to sleep before mark_set() is woken here; one that sleeps after a reset() that
// followed re-checks the state when woken and sleeps again, so a late wake never ends a newer wait.
void Event::wake_waiters() {
    if (manual_) cv_.notify_all();
    else cv_.notify_one();
}

void Event::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool Event::is_set() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

uint32_t Event::wait(uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return set_; };
    if (timeout_ms == kInfinite) {
        cv_.wait(lock, ready);
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
        return kWaitTimeout;
    }
    if (!manual_) set_ = false;
    return kWaitObject0;
}

namespace {

// Calls queued to one thread, run by that thread's alertable sleeps. The queues and the registry live in C-runtime
// memory: the main thread's slot is destroyed at process exit, after the game heap is gone.
struct CallQueue {
    std::mutex mutex;
    std::condition_variable cv;
    SystemDeque<std::function<void()>> calls;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<ThreadToken, std::weak_ptr<CallQueue>, std::hash<ThreadToken>, std::equal_to<ThreadToken>,
                       SystemAllocator<std::pair<const ThreadToken, std::weak_ptr<CallQueue>>>>
        queues;
    ThreadToken next = 1;
};

Registry& registry() {
    // Never destroyed, and not on the heap: it outlives every thread's exit path.
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* r = new (storage) Registry;
    return *r;
}

struct ThreadSlot {
    ThreadToken token = 0;
    std::shared_ptr<CallQueue> queue;
    ~ThreadSlot() {
        if (!token) return;
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().queues.erase(token);
    }
};

thread_local ThreadSlot t_slot;

ThreadSlot& slot() {
    if (!t_slot.token) {
        t_slot.queue = std::allocate_shared<CallQueue>(SystemAllocator<CallQueue>());
        std::lock_guard<std::mutex> lock(registry().mutex);
        t_slot.token = registry().next++;
        registry().queues[t_slot.token] = t_slot.queue;
    }
    return t_slot;
}

}  // namespace

ThreadToken current_thread_token() { return slot().token; }

bool queue_user_call(ThreadToken target, std::function<void()> fn) {
    std::shared_ptr<CallQueue> queue;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto it = registry().queues.find(target);
        if (it == registry().queues.end()) return false;
        queue = it->second.lock();
    }
    if (!queue) return false;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->calls.push_back(std::move(fn));
    }
    queue->cv.notify_all();
    return true;
}

uint32_t sleep_ex(uint32_t ms, bool alertable) {
    if (!alertable) {
        if (ms == 0) std::this_thread::yield();
        else if (ms == kInfinite) for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
        else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return 0;
    }
    CallQueue& q = *slot().queue;
    std::unique_lock<std::mutex> lock(q.mutex);
    auto pending = [&q] { return !q.calls.empty(); };
    if (ms == kInfinite) q.cv.wait(lock, pending);
    else if (ms == 0) {
        if (!pending()) {
            lock.unlock();
            std::this_thread::yield();
            return 0;
        }
    } else if (!q.cv.wait_for(lock, std::chrono::milliseconds(ms), pending)) {
        return 0;
    }
    while (!q.calls.empty()) {
        std::function<void()> fn = std::move(q.calls.front());
        q.calls.pop_front();
        lock.unlock();
        fn();
        lock.lock();
    }
    return kWaitIoCompletion;
}

}  // namespace plat::os
