// What the static-polygon routines read of one static shape, whatever its kind: its plane normal, its
// corners (4 for a quad, 3 for a triangle, 1 point for a plane) and, for quads and triangles, its bounds.
#pragma once

#include <cstdint>

#include "engine/physics/narrow_geometry.h"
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

// Where the path s -> e crosses a listed shape: inside a quad's or triangle's outline, or a plane from its front.
// True with the fraction of the path in *t.
inline bool static_path_crossing(const static_polygon_view& p, const vec4& s, const vec4& e, float* t) {
    if (p.corners == 4) return segment_crosses_quad(s, e, p.v, t) != 0;
    if (p.corners == 3) return segment_crosses_triangle(s, e, p.v, t) != 0;
    const float hs = ct::dot(p.normal, s - p.v[0]);
    const float he = ct::dot(p.normal, e - p.v[0]);
    if (!(hs > kPhysTiny) || !(he < 0.0f)) return false;
    *t = hs / (hs - he);
    return true;
}

// Whether x lies inside a listed quad's or triangle's outline; a plane has none, so always.
template <class Listed>
bool static_inside_outline(const Listed& p, const vec4& x) {
    if (p.view.corners == 4) return point_in_quad_outline(*static_cast<const cphys_static_quad*>(p.shape), x) != 0;
    if (p.view.corners == 3)
        return point_in_triangle_outline(*static_cast<const cphys_static_triangle*>(p.shape), x) != 0;
    return true;
}

// Phase 1 of a fast body: its path from c0 to each listed shape's deepest point e = c - normal x Rs; the shape whose
// crossing q leaves the longest gap q - e wins. The winner (null when no path crosses) with q, e and gap + normal.
template <class Listed>
const Listed* static_longest_gap(const Listed* const* lists, const int* counts, int list_count, const vec4& c,
                                 const vec4& c0, float Rs, vec4* kq, vec4* ke, vec4* kn) {
    float best = -kPhysFloatMax;
    const Listed* kept = nullptr;
    for (int l = 0; l < list_count; ++l)
        for (int i = 0; i < counts[l]; ++i) {
            const Listed& p = lists[l][i];
            const vec4 e = c - p.view.normal * Rs;
            float t = 0.0f;
            if (!static_path_crossing(p.view, c0, e, &t)) continue;
            const vec4 q = c0 + (e - c0) * t;
            const vec4 gap = q - e;
            const float g2 = ct::dot(gap, gap);
            if (g2 > best) best = g2, kept = &p, *kq = q, *ke = e, *kn = gap + p.view.normal;
        }
    return kept;
}

}  // namespace vqd
