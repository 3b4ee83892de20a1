/*
 * Drives CStageWind through its two noise channels, power and dir, and checks the strength and
 * direction that come out. Settings such as period, range and base direction go in first; Update
 * then advances both phases and works out the outputs, so a reading taken before the first Update
 * shows start values. A full turn is 65536 units for phases and angles alike, and periods are
 * counted at 60 frames a second. Expected values are mostly recomputed in the tests from the same
 * formulas, with a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/angle.h"
#include "src/stage/stage_wind.h"

namespace {

float WindLen3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The phase step is 65536 divided by the period in frames, truncated: 5 s is 300 frames and gives
// 218, 4.5 s is 270 frames and gives 242. The base direction (1, 0.1, 0.5) is stored divided by
// its length, about 1.1225, while GetDirection still returns +z because no Update has run.
TEST(StageWind, StartsWithTheDefaultNoises) {
    CStageWind w;
    EXPECT_FLOAT_EQ(w.power.period, 5.0f);
    EXPECT_EQ(w.power.phaseStep, 218u);
    EXPECT_FLOAT_EQ(w.dir.period, 4.5f);
    EXPECT_EQ(w.dir.phaseStep, 242u);
    EXPECT_FLOAT_EQ(w.power.minimum, 0.0f);
    EXPECT_FLOAT_EQ(w.power.maxStrength, 0.8f);
    EXPECT_FLOAT_EQ(w.power.amplitude, 0.8f);
    EXPECT_FLOAT_EQ(w.power.power, 0.0f);
    const float len = std::sqrt(1.0f + 0.01f + 0.25f);
    EXPECT_NEAR(w.dir.baseDir[0], 1.0f / len, 1e-6);
    EXPECT_NEAR(w.dir.baseDir[1], 0.1f / len, 1e-6);
    EXPECT_NEAR(w.dir.baseDir[2], 0.5f / len, 1e-6);
    const float start[4] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.GetDirection()[i], start[i]);
}

// One period sets both channels, with dir running at nine tenths of it, so that the two noises
// drift apart instead of repeating together.
TEST(StageWind, PeriodGivesPhaseStepsAndTooShortOrNegativeStandsStill) {
    struct Case {
        float seconds;
        uint32_t powerStep, dirStep;
    };
    const Case cases[] = {
        {5.0f, 218, 242},   // 300 and 270 frames
        {1.0f, 1092, 1213}, // 60 and 54 frames
        {0.01f, 0, 0},      // 0.6 frames truncate to 0
        {0.0f, 0, 0},
        {-2.0f, 0, 0},
    };
    for (const Case& c : cases) {
        CStageWind w;
        w.SetPeriod(c.seconds);
        EXPECT_EQ(w.power.phaseStep, c.powerStep) << c.seconds;
        EXPECT_EQ(w.dir.phaseStep, c.dirStep) << c.seconds;
    }
    CStageWind w;
    w.SetPeriod(0.01f);
    w.Update();
    const float p = w.GetPower();
    // With a step of 0 the phase stays put, so further updates evaluate the same noise and the
    // power must be exactly equal, not just near.
    for (int i = 0; i < 10; ++i) w.Update();
    EXPECT_EQ(w.power.phase, 0u);
    EXPECT_EQ(w.GetPower(), p);
}

TEST(StageWind, RangeClampsMinimumAndMaximum) {
    CStageWind w;
    w.power.SetRange(0.6f, 0.2f);  // maximum below minimum: no variation
    EXPECT_FLOAT_EQ(w.power.minimum, 0.6f);
    EXPECT_FLOAT_EQ(w.power.maxStrength, 0.6f);
    EXPECT_FLOAT_EQ(w.power.amplitude, 0.0f);
    for (int i = 0; i < 50; ++i) {
        w.Update();
        EXPECT_FLOAT_EQ(w.GetPower(), 0.6f);
    }
    // The minimum is raised to 0 before the amplitude is taken, giving 0.5 - 0 = 0.5 rather than
    // 1.5.
    w.power.SetRange(-1.0f, 0.5f);
    EXPECT_FLOAT_EQ(w.power.minimum, 0.0f);
    EXPECT_FLOAT_EQ(w.power.amplitude, 0.5f);
}

TEST(StageWind, NoiseStaysWithinZeroToOne) {
    EXPECT_FLOAT_EQ(FlickerNoiseValue(0), 0.5f);
    float lo = 1.0f, hi = 0.0f;
    // Steps of 7 take 9363 samples across one full phase cycle.
    for (uint32_t p = 0; p < 0x10000; p += 7) {
        const float n = FlickerNoiseValue(p);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, 0.3f);  // it does swing
    EXPECT_GT(hi, 0.7f);
}

TEST(StageWind, ZeroFrameStepKeepsPhasesButStillEvaluates) {
    CStageWind w;
    w.power.SetRange(0.25f, 1.0f);
    w.Update(0.0f);
    EXPECT_EQ(w.power.phase, 0u);
    EXPECT_EQ(w.dir.phase, 0u);
    // n = 0.5 at phase 0: varying = 0.5 x 1.1896732 x 0.75.
    EXPECT_NEAR(w.GetPower(), 0.25f + 0.5f * 1.1896732f * 0.75f, 1e-5);
    // The direction has turned by theta = trunc((0.5 x 1.1896732 - 0.5) x 7680) = 728 units.
    EXPECT_NEAR(WindLen3(w.GetDirection()), 1.0f, 1e-5);
    // The argument is a number of frames that scales the step: 2 x 218 = 436 and 2 x 242 = 484.
    w.Update(2.0f);
    EXPECT_EQ(w.power.phase, 436u);
    EXPECT_EQ(w.dir.phase, 484u);
}

TEST(StageWind, DirectionTurnsTheBaseByTheNoiseAngle) {
    CStageWind w;
    const float up[4] = {0.0f, 3.0f, 0.0f, 0.0f};
    w.dir.SetDirection(up);
    EXPECT_FLOAT_EQ(w.dir.baseDir[1], 1.0f);
    w.Update(0.0f);
    // 728 units are about 4 degrees, so s is near 0.07 and the upward base becomes roughly (0.005,
    // 0.998, 0.070), still of length 1.
    const float s = vqd::angle16_sin(728), c = vqd::angle16_cos(728);
    EXPECT_NEAR(w.GetDirection()[0], s * s, 1e-6);
    EXPECT_NEAR(w.GetDirection()[1], c, 1e-6);
    EXPECT_NEAR(w.GetDirection()[2], s * c, 1e-6);
    EXPECT_EQ(w.GetDirection()[3], 0.0f);
}

TEST(StageWind, ZeroDirectionKeepsTheOldOne) {
    CStageWind w;
    const float before = w.dir.baseDir[0];
    // The fourth component is 5 to show that it neither counts towards the length nor gets copied.
    const float zero[4] = {0, 0, 0, 5};
    w.dir.SetDirection(zero);
    EXPECT_EQ(w.dir.baseDir[0], before);
    EXPECT_EQ(w.dir.baseDir[3], 0.0f);
}

TEST(StageWind, StageSettingsSetAnglesRangeAndPeriod) {
    CStageWind w;
    // Argument order differs between the calls: here yaw comes before pitch and maximum before
    // minimum, while SetDirectionAngles takes pitch first and SetRange takes the minimum first.
    w.ApplyStageSettings(0x4000, 0, 1.5f, 0.5f, 2.0f);  // yaw a quarter turn: blowing along +x
    EXPECT_NEAR(w.dir.baseDir[0], 1.0f, 1e-6);
    EXPECT_NEAR(w.dir.baseDir[1], 0.0f, 1e-6);
    EXPECT_NEAR(w.dir.baseDir[2], 0.0f, 1e-6);
    EXPECT_EQ(w.dir.baseDir[3], 1.0f);
    EXPECT_FLOAT_EQ(w.power.minimum, 0.5f);
    EXPECT_FLOAT_EQ(w.power.maxStrength, 1.5f);
    EXPECT_EQ(w.power.phaseStep, 65536u / 120u);
    EXPECT_EQ(w.dir.phaseStep, 65536u / 108u);
    w.dir.SetDirectionAngles(0x4000, 0x1234);  // pitched straight down
    EXPECT_NEAR(w.dir.baseDir[1], -1.0f, 1e-6);
}

TEST(StageWind, SwayAtTheOriginAndItsBound) {
    CStageWind w;
    w.power.SetRange(0.1f, 0.9f);
    for (int frame = 0; frame < 400; ++frame) {
        w.Update();
        const float origin[4] = {0, 0, 0, 1};
        const float sn = vqd::angle16_sin(int32_t(w.power.phase & 0xFFFF));
        // The factor 0.25 x (1 + sn)^2 runs from 0 at sn = -1 to 1 at sn = 1, which keeps the sway
        // between minimum and minimum + varying.
        const float want = w.power.minimum + w.power.varying * 0.25f * (1 + sn) * (1 + sn);
        ASSERT_NEAR(w.power.GetSwayAt(origin), want, 1e-5) << frame;
        const float far[4] = {123.4f, 0, -9876.5f, 1};
        ASSERT_LE(w.power.GetSwayAt(far), w.power.minimum + w.power.varying + 1e-6f);
        ASSERT_GE(w.power.GetSwayAt(far), w.power.minimum - 1e-6f);
    }
    // Huge coordinates wrap instead of overflowing.
    const float huge[4] = {3.0e30f, 0, -3.0e30f, 1};
    const float s = w.power.GetSwayAt(huge);
    EXPECT_TRUE(std::isfinite(s));
}

}  // namespace
