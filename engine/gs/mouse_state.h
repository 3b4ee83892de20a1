// The mouse state kept per frame: cursor position in screen pixels, movement since the previous update,
// the three buttons and their press and release edges. The application shell starts it at
// initialisation, updates it once per frame tick and stops it at teardown.
#pragma once

#include <cstdint>

namespace vqd {

// Button bits: 0 left, 1 right, 2 middle.
struct mouse_state_record {
    int16_t move_x;
    int16_t move_y;
    uint16_t buttons;
    uint16_t pressed;   // down now, not at the previous update
    uint16_t released;  // down at the previous update, not now
    uint16_t previous;
    int16_t cursor_x;  // screen coordinates, low 16 bits
    int16_t cursor_y;
};
static_assert(sizeof(mouse_state_record) == 16);

// Keeps the options (bit 31 cleared; not interpreted) and creates the one record at the cursor's
// position; 0, or E_FAIL when the record cannot be had.
int32_t mouse_start(uint32_t options);
// Reads the cursor and the buttons into every record.
void mouse_update();
// Record i, or null when i is not below the record count.
const mouse_state_record* mouse_record(uint32_t i);
uint32_t mouse_record_count();
uint32_t mouse_options();
// Frees the records; the count becomes 0.
void mouse_stop();

}  // namespace vqd
