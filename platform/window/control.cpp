#include "platform/window/control.h"

#include <algorithm>
#include <cstdlib>

#include "platform/window/window_internal.h"

namespace plat::window {

using namespace detail;

namespace {

// Runs task on the window's owner thread: now when that is the calling thread, else at its next message
// retrieval.
void run_on_owner(Window window, Task task) {
    State& s = state();
    std::unique_lock<std::mutex> lk(s.mu);
    WindowObject* w = find(s, window);
    if (!w) return;
    if (w->owner == own_queue(s).id) {
        lk.unlock();
        task();
        return;
    }
    queue_task(s, w->owner, std::move(task));
}

// Lock held: posts to the window's owner thread, as input (keys, mouse) or as an ordinary post.
void post_to(State& s, uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam, bool input = true) {
    WindowObject* w = find(s, handle(window));
    ThreadQueue* q = w ? queue_of(s, w->owner) : nullptr;
    if (q && q->alive) post_locked(s, *q, handle(window), message, wparam, lparam, input);
}

uint32_t sided(uint32_t vk) {
    switch (vk) {
        case kVkShift: return kVkLShift;
        case kVkControl: return kVkLControl;
        case kVkMenu: return kVkLMenu;
        default: return vk;
    }
}

uint32_t generic(uint32_t vk) {
    switch (vk) {
        case kVkLShift:
        case kVkRShift: return kVkShift;
        case kVkLControl:
        case kVkRControl: return kVkControl;
        case kVkLMenu:
        case kVkRMenu: return kVkMenu;
        default: return vk;
    }
}

void inject_key(uint32_t virtual_key, bool up) {
    if (virtual_key == 0 || virtual_key > 0xFE) return;
    State& s = state();
    const uint32_t vk = sided(virtual_key);
    bool alt = false, ctrl = false, was_down = false;
    HookProc first = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        was_down = s.keys[vk] != 0;
        alt = key_down_locked(s, kVkMenu) || (!up && generic(vk) == kVkMenu);
        ctrl = key_down_locked(s, kVkControl) || (!up && generic(vk) == kVkControl);
        if (!s.hooks.empty()) first = s.hooks.front().proc;
    }
    const bool system = (alt && !ctrl) || generic(vk) == kVkF10;
    const uint32_t message = up ? (system ? kWmSysKeyUp : kWmKeyUp) : (system ? kWmSysKeyDown : kWmKeyDown);
    if (first) {
        KeyboardHookData data;
        data.vk_code = vk;
        data.scan_code = vk;
        data.flags = (up ? 0x80u : 0u) | (alt ? 0x20u : 0u);
        data.time = now_ms();
        if (first(kHcAction, message, reinterpret_cast<intptr_t>(&data)) != 0) return;  // swallowed
    }
    std::lock_guard<std::mutex> lock(s.mu);
    s.keys[vk] = up ? 0 : 1;
    if (!up && !was_down) s.toggles[vk] ^= 1u;
    const uintptr_t target = key_target(s);
    if (!target) return;
    uint32_t lparam = 1u | (vk & 0xFF) << 16;
    if (alt) lparam |= 1u << 29;
    if (up)
        lparam |= 3u << 30;
    else if (was_down)
        lparam |= 1u << 30;
    post_to(s, target, message, generic(vk), static_cast<intptr_t>(lparam));
}

// Lock held: the visible, not minimised top-level window under a screen point, the newest first.
uintptr_t window_at(State& s, Point p) {
    uintptr_t best = 0;
    uint64_t best_serial = 0;
    for (const auto& [id, w] : s.windows) {
        if (w->parent || !w->visible || w->show_state == 1 || !pt_in_rect(w->rect, p)) continue;
        if (w->serial > best_serial) best = id, best_serial = w->serial;
    }
    return best;
}

uintptr_t button_bits(const State& s) {
    return (s.keys[kVkLButton] ? 0x1u : 0u) | (s.keys[kVkRButton] ? 0x2u : 0u) | (s.keys[kVkMButton] ? 0x10u : 0u);
}

intptr_t client_point(State& s, uintptr_t window, Point p) {
    WindowObject* w = find(s, handle(window));
    Rect adj;
    frame_size(w->style, w->has_menu, w->ex_style, &adj);
    const int32_t x = p.x - (w->rect.left - adj.left), y = p.y - (w->rect.top - adj.top);
    return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF));
}

int64_t env_frames() {
    const char* v = std::getenv("ZELK_HEADLESS_FRAMES");
    if (!v || !*v) return 0;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    return end && *end == '\0' && n > 0 ? n : 0;
}

}  // namespace

void WindowControl::reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.shut_down = false;
    s.windows.clear();
    s.classes.clear();
    s.next_atom = 0xC000;
    for (auto& [id, q] : s.queues) q->cv.notify_all();
    s.queues.clear();
    s.foreground = 0;
    s.desktop = 0;
    std::fill(std::begin(s.keys), std::end(s.keys), 0);
    std::fill(std::begin(s.toggles), std::end(s.toggles), 0);
    s.layout = kDefaultKeyboardLayout;
    s.hooks.clear();
    s.cursor = {};
    s.clipped = false;
    s.clip = {};
    s.show_count = 0;
    s.cursor_shape = 0;
    s.accels.clear();
    s.accel_resources.clear();
    s.raw_devices.clear();
    s.raw_registrations.clear();
    s.notifies.clear();
    s.broadcasts.clear();
    s.display_fails = false;
    s.display_flags = 0;
    s.frames = 0;
    s.headless_frames = -1;
    s.headless_close_posted = false;
    s.message_boxes = 0;
}

void WindowControl::shutdown() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.shut_down = true;
    for (auto& [id, q] : s.queues) q->cv.notify_all();
}

bool WindowControl::is_shut_down() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.shut_down;
}

void WindowControl::key_down(uint32_t virtual_key) { inject_key(virtual_key, false); }
void WindowControl::key_up(uint32_t virtual_key) { inject_key(virtual_key, true); }

void WindowControl::tap_key(uint32_t virtual_key) {
    inject_key(virtual_key, false);
    inject_key(virtual_key, true);
}

void WindowControl::move_mouse(int32_t x, int32_t y) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.cursor = {x, y};
    if (s.clipped) {
        s.cursor.x = std::clamp(s.cursor.x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
        s.cursor.y = std::clamp(s.cursor.y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
    }
    const uintptr_t target = window_at(s, s.cursor);
    if (target) post_to(s, target, kWmMouseMove, button_bits(s), client_point(s, target, s.cursor));
}

void WindowControl::mouse_button(int button, bool down) {
    static constexpr uint32_t kKeys[] = {kVkLButton, kVkRButton, kVkMButton};
    static constexpr uint32_t kDown[] = {kWmLButtonDown, kWmRButtonDown, kWmMButtonDown};
    static constexpr uint32_t kUp[] = {kWmLButtonUp, kWmRButtonUp, kWmMButtonUp};
    if (button < 0 || button > 2) return;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.keys[kKeys[button]] = down ? 1 : 0;
    const uintptr_t target = window_at(s, s.cursor);
    if (target)
        post_to(s, target, down ? kDown[button] : kUp[button], button_bits(s), client_point(s, target, s.cursor));
}

void WindowControl::mouse_wheel(int32_t delta) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    const uintptr_t target = key_target(s);
    if (!target) return;
    const uintptr_t wparam = (static_cast<uint32_t>(delta) & 0xFFFF) << 16 | button_bits(s);
    const intptr_t lparam = static_cast<intptr_t>((static_cast<uint32_t>(s.cursor.y) & 0xFFFF) << 16 |
                                                  (static_cast<uint32_t>(s.cursor.x) & 0xFFFF));
    post_to(s, target, kWmMouseWheel, wparam, lparam);
}

void WindowControl::activate(Window window) {
    State& s = state();
    std::vector<Note> notes;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (!find(s, window)) return;
        activate_locked(s, reinterpret_cast<uintptr_t>(window), &notes);
    }
    deliver(notes, false);
}

void WindowControl::activate_other_program() {
    State& s = state();
    std::vector<Note> notes;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        deactivate_program_locked(s, &notes);
    }
    deliver(notes, false);
}

void WindowControl::begin_size_move(Window window) {
    run_on_owner(window, [window] { send_message(window, kWmEnterSizeMove, 0, 0); });
}

void WindowControl::size_client(Window window, int32_t client_width, int32_t client_height) {
    run_on_owner(window, [window, client_width, client_height] {
        State& s = state();
        Rect adj;
        MinMaxInfo mmi;
        {
            std::lock_guard<std::mutex> lock(s.mu);
            WindowObject* w = find(s, window);
            if (!w) return;
            frame_size(w->style, w->has_menu, w->ex_style, &adj);
            const Rect screen = virtual_screen_rect();
            mmi.max_size = {screen.right - screen.left + adj.right - adj.left,
                            screen.bottom - screen.top + adj.bottom - adj.top};
            mmi.min_track_size = {136, 39};
            mmi.max_track_size = {mmi.max_size.x + 8, mmi.max_size.y + 8};
        }
        send_message(window, kWmGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&mmi));
        int32_t cw = 0, ch = 0;
        {
            std::lock_guard<std::mutex> lock(s.mu);
            WindowObject* w = find(s, window);
            if (!w) return;
            const int32_t outer_w = std::clamp(client_width + adj.right - adj.left, mmi.min_track_size.x,
                                               std::max(mmi.min_track_size.x, mmi.max_track_size.x));
            const int32_t outer_h = std::clamp(client_height + adj.bottom - adj.top, mmi.min_track_size.y,
                                               std::max(mmi.min_track_size.y, mmi.max_track_size.y));
            w->rect.right = w->rect.left + outer_w;
            w->rect.bottom = w->rect.top + outer_h;
            w->show_state = 0;
            w->normal_rect = w->rect;
            cw = std::max(0, outer_w - (adj.right - adj.left));
            ch = std::max(0, outer_h - (adj.bottom - adj.top));
        }
        const intptr_t size = static_cast<intptr_t>((static_cast<uint32_t>(ch) & 0xFFFF) << 16 |
                                                    (static_cast<uint32_t>(cw) & 0xFFFF));
        send_message(window, kWmSize, kSizeRestored, size);
    });
}

void WindowControl::end_size_move(Window window) {
    run_on_owner(window, [window] { send_message(window, kWmExitSizeMove, 0, 0); });
}

void WindowControl::close(Window window) { post_message(window, kWmClose, 0, 0); }

void WindowControl::change_keyboard_layout(uintptr_t layout) {
    State& s = state();
    uintptr_t target = 0;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        s.layout = layout;
        target = key_target(s);
    }
    if (target) deliver({{target, kWmInputLangChange, 0, static_cast<intptr_t>(layout)}}, false);
}

RawDevice WindowControl::add_raw_device(uint32_t type, std::u16string_view name, uint32_t vendor_id,
                                        uint32_t product_id) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    uintptr_t id = new_id(s);
    s.raw_devices[id] = {type, std::u16string(name), vendor_id, product_id};
    return reinterpret_cast<RawDevice>(id);
}

void WindowControl::remove_raw_device(RawDevice device) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.raw_devices.erase(reinterpret_cast<uintptr_t>(device));
}

std::vector<RawInputDevice> WindowControl::raw_input_registrations() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.raw_registrations;
}

int WindowControl::device_change(bool arrival, const ClassGuid& device_class, std::u16string_view name) {
    State& s = state();
    std::vector<Note> notes;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        auto b = std::make_unique<DeviceInterfaceBroadcast>();
        b->class_guid = device_class;
        const size_t n = std::min(name.size(), std::size(b->name) - 1);
        std::copy_n(name.begin(), n, b->name);
        const intptr_t lparam = reinterpret_cast<intptr_t>(b.get());
        s.broadcasts.push_back(std::move(b));
        for (const auto& [id, notify] : s.notifies)
            if (notify.device_class == device_class)
                notes.push_back({notify.window, kWmDeviceChange, arrival ? kDbtDeviceArrival : kDbtDeviceRemoveComplete,
                                 lparam});
    }
    deliver(notes, false);
    return static_cast<int>(notes.size());
}

void WindowControl::fail_display_settings(bool on) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.display_fails = on;
}

void WindowControl::set_display_flags(uint32_t flags) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.display_flags = flags;
}

void WindowControl::frame_presented() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    ++s.frames;
    if (s.headless_frames < 0) s.headless_frames = env_frames();
    // Reached, not met exactly: a countdown set while another thread presents may already lie behind the
    // count, and its close must still go out (once).
    if (s.headless_frames <= 0 || s.headless_close_posted || s.frames < static_cast<uint64_t>(s.headless_frames))
        return;
    uintptr_t oldest = 0;
    uint64_t oldest_serial = 0;
    for (const auto& [id, w] : s.windows) {
        if (w->parent || w->destroying) continue;
        if (!oldest || w->serial < oldest_serial) oldest = id, oldest_serial = w->serial;
    }
    // With no window to close yet (one being made again), a later present closes it.
    if (!oldest) return;
    s.headless_close_posted = true;
    post_to(s, oldest, kWmClose, 0, 0, false);
}

uint64_t WindowControl::frames_presented() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.frames;
}

void WindowControl::set_headless_frames(int64_t frames) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.headless_frames = frames < 0 ? env_frames() : frames;
    s.headless_close_posted = false;
}

void WindowControl::close_after_presents(uint64_t presents) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.headless_frames = static_cast<int64_t>(s.frames + (presents != 0 ? presents : 1));
    s.headless_close_posted = false;
}

int WindowControl::cursor_show_count() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.show_count;
}

uint32_t WindowControl::message_boxes() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.message_boxes;
}

WindowControl& control() {
    static WindowControl c;
    return c;
}

}  // namespace plat::window
