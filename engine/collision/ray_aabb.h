// Ray against axis-aligned box: the leaf test that the collision queries run on the bounds of tree nodes
// and primitives before a primitive's own test, and the entry test of the box casts and sweeps.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

// The ray is the segment's start and unit direction (its length plays no part); the box's centre carries
// in w the radius of a sphere around the centre that encloses the box. On a hit writes the entry point
// (the origin when it lies inside) and returns 1; on a miss leaves out untouched and returns 0. Callers
// that need the point within a segment check that themselves.
uint8_t intersect_ray_aabb(vec4* out, const aabox& box, const segment& ray);

}  // namespace ct
