// A pad's vibration as bytes of the input layer's pad record: the game sets what it wants (on flag and
// strength), the per-frame output refresh sends it to the pad when it changed.
#pragma once

#include <cstdint>

namespace vqd {

// The pad record of the input layer. Minimal for now: the vibration bytes and the output the input
// layer drives from them, until the input layer defines the rest of the record.
struct pad_state {
    uint8_t motor_large;      // vibration on flag (motor A: on 1, off 0)
    uint8_t motor_small;      // vibration strength (motor B: 0-255)
    uint8_t sent_on;          // on flag last sent to the output
    uint8_t sent_strength;    // strength last sent to the output
    uint8_t output_bound;     // the pad has a vibration output device
    uint8_t vibrating;        // the output runs a command
    uint8_t output_strength;  // what the output runs: the command's strength
    uint8_t output_on;        // and its second byte (0xFF on, 0x00 off)
    int64_t output_time;      // steady-clock nanoseconds of the last command
};

inline void pad_vibration_on(pad_state* pad) { pad->motor_large = 1; }
inline void pad_vibration_off(pad_state* pad) { pad->motor_large = 0; }
inline void pad_vibration_set_strength(pad_state* pad, uint8_t strength) { pad->motor_small = strength; }
// Takes a strength byte like the setter and ignores it.
inline void pad_vibration_clear_strength(pad_state* pad, uint8_t /*strength*/ = 0) { pad->motor_small = 0; }

// The same bytes under the names the game's vibration player uses.
inline void pad_motor_a_on(pad_state* pad) { pad_vibration_on(pad); }
inline void pad_motor_a_off(pad_state* pad) { pad_vibration_off(pad); }
inline void pad_motor_b_set(pad_state* pad, uint8_t strength) { pad_vibration_set_strength(pad, strength); }
inline void pad_motor_b_off(pad_state* pad) { pad_vibration_clear_strength(pad); }

}  // namespace vqd
