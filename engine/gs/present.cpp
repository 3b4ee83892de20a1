/*
 * Presents the finished frame, paces the loop to its target rate and measures GPU time with
 * timestamp queries. gs_present drives it: it reads the refresh rate, evaluates an older GPU
 * timer, presents, waits on the frame clock, then opens the next timer. The timer sets form a ring
 * in the device; gs_gpu_timer_end closes the current one and moves the index on. A separate
 * calibration query, created by gs_device_calibrate_timestamps, is polled after successful
 * presents for the timestamp frequency. The clock and the last present time are unlocked globals,
 * so presents must not overlap.
 */
#include "engine/gs/present.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/gs/device_create.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_window.h"
#include "engine/system/debug_output.h"
#include "platform/gpu/display.h"
#include "platform/window/control.h"
#include "platform/window/display.h"
#include "platform/window/window.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The x86 pause eases a spin loop without giving up the thread's time slice, unlike the yield in
// the other branch.
#define ZELK_PAUSE() _mm_pause()
#else
#define ZELK_PAUSE() std::this_thread::yield()
#endif

namespace vqd {

namespace gpu = plat::gpu;
namespace win = plat::window;

namespace {

using clock_type = std::chrono::steady_clock;

uint64_t steady_now_ns() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now().time_since_epoch()).count());
}

// A sleep ends a little late (the timer's slack and the wake-up); the last stretch is spun instead, so
// that the present still lands close to the frame boundary.
constexpr uint64_t kSpinMarginNs = 100000;

// Sleeps while more than the spin margin is left (a yield would return at once on an idle processor and
// turn the wait into a busy loop); spins through the rest.
void steady_wait_ns(uint64_t until) {
    const uint64_t now = steady_now_ns();
    // Adding the margin to now, rather than subtracting now from until, keeps a deadline already
    // past from wrapping round to a huge unsigned sleep. With 5 ms left it sleeps 4.9 ms. The wait
    // can return before the deadline, so callers must loop.
    if (until > now + kSpinMarginNs) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(until - now - kSpinMarginNs));
    } else {
        ZELK_PAUSE();
    }
}

constexpr gs_frame_clock kSteadyFrameClock{steady_now_ns, steady_wait_ns};
gs_frame_clock g_frame_clock = kSteadyFrameClock;
// Time at which the last present's wait finished, in the current clock's nanoseconds; 0 means none
// yet, so a clock already past one frame length does not wait.
uint64_t g_previous_present = 0;

// The display frequency of a monitor's current mode, doubled for interlaced modes; 0 when unreadable.
float monitor_rate(win::Monitor monitor) {
    win::MonitorInfo mi;
    if (monitor == nullptr || !win::get_monitor_info(monitor, &mi)) return 0;
    win::DisplaySettings ds;
    if (!win::enum_display_settings(mi.device, win::kEnumCurrentSettings, &ds)) return 0;
    float r = float(ds.frequency);
    // An interlaced frequency counts whole frames, so 30 becomes 60 fields a second.
    if (ds.display_flags & win::kDmInterlaced) r *= 2;
    return r;
}

// Polls a query until it answers; false when it answers with an error (a lost device) instead.
bool read_query(gpu::context* c, gpu::query* q, void* data, uint32_t size) {
    // There is no time limit: s_false means the GPU has not finished yet, and only an error ends
    // the wait early.
    for (;;) {
        const gpu::result r = c->get_data(q, data, size, 0);
        if (r == gpu::ok) return true;
        if (r != gpu::s_false) return false;
        std::this_thread::yield();
    }
}

// Closing the open timer advances the index, so the set examined next is the oldest in the ring
// and its answers have had the longest time to arrive. It has to be read here, because gs_present
// reopens that same set after presenting. Clearing ready makes each measurement count once.
void timing_step(cgs_device* d) {
    if (d->timers[d->timer_index].open != 0) gs_gpu_timer_end(d);
    gs_timer_set& set = d->timers[d->timer_index];
    if (set.ready == 0) return;
    set.ready = 0;
    if (set.begin == nullptr || set.end == nullptr || set.disjoint == nullptr) {
        debug_print("query failed\n");
        return;
    }
    uint64_t begin = 0, end = 0;
    gpu::query_data_timestamp_disjoint dj;
    if (!read_query(d->immediate, set.begin, &begin, 8) || !read_query(d->immediate, set.end, &end, 8) ||
        !read_query(d->immediate, set.disjoint, &dj, sizeof dj))
        return;
    // Timestamps from a disjoint interval cannot be compared, and a zero frequency cannot be
    // divided by, so the sample is dropped.
    if (dj.disjoint != 0 || dj.frequency == 0) return;
    // Ticks over ticks per second gives seconds: 160000 ticks at 10 MHz are 0.016 s.
    const float t = float(double(end - begin) / double(dj.frequency));
    Brix::display_info& info = get_display_info();
    if (d->governor.enabled != 0) {
        if (gs_frame_rate_governor_step(&d->governor, t)) d->timers[d->timer_index].open = 0;
    } else if (info.is_slow_frame()) {
        info.set_slow_frame(0);
    }
}

}  // namespace

float gs_present_refresh_rate(cgs_device* d) {
    if (gs_device_is_fullscreen(d)) {
        // The exact fraction is kept here, for example 60000/1001 = 59.94 Hz.
        const Brix::display_mode& m = get_display_info().current_mode();
        return m.refresh_denominator != 0 ? float(m.refresh_numerator) / float(m.refresh_denominator) : 0.0f;
    }
    float r = 0;
    const auto window = reinterpret_cast<win::Window>(d->window);
    if (d->window != 0 && win::is_window(window)) {
        r = monitor_rate(win::monitor_from_window(window, win::kMonitorDefaultToNearest));
    } else {
        const gs_window_record* w = gs_window_get(d->window);
        const win::Point at = w != nullptr ? win::Point{w->left, w->top} : win::Point{0, 0};
        r = monitor_rate(win::monitor_from_point(at, win::kMonitorDefaultToNearest));
    }
    const float primary = monitor_rate(win::monitor_from_point({0, 0}, win::kMonitorDefaultToPrimary));
    // The slower of the window's monitor and the primary one counts; an unreadable primary is left
    // out, as its 0 would otherwise win the minimum.
    if (primary != 0) r = std::min(r, primary);
    return r;
}

// The clock is copied, so the caller's structure need not outlive the call. The last present time
// is reset because times from two clocks cannot be subtracted.
void gs_present_set_frame_clock(const gs_frame_clock* clock) {
    g_frame_clock = clock != nullptr ? *clock : kSteadyFrameClock;
    g_previous_present = 0;
}

int32_t gs_present(cgs_device* d, uint32_t sync_interval) {
    if (d == nullptr || d->chain == nullptr) return 1;
    Brix::display_info& info = get_display_info();
    const int32_t fps_mode = gs_fps_mode();
    const int32_t f = fps_mode == 2 ? 1 : fps_mode;
    // Mode 0 gives 30 and modes 1 and 2 give 60, while the slow-frame flag forces 30. The flag is
    // read before the code below updates it, so a change there reaches the target at the next
    // present.
    const int32_t target = std::min(info.is_slow_frame() ? 30 : 30 * (1 + f), 60);

    const float r = gs_present_refresh_rate(d);
    // The limit sits just under 60 so that 59.94 Hz passes. An unreadable rate is 0 and lands here
    // too; clearing open abandons the running measurement.
    if (r < 59.0f) {
        d->timers[d->timer_index].open = 0;
        info.set_slow_frame(1);
    } else if (fps_mode == 2) {
        timing_step(d);
    } else {
        info.set_slow_frame(0);
    }
    // On a 24 Hz display, waiting for the refresh would hold the loop under 30 frames a second;
    // with interval 0 the clock wait below paces it alone.
    if (r < 29.0f) sync_interval = 0;
    if (d->calibration_state == 1 && d->calibration_query != nullptr) {
        gpu::query_data_timestamp_disjoint once;
        d->immediate->get_data(d->calibration_query, &once, sizeof once, 0);
    }

    const gpu::result result = d->chain->present(std::min(sync_interval, gpu::kMaxSyncInterval), 0);
    if (gpu::succeeded(result)) {
        // Follows the swap chain's rotation: with two buffers the index runs 0, 1, 0. A failed
        // present leaves it unchanged.
        d->back_buffer_index = d->back_buffer_index + 1 > uint32_t(d->buffer_count) - 1 ? 0 : d->back_buffer_index + 1;
        win::control().frame_presented();
    }

    // Hold the frame to the target rate.
    const uint64_t frame_ns = 1000000000u / uint64_t(target);
    uint64_t now = g_frame_clock.now_ns();
    // Repeats because a wait may end early. At a target of 60 the frame length is 16666666 ns.
    while (now - g_previous_present < frame_ns) {
        g_frame_clock.wait_ns(g_previous_present + frame_ns);
        now = g_frame_clock.now_ns();
    }
    // Stores the real time, not the ideal boundary, so a late frame shifts the following ones
    // instead of making them hurry to catch up.
    g_previous_present = now;

    if (gpu::succeeded(result)) gs_device_poll_timestamp_frequency(d);
    gs_timer_set& set = d->timers[d->timer_index];
    if (fps_mode == 2 && r >= 59.0f && set.disjoint != nullptr) {
        // The disjoint query must enclose both timestamps, so it begins first here and ends last
        // in gs_gpu_timer_end. A timestamp query has no begin; its end call records the time.
        d->immediate->begin(set.disjoint);
        d->immediate->end(set.begin);
        set.open = 1;
    }
    return result;
}

void gs_gpu_timer_end(cgs_device* d) {
    gs_timer_set& set = d->timers[d->timer_index];
    if (set.end != nullptr) d->immediate->end(set.end);
    if (set.disjoint != nullptr) d->immediate->end(set.disjoint);
    set.open = 0;
    set.ready = 1;
    d->timer_index = (d->timer_index + 1) % kTimerSetCount;
}

int32_t gs_device_calibrate_timestamps(cgs_device* d, uint32_t buffer_count) {
    gpu::query_desc qd;
    qd.query = gpu::query_type::timestamp_disjoint;
    gpu::result r = d->device->create_query(&qd, &d->calibration_query);
    if (gpu::failed(r)) return r;
    gpu::query_data_timestamp_disjoint dj;
    bool measured = false;
    for (int attempt = 0; attempt < 20 && !measured; ++attempt) {
        // Two buffers give three presents per attempt; the query encloses just the first frame's
        // clear.
        for (uint32_t i = 0; i < buffer_count + 1; ++i) {
            if (i == 0) d->immediate->begin(d->calibration_query);
            d->immediate->clear_state();
            d->immediate->clear_render_target_view(d->back_buffer_view, d->clear_colour);
            if (i == 0) d->immediate->end(d->calibration_query);
            d->chain->present(1, 0);
            gs_device_wait_idle(d);
        }
        // Waits up to 20 times 16 ms, about a third of a second, before a new attempt.
        for (int poll = 0; poll < 20; ++poll) {
            r = d->immediate->get_data(d->calibration_query, &dj, sizeof dj, 0);
            if (r == gpu::s_false) {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                continue;
            }
            if (gpu::failed(r)) break;
            if (dj.disjoint == 0 && dj.frequency != 0) {
                measured = true;
                break;
            }
        }
    }
    // Issues the query once more so that the poll after the first present finds one pending, which
    // state 1 records.
    d->immediate->begin(d->calibration_query);
    d->immediate->clear_state();
    d->immediate->end(d->calibration_query);
    d->timestamp_frequency = measured ? dj.frequency : 0;
    d->frequency_invalid = d->timestamp_frequency == 0;
    d->calibration_state = 1;
    return r;
}

void gs_device_poll_timestamp_frequency(cgs_device* d) {
    // Marked invalid up front, so that each early return leaves no stale frequency behind.
    d->frequency_invalid = 1;
    d->timestamp_frequency = 0;
    if (d->calibration_query == nullptr) return;
    gpu::query_data_timestamp_disjoint dj;
    for (int failures = 100;;) {
        const gpu::result r = d->immediate->get_data(d->calibration_query, &dj, sizeof dj, 1);
        if (r == gpu::ok) break;
        if (r == gpu::s_false) {
            ZELK_PAUSE();
            continue;
        }
        // Only errors use up the 100 tries; an unfinished query is waited for without limit.
        if (--failures == 0) return;
    }
    d->frequency_invalid = dj.disjoint != 0;
    if (dj.disjoint == 0) d->timestamp_frequency = dj.frequency;
    d->calibration_state = 2;
    if (d->frequency_invalid == 0) {
        d->immediate->begin(d->calibration_query);
        d->immediate->clear_state();
        d->immediate->end(d->calibration_query);
        d->calibration_state = 1;
    }
}

void gs_device_create_timing_queries(cgs_device* d) {
    if (d->device == nullptr) return;
    for (gs_timer_set& set : d->timers) {
        // Sets that already have their queries are kept, so a repeated call fills only the gaps.
        // If the disjoint query cannot be made it stays null, and gs_present then never opens that
        // set.
        if (set.disjoint != nullptr) continue;
        gpu::query_desc qd;
        qd.query = gpu::query_type::timestamp_disjoint;
        if (gpu::failed(d->device->create_query(&qd, &set.disjoint))) continue;
        qd.query = gpu::query_type::timestamp;
        d->device->create_query(&qd, &set.begin);
        d->device->create_query(&qd, &set.end);
    }
}

}  // namespace vqd
#undef ZELK_PAUSE
