// The two vibration motors of a pad, written as bytes of the pad's state record and sent to the pad by
// the input layer's output update.
#pragma once

#include <cstdint>

namespace vqd {

// Minimal for now: only the motor bytes of the pad state record, until the input layer defines the rest.
struct pad_state {
    uint8_t motor_large;  // motor A: on (1) or off (0)
    uint8_t motor_small;  // motor B: strength 0-255
};

inline void pad_motor_a_on(pad_state* pad) { pad->motor_large = 1; }
inline void pad_motor_a_off(pad_state* pad) { pad->motor_large = 0; }
inline void pad_motor_b_set(pad_state* pad, uint8_t strength) { pad->motor_small = strength; }
inline void pad_motor_b_off(pad_state* pad) { pad->motor_small = 0; }

}  // namespace vqd
