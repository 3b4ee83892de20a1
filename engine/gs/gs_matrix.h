// Small helpers on 4x4 float matrices in the row-vector convention (a point is a row vector multiplied
// from the left; row 3 holds the translation) used by the transform and constant-bank setters.
#pragma once

#include <cstring>

namespace vqd {

struct gs_mat4 {
    float m[4][4];
};

inline gs_mat4 gs_mat4_load(const float* p) {
    gs_mat4 r;
    std::memcpy(r.m, p, sizeof r.m);
    return r;
}

inline gs_mat4 gs_mat4_identity() {
    gs_mat4 r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

inline gs_mat4 gs_mat4_transpose(const gs_mat4& a) {
    gs_mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
    return r;
}

// a x b: each row of a times b.
inline gs_mat4 gs_mat4_mul(const gs_mat4& a, const gs_mat4& b) {
    gs_mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Bit-for-bit equality (0.0 and -0.0 differ, a NaN equals the same NaN).
inline bool gs_mat4_same_bits(const float* a, const float* b, size_t floats = 16) {
    return std::memcmp(a, b, floats * sizeof(float)) == 0;
}

}  // namespace vqd
