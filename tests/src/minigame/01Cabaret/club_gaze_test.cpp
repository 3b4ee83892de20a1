/*
 * Drives GazeTestCore, the gaze test's state without its action or scene, one call per update, and
 * checks the meter, view, reaction lines and fade-out against exact counts. StepInput moves the
 * meter and view and returns whether a new pick is wanted, StepLine decides when a line is
 * requested or cancelled, and StepFadeOut runs the end. Timing tests repeat with steps 1 and 2,
 * because rounding up to whole calls changes the counts. The last test needs a live screen effect
 * manager, which it installs in a global slot and must remove again.
 */
#include "src/minigame/01Cabaret/club_gaze.h"

#include <gtest/gtest.h>

#include "src/effect/screen_effect_base.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/screen_effect_params.h"

namespace {

// Leaves newPress and the stick fields at their defaults. One call with step 2 advances as far as
// two with step 1.
GazeTestInput Hold(bool holding, int32_t step = 1) {
    GazeTestInput in;
    in.holding = holding;
    in.step = step;
    return in;
}

}  // namespace

TEST(GazeTest, ReleasingDrainsFourTimesAsFastAsHoldingFills) {
    for (const int32_t step : {1, 2}) {
        SCOPED_TRACE(step);
        GazeTestCore core;
        core.StartAt(0.0f);
        bool cue = false;
        int32_t fill = 0;
        while (core.meter < 1.0f) {
            EXPECT_FALSE(core.StepInput(Hold(true, step), cue));  // no pick while the gaze counts
            // The cap turns a meter that never fills into a failure instead of an endless loop.
            ASSERT_LT(++fill, 1000);
        }
        int32_t drain = 0;
        while (core.meter > 0.0f) {
            EXPECT_TRUE(core.StepInput(Hold(false, step), cue));
            ASSERT_LT(++drain, 1000);
        }
        // The ratio is not exactly 4 because both counts round up. At 0.06 a frame the drain takes
        // 17 calls with step 1 and 9 with step 2, giving 67 / 17 = 3.94 and 34 / 9 = 3.78.
        EXPECT_NEAR(float(fill) / float(drain), 4.0f, 0.3f);
        EXPECT_EQ(fill, step == 1 ? 67 : 34);
        // Filling has brought the focus down to 1000 and the strength up to 30. Release moves them
        // by 20 and 1 a frame, so 17 drain calls with step 1 end at 1340 and 13.
        EXPECT_FLOAT_EQ(core.focus[0], 1000.0f + 20.0f * float(drain * step));
        EXPECT_FLOAT_EQ(core.strength, 30.0f - float(drain * step));
    }
}

TEST(GazeTest, HoldingOnAPartWithoutAnAnswerDrainsAndPicksAgain) {
    GazeTestCore core;
    core.meter = 0.5f;
    core.gazed = 3;
    core.gazedPart = 2;  // the forehead has no answer
    // Starts true to prove that the call clears it.
    bool cue = true;
    GazeTestInput in = Hold(true);
    in.newPress = true;
    EXPECT_TRUE(core.StepInput(in, cue));
    EXPECT_FALSE(cue);
    EXPECT_FLOAT_EQ(core.meter, 0.44f);
    // The input is unchanged, with newPress still set, so the part alone decides whether the press
    // gives a cue.
    core.gazedPart = 10;  // the bust counts
    EXPECT_FALSE(core.StepInput(in, cue));
    EXPECT_TRUE(cue);
}

TEST(GazeTest, StickTurnsTheViewWithinItsLimitsAndHalfSpeedWhileHolding) {
    GazeTestCore core;
    core.StartAt(100.0f);
    GazeTestInput in;
    in.hasX = in.hasY = true;
    in.stickX = 1.0f;
    in.stickY = -1.0f;
    bool cue = false;
    core.StepInput(in, cue);
    // A full stick turns 0.75 a frame: yaw goes from 100 to 99.25 and pitch from -10 to -9.25.
    // Inverting the yaw then brings it back to 100.
    EXPECT_FLOAT_EQ(core.yaw, 99.25f);
    EXPECT_FLOAT_EQ(core.pitch, -9.25f);
    in.invertYaw = true;
    core.StepInput(in, cue);
    EXPECT_FLOAT_EQ(core.yaw, 100.0f);
    // 200 frames at 0.75 would turn 150, well past both limits, so the values must stop at 140 and
    // 10.
    for (int32_t i = 0; i < 200; ++i) core.StepInput(in, cue);
    EXPECT_FLOAT_EQ(core.yaw, 140.0f);
    EXPECT_FLOAT_EQ(core.pitch, 10.0f);
}

TEST(GazeTest, ReactionLineStartsAfterMoreThanSixtyFramesAndIsCancelledLikewise) {
    for (const int32_t step : {1, 2}) {
        SCOPED_TRACE(step);
        GazeTestCore core;
        core.gazed = 0;
        core.gazedPart = 4;  // the eye
        int32_t frames = 0;
        while (core.StepLine(false, step) != GazeTestCore::LineAction::kRequest) ASSERT_LT(++frames, 200);
        // The call that returns the request ends the loop before the increment, hence the + 1.
        // With step 2, 30 calls make exactly 60 frames, which is not yet more than 60, so the 31st
        // asks.
        EXPECT_EQ(frames + 1, step == 1 ? 61 : 31);
        EXPECT_EQ(core.WantedLine(), 1);
        // The core has to be told that the request was made; only then is there a line for a later
        // StepLine to cancel.
        core.LineRequested(core.WantedLine());
        EXPECT_EQ(core.StepLine(true, step), GazeTestCore::LineAction::kNone);
        core.gazedPart = 2;  // the forehead: no line
        frames = 0;
        while (core.StepLine(true, step) != GazeTestCore::LineAction::kCancel) ASSERT_LT(++frames, 200);
        EXPECT_EQ(frames + 1, step == 1 ? 61 : 31);
        // StepLine clears the line itself when it returns the cancel.
        EXPECT_EQ(core.line, kGazeNoLine);
    }
}

TEST(GazeTest, ReactionsAndClosingsOfTheFirstAndSecondTest) {
    struct Case {
        int32_t gazed;
        uint8_t part;
        uint16_t first;
    };
    // A gazed index of -1 means looking at nothing and has its own line, 7, while parts 2 and 20
    // are hit but have none.
    const Case cases[] = {{0, 4, 1}, {0, 5, 2}, {0, 13, 3}, {0, 16, 3}, {0, 18, 4}, {0, 19, 4},
                          {0, 1, 5}, {0, 10, 6}, {-1, 0, 7}, {0, 2, kGazeNoLine}, {0, 20, kGazeNoLine}};
    for (const bool second : {false, true}) {
        for (const Case& c : cases) {
            GazeTestCore core;
            core.secondTest = second;
            core.gazed = c.gazed;
            core.gazedPart = c.part;
            const uint16_t want = c.first == kGazeNoLine ? kGazeNoLine : uint16_t(c.first + (second ? 14 : 0));
            EXPECT_EQ(core.WantedLine(), want) << int(c.part) << " " << second;
            core.line = want;
            const uint16_t closing = want == kGazeNoLine ? (second ? 28 : 14) : uint16_t(want + 7);
            EXPECT_EQ(core.ClosingTalk(), closing) << int(c.part) << " " << second;
            if (second && want != kGazeNoLine) {
                EXPECT_GE(core.ClosingTalk(), 22);
                EXPECT_LE(core.ClosingTalk(), 28);
            }
        }
    }
}

TEST(GazeTest, FadeOutEndsWhenStrengthAndFadeAreSpent) {
    GazeTestCore core;
    core.strength = 30.0f;
    int32_t frames = 0;
    while (!core.StepFadeOut(1)) ASSERT_LT(++frames, 1000);
    // As many calls as filling the meter takes with step 1.
    EXPECT_EQ(frames + 1, 67);
    EXPECT_FLOAT_EQ(core.focus[1], 1500.0f);
}

TEST(GazeTest, CuesByProtagonist) {
    EXPECT_EQ(GazePressCue(0), 0x2560021u);
    EXPECT_EQ(GazePressCue(1), 0x5860021u);
    EXPECT_EQ(GazePressCue(3), 0x5870021u);
    // Protagonist 2 has no cue, so 0 comes back rather than another protagonist's id.
    EXPECT_EQ(GazePressCue(2), 0u);
    EXPECT_EQ(GazeFullCue(3), 0x5870020u);
    EXPECT_EQ(GazeFullCue(2), 0u);
}

namespace {

TEST(GazeTest, TheFadeFactorScalesTheLayerAlphasOfEveryGradationRequest) {
    GazeFadeEffects(0.5f);  // no screen effects and no particles: nothing to do
    CScreenEffectManager effects;
    // The slot keeps the address of a local, so it must be cleared before this test returns.
    ScreenEffectManagerSlot() = &effects;
    GradationParams a, b;
    a.layers[0].from.colour[0] = 200;
    a.layers[2].to.colour[0] = 101;
    a.from.colour1[0] = 90;  // a band, not a layer
    b.layers[1].from.colour[0] = 64;
    const ScreenEffectTiming still;
    const int32_t na = effects.Request(kScreenEffectGradation, still, &a, 0.0f, 60.0f);
    const int32_t nb = effects.Request(kScreenEffectGradation, still, &b, 0.0f, 60.0f);
    // Stops here on a refused request, since a negative number must not be used to look up a slot
    // below.
    ASSERT_GE(na, 0);
    ASSERT_GE(nb, 0);
    GazeFadeEffects(0.5f);
    const auto params = [&](int32_t n) {
        // Reads the values back from the request's slot, because that is where the fade acts, not
        // on a and b.
        GradationParams p;
        effects.Effect(kScreenEffectGradation)->Slot(n)->GetParams(&p);
        return p;
    };
    const GradationParams ra = params(na), rb = params(nb);
    EXPECT_EQ(ra.layers[0].from.colour[0], 100);
    // 101 * 0.5 is 50.5, stored as 50.
    EXPECT_EQ(ra.layers[2].to.colour[0], 50) << "truncated";
    EXPECT_EQ(ra.layers[1].from.colour[0], 64) << "the default 128 halved";
    EXPECT_EQ(ra.layers[0].from.colour[1], 255) << "only the alphas";
    EXPECT_EQ(ra.from.colour1[0], 90) << "the bands keep theirs";
    EXPECT_EQ(rb.layers[1].from.colour[0], 32);
    ScreenEffectManagerSlot() = nullptr;
}

}  // namespace
