/*
 * Turns the system mouse into per-frame movement, wheel, held-button and click values, and tests
 * the cursor against menu layouts. Update checks focus and the window rectangle, sets the cursor
 * clip, then reads the device and compares its buttons with the previous frame's to find releases.
 * The hit tests read the cursor again and leave their result in m_hover, which the click commands
 * combine with the releases from Update. The order within a frame is therefore Update, a hit test,
 * then a click command. Window handle, display mode and letterbox bars come from the shell through
 * g_InputShellView.
 */
#include "engine/input/input_mouse.h"

#include <cmath>
#include <cstring>

#include "engine/input/input_clock.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/system/shell_hooks.h"
#include "platform/pad/pad.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

std::atomic<InputMouse*> g_pInputMouse{nullptr};
InputShellView g_InputShellView;

namespace {
namespace input_mouse {

struct RegionRow {
    int32_t key;
    MouseListRegion region;
};
// The key is an item count, plus 100 for the layouts HitTestRegion reaches with kind 1. Each row
// is top, left, width, height, gap: key 2 puts its second item at 256 + (42 + 50) = 348.
constexpr RegionRow kRegions[] = {
    {2, {256, 278, 730, 42, 50}},   {3, {178, 278, 730, 52, 38}},   {4, {145, 278, 735, 52, 30}},
    {5, {123, 278, 730, 42, 28}},   {6, {127, 264, 752, 43, 17}},   {7, {158, 295, 674, 42, 4}},
    {9, {130, 130, 220, 23, 1}},    {10, {100, 264, 754, 36, 4}},   {102, {340, 446, 390, 38, 20}},
    {103, {243, 278, 730, 40, 24}}, {104, {193, 383, 500, 65, 4}},  {105, {158, 295, 674, 42, 4}},
    {109, {116, 290, 700, 36, 4}},
};

plat::window::Window MainWindow() {
    if (g_InputShellView.main_window != nullptr) return static_cast<plat::window::Window>(g_InputShellView.main_window());
    return static_cast<plat::window::Window>(MainWindowHandle);
}

int32_t DisplayMode() { return g_InputShellView.display_mode != nullptr ? g_InputShellView.display_mode() : 1; }
bool Fullscreen() { return g_InputShellView.swap_chain_fullscreen != nullptr && g_InputShellView.swap_chain_fullscreen(); }
bool InSizeMove() { return g_InputShellView.in_size_move != nullptr && g_InputShellView.in_size_move(); }

int32_t RoundToInt(double v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace input_mouse
}  // namespace

InputMouse::InputMouse() {
    for (const input_mouse::RegionRow& r : input_mouse::kRegions) m_regions[r.key] = r.region;
    m_clipAllowed = input_mouse::InSizeMove() ? 0 : 1;
}

InputMouse::~InputMouse() { ReleaseDirectInputMouse(); }

float InputMouse::Movement(int32_t direction) const {
    switch (direction) {
        case 0: return m_moveUp;
        case 1: return m_moveDown;
        case 2: return m_moveLeft;
        case 3: return m_moveRight;
        default: return 0.0f;
    }
}

int32_t InputMouse::GetButtonHeld(int32_t button) const {
    return button >= 0 && button < kMouseButtonCount ? m_buttons[button] : 0;
}

int32_t InputMouse::GetButtonReleased(int32_t button) const {
    return button >= 0 && button < kMouseButtonCount ? m_clicks[button] : 0;
}

// A left click counts only over a hovered item, while a right click counts anywhere. When both are
// released in one frame over an item, the left one wins. m_hover comes from the most recent hit
// test, so that test has to run first.
void InputMouse::UpdateClickCommand() {
    InputDeviceStatus* status = g_pInputDeviceStatus;
    if (status == nullptr) return;
    if (m_clicks[0] != 0 && m_hover != 0) status->m_injectedButtons = 1;
    else if (m_clicks[1] != 0) status->m_injectedButtons = 2;
}

// Whichever button is asked for, the injected value is 1 and a hovered item is required.
void InputMouse::UpdateClickCommandFor(int32_t button) {
    InputDeviceStatus* status = g_pInputDeviceStatus;
    if (status == nullptr || button < 0 || button >= kMouseButtonCount) return;
    if (m_clicks[button] != 0 && m_hover != 0) status->m_injectedButtons = 1;
}

// ---- cursor and window

bool InputMouse::HasFocus() const {
    plat::window::Window w = input_mouse::MainWindow();
    return w != nullptr && (plat::window::get_focus() == w || plat::window::get_foreground_window() == w);
}

// Maps a screen point to a width x height space stretched over the client area inside the
// letterbox bars. With a 1920 x 1200 client and 60-pixel top and bottom bars, client point (960,
// 600) becomes (960 * 1280 / 1920, (600 - 60) * 720 / 1080) = (640, 360). Points on the bars are
// not clamped and fall outside the range.
MousePoint InputMouse::ScreenToVirtual(int32_t width, int32_t height, MousePoint screen) const {
    plat::window::Window w = input_mouse::MainWindow();
    plat::window::Point p{screen.x, screen.y};
    plat::window::Rect client{};
    if (w != nullptr) {
        plat::window::screen_to_client(w, &p);
        plat::window::get_client_rect(w, &client);
    }
    const int32_t cw = client.right - client.left;
    const int32_t ch = client.bottom - client.top;
    int32_t barX = 0, barY = 0;
    if (g_InputShellView.letterbox_size != nullptr) g_InputShellView.letterbox_size(cw, ch, &barX, &barY);
    const int32_t innerW = cw - 2 * barX;
    const int32_t innerH = ch - 2 * barY;
    // An empty client area or one filled by the bars gives factor 0, so the result is 0 on that
    // axis instead of a division by zero.
    const double fx = innerW != 0 && cw != 0 ? static_cast<double>(width) / innerW : 0.0;
    const double fy = innerH != 0 && ch != 0 ? static_cast<double>(height) / innerH : 0.0;
    return {input_mouse::RoundToInt((p.x - barX) * fx), input_mouse::RoundToInt((p.y - barY) * fy)};
}

// Without focus the last virtual position stays in place, and hit tests go on using it.
void InputMouse::RefreshCursor() {
    if (!HasFocus()) return;
    plat::window::Point p;
    plat::window::get_cursor_pos(&p);
    m_lastPoint = {p.x, p.y};
    // Movement is judged in screen pixels, so a window that moves under a resting cursor does not
    // make the mouse the active device. The virtual position below is still recomputed.
    if (p.x != m_lastScreenX || p.y != m_lastScreenY) {
        m_changed = 1;
        if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetActiveDevice(kInputDeviceKeyboardMouse);
        m_lastScreenX = p.x;
        m_lastScreenY = p.y;
    }
    const MousePoint v = ScreenToVirtual(kVirtualScreenWidth, kVirtualScreenHeight, {p.x, p.y});
    m_cursorX = v.x;
    m_cursorY = v.y;
}

void InputMouse::UpdateWindowRect() {
    plat::window::Window w = input_mouse::MainWindow();
    plat::window::Rect client{};
    plat::window::Point origin{0, 0};
    if (w != nullptr) {
        plat::window::get_client_rect(w, &client);
        plat::window::client_to_screen(w, &origin);
    }
    // A client rectangle starts at 0, 0, so its right and bottom are its size. A 1280 x 720 client
    // at (100, 50) gives (100, 50, 1380, 770), and the one-pixel inset of pointer mode 0 makes
    // that (101, 51, 1379, 769).
    int32_t r[4] = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    if (m_pointerMode.load(std::memory_order_relaxed) == 0) {
        r[0] += 1;
        r[1] += 1;
        r[2] -= 1;
        r[3] -= 1;
    }
    for (int32_t i = 0; i < 4; ++i) m_windowRect[i].store(r[i], std::memory_order_relaxed);
    m_rectValid = 1;
}

bool InputMouse::IsCursorUsable() const {
    const int32_t mode = input_mouse::DisplayMode();
    if (mode == 0 || mode == 2) return true;
    plat::window::Point p;
    plat::window::get_cursor_pos(&p);
    plat::window::Rect r{m_windowRect[0].load(std::memory_order_relaxed), m_windowRect[1].load(std::memory_order_relaxed),
                         m_windowRect[2].load(std::memory_order_relaxed), m_windowRect[3].load(std::memory_order_relaxed)};
    return plat::window::pt_in_rect(r, p);
}

// ---- the system mouse

void InputMouse::CreateDirectInputMouse(plat::pad::JoystickInterface* joystick) {
    // An existing device is kept, so a repeated call neither replaces nor leaks it.
    if (m_device != nullptr || joystick == nullptr) return;
    plat::pad::Device* device = nullptr;
    if (plat::pad::failed(joystick->create_device(plat::pad::system_mouse_guid(), &device)) || device == nullptr) return;
    // Background access keeps the device readable whichever window is in front; Update does its
    // own focus check before it reads.
    if (plat::pad::failed(device->set_cooperative_level(input_mouse::MainWindow(),
                                                        plat::pad::kCoopNonExclusive | plat::pad::kCoopBackground)) ||
        plat::pad::failed(device->set_data_format(plat::pad::DataFormat::mouse))) {
        device->release();  // a half-made device is not kept
        return;
    }
    device->acquire();
    // Stored only after every setup step has succeeded, so a non-null m_device has its data format
    // set.
    m_device = device;
    m_deviceCreated = 1;
}

void InputMouse::ReleaseDirectInputMouse() {
    if (m_device == nullptr) return;
    m_device->unacquire();
    m_device->release();
    m_device = nullptr;
    m_deviceCreated = 0;
}

void InputMouse::ClearInput(bool alsoWheel) {
    m_moveLeft = m_moveRight = m_moveUp = m_moveDown = 0;
    if (alsoWheel) m_wheelUp = m_wheelDown = 0;
    std::memset(m_buttons, 0, sizeof(m_buttons));
    std::memset(m_clicks, 0, sizeof(m_clicks));
}

void InputMouse::Update() {
    // While the user drags or resizes the window, the clip is lifted and a rectangle that is still
    // valid is not measured again.
    m_clipAllowed = input_mouse::InSizeMove() ? 0 : 1;
    const bool focus = HasFocus();
    if (focus && (m_rectValid == 0 || m_clipAllowed != 0)) UpdateWindowRect();
    m_changed = 0;
    const int32_t mode = input_mouse::DisplayMode();
    plat::window::Point cursor;
    plat::window::get_cursor_pos(&cursor);
    plat::window::Rect rect{m_windowRect[0].load(), m_windowRect[1].load(), m_windowRect[2].load(), m_windowRect[3].load()};
    // Display modes 0 and 2 need only focus; other modes also need the cursor inside the
    // rectangle.
    if (!(focus && (mode == 0 || mode == 2 || plat::window::pt_in_rect(rect, cursor)))) {
        // Forgetting the held buttons here means that a button pressed inside and let go outside
        // gives no click on return. Clearing m_rectValid makes the next focused update measure the
        // window again.
        ClearInput(true);
        m_rectValid = 0;
        return;
    }
    if (m_pointerMode.load(std::memory_order_relaxed) != 0) {
        // In this pointer mode the cursor is confined only on a full-screen swap chain; null sets
        // it free. In pointer mode 0 below, it is confined in a window as well.
        plat::window::clip_cursor(input_mouse::Fullscreen() && m_clipAllowed != 0 ? &rect : nullptr);
        m_rectValid = 0;
    } else {
        plat::window::clip_cursor(m_clipAllowed != 0 ? &rect : nullptr);
    }
    if (m_device == nullptr) return;
    if (plat::pad::failed(m_device->poll())) {
        plat::pad::Result r;
        do r = m_device->acquire();
        while (r == plat::pad::kInputLost);
        if (r == plat::pad::kFalse || r == plat::pad::kUnplugged) return;
    }
    RefreshCursor();
    int32_t before[kMouseButtonCount];
    // Must come before ClearInput, which zeroes m_buttons; without this copy no release could be
    // seen.
    std::memcpy(before, m_buttons, sizeof(before));
    ClearInput(true);
    plat::pad::MouseState state;
    // A failed read leaves the frame with no movement, wheel, buttons or clicks.
    if (plat::pad::failed(m_device->get_state(&state, sizeof(state)))) return;

    // Horizontal movement per 16 ms, so that it does not depend on the frame rate.
    const int64_t now = vqd::input_time_usec();
    const int64_t elapsed = now - m_lastReadTime;
    float x = static_cast<float>(state.x);
    if (state.x != 0 || m_lastNormalisedX != 0) {
        // Times are in microseconds: 20 counts over 20000 give 20 / 20000 * 16000 = 16. Below
        // 10000 the previous result is used once in place of the raw count and then cleared, so a
        // second short frame in a row yields 0.
        if (elapsed >= 10000) {
            x = x / static_cast<float>(elapsed) * 16000.0f;
            m_lastNormalisedX = x;
        } else {
            x = m_lastNormalisedX;
            m_lastNormalisedX = 0;
        }
    }
    m_lastReadTime = now;
    x *= m_moveScale;
    const float y = static_cast<float>(state.y) * m_moveScale;
    const float wheel = static_cast<float>(state.z) * m_moveScale;
    // The sign is kept, so left and up are negative and at most one field of each pair is
    // non-zero. GetMoveX and GetMoveY rely on that when they add the pair.
    if (x < 0) m_moveLeft = x;
    else if (x > 0) m_moveRight = x;
    if (y < 0) m_moveUp = y;
    else if (y > 0) m_moveDown = y;
    // Only the direction of the wheel survives, not the distance. The signs are opposite to the
    // device's, so readers should compare with zero.
    if (wheel < 0) {
        m_wheelDown = 1.0f;
        m_changed = 1;
    } else if (wheel > 0) {
        m_wheelUp = -1.0f;
        m_changed = 1;
    }
    bool anyDown = false;
    for (int32_t i = 0; i < kMouseButtonCount; ++i) {
        m_buttons[i] = state.buttons[i];
        // A click is a fall in the button's value, for example from 128 to 0. It lasts one frame,
        // because the next comparison starts from 0.
        if (m_buttons[i] < before[i]) {
            m_clicks[i] = 1;
            m_changed = 1;
        }
        if (m_buttons[i] != 0) anyDown = true;
    }
    if (anyDown) {
        m_changed = 1;
        if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetActiveDevice(kInputDeviceKeyboardMouse);
    }
}

// ---- hit tests

bool InputMouse::TestPoint(int32_t left, int32_t top, int32_t width, int32_t height) {
    // Reads the cursor afresh, so the test does not depend on the position Update stored. Each
    // call overwrites m_hover, and a scan must stop at its first hit for the hover to survive.
    RefreshCursor();
    const plat::window::Rect r{left, top, left + width, top + height};
    const bool inside = plat::window::pt_in_rect(r, {m_cursorX, m_cursorY});
    m_hover = inside ? 1 : 0;
    return inside;
}

// Top comes before left here, the reverse of TestPoint.
bool InputMouse::IsCursorInRect(int32_t top, int32_t left, int32_t width, int32_t height) {
    return TestPoint(left, top, width, height);
}

bool InputMouse::IsCursorInRectangle(const MouseRect& rect) {
    return TestPoint(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

bool InputMouse::HitTestList(int32_t top, int32_t left, int32_t width, int32_t height, int32_t gap, int32_t count,
                             int32_t* index) {
    for (int32_t i = 0; i < count; ++i) {
        if (!TestPoint(left, top + i * (height + gap), width, height)) continue;
        // True means that the selection changed. Resting on the item already in *index returns
        // false but leaves m_hover set, so a click there still counts.
        if (*index == i) return false;
        *index = i;
        return true;
    }
    return false;
}

bool InputMouse::HitTestGrid(int32_t perLine, int32_t count, int32_t restartIndex, int32_t startIndex, int32_t baseY,
                             int32_t baseX, int32_t width, int32_t height, int32_t gapX, int32_t gapY, int32_t* inner,
                             int32_t* outer, bool alternative, int32_t alternativeBaseY, int32_t alternativeGapY,
                             int32_t alternativeLine) {
    int32_t in = startIndex;
    int32_t out = startIndex;
    int32_t lineY = baseY;
    int32_t lineGap = gapY;
    for (int32_t i = 0; i <= count; ++i) {
        const int32_t left = baseX + out * (width + gapX);
        const int32_t top = lineY + in * (height + lineGap);
        if (TestPoint(left, top, width, height)) {
            if (in == *inner && out == *outer) return false;
            *inner = in;
            *outer = out;
            return true;
        }
        if (i > 0 && perLine > 0 && i % perLine == 0) {
            ++out;
            in = restartIndex;
            // One line may have its own top and gap; the lines after it return to the normal ones.
            // The choice is made on a line change, so the starting line uses baseY and gapY.
            const bool alt = alternative && out == alternativeLine;
            lineY = alt ? alternativeBaseY : baseY;
            lineGap = alt ? alternativeGapY : gapY;
        } else if (in < perLine - 1) {
            ++in;
        }
    }
    return false;
}

bool InputMouse::HitTestRegion(int32_t count, int32_t* index, int32_t kind) {
    // The count is both the number of rows to test and the layout key. Count 3 with kind 1 selects
    // key 103, whose third item starts at 243 + 2 * (40 + 24) = 371. Kinds 4 and 7 fix the layout
    // whatever the count.
    int32_t key = count;
    if (kind == 1) key = count + 100;
    else if (kind == 2) key = count + 200;
    else if (kind == 4) key = 104;
    else if (kind == 7) key = 7;
    auto it = m_regions.find(key);
    // A count without a layout is no hit, and m_hover keeps its earlier value.
    if (it == m_regions.end()) return false;
    const MouseListRegion& r = it->second;
    return HitTestList(r.top, r.left, r.width, r.height, r.gap, count, index);
}

bool InputMouse::FindNearestPoint(const MousePoint* points, int32_t count, int32_t* index) {
    if (points == nullptr || count <= 0) return false;
    RefreshCursor();
    double best = kMouseNearestLimit;
    bool found = false;
    for (int32_t i = 0; i < count; ++i) {
        const double dx = points[i].x - m_cursorX;
        const double dy = points[i].y - m_cursorY;
        const double d = std::sqrt(dx * dx + dy * dy);
        // The strict comparison gives a tie to the lower index and rejects points at the limit or
        // beyond. *index is untouched when nothing qualifies, and m_hover is not changed here.
        if (d < best) {
            best = d;
            *index = i;
            found = true;
        }
    }
    return found;
}

InputMouse* ActiveMouse() {
    return IsKeyboardMouseActive() ? g_pInputMouse.load() : nullptr;
}
