/*
 * Keeps keyboard, cursor, hook, accelerator and device registrations in the one window-system
 * state, with each access made under its mutex. Handles given out here are ids from new_id cast to
 * pointer types, so they are looked up and not dereferenced. Functions that run program code, such
 * as the next hook or a window procedure, copy what they need under the lock and release it before
 * the call, because that code may come back into these functions and the mutex is not recursive.
 */
#include "platform/window/input.h"

#include <algorithm>
#include <cstring>

#include "platform/window/window_internal.h"

namespace plat::window {

using namespace detail;

namespace {

// Keys with a left and a right form are kept per side; the generic key is down while either side is.
bool down_locked(const State& s, uint32_t vk) {
    switch (vk) {
        case kVkShift: return s.keys[kVkLShift] || s.keys[kVkRShift];
        case kVkControl: return s.keys[kVkLControl] || s.keys[kVkRControl];
        case kVkMenu: return s.keys[kVkLMenu] || s.keys[kVkRMenu];
        // The range test comes first, so a code of 256 or more reads as up instead of indexing
        // past the table.
        default: return vk < 256 && s.keys[vk];
    }
}

// Right and bottom are exclusive, so the last allowed pixel is right - 1. The inner max keeps the
// upper bound from falling below the lower one, which std::clamp does not permit: a clip with left
// = right = 100 gives the bounds 100 and 100 and pins the cursor there.
Point clamp_to_clip(const State& s, Point p) {
    if (!s.clipped) return p;
    p.x = std::clamp(p.x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
    p.y = std::clamp(p.y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
    return p;
}

}  // namespace

bool operator==(const ClassGuid& a, const ClassGuid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

namespace detail {

// For callers that already hold the state lock; get_async_key_state would lock it a second time.
bool key_down_locked(const State& s, uint32_t vk) { return down_locked(s, vk); }

}  // namespace detail

int16_t get_async_key_state(uint32_t virtual_key) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return down_locked(s, virtual_key) ? static_cast<int16_t>(0x8000) : 0;
}

bool get_keyboard_state(uint8_t* out) {
    if (out == nullptr) return false;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    for (uint32_t vk = 0; vk < 256; ++vk)
        out[vk] = static_cast<uint8_t>((down_locked(s, vk) ? 0x80u : 0u) | (s.toggles[vk] & 1u));
    return true;
}

// One layout serves every thread, so the thread id is ignored.
uintptr_t get_keyboard_layout(uint32_t) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.layout;
}

Hook set_hook(int kind, HookProc proc, Instance, uint32_t) {
    if (kind != kWhKeyboardLl || !proc) return nullptr;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    HookObject h{new_id(s), proc};
    // Inserting at the front keeps the list newest first, the order in which call_next_hook walks
    // it.
    s.hooks.insert(s.hooks.begin(), h);
    return reinterpret_cast<Hook>(h.id);
}

bool unhook(Hook hook) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = std::find_if(s.hooks.begin(), s.hooks.end(),
                           [hook](const HookObject& h) { return h.id == reinterpret_cast<uintptr_t>(hook); });
    if (it == s.hooks.end()) return false;
    s.hooks.erase(it);
    return true;
}

intptr_t call_next_hook(Hook hook, int code, uintptr_t wparam, intptr_t lparam) {
    HookProc next = nullptr;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mu);
        // The bound leaves out the last hook, since nothing follows it. With hooks A, B, C, a call
        // naming A finds B; naming C or an unhooked handle finds nothing, and the result is 0.
        for (size_t i = 0; i + 1 < s.hooks.size(); ++i) {
            if (s.hooks[i].id == reinterpret_cast<uintptr_t>(hook)) {
                next = s.hooks[i + 1].proc;
                break;
            }
        }
    }
    // Called with the lock released, so the hook may use the input functions or unhook itself.
    return next ? next(code, wparam, lparam) : 0;
}

bool get_cursor_pos(Point* out) {
    if (!out) return false;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    *out = s.cursor;
    return true;
}

bool set_cursor_pos(int32_t x, int32_t y) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // A position outside the clip is moved to its nearest edge, and the call still succeeds.
    s.cursor = clamp_to_clip(s, {x, y});
    return true;
}

bool clip_cursor(const Rect* rect) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Releasing the clip leaves the cursor where it is.
    if (!rect) {
        s.clipped = false;
        return true;
    }
    s.clipped = true;
    s.clip = *rect;
    // A cursor outside the new rectangle is pulled in at once, so the position respects the clip
    // before the next move.
    s.cursor = clamp_to_clip(s, s.cursor);
    return true;
}

bool get_clip_cursor(Rect* out) {
    if (!out) return false;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    *out = s.clipped ? s.clip : virtual_screen_rect();
    return true;
}

int show_cursor(bool show) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Calls are counted, not latched: hiding twice from 0 gives -2, and it takes two shows to
    // reach 0 again.
    s.show_count += show ? 1 : -1;
    return s.show_count;
}

Cursor set_cursor(Cursor cursor) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    uintptr_t previous = s.cursor_shape;
    s.cursor_shape = reinterpret_cast<uintptr_t>(cursor);
    return reinterpret_cast<Cursor>(previous);
}

Cursor get_cursor() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return reinterpret_cast<Cursor>(s.cursor_shape);
}

Accel create_accelerator_table(const AccelEntry* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto table = std::make_unique<AccelTable>();
    // The table keeps its own copy, so the caller's array may go away after the call.
    table->entries.assign(entries, entries + count);
    uintptr_t id = new_id(s);
    s.accels[id] = std::move(table);
    return reinterpret_cast<Accel>(id);
}

bool destroy_accelerator_table(Accel table) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.accels.erase(reinterpret_cast<uintptr_t>(table)) != 0;
}

void define_accelerator_resource(uintptr_t id, const AccelEntry* entries, int count) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // An empty definition removes the resource. Tables loaded from it earlier hold copies and keep
    // working.
    if (!entries || count <= 0) {
        s.accel_resources.erase(id);
        return;
    }
    s.accel_resources[id].assign(entries, entries + count);
}

Accel load_accelerators(Instance, uintptr_t id) {
    std::vector<AccelEntry> entries;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mu);
        auto it = s.accel_resources.find(id);
        if (it == s.accel_resources.end()) return nullptr;
        // Copied out so that the lock is released before create_accelerator_table takes it. Each
        // load yields a separate table with its own handle.
        entries = it->second;
    }
    return create_accelerator_table(entries.data(), static_cast<int>(entries.size()));
}

int translate_accelerator(Window window, Accel table, const Msg* msg) {
    if (!msg || (msg->message != kWmKeyDown && msg->message != kWmSysKeyDown)) return 0;
    uint16_t command = 0;
    bool found = false;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mu);
        auto it = s.accels.find(reinterpret_cast<uintptr_t>(table));
        if (it == s.accels.end() || !find(s, window)) return 0;
        // Modifiers are read as they are at the time of this call, not as they were when the key
        // message was queued.
        const bool shift = down_locked(s, kVkShift), ctrl = down_locked(s, kVkControl), alt = down_locked(s, kVkMenu);
        for (const AccelEntry& e : it->second->entries) {
            // Entries without kFVirtKey are passed over, as the comparison is against a virtual
            // key code.
            if (!(e.flags & kFVirtKey) || e.key != msg->wparam) continue;
            // The modifiers must match exactly, both present and absent: an entry for Ctrl+S does
            // not fire while Shift is down too. The first matching entry wins.
            if (((e.flags & kFShift) != 0) != shift || ((e.flags & kFControl) != 0) != ctrl ||
                ((e.flags & kFAlt) != 0) != alt)
                continue;
            command = e.command;
            found = true;
            break;
        }
    }
    if (!found) return 0;
    // Sent after the lock is released, as the procedure may run on this thread. Command 0x0123
    // travels as 0x00010123; the window's answer is dropped, and 1 means that the key was used.
    send_message(window, kWmCommand, (1u << 16) | command, 0);
    return 1;
}

int get_raw_input_device_list(RawInputDeviceListEntry* list, uint32_t* count) {
    if (!count) return -1;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    const uint32_t n = static_cast<uint32_t>(s.raw_devices.size());
    if (!list) {
        *count = n;
        return 0;
    }
    // A short buffer gets no partial list. On success *count keeps the caller's capacity: with
    // room for 4 and 2 devices, the result is 2 and *count stays 4.
    if (*count < n) {
        *count = n;
        return -1;
    }
    uint32_t i = 0;
    for (const auto& [id, d] : s.raw_devices) list[i++] = {reinterpret_cast<RawDevice>(id), d.type};
    return static_cast<int>(n);
}

int get_raw_input_device_info(RawDevice device, uint32_t command, void* data, uint32_t* size) {
    if (!size) return -1;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.raw_devices.find(reinterpret_cast<uintptr_t>(device));
    if (it == s.raw_devices.end()) return -1;
    const RawDeviceObject& d = it->second;
    if (command == kRidiDeviceName) {
        // Counted in characters with the terminator, while the copy below is in bytes: a name of
        // 10 characters needs 11 and copies 22 bytes.
        const uint32_t needed = static_cast<uint32_t>(d.name.size() + 1);
        if (!data) {
            *size = needed;
            return 0;
        }
        if (*size < needed) {
            *size = needed;
            return -1;
        }
        std::memcpy(data, d.name.c_str(), needed * sizeof(char16_t));
        return static_cast<int>(needed);
    }
    if (command == kRidiDeviceInfo) {
        const uint32_t needed = sizeof(RawDeviceInfo);
        if (!data) {
            *size = needed;
            return 0;
        }
        if (*size < needed) {
            *size = needed;
            return -1;
        }
        // Built as a local and copied bytewise, so data needs no particular alignment. The size
        // field and the zero version and usage fields come from the defaults.
        RawDeviceInfo info;
        info.type = d.type;
        info.vendor_id = d.vendor_id;
        info.product_id = d.product_id;
        std::memcpy(data, &info, needed);
        return static_cast<int>(needed);
    }
    return -1;
}

bool register_raw_input_devices(const RawInputDevice* devices, uint32_t count) {
    if (!devices || count == 0) return false;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Every target is checked before anything is stored, so one dead window rejects the whole
    // batch and leaves no part of it registered. A null target is accepted.
    for (uint32_t i = 0; i < count; ++i) {
        if (devices[i].target && !find(s, devices[i].target)) return false;
    }
    s.raw_registrations.insert(s.raw_registrations.end(), devices, devices + count);
    return true;
}

DeviceNotify register_device_notification(Window recipient, const DeviceInterfaceBroadcast* filter, uint32_t) {
    if (!filter || filter->device_type != kDbtDevtypDeviceInterface) return nullptr;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!find(s, recipient)) return nullptr;
    uintptr_t id = new_id(s);
    // The registration is tied to the recipient: remove_windows drops it when the window goes.
    s.notifies[id] = {reinterpret_cast<uintptr_t>(recipient), filter->class_guid};
    return reinterpret_cast<DeviceNotify>(id);
}

bool unregister_device_notification(DeviceNotify notify) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.notifies.erase(reinterpret_cast<uintptr_t>(notify)) != 0;
}

}  // namespace plat::window
