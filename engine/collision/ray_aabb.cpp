#include "engine/collision/ray_aabb.h"

#include <cmath>

#include "engine/collision/shape_math.h"

namespace ct {

uint8_t intersect_ray_aabb(vec4* out, const aabox& box, const segment& ray) {
    const vec4& centre = box.centre;
    const vec4& half = box.half;
    const vec4& origin = ray.start;
    const vec4& dir = ray.direction;

    // Sphere early-out: an origin outside the enclosing sphere that moves away from it, or whose line
    // misses it, cannot meet the box.
    const vec4 m = origin - centre;
    const float k = dot(m, m) - centre.w * centre.w;
    const float b = dot(m, dir);
    if (k > 0.0f && b <= 0.0f && b * b - k <= 0.0f) return 0;

    float entry = -kFloatMax, exit = kFloatMax;
    for (int i = 0; i < 3; ++i) {
        const float d = centre[i] - origin[i];
        if (std::fabs(dir[i]) <= kZeroTolerance) {
            // Parallel to this slab: no division takes part; the origin must lie within it.
            if (std::fabs(d) > half[i]) return 0;
            continue;
        }
        const float t1 = (d - half[i]) / dir[i];
        const float t2 = (d + half[i]) / dir[i];
        const float lo = t1 < t2 ? t1 : t2, hi = t1 < t2 ? t2 : t1;
        if (lo > entry) entry = lo;
        if (hi < exit) exit = hi;
    }
    if (exit < entry || exit < 0.0f) return 0;
    *out = origin + dir * (entry > 0.0f ? entry : 0.0f);
    return 1;
}

}  // namespace ct
