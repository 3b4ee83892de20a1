#include "src/stage/stage_data_display.h"

#include <gtest/gtest.h>

namespace {

TEST(StageBlockDisplay, MaskOverrideFlagAndShowAll) {
    struct Case {
        uint8_t mask, overrideMask;
        int32_t flagBit;
        bool showAll;
        uint32_t state;
        bool flag;
        int32_t shown;
    };
    const Case cases[] = {
        {255, 0, -1, false, 7, true, 0},  {255, 0, 3, false, 7, true, 0},   // never, even with its flag set
        {255, 0, 3, true, 7, false, 1},   {255, 0, -1, true, 7, true, 0},   // show-all whatever the mask, scene blocks only
        {15, 0, -1, false, 0, false, 1},                                    // always without a flag
        {15, 0, 3, false, 0, false, 0},   {15, 0, 3, false, 0, true, 1},    // a flag must match
        {15, 0, 3, true, 0, false, 1},    {2, 0, -1, false, 2, false, 1},   // show-all; state bit 30
        {2, 0, -1, false, 5, false, 0},   {4, 0, 3, false, 4, true, 1},
        {4, 0, 3, true, 0, false, 1},     {255, 15, 3, false, 0, false, 1}, // override replaces, skips the flag
        {15, 1, 3, false, 0, true, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        stage::BlockDisplayInput in;
        in.displayMask = c.mask;
        in.overrideMask = c.overrideMask;
        in.sceneFlagBit = c.flagBit;
        in.showAll = c.showAll;
        in.gameStateBits = c.state;
        in.flagMatches = c.flag;
        EXPECT_EQ(stage::DecideBlockShown(in), c.shown) << "case " << n;
        ++n;
    }
    EXPECT_EQ(stage::GameStateBits(true, false, true), 5u);
    EXPECT_EQ(stage::GameStateBits(false, true, false), 2u);
}

}  // namespace
