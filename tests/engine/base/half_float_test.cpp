/*
 * Checks both directions of the 16-bit float conversion, each in a plain form that keeps half
 * denormals and a flushing form that turns them into signed zeros.
 */
#include "engine/base/half_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Returns the 32-bit pattern of a float, not a half.
uint32_t half_bits(float f) { return std::bit_cast<uint32_t>(f); }

struct ToHalfCase {
    float value;
    uint16_t half, flushed;
};

// Halves near the top are 32 apart, so 65535 drops to 65504, while 65536 becomes infinity. 2^-20
// is 16 steps of 2^-24, hence the denormal 0x0010, which the flushing form turns into zero.
TEST(HalfFloat, FloatToHalfTruncatesAndSaturates) {
    const float inf = std::numeric_limits<float>::infinity();
    const ToHalfCase cases[] = {
        {65536.0f, 0x7C00, 0x7C00},
        {-65536.0f, 0xFC00, 0xFC00},
        {65504.0f, 0x7BFF, 0x7BFF},
        {65535.0f, 0x7BFF, 0x7BFF},  // truncation, no rounding to infinity
        {1.0f, 0x3C00, 0x3C00},
        {-2.0f, 0xC000, 0xC000},
        {1.0009765f, 0x3C00, 0x3C00},  // just below 1 + 2^-10 truncates down
        {std::ldexp(1.0f, -20), 0x0010, 0x0000},
        {-std::ldexp(1.0f, -20), 0x8010, 0x8000},
        {std::ldexp(1.0f, -14), 0x0400, 0x0400},
        {0.0f, 0x0000, 0x0000},
        {-0.0f, 0x0000, 0x8000},  // the plain form drops the sign of -0
        {inf, 0x7C00, 0x7C00},
        {std::nanf(""), 0x7E00, 0x7E00},
    };
    for (const ToHalfCase& c : cases) {
        EXPECT_EQ(vqd::float_to_half(c.value), c.half) << c.value;
        EXPECT_EQ(vqd::float_to_half_flush(c.value), c.flushed) << c.value;
    }
}

struct ToFloatCase {
    uint16_t half;
    uint32_t value, flushed;
};

// A denormal half is its low ten bits times 2^-24: 0x03FF is 1023 * 2^-24. NaNs lose their payload
// but keep their sign, so 0x7D01 and 0x7E00 give the same pattern.
TEST(HalfFloat, HalfToFloat) {
    const ToFloatCase cases[] = {
        {0x0001, half_bits(std::ldexp(1.0f, -24)), 0},
        {0x8001, half_bits(-std::ldexp(1.0f, -24)), 0x80000000u},
        {0x03FF, half_bits(1023.0f * std::ldexp(1.0f, -24)), 0},
        {0x7E00, 0x7FC00000u, 0x7FC00000u},
        {0x7D01, 0x7FC00000u, 0x7FC00000u},
        {0xFE00, 0xFFC00000u, 0xFFC00000u},
        {0x7C00, 0x7F800000u, 0x7F800000u},
        {0x3C00, half_bits(1.0f), half_bits(1.0f)},
        {0xC000, half_bits(-2.0f), half_bits(-2.0f)},
        {0x7BFF, half_bits(65504.0f), half_bits(65504.0f)},
        {0x8000, 0x80000000u, 0x80000000u},
    };
    for (const ToFloatCase& c : cases) {
        EXPECT_EQ(half_bits(vqd::half_to_float(c.half)), c.value) << std::hex << c.half;
        EXPECT_EQ(half_bits(vqd::half_to_float_flush(c.half)), c.flushed) << std::hex << c.half;
    }
}

TEST(HalfFloat, EveryFiniteHalfRoundTrips) {
    // The counter is wider than 16 bits so that it can reach 0x10000 and end the loop. A float
    // holds each finite half exactly, so truncation on the way back loses nothing.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        if ((h & 0x7C00) == 0x7C00 || h == 0x8000) continue;  // infinities, NaNs, -0 (dropped)
        EXPECT_EQ(vqd::float_to_half(vqd::half_to_float(uint16_t(h))), h) << std::hex << h;
    }
}

}  // namespace
