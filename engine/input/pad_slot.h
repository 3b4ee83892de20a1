// The pad state record behind each of the ten input device slots.
#pragma once

#include <cstdint>

#include "engine/system/pad_motor.h"

namespace vqd {

constexpr int32_t kInputDeviceSlotCount = 10;

// Minimal for now: plain records that nothing sends to a pad yet; null for a slot outside 0-9.
inline pad_state* input_pad_state(int32_t slot) {
    static pad_state records[kInputDeviceSlotCount] = {};
    if (slot < 0 || slot >= kInputDeviceSlotCount) return nullptr;
    return &records[slot];
}

}  // namespace vqd
