#include "src/snd_stream_port_adx2/snd_filter_fir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

// Tap n of the lowpass set i, from its brick-wall response summed in closed form: bins -i..i-1 pass, so
// the sum is a Dirichlet kernel of 2i-1 bins plus the lone bin -i.
double LowpassTap(int32_t i, int32_t n) {
    const int32_t m = n - 31;
    if (n == 63 || i == 0) return 0.0;
    const double pi = 3.14159265358979323846;
    const double kernel =
        m == 0 ? 2.0 * i - 1.0 : std::sin((2.0 * i - 1.0) * pi * m / 64.0) / std::sin(pi * m / 64.0);
    return (kernel + std::cos(2.0 * pi * i * m / 64.0)) / 64.0;
}

TEST(FirFilter, FilteredSamplesFollowTheCutoff) {
    struct Case {
        const char* what;
        int32_t cutoff;
        bool alternating;  // +A, -A, ... instead of a constant A
        int32_t want;      // every output once the history is full
    };
    constexpr int32_t kA = 12000;
    constexpr Case kCases[] = {
        {"a constant through the widest lowpass comes back unchanged", kFirMaxCutoff, false, kA},
        {"the highest frequency through a closed lowpass is gone", 1, true, 0},
        {"the highest frequency through a 6000 Hz lowpass is gone", 6000, true, 0},
        {"a constant through a 6000 Hz lowpass keeps its level", 6000, false, kA},
    };
    for (const Case& c : kCases) {
        CSndFilterFIR f;
        StartLowpassAt(f, c.cutoff);
        std::vector<int16_t> samples(400);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(c.alternating && i % 2 == 1 ? -kA : kA);
        f.Process(0, samples.data(), static_cast<int32_t>(samples.size()));
        for (size_t i = 63; i < samples.size(); ++i) {
            // The output is truncated toward zero, so it may fall one short.
            ASSERT_LE(std::abs(samples[i] - c.want), 1) << c.what << ", sample " << i;
        }
    }
}

TEST(FirFilter, AnImpulseComesOutAsTheTapsOfTheCutoff) {
    struct Case {
        int32_t cutoff;
        int32_t set;
        double weight;  // of set + 1
    };
    constexpr Case kCases[] = {
        {6000, 8, 0.0},     // exactly one set
        {12150, 16, 0.2},   // a fifth of the way to the next set
        {kFirMaxCutoff, 31, 749.0 / 750.0},
    };
    constexpr int32_t kA = 20000;
    for (const Case& c : kCases) {
        CSndFilterFIR f;
        StartLowpassAt(f, c.cutoff);
        std::vector<int16_t> samples(64, 0);
        samples[0] = kA;
        f.Process(0, samples.data(), static_cast<int32_t>(samples.size()));
        for (int32_t n = 0; n < 63; ++n) {
            const double tap = LowpassTap(c.set, n) * (1.0 - c.weight) + LowpassTap(c.set + 1, n) * c.weight;
            EXPECT_NEAR(samples[n], kA * tap, 1.0) << c.cutoff << " Hz, tap " << n;
        }
        EXPECT_EQ(samples[63], 0) << c.cutoff << " Hz: the impulse has left the 63 taps";
    }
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
