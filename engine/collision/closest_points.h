// Closest points and squared distances between rays, lines, segments and polygons. Capsule tests
// everywhere compare the squared distance of two axes with the square of the summed radii.
#pragma once

#include "engine/collision/shape_records.h"

namespace ct {

// The closest points of two segments (radii in the start w are ignored); returns the squared distance
// between them in all four lanes. Both points are always written.
vec4 closest_segment_segment(vec4* on_a, vec4* on_b, const segment& a, const segment& b);
// The closest points of two rays.
vec4 closest_ray_ray(vec4* on_a, vec4* on_b, const ray& a, const ray& b);
// The closest points of a ray and a segment.
vec4 closest_ray_segment(vec4* on_ray, vec4* on_segment, const ray& r, const segment& s);
// The point of line B nearest to line A (both rays read as infinite lines); for parallel lines the point
// one unit behind B's origin, which callers reject by their own range test.
vec4 closest_line_line(const ray& a, const ray& b);

// The point of a polygon nearest to p; a point on the boundary is moved 2^-16 towards the polygon's
// centre. Returns the squared distance (to the boundary point before that move).
vec4 closest_point_quad(vec4* out, const vec4& p, const quadrangle& q);
vec4 closest_point_triangle(vec4* out, const vec4& p, const triangle& t);
// The squared distance from p to a polygon.
vec4 distance_sq_point_quad(const vec4& p, const quadrangle& q);
vec4 distance_sq_point_triangle(const vec4& p, const triangle& t);

}  // namespace ct
