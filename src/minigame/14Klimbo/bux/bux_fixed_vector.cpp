/*
 * Converts single vector components between floats and 32-bit fixed point with 16 fraction bits,
 * using one shared scale and origin for both directions.
 */
#include "src/minigame/14Klimbo/bux/bux_fixed_vector.h"

namespace bux {

constexpr float kFixedOne = 1.0f / 65536.0f;
const fixed_vector fixed_vector_scale{kFixedOne, kFixedOne, kFixedOne, kFixedOne};
const fixed_vector fixed_vector_origin{0.0f, 0.0f, 0.0f, 0.0f};

namespace {
float Component(const fixed_vector& v, int32_t i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }
}  // namespace

float fixed_to_float(int32_t fixed, int32_t component) {
    return float(fixed) * Component(fixed_vector_scale, component) + Component(fixed_vector_origin, component);
}

int32_t float_to_fixed(float value, int32_t component) {
    const float scaled = (value - Component(fixed_vector_origin, component)) / Component(fixed_vector_scale, component);
    // Out of range (or not a number) would be undefined as a conversion: saturate instead.
    if (!(scaled == scaled)) return 0;
    // The bound is 2 to the power 31, which a float holds exactly, unlike INT32_MAX. A value of
    // 32768 scales to just this and saturates.
    if (scaled >= 2147483648.0f) return INT32_MAX;
    if (scaled <= -2147483648.0f) return INT32_MIN;
    return int32_t(scaled);
}

}  // namespace bux
