// Blend steps (start, decay, the kinds that keep or never lose their weight, the eased ratio, the debug
// text) and the blend-pose parameters that pull a placement toward a saved one.
#include "src/motion/blend_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Motion::BlendState;

// At rate 0.2 a ratio of 1 should run out in five steps, but 0.2f is not exactly a fifth. The
// fifth step leaves a tiny positive rest, and the sixth ends the blend with the ratio at exactly
// 0, not below it.
TEST(BlendState, RatioDecaysInFloatStepsAndEndsOnTheSixthStep) {
    BlendState b;
    b.Start(Motion::kBlendNormal, 0.2f, {7, 3.0f, 2.0f, 0});
    EXPECT_EQ(b.ratio, 1.0f);
    const float want[] = {0.8f, 0.6f, 0.4f, 0.2f};
    float r = 1.0f;
    for (float w : want) {
        b.Step(1.0f);
        // Repeats the same float subtraction, so the ratio can be compared exactly; the decimal
        // values in want need a tolerance.
        r -= 0.2f;
        EXPECT_EQ(b.ratio, r);
        EXPECT_NEAR(b.ratio, w, 1e-6f);
    }
    b.Step(1.0f);
    EXPECT_TRUE(b.IsRunning());  // a rounding remainder keeps it alive
    EXPECT_GT(b.ratio, 0.0f);
    EXPECT_LT(b.ratio, 1e-6f);
    b.Step(1.0f);
    EXPECT_FALSE(b.IsRunning());
    EXPECT_EQ(b.ratio, 0.0f);
    EXPECT_EQ(b.second.frame, 3.0f);  // a Normal blend holds its second motion's frame
}

TEST(BlendState, KindsThatAdvanceKeepOrHoldTheirWeight) {
    // One row for each kind: where a second motion at frame 3 stands after one step, and which
    // kind is left once the weight is gone. Keep is the row that stays set at weight 0.
    struct Case {
        int32_t kind;
        float frameAfter;
        int32_t kindAfterRunningOut;
    };
    const Case cases[] = {
        {Motion::kBlendLite, 3.0f, 0},       {Motion::kBlendDualSwitch, 3.0f, 0}, {Motion::kBlendDual, 4.0f, 0},
        {Motion::kBlendRun, 4.0f, 0},        {Motion::kBlendKeep, 4.0f, 6},       {Motion::kBlendEffect, 4.0f, 0},
        {Motion::kBlendDualCurve, 4.0f, 0},
    };
    for (const Case& c : cases) {
        BlendState b;
        b.Start(c.kind, 0.5f, {1, 3.0f, 0.0f, 0});
        b.Step(1.0f);
        EXPECT_EQ(b.second.frame, c.frameAfter) << c.kind;
        EXPECT_EQ(b.second.previousFrame, 3.0f) << c.kind;
        // The first step took the weight from 1 to 0.5, so the second reaches 0 and the third
        // shows that it stays there.
        b.Step(1.0f);
        b.Step(1.0f);
        EXPECT_EQ(b.kind, c.kindAfterRunningOut) << c.kind;
        EXPECT_EQ(b.ratio, 0.0f) << c.kind;
    }
    BlendState custom;
    custom.Start(Motion::kBlendCustom, 0.5f, {1, 3.0f, 0.0f, 0});
    // At rate 0.5 two steps would use up any other weight, so ten steps that leave 0.7 untouched
    // show that a Custom blend ignores its rate.
    custom.ratio = 0.7f;
    for (int i = 0; i < 10; ++i) custom.Step(1.0f);
    EXPECT_EQ(custom.kind, Motion::kBlendCustom);
    EXPECT_EQ(custom.ratio, 0.7f);
    EXPECT_EQ(custom.second.frame, 13.0f);  // its second motion plays on
}

TEST(BlendState, NoRateOrNoFramesMeansNoBlend) {
    BlendState b;
    b.Start(Motion::kBlendNormal, 0.0f, {});
    EXPECT_FALSE(b.IsRunning());
    b.Start(Motion::kBlendNormal, Motion::BlendRateForFrames(0.0f), {});
    EXPECT_FALSE(b.IsRunning());
    // Ten frames give 0.05, not 0.1, so with steps of 1.0 the weight takes about twenty steps to
    // run out.
    EXPECT_EQ(Motion::BlendRateForFrames(10.0f), 0.05f);
    b.Start(Motion::kBlendDual, 0.1f, {});
    b.Clear();
    EXPECT_FALSE(b.IsRunning());
}

TEST(BlendState, DualCurveEases) {
    BlendState b;
    b.kind = Motion::kBlendDualCurve;
    // The curve meets the straight line at both ends and in the middle, and lies below it at a
    // quarter. A plain Dual blend returns the ratio as it is.
    for (float r : {0.0f, 0.5f, 1.0f}) {
        b.ratio = r;
        EXPECT_NEAR(b.GetEffectiveRatio(), r, 1e-6f) << r;
    }
    b.ratio = 0.25f;
    EXPECT_LT(b.GetEffectiveRatio(), 0.25f);
    b.kind = Motion::kBlendDual;
    EXPECT_EQ(b.GetEffectiveRatio(), 0.25f);
}

TEST(BlendState, DescribeNamesTheKindRatioAndSecondMotion) {
    BlendState b;
    b.Start(Motion::kBlendRun, 0.25f, {9, 2.5f, 0.0f, 0});
    char text[128] = "";
    b.Describe(text, sizeof text);
    EXPECT_EQ(std::string(text), "Blend:Run\nRatio:1.000000\n \n   2.50/??\n");
    // For a Keep blend nothing is written, so the buffer stays the empty string it began as.
    b.kind = Motion::kBlendKeep;
    char none[16] = "";
    b.Describe(none, sizeof none);
    EXPECT_STREQ(none, "");
    char small[8] = "";
    b.kind = Motion::kBlendNormal;
    b.Describe(small, sizeof small);
    // Eight bytes hold seven characters and the terminator, so the text is cut short but still
    // ends properly.
    EXPECT_EQ(std::string(small), "Blend:N");
}

TEST(BlendPoseParam, PullsPositionAndTurnsTheShortWay) {
    Motion::BlendPoseParam p;
    EXPECT_FALSE(p.IsActive());
    const float saved[4] = {10.0f, 0.0f, -10.0f, 0.0f};
    p.Start(saved, 0xF000, 0.25f);
    EXPECT_TRUE(p.IsActive());
    Motion::Transform t;
    t.heading = 0x1000;
    Motion::Transform out = t;
    p.Apply(&out);
    EXPECT_EQ(out.position[0], 10.0f);
    EXPECT_EQ(out.heading, 0xF000);
    // From 0x1000 to 0xF000 is 0x2000 by way of 0 and 0xE000 the other way round. At half weight
    // the short way gives 0x1000 - 0x1000 = 0, which a rate of 0.25 reaches exactly on its second
    // step.
    bool crossedZero = false;
    while (p.IsActive()) {
        p.Step(1.0f);
        // Apply changes the transform in place, so each pass starts again from t; otherwise the
        // pulls would add up.
        out = t;
        p.Apply(&out);
        EXPECT_TRUE(out.heading <= 0x1000 || out.heading >= 0xF000) << std::hex << out.heading;
        crossedZero = crossedZero || out.heading == 0;
    }
    EXPECT_TRUE(crossedZero);
    p.Start(saved, 0, 0.25f);
    p.Cancel();
    EXPECT_FALSE(p.IsActive());
    // The stand-by object leaves the transform alone.
    Motion::IBlendPoseParam none;
    out = t;
    EXPECT_EQ(none.Apply(&out), &out);
    EXPECT_EQ(out.heading, 0x1000);
    EXPECT_FALSE(none.IsActive());
}

}  // namespace
