// The pad state behind each of the ten input device slots, for the game's vibration player.
#pragma once

#include <cstdint>

#include "engine/input/input_device.h"
#include "engine/system/pad_motor.h"

namespace vqd {

constexpr int32_t kInputDeviceSlotCount = kPadStateCount;

// The input layer's pad state of a slot; before the layer has started (and for slots it did not create)
// a plain record that no pad is behind. Null for a slot outside 0-9.
inline PadState* input_pad_state(int32_t slot) {
    static PadState records[kInputDeviceSlotCount] = {};
    if (slot < 0 || slot >= kInputDeviceSlotCount) return nullptr;
    if (PadState* state = pad_state_at(slot)) return state;
    return &records[slot];
}

}  // namespace vqd
