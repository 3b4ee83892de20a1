/*
 * Clamps the sphere's centre to the box and compares squared distances, so no root is needed and
 * an exact touch overlaps.
 */
#include "engine/collision/sphere_obb.h"

#include "engine/collision/oriented_point.h"

namespace ct {

int32_t test_sphere_obb(const orbox& box, const vec4& sphere) {
    const vec4 c{sphere.x, sphere.y, sphere.z, 1.0f};
    const vec4 p = ClampPointToOrientedBox(c, box);
    const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    return dx * dx + dy * dy + dz * dz <= sphere.w * sphere.w ? 1 : 0;
}

}  // namespace ct
