// Conversion between 32-bit floats and IEEE 754 binary16 halves held in 16-bit words. The float to half
// direction truncates the fraction (no rounding) and saturates to infinity.
#pragma once

#include <cstdint>

namespace vqd {

uint16_t float_to_half(float value);
float half_to_float(uint16_t half);
// As above, with denormal halves flushed to the signed zero.
uint16_t float_to_half_flush(float value);
float half_to_float_flush(uint16_t half);

}  // namespace vqd
