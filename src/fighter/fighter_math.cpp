/*
 * Converts 16-bit angles and rotation matrices into quaternions, and uses them to turn vectors,
 * matrices and poses. Matrices hold their axes in rows 0-2, so a point is multiplied from the
 * left. The matrix-to-quaternion path takes its square root through a reciprocal estimate and one
 * Newton step, so its result is only close to unit length; PoseTransformByMatrix normalises it
 * before multiplying it onto the pose's orientation.
 */
#include "src/fighter/fighter_math.h"

#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/base/angle.h"

namespace {
namespace fighter_math {

// The hardware reciprocal-square-root estimate where there is one; its bits differ between processors, and
// the Newton step that follows brings it to float precision.
float RsqrtEstimate(float s) {
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(s)));
#else
    return 1.0f / std::sqrt(s);
#endif
}

// 0.5 / sqrt(s) through the estimate and one Newton step; 0 for s not above 2^-23.
float HalfRsqrt(float s) {
    // Written as a negated comparison so that a NaN also returns 0.
    if (!(s > 0x1p-23f)) return 0.0f;
    const float y0 = RsqrtEstimate(s);
    // The Newton step is y0 * (3 - s * y0 * y0) / 2; the further half that callers want makes the
    // factor 0.25.
    return y0 * (3.0f - s * y0 * y0) * 0.25f;
}

void HalfAngle(int32_t angle, float* s, float* c) {
    // The sign is taken from bit 15 before halving, so 0xC000 is -16384 and halves to -8192, not
    // to 24576.
    const int32_t half = static_cast<int16_t>(angle & 0xFFFF) >> 1;
    if ((half & 0xFFFF) == 0) {
        *s = 0.0f;
        *c = 1.0f;
        return;
    }
    *s = vqd::angle16_sin(half);
    *c = vqd::angle16_cos(half);
}

}  // namespace fighter_math
}  // namespace

Vec4f RotateVectorY16(const Vec4f& v, int32_t angle) {
    const float s = vqd::angle16_sin(angle);
    const float c = vqd::angle16_cos(angle);
    return Vec4f{v.x * c + v.z * s, v.y, v.z * c - v.x * s, 0.0f};
}

Vec4f QuatFromAngles16(int32_t az, int32_t ax, int32_t ay) {
    float s1, c1, s2, c2, s3, c3;
    fighter_math::HalfAngle(az, &s1, &c1);
    fighter_math::HalfAngle(ax, &s2, &c2);
    fighter_math::HalfAngle(ay, &s3, &c3);
    return Vec4f{s1 * s3 * c2 + c1 * c3 * s2, s3 * c2 * c1 - c3 * s2 * s1, c3 * c2 * s1 - s3 * s2 * c1,
                 s3 * s2 * s1 + c3 * c2 * c1};
}

Vec4f QuatFromMatrix(const float m[4][4]) {
    const float t = m[0][0] + m[1][1] + m[2][2];
    // s is four times the square of the component being solved, so s * h is that component. The
    // identity has t = 3, s = 4, h = 0.25 and w = 1. With a negative trace the largest diagonal
    // element picks the component, which keeps s away from zero: a half turn about x, diagonal (1,
    // -1, -1), gives s = 4 and x = 1.
    if (t >= 0.0f) {
        const float s = 1.0f + t;
        const float h = fighter_math::HalfRsqrt(s);
        return Vec4f{(m[1][2] - m[2][1]) * h, (m[2][0] - m[0][2]) * h, (m[0][1] - m[1][0]) * h, s * h};
    }
    if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        const float s = 1.0f + m[0][0] - m[1][1] - m[2][2];
        const float h = fighter_math::HalfRsqrt(s);
        return Vec4f{s * h, (m[0][1] + m[1][0]) * h, (m[2][0] + m[0][2]) * h, (m[1][2] - m[2][1]) * h};
    }
    if (m[1][1] >= m[2][2]) {
        const float s = 1.0f + m[1][1] - m[0][0] - m[2][2];
        const float h = fighter_math::HalfRsqrt(s);
        return Vec4f{(m[0][1] + m[1][0]) * h, s * h, (m[1][2] + m[2][1]) * h, (m[2][0] - m[0][2]) * h};
    }
    const float s = 1.0f + m[2][2] - m[0][0] - m[1][1];
    const float h = fighter_math::HalfRsqrt(s);
    return Vec4f{(m[2][0] + m[0][2]) * h, (m[1][2] + m[2][1]) * h, s * h, (m[0][1] - m[1][0]) * h};
}

float (*MatrixRotateByQuat(float out[4][4], const Vec4f& q, const float m[4][4]))[4] {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float r[3][3] = {
        {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * z * x - 2 * w * y},
        {2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x},
        {2 * z * x + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y},
    };
    // Built aside because out may be m: writing row 0 directly would change what rows 1 and 2 are
    // made from.
    float rows[3][4];
    for (int i = 0; i < 3; ++i)
        for (int lane = 0; lane < 4; ++lane)
            rows[i][lane] = r[i][0] * m[0][lane] + r[i][1] * m[1][lane] + r[i][2] * m[2][lane];
    for (int lane = 0; lane < 4; ++lane) out[3][lane] = m[3][lane];
    for (int i = 0; i < 3; ++i)
        for (int lane = 0; lane < 4; ++lane) out[i][lane] = rows[i][lane];
    return out;
}

Vec4f QuatMultiply(const Vec4f& a, const Vec4f& b) {
    return Vec4f{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                 a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Pose* PoseTransformByMatrix(Pose* out, const Pose& p, const float m[4][4]) {
    Vec4f qm = QuatFromMatrix(m);
    const float len2 = qm.x * qm.x + qm.y * qm.y + qm.z * qm.z + qm.w * qm.w;
    if (len2 > 0.0f) {
        const float inv = 1.0f / std::sqrt(len2);
        qm = Vec4f{qm.x * inv, qm.y * inv, qm.z * inv, qm.w * inv};
    }
    const Vec4f& v = p.position;
    Vec4f position{v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
                   v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
                   v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2], v.w};
    const Vec4f orientation = QuatMultiply(qm, p.orientation);
    // Position and orientation are complete before the first write, so out may point at p itself.
    out->second = p.second;
    out->position = position;
    out->orientation = orientation;
    return out;
}
