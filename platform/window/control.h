// Control side of the headless window system: the user's input and actions (keys, mouse, focus, sizing,
// closing, keyboard layout, devices), the headless frame countdown and the reset used between tests.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/window/input.h"
#include "platform/window/window.h"

namespace plat::window {

class WindowControl {
public:
    // Destroys every window without notifications, forgets classes, queues, hooks, devices, resources and
    // counters, and restores the cursor, the key state and the keyboard layout. No other thread may be
    // using the window system meanwhile.
    void reset();

    // Wakes every get_message, which then reports 0 (as for quit) until reset.
    void shutdown();
    bool is_shut_down() const;

    // Keys: the low-level keyboard hooks run first (a non-zero answer swallows the key); then the key state
    // changes and the focus window (of the foreground window's thread) receives kWmKeyDown / kWmKeyUp, or
    // the system forms while Alt is down without Ctrl, and for F10.
    void key_down(uint32_t virtual_key);
    void key_up(uint32_t virtual_key);
    void tap_key(uint32_t virtual_key);  // down then up

    // Mouse: moves the cursor (kept in the clip rectangle) and posts kWmMouseMove with client coordinates
    // to the visible window under it; buttons 0 left, 1 right, 2 middle; wheel in multiples of 120.
    void move_mouse(int32_t x, int32_t y);
    void mouse_button(int button, bool down);
    void mouse_wheel(int32_t delta);

    // The user brings the window to the front (activation and focus messages to its owner thread), or
    // switches to another program (the foreground window loses activation and focus; no window of this
    // program is in the foreground afterwards).
    void activate(Window window);
    void activate_other_program();

    // The user drags the window's border: kWmEnterSizeMove, then per size kWmGetMinMaxInfo (the answer
    // limits the size) and kWmSize (restored) with the new client size, then kWmExitSizeMove. Run on the
    // owner thread at its next message retrieval (at once when called there).
    void begin_size_move(Window window);
    void size_client(Window window, int32_t client_width, int32_t client_height);
    void end_size_move(Window window);

    // Posts kWmClose, as the window's close button does.
    void close(Window window);

    // The user switches the keyboard layout: kWmInputLangChange (lparam: the layout) to the focus window.
    void change_keyboard_layout(uintptr_t layout);

    // Raw-input devices listed by get_raw_input_device_list. The name is that of the device interface.
    RawDevice add_raw_device(uint32_t type, std::u16string_view name, uint32_t vendor_id, uint32_t product_id);
    void remove_raw_device(RawDevice device);
    std::vector<RawInputDevice> raw_input_registrations() const;
    // A device of the class arrives or is removed: every window registered for the class receives
    // kWmDeviceChange. Returns the number of windows notified.
    int device_change(bool arrival, const ClassGuid& device_class, std::u16string_view name);

    // Display settings queries fail while set; display flags reported for the current mode.
    void fail_display_settings(bool on);
    void set_display_flags(uint32_t flags);

    // Frames: the graphics layer reports each presented frame. With a countdown of N (ZELK_HEADLESS_FRAMES
    // by default, read at the first report; 0 or unset: none), the oldest top-level window receives
    // kWmClose once, at the first report that finds N frames presented (the next report when N already
    // lies behind the count).
    void frame_presented();
    uint64_t frames_presented() const;
    void set_headless_frames(int64_t frames);  // -1 reads ZELK_HEADLESS_FRAMES again
    // The countdown ends `presents` (at least 1) reports after the frames presented now, counted in one step
    // with them: a frame another thread presents meanwhile cannot slip between reading the count and setting it.
    void close_after_presents(uint64_t presents);

    // What the program has done.
    int cursor_show_count() const;
    uint32_t message_boxes() const;  // shown through message_box / message_box_w
};

WindowControl& control();

}  // namespace plat::window
