/*
 * Inverts a 4x4 matrix in plain floats and adapts rows of vec4 to the SSE quaternion builder. Both
 * functions work on local copies and write or return their results at the end, without shared
 * state.
 */
#include "engine/collision/collision_matrix.h"

#include "engine/base/quat_from_matrix.h"
#include "engine/collision/shape_math.h"

void InvertMatrix44(ct::vec4 out[4], const ct::vec4 m[4]) {
    // All of m is copied before out is written, so out and m may be the same array.
    float a[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) a[r][c] = m[r][c];
    }
    // Cofactors of the 4x4 matrix through its 2x2 sub-determinants.
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    // s0 to s5 are the 2x2 determinants of rows 0 and 1, c0 to c5 those of rows 2 and 3, for the
    // column pairs 01, 02, 03, 12, 13, 23 in that order.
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
    // Each s is paired with the c of the two remaining columns, hence s0 with c5. For the diagonal
    // 2, 2, 2, 1, s0 = 4 and c5 = 2 give det = 8, and b[0][0] becomes 2 * 2 / 8 = 0.5.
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

// The argument types select the __m128 overload inside, so this is no recursion. The fourth lane
// of each row is replaced by 0, so whatever the caller keeps in w has no influence.
ct::vec4 QuatFromMatrix(const ct::vec4 rows[3]) {
    // Rows that are the images of the axes are the columns of the rotation matrix.
    const __m128 q = QuatFromMatrix(_mm_setr_ps(rows[0].x, rows[0].y, rows[0].z, 0.0f),
                                    _mm_setr_ps(rows[1].x, rows[1].y, rows[1].z, 0.0f),
                                    _mm_setr_ps(rows[2].x, rows[2].y, rows[2].z, 0.0f));
    float f[4];
    _mm_storeu_ps(f, q);
    return ct::vec4{f[0], f[1], f[2], f[3]};
}
