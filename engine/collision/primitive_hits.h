// The geometric helpers of the primitive hit routines: the face normal of a box at a point on it, the
// closest point of an oriented box, and a ray against a quadrangle.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

// The normal of the face the point lies nearest to (faces within 2^-23 of each other summed), normalised.
vec4 aabox_face_normal(const aabox& box, const vec4& point);
vec4 orbox_face_normal(const orbox& box, const vec4& point);
// The box point nearest to `point` into *out; the squared distance between them (0 inside).
float closest_point_orbox(vec4* out, const vec4& point, const orbox& box);
// The ray's crossing of the quadrangle's plane (written whenever it lies ahead); 1 when strictly inside.
uint8_t intersect_ray_quad(vec4* out, const ray& r, const quadrangle& q);

}  // namespace ct
