// Control side of the headless pads: plugs and unplugs gamepads, joysticks and pad-library pads, sets
// their buttons and axes, moves the system mouse, scripts a sequence of frames, makes the interfaces
// fail, and reads back what the program did (vibration, effects, live objects).
//
// Plugging or unplugging a pad lists or removes its raw-input device in the window system and sends the
// device-interface notification of the HID class to every window registered for it, as a USB pad does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pad/pad.h"

namespace plat::pad {

// The device-interface class of HID devices, as the window system's notifications name it.
constexpr uint32_t kHidClassData1 = 0x4D1E55B2;

struct JoystickSpec {
    uint16_t vendor_id = 0x1234;
    uint16_t product_id = 0x0001;
    bool force_feedback = false;
    uint32_t axes = 6;  // x, y, z, rx, ry, rz: at most 6
    std::string name = "Headless Joystick";
    // The raw-input device name; empty gives one without "IG_". Gamepads of the four-pad interface are
    // listed with "IG_" in it.
    std::u16string raw_name;
};

// A pad-library pad's input.
struct LibraryPadInput {
    uint32_t buttons = 0;
    uint8_t left_x = 0x80, left_y = 0x80, right_x = 0x80, right_y = 0x80;
    float orientation[4] = {};
    float acceleration[3] = {};
    float angular_velocity[3] = {};
    uint8_t touch[24] = {};
    bool connected = true;
};

// What a pad-library pad was last asked to do.
struct LibraryVibration {
    uint8_t level = 0;
    uint8_t flag = 0;
    uint32_t calls = 0;
};

// What a joystick's effects were asked to do.
struct EffectRecord {
    bool created = false;
    bool running = false;
    uint32_t starts = 0;
    uint32_t stops = 0;
    EffectParams params;
};

class PadControl {
public:
    // Unplugs everything without notifications and forgets knobs, counters, libraries and the script.
    void reset();

    // ---- four-pad interface (users 0-3). Plugging also lists the pad as a joystick (045E:028E) whose
    // raw-input name holds "IG_".
    void plug_gamepad(uint32_t user);
    void unplug_gamepad(uint32_t user);
    void set_gamepad(uint32_t user, const Gamepad& pad);
    GamepadVibration gamepad_vibration(uint32_t user) const;
    uint32_t gamepad_vibration_calls(uint32_t user) const;

    // ---- joysticks: an id > 0, used by the calls below.
    int plug_joystick(const JoystickSpec& spec);
    void unplug_joystick(int id);
    void set_joystick(int id, const JoyState& state);
    // Fails the next device creation for that joystick (or any device with 0).
    void fail_next_device_creation(int id = 0);
    void fail_joystick_interface(bool on);
    void fail_enumeration(bool on);
    EffectRecord effect(int id, EffectKind kind) const;
    bool autocenter(int id) const;
    int32_t axis_range(int id, uint32_t axis) const;  // the maximum set for the axis, 0 when none was
    // Live objects the program holds: joystick interfaces, devices (the mouse included), effects.
    int live_interfaces() const;
    int live_devices() const;
    int live_effects() const;
    int interfaces_created() const;

    // ---- pad library. Pads plugged as joysticks with one of the three library models are the pads the
    // library opens, in plugging order.
    void set_library_present(const std::string& file_name, bool present);
    void set_library_pad(int joystick_id, const LibraryPadInput& input);
    LibraryVibration library_vibration(int joystick_id) const;
    int library_open_handles() const;
    bool library_initialised() const;
    int libraries_loaded() const;  // live load_library results

    // ---- the system mouse
    void mouse_motion(int32_t dx, int32_t dy, int32_t wheel);
    void mouse_button(int button, bool down);

    // ---- scripted frames: each step is run by next_frame, in order.
    using Step = std::function<void(PadControl&)>;
    void script(std::vector<Step> frames);
    // Runs the next scripted frame; false when none is left.
    bool next_frame();
};

PadControl& control();

}  // namespace plat::pad
