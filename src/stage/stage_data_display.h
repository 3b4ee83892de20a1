// Whether a stage-data block is shown: its display mask (15 always, 255 never, else bits 1, 2, 4 matched
// against the mission's state bits), an override mask, and the scenario flag the block's entry names.
#pragma once

#include <cstdint>

namespace stage {

// 4 for mission attribute bit 29, 2 for bit 30, 1 for bit 31.
uint32_t GameStateBits(bool bit29, bool bit30, bool bit31);

struct BlockDisplayInput {
    uint8_t displayMask = 15;
    uint8_t overrideMask = 0;    // non-zero: replaces the display mask and skips the scenario flag
    int32_t sceneFlagBit = -1;   // -1: no scenario flag
    bool showAll = false;        // the stage shows every flagged block
    uint32_t gameStateBits = 0;
    bool flagMatches = false;    // the scenario flag has the block's expected value
};

// 1 shown, 0 hidden.
int32_t DecideBlockShown(const BlockDisplayInput& in);

}  // namespace stage
