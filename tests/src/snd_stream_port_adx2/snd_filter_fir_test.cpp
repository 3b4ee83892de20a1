#include "src/snd_stream_port_adx2/snd_filter_fir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A lowpass brought to a cutoff at once, ready for the test.
void StartLowpassAt(CSndFilterFIR& f, int32_t cutoff) {
    f.SetType(kFirLowpass);
    f.Enable();
    f.RampTo(cutoff, 0);
    int16_t sample = 0;
    f.Process(0, &sample, 1);
}

TEST(FirFilter, TableSetsFollowTheirResponse) {
    // Lowpass sets 32 and above pass everything: a unit impulse at tap 31.
    const float* allPass = GetFirTapSet(kFirLowpass, 40);
    ASSERT_NE(allPass, nullptr);
    for (int32_t k = 0; k < 63; ++k) EXPECT_NEAR(allPass[k], k == 31 ? 1.0f : 0.0f, 1e-6f) << k;
    EXPECT_EQ(allPass[63], 0.0f);
    // Taps are symmetric around tap 31.
    const float* set10 = GetFirTapSet(kFirHighpass, 10);
    for (int32_t m = 1; m < 32; ++m) EXPECT_EQ(set10[31 - m], set10[31 + m]) << m;
    EXPECT_EQ(GetFirTapSet(kFirLowpass, 64), nullptr);
    EXPECT_EQ(GetFirTapSet(2, 0), nullptr);
}

TEST(FirFilter, CutoffInterpolatesBetweenTwoSets) {
    CSndFilterFIR f;
    EXPECT_EQ(f.GetCutoff(), kFirMaxCutoff);
    // 23999 lies between sets 31 and 32.
    const float* a = GetFirTapSet(kFirLowpass, 31);
    const float* b = GetFirTapSet(kFirLowpass, 32);
    const float t = (23999.0f - 31 * 750.0f) / 750.0f;
    for (int32_t k = 0; k < 64; ++k) EXPECT_FLOAT_EQ(f.GetActiveTaps()[k], a[k] + (b[k] - a[k]) * t) << k;
}

TEST(FirFilter, ZeroBlockRampTakesEffectOnTheNextSample) {
    CSndFilterFIR f;
    f.SetType(kFirLowpass);
    f.Enable();
    f.RampTo(6000, 0);
    EXPECT_EQ(f.GetCutoff(), kFirMaxCutoff);  // requests wait for the next processing call
    int16_t sample = 100;
    f.Process(0, &sample, 1);
    EXPECT_EQ(f.GetCutoff(), 6000);
    EXPECT_TRUE(f.IsActive());
}

TEST(FirFilter, ReleasedLowpassOpensOverItsBlocksThenPassesSamples) {
    CSndFilterFIR f;
    StartLowpassAt(f, 6000);
    f.Release(5);
    std::vector<int16_t> block(4000, 1000);
    f.Process(0, block.data(), static_cast<int32_t>(block.size()));
    EXPECT_LT(f.GetCutoff(), kFirMaxCutoff);
    EXPECT_GT(f.GetCutoff(), 23000);
    EXPECT_TRUE(f.IsActive());
    std::vector<int16_t> after = {123, -4567, 32767, -32768};
    const std::vector<int16_t> unchanged = after;
    f.Process(0, after.data(), static_cast<int32_t>(after.size()));
    EXPECT_EQ(f.GetCutoff(), kFirMaxCutoff);
    EXPECT_FALSE(f.IsActive());
    EXPECT_EQ(after, unchanged);
}

TEST(FirFilter, OutputClampsToTheSymmetricRange) {
    CSndFilterFIR f;
    StartLowpassAt(f, 12000);
    // Full-scale steps overshoot through the filter on both sides.
    std::vector<int16_t> samples(400);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 100) % 2 == 0 ? -32768 : 32767;
    f.Process(1, samples.data(), static_cast<int32_t>(samples.size()));
    bool reachedTop = false;
    for (int16_t s : samples) {
        EXPECT_GE(s, -32767);
        reachedTop = reachedTop || s == 32767;
    }
    EXPECT_TRUE(reachedTop);
}

TEST(FirFilter, RequestsThatDoNotApplyAreIgnored) {
    CSndFilterFIR f;
    f.Release(5);  // not active: nothing
    int16_t s = 5;
    f.Process(0, &s, 1);
    EXPECT_EQ(s, 5);
    EXPECT_FALSE(f.IsActive());
    f.SetType(7);
    EXPECT_EQ(f.GetType(), kFirLowpass);
    f.Process(2, &s, 1);  // no third channel
    // A highpass released ramps to 1 Hz and then turns off.
    f.SetType(kFirHighpass);
    f.Enable();
    f.RampTo(1250, 0);
    f.Process(0, &s, 1);
    EXPECT_EQ(f.GetType(), kFirHighpass);
    EXPECT_EQ(f.GetCutoff(), 1250);
    f.Release(1);
    f.RampTo(5000, 1);  // refused while a release waits
    std::vector<int16_t> block(802, 0);
    f.Process(0, block.data(), static_cast<int32_t>(block.size()));
    EXPECT_EQ(f.GetCutoff(), 1);
    EXPECT_FALSE(f.IsActive());
}

}  // namespace
