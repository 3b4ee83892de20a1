/*
 * Finds where a moving sphere first touches a shape, mostly by growing the shape by the radius and
 * sweeping the bare centre against it. Two moving bodies are first reduced to one moving against
 * one at rest. Box, capsule, segment and plane sweeps answer a touch at the start before they
 * solve for travel. Polygons try the face and then the edges as capsules, boxes pick a face, edge
 * or corner region, and the oriented box reuses the axis-aligned sweep in its own frame.
 */
#include "engine/collision/sphere_sweep.h"

#include <cmath>

#include "engine/collision/closest_points.h"
#include "engine/collision/ray_aabb.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace sphere_sweep {

// The first contact parameter of two spheres of summed radius rr, offset r and relative motion m.
// 1 with *t, 2 overlapping at the start, 0 none.
int32_t sphere_pair_time(float* t_out, const vec4& r, const vec4& m, float rr) {
    // Solves |r + m*t| = rr for its smaller root. With r = (10,0,0), m = (-20,0,0) and rr = 2: mm
    // = 400, e = -200, disc = 40000 - 96 * 400 = 1600, so t = (200 - 40) / 400 = 0.4.
    const float mm = dot(m, m);
    const float r2 = dot(r, r);
    if (mm > kZeroTolerance) {
        const float e = dot(r, m);
        const float disc = e * e - (r2 - rr * rr) * mm;
        // Without a real root the centres stay farther apart than rr along the whole line, the
        // start included.
        if (disc < 0.0f) return kNoContact;
        const float t = (-e - std::sqrt(disc)) / mm;
        // A negative root means the spheres overlap already or are moving apart; the distance
        // check at the end tells which. Spheres that just touch while approaching give t = 0, a
        // contact.
        if (t >= 0.0f) {
            if (t > 1.0f) return kNoContact;
            *t_out = t;
            return kContact;
        }
    }
    return r2 <= rr * rr ? kStartTouching : kNoContact;
}

// Sweep against one box edge as a capsule of the sphere's radius. True on a hit with its centre and the
// edge's point nearest to it.
bool sweep_edge(vec4* centre, vec4* contact, const segment& swept, const vec4& from, const vec4& to) {
    const segment edge = make_segment(from, to, swept.start.w);
    vec4 hit;
    if (intersect_segment_capsule(&hit, swept, edge) == 0) return false;
    *centre = hit;
    *contact = closest_point_segment(hit, edge);
    return true;
}

// A face miss that may still touch the rim gives edges; none ends the sweep without trying them.
enum class face_result { hit, none, edges };

// The face step of a polygon sweep: hit (outputs written, *code set), none (result 0), or edges.
face_result polygon_face(int32_t* code, vec4* centre, vec4* contact, const segment& swept, const vec4& n,
                         const vec4* corner, int count) {
    const vec4& s = swept.start;
    const float r = s.w;
    // The plane's offset is read from the first corner's w, and n must be unit length for dist to
    // compare with the radius.
    const float dist = dot(n, s) - corner[0].w;
    if (std::fabs(dist) <= r) {
        const vec4 g = s - n * dist;
        if (!point_in_corners(g, corner, count)) return face_result::edges;
        *centre = s;
        *contact = g;
        *code = kStartTouching;
        return face_result::hit;
    }
    const float k = dot(swept.direction, n);
    // A path along the plane keeps its starting gap, and dividing by k would blow up.
    if (std::fabs(k) <= kParallelToPlane) return face_result::none;
    // Shifts the plane by the radius towards the start's side, so either side can be hit. With n =
    // (0,1,0), s.y = 5, r = 1, direction (0,-1,0) and corners at y = 0, the centre travels (1 - 5)
    // / -1 = 4 to y = 1, and touch.y = 0.
    const vec4 o = n * (sign_of(dist) * r);
    const vec4 p = s + swept.direction * ((dot(n, corner[0] + o) - dot(n, s)) / k);
    // A positive product puts both ends on one side of p, so the plane contact is outside the
    // sweep.
    if (dot(s - p, swept.end - p) > 0.0f) return face_result::edges;
    const vec4 touch = p - o;
    if (!point_in_corners(touch, corner, count)) return face_result::edges;
    *centre = p;
    *contact = touch;
    *code = kContact;
    return face_result::hit;
}

// Keeps the hit whose contact point lies nearest the start centre. The modulo joins the last
// corner back to the first.
int32_t polygon_edges(vec4* centre, vec4* contact, const segment& swept, const vec4* corner, int count) {
    const vec4& s = swept.start;
    bool found = false;
    float best = kFloatMax;
    for (int i = 0; i < count; ++i) {
        const segment edge = make_segment(corner[i], corner[(i + 1) % count], s.w);
        vec4 hit;
        if (intersect_segment_capsule(&hit, swept, edge) == 0) continue;
        const vec4 point = closest_point_segment(hit, edge);
        const float measure = distance_sq(point, s);
        if (!found || measure < best) {
            found = true;
            best = measure;
            *centre = hit;
            *contact = point;
        }
    }
    if (!found) return kNoContact;
    return best <= kTouchDistanceSq ? kStartTouching : kContact;
}

int32_t polygon_sweep(vec4* centre, vec4* contact, const segment& swept, const vec4& n, const vec4* corner,
                      int count) {
    int32_t code = kNoContact;
    switch (polygon_face(&code, centre, contact, swept, n, corner, count)) {
        case face_result::hit: return code;
        case face_result::none: return kNoContact;
        case face_result::edges: break;
    }
    return polygon_edges(centre, contact, swept, corner, count);
}

int32_t polygon_face_only(vec4* centre, vec4* contact, const segment& swept, const vec4& n, const vec4* corner,
                          int count) {
    int32_t code = kNoContact;
    return polygon_face(&code, centre, contact, swept, n, corner, count) == face_result::hit ? code : kNoContact;
}

}  // namespace sphere_sweep
}  // namespace

int32_t sweep_sphere_sphere(vec4* centre, vec4* t, const moving_sphere& a, const sphere& b) {
    float tt = 0.0f;
    const int32_t code =
        sphere_sweep::sphere_pair_time(&tt, a.start - b.centre, a.motion, a.start.w + b.centre.w);
    if (code == kContact) {
        *centre = with_w(a.start + a.motion * tt, a.start.w);
        *t = splat(tt);
    } else if (code == kStartTouching) {
        *centre = a.start;
        *t = splat(0.0f);
    }
    return code;
}

// Solves in b's frame from the difference of the motions, then advances each centre along its own
// motion by the shared t.
int32_t sweep_sphere_pair(vec4* centre_a, vec4* centre_b, vec4* t, const moving_sphere& a, const moving_sphere& b) {
    float tt = 0.0f;
    const int32_t code =
        sphere_sweep::sphere_pair_time(&tt, a.start - b.start, a.motion - b.motion, a.start.w + b.start.w);
    if (code == kContact) {
        *centre_a = with_w(a.start + a.motion * tt, a.start.w);
        *centre_b = with_w(b.start + b.motion * tt, b.start.w);
        *t = splat(tt);
    } else if (code == kStartTouching) {
        *centre_a = a.start;
        *centre_b = b.start;
        *t = splat(0.0f);
    }
    return code;
}

int32_t sweep_sphere_moving_aabb(vec4* sphere_centre, vec4* box_centre, vec4* t, const moving_sphere& s,
                                 const moving_aabox& box) {
    const vec4 rel = s.motion - box.motion;
    const segment swept = make_segment(s.start, s.start + rel, s.start.w);
    vec4 centre, contact;
    const int32_t code = sweep_sphere_aabb(&centre, &contact, swept, aabox{box.centre, box.half});
    if (code == kNoContact) return code;
    float tt = 0.0f;
    if (code == kContact) {
        // The static sweep returns a centre, not a time, so t comes from the largest component:
        // rel = (8,2,0) and a centre moved by (2,0.5,0) give 2 / 8 = 0.25. The box's travel is
        // then added back to both centres.
        const float reach = max_abs3(rel);
        tt = reach > kZeroTolerance ? max_abs3(centre - s.start) / reach : 0.0f;
    }
    *t = splat(tt);
    *box_centre = with_w(box.centre + box.motion * tt, box.centre.w);
    *sphere_centre = with_w(centre + box.motion * tt, centre.w);
    return code;
}

int32_t sweep_sphere_aabb(vec4* centre, vec4* contact, const segment& swept, const aabox& box) {
    const vec4& s = swept.start;
    const float r = s.w;
    const vec4 lo = box.centre - box.half, hi = box.centre + box.half;
    vec4 q = s;
    for (int k = 0; k < 3; ++k) q[k] = clampf(s[k], lo[k], hi[k]);
    if (distance_sq(q, s) <= r * r) {
        *centre = s;
        *contact = q;
        return kStartTouching;
    }
    // The centre is cast against a box grown by r. That box has square edges where the true
    // outline is rounded, so entries near edges and corners need the capsule tests below.
    const vec4 grown_half = box.half + splat(r);
    const aabox grown{with_w(box.centre, std::sqrt(dot(grown_half, grown_half))), grown_half};
    vec4 p;
    if (intersect_ray_aabb(&p, grown, swept) == 0) return kNoContact;
    if (dot(s - p, swept.end - p) > 0.0f) return kNoContact;

    int above = 0, outside = 0;
    vec4 v{0.0f, 0.0f, 0.0f, 0.0f};
    // Sets a bit for each axis on which p is past the box: one bit is a face, two an edge, three a
    // corner. For a box from -1 to 1, r = 0.5 and p = (1.5,1.2,0), outside = 3 and v = (1,1,-1),
    // so the edge along axis 2 is swept.
    for (int k = 0; k < 3; ++k) {
        if (p[k] > hi[k]) above |= 1 << k;
        if (p[k] > hi[k] || p[k] < lo[k]) outside |= 1 << k;
        v[k] = (above & (1 << k)) ? hi[k] : lo[k];
    }
    if (outside == 7) {
        // Corner region: the three edges meeting at the corner, the nearest hit to the start kept.
        bool found = false;
        float best = kFloatMax;
        for (int k = 0; k < 3; ++k) {
            vec4 to = v;
            to[k] = (above & (1 << k)) ? lo[k] : hi[k];
            vec4 hit_centre, hit_contact;
            if (!sphere_sweep::sweep_edge(&hit_centre, &hit_contact, swept, v, to)) continue;
            const float d = distance_sq(hit_centre, s);
            if (!found || d < best) {
                found = true;
                best = d;
                *centre = hit_centre;
                *contact = hit_contact;
            }
        }
        return found ? kContact : kNoContact;
    }
    if (outside == 3 || outside == 5 || outside == 6) {
        // Edge region: the box edge along the axis that is within, from its maximum to its minimum.
        const int axis = outside == 3 ? 2 : outside == 5 ? 1 : 0;
        vec4 from = v, to = v;
        from[axis] = hi[axis];
        to[axis] = lo[axis];
        return sphere_sweep::sweep_edge(centre, contact, swept, from, to) ? kContact : kNoContact;
    }
    *centre = p;
    // In the face region p is past the box on one axis, and clamping drops it onto that face.
    vec4 clamped = p;
    for (int k = 0; k < 3; ++k) clamped[k] = clampf(p[k], lo[k], hi[k]);
    *contact = clamped;
    return kContact;
}

int32_t sweep_sphere_obb(vec4* centre, vec4* contact, const segment& swept, const orbox& box) {
    const rotation3 rot = rotation_from_quat(box.rotation);
    // The move into the box's frame keeps lengths, so the radius carries over and the box becomes
    // axis-aligned about the origin.
    const segment local = make_segment(to_frame(rot, box.centre, swept.start), to_frame(rot, box.centre, swept.end),
                                       swept.start.w);
    vec4 c, p;
    const int32_t code = sweep_sphere_aabb(&c, &p, local, aabox{vec4{0.0f, 0.0f, 0.0f, box.centre.w}, box.half});
    if (code == kNoContact) return code;
    *centre = from_frame(rot, box.centre, c);
    *contact = from_frame(rot, box.centre, p);
    return code;
}

int32_t sweep_sphere_capsule(vec4* centre, vec4* contact, const segment& swept, const segment& capsule) {
    const vec4& s = swept.start;
    const float r = s.w, rc = capsule.start.w;
    const float reach = r + rc;
    vec4 pa, pb;
    if (closest_segment_segment(&pa, &pb, swept, capsule).x > reach * reach) return kNoContact;
    const vec4 q = closest_point_segment(s, capsule);
    const float d2 = distance_sq(s, q);
    if (d2 <= reach * reach) {
        // A centre on the capsule's axis has no outward direction, so the reverse of the sweep
        // stands in and avoids dividing by zero.
        const vec4 w = d2 <= kZeroTolerance ? -swept.direction : (s - q) * (1.0f / std::sqrt(d2));
        *contact = q + w * rc;
        *centre = s;
        return kStartTouching;
    }
    // With the sphere's radius added to the capsule, the hit centre lies reach from the axis.
    // Moving r back towards the axis lands on the capsule's surface: with r = 1 and rc = 2, from 3
    // to 2.
    segment grown = capsule;
    grown.start.w = reach;
    vec4 hit;
    if (intersect_segment_capsule(&hit, swept, grown) == 0) return kNoContact;
    const vec4 axis_point = closest_point_segment(hit, capsule);
    const vec4 toward = axis_point - hit;
    *centre = hit;
    *contact = hit + toward * (r * refined_rsqrt(dot(toward, toward)));
    return kContact;
}

int32_t sweep_sphere_segment(vec4* centre, vec4* contact, const segment& swept, const segment& s) {
    vec4 entry;
    if (intersect_segment_sphere(&entry, sphere{swept.start}, s) != 0) {
        *centre = swept.start;
        *contact = entry;
        return kStartTouching;
    }
    // The bare segment borrows the sphere's radius in a copy, and its nearest point to the hit is
    // the contact.
    segment capsule = s;
    capsule.start.w = swept.start.w;
    vec4 hit;
    if (intersect_segment_capsule(&hit, swept, capsule) == 0) return kNoContact;
    *centre = hit;
    *contact = closest_point_segment(hit, s);
    return kContact;
}

int32_t sweep_sphere_plane(vec4* centre, vec4* contact, const segment& swept, const plane& p) {
    const vec4& s = swept.start;
    const float r = s.w;
    const vec4& n = p.normal;
    // Follows the polygon's face step with the offset in point.w and no corner checks. There are
    // no edges to fall back on, so a miss ends the sweep.
    const float dist = dot(n, s) - p.point.w;
    if (std::fabs(dist) <= r) {
        *centre = s;
        *contact = s - n * dist;
        return kStartTouching;
    }
    const float k = dot(swept.direction, n);
    if (std::fabs(k) <= kParallelToPlane) return kNoContact;
    const vec4 o = n * (sign_of(dist) * r);
    const vec4 at = s + swept.direction * ((dot(n, p.point + o) - dot(n, s)) / k);
    if (dot(s - at, swept.end - at) > 0.0f) return kNoContact;
    *centre = at;
    *contact = at - o;
    return kContact;
}

int32_t sweep_sphere_quad(vec4* centre, vec4* contact, const segment& swept, const quadrangle& q) {
    // Corners must follow the outline in order, because neighbours in the array are joined as
    // edges.
    return sphere_sweep::polygon_sweep(centre, contact, swept, q.normal, q.corner, 4);
}

int32_t sweep_sphere_triangle(vec4* centre, vec4* contact, const segment& swept, const triangle& t) {
    return sphere_sweep::polygon_sweep(centre, contact, swept, t.normal, t.corner, 3);
}

int32_t sweep_sphere_quad_face(vec4* centre, vec4* contact, const segment& swept, const quadrangle& q) {
    return sphere_sweep::polygon_face_only(centre, contact, swept, q.normal, q.corner, 4);
}

int32_t sweep_sphere_triangle_face(vec4* centre, vec4* contact, const segment& swept, const triangle& t) {
    return sphere_sweep::polygon_face_only(centre, contact, swept, t.normal, t.corner, 3);
}

int32_t sweep_sphere_quad_edges(vec4* centre, vec4* contact, const segment& swept, const quadrangle& q) {
    return sphere_sweep::polygon_edges(centre, contact, swept, q.corner, 4);
}

int32_t sweep_sphere_triangle_edges(vec4* centre, vec4* contact, const segment& swept, const triangle& t) {
    return sphere_sweep::polygon_edges(centre, contact, swept, t.corner, 3);
}

}  // namespace ct
