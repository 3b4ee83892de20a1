// The push-vector scheme the box and hull manifold routines share: the sweep vector, and an edge of the
// first shape swept against the faces of a box.
#pragma once

#include <cstdint>

#include "engine/physics/phys_shape.h"

namespace vqd {

// Scale of the push vector over the penetration depth.
constexpr float kPushScale = 1.0078125f;

// M = n × depth × kPushScale, or A's motion relative to B over the step when that motion approaches B along
// M (rel · M > 2^-16), so that swept features start where they were.
vec4 push_vector(const vec4& n, float depth, const vec4& centre_a, const vec4& previous_a, const vec4& centre_b,
                 const vec4& previous_b);

// The edge O + t·P of shape A clipped against the box's face planes; the entering and (unless adjacent to
// it) the leaving face each give at most one edge-edge contact (normal from A's edge point to B's). The
// number of contacts appended.
int edge_against_box(cphys_contact& work, cphys_contact_buffer& out, const vec4& o, const vec4& p,
                     const vec4 box_corner[8], const vec4 box_normal[6], const vec4& m, cphys_shape* a,
                     cphys_shape* b);

}  // namespace vqd
