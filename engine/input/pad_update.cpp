/*
 * Turns the input of gamepads, joysticks, pad library devices and the keyboard into the ten pad
 * states, once per update. pad_update drives it: for a state it clears the last frame's input
 * (Prepare), reads the device in its slot (ReadState picks the reader by device id), then derives
 * edges, direction bits and hold counts (pad_finish_state). With one player the states are merged
 * into state 0; with two, the players' states are copied into states 0 and 8. While a device
 * change is pending, DeviceChangeUpdate runs instead. Readers add to a state, so clearing must
 * come first and finishing last.
 */
#include "engine/input/pad_update.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/base/library_context.h"
#include "engine/input/input_clock.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/keyboard_pad.h"
#include "platform/pad/pad.h"
#include "platform/store/store.h"

namespace {
namespace pad_update {

constexpr uint8_t kNone = 255;
// Model flags say how a joystick's axes and hat are used, and they combine: 3 means right stick on
// z and rz plus a hat, 0x1A means hat, right stick on rx and ry, and both triggers on z. Without a
// right stick flag, rz is the horizontal axis and z the vertical one.
constexpr int32_t kFlagRightZRz = 0x1;
constexpr int32_t kFlagHat = 0x2;
constexpr int32_t kFlagTriggersRxRy = 0x4;
constexpr int32_t kFlagRightRxRy = 0x8;
constexpr int32_t kFlagTriggersZ = 0x10;
// A pressure must be above this to count as down: 48 is still up, 49 is down.
constexpr uint8_t kPressureThreshold = 48;

// The position in buttons is the joystick's own button number and the value is the logical button.
// Only the first count entries are read, so the zeros that fill a shorter list do not act as
// cross. kNone marks a button that does nothing.
struct Model {
    uint8_t buttons[17];
    int32_t count;
    int32_t flags;
};
// Logical button of each joystick button, per model.
constexpr Model kModels[vqd::kPadJoystickModels] = {
    {{0, 1, 2, 3, 6, 7, 4, 5, 9, 8, 9, 10, 11, 12, 13, 14, 15}, 17, 0},
    {{2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 9, 8}, 12, 1},
    {{0, 1, 4, 2, 3, 5, 6, 7, 8}, 9, 0},
    {{3, 1, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 3},
    {{3, 1, 0, 2, 4, 5, 6, 7, 9, 8, 10, 11, 12, 15, 13, 14}, 16, 0},
    {{0, 2, 1, 3, 6, 4, 7, 5, 9, 8, 10, 11}, 12, 3},
    {{3, 1, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 3},
    {{3, 1, 0, 2, 4, 5, 6, 7, 9, 8, 10, 11, 12, 15, 13, 14}, 16, 0},
    {{0, 1, 2, 3, 6, 7, 4, 5, 9, 8}, 10, 2},
    {{3, 1, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 3},
    {{2, 0, 1, 3, 6, 7, 4, 5, 9, 8, 10, 11}, 12, 3},
    {{2, 0, 1, 3, 6, 7, kNone, kNone, kNone, 8, 10, 11, kNone, 9}, 14, 7},
    {{2, 3, 0, 1, 6, 7, 4, 5, 9, 8, 10, 11}, 12, 3},
    {{0, 1, 2, 3, 6, 7, 9, 8, 10, 11, kNone, kNone, kNone, kNone}, 14, 0x1A},
};

struct ButtonBit {
    uint32_t mask;
    int32_t button;
};
// L2 and R2 (logical 4 and 5) have no entry here because ReadGamepad derives them from the analog
// triggers.
constexpr ButtonBit kGamepadButtons[] = {
    {plat::pad::kPadDpadUp, 12},   {plat::pad::kPadDpadDown, 13},     {plat::pad::kPadDpadLeft, 14},
    {plat::pad::kPadDpadRight, 15}, {plat::pad::kPadStart, 8},        {plat::pad::kPadBack, 9},
    {plat::pad::kPadLeftThumb, 10}, {plat::pad::kPadRightThumb, 11},  {plat::pad::kPadA, 0},
    {plat::pad::kPadB, 1},          {plat::pad::kPadX, 2},            {plat::pad::kPadY, 3},
    {plat::pad::kPadLeftShoulder, 6}, {plat::pad::kPadRightShoulder, 7},
};
constexpr ButtonBit kLibraryButtons[] = {
    {0x100000, 9}, {0x2, 10},  {0x4, 11},  {0x8, 8},    {0x10, 12},   {0x20, 15},   {0x40, 13},   {0x80, 14},
    {0x100, 4},    {0x200, 5}, {0x400, 6}, {0x800, 7},  {0x1000, 3},  {0x2000, 1},  {0x4000, 0},  {0x8000, 2},
};

// Direction bits a hat sets.
constexpr uint32_t kHatUp = 1u << 12, kHatDown = 1u << 13, kHatLeft = 1u << 14, kHatRight = 1u << 15;

float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

// The exact comparison with zero works because pad_dead_zone writes exact zeros for a resting
// stick; without that, stick noise would count as input.
bool HasInput(const vqd::PadState& s) {
    return s.held != 0 || s.left_x != 0 || s.left_y != 0 || s.right_x != 0 || s.right_y != 0;
}

// Sets the bit of the logical button the bindings give for a physical one; keeps the answer as the last
// logical pad button (255 sets nothing).
void SetRemapped(vqd::PadState* state, int32_t physical) {
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    // Without a keyboard object there are no bindings, and the physical number is used as the
    // logical one.
    const int32_t logical = keyboard != nullptr ? keyboard->RemapPadButton(physical, kInputContextCurrent) : physical;
    if (keyboard != nullptr) keyboard->m_lastPadButton = logical;
    if (logical >= 0 && logical < 32) state->held |= 1u << logical;
}

void SetActiveDevice(int32_t kind) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetActiveDevice(kind);
}

int32_t ActiveDevice() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr ? keyboard->m_activeDevice : kInputDeviceKeyboardMouse;
}

// Expects a state that Prepare has cleared: a failed read only marks it unconnected and returns,
// which leaves it without input.
void ReadGamepad(vqd::PadState* state, uint32_t user) {
    plat::pad::GamepadState in;
    if (plat::pad::gamepad_get_state(user, &in) != plat::pad::kPadSuccess) {
        state->connected = 0;
        return;
    }
    state->connected = 1;
    // Pressure is stored under the physical trigger, while the held bit goes through the bindings,
    // so a rebound trigger can set a different button than the one whose pressure is filled.
    state->pressure[4] = in.pad.left_trigger;
    if (in.pad.left_trigger > kPressureThreshold) SetRemapped(state, 4);
    state->pressure[5] = in.pad.right_trigger;
    if (in.pad.right_trigger > kPressureThreshold) SetRemapped(state, 5);
    // The vertical axes are negated because the gamepad counts up as positive and a pad state
    // counts down as positive.
    float lx = in.pad.left_x / 32767.0f, ly = -in.pad.left_y / 32767.0f;
    float rx = in.pad.right_x / 32767.0f, ry = -in.pad.right_y / 32767.0f;
    vqd::pad_dead_zone(&lx, &ly);
    vqd::pad_dead_zone(&rx, &ry);
    state->left_x = lx;
    state->left_y = ly;
    state->right_x = rx;
    state->right_y = ry;
    for (const ButtonBit& b : kGamepadButtons)
        if ((in.pad.buttons & b.mask) != 0) SetRemapped(state, b.button);
    // An idle gamepad returns here, so merely being connected does not make it the active device.
    if (!HasInput(*state)) return;
    int32_t kind = kInputDeviceGamepad;
    // The store can report a more specific controller type behind a gamepad index. Without a store
    // controller, with a zero handle or with a type not listed here, the kind stays gamepad.
    if (plat::store::Controller* controller = plat::store::controller()) {
        const uint64_t handle = controller->controller_for_gamepad_index(static_cast<int>(user));
        const int type = handle != 0 ? controller->input_type_for_handle(handle) : 0;
        if (type == 4) kind = kInputDeviceJoystick;
        else if (type == 5) kind = kInputDeviceLibrary;
        else if (type == 10) kind = kInputDeviceStoreTyped;
    }
    SetActiveDevice(kind);
}

void ReadLibrary(vqd::PadState* state, int32_t entry) {
    vqd::pad_device_table& table = vqd::pad_devices();
    std::memset(state->info, 0, sizeof(state->info));
    const int32_t handle = entry >= 0 && entry < vqd::kPadLibraryHandles ? table.library_handles[entry] : -1;
    uint8_t buffer[plat::pad::kLibraryStateSize] = {};
    // The stick bytes rest at 128, so a slot without an open handle reads as centred: (128 - 128)
    // / 127 = 0. Left at zero they would read as fully up and left.
    buffer[4] = buffer[5] = buffer[6] = buffer[7] = 0x80;
    if (handle >= 0 && table.library != nullptr) {
        table.library->read(handle, buffer);
        table.library->read_information(handle, state->info);
        std::memcpy(state->acceleration, buffer + 28, 12);
        state->acceleration[3] = 0;
        std::memcpy(state->angular_velocity, buffer + 40, 12);
        state->angular_velocity[3] = 0;
        std::memcpy(state->orientation, buffer + 12, 16);
        std::memcpy(state->touch, buffer + 52, 24);
        state->connected = buffer[76];
    }
    uint32_t buttons;
    std::memcpy(&buttons, buffer, 4);
    state->held = 0;
    for (const ButtonBit& b : kLibraryButtons)
        if ((buttons & b.mask) != 0) SetRemapped(state, b.button);
    // A byte of 0 gives -128 / 127, slightly beyond -1; pad_dead_zone brings it back into range.
    float lx = (buffer[4] - 128) / 127.0f, ly = (buffer[5] - 128) / 127.0f;
    float rx = (buffer[6] - 128) / 127.0f, ry = (buffer[7] - 128) / 127.0f;
    vqd::pad_dead_zone(&lx, &ly);
    vqd::pad_dead_zone(&rx, &ry);
    state->left_x = lx;
    state->left_y = ly;
    state->right_x = rx;
    state->right_y = ry;
    if (HasInput(*state)) SetActiveDevice(kInputDeviceLibrary);
}

// Reads a state: the device of its slot (a joystick only when its read succeeded), then the keyboard pad
// for the keyboard pad's state.
void ReadState(vqd::PadState* state, plat::pad::JoyState* buffer, bool joystickRead) {
    // A null buffer means reading is suspended: no device is read, the keyboard pad included, and
    // the state stays as Prepare left it.
    if (buffer == nullptr || state->device_index < 0 || state->device_index >= vqd::kPadDeviceSlots) return;
    vqd::pad_device_table& table = vqd::pad_devices();
    const int32_t id = table.slots[state->device_index].id;
    if (id >= vqd::kPadIdGamepad && id < 2000) {
        ReadGamepad(state, static_cast<uint32_t>(id - vqd::kPadIdGamepad));
    } else if (id >= vqd::kPadIdLibrary) {
        ReadLibrary(state, id - vqd::kPadIdLibrary);
    } else {
        // The mouse device is created here on demand, from the same interface the joysticks use,
        // as soon as a state with a joystick or empty slot is read while the mouse has none.
        if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && mouse->m_device == nullptr)
            mouse->CreateDirectInputMouse(table.joystick);
        state->connected = joystickRead ? 1 : 0;
        // The buffer is mapped only after a successful read. A zeroed buffer is not neutral, since
        // a hat value of 0 means up.
        if (joystickRead) {
            // Any nonzero byte becomes full pressure, so a pressed button passes the threshold
            // whatever value the driver reports.
            for (uint8_t& b : buffer->buttons)
                if (b != 0) b = 255;
            vqd::pad_map_dinput(state, id, *buffer);
        }
    }
    // The keyboard is added on top of whatever the slot's own device gave. The emulation must run
    // before the mapping, because pad_map_dinput asks keyboard_pad_activity about the last run.
    if (vqd::keyboard_pad_enabled() && state->device_index == vqd::keyboard_pad_index()) {
        plat::pad::JoyState keys;
        vqd::keyboard_pad_emulate(&keys);
        vqd::pad_map_dinput(state, 0, keys);
    }
}

// Must run once per frame before reading: previous keeps the finished button word of the last
// frame, from which FinishCore derives the edges. Hold counts, the device index and the connected
// flag are left as they are.
void Prepare(vqd::PadState* s) {
    s->previous = s->held;
    s->held = s->pressed = s->released = 0;
    std::memcpy(s->previous_pressure, s->pressure, sizeof(s->pressure));
    std::memset(s->pressure, 0, sizeof(s->pressure));
    s->left_x = s->left_y = s->right_x = s->right_y = 0;
}

// The left stick's response curve, applied each time a state is finished.
void Curve(vqd::PadState* s) {
    if (ActiveDevice() == kInputDeviceKeyboardMouse) return;
    // Full deflection is reached at 0.7 and the sign is kept: 0.35 becomes 0.5, and 0.7 or more
    // becomes 1. The right stick stays linear.
    auto curve = [](float v) { return Clamp1(std::copysign(std::fabs(v) / 0.7f, v)); };
    s->left_x = curve(s->left_x);
    s->left_y = curve(s->left_y);
}

// Derives the stick and combined direction bits from the sticks and buttons, then the edges from
// previous. The order matters: the added bits get pressed, released and hold counts like real
// buttons.
void FinishCore(vqd::PadState* s, int32_t step) {
    uint32_t held = s->held;
    if (s->left_x > 0.25f) held |= 1u << 19;
    if (s->left_x < -0.25f) held |= 1u << 18;
    if (s->left_y > 0.25f) held |= 1u << 17;
    if (s->left_y < -0.25f) held |= 1u << 16;
    if (s->right_x > 0.25f) held |= 1u << 23;
    if (s->right_x < -0.25f) held |= 1u << 22;
    if (s->right_y > 0.25f) held |= 1u << 21;
    if (s->right_y < -0.25f) held |= 1u << 20;
    // Opposite directions cancel. Direction pad left (0x4) with stick right (0x8) gives 0xC, which
    // folds to 0; up with right (0x9) stays a diagonal.
    auto fold = [](uint32_t d) {
        if ((d & 0x3) == 0x3) d &= ~0x3u;
        if ((d & 0xC) == 0xC) d &= ~0xCu;
        return d;
    };
    const uint32_t dpad = (held >> 12) & 0xF, left = (held >> 16) & 0xF, right = (held >> 20) & 0xF;
    held |= fold(dpad | left | right) << 24;
    held |= fold(dpad | left) << 28;
    s->held = held;
    s->pressed = held & ~s->previous;
    s->released = s->previous & ~held;
    // A held trigger ends with pressure 128, replacing any analog value a reader stored.
    if ((held & vqd::ePadR2) != 0) s->pressure[5] = 128;
    if ((held & vqd::ePadL2) != 0) s->pressure[4] = 128;
    for (int32_t bit = 0; bit < 32; ++bit) {
        int32_t& c = s->hold_count[bit];
        // A held button counts up by step and is at least 1 from its first frame. On release a
        // positive count drops to 0, while a negative one climbs towards 0: with step 1, -5
        // becomes -4, but if the button is down it becomes 1 at once.
        if ((held & (1u << bit)) != 0) c = std::max(c + step, 1);
        else c = c + step < 0 ? c + step : 0;
    }
}

int32_t SlotId(int32_t slot) {
    return slot >= 0 && slot < vqd::kPadDeviceSlots ? vqd::pad_devices().slots[slot].id : -1;
}

// Acquires and reads the joystick of a state's slot into the buffer; true when the read succeeded.
bool ReadJoystick(int32_t slotIndex, plat::pad::JoyState* buffer) {
    vqd::pad_device_table& table = vqd::pad_devices();
    if (slotIndex < 0 || slotIndex >= table.next_free_slot) return false;
    vqd::pad_device_slot& slot = table.slots[slotIndex];
    const bool joystickId = slot.id < vqd::kPadIdGamepad || (slot.id >= 2000 && slot.id < vqd::kPadIdLibrary);
    if (!joystickId || slot.device == nullptr) return false;
    // Acquiring on each read lets a device that lost its acquisition recover by itself. The poll
    // after get_state does not affect the result returned for this frame.
    if (plat::pad::failed(slot.device->acquire())) return false;
    const bool ok = !plat::pad::failed(slot.device->get_state(buffer, sizeof(*buffer)));
    slot.device->poll();
    return ok;
}

// Reads a state again for a lost-pad check (the device change path).
void ReadForCheck(vqd::PadState* state) {
    plat::pad::JoyState buffer;
    std::memset(static_cast<void*>(&buffer), 0, sizeof(buffer));
    const bool ok = ReadJoystick(state->device_index, &buffer);
    Prepare(state);
    ReadState(state, vqd::pad_devices().read_suspended != 0 ? nullptr : &buffer, ok);
}

void RefreshGamepadIds() {
    vqd::pad_device_table& table = vqd::pad_devices();
    int32_t store = 0;
    if (plat::store::Controller* controller = plat::store::controller())
        for (int i = 0; i < 4; ++i)
            if (controller->controller_for_gamepad_index(i) != 0) ++store;
    int32_t holding = 0;
    for (int32_t u = 0; u < 4; ++u)
        if (table.slots[u].id == vqd::kPadIdGamepad + u) ++holding;
    const int32_t total = store + table.gamepads_seen;
    // Querying capabilities is skipped when no gamepad is known or when as many slots already hold
    // their own user's id as are expected. With one gamepad seen and no slot holding it, 1 differs
    // from 0 and the users are queried.
    if (total == 0 || total == holding) return;
    for (uint32_t u = 0; u < plat::pad::kPadUsers; ++u) {
        plat::pad::GamepadCapabilities caps;
        // Ids are only written for users that answer; a slot whose user does not answer keeps its
        // id.
        if (plat::pad::gamepad_get_capabilities(u, plat::pad::kPadFlagGamepad, &caps) == plat::pad::kPadSuccess)
            table.slots[u].id = vqd::kPadIdGamepad + static_cast<int32_t>(u);
    }
}

void DeviceChangeUpdate(InputDeviceStatus* status, InputKeyboard* keyboard) {
    vqd::library_context* c = vqd::g_library_context;
    // The normal update stamps this time on every run, so the wait is counted from the last normal
    // update. Until it is over the pad states keep their last contents and the change stays
    // pending.
    if (vqd::input_time_usec() - static_cast<int64_t>(c->input_last_change_time) < vqd::kPadChangeSettleUsec) return;
    const bool arrival = std::atomic_ref<uint32_t>(c->input_arrival).load(std::memory_order_relaxed) != 0;
    const int32_t a = status->m_activePadState;
    if (vqd::PadState* active = vqd::pad_state_at(a)) {
        // The keyboard pad has no device to read again, so its loss is judged by numbers: with one
        // mouse and two keyboards recorded, a count of 2 instead of 3 marks the keyboard lost.
        if (active->device_index == vqd::keyboard_pad_index()) {
            vqd::pad_device_table& table = vqd::pad_devices();
            int32_t mice = 0, keyboards = 0;
            vqd::raw_count_devices(&mice, &keyboards);
            if (mice + keyboards < table.raw_mice + table.raw_keyboards) {
                status->m_keyboardLost = 1;
                status->m_activePadState = -1;
            }
        } else {
            ReadForCheck(active);
            // When the change is an arrival, the active pad is not reported lost.
            if (!arrival) {
                status->m_activePadLost = active->connected == 0 ? 1 : 0;
                if (status->m_activePadLost != 0) status->m_lostPadState = a;
            }
        }
        status->m_activePadState = -1;
    }
    if (status->m_twoPlayerMode != 0 && keyboard != nullptr)
        for (int32_t p = 0; p < 2; ++p) {
            vqd::PadState* s = vqd::pad_state_at(keyboard->m_playerPadState[p]);
            if (s == nullptr || s->device_index == vqd::keyboard_pad_index()) continue;
            ReadForCheck(s);
            status->m_playerLost[p] = s->connected == 0 ? 1 : 0;
        }
    // Enumeration comes after the checks, because they need the old slots and the old device
    // counts to notice what is gone. Clearing the pending flag then lets the next call run the
    // normal update.
    vqd::pad_reenumerate();
    std::atomic_ref<uint32_t>(c->input_change_pending).store(0, std::memory_order_relaxed);
}

}  // namespace pad_update
}  // namespace

namespace vqd {

// Works on the stick's length, not on each axis, so the direction is kept. The length is capped at
// 1: (1, 1) becomes about (0.71, 0.71). The early return also keeps a zero length from being
// divided by.
void pad_dead_zone(float* x, float* y) {
    const float r = std::sqrt(*x * *x + *y * *y);
    if (r < kPadDeadZone) {
        *x = 0;
        *y = 0;
        return;
    }
    // 1.3157895 is 1 / 0.76, which stretches the range left by a dead zone of 0.24 to reach 1: a
    // length of 0.62 gives 0.38 * 1.3157895 = 0.5. Factor and dead zone must change together.
    const float s = (std::min(r, 1.0f) - kPadDeadZone) * 1.3157895f;
    *x = pad_update::Clamp1(*x / r * s);
    *y = pad_update::Clamp1(*y / r * s);
}

void pad_read_state(PadState* state, plat::pad::JoyState* buffer) { pad_update::ReadState(state, buffer, buffer != nullptr); }

// Each call advances the hold counts by step and applies the curve again, so a second call on the
// same state is not harmless.
void pad_finish_state(PadState* state, int32_t step) {
    pad_update::Curve(state);
    pad_update::FinishCore(state, step);
}

// Adds a joystick-shaped input to the state: pressures take the larger value and sticks are summed
// and clamped, so the keyboard can be mapped over a device already read.
void pad_map_dinput(PadState* state, int32_t model, const plat::pad::JoyState& b) {
    using namespace pad_update;
    // Ids without a button map of their own read like an unrecognised joystick.
    const Model& m = kModels[model >= 0 && model < kPadJoystickModels ? model : 0];
    const bool emulated = keyboard_pad_activity();
    for (int32_t i = 0; i < m.count; ++i) {
        const uint8_t logical = m.buttons[i];
        if (logical == kNone) continue;
        // Two buttons may share a logical one, as buttons 8 and 10 of model 0 do; taking the
        // larger pressure keeps the released one from cancelling the pressed one.
        state->pressure[logical] = std::max(state->pressure[logical], b.buttons[i]);
        if (state->pressure[logical] <= kPressureThreshold) continue;
        // Keyboard input sets the bit directly, because the player's bindings were already applied
        // when the keys were read; remapping again would apply them twice.
        if (emulated) state->held |= 1u << logical;
        else SetRemapped(state, logical);
    }
    // Axes run from -10000 to 10000, so 5000 is half deflection before the dead zone.
    float lx = b.x / 10000.0f, ly = b.y / 10000.0f;
    pad_dead_zone(&lx, &ly);
    state->left_x = Clamp1(state->left_x + lx);
    state->left_y = Clamp1(state->left_y + ly);
    float rx, ry;
    if (emulated) {
        rx = static_cast<float>(b.rz);
        ry = static_cast<float>(b.z);
    } else if ((m.flags & kFlagRightZRz) != 0) {
        rx = static_cast<float>(b.z);
        ry = static_cast<float>(b.rz);
    } else if ((m.flags & kFlagRightRxRy) != 0) {
        rx = static_cast<float>(b.rx);
        ry = static_cast<float>(b.ry);
    } else {
        rx = static_cast<float>(b.rz);
        ry = static_cast<float>(b.z);
    }
    rx /= 10000.0f;
    ry /= 10000.0f;
    pad_dead_zone(&rx, &ry);
    state->right_x = Clamp1(state->right_x + rx);
    state->right_y = Clamp1(state->right_y + ry);
    auto pressure = [](int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); };
    if ((m.flags & kFlagTriggersRxRy) != 0) {
        // The whole axis is one trigger: -10000 gives 0, 0 gives 127 and 10000 gives 255. A
        // trigger therefore has to rest at -10000, as the middle already counts as down. The
        // widening to 64 bits keeps the product from overflowing.
        state->pressure[4] = pressure((static_cast<int64_t>(b.rx) + 10000) * 255 / 20000);
        state->pressure[5] = pressure((static_cast<int64_t>(b.ry) + 10000) * 255 / 20000);
        if (state->pressure[4] > kPressureThreshold) state->held |= ePadL2;
        if (state->pressure[5] > kPressureThreshold) state->held |= ePadR2;
    }
    if ((m.flags & kFlagTriggersZ) != 0) {
        // Both triggers share one axis, negative for R2 and positive for L2, so one call sets only
        // one of them. -5000 gives R2 a pressure of 128; -10000 gives 256, which is clamped to
        // 255.
        if (b.z < 1) {
            state->pressure[5] = pressure(-static_cast<int64_t>(b.z) * 256 / 10000);
            if (state->pressure[5] > kPressureThreshold) state->held |= ePadR2;
        } else {
            state->pressure[4] = pressure(static_cast<int64_t>(b.z) * 256 / 10000);
            if (state->pressure[4] > kPressureThreshold) state->held |= ePadL2;
        }
    }
    if ((m.flags & kFlagHat) != 0) {
        uint32_t bits = 0;
        // Hat angles are hundredths of a degree clockwise from up. Only the eight exact positions
        // count; any other value, such as the centred one, sets no direction.
        switch (b.pov[0]) {
            case 0: bits = kHatUp; break;
            case 4500: bits = kHatUp | kHatRight; break;
            case 9000: bits = kHatRight; break;
            case 13500: bits = kHatDown | kHatRight; break;
            case 18000: bits = kHatDown; break;
            case 22500: bits = kHatDown | kHatLeft; break;
            case 27000: bits = kHatLeft; break;
            case 31500: bits = kHatUp | kHatLeft; break;
            default: break;
        }
        state->held |= bits;
        for (int32_t bit = 12; bit < 16; ++bit)
            if ((bits & (1u << bit)) != 0) state->pressure[bit] = 255;
    }
    if (!emulated && HasInput(*state)) SetActiveDevice(kInputDeviceJoystick);
}

void pad_update(int32_t step) {
    using namespace pad_update;
    InputDeviceStatus* status = g_pInputDeviceStatus;
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    PadState* states = pad_states();
    const int32_t count = static_cast<int32_t>(pad_state_count());
    if (status == nullptr || states == nullptr || count < kPadStateCount) return;
    library_context* c = g_library_context;
    if (std::atomic_ref<uint32_t>(c->input_change_pending).load(std::memory_order_acquire) != 0) {
        DeviceChangeUpdate(status, keyboard);
        return;
    }

    // B. Normal update.
    c->input_last_change_time = static_cast<uint64_t>(input_time_usec());
    status->m_reenumerateAllowed = 1;
    RefreshGamepadIds();
    const bool twoPlayer = status->m_twoPlayerMode != 0;
    const bool capture = keyboard != nullptr && keyboard->m_captureMode != 0;
    const bool assigning = keyboard != nullptr && keyboard->m_padAssignRunning != 0;
    if (twoPlayer && keyboard != nullptr)
        for (int32_t p = 0; p < 2; ++p) {
            const int32_t index = keyboard->m_playerPadState[p];
            // For these states, slot index - 1 is compared with the device id stored when the pad
            // was assigned. A different id marks the player's pad lost; an empty slot (-1) leaves
            // the flag as it was.
            if (index < 5 || index > 7) continue;
            const int32_t id = SlotId(index - 1);
            if (id != -1) status->m_playerLost[p] = id != keyboard->m_playerDeviceId[p] ? 1 : 0;
        }
    const bool suspended = pad_devices().read_suspended != 0;
    bool injectedUsed = false;
    int32_t activeCount = 0;
    InputMouse* mouse = g_pInputMouse.load();
    // With two players the loop starts at 1, because state 0 receives the first player's copy.
    // State 1 then reads slot 0, state 2 slot 1 and so on, while the keyboard pad keeps slot 9.
    for (int32_t i = twoPlayer ? 1 : 0; i < kPadStateCount; ++i) {
        PadState* s = &states[i];
        // Two players: state 8 is left alone (its slot 7 serves no one, and it holds the second player's
        // copy with that player's device index).
        if (twoPlayer && i == 8) continue;
        // Every state takes its device slot and has its joystick polled, whether or not a player reads it.
        s->device_index = twoPlayer && i != kKeyboardPadState ? i - 1 : i;
        plat::pad::JoyState buffer;
        std::memset(static_cast<void*>(&buffer), 0, sizeof(buffer));
        const bool joystickRead = ReadJoystick(s->device_index, &buffer);
        // Two players: only the players' states are prepared and read.
        int32_t target = 0;
        // Capture looks at all pads, so the restriction to the players' states is lifted while it
        // runs.
        if (twoPlayer && !capture) {
            if (keyboard != nullptr && keyboard->m_playerPadState[0] == i) target = 0;
            else if (keyboard != nullptr && keyboard->m_playerPadState[1] == i) target = 8;
            else target = -1;
            if (target < 0) continue;
        }
        Prepare(s);
        // Losing focus ends the whole update. As this comes after Prepare, the current state is
        // left without input; later states are not touched.
        if (status->CheckFocus() == 0) return;
        ReadState(s, suspended ? nullptr : &buffer, joystickRead);

        if (capture || assigning) {
            if (mouse != nullptr) mouse->ClearInput(false);
            // Only a button ends the search; a moved stick alone does not select a pad.
            if (s->held == 0) continue;
            // The press is wiped, previous included, so it shows up neither as a press now nor as
            // a release in the next frame. The button itself was already kept in m_lastPadButton
            // by the remapping.
            s->held = s->pressed = s->released = s->previous = 0;
            s->left_x = s->left_y = s->right_x = s->right_y = 0;
            pad_finish_state(s, step);
            status->m_activePadState = i;
            if (assigning && keyboard != nullptr && keyboard->m_assigningPlayer >= 0) {
                // The player's pad is named by its two-player state, which one-player state i feeds.
                const int32_t p = twoPlayer || i == kKeyboardPadState ? i : i + 1;
                // A pad that already belongs to a player is refused, and the assignment keeps
                // running until another one is pressed.
                if (p != keyboard->m_playerPadState[0] && p != keyboard->m_playerPadState[1]) {
                    const int32_t player = keyboard->m_assigningPlayer;
                    keyboard->m_playerPadState[player] = p;
                    keyboard->m_playerDeviceKind[player] = keyboard->GetActiveDevice();
                    keyboard->m_playerDeviceId[player] = SlotId(p == kKeyboardPadState ? p : p - 1);
                    keyboard->EndPadAssign();
                }
            }
            break;
        }

        if (!twoPlayer) {
            // Injected buttons last one frame and -1 means none. State 0 is the first one reached,
            // so it takes them and they are used up.
            if (status->m_injectedButtons != -1) {
                s->held |= static_cast<uint32_t>(status->m_injectedButtons);
                status->m_injectedButtons = -1;
            }
            if (i == 0) {
                // State 0 is finished once the others are merged into it, so a stick from another slot is
                // curved twice (in its own state and again in state 0) and one from slot 0 once.
                if (HasInput(*s)) {
                    status->m_activePadState = 0;
                    ++activeCount;
                    status->m_activePadLost = 0;
                }
                continue;
            }
            pad_finish_state(s, step);
            PadState& first = states[0];
            first.held |= s->held;
            first.left_x += s->left_x;
            first.left_y += s->left_y;
            first.right_x += s->right_x;
            first.right_y += s->right_y;
            if (HasInput(*s)) {
                // A later state overwrites an earlier one, so with several pads in use the highest
                // index becomes the active one.
                status->m_activePadState = i;
                ++activeCount;
                status->m_activePadLost = 0;
            }
            // The keyboard pad is the last state, so the merge is complete here. Edges of state 0
            // come from the merged word: a button already held on one pad gives no new press when
            // a second pad presses it.
            if (i == kKeyboardPadState) {
                pad_finish_state(&first, step);
                status->m_morePadsActive = activeCount > 1 ? 1 : 0;
            }
            continue;
        }

        // Two players: the player's state is copied into the player's slot state (0 or 8).
        if (HasInput(*s)) {
            status->m_activePadState = i;
            status->m_playerLost[target == 0 ? 0 : 1] = 0;
        }
        if (target == 0 && status->m_injectedButtons != -1) {
            s->held |= static_cast<uint32_t>(status->m_injectedButtons);
            injectedUsed = true;
        }
        pad_finish_state(s, step);
        PadState& t = states[target];
        // Copying previous along with held lets the second finish derive the same edges. That
        // finish is also what advances the target's own hold counts, and it curves the left stick
        // a second time: 0.35 becomes 0.5, then about 0.71.
        t.held = s->held;
        t.pressed = s->pressed;
        t.released = s->released;
        t.previous = s->previous;
        t.left_x = s->left_x;
        t.left_y = s->left_y;
        t.right_x = s->right_x;
        t.right_y = s->right_y;
        std::memcpy(t.acceleration, s->acceleration, sizeof(t.acceleration));
        std::memcpy(t.angular_velocity, s->angular_velocity, sizeof(t.angular_velocity));
        std::memcpy(t.touch, s->touch, sizeof(t.touch));
        t.device_index = s->device_index;
        pad_finish_state(&t, step);
    }
    // Cleared only if the first player's state took the buttons, so they wait for a later frame
    // when that player has no state to read.
    if (twoPlayer && injectedUsed) status->m_injectedButtons = -1;
}

}  // namespace vqd
