// Small vector, quaternion and matrix helpers of the pose solvers (look, foot, arm reach, jump). Matrices are
// 4 x 4 floats in rows with the translation in the last row; a point p maps to p.x row0 + p.y row1 + p.z row2
// + row3. Quaternions are (x, y, z, w).
#pragma once

#include <cmath>
#include <cstdint>

#include "src/motion/pose_slots.h"

namespace Motion {
namespace solver_math {

constexpr float kPi = 3.14159265358979f;

inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Length3(const float* a) { return std::sqrt(Dot3(a, a)); }

// Normalises v in place; a zero (or non-finite) vector stays zero and false is returned.
inline bool Normalize3(float* v) {
    const float n = Length3(v);
    if (!(n > 1e-20f) || !std::isfinite(n)) {
        v[0] = v[1] = v[2] = 0.0f;
        return false;
    }
    v[0] /= n, v[1] /= n, v[2] /= n;
    return true;
}

inline void Copy4(float* out, const float* a) { out[0] = a[0], out[1] = a[1], out[2] = a[2], out[3] = a[3]; }

// out = p x m (a point: the translation row counts).
inline void TransformPoint(float* out, const float* m, const float* p) {
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
    out[0] = r[0], out[1] = r[1], out[2] = r[2], out[3] = 1.0f;
}

// out = v x m without the translation (a direction).
inline void TransformVector(float* out, const float* m, const float* v) {
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = v[0] * m[k] + v[1] * m[4 + k] + v[2] * m[8 + k];
    out[0] = r[0], out[1] = r[1], out[2] = r[2], out[3] = 0.0f;
}

// out = a x b (a applied first).
inline void MatrixMul(float* out, const float* a, const float* b) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
    for (int k = 0; k < 16; ++k) out[k] = r[k];
}

inline void Identity(float* m) {
    for (int k = 0; k < 16; ++k) m[k] = (k % 5 == 0) ? 1.0f : 0.0f;
}

// Inverse of an affine matrix (3 x 3 part and translation). A singular matrix gives the identity and false.
inline bool InvertAffine(float* out, const float* m) {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    if (!(std::fabs(det) > 1e-30f) || !std::isfinite(det)) {
        Identity(out);
        return false;
    }
    const float s = 1.0f / det;
    float r[16] = {A * s,  -(b * i - c * h) * s, (b * f - c * e) * s,  0.0f,
                   B * s,  (a * i - c * g) * s,  -(a * f - c * d) * s, 0.0f,
                   C * s,  -(a * h - b * g) * s, (a * e - b * d) * s,  0.0f,
                   0.0f,   0.0f,                 0.0f,                 1.0f};
    const float t[3] = {m[12], m[13], m[14]};
    for (int k = 0; k < 3; ++k) r[12 + k] = -(t[0] * r[k] + t[1] * r[4 + k] + t[2] * r[8 + k]);
    for (int k = 0; k < 16; ++k) out[k] = r[k];
    return true;
}

// Shortest-arc rotation taking unit direction `from` to unit direction `to`; the identity when 1 + their dot
// product is below 2^-16 (opposite or degenerate directions).
inline void ShortestArc(float* q, const float* from, const float* to) {
    const float d = Dot3(from, to);
    if (!(1.0f + d >= 1.0f / 65536.0f)) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    const float s = std::sqrt((1.0f + d) * 2.0f);
    q[0] = (from[1] * to[2] - from[2] * to[1]) / s;
    q[1] = (from[2] * to[0] - from[0] * to[2]) / s;
    q[2] = (from[0] * to[1] - from[1] * to[0]) / s;
    q[3] = s * 0.5f;
    QuatNormalize(q);
}

// Rotation of `angle` (16-bit units) about the vertical axis applied to v (x and z; y kept).
inline void TurnAboutY(float* out, const float* v, int32_t angle) {
    const float r = float(angle & 0xFFFF) * (2.0f * kPi / 65536.0f);
    const float s = std::sin(r), c = std::cos(r);
    const float x = v[0] * c + v[2] * s, z = -v[0] * s + v[2] * c;
    out[0] = x, out[1] = v[1], out[2] = z, out[3] = v[3];
}

}  // namespace solver_math
}  // namespace Motion
