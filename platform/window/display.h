// Monitors and display settings of the headless window system, taken from the graphics stand-in's display
// profile: every attached output is a monitor; its current mode is the desktop size at the refresh rate
// of the matching listed mode (60 Hz when none matches).
#pragma once
#include <cstdint>

#include "platform/window/window.h"

namespace plat::window {

struct MonitorTag;
using Monitor = MonitorTag*;

constexpr uint32_t kMonitorDefaultToNull = 0;
constexpr uint32_t kMonitorDefaultToPrimary = 1;
constexpr uint32_t kMonitorDefaultToNearest = 2;
constexpr uint32_t kMonitorInfoPrimary = 1;

struct MonitorInfo {
    Rect monitor;
    Rect work;
    uint32_t flags = 0;
    char16_t device[32] = {};
};

// The monitor that holds most of the window (or the point); flags choose the answer when none does.
Monitor monitor_from_window(Window window, uint32_t flags);
Monitor monitor_from_point(Point point, uint32_t flags);
bool get_monitor_info(Monitor monitor, MonitorInfo* out);

constexpr uint32_t kEnumCurrentSettings = 0xFFFFFFFFu;
constexpr uint32_t kDmInterlaced = 0x00000002;

struct DisplaySettings {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits_per_pixel = 0;
    uint32_t frequency = 0;  // Hz, rounded
    uint32_t display_flags = 0;
};

// The mode numbered index of the named display device (null: the primary), or the current one for
// kEnumCurrentSettings. False past the last mode, for an unknown device, or while the control side
// makes the query fail.
bool enum_display_settings(const char16_t* device, uint32_t index, DisplaySettings* out);

}  // namespace plat::window
