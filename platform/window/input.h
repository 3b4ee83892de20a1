// Keyboard, mouse and device input of the headless window system: key state, the keyboard layout, the
// low-level keyboard hook, the cursor (position, clip rectangle, show count, shape), accelerator tables,
// the raw-input device list and device-change notifications. Input itself arrives from the control side.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/window/window.h"

namespace plat::window {

// Virtual keys used by the program and the control side.
constexpr uint32_t kVkLButton = 0x01;
constexpr uint32_t kVkRButton = 0x02;
constexpr uint32_t kVkMButton = 0x04;
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;  // Alt
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkPrior = 0x21;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkLWin = 0x5B;
constexpr uint32_t kVkRWin = 0x5C;
constexpr uint32_t kVkF4 = 0x73;
constexpr uint32_t kVkF5 = 0x74;
constexpr uint32_t kVkF10 = 0x79;
constexpr uint32_t kVkLShift = 0xA0;
constexpr uint32_t kVkRShift = 0xA1;
constexpr uint32_t kVkLControl = 0xA2;
constexpr uint32_t kVkRControl = 0xA3;
constexpr uint32_t kVkLMenu = 0xA4;
constexpr uint32_t kVkRMenu = 0xA5;

// Key state: bit 15 set while the key is down (the mouse buttons included).
int16_t get_async_key_state(uint32_t virtual_key);
// The calling thread's 256-byte keyboard state: bit 7 while the key is down, bit 0 the toggle that each press
// of the key flips. False for a null buffer.
bool get_keyboard_state(uint8_t* state);
// The keyboard layout of a thread (0: the calling one): language id in the low word, layout in the high.
uintptr_t get_keyboard_layout(uint32_t thread_id);
constexpr uintptr_t kDefaultKeyboardLayout = 0x04110411;

// Hooks. Only the low-level keyboard hook exists; the control side runs the chain, newest hook first,
// for every key it injects, on the injecting thread. A hook that returns non-zero swallows the key.
struct HookTag;
using Hook = HookTag*;
constexpr int kWhKeyboardLl = 13;
constexpr int kHcAction = 0;
using HookProc = intptr_t (*)(int code, uintptr_t wparam, intptr_t lparam);
// The lparam of a low-level keyboard hook call.
struct KeyboardHookData {
    uint32_t vk_code = 0;
    uint32_t scan_code = 0;
    uint32_t flags = 0;  // 0x80: key going up; 0x20: Alt down
    uint32_t time = 0;
    uintptr_t extra_info = 0;
};
// Null for another hook kind or a missing procedure.
Hook set_hook(int kind, HookProc proc, Instance module, uint32_t thread_id);
bool unhook(Hook hook);
// Calls the hook after `hook` in the chain; 0 when it is the last (or unknown).
intptr_t call_next_hook(Hook hook, int code, uintptr_t wparam, intptr_t lparam);

// Cursor. The position is in screen pixels and stays inside the clip rectangle.
bool get_cursor_pos(Point* out);
bool set_cursor_pos(int32_t x, int32_t y);
// Null releases the clip.
bool clip_cursor(const Rect* rect);
bool get_clip_cursor(Rect* out);  // the whole virtual screen when nothing is clipped
// The display counter: starts at 0, the cursor shows while it is 0 or more. Returns the new count.
int show_cursor(bool show);
Cursor set_cursor(Cursor cursor);  // returns the previous shape
Cursor get_cursor();

// Accelerator tables.
struct AccelTag;
using Accel = AccelTag*;
constexpr uint8_t kFVirtKey = 0x01;
constexpr uint8_t kFShift = 0x04;
constexpr uint8_t kFControl = 0x08;
constexpr uint8_t kFAlt = 0x10;
struct AccelEntry {
    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
};
Accel create_accelerator_table(const AccelEntry* entries, int count);
bool destroy_accelerator_table(Accel table);
// The program's accelerator resources: what load_accelerators finds under an id.
void define_accelerator_resource(uintptr_t id, const AccelEntry* entries, int count);
// Null when no resource of that id was defined.
Accel load_accelerators(Instance instance, uintptr_t id);
// A key-down message matching an entry (modifiers from the key state) sends kWmCommand with the command
// in the low word and 1 in the high word to the window. 1 when translated, else 0.
int translate_accelerator(Window window, Accel table, const Msg* msg);

// Raw input.
constexpr uint32_t kRimTypeMouse = 0;
constexpr uint32_t kRimTypeKeyboard = 1;
constexpr uint32_t kRimTypeHid = 2;
constexpr uint32_t kRidiDeviceName = 0x20000007;
constexpr uint32_t kRidiDeviceInfo = 0x2000000B;
struct RawDeviceTag;
using RawDevice = RawDeviceTag*;
struct RawInputDeviceListEntry {
    RawDevice device = nullptr;
    uint32_t type = 0;
};
struct RawDeviceInfo {
    uint32_t size = sizeof(RawDeviceInfo);
    uint32_t type = 0;
    uint32_t vendor_id = 0;   // HID devices
    uint32_t product_id = 0;  // HID devices
    uint32_t version = 0;
    uint16_t usage_page = 0;
    uint16_t usage = 0;
};
// With list null, *count receives the number of devices and 0 is returned. Otherwise the devices are
// copied and their number returned; -1 (and *count set to the number needed) when *count is too small.
int get_raw_input_device_list(RawInputDeviceListEntry* list, uint32_t* count);
// kRidiDeviceName: the name as UTF-16 with its terminator, *size in characters. kRidiDeviceInfo: a
// RawDeviceInfo, *size in bytes. With data null, *size receives the size needed and 0 is returned;
// otherwise the amount copied, or -1 when *size is too small (it then receives the size needed) or the
// device or command is unknown.
int get_raw_input_device_info(RawDevice device, uint32_t command, void* data, uint32_t* size);
// Registration of raw-input usages for a window; kept and reported back by the control side.
struct RawInputDevice {
    uint16_t usage_page = 0;
    uint16_t usage = 0;
    uint32_t flags = 0;
    Window target = nullptr;
};
bool register_raw_input_devices(const RawInputDevice* devices, uint32_t count);

// Device-change notifications. A window registered for a device-interface class receives kWmDeviceChange
// with kDbtDeviceArrival or kDbtDeviceRemoveComplete and a DeviceInterfaceBroadcast as lparam, which
// stays readable until the window system is reset.
constexpr uintptr_t kDbtDeviceArrival = 0x8000;
constexpr uintptr_t kDbtDeviceRemoveComplete = 0x8004;
constexpr uint32_t kDbtDevtypDeviceInterface = 5;
struct ClassGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
bool operator==(const ClassGuid& a, const ClassGuid& b);
struct DeviceInterfaceBroadcast {
    uint32_t size = sizeof(DeviceInterfaceBroadcast);
    uint32_t device_type = kDbtDevtypDeviceInterface;
    uint32_t reserved = 0;
    ClassGuid class_guid;
    char16_t name[256] = {};
};
struct DeviceNotifyTag;
using DeviceNotify = DeviceNotifyTag*;
// filter: a DeviceInterfaceBroadcast naming the class. Null for a dead window or another filter type.
DeviceNotify register_device_notification(Window recipient, const DeviceInterfaceBroadcast* filter,
                                          uint32_t flags);
bool unregister_device_notification(DeviceNotify notify);

}  // namespace plat::window
