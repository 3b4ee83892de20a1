// Sweeps of a moving axis-aligned box against another box, a plane, a quadrangle, a triangle or an
// oriented box: the first moment of contact t (the fraction of the box's motion, 0 to 1, written in all
// four lanes), the box's centre at t and a contact point. Results as the other sweeps: 0 none, 1 contact
// during the motion, 2 touching at the start. Also the builder of a box face as a quadrangle.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

// Box faces 0-5 are +X, -X, +Y, -Y, +Z, -Z, each wound counter-clockwise about its outward normal.
// Writes face `face` of the box into *out (plane constant in corner 0's w) and returns out.
quadrangle* aabb_face_quad(const aabox& box, quadrangle* out, int face);

int32_t sweep_aabb_aabb(vec4* centre_a, vec4* centre_b, vec4* t, const moving_aabox& a, const moving_aabox& b);
int32_t sweep_aabb_plane(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const plane& p);
int32_t sweep_aabb_quad(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const quadrangle& q);
int32_t sweep_aabb_triangle(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const triangle& tri);
// Only the boundary stage: polygon corners against the box's leading faces, polygon edges against its edges.
int32_t sweep_aabb_quad_edges(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const quadrangle& q);
int32_t sweep_aabb_triangle_edges(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box,
                                  const triangle& tri);
int32_t sweep_aabb_obb(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const orbox& obb);

}  // namespace ct
