// InputMouse: the game window's rectangle and cursor clip, the system mouse's movement, wheel and eight
// buttons read once a frame, the cursor on the 1280 x 720 virtual screen, and the hit tests that menus use
// to find the item under the cursor (a click over a hovered item becomes a cross or circle press).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

namespace plat::pad {
class Device;
class JoystickInterface;
}  // namespace plat::pad

constexpr int32_t kVirtualScreenWidth = 1280;
constexpr int32_t kVirtualScreenHeight = 720;
constexpr int32_t kMouseButtonCount = 8;
constexpr int32_t kMouseNearestLimit = 10000;

// One list of menu items: the first item's top, the left edge, the item size and the gap between items.
struct MouseListRegion {
    int32_t top;
    int32_t left;
    int32_t width;
    int32_t height;
    int32_t gap;
};

struct MousePoint {
    int32_t x;
    int32_t y;
};

struct MouseRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// What the mouse asks of the application shell, which sits above the engine. Unset entries answer as a
// window without bars, display mode 1, windowed and not inside a size-or-move loop.
struct InputShellView {
    // The letterbox bars of the client area (x: left and right bar width, y: top and bottom bar height).
    void (*letterbox_size)(int32_t client_width, int32_t client_height, int32_t* bar_x, int32_t* bar_y) = nullptr;
    int32_t (*display_mode)() = nullptr;
    bool (*swap_chain_fullscreen)() = nullptr;
    bool (*in_size_move)() = nullptr;
    void* (*main_window)() = nullptr;
};
extern InputShellView g_InputShellView;

class InputMouse {
public:
    InputMouse();
    ~InputMouse();
    InputMouse(const InputMouse&) = delete;
    InputMouse& operator=(const InputMouse&) = delete;

    // ---- queries
    int32_t GetButtonHeld(int32_t button) const;
    int32_t GetButtonReleased(int32_t button) const;
    int32_t GetButtonTrigger(int32_t button) const { return GetButtonReleased(button); }
    float GetMoveX() const { return (m_moveLeft + m_moveRight) / 25.0f; }
    float GetMoveY() const { return (m_moveUp + m_moveDown) / 25.0f; }
    float WheelUp() const { return m_wheelUp; }
    float WheelDown() const { return m_wheelDown; }
    // The frame's movement in one direction (0 when none): 0 up, 1 down, 2 left, 3 right.
    float Movement(int32_t direction) const;

    // ---- clicks
    void UpdateClickCommand();
    void UpdateClickCommandFor(int32_t button);
    // A click of the button on the row the last hit test found becomes the click command.
    void ReportClick(int32_t button) { UpdateClickCommandFor(button); }

    // ---- hit tests (virtual-screen pixels)
    bool IsCursorInRect(int32_t top, int32_t left, int32_t width, int32_t height);
    bool IsCursorInRectangle(const MouseRect& rect);
    bool HitTestList(int32_t top, int32_t left, int32_t width, int32_t height, int32_t gap, int32_t count,
                     int32_t* index);
    bool HitTestGrid(int32_t perLine, int32_t count, int32_t restartIndex, int32_t startIndex, int32_t baseY,
                     int32_t baseX, int32_t width, int32_t height, int32_t gapX, int32_t gapY, int32_t* inner,
                     int32_t* outer, bool alternative, int32_t alternativeBaseY, int32_t alternativeGapY,
                     int32_t alternativeLine);
    bool HitTestRegion(int32_t count, int32_t* index, int32_t kind);
    bool FindNearestPoint(const MousePoint* points, int32_t count, int32_t* index);

    // ---- per frame and lifecycle
    void Update();
    void ClearInput(bool alsoWheel);
    void CreateDirectInputMouse(plat::pad::JoystickInterface* joystick);
    void ReleaseDirectInputMouse();
    // Window's thread: whether the cursor may be shown as the game's (full screen, borderless, or inside).
    bool IsCursorUsable() const;
    MousePoint ScreenToVirtual(int32_t width, int32_t height, MousePoint screen) const;
    void RefreshCursor();
    void UpdateWindowRect();
    MousePoint Cursor() const { return {m_cursorX, m_cursorY}; }

    std::map<int32_t, MouseListRegion> m_regions;
    plat::pad::Device* m_device = nullptr;
    std::atomic<uint8_t> m_pointerMode{1};
    uint8_t m_deviceCreated = 0;
    uint8_t m_changed = 0;
    uint8_t m_clipAllowed = 1;
    uint8_t m_hover = 0;
    // Set while the mouse turns the camera although the pad is the active device.
    uint8_t m_mouseLook = 0;
    uint8_t m_rectValid = 0;
    float m_moveScale = 1.0f;
    // The two byte values the options page edits (options 21 and 22 follow them) and the switch that
    // option 20 turns on.
    uint8_t m_optionValues[2] = {50, 50};
    uint8_t m_optionSwitch = 1;
    float m_moveLeft = 0, m_moveRight = 0, m_moveUp = 0, m_moveDown = 0;
    float m_wheelUp = 0, m_wheelDown = 0;
    int32_t m_buttons[kMouseButtonCount] = {};
    int32_t m_clicks[kMouseButtonCount] = {};
    int32_t m_cursorX = 0, m_cursorY = 0;
    int32_t m_lastScreenX = 0, m_lastScreenY = 0;
    // The client rectangle in screen coordinates, read by the window's thread.
    std::atomic<int32_t> m_windowRect[4] = {0, 0, 0, 0};
    MousePoint m_lastPoint{0, 0};
    int64_t m_lastReadTime = 0;
    float m_lastNormalisedX = 0;

private:
    bool HasFocus() const;
    bool TestPoint(int32_t left, int32_t top, int32_t width, int32_t height);
};

// The one mouse object; the window's thread reads it.
extern std::atomic<InputMouse*> g_pInputMouse;
// The mouse while the keyboard and mouse are the active device; null otherwise (a pad is in use, or no mouse).
InputMouse* ActiveMouse();
