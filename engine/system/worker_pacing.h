// What the job workers and the task threads pace their idle watching by: a monotonic clock, and how many
// processors the process may run on (threads that watch for work beyond that only take time from others).
#pragma once

#include <sched.h>
#include <unistd.h>

#include <atomic>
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

// The idle threads of the job workers and the task threads that watch for work at once, both pools together:
// each pool keeps its own count below the processors', but watchers of both beside each other would take the
// processors of the threads doing the frame's work (the main thread, the render thread) on every burst.
inline std::atomic<uint32_t>& pacing_watchers() {
    static std::atomic<uint32_t> watchers{0};
    return watchers;
}
// Takes one of `limit` watching places shared by both pools; false when all are taken (the caller sleeps).
inline bool pacing_take_watch(uint32_t limit) {
    uint32_t n = pacing_watchers().load(std::memory_order_relaxed);
    while (n < limit)
        if (pacing_watchers().compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) return true;
    return false;
}
inline void pacing_give_watch(bool& held) {
    if (!held) return;
    pacing_watchers().fetch_sub(1, std::memory_order_relaxed);
    held = false;
}

// 1 while the frames are busy (the last frame posted many jobs; the job system's frame end sets it): the
// render thread then looks for the next frame's kick instead of sleeping, and the pools leave a processor
// free for it. At rest it reads 0.
inline std::atomic<uint32_t>& pacing_hot_frames() {
    static std::atomic<uint32_t> hot{0};
    return hot;
}
inline bool pacing_frames_hot() { return pacing_hot_frames().load(std::memory_order_relaxed) != 0; }
// The watching places the job workers or the task threads, `cap` of them, may fill now: through busy frames
// one fewer (at least one), which leaves the last place to the render thread's look for its kick.
inline uint32_t pacing_watch_limit(uint32_t cap) {
    return pacing_frames_hot() && cap > 1 ? cap - 1 : cap;
}

}  // namespace vqd
