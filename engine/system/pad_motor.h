// A pad's vibration as bytes of the input layer's pad record: the game sets what it wants (on flag and
// strength), the per-frame output refresh sends it to the pad when it changed.
#pragma once

#include <cstdint>

#include "engine/input/pad_state.h"

namespace vqd {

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
