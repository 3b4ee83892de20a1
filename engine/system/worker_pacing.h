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

// A busy frame posts short work in bursts a few microseconds apart, and a thread woken for each burst comes
// tens of microseconds late: the work ends up on the submitter. So once a frame that follows a busy one posts
// its first work, the frame is hot: idle threads that hold a watching place keep looking until the frame
// ends (or, should no frame end come, until kPacingHotNs after that first post), instead of sleeping after
// their short idle spin. A frame that posts little (a title at rest) is never hot, and between frames the
// threads sleep as before.
constexpr int64_t kPacingHotNs = 4000000;
// Posts (job announcements and task dispatches) that make a frame busy.
constexpr uint32_t kPacingBusyPosts = 24;
constexpr int64_t kPacingEndGraceNs = 100000;

struct pacing_frame_state {
    // The end of the hot period (0: not hot), on the pacing clock.
    alignas(64) std::atomic<int64_t> hot_until{0};
    // 1 when the last ended frame was busy and this frame has not heated yet.
    std::atomic<uint32_t> armed{0};
    // Task dispatches so far (the job system counts its own announcements).
    alignas(64) std::atomic<uint32_t> dispatches{0};
};
inline pacing_frame_state& pacing_frame() {
    static pacing_frame_state state;
    return state;
}
// Whether the frame is hot at `now`.
inline bool pacing_hot(int64_t now) { return now < pacing_frame().hot_until.load(std::memory_order_relaxed); }
// How many idle threads may keep looking through a hot frame: the processors less two, one for the thread
// that posts the work and one for the others the frame needs (the render thread). With two processors
// nobody keeps looking past the short idle spin, or the looker would take the processor those need.
inline uint32_t pacing_hot_places() {
    static const uint32_t places = [] {
        const uint32_t processors = usable_processors();
        return processors > 2 ? processors - 2 : 0u;
    }();
    return places;
}
// Idle threads of one pool that keep looking through a hot frame. One each: a looking thread takes new work
// at once and wakes the others it needs, and every further looker takes the cache lines that the submitter
// writes on each post (the queue, the dispatch word) from it once more.
constexpr uint32_t kPacingHotLookersPerPool = 1;

// Whether an idle thread that holds a watching place (`held`) and has looked since `idle_since` goes on
// looking: through its short idle spin, and on through a hot frame while its pool has no more lookers than
// kPacingHotLookersPerPool (`pool` counts them, this thread with them) and no more than the hot places are
// taken. A thread over either gives its place back here, in one step with the count, so that exactly the
// excess stops looking: `held` is false then, and the thread is out of both counts.
inline bool pacing_keep_looking(int64_t now, int64_t idle_since, int64_t spin_ns, bool& held, std::atomic_ref<uint32_t> pool) {
    if (now - idle_since < spin_ns) return true;
    if (!held || !pacing_hot(now)) return false;
    uint32_t n = pool.load(std::memory_order_relaxed);
    while (n > kPacingHotLookersPerPool)
        if (pool.compare_exchange_weak(n, n - 1, std::memory_order_seq_cst)) {
            pacing_watchers().fetch_sub(1, std::memory_order_relaxed);
            held = false;
            return false;
        }
    n = pacing_watchers().load(std::memory_order_relaxed);
    while (n > pacing_hot_places())
        if (pacing_watchers().compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
            pool.fetch_sub(1, std::memory_order_seq_cst);
            held = false;
            return false;
        }
    return true;
}
// A submitter posted work: the first post of a frame after a busy one heats it. Costs one relaxed load when
// there is nothing to do.
inline void pacing_note_post() {
    pacing_frame_state& f = pacing_frame();
    if (f.armed.load(std::memory_order_relaxed) == 0) return;
    if (f.armed.exchange(0, std::memory_order_relaxed) == 0) return;
    const int64_t until = pacing_clock_ns() + kPacingHotNs;
    if (f.hot_until.load(std::memory_order_relaxed) < until) f.hot_until.store(until, std::memory_order_relaxed);
}
// The frame ended having made `job_posts` job announcements beside the task dispatches counted here: it
// cools. After a busy frame the threads keep looking for kPacingEndGraceNs (the next frame's first work
// comes soon when frames run back to back), and the next frame heats at its first post.
inline void pacing_frame_ended(uint32_t job_posts, int64_t now) {
    pacing_frame_state& f = pacing_frame();
    const uint32_t posts = job_posts + f.dispatches.exchange(0, std::memory_order_relaxed);
    const bool busy = posts >= kPacingBusyPosts;
    f.hot_until.store(busy ? now + kPacingEndGraceNs : 0, std::memory_order_relaxed);
    f.armed.store(busy ? 1u : 0u, std::memory_order_relaxed);
}
// Keeps the frame hot for `ns` from now whatever its posts (a run of busy frames does so frame by frame);
// the next frame's end cools it.
inline void pacing_heat_for(int64_t ns) {
    pacing_frame().hot_until.store(pacing_clock_ns() + ns, std::memory_order_relaxed);
}
// Ends the hot state at once and forgets the posts counted: as after a quiet frame.
inline void pacing_cool() {
    pacing_frame_state& f = pacing_frame();
    f.dispatches.store(0, std::memory_order_relaxed);
    f.armed.store(0, std::memory_order_relaxed);
    f.hot_until.store(0, std::memory_order_relaxed);
}
// A task dispatch was posted.
inline void pacing_note_dispatch() {
    pacing_frame().dispatches.fetch_add(1, std::memory_order_relaxed);
    pacing_note_post();
}

}  // namespace vqd
