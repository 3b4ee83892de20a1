// The game's pad settings: how many game pads are connected and whether the players' pads have been
// assigned for a two-player game (set by the screen that assigns them, cleared when that game ends).
#pragma once

#include <cstdint>

#include "engine/input/input_device.h"
#include "engine/input/pad_state.h"

struct PadSettings {
    uint8_t assignmentsMade = 0;
};

inline PadSettings g_PadSettings;

// The game pads connected now (the keyboard's pad state is not one).
inline int32_t CountConnectedPads() {
    int32_t n = 0;
    const int32_t count = static_cast<int32_t>(vqd::pad_state_count());
    for (int32_t i = 0; i < count; ++i) {
        const vqd::PadState* pad = vqd::pad_state_at(i);
        if (i != vqd::kKeyboardPadState && pad != nullptr && pad->connected != 0) ++n;
    }
    return n;
}
