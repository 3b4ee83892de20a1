#include "engine/system/semaphore.h"

#include <atomic>
#include <cstring>
#include <new>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/allocator.h"

namespace vqd {

// A counting semaphore on a futex: the count is the futex word, so taking and releasing an available count
// costs no system call, and a release wakes only as many sleepers as it gives counts to, all in one call.
class system_semaphore {
public:
    explicit system_semaphore(uint32_t count) : count_(count) {}

    void wait() {
        for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
            if (try_wait()) return;
            pause();
        }
        // Registered before the last look at the count; the kernel sleeps only while the count still reads
        // 0. Either this look sees a release, or the release sees this waiter and wakes it.
        waiters_.fetch_add(1, std::memory_order_seq_cst);
        while (!try_wait()) futex(FUTEX_WAIT_PRIVATE, 0);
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
        const uint32_t waiting = waiters_.load(std::memory_order_seq_cst);
        if (waiting != 0) futex(FUTEX_WAKE_PRIVATE, n < waiting ? n : waiting);
        return true;
    }

private:
    static constexpr int kSpinsBeforeSleep = 256;

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    // FUTEX_WAIT sleeps while the count reads `value`; FUTEX_WAKE wakes up to `value` sleepers.
    void futex(int op, uint32_t value) {
        static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&count_), op, value, nullptr, nullptr, 0);
    }

    std::atomic<uint32_t> count_;
    std::atomic<uint32_t> waiters_{0};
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
