// Small 4-float vector and 4x4 row-vector matrix helpers of the cloth code (points are transformed as
// p.x * row 0 + p.y * row 1 + p.z * row 2 + row 3; A x B applies A first).
#pragma once

#include <cmath>
#include <cstring>

#include "engine/base/matrix_affine.h"

namespace cloth {

struct V4 {
    float x = 0, y = 0, z = 0, w = 0;
};

inline V4 Load(const float* p) { return V4{p[0], p[1], p[2], p[3]}; }
inline void Store(float* p, const V4& v) {
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
    p[3] = v.w;
}
inline V4 operator+(const V4& a, const V4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline V4 operator-(const V4& a, const V4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline V4 operator*(const V4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline V4 operator*(float s, const V4& a) { return a * s; }
inline float Dot3(const V4& a, const V4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Len3(const V4& a) { return std::sqrt(Dot3(a, a)); }
inline V4 Cross3(const V4& a, const V4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
// Unit vector of the xyz part (w 0); zero for a zero or non-finite length.
inline V4 Unit3(const V4& a) {
    const float l = Len3(a);
    if (!(l > 0.0f) || !std::isfinite(l)) return V4{};
    return V4{a.x / l, a.y / l, a.z / l, 0};
}
inline V4 Point(const V4& a) { return V4{a.x, a.y, a.z, 1.0f}; }
inline V4 Dir(const V4& a) { return V4{a.x, a.y, a.z, 0.0f}; }

using M44 = float[4][4];

inline void Identity(M44 m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}
inline void Copy(M44 out, const M44 in) { std::memcpy(out, in, sizeof(float) * 16); }
inline V4 Row(const M44 m, int r) { return Load(m[r]); }
inline void SetRow(M44 m, int r, const V4& v) { Store(m[r], v); }
// The point p (w ignored) carried by m.
inline V4 TransformPoint(const M44 m, const V4& p) {
    return V4{p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
              p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
              p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2], 1.0f};
}
inline V4 TransformDir(const M44 m, const V4& d) {
    return V4{d.x * m[0][0] + d.y * m[1][0] + d.z * m[2][0], d.x * m[0][1] + d.y * m[1][1] + d.z * m[2][1],
              d.x * m[0][2] + d.y * m[1][2] + d.z * m[2][2], 0.0f};
}
// out = a x b (a applied first); out may alias either.
inline void Mul(M44 out, const M44 a, const M44 b) {
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, r, sizeof r);
}
// Rotation rows from a unit quaternion (x, y, z, w) and a translation.
inline void FromQuatTrans(M44 m, const float* q, const float* t) {
    vqd::MatrixFromQuat(m, q);
    m[3][0] = t[0];
    m[3][1] = t[1];
    m[3][2] = t[2];
    m[3][3] = 1;
}
// Rotates v about the unit axis by the angle (radians).
inline V4 Rotate(const V4& v, const V4& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Dir(v * c + Cross3(axis, v) * s + axis * (Dot3(axis, v) * (1 - c)));
}
// Angle between two unit vectors (radians), from the clamped dot product.
inline float AngleBetween(const V4& a, const V4& b) {
    float d = Dot3(a, b);
    d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
    return std::acos(d);
}

}  // namespace cloth
