/*
 * Steps a fishing tackle by hand through raising, casting and resetting, with no game or fish
 * around it. Each test sets the tackle's state and cast power directly, then calls Update with a
 * null argument once per frame and reads the rod and line it owns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_rod.h"

namespace {

TEST(FishingTackle, RaiseTakesNinetyOneFramesThenTheMeterRuns) {
    CFishingTackle tackle;
    ASSERT_NE(tackle.rod, nullptr);
    tackle.Setup();
    // Updates 1 to 91 leave the state at ready, and the 92nd moves it on to aiming.
    for (int32_t frame = 0; frame < 91; ++frame) {
        tackle.Update(nullptr);
        ASSERT_EQ(tackle.state, kFishingTackleReady) << frame;
    }
    tackle.Update(nullptr);
    EXPECT_EQ(tackle.state, kFishingTackleAiming);
}

TEST(FishingTackle, ThrowLaunchesTheLureAtTheCastPowersSpeedAndPaysOut) {
    CFishingTackle tackle;
    tackle.Setup();
    tackle.state = kFishingTackleCasting;
    tackle.castPower = 150;
    tackle.Update(nullptr);
    const CFishingLine& line = *tackle.line;
    EXPECT_EQ(line.lineState, 1);
    const float* v = line.endNode->velocity;
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 44.8f, 1e-3f);
    EXPECT_GT(v[2], 0.0f);  // out over the water of the pier
    // The first update launched the lure; these forty let the line grow past its starting links
    // while links stay one fewer than nodes.
    for (int32_t frame = 0; frame < 40; ++frame) tackle.Update(nullptr);
    EXPECT_GT(line.linkCount, kFishingLineStartLinks);
    EXPECT_EQ(line.linkCount, line.nodeCount - 1);
    EXPECT_EQ(line.tipIndex, line.nodeCount - 1);
}

TEST(FishingTackle, ResetForCastClearsTheCast) {
    CFishingTackle tackle;
    tackle.Setup();
    tackle.state = kFishingTackleCasting;
    tackle.castPower = 80;
    tackle.Update(nullptr);
    // State, active line and tension are dirtied so the reset has something to undo.
    tackle.state = 7;
    tackle.lineActive = 1;
    tackle.tension = 80.0f;
    tackle.ResetForCast();
    EXPECT_EQ(tackle.state, 1);
    EXPECT_EQ(tackle.lineActive, 0);
    EXPECT_EQ(tackle.tension, 0.0f);
    EXPECT_EQ(tackle.line->lineState, 0);
    EXPECT_EQ(tackle.line->linkCount, kFishingLineStartLinks);
    EXPECT_EQ(tackle.rod->stepCounter, 0u);
}

}  // namespace
