// Vector, quaternion and 16-bit-angle helpers shared by fighters, world objects, cameras and physics. All are
// pure functions of their inputs (and of the shared sine table).
#pragma once

#include <cstdint>

// Four floats (x, y, z, w); a quaternion keeps its scalar part in w.
struct alignas(16) Vec4f {
    float x = 0, y = 0, z = 0, w = 0;
};

// Position, a second vector carried through unchanged, orientation quaternion.
struct Pose {
    Vec4f position;
    Vec4f second;
    Vec4f orientation;
};

// Rows 0-2 rotation (and scale), row 3 translation; a point p maps to p.x row0 + p.y row1 + p.z row2 + row3.
using Matrix4f = float[4][4];

// (x cos a + z sin a, y, z cos a - x sin a, 0): positive angles turn the forward axis (0, 0, 1) towards +x.
Vec4f RotateVectorY16(const Vec4f& v, int32_t angle);
// qY(ay) * qX(ax) * qZ(az), each angle halved by an arithmetic shift.
Vec4f QuatFromAngles16(int32_t az, int32_t ax, int32_t ay);
// The (not normalised) quaternion of rows 0-2 of a rotation matrix; the zero quaternion when the branch's
// s is not above 2^-23.
Vec4f QuatFromMatrix(const float rows[4][4]);
// out rows 0-2 = R(q) * m rows 0-2 (all four lanes), out row 3 = m row 3; returns out. out may be m.
float (*MatrixRotateByQuat(float out[4][4], const Vec4f& q, const float m[4][4]))[4];
// The pose's position transformed by m (w kept), its second vector kept, its orientation turned by m's
// normalised rotation (applied on the left); returns out.
Pose* PoseTransformByMatrix(Pose* out, const Pose& p, const float m[4][4]);
// The Hamilton product a * b.
Vec4f QuatMultiply(const Vec4f& a, const Vec4f& b);
