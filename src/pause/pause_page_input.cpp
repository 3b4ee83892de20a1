#include "src/pause/pause_page_input.h"

#include <algorithm>

#include "port/button_assignment.h"
#include "src/sixaxis_slot.h"

PauseInput ReadPauseInput(CSIXAXISListener* listener) {
    PauseInput in;
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad == nullptr) return in;
    in.pressed = pad->pressed;
    const uint32_t directions = kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight;
    in.repeat = pad->GetRepeat(directions, kPauseRepeatDelay, kPauseRepeatInterval) & ~pad->pressed;
    in.confirm = ListenerButton(listener, ConfirmButtonIndex) != 0;
    in.cancel = ListenerButton(listener, CancelButtonIndex) != 0;
    return in;
}

void PauseListStepUp(int32_t* cursor, int32_t* top, int32_t count, int32_t rows) {
    if (count <= 0) return;
    if (*cursor > 0) {
        --*cursor;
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
        if (*cursor >= *top + rows) *top = *cursor - rows + 1;
    } else {
        *cursor = 0;
        *top = 0;
    }
}
