#include "engine/system/semaphore.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/base/allocator.h"

namespace vqd {

// A counting semaphore on a mutex and a condition variable.
class system_semaphore {
public:
    explicit system_semaphore(uint32_t count) : count_(count) {}

    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return count_ > 0; });
        --count_;
    }

    bool try_wait() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == 0) return false;
        --count_;
        return true;
    }

    bool release(uint32_t n) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (n == 0 || n > kSemaphoreMaxCount - count_) return false;
            count_ += n;
        }
        if (n == 1) cv_.notify_one();
        else cv_.notify_all();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    uint32_t count_;
};

namespace {

system_semaphore* lookup(engine_handle handle) {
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
    system_semaphore* s = lookup(handle);
    if (s == nullptr) return kWaitFailed;
    s->wait();
    return kWaitSignalled;
}

uint32_t semaphore_try_wait(engine_handle handle) {
    system_semaphore* s = lookup(handle);
    if (s == nullptr) return kWaitFailed;
    return s->try_wait() ? kWaitSignalled : kWaitTimedOut;
}

uint32_t semaphore_signal(engine_handle handle) { return semaphore_signal_count(handle, 1); }

uint32_t semaphore_signal_count(engine_handle handle, uint32_t count) {
    system_semaphore* s = lookup(handle);
    if (s == nullptr) return 0;
    return s->release(count) ? 1 : 0;
}

}  // namespace vqd
