// What the static-polygon routines read of one static shape, whatever its kind: its plane normal, its
// corners (4 for a quad, 3 for a triangle, 1 point for a plane) and, for quads and triangles, its bounds.
#pragma once

#include <cstdint>

#include "engine/physics/phys_shape.h"

namespace vqd {

struct static_polygon_view {
    bool valid = false;
    int corners = 0;  // 4 quad, 3 triangle, 1 plane
    vec4 normal{};
    vec4 v[4]{};
    vec4 bounds_centre{};
    vec4 bounds_half{};
};

// A shape that is not one of the three static kinds gives a view that is not valid and is skipped.
inline static_polygon_view view_static(const cphys_shape* s) {
    static_polygon_view p;
    switch (s->kind) {
        case kShapeStaticQuad: {
            const auto* q = static_cast<const cphys_static_quad*>(s);
            p.corners = 4;
            p.normal = zero_w(q->normal);
            for (int i = 0; i < 4; ++i) p.v[i] = zero_w(q->corner[i]);
            p.bounds_centre = zero_w(q->bounds_centre);
            p.bounds_half = zero_w(q->bounds_half);
            break;
        }
        case kShapeStaticTriangle: {
            const auto* t = static_cast<const cphys_static_triangle*>(s);
            p.corners = 3;
            p.normal = zero_w(t->normal);
            for (int i = 0; i < 3; ++i) p.v[i] = zero_w(t->corner[i]);
            p.v[3] = p.v[2];
            p.bounds_centre = zero_w(t->bounds_centre);
            p.bounds_half = zero_w(t->bounds_half);
            break;
        }
        case kShapeStaticPlane: {
            const auto* pl = static_cast<const cphys_static_plane*>(s);
            p.corners = 1;
            p.normal = zero_w(pl->normal);
            p.v[0] = p.v[1] = p.v[2] = p.v[3] = zero_w(pl->point);
            break;
        }
        default: return p;
    }
    p.valid = true;
    return p;
}

}  // namespace vqd
