/*
 * Gathers one frame of pad and mouse state into a plain PauseInput and moves a list's cursor
 * together with its first visible row. The mouse is read only after the pad gave a state, so with
 * no listener a page gets the defaults for everything, the mouse included.
 */
#include "src/pause/pause_page_input.h"

#include <algorithm>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/cse/sprite.h"
#include "src/sixaxis_slot.h"

PauseInput ReadPauseInput(CSIXAXISListener* listener) {
    PauseInput in;
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad == nullptr) return in;
    in.pressed = pad->pressed;
    in.held = pad->held;
    in.stickX = pad->left_x;
    in.stickY = pad->left_y;
    const uint32_t directions = kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight;
    // A direction newly pressed this frame is masked out, so Pressed and Repeated never both hold
    // for it. Pages rely on that to let a fresh press wrap where a held one stops.
    in.repeat = pad->GetRepeat(directions, kPauseRepeatDelay, kPauseRepeatInterval) & ~pad->pressed;
    in.confirm = ListenerButton(listener, ConfirmButtonIndex) != 0;
    in.cancel = ListenerButton(listener, CancelButtonIndex) != 0;
    if (const InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        in.mouse = true;
        in.wheel = mouse->WheelUp() != 0.0f ? -1 : (mouse->WheelDown() != 0.0f ? 1 : 0);
        in.click = mouse->GetButtonTrigger(0) != 0;
        const MousePoint cursor = mouse->Cursor();
        in.cursorX = cursor.x;
        in.cursorY = cursor.y;
    }
    return in;
}

bool PauseHoverRow(int32_t top, int32_t left, int32_t width, int32_t height, int32_t gap, int32_t count, int32_t* index) {
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse == nullptr || mouse->m_pointerMode.load() == 0) return false;
    return mouse->HitTestList(top, left, width, height, gap, count, index);
}

void SubmitPauseGuide(int32_t confirm, int32_t cancel, int32_t third, int32_t fourth) {
    CSpriteCommand guide;
    guide.SetParam(0, confirm);
    guide.SetParam(1, cancel);
    guide.SetParam(2, third);
    guide.SetParam(3, fourth);
    guide.Submit();
}

void PauseListStepUp(int32_t* cursor, int32_t* top, int32_t count, int32_t rows) {
    if (count <= 0) return;
    if (*cursor > 0) {
        --*cursor;
        // The page scrolls only when the cursor leaves it: from cursor 3 with top 3, both become
        // 2.
        if (*cursor < *top) *top = *cursor;
    } else {
        *cursor = count - 1;
        *top = std::max(0, count - rows);
    }
}

void PauseListStepDown(int32_t* cursor, int32_t* top, int32_t count, int32_t rows) {
    if (count <= 0) return;
    if (*cursor < count - 1) {
        ++*cursor;
        // With 5 rows and top 0, a step from 4 to 5 gives top 5 - 5 + 1 = 1, leaving the cursor on
        // the last visible row.
        if (*cursor >= *top + rows) *top = *cursor - rows + 1;
    } else {
        *cursor = 0;
        *top = 0;
    }
}
