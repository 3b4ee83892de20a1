// InputKeyboard: the keyboard and the input state that keyboard, mouse and pad code share: the active device
// kind (which decides the button prompts), the input context, the players' pads, the key-capture mode, the
// keyboard layout and its key substitutions, the keys never read or assigned, the default key of every
// logical button, and the keyboard's copies of the binding tables with the lookups over them.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/input/input_binding_config.h"

// Device kinds: 0 none, 1 keyboard and mouse, 2 a forced glyph kind, 3 gamepad (the default), 4 joystick,
// 5 pad-library pad, 6 a further store-typed pad.
constexpr int32_t kInputDeviceNone = 0;
constexpr int32_t kInputDeviceKeyboardMouse = 1;
constexpr int32_t kInputDeviceForcedGlyph = 2;
constexpr int32_t kInputDeviceGamepad = 3;
constexpr int32_t kInputDeviceJoystick = 4;
constexpr int32_t kInputDeviceLibrary = 5;
constexpr int32_t kInputDeviceStoreTyped = 6;

constexpr int32_t kInputNoOverride = 2;
constexpr int32_t kInputReservedKeyCount = 10;
constexpr int32_t kInputBlockedKeyCount = 19;
constexpr int32_t kInputDefaultKeyCount = 24;

// Pseudo keys above the virtual-key range: the wheel and the mouse's movement.
constexpr int32_t kKeyWheelUp = 257;
constexpr int32_t kKeyWheelDown = 258;
constexpr int32_t kKeyMouseUp = 259;
constexpr int32_t kKeyMouseDown = 260;
constexpr int32_t kKeyMouseLeft = 261;
constexpr int32_t kKeyMouseRight = 262;

// What a button prompt shows: the device kind and, for it, the pad code or the key code.
struct InputGlyphCode {
    int32_t device = kInputDeviceGamepad;
    int32_t pad = kInputPadButtonNone;
    int32_t key = kInputKeyNone;
};

struct InputKeyPair {
    int32_t from;
    int32_t to;
};

class InputKeyboard {
public:
    explicit InputKeyboard(int32_t argument);
    ~InputKeyboard();
    InputKeyboard(const InputKeyboard&) = delete;
    InputKeyboard& operator=(const InputKeyboard&) = delete;

    // ---- device kind and contexts
    void SetActiveDevice(int32_t kind);
    int32_t GetActiveDevice() const;
    void SetContext(int32_t context);
    void BeginPadAssign(int32_t player);
    void EndPadAssign();
    void BeginCapture(int32_t argument);
    void EndCapture();
    void SetSwappedDefaults(int32_t flag) { m_swappedDefaults = flag; }
    // Called on the window's thread for a layout change: stores the layout kind only.
    void SetLayout(uintptr_t layout);
    int32_t GetLayoutKind() const { return m_layoutKind.load(std::memory_order_relaxed); }
    // The names other screens use for the same operations.
    void ResetKeySlot(int32_t player) { BeginPadAssign(player); }
    void SetRepeatParam(int32_t flag) { SetSwappedDefaults(flag); }

    // ---- keys
    bool IsKeyDown(int32_t key) const;
    static bool IsKeyBlocked(int32_t key);
    bool IsReservedKey(int32_t key) const;
    int32_t SubstituteKey(int32_t key) const;
    int32_t UnsubstituteKey(int32_t key) const;
    // The default key map's key of a logical button (300 when none) and its button of a key (-1).
    int32_t DefaultKeyOf(int32_t button) const;
    int32_t DefaultButtonOf(int32_t key) const;

    // ---- binding lookups (context 4: the current context)
    int32_t PadToAction(int32_t pad, int32_t context) const;
    int32_t ActionToPad(int32_t action, int32_t context) const;
    int32_t ActionToKey(int32_t action, int32_t context) const;
    bool ContextHasKey(int32_t key, int32_t context) const;
    int32_t DefaultPadToAction(int32_t pad, int32_t context) const;
    int32_t RemapPadButton(int32_t pad, int32_t context) const;
    void GetGlyphCode(InputGlyphCode* result, int32_t button, int32_t context) const;
    // The names the button-prompt lookups know these queries by.
    int32_t GetKeyForAction(int32_t action, int32_t context) const { return ActionToKey(action, context); }
    int32_t GetPadButtonForAction(int32_t action, int32_t context) const { return ActionToPad(action, context); }
    void ResolvePadButton(InputGlyphCode* result, int32_t button, int32_t context) const {
        GetGlyphCode(result, button, context);
    }
    int32_t TranslateKeyForLayout(int32_t key) const { return SubstituteKey(key); }
    int32_t EmulationKeyFor(int32_t key, int32_t context) const;

    // ---- bindings maintenance
    void RefreshActiveTable();
    void ResetContextBindings(int32_t context);
    void ResetAllBindings();
    const BindingTable& ActiveCopy() const { return *m_activeCopy; }

    // ---- state shared with the mouse, pad and shell code
    int32_t m_contextOverride = kInputNoOverride;
    std::atomic<int32_t> m_layoutKind{0};
    int32_t m_assigningPlayer = -1;
    int32_t m_playerPadState[2] = {-1, -1};
    int32_t m_playerDeviceId[2] = {-1, -1};
    uint8_t m_captureMode = 0;
    uint8_t m_startSelectExchange = 0;
    uint8_t m_padAssignRunning = 0;
    uint8_t m_contextSwitchAllowed = 1;
    uint8_t m_automaticGlyph = 1;
    uint8_t m_padSetupRunning = 0;
    uint8_t m_twoPlayerGame = 0;
    uint8_t m_survivalTagLock = 0;  // the controls page skips the survival-tag game mode while set
    int32_t m_capturedKey = kInputKeyNone;
    int32_t m_lastPadButton = kInputPadButtonNone;
    int32_t m_activeDevice = kInputDeviceKeyboardMouse;
    int32_t m_lastPadKind = kInputDeviceGamepad;
    int32_t m_forcedGlyph = kInputDeviceGamepad;
    int32_t m_playerDeviceKind[2] = {0, 0};
    int32_t m_context = 0;
    int32_t m_previousContext = 0;
    int32_t m_captureArgument = 0;
    int32_t m_swappedDefaults = 0;
    // The last character typed. The window's thread stores it; the text entry takes it with one exchange, so
    // a character typed while the entry is busy with the previous one waits for the next frame.
    std::atomic<uint16_t> m_lastCharacter{0};
    int32_t m_argument = 0;

private:
    const ContextBindings* ListFor(int32_t context, bool honourOverride) const;
    const ContextBindings* StandardListFor(int32_t context) const;

    int32_t m_reservedKeys[kInputReservedKeyCount];
    int32_t m_blockedKeys[kInputBlockedKeyCount];
    InputKeyPair m_defaultKeys[kInputDefaultKeyCount];
    BindingTable* m_defaultCopy = nullptr;
    BindingTable* m_swappedCopy = nullptr;
    BindingTable* m_activeCopy = nullptr;
};

// The one keyboard object; the window procedure reads it on the window's thread.
extern std::atomic<InputKeyboard*> g_pInputKeyboard;

// Whether the keyboard and mouse are the active input device (false without the keyboard object).
inline bool IsKeyboardMouseActive() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse;
}
