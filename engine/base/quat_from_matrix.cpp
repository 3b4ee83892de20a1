/*
 * Converts three axis images to a quaternion, choosing a form whose radicand stays well above zero
 * for a rotation, so that the scale is accurate.
 */
#include "engine/base/quat_from_matrix.h"

#include <cmath>

namespace {
namespace quat_from_matrix_detail {

constexpr float kLeastRadicand = 1.1920929e-07f;  // 2^-23

// Half the refined reciprocal root of r, or 0 for a radicand too small to scale by.
float half_rsqrt(float r) {
    if (r <= kLeastRadicand) return 0.0f;
    const float e = 1.0f / std::sqrt(r);
    // The Newton step and the extra halving share the factor 0.25: r = 4 gives e = 0.5 and 0.5 *
    // (3 - 1) * 0.25 = 0.25.
    return e * (3.0f - r * e * e) * 0.25f;
}

}  // namespace quat_from_matrix_detail
}  // namespace

__m128 QuatFromMatrix(__m128 a, __m128 b, __m128 c) {
    using quat_from_matrix_detail::half_rsqrt;
    float fa[4], fb[4], fc[4];
    _mm_storeu_ps(fa, a);
    _mm_storeu_ps(fb, b);
    _mm_storeu_ps(fc, c);
    const float ax = fa[0], ay = fa[1], az = fa[2];
    const float bx = fb[0], by = fb[1], bz = fb[2];
    const float cx = fc[0], cy = fc[1], cz = fc[2];
    const float trace = ax + by + cz;
    if (trace >= 0.0f) {
        // For a rotation s is 4 w^2; the identity has trace 3, so s = 4, h = 0.25 and w = 1.
        const float s = 1.0f + trace;
        const float h = half_rsqrt(s);  // 1 / (4 w)
        return _mm_setr_ps((bz - cy) * h, (cx - az) * h, (ay - bx) * h, s * h);
    }
    if (ax >= by && ax >= cz) {
        // Here s is 4 x^2: a half turn about x, diagonal (1, -1, -1), gives s = 4 and x = 1.
        const float s = 1.0f + ax - by - cz;
        const float h = half_rsqrt(s);
        return _mm_setr_ps(s * h, (bx + ay) * h, (cx + az) * h, (bz - cy) * h);
    }
    if (by >= cz) {
        const float s = 1.0f + by - ax - cz;
        const float h = half_rsqrt(s);
        return _mm_setr_ps((bx + ay) * h, s * h, (cy + bz) * h, (cx - az) * h);
    }
    const float s = 1.0f + cz - ax - by;
    const float h = half_rsqrt(s);
    return _mm_setr_ps((cx + az) * h, (cy + bz) * h, s * h, (ay - bx) * h);
}
