#include "engine/gs/ray_aabb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ct {

namespace {
constexpr float kParallelLimit = 1.52587890625e-05f;  // 2^-16
constexpr float kFloatMax = std::numeric_limits<float>::max();
}  // namespace

int32_t intersect_ray_aabb(float out[4], const float box[2][4], const float ray[2][4]) {
    const float* centre = box[0];
    const float* half = box[1];
    const float* origin = ray[0];
    const float* dir = ray[1];

    // Sphere early-out: an origin outside the enclosing sphere that moves away from it, or whose line
    // misses it, cannot meet the box.
    float m[3], c = 0.0f, b = 0.0f;
    for (int i = 0; i < 3; ++i) {
        m[i] = origin[i] - centre[i];
        c += m[i] * m[i];
        b += m[i] * dir[i];
    }
    c -= centre[3] * centre[3];
    if (c > 0.0f && b <= 0.0f && b * b - c <= 0.0f) return 0;

    float nearT = -kFloatMax, farT = kFloatMax;
    for (int i = 0; i < 3; ++i) {
        const float d = centre[i] - origin[i];
        if (std::fabs(dir[i]) <= kParallelLimit) {
            // Parallel to this slab: no division takes part; the origin must lie within it.
            if (half[i] < std::fabs(d)) return 0;
            continue;
        }
        const float inv = 1.0f / dir[i];
        const float t1 = (d - half[i]) * inv;
        const float t2 = (d + half[i]) * inv;
        nearT = std::max(nearT, std::min(t1, t2));
        farT = std::min(farT, std::max(t1, t2));
    }
    if (farT < nearT || farT < 0.0f) return 0;
    const float t = std::max(nearT, 0.0f);
    for (int i = 0; i < 4; ++i) out[i] = origin[i] + t * dir[i];
    return 1;
}

}  // namespace ct
