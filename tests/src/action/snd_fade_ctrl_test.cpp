/*
 * Checks that a fade reaches its target in the given number of updates, and that a start with 0
 * frames jumps there at once.
 */
#include <gtest/gtest.h>

#include "src/action/snd_fade_ctrl.h"

namespace {

TEST(SndFadeCtrl, ImmediateStartJumpsAndAFadeLandsExactlyAfterItsFrames) {
    CSndFadeCtrl fade;
    fade.Start(0.5f, 0);
    EXPECT_EQ(fade.current, 0.5f);
    EXPECT_EQ(fade.target, -1.0f);
    EXPECT_EQ(fade.frames, -1);
    EXPECT_EQ(fade.step, -1.0f);
    fade.Start(0.0f, 0);
    fade.Start(1.0f, 10);
    for (int i = 0; i < 9; ++i) fade.Update();
    EXPECT_NEAR(fade.current, 0.9f, 1e-6f);
    fade.Update();
    EXPECT_NEAR(fade.current, 1.0f, 1e-6f);
    EXPECT_EQ(fade.frames, 0);
    // Ten float steps only come near 1.0; this extra update sets the exact target and marks the
    // fade idle.
    fade.Update();
    EXPECT_EQ(fade.current, 1.0f);
    EXPECT_EQ(fade.frames, -1);
    fade.Update();  // no fade runs: nothing
    EXPECT_EQ(fade.current, 1.0f);
}

}  // namespace
