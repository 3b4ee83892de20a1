// Debug drawing of boxes as their twelve edges.
#pragma once

#include <cstdint>

#include "src/util/math_helper.h"

namespace Brix {

constexpr int kBoxEdgeVertexCount = 24;
// Corner indices of the 12 edges; corner i is at +half-extent on x for bit 0, y for bit 1, z for bit 2.
extern const uint8_t kBoxEdgeCorners[kBoxEdgeVertexCount];

struct line_vertex {
    float x, y, z;
    uint32_t colour;
};

// The eight corners of an axis-aligned box and of a box turned by a rotation quaternion.
void box_corners_aabb(const vec4& centre, const vec4& half, vec4 out[8]);
void box_corners_obb(const vec4& centre, const vec4& half, const vec4& rotation, vec4 out[8]);
// The 24 line vertices of the box's edges.
void box_edge_vertices(const vec4 corners[8], uint32_t colour, line_vertex out[kBoxEdgeVertexCount]);

}  // namespace Brix
