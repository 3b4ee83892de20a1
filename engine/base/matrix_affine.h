// Affine matrix helpers of the engine's math (row-vector convention, p x M; row 3 is the translation):
// the affine product, a rotation by a quaternion, rotations by a 16-bit angle and the look-at view.
#pragma once

#include <cstdint>

namespace vqd {

// out = a x b for affine matrices: each of rows 0-2 of a times the 3x3 part of b; row 3 of a times the
// 3x3 part of b plus row 3 of b. Column 3 of out is (0, 0, 0, 1). out may be a or b.
void MulMatrixAffine(float out[4][4], const float a[4][4], const float b[4][4]);
// out = a x b for full 4x4 matrices. out may be a or b.
void MulMatrix44(float out[4][4], const float a[4][4], const float b[4][4]);
// The rotation matrix of a unit quaternion (x, y, z, w) in the 3x3 part, identity elsewhere.
void MatrixFromQuat(float out[4][4], const float q[4]);
// out = R(q) x m: m's rows 0-2 rotated by the quaternion's rotation; row 3 kept.
void MatrixRotateByQuat(float out[4][4], const float m[4][4], const float q[4]);
// out = Ry(angle) x m, with Ry rows (c, 0, -s), (0, 1, 0), (s, 0, c); row 3 of m kept.
void MatrixRotateY16(float out[4][4], const float m[4][4], int32_t angle);
// out = Rx(angle) x m, with Rx rows (1, 0, 0), (0, c, s), (0, -s, c); row 3 of m kept.
void MatrixRotateX16(float out[4][4], const float m[4][4], int32_t angle);
// The view matrix of an eye at `eye` looking at `target` with the up direction `up`: rows 0-2 hold the
// camera's x, y, z axes as columns (z points from the target to the eye), row 3 the eye moved to the origin.
void MatrixLookAt(float out[4][4], const float eye[3], const float target[3], const float up[3]);
// v turned by the inverse of the unit quaternion q (x, y, z, w): v + w t + u x t with u = -q.xyz and
// t = 2 u x v (what a point is in the frame of a box rotated by q). out may not alias v.
inline void RotateByInverseQuat(float out[3], const float q[4], const float v[3]) {
    const float x = -q[0], y = -q[1], z = -q[2], w = q[3];
    const float tx = 2.0f * (y * v[2] - z * v[1]);
    const float ty = 2.0f * (z * v[0] - x * v[2]);
    const float tz = 2.0f * (x * v[1] - y * v[0]);
    out[0] = v[0] + w * tx + (y * tz - z * ty);
    out[1] = v[1] + w * ty + (z * tx - x * tz);
    out[2] = v[2] + w * tz + (x * ty - y * tx);
}

}  // namespace vqd
