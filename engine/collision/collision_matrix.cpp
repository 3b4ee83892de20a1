#include "engine/collision/collision_matrix.h"

#include "engine/collision/shape_math.h"

void InvertMatrix44(ct::vec4 out[4], const ct::vec4 m[4]) {
    float a[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) a[r][c] = m[r][c];
    }
    // Cofactors of the 4x4 matrix through its 2x2 sub-determinants.
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    const float inv = 1.0f / det;
    float b[4][4];
    b[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
    b[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
    b[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
    b[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
    b[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
    b[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
    b[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
    b[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
    b[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
    b[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
    b[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
    b[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
    b[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
    b[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
    b[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
    b[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
    for (int r = 0; r < 4; ++r) out[r] = ct::vec4{b[r][0], b[r][1], b[r][2], b[r][3]};
}

ct::vec4 QuatFromMatrix(const ct::vec4 rows[3]) {
    const float m00 = rows[0].x, m01 = rows[0].y, m02 = rows[0].z;
    const float m10 = rows[1].x, m11 = rows[1].y, m12 = rows[1].z;
    const float m20 = rows[2].x, m21 = rows[2].y, m22 = rows[2].z;
    const float trace = m00 + m11 + m22;
    // Rows are the images of the axes, so the rotation matrix of the quaternion is their transpose:
    // R[i][j] = rows[j][i].
    if (trace > 0.0f) {
        const float r = ct::refined_rsqrt(trace + 1.0f) * 0.5f;  // 1 / (4 w)
        const float w = (trace + 1.0f) * r;
        return ct::vec4{(m12 - m21) * r, (m20 - m02) * r, (m01 - m10) * r, w};
    }
    if (m00 >= m11 && m00 >= m22) {
        const float s = 1.0f + m00 - m11 - m22;
        const float r = ct::refined_rsqrt(s) * 0.5f;
        return ct::vec4{s * r, (m01 + m10) * r, (m02 + m20) * r, (m12 - m21) * r};
    }
    if (m11 >= m22) {
        const float s = 1.0f - m00 + m11 - m22;
        const float r = ct::refined_rsqrt(s) * 0.5f;
        return ct::vec4{(m01 + m10) * r, s * r, (m12 + m21) * r, (m20 - m02) * r};
    }
    const float s = 1.0f - m00 - m11 + m22;
    const float r = ct::refined_rsqrt(s) * 0.5f;
    return ct::vec4{(m02 + m20) * r, (m12 + m21) * r, s * r, (m01 - m10) * r};
}
