// Presenting a frame: the refresh rate of the display decides the sync interval, the frame limiter holds
// the target frame rate, and GPU timer queries read back three presents later feed the frame-rate governor.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_device;

// The clock the frame limiter holds frames by: a monotonic time in nanoseconds, and a wait that returns
// by the time given or earlier (the limiter looks at the time again). Tests put in a clock of their own.
struct gs_frame_clock {
    uint64_t (*now_ns)();
    void (*wait_ns)(uint64_t until);
};
// Replaces the limiter's clock (null: the steady clock again) and forgets the previous present.
void gs_present_set_frame_clock(const gs_frame_clock* clock);

// Presents the device's swap chain; the swap chain's result.
int32_t gs_present(cgs_device* device, uint32_t sync_interval);
// The refresh rate (Hz) the present step counts with: the mode in force in exclusive full screen, else the
// lower of the window's monitor and the primary monitor (0 when neither can be read).
float gs_present_refresh_rate(cgs_device* device);
int32_t gs_device_calibrate_timestamps(cgs_device* device, uint32_t buffer_count);
void gs_device_poll_timestamp_frequency(cgs_device* device);
void gs_device_create_timing_queries(cgs_device* device);
void gs_gpu_timer_end(cgs_device* device);

}  // namespace vqd
