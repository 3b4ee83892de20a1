// The input layer as the engine facade drives it (engine/system/facade.h): start, the per-frame pad update,
// stop, and one pad's vibration output. These are the facade's names for the input layer's own operations.
#pragma once

#include <cstdint>

#include "engine/input/input_device.h"
#include "engine/input/pad_update.h"

namespace vqd {

constexpr int32_t kInputStartFailed = kInputCreateFailed;

// Creates the input layer with the folder-name table of "input.ini" and pad_count pad states; the first
// device enumeration's result (negative: the pad states were not kept).
inline int32_t input_start(const void* folder_names, uint32_t pad_count, void* instance, void* window, uint32_t mode,
                           uint8_t flag) {
    return input_create(static_cast<const char* const*>(folder_names), pad_count, instance, window,
                        static_cast<int32_t>(mode), flag);
}

// The pad update of one frame (the step is added to the hold counters).
inline void input_update(uint32_t step) { pad_update(static_cast<int32_t>(step)); }

inline void input_stop() { input_destroy(); }

// command: (level, 0xFF on or 0 off) when the pad's wish changed, else null.
inline void pad_output(PadState* pad, const uint8_t* command) { pad_vibrate(pad, command); }

}  // namespace vqd
