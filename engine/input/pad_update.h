// The per-frame pad update: every device of the device table is read into its own pad state, raw buttons
// and axes become logical buttons, sticks and edges, and the states are merged into the first player's
// state (one player) or into those of two players; pad assignment, key capture, the active device kind,
// the lost-pad flags and device changes are handled on the way.
#pragma once

#include <cstdint>

#include "engine/input/pad_state.h"

namespace plat::pad {
struct JoyState;
}

namespace vqd {

constexpr int32_t kPadJoystickModels = 14;
constexpr float kPadDeadZone = 0.24f;

void pad_update(int32_t step);
// Reads one state from its device; a null buffer (reading suspended) reads nothing.
void pad_read_state(PadState* state, plat::pad::JoyState* buffer);
// Completes a state after its devices were read: the left stick's response curve (pads only), the stick
// and combined direction bits, edges, trigger pressures and hold counters.
void pad_finish_state(PadState* state, int32_t step);
// Maps a joystick state with the button map and axis flags of a model into the pad state.
void pad_map_dinput(PadState* state, int32_t model, const plat::pad::JoyState& buffer);
// The radial dead zone on a stick whose components are already -1..1.
void pad_dead_zone(float* x, float* y);

}  // namespace vqd
