// Ray against axis-aligned box: the leaf test that the collision queries run on the bounds of tree
// nodes and primitives before a primitive's own test.
#pragma once

#include <cstdint>

namespace ct {

// box[0] = centre (w: radius of a sphere around the centre that encloses the box), box[1] = half
// extents; ray[0] = origin, ray[1] = unit direction. On a hit writes the entry point (the origin when
// it lies inside) and returns 1; on a miss leaves out untouched and returns 0.
int32_t intersect_ray_aabb(float out[4], const float box[2][4], const float ray[2][4]);

}  // namespace ct
