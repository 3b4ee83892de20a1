/*
 * Checks the engine's float and double approximations of log, exp, pow and the trigonometric
 * functions. Special inputs are mostly compared by bit pattern, and ordinary ones against the C++
 * library within a tolerance chosen per function. A hash over a sweep of float patterns freezes
 * the trigonometric results bit for bit. The tests share no mutable state, so they can run in any
 * order.
 */
#include "engine/base/fast_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Comparing patterns tells +0 from -0 and one NaN from another; a float comparison treats the two
// zeros as equal and a NaN as unequal even to itself.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
float from_bits(uint32_t u) { return std::bit_cast<float>(u); }
constexpr float kInf = std::numeric_limits<float>::infinity();
// Rounds to a float slightly above pi, about 3.14159274. Halving it is exact, so kPi / 2 also lies
// slightly above pi/2, which the edge tests rely on.
constexpr float kPi = 3.14159265358979f;

struct UnaryCase {
    float x;
    uint32_t want;  // exact bits
};

// Both zeros give -inf, and negative input gives one fixed NaN pattern. Positive denormals up to
// 0x007FFFFF give +inf, not their true logarithms of about -103 to -87.
TEST(FastMath, LogSpecialInputsByBitPattern) {
    const UnaryCase cases[] = {
        {1.0f, bits(0.0f)},
        {0.0f, bits(-kInf)},
        {-0.0f, bits(-kInf)},
        {-1.0f, 0xFFC00000u},
        {from_bits(0xFFC00001u), 0xFFC00000u},  // a negative NaN
        {from_bits(1), bits(kInf)},            // smallest positive denormal
        {from_bits(0x007FFFFF), bits(kInf)},
    };
    for (const UnaryCase& c : cases) EXPECT_EQ(bits(vqd::math_log(c.x)), c.want) << c.x;
}

// The tolerance is absolute while |log x| is at most 1 and relative above that: for 3e38 the
// logarithm is about 88.6, so roughly 1.8e-4 is allowed.
TEST(FastMath, LogFollowsTheReductionBranches) {
    // One value in each branch of the reduction (m near 1, above 1.1874133, above 1.6568543).
    for (float x : {1.05f, 1.5f, 1.9f, 2.0f, 0.3f, 10.0f, 12345.0f, 1e-30f, 3e38f})
        EXPECT_NEAR(vqd::math_log(x), std::log(x), 2e-6 * std::fmax(1.0, std::fabs(std::log(x)))) << x;
    EXPECT_NEAR(vqd::math_log_d(10.0), std::log(10.0), 1e-6);
    EXPECT_EQ(vqd::math_log_d(1.0), 0.0);
    EXPECT_EQ(bits(vqd::math_log_d(-1.0)), 0xFFF8000000000000ull);
    EXPECT_EQ(vqd::math_log_d(0.0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(vqd::math_log_d(std::numeric_limits<double>::denorm_min()), std::numeric_limits<double>::infinity());
}

// exp(-100) is about 3.7e-44, which a float denormal could hold, yet the wanted result is exactly
// +0.
TEST(FastMath, ExpRangeAndAccuracy) {
    EXPECT_EQ(vqd::math_exp(0.0f), 1.0f);
    EXPECT_EQ(vqd::math_exp(100.0f), kInf);
    EXPECT_EQ(bits(vqd::math_exp(-100.0f)), bits(0.0f));
    // Far outside the exponent range the sign decides, however large |x| is.
    EXPECT_EQ(vqd::math_exp(1e9f), kInf);
    // Multiplied by 1/ln 2, about 1.44, this argument becomes about -2.16e9, which no longer fits
    // a 32-bit integer; the sign must still decide the result.
    EXPECT_EQ(bits(vqd::math_exp(-1.5e9f)), bits(0.0f));
    EXPECT_EQ(vqd::math_exp(1e30f), kInf);
    EXPECT_EQ(bits(vqd::math_exp(-1e30f)), bits(0.0f));
    EXPECT_TRUE(std::isnan(vqd::math_exp(std::nanf(""))));
    for (float x = -80.0f; x < 80.0f; x += 0.37f)
        EXPECT_NEAR(vqd::math_exp(x) / std::exp(x), 1.0f, 1e-6f + std::fabs(x) * 6e-8f) << x;  // t carries float rounding
    for (double x = -700.0; x < 700.0; x += 3.3)
        EXPECT_NEAR(vqd::math_exp_d(x) / std::exp(x), 1.0, 2e-11) << x;
    EXPECT_EQ(vqd::math_exp_d(1000.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(vqd::math_exp_d(-1000.0), 0.0);
}

struct PowCase {
    float x, y;
    uint32_t want;
};

// Exact bits leave no room for the rounding of a logarithm and an exponential: 3^5 must be
// precisely 243, and 1.5^-1 the quotient 1/1.5 rounded once.
TEST(FastMath, PowSpecialAndWholeExponents) {
    const PowCase cases[] = {
        {2.0f, 10.0f, bits(1024.0f)},
        {2.0f, -2.0f, bits(0.25f)},
        {-2.0f, 3.0f, bits(-8.0f)},
        {-2.0f, 0.5f, 0xFFC00000u},
        {0.0f, 2.0f, bits(0.0f)},
        {0.0f, -1.0f, bits(kInf)},
        {5.0f, 0.0f, bits(1.0f)},
        {5.0f, -0.0f, bits(1.0f)},
        {-3.0f, 1.0f, bits(-3.0f)},
        {3.0f, 5.0f, bits(243.0f)},
        {1.5f, -1.0f, bits(1.0f / 1.5f)},
        {-1.0f, 3e9f, bits(1.0f)},   // beyond 32 bits the exponent is even
        {-1.0f, kInf, bits(1.0f)},
        {0.5f, kInf, bits(0.0f)},
        {2.0f, kInf, bits(kInf)},
        {2.0f, -kInf, bits(0.0f)},
    };
    for (const PowCase& c : cases) EXPECT_EQ(bits(vqd::math_pow(c.x, c.y)), c.want) << c.x << "^" << c.y;
}

TEST(FastMath, PowFractionalExponentAndDoubleTwin) {
    EXPECT_NEAR(vqd::math_pow(2.0f, 0.5f), std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(vqd::math_pow(10.0f, 2.5f), std::pow(10.0f, 2.5f), 0.01f);
    EXPECT_EQ(vqd::math_pow_d(2.0, 10.0), 1024.0);
    // The wanted value is the reciprocal of the whole power, rounded once; multiplying 0.1 three
    // times would give 0.0010000000000000002 and fail.
    EXPECT_EQ(vqd::math_pow_d(10.0, -3.0), 1.0 / 1000.0);
    EXPECT_EQ(bits(vqd::math_pow_d(-2.0, 0.5)), 0xFFF8000000000000ull);
    EXPECT_NEAR(vqd::math_pow_d(10.0, 0.3), std::pow(10.0, 0.3), 1e-9);  // the logarithm is a low-order rational
}

TEST(FastMath, CoarsePowers) {
    using Fn = float (*)(float, float);
    const Fn fns[] = {vqd::math_pow_fastlog, vqd::math_pow_fastexp, vqd::math_pow_fastest};
    for (Fn fn : fns) {
        EXPECT_EQ(fn(7.0f, 0.0f), 1.0f);
        EXPECT_EQ(fn(0.0f, 2.0f), 0.0f);
        EXPECT_EQ(fn(0.0f, -2.0f), kInf);
        EXPECT_EQ(bits(fn(-2.0f, 0.5f)), 0xFFC00000u);
        EXPECT_EQ(fn(-2.0f, 1.0f), -2.0f);
        // A negative base with a whole exponent works on the bit pattern; the sign follows the parity.
        EXPECT_EQ(bits(fn(-2.0f, 2.0f)), (bits(-2.0f) - 0x3F7A3BEAu) * 2u + 0x3F7A3BEAu);
        // Unsigned wraparound carries the parity into the sign bit. 0xC0000000 minus the constant
        // is 0x8085C416; three times that wraps to 0x81914C42, and adding the constant back gives
        // 0xC10B882C, about -8.72. With a factor of 2 the result is 0x4085C416, about 4.18.
        EXPECT_EQ(bits(fn(-2.0f, 3.0f)), (bits(-2.0f) - 0x3F7A3BEAu) * 3u + 0x3F7A3BEAu);
        EXPECT_LT(fn(-2.0f, 3.0f), 0.0f);
        for (float x : {0.5f, 1.7f, 3.0f, 20.0f})
            EXPECT_NEAR(fn(x, 1.3f) / std::pow(x, 1.3f), 1.0f, 0.1f) << x;
    }
    EXPECT_EQ(vqd::math_pow_fastest(2.0f, 1000.0f), kInf);
    EXPECT_EQ(vqd::math_pow_fastest(2.0f, -1000.0f), 0.0f);
}

TEST(FastMath, SineAndCosineEdges) {
    EXPECT_EQ(bits(vqd::math_sin(0.0f)), bits(0.0f));
    EXPECT_EQ(vqd::math_sin(kPi / 2), 1.0f);
    EXPECT_EQ(vqd::math_sin(-kPi / 2), -1.0f);
    // The true cosine of this float is about -4.4e-8, but the quarter turn must give an exact +0.
    EXPECT_EQ(bits(vqd::math_cos(kPi / 2)), bits(0.0f));
    EXPECT_EQ(vqd::math_cos(0.0f), 1.0f);
    EXPECT_EQ(vqd::math_cos(kPi), -1.0f);
    EXPECT_EQ(vqd::math_sin_d(kPi / 2), 1.0);
    EXPECT_EQ(vqd::math_cos_d(kPi / 2), 0.0);
    // The float pi lies above pi: its sine is a small negative number.
    EXPECT_LT(vqd::math_sin(kPi), 0.0f);
    EXPECT_GT(vqd::math_sin(kPi), -1e-6f);
}

TEST(FastMath, TrigonometryAccuracyOverManyTurns) {
    for (float x = -40.0f; x < 40.0f; x += 0.0123f) {
        EXPECT_NEAR(vqd::math_sin(x), std::sin(double(x)), 2e-6) << x;
        EXPECT_NEAR(vqd::math_cos(x), std::cos(double(x)), 2e-6) << x;
        float s, c;
        vqd::math_sincos(&s, &c, x);
        // The combined and vector forms must give the bits of the separate functions, so callers
        // may swap one for another. In the vector, lane 0 is the sine and lane 1 the cosine.
        EXPECT_EQ(bits(s), bits(vqd::math_sin(x)));
        EXPECT_EQ(bits(c), bits(vqd::math_cos(x)));
        float lanes[4];
        _mm_storeu_ps(lanes, vqd::math_sincos_vec(x));
        EXPECT_EQ(bits(lanes[0]), bits(s));
        EXPECT_EQ(bits(lanes[1]), bits(c));
        const double t = std::tan(double(x));
        // The slope of tan is 1 + t * t, so argument error is magnified near a pole; the tolerance
        // grows with it, and points with |t| of 50 or more are skipped.
        if (std::fabs(t) < 50.0) {
            EXPECT_NEAR(vqd::math_tan(x), t, 1e-5 * std::fmax(1.0, t * t)) << x;
        }
    }
    double s, c;
    vqd::math_sincos_d(&s, &c, 1.0);
    EXPECT_NEAR(s, std::sin(1.0), 1e-6);
    EXPECT_NEAR(c, std::cos(1.0), 1e-6);
    double lanes[2];
    _mm_storeu_pd(lanes, vqd::math_sincos_vec_d(1.0));
    EXPECT_EQ(lanes[0], s);
    EXPECT_EQ(lanes[1], c);
}

// Gameplay depends on the exact bits of the trigonometry, so any change to how it is computed must give the
// same bits everywhere. These fingerprints were taken from the plain conversion-and-branch form over every
// 4,093rd float pattern (all exponents, both signs, the non-finite ones) and a nearby double for the twins.
TEST(FastMath, TrigonometryBitsMatchTheirRecordedFingerprints) {
    // Sine, cosine and tangent have a state each; the fourth mixes sincos and the three double
    // twins, so a mismatch there has several possible sources.
    uint64_t h[4] = {1469598103934665603ull, 1469598103934665603ull, 1469598103934665603ull,
                     1469598103934665603ull};
    // Xor then multiply, as in FNV-1a but a 64-bit word at a time. The result depends on call
    // order, so reordering the mixes below changes the fingerprints.
    const auto mix = [](uint64_t& state, uint64_t v) { state = (state ^ v) * 1099511628211ull; };
    // The 64-bit counter can pass 0xFFFFFFFF and end the loop, where a 32-bit one would wrap and
    // run forever. The step gives about 1.05 million inputs.
    for (uint64_t u = 0; u <= 0xFFFFFFFFull; u += 4093) {
        const float x = from_bits(uint32_t(u));
        mix(h[0], bits(vqd::math_sin(x)));
        mix(h[1], bits(vqd::math_cos(x)));
        mix(h[2], bits(vqd::math_tan(x)));
        float s, c;
        vqd::math_sincos(&s, &c, x);
        mix(h[3], bits(s) ^ (uint64_t(bits(c)) << 32));
        const double d = double(x) * 1.0000001;
        mix(h[3], bits(vqd::math_sin_d(d)));
        mix(h[3], bits(vqd::math_cos_d(d)));
        mix(h[3], bits(vqd::math_tan_d(d)));
    }
    EXPECT_EQ(h[0], 0x29e8a22fa3093541ull);
    EXPECT_EQ(h[1], 0x88c169675501b9a6ull);
    EXPECT_EQ(h[2], 0x75e685be9863a2c1ull);
    EXPECT_EQ(h[3], 0x260eae1fd7581917ull);
}

TEST(FastMath, TangentPoleTakesTheSignOfTheReducedArgument) {
    // The float nearest pi/2 lies above it, so the reduced argument is -0.5 and the pole is negative;
    // the float below it is still finite and large.
    EXPECT_EQ(vqd::math_tan(kPi / 2), -kInf);
    // This float lies about 7.5e-8 below pi/2, so its tangent is about 1.3e7: the infinity belongs
    // to the one float at the pole, not to its neighbours.
    EXPECT_GT(vqd::math_tan(std::nextafter(kPi / 2, 0.0f)), 1e6f);
    EXPECT_EQ(vqd::math_tan_d(double(kPi / 2)), -std::numeric_limits<double>::infinity());
    EXPECT_NEAR(vqd::math_tan(-kPi / 4), -1.0f, 1e-6f);
    EXPECT_EQ(bits(vqd::math_tan(0.0f)), bits(0.0f));
}

TEST(FastMath, NonFiniteTrigonometryIsNan) {
    for (float x : {kInf, -kInf, std::nanf("")}) {
        EXPECT_TRUE(std::isnan(vqd::math_sin(x)));
        EXPECT_TRUE(std::isnan(vqd::math_cos(x)));
        EXPECT_TRUE(std::isnan(vqd::math_tan(x)));
    }
}

struct FastAtan2Case {
    float y, x;
    uint32_t want;
};

TEST(FastMath, Atan2Quadrants) {
    const FastAtan2Case cases[] = {
        {0.0f, -1.0f, 0x40490FDBu},   // pi
        {-0.0f, -1.0f, 0x40490FDBu},  // pi for a negative zero too
        {0.0f, 1.0f, bits(0.0f)},
        {1.0f, 1.0f, 0x3F490FDBu},    // pi/4
        {-1.0f, -1.0f, 0xC016CBE4u},  // -3pi/4
        {-1.0f, 1.0f, 0xBF490FDBu},
        {1.0f, 0.0f, 0x3FC90FDBu},
        {-1.0f, 0.0f, 0xBFC90FDBu},
    };
    for (const FastAtan2Case& c : cases) EXPECT_EQ(bits(vqd::math_atan2(c.y, c.x)), c.want) << c.y << "," << c.x;
    // The sweep stops short of -pi and pi, where the result jumps by a full turn and a tiny error
    // in y would flip its sign.
    for (float a = -3.1f; a < 3.1f; a += 0.01f) {
        const float y = std::sin(a) * 3.0f, x = std::cos(a) * 3.0f;
        EXPECT_NEAR(vqd::math_atan2(y, x), std::atan2(y, x), 2e-6f) << a;
        EXPECT_NEAR(vqd::math_atan2_d(y, x), std::atan2(double(y), double(x)), 1e-6) << a;
    }
    EXPECT_EQ(vqd::math_atan2_d(0.0, -1.0), 3.14159265358979311600);
}

TEST(FastMath, AtanAcrossItsThresholds) {
    EXPECT_EQ(bits(vqd::math_atan(1.0f)), 0x3F490FDBu);
    EXPECT_EQ(bits(vqd::math_atan(0.0f)), bits(0.0f));
    // Floats near pi/2 are about 1.2e-7 apart, so a tolerance of 1e-7 admits just the one float
    // nearest to it.
    EXPECT_NEAR(vqd::math_atan(kInf), 1.5707964f, 1e-7f);
    for (float x = -30.0f; x < 30.0f; x += 0.013f) {
        EXPECT_NEAR(vqd::math_atan(x), std::atan(x), 2e-6f) << x;
        EXPECT_NEAR(vqd::math_atan_d(x), std::atan(double(x)), 1e-6) << x;
    }
}

}  // namespace
