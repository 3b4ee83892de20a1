/*
 * Answers questions about monitors and display modes from a list of attached outputs that
 * monitors() builds anew for each query that reaches it. The other helpers pick an entry from that
 * list by primary mark, overlap or distance and return a pointer into it, so the list has to
 * outlive the pointer. The detail functions also run while callers hold the window state's mutex,
 * which is not recursive; they and the helpers under them must therefore not lock it.
 */
#include "platform/window/display.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/window/window_internal.h"

namespace plat::window {
namespace {

struct MonitorEntry {
    plat::gpu::output_profile output;
    bool primary = false;
};

Rect to_rect(const plat::gpu::rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The attached outputs of every adapter, the primary one marked (the one holding the origin, else the first).
std::vector<MonitorEntry> monitors() {
    std::vector<MonitorEntry> list;
    const plat::gpu::display_profile profile = plat::gpu::control().profile();
    for (const auto& adapter : profile.adapters)
        for (const auto& output : adapter.outputs)
            if (output.attached) list.push_back({output, false});
    // Marking stops at the first output that holds the origin, so outputs that mirror the same
    // desktop area still leave one primary.
    bool found = false;
    for (MonitorEntry& m : list) {
        if (pt_in_rect(to_rect(m.output.desktop), {0, 0})) {
            m.primary = found = true;
            break;
        }
    }
    if (!found && !list.empty()) list.front().primary = true;
    return list;
}

const MonitorEntry* primary_of(const std::vector<MonitorEntry>& list) {
    for (const MonitorEntry& m : list)
        if (m.primary) return &m;
    return nullptr;
}

// Shared area of two rectangles. Rectangles that merely touch give a width or height of 0, and
// separate ones a negative value; the test turns both into area 0, so two negative sides cannot
// multiply into a positive area.
int64_t overlap(const Rect& a, const Rect& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance from a point to the nearest pixel of the rectangle, 0 inside it. Right and
// bottom are exclusive, hence the + 1: with right = 1920, the point x = 1920 is one pixel away.
int64_t distance(const Rect& r, Point p) {
    const int64_t dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const int64_t dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// Largest overlap wins, and the strict comparison leaves a tie with the output listed first. The
// flags matter only when nothing overlaps, which includes an empty rectangle; with neither default
// flag the answer is then null.
const MonitorEntry* for_rect(const std::vector<MonitorEntry>& list, const Rect& r, uint32_t flags) {
    const MonitorEntry* best = nullptr;
    int64_t best_area = 0;
    for (const MonitorEntry& m : list) {
        int64_t a = overlap(to_rect(m.output.desktop), r);
        if (a > best_area) best_area = a, best = &m;
    }
    if (best) return best;
    if (flags == kMonitorDefaultToPrimary) return primary_of(list);
    if (flags == kMonitorDefaultToNearest) {
        Point centre{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
        int64_t best_d = -1;
        for (const MonitorEntry& m : list) {
            int64_t d = distance(to_rect(m.output.desktop), centre);
            if (best_d < 0 || d < best_d) best_d = d, best = &m;
        }
    }
    return best;
}

// The handle is the profile's own monitor value and not an address in the list, so it can be
// compared with a list built by a later call.
Monitor handle_of(const MonitorEntry* m) { return m ? reinterpret_cast<Monitor>(m->output.monitor) : nullptr; }

// Rounds to the nearest whole rate by adding half the denominator first: 60000/1001 becomes
// 60500/1001 = 60. A zero denominator gives 0 instead of a division by zero.
uint32_t hertz(const plat::gpu::rational& r) {
    return r.denominator ? (r.numerator + r.denominator / 2) / r.denominator : 0;
}

}  // namespace

namespace detail {

Rect primary_monitor_rect() {
    const auto list = monitors();
    const MonitorEntry* m = primary_of(list);
    return m ? to_rect(m->output.desktop) : Rect{0, 0, 1920, 1080};
}

Rect monitor_rect_for(const Rect& window_rect) {
    const auto list = monitors();
    const MonitorEntry* m = for_rect(list, window_rect, kMonitorDefaultToNearest);
    return m ? to_rect(m->output.desktop) : Rect{0, 0, 1920, 1080};
}

// Bounding box of the attached outputs. Outputs spanning x 0..1920 and 1920..3200 give 0..3200;
// with uneven heights the box also covers points that no monitor shows.
Rect virtual_screen_rect() {
    const auto list = monitors();
    if (list.empty()) return {0, 0, 1920, 1080};
    Rect u = to_rect(list.front().output.desktop);
    for (const MonitorEntry& m : list) {
        const Rect r = to_rect(m.output.desktop);
        u = {std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
    }
    return u;
}

}  // namespace detail

Monitor monitor_from_window(Window window, uint32_t flags) {
    Rect r;
    if (!get_window_rect(window, &r)) return nullptr;
    const auto list = monitors();
    return handle_of(for_rect(list, r, flags));
}

Monitor monitor_from_point(Point point, uint32_t flags) {
    const auto list = monitors();
    // The point becomes a rectangle of one pixel, so a monitor that holds it overlaps by an area
    // of 1 and the window lookup can be reused.
    return handle_of(for_rect(list, {point.x, point.y, point.x + 1, point.y + 1}, flags));
}

bool get_monitor_info(Monitor monitor, MonitorInfo* out) {
    if (!monitor || !out) return false;
    const auto list = monitors();
    for (const MonitorEntry& m : list) {
        if (reinterpret_cast<Monitor>(m.output.monitor) != monitor) continue;
        // No part of the desktop is set aside, so the work area equals the whole monitor.
        out->monitor = out->work = to_rect(m.output.desktop);
        out->flags = m.primary ? kMonitorInfoPrimary : 0;
        std::fill(std::begin(out->device), std::end(out->device), u'\0');
        // At most 31 of the 32 characters are copied over the zeroed buffer, which keeps a
        // terminator even after a long device name.
        const size_t n = std::min<size_t>(m.output.device_name.size(), std::size(out->device) - 1);
        std::copy_n(m.output.device_name.begin(), n, out->device);
        return true;
    }
    return false;
}

bool enum_display_settings(const char16_t* device, uint32_t index, DisplaySettings* out) {
    if (!out) return false;
    uint32_t flags = 0;
    {
        detail::State& s = detail::state();
        std::lock_guard<std::mutex> lock(s.mu);
        if (s.display_fails) return false;
        flags = s.display_flags;
    }
    const auto list = monitors();
    const MonitorEntry* m = nullptr;
    if (!device) {
        m = primary_of(list);
    } else {
        // The loop runs to the end, so the last output of that name is the one used.
        for (const MonitorEntry& e : list)
            if (e.output.device_name == device) m = &e;
    }
    if (!m) return false;
    const Rect desk = to_rect(m->output.desktop);
    if (index == kEnumCurrentSettings) {
        out->width = static_cast<uint32_t>(desk.right - desk.left);
        out->height = static_cast<uint32_t>(desk.bottom - desk.top);
        out->bits_per_pixel = 32;
        out->frequency = 60;
        for (const auto& mode : m->output.modes) {
            // The first listed mode of the desktop's size supplies the rate, even if later modes
            // have the same size and another rate.
            if (mode.width == out->width && mode.height == out->height) {
                out->frequency = hertz(mode.refresh_rate);
                break;
            }
        }
        out->display_flags = flags;
        return true;
    }
    // Each distinct size and rounded rate once, in the order listed.
    std::vector<DisplaySettings> distinct;
    // The index counts entries after this merging, not the profile's modes: 60000/1001 and 60/1 at
    // one size both round to 60 and take up a single index.
    for (const auto& mode : m->output.modes) {
        DisplaySettings d{mode.width, mode.height, 32, hertz(mode.refresh_rate), 0};
        bool seen = false;
        for (const DisplaySettings& e : distinct)
            seen = seen || (e.width == d.width && e.height == d.height && e.frequency == d.frequency);
        if (!seen) distinct.push_back(d);
    }
    if (index >= distinct.size()) return false;
    *out = distinct[index];
    return true;
}

}  // namespace plat::window
