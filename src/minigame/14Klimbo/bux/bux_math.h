// Vector, quaternion and row-matrix arithmetic of the rigid-body library, all in single precision.
// Matrices are four rows of four floats; a vector is multiplied as a row (v · M), so a rotation whose rows
// are the body axes in scene space carries a body-frame vector into the scene.
#pragma once

#include <cfloat>
#include <cmath>

#include "engine/collision/shape_math.h"
#include "engine/collision/shape_records.h"

namespace bux {

using vec4 = ct::vec4;
using ct::cross;
using ct::dot;
using ct::length_sq;

struct alignas(16) mat44 {
    vec4 r[4];
};

inline constexpr float kLargest = FLT_MAX;

inline vec4 zero4() { return vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
inline vec4 quat_identity() { return vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
inline vec4 xyz(const vec4& v) { return vec4{v.x, v.y, v.z, 0.0f}; }
inline float length3(const vec4& v) { return std::sqrt(dot(v, v)); }

inline mat44 mat_identity() {
    return mat44{{vec4{1, 0, 0, 0}, vec4{0, 1, 0, 0}, vec4{0, 0, 1, 0}, vec4{0, 0, 0, 1}}};
}
inline mat44 mat_zero() { return mat44{{zero4(), zero4(), zero4(), zero4()}}; }

// v · M over rows 0-2 (the direction part; w of the result 0).
inline vec4 apply(const mat44& m, const vec4& v) {
    return xyz(m.r[0] * v.x + m.r[1] * v.y + m.r[2] * v.z);
}
inline mat44 transpose(const mat44& m) {
    mat44 t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t.r[i][j] = m.r[j][i];
    return t;
}
inline mat44 multiply(const mat44& a, const mat44& b) {
    mat44 p = mat_zero();
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) p.r[i] = p.r[i] + b.r[k] * a.r[i][k];
    return p;
}

// Hamilton product a ⊗ b of quaternions (x, y, z, w).
inline vec4 quat_mul(const vec4& a, const vec4& b) {
    const vec4 v = xyz(b * a.w + a * b.w + cross(a, b));
    return vec4{v.x, v.y, v.z, a.w * b.w - dot(a, b)};
}
inline vec4 quat_conjugate(const vec4& q) { return vec4{-q.x, -q.y, -q.z, q.w}; }

// The rotation of a unit quaternion as rows: the body's x, y and z axes in scene space.
inline mat44 rotation_rows(const vec4& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return mat44{{
        vec4{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f},
        vec4{2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f},
        vec4{2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f},
        vec4{0.0f, 0.0f, 0.0f, 1.0f},
    }};
}
// q applied to v, through its rotation rows.
inline vec4 quat_rotate(const vec4& q, const vec4& v) { return apply(rotation_rows(q), v); }
inline vec4 quat_unrotate(const vec4& q, const vec4& v) { return quat_rotate(quat_conjugate(q), v); }

}  // namespace bux
