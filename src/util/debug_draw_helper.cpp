#include "src/util/debug_draw_helper.h"

namespace Brix {

const uint8_t kBoxEdgeCorners[kBoxEdgeVertexCount] = {0, 1, 4, 5, 2, 3, 6, 7, 0, 4, 1, 5,
                                                      2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7};

namespace {

vec4 CornerOffset(const vec4& half, int i) {
    return vec4{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z, 0.0f};
}

// v turned by the unit quaternion q.
vec4 Rotate(const vec4& q, const vec4& v) {
    const float tx = 2.0f * (q.y * v.z - q.z * v.y);
    const float ty = 2.0f * (q.z * v.x - q.x * v.z);
    const float tz = 2.0f * (q.x * v.y - q.y * v.x);
    return vec4{v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
                v.z + q.w * tz + (q.x * ty - q.y * tx), 0.0f};
}

}  // namespace

void box_corners_aabb(const vec4& centre, const vec4& half, vec4 out[8]) {
    for (int i = 0; i < 8; ++i) {
        const vec4 o = CornerOffset(half, i);
        out[i] = vec4{centre.x + o.x, centre.y + o.y, centre.z + o.z, 1.0f};
    }
}

void box_corners_obb(const vec4& centre, const vec4& half, const vec4& rotation, vec4 out[8]) {
    for (int i = 0; i < 8; ++i) {
        const vec4 o = Rotate(rotation, CornerOffset(half, i));
        out[i] = vec4{centre.x + o.x, centre.y + o.y, centre.z + o.z, 1.0f};
    }
}

void box_edge_vertices(const vec4 corners[8], uint32_t colour, line_vertex out[kBoxEdgeVertexCount]) {
    for (int i = 0; i < kBoxEdgeVertexCount; ++i) {
        const vec4& c = corners[kBoxEdgeCorners[i]];
        out[i] = line_vertex{c.x, c.y, c.z, colour};
    }
}

}  // namespace Brix
