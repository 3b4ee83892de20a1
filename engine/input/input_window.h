// The input layer as the window, the start-up and the frame tick see it: the keyboard, mouse and pad
// monitor objects, start and end, key definitions, the active flag, layout and device changes, and the
// per-frame mouse and device updates.
// Minimal for now: the objects hold the fields their callers read and write, and each call leaves a count
// or its arguments in a record that tests read; nothing reads a real device.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t kInputFolderNameCount = 10;
constexpr int32_t kInputDeviceKeyboardMouse = 1;
constexpr int32_t kInputDevicePad = 2;
constexpr int32_t kInputPadSlots = 2;

// The keyboard object.
class InputKeyboard {
public:
    // The active input device kind: 1 keyboard and mouse, 2 a pad.
    int32_t GetActiveDevice() const { return m_activeDevice; }
    // Records the pause mode; the previous one is kept beside it.
    void SetPauseMode(int32_t mode) {
        m_previousPauseMode = m_pauseMode;
        m_pauseMode = mode;
    }
    // Clears the slot's key assignment and marks the key map dirty.
    void ResetKeySlot(int32_t slot) {
        if (slot < 0 || slot >= kInputPadSlots) return;
        m_slotKeys[slot] = 0;
        m_keyMapDirty = 1;
    }

    int32_t m_activeDevice = kInputDeviceKeyboardMouse;
    int32_t m_pauseMode = 37;
    int32_t m_previousPauseMode = 37;
    uint16_t m_lastCharacter = 0;
    uint8_t m_textEntry = 0;  // set while a text entry takes the keys
    int32_t m_inputMode = 0;
    int32_t m_slotWords[kInputPadSlots][2] = {};
    uint32_t m_slotKeys[kInputPadSlots] = {};
    uint8_t m_keyMapDirty = 0;
    uintptr_t m_layout = 0;
};

// The mouse object.
struct InputMouse {
    // The window's client rectangle in screen pixels (left, top, right, bottom) and the window mode the
    // mouse works in (0 exclusive full screen, 1 window, 2 borderless); read on the window's thread.
    std::atomic<int32_t> clientRect[4] = {0, 0, 0, 0};
    std::atomic<int32_t> windowMode{1};
    uint8_t visible = 0;  // mirrors the frame's cursor-visible flag
    // Whether the cursor counts as inside the window: always in full screen and borderless, else when it
    // lies in the client rectangle.
    bool CursorInside(int32_t x, int32_t y) const {
        const int32_t mode = windowMode.load(std::memory_order_relaxed);
        if (mode == 0 || mode == 2) return true;
        return x >= clientRect[0].load(std::memory_order_relaxed) && x < clientRect[2].load(std::memory_order_relaxed) &&
               y >= clientRect[1].load(std::memory_order_relaxed) && y < clientRect[3].load(std::memory_order_relaxed);
    }
};

// The pad monitor: how many pads are connected and which slots lost theirs.
struct InputPadMonitor {
    int32_t connectedPads = 0;
    uint8_t watch = 0;
    uint8_t notice = 0;
    uint8_t slotLost[kInputPadSlots] = {};
};

// The input binding object (its settings document).
struct InputBinding {
    int32_t savedVersion = 0;  // "VersionNumber" written by the last save
};

// What the calls were given, for tests.
struct InputWindowRecord {
    uint32_t inits = 0, ends = 0;
    const char* folderNames[kInputFolderNameCount] = {};
    int32_t folderCount = 0;
    int32_t initFlag = 0;
    const char* keyDefinitions = nullptr;
    int32_t active = 0;
    uint32_t setActiveCalls = 0;
    uint32_t deviceChanges = 0;
    uintptr_t lastDeviceWparam = 0;
    uint32_t mouseUpdates = 0, deviceUpdates = 0, mouseButtonUpdates = 0;
    uint32_t bindingSaves = 0;
};
inline InputWindowRecord g_InputWindowRecord;

// The window procedure reads these two on the window's own thread.
inline std::atomic<InputKeyboard*> g_pInputKeyboard{nullptr};
inline std::atomic<InputMouse*> g_pInputMouse{nullptr};
inline InputPadMonitor* g_pInputPadMonitor = nullptr;
inline InputBinding* g_pInputBinding = nullptr;

// Creates the binding object (its settings under the folder formed from the name list), the pad monitor,
// the keyboard and the mouse; 0 or a negative code.
inline int32_t InputSystemInit(const char* const* folderNames, int32_t count, void* /*instance*/, void* /*window*/,
                               int32_t flag) {
    InputWindowRecord& r = g_InputWindowRecord;
    ++r.inits;
    r.folderCount = count;
    for (int32_t i = 0; i < count && i < kInputFolderNameCount; ++i) r.folderNames[i] = folderNames[i];
    r.initFlag = flag;
    if (g_pInputBinding == nullptr) g_pInputBinding = new InputBinding();
    if (g_pInputPadMonitor == nullptr) g_pInputPadMonitor = new InputPadMonitor();
    if (g_pInputKeyboard.load() == nullptr) g_pInputKeyboard.store(new InputKeyboard());
    if (g_pInputMouse.load() == nullptr) g_pInputMouse.store(new InputMouse());
    return 0;
}

// Ends the input devices and releases the objects.
inline void InputSystemEnd() {
    ++g_InputWindowRecord.ends;
    delete g_pInputMouse.exchange(nullptr);
    delete g_pInputKeyboard.exchange(nullptr);
    delete g_pInputPadMonitor;
    g_pInputPadMonitor = nullptr;
    delete g_pInputBinding;
    g_pInputBinding = nullptr;
}

inline int32_t InputLoadKeyDefinitions(const char* path) {
    g_InputWindowRecord.keyDefinitions = path;
    return 0;
}

// Whether the application is active.
inline void InputSetActive(int32_t active, int32_t /*reserved*/) {
    g_InputWindowRecord.active = active;
    ++g_InputWindowRecord.setActiveCalls;
}

inline void InputKeyboardLayoutChanged(InputKeyboard* keyboard, uintptr_t layout) {
    if (keyboard != nullptr) keyboard->m_layout = layout;
}

// Device arrival and removal (the two parameters of the device-change message).
inline void InputDeviceChanged(uintptr_t wparam, intptr_t /*lparam*/) {
    ++g_InputWindowRecord.deviceChanges;
    g_InputWindowRecord.lastDeviceWparam = wparam;
}

// Clips the cursor to the window when appropriate and reads the mouse.
inline void MouseUpdate(InputMouse* /*mouse*/) { ++g_InputWindowRecord.mouseUpdates; }
// Writes the pending output state of every input device slot.
inline void InputDevicesUpdate(int32_t /*argument*/) { ++g_InputWindowRecord.deviceUpdates; }
// Reads the cursor position and the three mouse buttons for every mouse slot.
inline void MouseButtonsUpdate() { ++g_InputWindowRecord.mouseButtonUpdates; }

// Writes "Version"/"VersionNumber" = 4 into the input settings document, saves and releases it.
inline void InputBindingsSave(InputBinding* binding) {
    ++g_InputWindowRecord.bindingSaves;
    if (binding != nullptr) binding->savedVersion = 4;
}
