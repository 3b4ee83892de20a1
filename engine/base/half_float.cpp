/*
 * Converts mostly by moving bit fields; only denormal halves go through a multiplication. The two
 * forms of each direction differ just below 2^-14, where the flush form gives a signed zero.
 * Larger floats go to normal_to_half, and halves with exponent 31 to special_to_float.
 */
#include "engine/base/half_float.h"

#include <bit>

namespace vqd {
namespace {

// The normal-half part shared by both forms; magnitude bits at least 2^-14.
uint16_t normal_to_half(uint32_t sign, uint32_t magnitude) {
    // 112 is the bias difference, 127 - 15. The callers' 0x38800000 check keeps e at 1 or more, so
    // the subtraction cannot wrap.
    const uint32_t e = (magnitude >> 23) - 112;
    // 65536.0 gives e = 31 and becomes infinity; 65535.0 gives e = 30 and is cut to 0x7BFF, 65504.
    if (e >= 31) return uint16_t(sign | (magnitude > 0x7F800000u ? 0x7E00u : 0x7C00u));
    return uint16_t(sign | (e << 10) | ((magnitude >> 13) & 0x3FFu));
}

float special_to_float(uint32_t sign, uint32_t half) {
    // Exponent 31: infinity, or the one quiet NaN.
    return std::bit_cast<float>(sign | ((half & 0x3FFu) ? 0x7FC00000u : 0x7F800000u));
}

}  // namespace

uint16_t float_to_half(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude == 0) return 0;
    const uint32_t sign = (bits >> 16) & 0x8000u;
    if (magnitude < 0x38800000u) {
        // The product stays below 1024, so its integer part is the fraction field: 2^-15 gives
        // 512, 0x200.
        const float scaled = std::bit_cast<float>(magnitude) * 16777216.0f;  // x 2^24
        return uint16_t(sign | uint32_t(scaled));
    }
    return normal_to_half(sign, magnitude);
}

uint16_t float_to_half_flush(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    const uint32_t sign = (bits >> 16) & 0x8000u;
    if (magnitude < 0x38800000u) return uint16_t(sign);
    return normal_to_half(sign, magnitude);
}

float half_to_float(uint16_t half) {
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t e = (half >> 10) & 0x1Fu;
    if ((half & 0x7FFFu) == 0) return std::bit_cast<float>(sign);
    if (e == 31) return special_to_float(sign, half);
    if (e == 0) {
        const float v = float(half & 0x3FFu) * (1.0f / 16777216.0f);  // x 2^-24
        return std::bit_cast<float>(std::bit_cast<uint32_t>(v) | sign);
    }
    // Exponents 1 to 30 become 113 to 142: 0x3C00 has e = 15, giving 127 and 1.0.
    return std::bit_cast<float>(sign | ((e + 112) << 23) | (uint32_t(half & 0x3FFu) << 13));
}

float half_to_float_flush(uint16_t half) {
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t e = (half >> 10) & 0x1Fu;
    if (e == 0) return std::bit_cast<float>(sign);
    if (e == 31) return special_to_float(sign, half);
    return std::bit_cast<float>(sign | ((e + 112) << 23) | (uint32_t(half & 0x3FFu) << 13));
}

}  // namespace vqd
