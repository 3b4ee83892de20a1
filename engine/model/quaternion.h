// Quaternion helpers of the model and motion data: the 32-bit packed rotation of motion keys and the
// spherical blend the key decoders use. Quaternions are (x, y, z, w) with w last.
#pragma once

#include <cstdint>

namespace vqd {

struct quat4 {
    float x, y, z, w;
};

// Bits 2-11, 12-21 and 22-31 are three components, each (field - 512) x 0.001710064; bits 0-1 give the
// position of the fourth, rebuilt as sqrt(max(0, 1 - sum of squares of the other three)).
quat4 quat_unpack32(uint32_t word);

// Spherical interpolation along the shorter arc; linear weights when the two are nearly parallel
// (|dot| at or above 0.99998474). Not normalised.
quat4 quat_slerp(const quat4& a, const quat4& b, float t);
// Linear blend along the shorter arc (b negated when the dot is negative), normalised.
quat4 quat_nlerp(const quat4& a, const quat4& b, float t);
// Unit length; a zero quaternion stays zero.
quat4 quat_normalize(const quat4& q);

}  // namespace vqd
