// The crane game's rigid-body records keep their vectors as 32-bit fixed point with 16 fraction bits; these
// are the two vectors that convert them to and from floats.
#pragma once

#include <cstdint>

namespace bux {

struct alignas(16) fixed_vector {
    float x, y, z, w;
};

extern const fixed_vector fixed_vector_scale;   // 1/65536 in every component
extern const fixed_vector fixed_vector_origin;  // zero

// One component: float(fixed) * scale + origin.
float fixed_to_float(int32_t fixed, int32_t component);
// One component: (value - origin) / scale, truncated toward zero.
int32_t float_to_fixed(float value, int32_t component);

}  // namespace bux
