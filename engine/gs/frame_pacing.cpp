/*
 * Answers what frame rate and vertical sync to use from two slots of the applied settings record,
 * and steps the governor that moves between 60 and 30 frames a second. Without a record the
 * defaults are mode 1 and sync off.
 */
#include "engine/gs/frame_pacing.h"

#include <algorithm>

#include "engine/gs/display_manager.h"
#include "engine/gs/render_globals.h"

namespace vqd {

const int32_t* g_gs_applied_settings = nullptr;

namespace {
namespace frame_pacing_slots {
constexpr uint32_t kVSync = 11;
constexpr uint32_t kFpsMode = 18;
}  // namespace frame_pacing_slots
}  // namespace

int32_t gs_settings_fps_mode() {
    return g_gs_applied_settings != nullptr ? g_gs_applied_settings[frame_pacing_slots::kFpsMode] : 1;
}

uint32_t gs_settings_v_sync() {
    return g_gs_applied_settings != nullptr && g_gs_applied_settings[frame_pacing_slots::kVSync] == 1 ? 1 : 0;
}

int32_t gs_fps_mode() {
    // The render thread reads the value handed over with its frame, never the settings the main thread writes.
    if (gs_render_started()) return g_render.frame_fps_mode.load(std::memory_order_relaxed);
    return gs_settings_fps_mode();
}

bool gs_frame_rate_governor_step(gs_frame_rate_governor* g, float t) {
    Brix::display_info& info = get_display_info();
    const bool slow = info.is_slow_frame();
    const float budget = slow ? kGovernorFrame30 : kGovernorFrame60;
    // Unused budget is saved and overrun is drawn from it, up to one 30 Hz frame: from full slack,
    // frames of 0.020 s cost 0.0033334 each, so the fifth falls below the switch level.
    g->slack = std::clamp(g->slack + budget - t, 0.0f, kGovernorFrame30);
    if (!slow && g->slack < kGovernorFrame60) {
        info.set_slow_frame(1);
        return true;
    }
    if (slow && g->slack > kGovernorFrame60) {
        info.set_slow_frame(0);
        return true;
    }
    return false;
}

}  // namespace vqd
