/*
 * Decodes packed rotations and blends quaternions. Each function works on its arguments alone, and
 * the normalised blend ends in quat_normalize while the spherical one returns its weighted sum as
 * it is.
 */
#include "engine/model/quaternion.h"

#include <cmath>

namespace vqd {

quat4 quat_unpack32(uint32_t word) {
    float stored[3];
    for (int i = 0; i < 3; ++i) {
        const uint32_t field = (word >> (2 + 10 * i)) & 0x3FF;
        stored[i] = (float(field) - 512.0f) * 0.001710064f;
    }
    const float rest = 1.0f - (stored[0] * stored[0] + stored[1] * stored[1] + stored[2] * stored[2]);
    // Three stored values near the ends of their range, about ±0.87, can have squares adding up to
    // more than 1; the clamp keeps the root from becoming NaN.
    const float rebuilt = std::sqrt(rest > 0.0f ? rest : 0.0f);
    const uint32_t missing = word & 3;
    float out[4];
    // With missing = 1 the result is stored[0], rebuilt, stored[1], stored[2].
    for (uint32_t pos = 0, next = 0; pos < 4; ++pos) out[pos] = pos == missing ? rebuilt : stored[next++];
    return {out[0], out[1], out[2], out[3]};
}

quat4 quat_slerp(const quat4& a, const quat4& b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (std::fabs(d) < 1.0f / 8388608.0f) d = 0.0f;
    const float ad = std::fabs(d);
    float w0 = 1.0f - t;
    float w1 = t;
    // Nearer to 1 the sine approaches zero and the divisions below would break down, so the linear
    // weights stay.
    if (ad < 0.99998474f) {
        const float theta = std::atan2(std::sqrt(1.0f - ad * ad), ad);
        const float s = std::sin(theta);
        w0 = std::sin((1.0f - t) * theta) / s;
        w1 = std::sin(t * theta) / s;
    }
    // The weights came from |d|, so negating b's weight here selects the shorter arc.
    if (d < 0.0f) w1 = -w1;
    return {w0 * a.x + w1 * b.x, w0 * a.y + w1 * b.y, w0 * a.z + w1 * b.z, w0 * a.w + w1 * b.w};
}

quat4 quat_normalize(const quat4& q) {
    const float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (len2 <= 0.0f) return q;
    const float inv = 1.0f / std::sqrt(len2);
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

quat4 quat_nlerp(const quat4& a, const quat4& b0, float t) {
    quat4 b = b0;
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    const float s = 1.0f - t;
    return quat_normalize({s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w});
}

}  // namespace vqd
