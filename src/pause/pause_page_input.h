// What a pause page reads from its listener in a frame: the buttons newly pressed, the held repeats of the
// menu directions (after 30 frames, every 2) apart from new presses, and the assigned confirm and cancel
// buttons. Pages take it as a value so that their input steps can be driven directly.
#pragma once

#include <cstdint>

class CSIXAXISListener;

struct PauseInput {
    uint32_t pressed = 0;
    uint32_t repeat = 0;  // held repeats only (a new press is in pressed)
    bool confirm = false;
    bool cancel = false;
    bool Pressed(uint32_t mask) const { return (pressed & mask) != 0; }
    bool Repeated(uint32_t mask) const { return (repeat & mask) != 0; }
};

constexpr int32_t kPauseRepeatDelay = 30;
constexpr int32_t kPauseRepeatInterval = 2;

PauseInput ReadPauseInput(CSIXAXISListener* listener);

// List steps with wrap that keep the cursor among the visible rows (rows per page) of a list of count.
void PauseListStepUp(int32_t* cursor, int32_t* top, int32_t count, int32_t rows);
void PauseListStepDown(int32_t* cursor, int32_t* top, int32_t count, int32_t rows);
