// The pad services of the headless platform, program side: the joystick interface (game-controller
// enumeration, joystick and system-mouse devices, axis ranges, auto-centring, constant-force and sine
// effects), the four-pad state interface (state, vibration, capabilities) and the pad library that is
// loaded at run time. Pads exist only as the control side (platform/pad/control.h) plugs and drives them.
// Raw-input device lists and device notifications are the window system's (platform/window/input.h); the
// store's controller interface is platform/store.
#pragma once
#include <cstdint>

namespace plat::pad {

// ---- results of the joystick interface
using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kFalse = 1;  // done, nothing to do (an acquire of an acquired device)
constexpr Result kFail = static_cast<Result>(0x80004005u);
constexpr Result kInputLost = static_cast<Result>(0x8007001Eu);
constexpr Result kNotAcquired = static_cast<Result>(0x8007000Cu);
constexpr Result kUnplugged = static_cast<Result>(0x80040209u);
constexpr Result kInvalidParam = static_cast<Result>(0x80070057u);
inline bool failed(Result r) { return r < 0; }

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
bool operator==(const Guid& a, const Guid& b);

// The product identifier of a USB device: product id x 65536 + vendor id, then 0, 0, 0, 0, "PIDVID".
Guid product_guid(uint16_t vendor_id, uint16_t product_id);
// The system mouse's instance identifier.
Guid system_mouse_guid();

constexpr uint32_t kDevTypeMouse = 0x12;
constexpr uint32_t kDevTypeGamepad = 0x15;

// What enumeration and device_info report of a device.
struct DeviceInstance {
    uint32_t size = sizeof(DeviceInstance);
    Guid instance;
    Guid product;
    uint32_t device_type = 0;
    char instance_name[260] = {};
    char product_name[260] = {};
};

// Enumeration: device class and flags.
constexpr uint32_t kClassGameController = 4;
constexpr uint32_t kEnumAttachedOnly = 0x001;
constexpr uint32_t kEnumForceFeedback = 0x100;
// Capability flag of a force-feedback device.
constexpr uint32_t kCapsForceFeedback = 0x100;
// Cooperative levels.
constexpr uint32_t kCoopExclusive = 0x1;
constexpr uint32_t kCoopNonExclusive = 0x2;
constexpr uint32_t kCoopForeground = 0x4;
constexpr uint32_t kCoopBackground = 0x8;

enum class DataFormat { none, joystick, mouse };

// A joystick's state: six axes, two sliders, four hats, 128 buttons (0x80 while down) and the velocity,
// acceleration and force axes that no pad here reports.
struct JoyState {
    int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    int32_t slider[2] = {};
    uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t buttons[128] = {};
    int32_t extra[24] = {};
};
static_assert(sizeof(JoyState) == 272, "a joystick state is 272 bytes");

// The system mouse's state: movement and wheel since the last read, eight buttons (0x80 while down).
struct MouseState {
    int32_t x = 0, y = 0, z = 0;
    uint8_t buttons[8] = {};
};
static_assert(sizeof(MouseState) == 20, "a mouse state is 20 bytes");

enum class EffectKind { constant_force, sine };

// An effect's parameters as the program creates them.
struct EffectParams {
    uint32_t flags = 0;
    uint32_t duration_us = 0;
    uint32_t gain = 0;
    uint32_t trigger_button = 0xFFFFFFFFu;  // none
    uint32_t axis_count = 0;
    uint32_t axes[2] = {};
    int32_t direction[2] = {};
    int32_t magnitude = 0;
    int32_t offset = 0;    // sine only
    uint32_t phase = 0;    // sine only
    uint32_t period_us = 0;  // sine only
};

class Effect {
public:
    virtual Result start(uint32_t iterations) = 0;
    virtual Result stop() = 0;
    virtual void release() = 0;

protected:
    virtual ~Effect() = default;
};

// The axes of a joystick are listed with these object ids (one per axis the pad has).
constexpr uint32_t kAxisX = 0, kAxisY = 1, kAxisZ = 2, kAxisRx = 3, kAxisRy = 4, kAxisRz = 5;
using AxisCallback = bool (*)(uint32_t object_id, void* context);  // true: go on

class Device {
public:
    virtual Result set_data_format(DataFormat format) = 0;
    virtual Result set_cooperative_level(void* window, uint32_t flags) = 0;
    // The range of one axis (by object id).
    virtual Result set_range(uint32_t object_id, int32_t minimum, int32_t maximum) = 0;
    virtual Result set_autocenter(bool on) = 0;
    virtual Result enum_axes(AxisCallback callback, void* context) = 0;
    virtual Result capabilities(uint32_t* flags) = 0;
    virtual Result device_info(DeviceInstance* out) = 0;
    virtual Result acquire() = 0;
    virtual Result unacquire() = 0;
    virtual Result poll() = 0;
    // size: sizeof(JoyState) for a joystick, sizeof(MouseState) for the mouse.
    virtual Result get_state(void* out, uint32_t size) = 0;
    virtual Result create_effect(EffectKind kind, const EffectParams& params, Effect** out) = 0;
    virtual void release() = 0;

protected:
    virtual ~Device() = default;
};

using DeviceCallback = bool (*)(const DeviceInstance& instance, void* context);  // true: go on

class JoystickInterface {
public:
    // Lists the attached devices of a class; with kEnumForceFeedback only those with force feedback.
    virtual Result enum_devices(uint32_t device_class, DeviceCallback callback, void* context, uint32_t flags) = 0;
    virtual Result create_device(const Guid& instance, Device** out) = 0;
    virtual void release() = 0;

protected:
    virtual ~JoystickInterface() = default;
};

// Creates the joystick interface; kFail (and null) when the control side makes it fail.
Result joystick_interface_create(JoystickInterface** out);

// ---- the four-pad state interface
constexpr uint32_t kPadUsers = 4;
constexpr uint32_t kPadSuccess = 0;
constexpr uint32_t kPadNotConnected = 1167;
constexpr uint32_t kPadFlagGamepad = 1;

// Button bits of a gamepad.
constexpr uint16_t kPadDpadUp = 0x0001, kPadDpadDown = 0x0002, kPadDpadLeft = 0x0004, kPadDpadRight = 0x0008;
constexpr uint16_t kPadStart = 0x0010, kPadBack = 0x0020, kPadLeftThumb = 0x0040, kPadRightThumb = 0x0080;
constexpr uint16_t kPadLeftShoulder = 0x0100, kPadRightShoulder = 0x0200;
constexpr uint16_t kPadA = 0x1000, kPadB = 0x2000, kPadX = 0x4000, kPadY = 0x8000;

struct Gamepad {
    uint16_t buttons = 0;
    uint8_t left_trigger = 0;
    uint8_t right_trigger = 0;
    int16_t left_x = 0, left_y = 0;  // y grows upwards
    int16_t right_x = 0, right_y = 0;
};
struct GamepadState {
    uint32_t packet = 0;
    Gamepad pad;
};
struct GamepadVibration {
    uint16_t left_speed = 0;
    uint16_t right_speed = 0;
};
struct GamepadCapabilities {
    uint8_t type = 0;
    uint8_t subtype = 0;
    uint16_t flags = 0;
    Gamepad pad;
    GamepadVibration vibration;
};

uint32_t gamepad_get_state(uint32_t user, GamepadState* out);
uint32_t gamepad_set_vibration(uint32_t user, const GamepadVibration* vibration);
uint32_t gamepad_get_capabilities(uint32_t user, uint32_t flags, GamepadCapabilities* out);

// ---- the pad library loaded at run time
constexpr uint32_t kLibraryStateSize = 120;
constexpr uint32_t kLibraryInfoSize = 28;

// The library's interface object; every operation takes the object first.
class PadLibrary {
public:
    virtual void initialise() = 0;
    // Opens the n-th pad the library reads (user 1 is the first); a negative handle on failure.
    virtual int32_t open(int32_t user, int32_t a, int32_t b, int32_t c) = 0;
    virtual void close(int32_t handle) = 0;
    // Fills the 120-byte state: buttons at 0, stick bytes at 4-7, floats at 12, 28 and 40, touch data at
    // 52, the connected byte at 76. An unknown handle leaves the buffer as it is.
    virtual void read(int32_t handle, uint8_t* state) = 0;
    virtual void set_vibration(int32_t handle, const uint8_t* level_and_flag) = 0;
    virtual void read_information(int32_t handle, uint8_t* info) = 0;
    virtual void shut_down() = 0;

protected:
    virtual ~PadLibrary() = default;
};

struct LibraryTag;
using Library = LibraryTag*;
using GetInterfaceFn = PadLibrary* (*)();

// A library file that the control side made present (none is by default); null otherwise.
Library load_library(const char* file_name);
// The library's entry of that name, or null.
GetInterfaceFn library_entry(Library library, const char* name);
void free_library(Library library);

}  // namespace plat::pad
