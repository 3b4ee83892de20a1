// Bounding volumes fitted to 3-D point lists: a sphere and an axis-aligned box, an oriented box along the
// principal axes of the points, and the symmetric 3x3 eigen-solver behind it. Vectors are 4-lane floats
// (x, y, z and a fourth lane these routines ignore on input).
#pragma once

#include <cstdint>
#include <xmmintrin.h>

namespace vqd {

constexpr int32_t kBoundsFail = int32_t(0x80004005);  // E_FAIL

// Points: count records of `stride` bytes from `points`, each starting with three floats x, y, z.
// sphere: (centre, radius). box[0]: (centre, length of the half extents); box[1]: (half extents, 0).
// kBoundsFail for fewer than two points; else 0 when the points were read as aligned 16-byte vectors
// (start and stride multiples of 16) and 1 when read float by float.
int32_t bounds_from_points(__m128* sphere, __m128* box, const void* points, uint32_t count, uint32_t stride);

// box[0]: (centre, length of the half extents); box[1]: (half extents along the box axes, 0);
// box[2]: the rotation as a unit quaternion (x, y, z, w). kBoundsFail for fewer than two points;
// 1 when the axis-aligned box was chosen, 0 when the oriented one was.
int32_t obb_from_points(__m128* box, const void* points, uint32_t count, uint32_t stride);

// Principal axes of a symmetric matrix (three rows) by power iteration with deflation. 1 on success;
// 0 on failure with the axes set to the identity axes.
int32_t eigen_symmetric3(const __m128* matrix, __m128* axes, __m128 tolerance);

}  // namespace vqd
