// Frame pacing: the frame-rate governor that decides between 60 and 30 frames a second from measured GPU
// frame times, and the applied graphics settings that the present path and the window-mode toggle read.
#pragma once

#include <cstdint>

namespace vqd {

// The applied record of the graphics settings (32 slots by key index), published by the settings object;
// null while it does not exist. Slot 18 is fps_mode, 31 fullscreen_mode.
extern const int32_t* g_gs_applied_settings;
// fps_mode: 0 is 30 frames a second, 1 is 60, 2 is 60 with a fall-back to 30 under GPU load (1 without settings).
// While the render backend runs, the value the frame being executed was handed over with; otherwise the
// setting itself.
int32_t gs_fps_mode();
// The settings as they stand (main thread): fps_mode, and 1 when "v_sync" is on.
int32_t gs_settings_fps_mode();
uint32_t gs_settings_v_sync();

constexpr float kGovernorFrame60 = 0.0166666f;
constexpr float kGovernorFrame30 = 0.0333332f;

struct gs_frame_rate_governor {
    float slack = kGovernorFrame30;
    uint8_t enabled = 1;
};

// One step with the GPU time t of a frame (seconds): refills or drains the slack and sets or clears the
// display information's slow-frame flag. True when it switched the rate.
bool gs_frame_rate_governor_step(gs_frame_rate_governor* governor, float t);

}  // namespace vqd
