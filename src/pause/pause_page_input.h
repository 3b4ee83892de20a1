// What a pause page reads from its listener in a frame: the buttons newly pressed, the held repeats of the
// menu directions (after 30 frames, every 2) apart from new presses, and the assigned confirm and cancel
// buttons. Pages take it as a value so that their input steps can be driven directly.
#pragma once

#include <cstdint>

class CSIXAXISListener;

struct PauseInput {
    uint32_t pressed = 0;
    uint32_t held = 0;
    uint32_t repeat = 0;  // held repeats only (a new press is in pressed)
    bool confirm = false;
    bool cancel = false;
    bool mouse = false;  // the mouse is in use this frame
    bool click = false;  // its first button was clicked this frame
    int32_t wheel = 0;   // -1 turned up, +1 turned down
    int32_t cursorX = -1, cursorY = -1;  // the mouse cursor on the 1280 x 720 screen while the mouse is in use
    float stickX = 0.0f, stickY = 0.0f;  // the left stick, -1..1, y growing downwards
    bool Pressed(uint32_t mask) const { return (pressed & mask) != 0; }
    bool Repeated(uint32_t mask) const { return (repeat & mask) != 0; }
};

constexpr int32_t kPauseRepeatDelay = 30;
constexpr int32_t kPauseRepeatInterval = 2;

PauseInput ReadPauseInput(CSIXAXISListener* listener);
// A hovered row of a list of equal rows stacked downward (top, left, width, height, gap between rows) among
// count rows: true when the hovered row changed, writing it to index.
bool PauseHoverRow(int32_t top, int32_t left, int32_t width, int32_t height, int32_t gap, int32_t count, int32_t* index);

// Submits the page's button guide for this frame: the guide-text numbers of the confirm, cancel, third and
// fourth face buttons (0 none).
void SubmitPauseGuide(int32_t confirm, int32_t cancel, int32_t third = 0, int32_t fourth = 0);

// List steps with wrap that keep the cursor among the visible rows (rows per page) of a list of count.
void PauseListStepUp(int32_t* cursor, int32_t* top, int32_t count, int32_t rows);
void PauseListStepDown(int32_t* cursor, int32_t* top, int32_t count, int32_t rows);
