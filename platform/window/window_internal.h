// Shared state of the headless window system (private to platform/window).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/control.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

namespace plat::window::detail {

struct MenuItem {
    uint32_t command;
    uint32_t state;
};

struct WindowObject {
    uintptr_t id = 0;
    std::string class_name;
    uint32_t class_style = 0;
    WindowProc proc = nullptr;
    std::string title;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    Rect rect;         // whole window, screen coordinates
    Rect normal_rect;  // kept while minimised or maximised
    int show_state = 0;  // 0 normal, 1 minimised, 2 maximised
    bool visible = false;
    bool has_menu = false;
    Menu menu = nullptr;
    uintptr_t parent = 0;
    uint32_t owner = 0;  // thread id
    intptr_t user_data = 0;
    bool destroying = false;
    std::vector<MenuItem> system_menu;
    uint64_t serial = 0;  // creation order
};

// One entry of a thread's sent-message lane: runs on the owner thread, lock not held.
using Task = std::function<void()>;

struct ThreadQueue {
    uint32_t id = 0;
    bool alive = true;
    std::deque<Msg> posted;
    std::deque<Msg> input;  // keyboard and mouse: handed out after the posted messages
    std::deque<Task> sent;
    bool quit = false;
    int quit_code = 0;
    uintptr_t focus = 0;
    uintptr_t active = 0;
    std::condition_variable cv;
};

struct ClassObject {
    WindowClass cls;
    std::string name;
    uint16_t atom = 0;
};

struct HookObject {
    uintptr_t id = 0;
    HookProc proc = nullptr;
};

struct AccelTable {
    std::vector<AccelEntry> entries;
};

struct RawDeviceObject {
    uint32_t type = 0;
    std::u16string name;
    uint32_t vendor_id = 0;
    uint32_t product_id = 0;
};

struct NotifyObject {
    uintptr_t window = 0;
    ClassGuid device_class;
};

struct State {
    std::mutex mu;
    bool shut_down = false;
    uint64_t next_id = 0x10010;
    uint64_t serial = 0;
    std::map<uintptr_t, std::unique_ptr<WindowObject>> windows;
    std::map<std::string, ClassObject> classes;  // key: lower-case name
    uint16_t next_atom = 0xC000;
    std::map<uint32_t, std::shared_ptr<ThreadQueue>> queues;
    uintptr_t foreground = 0;
    uintptr_t desktop = 0;
    // input
    uint8_t keys[256] = {};
    uint8_t toggles[256] = {};  // bit 0 flips on each press
    uintptr_t layout = kDefaultKeyboardLayout;
    std::vector<HookObject> hooks;  // newest first
    Point cursor;
    bool clipped = false;
    Rect clip;
    int show_count = 0;
    uintptr_t cursor_shape = 0;
    std::map<uintptr_t, std::unique_ptr<AccelTable>> accels;
    std::map<uintptr_t, std::vector<AccelEntry>> accel_resources;
    std::map<uintptr_t, RawDeviceObject> raw_devices;
    std::vector<RawInputDevice> raw_registrations;
    std::map<uintptr_t, NotifyObject> notifies;
    std::deque<std::unique_ptr<DeviceInterfaceBroadcast>> broadcasts;
    // display
    bool display_fails = false;
    uint32_t display_flags = 0;
    // frames
    uint64_t frames = 0;
    int64_t headless_frames = -1;  // -1: not read yet
    bool headless_close_posted = false;  // the countdown's close has gone out
    uint32_t message_boxes = 0;
};

State& state();
uintptr_t new_id(State& s);
uint32_t now_ms();

// Lock held: the live window of a handle, or null.
WindowObject* find(State& s, Window window);
inline Window handle(uintptr_t id) { return reinterpret_cast<Window>(id); }
// Lock held: the calling thread's queue (made on first use) and a thread's queue by id (or null).
ThreadQueue& own_queue(State& s);
ThreadQueue* queue_of(State& s, uint32_t thread_id);

// A notification for a window procedure, collected under the lock and delivered after it is released.
struct Note {
    uintptr_t window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};
// Lock not held: on the owner thread the procedure runs now; elsewhere (or when async) the note joins the
// owner's sent lane.
void deliver(const std::vector<Note>& notes, bool async);
// Lock held: appends a task to a thread's sent lane and wakes it. False when the thread is gone.
bool queue_task(State& s, uint32_t thread_id, Task task);
// Lock held: posts to a queue.
void post_locked(State& s, ThreadQueue& q, Window window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                 bool input = false);

// Lock held: activation changes, returning the notifications.
void activate_locked(State& s, uintptr_t window, std::vector<Note>* notes);
void deactivate_program_locked(State& s, std::vector<Note>* notes);

// Lock held: client size of a window for its style.
void frame_size(uint32_t style, bool menu, uint32_t ex_style, Rect* adjust);
// The primary monitor's rectangle (from the graphics profile).
Rect primary_monitor_rect();
Rect monitor_rect_for(const Rect& window_rect);
// The union of every monitor.
Rect virtual_screen_rect();
// Lock held: whether a key (generic Shift, Ctrl and Alt included) is down.
bool key_down_locked(const State& s, uint32_t vk);

// Lock held: the focus window of the foreground window's thread (where keys go).
uintptr_t key_target(State& s);

}  // namespace plat::window::detail
