#include "engine/system/thread.h"

#include <atomic>
#include <cstring>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "engine/base/allocator.h"
#include "engine/system/thread_index.h"

namespace vqd {

namespace {

constexpr char kNullThreadName[] = "vqd::thread(nullptr)";
constexpr size_t kSystemNameLength = 15;  // the system keeps at most 15 characters of a thread name

thread_record* record_of(engine_handle handle) {
    return static_cast<thread_record*>(handle_lookup(handle, kHandleTypeThread));
}

uint64_t process_affinity_mask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return ~uint64_t{0};
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
    return mask;
}

// The system priority values and the nice offsets from the process's own that stand for them here;
// any other value is refused, as the system refuses an unknown priority.
struct priority_nice {
    int32_t priority;
    int offset;
};
constexpr priority_nice kPriorityNice[] = {
    {-15, 19}, {-2, 10}, {kThreadPriorityBelowNormal, 5}, {kThreadPriorityNormal, 0},
    {kThreadPriorityAboveNormal, -5}, {kThreadPriorityHighest, -10}, {15, -20},
};

int process_nice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    return errno != 0 ? 0 : nice;
}

// Gives the system thread the nice value of the priority. A raise above the process's own needs
// privileges here: without them the system refuses it and the thread keeps what it had.
bool apply_priority(uint32_t system_id, int32_t priority) {
    for (const priority_nice& p : kPriorityNice) {
        if (p.priority != priority) continue;
        int nice = process_nice() + p.offset;
        nice = nice < -20 ? -20 : (nice > 19 ? 19 : nice);
        return setpriority(PRIO_PROCESS, static_cast<id_t>(system_id), nice) == 0;
    }
    return false;
}

// The start routine of every engine thread.
void* thread_entry(void* parameter) {
    thread_record* record = static_cast<thread_record*>(parameter);
    thread_set_float_mode();
    // The creator waits for the id so that it is known as soon as the handle is returned.
    record->system_id = static_cast<uint32_t>(::gettid());
    // The entry runs at its priority from the start; a refused one leaves the thread at the process's.
    if (!apply_priority(record->system_id, record->priority)) record->priority = kThreadPriorityNormal;
    std::atomic_ref<uint32_t> started(record->started);
    started.store(1, std::memory_order_release);
    started.notify_all();

    thread_attach();
    const uint32_t result = record->entry(record->argument);
    thread_detach();
    return reinterpret_cast<void*>(static_cast<uintptr_t>(result));
}

}  // namespace

void thread_set_float_mode() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned csr = _mm_getcsr();
    csr &= ~0x6000u;  // rounding to nearest
    csr |= 0x8000u;   // flush-to-zero
    csr |= 0x0040u;   // denormals-are-zero
    _mm_setcsr(csr);
#endif
}

engine_handle thread_create(thread_entry_fn entry, uint64_t argument, const char* name, uint64_t affinity_mask,
                            int32_t priority, uint32_t stack_size) {
    auto* record = static_cast<thread_record*>(mem_alloc(sizeof(thread_record), 64));
    if (record == nullptr) return kNullHandle;
    std::memset(record, 0, sizeof(*record));
    std::memcpy(record->tag, "HTRD", 4);
    record->argument = argument;
    record->entry = entry;
    record->priority = priority;
    const char* source = name != nullptr ? name : kNullThreadName;
    std::memcpy(record->name, source, strnlen(source, kThreadNameCapacity - 1));

    const engine_handle handle = handle_alloc(record, kHandleTypeThread);
    if (handle == kNullHandle) {
        mem_free(record);
        return kNullHandle;
    }

    const uint64_t process_mask = process_affinity_mask();
    uint64_t mask = affinity_mask & process_mask;
    if (mask == 0) mask = process_mask;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; ++cpu)
        if (mask & (uint64_t{1} << cpu)) CPU_SET(cpu, &set);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stack_size != 0) {
        size_t size = stack_size < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stack_size;
        pthread_attr_setstacksize(&attr, size);
    }
    pthread_attr_setaffinity_np(&attr, sizeof(set), &set);
    pthread_t system_thread{};
    const int rc = pthread_create(&system_thread, &attr, thread_entry, record);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        handle_free(handle);
        mem_free(record);
        return kNullHandle;
    }
    record->system_handle = static_cast<uint64_t>(system_thread);
    // The engine's own name is the one in the record; the system gets a copy only so that debuggers,
    // profilers and crash dumps can tell the engine's threads apart. Nothing reads it back, and a refusal
    // (the system keeps 15 characters) changes nothing.
    char system_name[kSystemNameLength + 1] = {};
    std::memcpy(system_name, record->name, strnlen(record->name, kSystemNameLength));
    pthread_setname_np(system_thread, system_name);

    std::atomic_ref<uint32_t> started(record->started);
    started.wait(0, std::memory_order_acquire);
    return handle;
}

uint32_t thread_join(engine_handle handle) {
    thread_record* record = record_of(handle);
    if (record == nullptr) return 0;
    void* exit_value = nullptr;
    pthread_join(static_cast<pthread_t>(record->system_handle), &exit_value);
    handle_free(handle);
    mem_free(record);
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(exit_value));
}

int32_t thread_get_id(engine_handle handle) {
    const thread_record* record = record_of(handle);
    return record != nullptr ? static_cast<int32_t>(record->system_id) : -1;
}

int32_t thread_get_priority(engine_handle handle) {
    const thread_record* record = record_of(handle);
    return record != nullptr ? record->priority : -1;
}

bool thread_set_priority(engine_handle handle, int32_t priority) {
    thread_record* record = record_of(handle);
    if (record == nullptr || !apply_priority(record->system_id, priority)) return false;
    record->priority = priority;
    return true;
}

}  // namespace vqd
