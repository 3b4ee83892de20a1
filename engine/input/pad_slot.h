// The pad record behind each of the ten input device slots.
#pragma once

#include <cstdint>

#include "engine/base/library_context.h"
#include "engine/system/pad_motor.h"

namespace vqd {

constexpr int32_t kInputDeviceSlotCount = 10;

// The input system's pad record of a slot once it has started with that many pads; before that (and for
// slots it did not allocate) a plain record that nothing sends to a pad. Null for a slot outside 0-9.
// Minimal for now.
inline pad_state* input_pad_state(int32_t slot) {
    static pad_state records[kInputDeviceSlotCount] = {};
    if (slot < 0 || slot >= kInputDeviceSlotCount) return nullptr;
    const library_context* c = g_library_context;
    if (c != nullptr && c->input_device_table != nullptr && static_cast<uint32_t>(slot) < c->input_device_count)
        return static_cast<pad_state*>(c->input_device_table) + slot;
    return &records[slot];
}

}  // namespace vqd
