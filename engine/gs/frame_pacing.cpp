#include "engine/gs/frame_pacing.h"

#include <algorithm>

#include "engine/gs/display_manager.h"

namespace vqd {

const int32_t* g_gs_applied_settings = nullptr;

int32_t gs_fps_mode() { return g_gs_applied_settings != nullptr ? g_gs_applied_settings[18] : 1; }

bool gs_frame_rate_governor_step(gs_frame_rate_governor* g, float t) {
    Brix::display_info& info = get_display_info();
    const bool slow = info.is_half_rate();
    const float budget = slow ? kGovernorFrame30 : kGovernorFrame60;
    g->slack = std::clamp(g->slack + budget - t, 0.0f, kGovernorFrame30);
    if (!slow && g->slack < kGovernorFrame60) {
        info.set_half_rate(1);
        return true;
    }
    if (slow && g->slack > kGovernorFrame60) {
        info.set_half_rate(0);
        return true;
    }
    return false;
}

}  // namespace vqd
