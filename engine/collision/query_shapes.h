// The four query shapes of the gathers, visitors and blocking tests (axis-aligned box, oriented box,
// quadrangle, sphere) as small policies: whether the shape reaches a cell's cube, a polygon's bounding
// sphere, a polygon, and a primitive tree node's box. The set passes and tree walks are written once over
// these.
#pragma once

#include <cmath>

#include "engine/collision/box_overlap.h"
#include "engine/collision/box_sweep.h"
#include "engine/collision/collision_set.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/polygon_overlap.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/shape_math.h"

namespace ct {

// The cube of a set cell as a box (w the radius of its enclosing sphere).
inline aabox cell_cube(const set_cell& c) {
    return aabox{vec4{c.centre[0], c.centre[1], c.centre[2], c.half * 1.7320509f}, vec4{c.half, c.half, c.half, 0.0f}};
}

inline float distance_sq_to_aabox(const vec4& p, const aabox& b) {
    float sum = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float q = clampf(p[a], b.centre[a] - b.half[a], b.centre[a] + b.half[a]);
        sum += (q - p[a]) * (q - p[a]);
    }
    return sum;
}

// Per-axis overlap of two boxes (touching counts).
inline bool aaboxes_overlap(const aabox& a, const aabox& b) {
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(a.centre[k] - b.centre[k]) <= a.half[k] + b.half[k])) return false;
    }
    return true;
}

// The box around a quadrangle's four corners.
inline aabox quadrangle_box(const quadrangle& q) {
    vec4 lo = q.corner[0], hi = q.corner[0];
    for (int k = 1; k < 4; ++k) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::fmin(lo[a], q.corner[k][a]);
            hi[a] = std::fmax(hi[a], q.corner[k][a]);
        }
    }
    const vec4 half = with_w((hi - lo) * 0.5f, 0.0f);
    return aabox{with_w((lo + hi) * 0.5f, std::sqrt(dot(half, half))), half};
}

// Face 0-5 of a box primitive as a quadrangle: an axis-aligned box's own faces, an oriented box's faces
// of its local box turned by its rotation and moved to its centre.
inline void box_primitive_face(const ct_primitive& p, int face, quadrangle* out) {
    if (p.kind == kPrimitiveAabox) {
        aabb_face_quad(p.shape.box, out, face);
        return;
    }
    const orbox& b = p.shape.obox;
    aabb_face_quad(aabox{vec4{0.0f, 0.0f, 0.0f, b.centre.w}, b.half}, out, face);
    const rotation3 r = rotation_from_quat(b.rotation);
    out->normal = with_w(rotate(r, out->normal), 0.0f);
    for (int k = 0; k < 4; ++k) out->corner[k] = with_w(rotate(r, out->corner[k]) + b.centre, 0.0f);
    out->corner[0].w = dot(out->normal, out->corner[0]);
}

struct aabox_query {
    aabox box;
    vec4 centre() const { return box.centre; }
    bool cube(const aabox& c) const { return aaboxes_overlap(c, box); }
    bool bound(const vec4& s) const { return distance_sq_to_aabox(s, box) <= s.w * s.w; }
    bool polygon(const triangle& t) const { return test_aabb_triangle(box, t) != 0; }
    bool polygon(const quadrangle& q) const { return test_aabb_quad(box, q) != 0; }
    bool node(const aabox& b) const { return aaboxes_overlap(b, box); }
};

struct orbox_query {
    orbox box;
    vec4 centre() const { return box.centre; }
    bool cube(const aabox& c) const { return test_aabb_obb(c, box) != 0; }
    bool bound(const vec4& s) const { return distance_sq(s, ClampPointToOrientedBox(s, box)) <= s.w * s.w; }
    bool polygon(const triangle& t) const { return test_obb_triangle(box, t) != 0; }
    bool polygon(const quadrangle& q) const { return test_obb_quad(box, q) != 0; }
    bool node(const aabox& b) const { return test_aabb_obb(b, box) != 0; }
};

// The oriented box of the blocking test: cells and bounding spheres are measured against its world bounds.
struct orbox_block_query : orbox_query {
    aabox bounds;
    explicit orbox_block_query(const orbox& b) : orbox_query{b} { OrientedBoxWorldBounds(b, &bounds); }
    bool cube(const aabox& c) const { return aaboxes_overlap(c, bounds) && test_aabb_obb(c, box) != 0; }
    bool bound(const vec4& s) const { return distance_sq_to_aabox(s, bounds) <= s.w * s.w; }
};

struct quadrangle_query {
    quadrangle quad;
    aabox quad_box;
    explicit quadrangle_query(const quadrangle& q) : quad(q), quad_box(quadrangle_box(q)) {}
    vec4 centre() const { return quad_box.centre; }
    bool cube(const aabox& c) const { return aaboxes_overlap(c, quad_box) && test_aabb_quad(c, quad) != 0; }
    bool bound(const vec4& s) const { return distance_sq_to_aabox(s, quad_box) <= s.w * s.w; }
    bool polygon(const triangle& t) const { return test_triangle_quad(t, quad) != 0; }
    bool polygon(const quadrangle& q) const { return test_quad_quad(q, quad) != 0; }
    bool node(const aabox& b) const { return test_aabb_quad(b, quad) != 0; }
};

// The quadrangle of the visitors: cubes by the exact test alone, bounding spheres against the quadrangle.
struct quadrangle_visit_query : quadrangle_query {
    explicit quadrangle_visit_query(const quadrangle& q) : quadrangle_query(q) {}
    bool cube(const aabox& c) const { return test_aabb_quad(c, quad) != 0; }
    bool bound(const vec4& s) const { return test_sphere_quad(sphere{s}, quad) != 0; }
};

struct sphere_query {
    sphere ball;
    vec4 centre() const { return ball.centre; }
    bool cube(const aabox& c) const { return distance_sq_to_aabox(ball.centre, c) <= ball.centre.w * ball.centre.w; }
    bool bound(const vec4& s) const {
        const float r = ball.centre.w + s.w;
        return distance_sq(ball.centre, s) <= r * r;
    }
    bool polygon(const triangle& t) const { return test_sphere_triangle(ball, t) != 0; }
    bool polygon(const quadrangle& q) const { return test_sphere_quad(ball, q) != 0; }
    bool node(const aabox& b) const { return cube(b); }
};

}  // namespace ct
