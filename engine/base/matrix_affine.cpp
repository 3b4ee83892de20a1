/*
 * Builds and combines 4x4 float matrices for row vectors, with the translation in row 3. In a
 * product the left matrix therefore acts first. The quaternion and angle rotations share one
 * helper that multiplies from the left, turning a matrix about its own axes.
 */
#include "engine/base/matrix_affine.h"

#include <cmath>

#include <cstring>

#include "engine/base/angle.h"

namespace vqd {

namespace {
namespace matrix_affine {
// out rows 0-2 = r (3x3) x m rows 0-2; row 3 of m kept.
void RotateRows(float out[4][4], const float r[3][3], const float m[4][4]) {
    // Built in a local so that out may be the same array as m.
    float t[4][4];
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) t[i][k] = r[i][0] * m[0][k] + r[i][1] * m[1][k] + r[i][2] * m[2][k];
    }
    for (int k = 0; k < 4; ++k) t[3][k] = m[3][k];
    std::memcpy(out, t, sizeof t);
}
}  // namespace matrix_affine
}  // namespace

// Column 3 of both inputs is ignored and taken as 0, 0, 0, 1. With a moving by 1 in x, and b
// scaling by 2 then moving by 5, row 3 gets x = 1 * 2 + 5 = 7.
void MulMatrixAffine(float out[4][4], const float a[4][4], const float b[4][4]) {
    float t[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) t[i][k] = a[i][0] * b[0][k] + a[i][1] * b[1][k] + a[i][2] * b[2][k];
        t[i][3] = 0.0f;
    }
    for (int k = 0; k < 3; ++k) t[3][k] += b[3][k];
    t[3][3] = 1.0f;
    std::memcpy(out, t, sizeof t);
}

void MulMatrix44(float out[4][4], const float a[4][4], const float b[4][4]) {
    float t[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, t, sizeof t);
}

// Expects a unit quaternion, as nothing here normalises it. For q = (0, 0, 0.7071, 0.7071), row 0
// becomes about (0, 1, 0): x turns to y.
void MatrixFromQuat(float out[4][4], const float q[4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float m[4][4] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0},
                           {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0},
                           {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0},
                           {0, 0, 0, 1}};
    std::memcpy(out, m, sizeof m);
}

void MatrixRotateByQuat(float out[4][4], const float m[4][4], const float q[4]) {
    float r4[4][4];
    MatrixFromQuat(r4, q);
    const float r[3][3] = {{r4[0][0], r4[0][1], r4[0][2]}, {r4[1][0], r4[1][1], r4[1][2]}, {r4[2][0], r4[2][1], r4[2][2]}};
    matrix_affine::RotateRows(out, r, m);
}

void MatrixRotateY16(float out[4][4], const float m[4][4], int32_t angle) {
    const float s = angle16_sin(angle), c = angle16_cos(angle);
    // With s = 1 and c = 0, row 0 becomes minus the old row 2, and row 2 the old row 0.
    const float r[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    matrix_affine::RotateRows(out, r, m);
}

void MatrixRotateX16(float out[4][4], const float m[4][4], int32_t angle) {
    const float s = angle16_sin(angle), c = angle16_cos(angle);
    const float r[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    matrix_affine::RotateRows(out, r, m);
}

void MatrixLookAt(float out[4][4], const float eye[3], const float target[3], const float up[3]) {
    // z points from target back to eye, so the view looks along -z. The eye must differ from the
    // target, and up must not be parallel to z, because normalise divides by the length untested.
    float z[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    const auto normalise = [](float* v) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) v[i] /= l;
    };
    normalise(z);
    float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
    normalise(x);
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    const auto dot = [eye](const float* a) { return a[0] * eye[0] + a[1] * eye[1] + a[2] * eye[2]; };
    // The axes go in as columns, which inverts the rotation, and row 3 brings the eye to the
    // origin. Eye (0, 0, 5) looking at the origin with up (0, 1, 0) gives row 3 = (0, 0, -5, 1).
    const float v[4][4] = {{x[0], y[0], z[0], 0}, {x[1], y[1], z[1], 0}, {x[2], y[2], z[2], 0},
                           {-dot(x), -dot(y), -dot(z), 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = v[r][c];
}

}  // namespace vqd
