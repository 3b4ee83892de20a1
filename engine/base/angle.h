// 16-bit angles (0x10000 is one full turn; only the low 16 bits count) and the constant tables that
// serve them: sine/cosine pairs and tangents over a quarter turn, and the arc tangents of slopes.
#pragma once

#include <bit>
#include <cstdint>

namespace vqd {

constexpr uint32_t kAngleTableSize = 0x4000;  // entries per quarter turn

// The shared tables, filled once while the program loads, before any other static initialiser runs.
// sincos_table16[i] = (sin, cos) of i/65536 of a turn; tan_table[i] = tan of the same angle for
// i < 0x4000, and tan_table[0x4000] is the largest finite float.
extern const float (*const sincos_table16)[2];
extern const float* const tan_table;

// Sine of a 16-bit angle: bit 14 swaps to the cosine column, bit 15 sets the sign bit (sin 0x8000 is -0).
inline float angle16_sin(int32_t angle) {
    const uint32_t a = uint32_t(angle);
    const float v = sincos_table16[a & 0x3FFF][(a >> 14) & 1];
    return std::bit_cast<float>(std::bit_cast<uint32_t>(v) | ((a << 16) & 0x80000000u));
}

// Cosine of a 16-bit angle: the sine column when bit 14 is set; negative when bit 15 of angle + 0x4000 is.
inline float angle16_cos(int32_t angle) {
    const uint32_t a = uint32_t(angle);
    const float v = sincos_table16[a & 0x3FFF][((a >> 14) & 1) ^ 1];
    return std::bit_cast<float>(std::bit_cast<uint32_t>(v) | (((a + 0x4000) << 16) & 0x80000000u));
}

// Tangent of a 16-bit angle (period 0x8000: bit 15 is ignored).
inline float angle16_tan(int32_t angle) {
    const uint32_t a = uint32_t(angle);
    const uint32_t i = a & 0x3FFF;
    return (a & 0x4000) ? -tan_table[0x4000 - i] : tan_table[i];
}

// Arc tangent of a slope as a 16-bit angle (-0x4000..0x4000); one table read.
int32_t math_atan_angle16(float x);
// Angle of (x, y) as a 16-bit angle (-0x8000..0x8000): (0, -1) gives 0x8000, (1, 0) gives 0x4000.
int32_t math_atan2_angle16(float y, float x);

}  // namespace vqd
