/*
 * Builds a pad state from the keyboard and mouse, so that the game can read them as a joystick. A
 * key table, preset with defaults and overridden from an ini file, names the key behind each
 * button and stick direction. keyboard_pad_emulate clears the state, picks one of three modes (any
 * key, key capture or normal play) and fills it in. Mouse keys and the right click use values that
 * InputMouse::Update stored, so that update should run first. The outcome of each pass is kept as
 * an activity flag.
 */
#include "engine/input/keyboard_pad.h"

#include <atomic>
#include <cstring>

#include "engine/base/ini_document.h"
#include "engine/base/library_context.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "platform/pad/pad.h"
#include "platform/window/input.h"

namespace {
namespace keyboard_pad {

constexpr const char* kSection = "KEYBOARD_ASSIGN";
constexpr const char* kCompoundKey = "COMPOUND_KB_JS";
constexpr int32_t kF5 = 0x74;
constexpr int32_t kEnter = 0x0D;
constexpr int32_t kRightMouseKey = 2;
// The scan covers the keyboard codes up to 255 and the mouse pseudo keys 257-262; the other codes
// in the range read as up.
constexpr int32_t kScanLast = 299;
constexpr int32_t kAxisFull = 10000;

// The position is the button's index in the pad state. BUTTON_SELECT stands at 8 and 10, so one
// ini entry sets both.
constexpr const char* kButtonNames[vqd::kKeyDefinitionButtons] = {
    "BUTTON_BATSU", "BUTTON_MARU", "BUTTON_SHIKAKU", "BUTTON_SANKAKU", "BUTTON_L1",  "BUTTON_R1",
    "BUTTON_L2",    "BUTTON_R2",   "BUTTON_SELECT",  "BUTTON_START",   "BUTTON_SELECT", "BUTTON_L3",
    "BUTTON_R3",    "BUTTON_UP",   "BUTTON_DOWN",    "BUTTON_LEFT",    "BUTTON_RIGHT",
};
// The order up, down, left, right is shared with the key table and the stick code in
// keyboard_pad_emulate.
constexpr const char* kLeftNames[4] = {"STICK_L_UP", "STICK_L_DOWN", "STICK_L_LEFT", "STICK_L_RIGHT"};
constexpr const char* kRightNames[4] = {"STICK_R_UP", "STICK_R_DOWN", "STICK_R_LEFT", "STICK_R_RIGHT"};

constexpr vqd::key_definitions kDefaults = {
    {0x4D, 0x4B, 0x4A, 0x49, 0x2E, 0x23, 0x2D, 0x24, 0x08, 0x0D, 0x08, 0x21, 0x22, 0x26, 0x28, 0x25, 0x27},
    {0x57, 0x53, 0x41, 0x44},
    {0x68, 0x62, 0x64, 0x66},
};

vqd::key_definitions s_keys = kDefaults;
std::atomic<uint8_t> s_activity{0};

bool AsyncDown(int32_t key) {
    // Codes outside 1-255, such as an unassigned key, read as up and are never passed to the
    // system.
    if (key <= 0 || key > 255) return false;
    // The top bit tells whether the key is down now; the other bits are ignored.
    return (plat::window::get_async_key_state(static_cast<uint32_t>(key)) & 0x8000) != 0;
}

// The mouse's frame input behind a pseudo key (257-262), or -1 for any other key.
int32_t MouseKeyDown(int32_t key) {
    if (key < kKeyWheelUp || key > kKeyMouseRight) return -1;
    const InputMouse* mouse = g_pInputMouse.load();
    // Returns 0 rather than -1, so that KeyDown does not look up a pseudo key as a keyboard code.
    if (mouse == nullptr) return 0;
    if (key == kKeyWheelUp) return mouse->WheelUp() != 0.0f;
    if (key == kKeyWheelDown) return mouse->WheelDown() != 0.0f;
    // The offset from kKeyMouseUp is Movement's direction number, where 0 is up.
    return mouse->Movement(key - kKeyMouseUp) != 0.0f;
}

bool KeyDown(int32_t key) {
    const int32_t mouse = MouseKeyDown(key);
    if (mouse >= 0) return mouse != 0;
    return AsyncDown(key);
}

}  // namespace keyboard_pad
}  // namespace

namespace vqd {

key_definitions& keydefs() { return keyboard_pad::s_keys; }

void keydef_reset() { keyboard_pad::s_keys = keyboard_pad::kDefaults; }

void keydef_load(const char* path) {
    using namespace keyboard_pad;
    ini_document* doc = ini_document_create(path, 0, nullptr);
    // A document that cannot be opened leaves both the key table and the keyboard-pad setting as
    // they were.
    if (doc == nullptr) return;
    // The current key is passed as the fallback, so loads add up: a missing entry keeps what an
    // earlier load set. Call keydef_reset first to start from the defaults.
    for (int32_t i = 0; i < kKeyDefinitionButtons; ++i)
        s_keys.buttons[i] = ini_get_int(doc, kSection, kButtonNames[i], s_keys.buttons[i]);
    for (int32_t i = 0; i < 4; ++i) {
        s_keys.left_stick[i] = ini_get_int(doc, kSection, kLeftNames[i], s_keys.left_stick[i]);
        s_keys.right_stick[i] = ini_get_int(doc, kSection, kRightNames[i], s_keys.right_stick[i]);
    }
    input_set_keyboard_pad(ini_get_int(doc, kSection, kCompoundKey, 1));
    ini_document_release(doc);
}

// Takes the key as it is, with no context mapping; the any-key and capture scans need the physical
// key.
bool keyboard_key_down_raw(int32_t key) {
    if (InputKeyboard::IsKeyBlocked(key)) return false;
    return keyboard_pad::KeyDown(key);
}

bool keyboard_pad_key_down(int32_t key) {
    if (InputKeyboard::IsKeyBlocked(key)) return false;
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    // The current input context may replace the configured key or switch it off with
    // kInputKeyNone. The block test above applies to the key before this mapping.
    const int32_t k = keyboard != nullptr ? keyboard->EmulationKeyFor(key, kInputContextCurrent) : key;
    if (k == kInputKeyNone) return false;
    return keyboard_pad::KeyDown(k);
}

bool keyboard_pad_activity() { return keyboard_pad::s_activity.load(std::memory_order_relaxed) != 0; }

void keyboard_pad_forget_activity() { keyboard_pad::s_activity.store(0, std::memory_order_relaxed); }

void keyboard_pad_emulate(plat::pad::JoyState* state) {
    using namespace keyboard_pad;
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    InputMouse* mouse = g_pInputMouse.load();
    InputDeviceStatus* status = g_pInputDeviceStatus;
    if (status != nullptr) status->m_keyboardPadActive = 0;
    if (mouse != nullptr) {
        // Scale and pointer mode return to 1 on each pass, so other values last only if they are
        // set after this call.
        mouse->m_moveScale = 1.0f;
        mouse->m_pointerMode.store(1, std::memory_order_relaxed);
    }
    std::memset(static_cast<void*>(state), 0, sizeof(*state));
    bool activity = false;
    const int32_t context = keyboard != nullptr ? keyboard->m_context : 0;
    const bool capture = keyboard != nullptr && keyboard->m_captureMode != 0;

    if (keyboard != nullptr && !capture) {
        // Outside capture, F5 shows in m_capturedKey for as long as it is held. On release only F5
        // is cleared, so a key stored by a capture stays.
        if (AsyncDown(kF5)) keyboard->m_capturedKey = kF5;
        else if (keyboard->m_capturedKey == kF5) keyboard->m_capturedKey = kInputKeyNone;
    }

    // This mode is tested before capture, so no key is captured while a pad assignment runs. Any
    // unblocked key presses button 0.
    if (context == kInputContextPressAnyButton || (keyboard != nullptr && keyboard->m_padAssignRunning != 0)) {
        for (int32_t key = 1; key <= kScanLast; ++key)
            if (keyboard_key_down_raw(key)) {
                state->buttons[0] = 255;
                activity = true;
                break;
            }
    } else if (capture) {
        for (int32_t key = 1; key <= kScanLast; ++key)
            if (keyboard_key_down_raw(key)) {
                // The lowest code wins when several keys are down: with 65 and 70 held, 65 is
                // stored. The pad state stays neutral, so the captured key does not also act in
                // the game.
                keyboard->m_capturedKey = key;
                activity = true;
                break;
            }
    } else {
        for (int32_t i = 0; i < kKeyDefinitionButtons; ++i)
            if (keyboard_pad_key_down(s_keys.buttons[i])) {
                state->buttons[i] = 255;
                activity = true;
            }
        if (keyboard != nullptr) {
            // Enter also presses button 0 in these contexts, unless the current context has its
            // own use for that key.
            if ((context == 0 || context == kInputContextUI || context == 35) &&
                !keyboard->ContextHasKey(kEnter, kInputContextCurrent) && !InputKeyboard::IsKeyBlocked(kEnter) &&
                AsyncDown(kEnter)) {
                state->buttons[0] = 255;
                activity = true;
            }
            // This tests the release, so button 1 is pressed by the finished right click and not
            // while the mouse button is held.
            if (context == 0 && !keyboard->ContextHasKey(kRightMouseKey, kInputContextCurrent) && mouse != nullptr &&
                mouse->GetButtonReleased(1) != 0) {
                state->buttons[1] = 255;
                activity = true;
            }
        }
        const int32_t* l = s_keys.left_stick;
        const int32_t* r = s_keys.right_stick;
        // When opposite keys are held, the one tested first wins: up over down on both sticks,
        // right over left on the left stick, left over right on the right stick.
        if (keyboard_pad_key_down(l[0])) {
            state->y = -kAxisFull;
            activity = true;
        } else if (keyboard_pad_key_down(l[1])) {
            state->y = kAxisFull;
            activity = true;
        }
        if (keyboard_pad_key_down(l[3])) {
            state->x = kAxisFull;
            activity = true;
        } else if (keyboard_pad_key_down(l[2])) {
            state->x = -kAxisFull;
            activity = true;
        }
        // The right stick reports its horizontal axis in rz and its vertical axis in z.
        if (keyboard_pad_key_down(r[2])) {
            state->rz = -kAxisFull;
            activity = true;
        } else if (keyboard_pad_key_down(r[3])) {
            state->rz = kAxisFull;
            activity = true;
        }
        if (keyboard_pad_key_down(r[0])) {
            state->z = -kAxisFull;
            activity = true;
        } else if (keyboard_pad_key_down(r[1])) {
            state->z = kAxisFull;
            activity = true;
        }
    }

    // Stored on idle passes too, so the flag describes the latest pass only.
    s_activity.store(activity ? 1 : 0, std::memory_order_relaxed);
    if (activity) {
        // Input here selects the keyboard and mouse; an idle pass leaves the active device
        // unchanged.
        if (keyboard != nullptr) keyboard->SetActiveDevice(kInputDeviceKeyboardMouse);
        if (status != nullptr) status->m_keyboardPadActive = 1;
    }
}

}  // namespace vqd
