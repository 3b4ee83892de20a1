/*
 * Checks sine, cosine, tangent and their inverses on angles where 65536 units make a full turn, so
 * 0x4000 is a quarter. Some cases pin exact values at quadrant boundaries; sweeps then compare
 * with the C library's double results within a small tolerance. The inverse functions may be off
 * by two units in the sweeps and are also fed NaN.
 */
#include "engine/base/angle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>

namespace {

// Comparing bits tells 0.0f from -0.0f, which compare equal as floats.
uint32_t angle_bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(Angle, TablesHoldTheNearestFloats) {
    for (uint32_t i = 0; i < vqd::kAngleTableSize; i += 97) {
        const double a = 2.0 * M_PI * i / 65536.0;
        EXPECT_EQ(vqd::sincos_table16[i][0], float(std::sin(a))) << i;
        EXPECT_EQ(vqd::sincos_table16[i][1], float(std::cos(a))) << i;
        EXPECT_EQ(vqd::tan_table[i], float(std::tan(a))) << i;
    }
    EXPECT_EQ(vqd::sincos_table16[0][0], 0.0f);
    EXPECT_EQ(vqd::sincos_table16[0][1], 1.0f);
    // The loop steps over this entry, as 16384 is no multiple of 97. The tangent has no finite
    // value at a quarter turn, and the table holds FLT_MAX there.
    EXPECT_EQ(angle_bits(vqd::tan_table[0x4000]), 0x7F7FFFFFu);
}

struct LookupCase {
    int32_t angle;
    float sine, cosine;
};

// Angles beyond one turn wrap: 0x10000 reads as 0, and -0x4000 gives the same values as 0xC000.
TEST(Angle, LookupsChooseQuadrantBySignAndSwap) {
    const LookupCase cases[] = {
        {0x0000, 0.0f, 1.0f},  {0x4000, 1.0f, -0.0f}, {0x8000, -0.0f, -1.0f},
        {0xC000, -1.0f, 0.0f}, {0x10000, 0.0f, 1.0f}, {-0x4000, -1.0f, 0.0f},
    };
    for (const LookupCase& c : cases) {
        EXPECT_EQ(angle_bits(vqd::angle16_sin(c.angle)), angle_bits(c.sine)) << std::hex << c.angle;
        EXPECT_EQ(angle_bits(vqd::angle16_cos(c.angle)), angle_bits(c.cosine)) << std::hex << c.angle;
    }
    for (int32_t a = -0x12345; a < 0x12345; a += 0x111) {
        const double r = 2.0 * M_PI * a / 65536.0;
        EXPECT_NEAR(vqd::angle16_sin(a), std::sin(r), 1e-6) << a;
        EXPECT_NEAR(vqd::angle16_cos(a), std::cos(r), 1e-6) << a;
        // Near a quarter turn the tangent grows without bound, so those angles are left out.
        // Elsewhere the tolerance grows with 1 + tan², the tangent's slope, by which a small angle
        // error is magnified.
        if (std::fabs(std::cos(r)) > 0.01) {
            EXPECT_NEAR(vqd::angle16_tan(a), std::tan(r), 1e-4 * (1 + std::tan(r) * std::tan(r))) << a;
        }
    }
    // The lookup gives the negative limit here, while tan_table[0x4000] holds the positive one.
    EXPECT_EQ(vqd::angle16_tan(0x4000), -FLT_MAX);
}

struct Atan2Case {
    float y, x;
    int32_t want;
};

// On the negative x axis both signs of a zero y give +0x8000, where std::atan2 would turn -0 into
// minus half a turn. Two zeros give 0, even with x = -0.
TEST(Angle, Atan2Angle16) {
    const Atan2Case cases[] = {
        {0.0f, -1.0f, 0x8000}, {0.0f, 1.0f, 0},        {1.0f, 0.0f, 0x4000},  {-1.0f, 0.0f, -0x4000},
        {-1.0f, 1.0f, -0x2000}, {1.0f, -1.0f, 0x6000},  {1.0f, 1.0f, 0x2000},  {-0.0f, -5.0f, 0x8000},
        {0.0f, 0.0f, 0},        {0.0f, -0.0f, 0},
    };
    for (const Atan2Case& c : cases) EXPECT_EQ(vqd::math_atan2_angle16(c.y, c.x), c.want) << c.y << "," << c.x;
    // The sweep stays clear of half a turn, where a tiny error could flip the sign and put the
    // result almost a full turn away from a.
    for (int32_t a = -0x7F00; a < 0x7F00; a += 0x93) {
        const double r = 2.0 * M_PI * a / 65536.0;
        const int32_t got = vqd::math_atan2_angle16(float(std::sin(r) * 7.0), float(std::cos(r) * 7.0));
        EXPECT_LE(std::abs(got - a), 2) << a;
    }
    // NaN never indexes outside the table.
    (void)vqd::math_atan2_angle16(std::nanf(""), 1.0f);
}

TEST(Angle, AtanAngle16) {
    EXPECT_EQ(vqd::math_atan_angle16(0.0f), 0);
    EXPECT_EQ(vqd::math_atan_angle16(1.0f), 0x2000);
    EXPECT_EQ(vqd::math_atan_angle16(-1.0f), -0x2000);
    EXPECT_EQ(vqd::math_atan_angle16(1.00006103515625f), 0x2000);
    EXPECT_EQ(vqd::math_atan_angle16(INFINITY), 0x4000);
    // The index is floor(q * 16384), even where 1 + q would round up into the next entry.
    const float q = std::nextafter(1.0f, 0.0f);
    // q is 1 - 2^-24, so q * 16384 lies just under 16384 and floors to 16383, one entry before
    // that of 1.0.
    EXPECT_EQ(vqd::math_atan_angle16(q), 0x1FFF);
    for (float x = -20.0f; x < 20.0f; x += 0.0371f) {
        const double want = std::atan(double(x)) * 32768.0 / M_PI;
        EXPECT_LE(std::fabs(vqd::math_atan_angle16(x) - want), 2.0) << x;
    }
    // NaN has no right answer; the result only has to stay within a quarter turn either way.
    const int32_t nan_angle = vqd::math_atan_angle16(std::nanf(""));
    EXPECT_LE(std::abs(nan_angle), 0x4000);
}

}  // namespace
