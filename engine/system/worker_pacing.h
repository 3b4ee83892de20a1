// What the job workers and the task threads pace their idle watching by: a monotonic clock, and how many
// processors the process may run on (threads that watch for work beyond that only take time from others).
#pragma once

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace vqd {

inline int64_t pacing_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline uint32_t usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<uint32_t>(CPU_COUNT(&set));
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<uint32_t>(n) : 1u;
}

}  // namespace vqd
