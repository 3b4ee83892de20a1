// The input layer's devices: creation and teardown of the layer's objects, the device table of pads found
// through the joystick interface and the four-pad interface, the pad library loaded at run time, device
// arrival and removal, vibration, and InputDeviceStatus, the status flags that the frame tick, the options
// screens and the camera read.
#pragma once

#include <cstdint>

#include "engine/input/pad_state.h"

namespace plat::pad {
class Device;
class Effect;
class JoystickInterface;
class PadLibrary;
struct DeviceInstance;
struct Guid;
struct LibraryTag;
}  // namespace plat::pad

namespace plat::window {
struct DeviceNotifyTag;
}

// Results of the device classification.
constexpr int32_t kPadClassGamepad = 3;   // listed by the four-pad interface: no joystick device of its own
constexpr int32_t kPadClassJoystick = 4;
constexpr int32_t kPadClassLibrary = 5;   // a model the pad library reads
constexpr int32_t kPadClassVirtual = 7;   // the store's virtual pad: ignored

class InputDeviceStatus {
public:
    InputDeviceStatus();

    // 1 when the game window has the focus or is the foreground window; stored in the focus flag.
    int32_t CheckFocus();
    void SetControllerSensitivity(int32_t value);
    void SetMouseSensitivity(int32_t value);
    int32_t ClassifyDevice(const plat::pad::DeviceInstance& instance) const;

    int32_t m_injectedButtons = -1;  // added to the first player's pad at the next update
    int32_t m_mouseSensitivity = 0;
    int64_t m_lastVibrationStart = 0;  // microseconds of the input clock
    int32_t m_activePadState = -1;
    int32_t m_connectedDeviceCount = 0;
    int32_t m_controllerSensitivity = 0;
    int32_t m_lostPadState = -1;
    uint8_t m_twoPlayerMode = 0;
    uint8_t m_focus = 0;
    uint8_t m_keyboardPadActive = 0;
    uint8_t m_reenumerateAllowed = 0;
    uint8_t m_vibrationEnabled = 1;
    uint8_t m_morePadsActive = 0;
    uint8_t m_activePadLost = 0;
    uint8_t m_keyboardLost = 0;
    uint8_t m_playerLost[2] = {0, 0};
};

extern InputDeviceStatus* g_pInputDeviceStatus;

namespace vqd {

constexpr int32_t kPadDeviceSlots = 32;
constexpr int32_t kPadFirstJoystickSlot = 4;
constexpr int32_t kPadLibraryHandles = 4;
constexpr int32_t kPadIdGamepad = 1000;   // 1000-1003: four-pad users 0-3
constexpr int32_t kPadIdLibrary = 3000;   // 3000 + n: pad n opened through the pad library
constexpr int32_t kPadKnownModels = 14;
constexpr int32_t kInputCreateFailed = -1;
constexpr int64_t kPadVibrationHoldUsec = 100000;
constexpr int64_t kPadChangeSettleUsec = 1000000;

struct pad_device_slot {
    int32_t id;
    plat::pad::Device* device;
    uint32_t axes;
    plat::pad::Effect* constant_force;
    plat::pad::Effect* sine;
    uint32_t instance_data1;  // the device instance this slot was made for (no device takes two slots)
    uint16_t instance_data2;
    uint16_t instance_data3;
    uint8_t instance_data4[8];
};

struct pad_device_table {
    pad_device_slot slots[kPadDeviceSlots];
    int32_t next_free_slot;
    int32_t gamepads_seen;  // four-pad devices the joystick enumeration listed (they take no slot)
    int32_t raw_mice;
    int32_t raw_keyboards;
    int32_t store_controllers;
    plat::pad::JoystickInterface* joystick;
    plat::pad::LibraryTag* library_module;
    plat::pad::PadLibrary* library;
    int32_t library_handles[kPadLibraryHandles];
    int32_t library_handle_count;
    int32_t reference_count;
    void* instance;
    void* window;
    plat::window::DeviceNotifyTag* notification;
    int32_t read_suspended;
};

pad_device_table& pad_devices();

// The pad states the layer was created with (null and 0 before creation or after a failed one).
PadState* pad_states();
uint32_t pad_state_count();
PadState* pad_state_at(int32_t index);

// Creates the binding configuration, InputDeviceStatus, InputKeyboard and InputMouse, the pad states and
// the device table; the result of the first enumeration (negative on failure, the pad states then gone).
int32_t input_create(const char* const* folderNames, uint32_t count, void* instance, void* window, int32_t mode,
                     int32_t flag);
void input_destroy();
void pad_open_interfaces(int32_t mode);
int32_t pad_init_devices(int32_t mode);
void pad_reenumerate();
// The window's thread: a device arrived or was removed (the device-change message's two parameters).
void pad_on_device_change(uintptr_t wparam, intptr_t lparam);
// The window's thread: the application's activation turns the keyboard pad on or off.
void input_set_keyboard_pad(int32_t active);
void pad_set_read_suspended(int32_t flag);
// Starts or stops a pad's vibration; request: (level, 0xFF on or 0 off) when the wish changed, else null.
void pad_vibrate(PadState* pad, const uint8_t* request);
void raw_count_devices(int32_t* mice, int32_t* keyboards);
// The library context's flags that the window's thread writes.
bool keyboard_pad_enabled();
int32_t keyboard_pad_index();

}  // namespace vqd
