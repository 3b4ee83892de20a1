/*
 * Solves nearest-point problems between rays, lines and segments, and between a point and a
 * polygon, in terms of parameters along unit directions. The segment and ray functions find those
 * parameters, limit them to the shapes' extents and then measure between the two points they
 * wrote. The quadrangle and triangle functions share nearest_of_polygon; the closest_point pair
 * also moves a boundary result inwards, while the distance_sq pair drops the point. Directions and
 * normals must have unit length, since lengths and projections are taken from them without
 * dividing. No state is kept between calls.
 */
#include "engine/collision/closest_points.h"

#include <cmath>

#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace closest_points {

// The polygon's projection of p when that lies inside, else the nearest point of its edges (edges in
// corner order, the first of equal distances kept). Returns the squared distance; *on_edge says which.
float nearest_of_polygon(vec4* point, bool* on_edge, const vec4& p, const vec4& normal, const vec4* corner,
                         int count) {
    // Signed distance along the normal from p to the plane, whose constant sits in corner 0's w.
    // With normal +Y, w = 2 and p.y = 5, h is -3, the projection lands at y = 2 and the result is
    // 9.
    const float h = corner[0].w - dot(normal, p);
    const vec4 g = p + normal * h;
    if (point_in_corners(g, corner, count)) {
        *point = g;
        *on_edge = false;
        return h * h;
    }
    float best = kFloatMax;
    vec4 best_point = corner[0];
    for (int i = 0; i < count; ++i) {
        const vec4& a = corner[i];
        const vec4 edge = corner[(i + 1) % count] - a;
        const vec4 u = safe_normalize(edge);
        // Clamping to 0 and the edge's length keeps q between the edge's two corners.
        const vec4 q = a + u * clampf(dot(p - a, u), 0.0f, std::sqrt(dot(edge, edge)));
        const float d = distance_sq(q, p);
        if (d < best) {
            best = d;
            best_point = q;
        }
    }
    *point = best_point;
    *on_edge = true;
    return best;
}

// The boundary point moved 2^-16 towards the centre of the corners.
vec4 nudge_inwards(const vec4& q, const vec4* corner, int count) {
    vec4 sum = corner[0];
    for (int i = 1; i < count; ++i) sum = sum + corner[i];
    // The centre is the mean of the corners; a count other than 4 is averaged as a triangle.
    const vec4 centre = sum * (count == 4 ? 0.25f : 1.0f / 3.0f);
    return q + safe_normalize(centre - q) * kZeroTolerance;
}

vec4 closest_point_polygon(vec4* out, const vec4& p, const vec4& normal, const vec4* corner, int count) {
    vec4 q;
    bool on_edge;
    const float d = nearest_of_polygon(&q, &on_edge, p, normal, corner, count);
    *out = on_edge ? nudge_inwards(q, corner, count) : q;
    return splat(d);
}

}  // namespace closest_points
}  // namespace

vec4 closest_segment_segment(vec4* on_a, vec4* on_b, const segment& a, const segment& b) {
    const float la = a.end.w, lb = b.end.w;
    // The directions are scaled to full length, so s and t run from 0 to 1 along the segments and
    // la * la can stand for the squared length of da.
    const vec4 da = a.direction * la, db = b.direction * lb;
    const vec4 r = a.start - b.start;
    float s = 0.0f, t = 0.0f;
    // Segments too short to divide by their squared length are treated as points and keep
    // parameter 0.
    const bool a_point = la < kZeroTolerance, b_point = lb < kZeroTolerance;
    if (a_point && b_point) {
        // both are points: their starts
    } else if (a_point) {
        t = clampf(dot(db, r) / (lb * lb), 0.0f, 1.0f);
    } else if (b_point) {
        s = clampf(-dot(da, r) / (la * la), 0.0f, 1.0f);
    } else {
        const float aa = la * la, e = lb * lb;
        const float bb = dot(da, db), c = dot(da, r), f = dot(db, r);
        const float denom = aa * e - bb * bb;
        // First the best s on the infinite line of B, clamped to A. A zero denominator means
        // parallel segments, where s = 0 serves as a starting value.
        s = denom != 0.0f ? clampf((bb * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
        const float tn = bb * s + f;
        if (tn < 0.0f) {
            t = 0.0f;
            // Clamping t to an end of B invalidates s, so s is solved again for that end. For A
            // from (0,0,0) along +X with length 4 and B from (6,1,0) along +Y with length 2, tn is
            // -2, so t = 0, s = 24/16 is clamped to 1 and the squared distance is 5.
            s = clampf(-c / aa, 0.0f, 1.0f);
        } else if (tn > e) {
            t = 1.0f;
            s = clampf((bb - c) / aa, 0.0f, 1.0f);
        } else {
            t = tn / e;
        }
    }
    *on_a = a.start + da * s;
    *on_b = b.start + db * t;
    return splat(distance_sq(*on_a, *on_b));
}

vec4 closest_ray_ray(vec4* on_a, vec4* on_b, const ray& a, const ray& b) {
    const vec4 &oa = a.origin, &ob = b.origin, &ua = a.direction, &ub = b.direction;
    const float c = dot(ua, ub);
    // Nearly parallel directions would make 1 - c * c vanish below, so each origin is projected
    // onto the other ray instead, moving forwards only.
    if (std::fabs(c) >= kParallelDirections) {
        const float ta = dot(oa - ob, ua);
        *on_a = oa - ua * (ta < 0.0f ? ta : 0.0f);
        const float tb = dot(ob - *on_a, ub);
        *on_b = ob - ub * (tb < 0.0f ? tb : 0.0f);
    } else {
        const float e = dot(ob - oa, ua), f = dot(oa - ob, ub);
        const float k = 1.0f / (1.0f - c * c);
        const float s = (f * c + e) * k, t = (e * c + f) * k;
        // If one ray's parameter is negative, its nearest point is its origin, and the other ray
        // takes its projection of that origin (e or f) in place of the joint solution.
        float pa = t < 0.0f ? e : s;
        float pb = s < 0.0f ? f : t;
        if (pa < 0.0f) pa = 0.0f;
        if (pb < 0.0f) pb = 0.0f;
        *on_a = oa + ua * pa;
        *on_b = ob + ub * pb;
    }
    return splat(distance_sq(*on_a, *on_b));
}

vec4 closest_ray_segment(vec4* on_ray, vec4* on_segment, const ray& r, const segment& s) {
    const vec4 &oa = r.origin, &ua = r.direction, &ob = s.start, &ub = s.direction;
    const float lb = s.end.w;
    const float c = dot(ua, ub);
    vec4 q;
    if (std::fabs(c) >= kParallelDirections) {
        q = ob + ub * clampf(dot(oa - ob, ub), 0.0f, lb);
        const float ta = dot(oa - q, ua);
        *on_ray = oa - ua * (ta < 0.0f ? ta : 0.0f);
    } else {
        const float e = dot(ob - oa, ua);
        const float cc = e > 0.0f ? c : 0.0f;
        const float t = clampf((dot(oa - ob, ub) + e * cc) / (1.0f - cc * cc), 0.0f, lb);
        q = ob + ub * t;
        // The ray's point comes from the already clamped q, so the two results belong together; a
        // q behind the ray gives the ray's origin.
        const float ta = dot(q - oa, ua);
        *on_ray = oa + ua * (ta > 0.0f ? ta : 0.0f);
    }
    *on_segment = q;
    return splat(distance_sq(*on_ray, *on_segment));
}

vec4 closest_line_line(const ray& a, const ray& b) {
    const vec4 &oa = a.origin, &ua = a.direction, &ob = b.origin, &ub = b.direction;
    const float c = dot(ua, ub);
    if (std::fabs(c) >= kParallelDirections) return ob - ub;
    // The same solution for B as in closest_ray_ray, but left unclamped because both lines are
    // infinite.
    const float t = (dot(ob - oa, ua) * c + dot(oa - ob, ub)) / (1.0f - c * c);
    return ob + ub * t;
}

vec4 closest_point_quad(vec4* out, const vec4& p, const quadrangle& q) {
    return closest_points::closest_point_polygon(out, p, q.normal, q.corner, 4);
}

vec4 closest_point_triangle(vec4* out, const vec4& p, const triangle& t) {
    return closest_points::closest_point_polygon(out, p, t.normal, t.corner, 3);
}

vec4 distance_sq_point_quad(const vec4& p, const quadrangle& q) {
    vec4 point;
    bool on_edge;
    return splat(closest_points::nearest_of_polygon(&point, &on_edge, p, q.normal, q.corner, 4));
}

vec4 distance_sq_point_triangle(const vec4& p, const triangle& t) {
    vec4 point;
    bool on_edge;
    return splat(closest_points::nearest_of_polygon(&point, &on_edge, p, t.normal, t.corner, 3));
}

}  // namespace ct
