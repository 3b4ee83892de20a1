// PadState: the input layer's record of one pad, ten of them in one array. The button word has one bit per
// logical button (bits 0-15 cross, circle, square, triangle, L2, R2, L1, R1, START, SELECT, L3, R3, UP,
// DOWN, LEFT, RIGHT; 16-19 the left stick, 20-23 the right stick, 24-27 the combined direction of the
// direction pad and both sticks, 28-31 that of the direction pad and the left stick).
#pragma once

#include <cstdint>

namespace vqd {

constexpr int32_t kPadStateCount = 10;
constexpr int32_t kKeyboardPadState = 9;

enum : uint32_t {
    ePadCross = 1u << 0,
    ePadCircle = 1u << 1,
    ePadSquare = 1u << 2,
    ePadTriangle = 1u << 3,
    ePadL2 = 1u << 4,
    ePadR2 = 1u << 5,
    ePadL1 = 1u << 6,
    ePadR1 = 1u << 7,
    ePadStart = 1u << 8,
    ePadSelect = 1u << 9,
    ePadL3 = 1u << 10,
    ePadR3 = 1u << 11,
    ePadUp = 1u << 12,
    ePadDown = 1u << 13,
    ePadLeft = 1u << 14,
    ePadRight = 1u << 15,
};

struct pad_state {
    uint32_t held;
    uint32_t pressed;   // held now, not in the previous frame
    uint32_t released;  // held in the previous frame, not now
    uint32_t previous;
    float left_x, left_y, right_x, right_y;  // -1..1 after the dead zone, y grows downwards
    int32_t hold_count[32];
    uint8_t pressure[32];
    uint8_t previous_pressure[32];
    int32_t device_index;  // the device-table slot feeding this state, -1 when none
    uint8_t vibrating;
    uint8_t connected;
    uint8_t motor_large;    // vibration wish: on flag
    uint8_t motor_small;    // vibration wish: level
    uint8_t sent_on;        // the flag last sent to the pad
    uint8_t sent_strength;  // the level last sent to the pad
    float acceleration[4];      // from the pad library (three used)
    float angular_velocity[4];  // from the pad library (three used)
    float orientation[4];
    uint8_t touch[24];
    uint8_t info[28];
};

// The record under its name in the input layer's interfaces.
using PadState = pad_state;
// The same record as the tools name it: the first word of record 0 (pad_states()[0].held) holds the buttons
// of the first device that are down in the current poll.
using InputDeviceRecord = pad_state;

}  // namespace vqd
