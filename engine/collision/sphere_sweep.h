// Sweeps of a moving sphere against a shape: where it first touches. A moving_sphere reports the step
// fraction t (0 to 1) and the centres at t; a swept sphere (the segment from the start to the end centre
// with the radius in the start's w) reports the centre at contact and the contact point.
//
// Results: 0 no contact (outputs not written unless stated), 1 contact during the motion, 2 touching at
// the start (the reported centre is then the whole start vector, radius included).
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

int32_t sweep_sphere_sphere(vec4* centre, vec4* t, const moving_sphere& a, const sphere& b);
int32_t sweep_sphere_pair(vec4* centre_a, vec4* centre_b, vec4* t, const moving_sphere& a, const moving_sphere& b);
int32_t sweep_sphere_moving_aabb(vec4* sphere_centre, vec4* box_centre, vec4* t, const moving_sphere& s,
                                 const moving_aabox& box);

int32_t sweep_sphere_aabb(vec4* centre, vec4* contact, const segment& swept, const aabox& box);
int32_t sweep_sphere_obb(vec4* centre, vec4* contact, const segment& swept, const orbox& box);
// A capsule is a segment with the radius in its start's w; the plain segment has none.
int32_t sweep_sphere_capsule(vec4* centre, vec4* contact, const segment& swept, const segment& capsule);
int32_t sweep_sphere_segment(vec4* centre, vec4* contact, const segment& swept, const segment& s);
int32_t sweep_sphere_plane(vec4* centre, vec4* contact, const segment& swept, const plane& p);

// The face first, then the edges.
int32_t sweep_sphere_quad(vec4* centre, vec4* contact, const segment& swept, const quadrangle& q);
int32_t sweep_sphere_triangle(vec4* centre, vec4* contact, const segment& swept, const triangle& t);
// The face only.
int32_t sweep_sphere_quad_face(vec4* centre, vec4* contact, const segment& swept, const quadrangle& q);
int32_t sweep_sphere_triangle_face(vec4* centre, vec4* contact, const segment& swept, const triangle& t);
// The edges only, as capsules of the sphere's radius.
int32_t sweep_sphere_quad_edges(vec4* centre, vec4* contact, const segment& swept, const quadrangle& q);
int32_t sweep_sphere_triangle_edges(vec4* centre, vec4* contact, const segment& swept, const triangle& t);

}  // namespace ct
