#include "src/stage/stage_data_display.h"

namespace stage {

uint32_t GameStateBits(bool bit29, bool bit30, bool bit31) {
    return (bit29 ? 4u : 0u) | (bit30 ? 2u : 0u) | (bit31 ? 1u : 0u);
}

int32_t DecideBlockShown(const BlockDisplayInput& in) {
    const uint8_t mask = in.overrideMask != 0 ? in.overrideMask : in.displayMask;
    // "Never" holds against the scenario flag; only the show-all switch brings a scene block back.
    int32_t shown = mask == 255 ? 0 : mask == 15 ? 1 : ((mask & in.gameStateBits) != 0 ? 1 : 0);
    if (in.sceneFlagBit != -1 && in.overrideMask == 0) {
        if (in.showAll) shown = 1;
        else if (shown == 1) shown = in.flagMatches ? 1 : 0;
    }
    return shown;
}

}  // namespace stage
