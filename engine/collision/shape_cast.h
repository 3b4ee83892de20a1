// Segment casts in the form a walk needs: where a segment first meets a shape, with a start inside a
// solid shape reported as result 2 (the point being the start) and the flat shapes seen one-sided (only
// a segment running against the normal meets them).
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

// Where the segment crosses the plane (the plane constant read from the w of its point): 1 with the
// point, else 0. A segment lying in the plane meets it at its start.
uint8_t intersect_segment_plane(vec4* out, const segment& s, const plane& p);

// One-sided: 0 at once unless the segment runs against the normal.
uint8_t cast_segment_plane_front(vec4* out, const segment& s, const plane& p);
uint8_t cast_segment_quad_front(vec4* out, const segment& s, const quadrangle& q);
uint8_t cast_segment_triangle_front(vec4* out, const segment& s, const triangle& t);

// 2 with the start when it lies inside (or on) the shape, 1 with the entry point, else 0. The box casts
// leave the ray's entry point in the output when it lies beyond the segment.
int32_t cast_segment_aabb(vec4* out, const segment& s, const aabox& box);
int32_t cast_segment_obb(vec4* out, const segment& s, const orbox& box);
int32_t cast_segment_sphere(vec4* out, const segment& s, const sphere& sph);
int32_t cast_segment_capsule(vec4* out, const segment& s, const segment& capsule);

}  // namespace ct
