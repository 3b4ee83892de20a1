// Tests of a ray or a segment against one shape: oriented box, sphere, capsule, axis-aligned box,
// quadrangle and triangle. The intersect forms give the point where the ray or segment first meets the
// shape; the test forms only whether it does. Results are byte truth values; an out point is written only
// on 1.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

// The entry point of a ray into an oriented box (the origin when it starts inside).
uint8_t intersect_ray_obb(vec4* out, const orbox& box, const ray& r);
uint8_t test_ray_obb(const orbox& box, const ray& r);

// The entry point of a segment into a sphere (the start when it starts inside).
uint8_t intersect_segment_sphere(vec4* out, const sphere& s, const segment& seg);
// The entry point of a segment into a capsule (a segment with the radius in its start's w).
uint8_t intersect_segment_capsule(vec4* out, const segment& seg, const segment& capsule);

// Whether a segment touches a box.
uint8_t test_segment_aabb(const segment& seg, const aabox& box);
uint8_t test_segment_obb(const orbox& box, const segment& seg);

// Where a segment meets a polygon: the crossing of its plane when that lies inside (or on an edge), or,
// for a segment lying in the plane, the middle of its part inside the polygon.
uint8_t intersect_segment_quad(vec4* out, const segment& seg, const quadrangle& q);
uint8_t intersect_segment_triangle(vec4* out, const segment& seg, const triangle& t);
uint8_t test_segment_quad(const segment& seg, const quadrangle& q);
uint8_t test_segment_triangle(const segment& seg, const triangle& t);

}  // namespace ct
