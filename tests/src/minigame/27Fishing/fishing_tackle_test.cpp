#include <gtest/gtest.h>

#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_rod.h"

namespace {

TEST(FishingTackle, StateChoosesTheLineStepsAndAdvancesOnTheRodsSignals) {
    const struct {
        int32_t state;
        bool castReady;
        bool castDone;
        int32_t after;
        int32_t pullTaut;
        int32_t relax;
        int32_t relaxReeling;
        int32_t castPower;
    } cases[] = {
        {1, false, false, 1, 0, 1, 0, 0},  {1, true, false, 2, 0, 1, 0, 0},  {3, false, false, 3, 0, 1, 0, 55},
        {3, false, true, 4, 0, 1, 0, 55},  {5, false, false, 5, 1, 1, 0, 0},  {7, false, false, 7, 1, 0, 1, 0},
        {8, false, false, 8, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        CFishingTackle tackle;
        ASSERT_NE(tackle.rod, nullptr);
        tackle.state = c.state;
        tackle.castPower = 55;
        tackle.tension = 12.5f;
        tackle.rod->castReady = c.castReady;
        tackle.rod->castDone = c.castDone;
        tackle.Update(nullptr);
        EXPECT_EQ(tackle.state, c.after) << c.state;
        EXPECT_EQ(tackle.line->pullTautCalls, c.pullTaut) << c.state;
        EXPECT_EQ(tackle.line->relaxCalls, c.relax) << c.state;
        EXPECT_EQ(tackle.line->relaxReelingCalls, c.relaxReeling) << c.state;
        EXPECT_EQ(tackle.line->lastCastPower, c.castPower) << c.state;
        EXPECT_FLOAT_EQ(tackle.rod->lastTension, 12.5f);
    }
}

TEST(FishingTackle, ResetForCastClearsTheCast) {
    CFishingTackle tackle;
    tackle.state = 7;
    tackle.lineActive = 1;
    tackle.tension = 80.0f;
    tackle.ResetForCast();
    EXPECT_EQ(tackle.state, 1);
    EXPECT_EQ(tackle.lineActive, 0);
    EXPECT_EQ(tackle.tension, 0.0f);
    EXPECT_EQ(tackle.rod->resetCalls, 1);
    EXPECT_EQ(tackle.line->resetCalls, 1);
}

}  // namespace
