#include "engine/system/semaphore.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/base/allocator.h"

namespace vqd {

// A counting semaphore: the count is an atomic word so that taking and releasing an available count
// costs no lock; only a thread that finds no count sleeps on the mutex and condition variable.
class system_semaphore {
public:
    explicit system_semaphore(uint32_t count) : count_(count) {}

    void wait() {
        for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
            if (try_wait()) return;
            pause();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        waiters_.fetch_add(1, std::memory_order_seq_cst);
        while (!try_wait()) cv_.wait(lock);
        waiters_.fetch_sub(1, std::memory_order_seq_cst);
    }

    bool try_wait() {
        uint32_t c = count_.load(std::memory_order_seq_cst);
        while (c > 0)
            if (count_.compare_exchange_weak(c, c - 1, std::memory_order_seq_cst)) return true;
        return false;
    }

    bool release(uint32_t n) {
        uint32_t c = count_.load(std::memory_order_seq_cst);
        do {
            if (n == 0 || n > kSemaphoreMaxCount - c) return false;
        } while (!count_.compare_exchange_weak(c, c + n, std::memory_order_seq_cst));
        // A waiter registers under the mutex before its last try: either it sees the new count, or this
        // release sees it waiting and wakes it.
        const uint32_t waiting = waiters_.load(std::memory_order_seq_cst);
        // Passing through the mutex orders this release after a waiter's registration and last try (or
        // before both); the wake itself happens outside it, so the woken thread does not block on it.
        if (waiting != 0) {
            { std::lock_guard<std::mutex> lock(mutex_); }
            for (uint32_t i = 0; i < n && i < waiting; ++i) cv_.notify_one();
        }
        return true;
    }

private:
    static constexpr int kSpinsBeforeSleep = 256;

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<uint32_t> count_;
    std::atomic<uint32_t> waiters_{0};
    std::mutex mutex_;
    std::condition_variable cv_;
};

namespace {

system_semaphore* semaphore_lookup(engine_handle handle) {
    auto* record = static_cast<semaphore_record*>(handle_lookup(handle, kHandleTypeSemaphore));
    return record != nullptr ? record->system_object : nullptr;
}

}  // namespace

engine_handle semaphore_create(uint32_t initial_count) {
    if (initial_count > kSemaphoreMaxCount) return kNullHandle;
    auto* record = static_cast<semaphore_record*>(mem_alloc_zeroed(sizeof(semaphore_record), 16));
    if (record == nullptr) return kNullHandle;
    auto* object = new (std::nothrow) system_semaphore(initial_count);
    if (object == nullptr) {
        mem_free(record);
        return kNullHandle;
    }
    std::memcpy(record->tag, "HSEM", 4);
    record->system_object = object;
    const engine_handle handle = handle_alloc(record, kHandleTypeSemaphore);
    if (handle == kNullHandle) {
        delete object;
        mem_free(record);
    }
    return handle;
}

void semaphore_destroy(engine_handle handle) {
    // Only a handle that names a live semaphore is freed: with generations per type, an untyped free
    // could release a live object of another type.
    auto* record = static_cast<semaphore_record*>(handle_lookup(handle, kHandleTypeSemaphore));
    if (record == nullptr) return;
    handle_free(handle);
    delete record->system_object;
    mem_free(record);
}

uint32_t semaphore_wait(engine_handle handle) {
    system_semaphore* s = semaphore_lookup(handle);
    if (s == nullptr) return kWaitFailed;
    s->wait();
    return kWaitSignalled;
}

uint32_t semaphore_try_wait(engine_handle handle) {
    system_semaphore* s = semaphore_lookup(handle);
    if (s == nullptr) return kWaitFailed;
    return s->try_wait() ? kWaitSignalled : kWaitTimedOut;
}

uint32_t semaphore_signal(engine_handle handle) { return semaphore_signal_count(handle, 1); }

uint32_t semaphore_signal_count(engine_handle handle, uint32_t count) {
    system_semaphore* s = semaphore_lookup(handle);
    if (s == nullptr) return 0;
    return s->release(count) ? 1 : 0;
}

}  // namespace vqd
