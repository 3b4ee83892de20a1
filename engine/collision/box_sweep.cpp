/*
 * Moves an axis-aligned box along its motion and reports when, as a fraction of that motion, it
 * meets another box, a plane or a polygon. Quadrangle and triangle sweeps share a template that
 * tries a bounds filter, overlap at the start, contact inside the polygon and then contact on its
 * boundary. The oriented-box sweep tries the start, the oriented box's faces, the moving box's
 * faces with the motion reversed, and last the boundaries of the faces it set aside. A
 * kStartTouching result comes with time 0, and kNoContact leaves the outputs unwritten.
 */
#include "engine/collision/box_sweep.h"

#include <cmath>

#include "engine/collision/box_overlap.h"
#include "engine/collision/closest_points.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/polygon_clip.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace box_sweep {

// Corner codes per face: bit k set means the maximum on axis k.
constexpr int kFaceCorners[6][4] = {
    {7, 5, 1, 3}, {6, 2, 0, 4}, {7, 3, 2, 6}, {5, 4, 0, 1}, {7, 6, 4, 5}, {3, 1, 0, 2},
};

// The offset of a corner from the centre: per axis plus or minus the half extent.
vec4 corner_offset(const vec4& half, int code) {
    // Code 5 is binary 101, so it gives (+half.x, -half.y, +half.z).
    return vec4{(code & 1) ? half.x : -half.x, (code & 2) ? half.y : -half.y, (code & 4) ? half.z : -half.z, 0.0f};
}

// The face number holds axis and side: face / 2 is the axis, and an odd number is the minimum
// side. Face 3 is therefore -y, matching row 3 of kFaceCorners, whose codes all have bit 1 clear.
// The table and this rule must change together.
vec4 face_normal(int face) {
    vec4 n{0.0f, 0.0f, 0.0f, 0.0f};
    n[face / 2] = (face & 1) ? -1.0f : 1.0f;
    return n;
}

// Per component: +1 for 0 and above, else -1.
vec4 signs(const vec4& v) { return vec4{sign_of(v.x), sign_of(v.y), sign_of(v.z), 0.0f}; }

// How many of x, y, z are at most 2^-16 in magnitude; *axis the last such one, *other the last other one.
int near_zero_axes(const vec4& n, int* axis, int* other) {
    int count = 0;
    *axis = 0;
    *other = 0;
    // For a unit normal, a count of 0 means a corner of the box leads, 1 an edge along *axis, and
    // 2 a whole face across *other. For (0, 0.6, 0.8) the result is 1 with *axis = 0; for (0, 1,
    // 0) it is 2 with *other = 1.
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(n[k]) <= kZeroTolerance) {
            ++count;
            *axis = k;
        } else {
            *other = k;
        }
    }
    return count;
}

// The w of the centre is put back, because it is carried along with the box and is not a
// coordinate to be moved.
vec4 position_at(const moving_aabox& box, float t) { return with_w(box.centre + box.motion * t, box.centre.w); }

void write_hit(vec4* centre, vec4* contact, vec4* t_out, const vec4& c, const vec4& p, float t) {
    *centre = c;
    *contact = p;
    *t_out = splat(t);
}

// The corners' bounding box with zero motion, as the box sweeps see it.
moving_aabox corner_bounds(const vec4* corner, int count) {
    vec4 lo = corner[0], hi = corner[0];
    for (int i = 1; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            if (corner[i][k] < lo[k]) lo[k] = corner[i][k];
            if (corner[i][k] > hi[k]) hi[k] = corner[i][k];
        }
    }
    // The radius in w is the half diagonal, measured from the half-extents.
    const vec4 half = with_w((hi - lo) * 0.5f, 0.0f);
    return moving_aabox{with_w((lo + hi) * 0.5f, std::sqrt(dot(half, half))), half, vec4{0.0f, 0.0f, 0.0f, 0.0f}};
}

// Whether the moving box can reach the bounds: it overlaps them at the start, or the box-box sweep
// reports contact.
bool may_reach(const moving_aabox& box, const moving_aabox& bounds) {
    // A filter only: the bounds enclose the real shape, so missing them means missing the shape,
    // while reaching them proves nothing yet. The positions and time from the sweep are dropped.
    const vec4 gap = abs3(box.centre - bounds.centre);
    const vec4 reach = box.half + bounds.half;
    if (gap.x <= reach.x && gap.y <= reach.y && gap.z <= reach.z) return true;
    vec4 ca, cb, t;
    return sweep_aabb_aabb(&ca, &cb, &t, box, bounds) != kNoContact;
}

// Dispatch by polygon kind, so the quadrangle and triangle sweeps share one body.
int corner_count(const quadrangle&) { return 4; }
int corner_count(const triangle&) { return 3; }
bool box_meets(const aabox& b, const quadrangle& q) { return test_aabb_quad(b, q) != 0; }
bool box_meets(const aabox& b, const triangle& t) { return test_aabb_triangle(b, t) != 0; }
bool clip_segment(vec4* out, const segment& s, const quadrangle& q) { return clip_segment_quad(out, s, q) != 0; }
bool clip_segment(vec4* out, const segment& s, const triangle& t) { return clip_segment_triangle(out, s, t) != 0; }
bool clip_by_face(vec4* out, const quadrangle& q, const quadrangle& face) {
    return overlap_centroid_quad_quad(out, q, face) != 0;
}
bool clip_by_face(vec4* out, const triangle& t, const quadrangle& face) {
    return overlap_centroid_triangle_quad(out, t, face) != 0;
}
void nearest_point(vec4* out, const vec4& p, const quadrangle& q) { closest_point_quad(out, p, q); }
void nearest_point(vec4* out, const vec4& p, const triangle& t) { closest_point_triangle(out, p, t); }
bool segment_meets(vec4* out, const segment& s, const quadrangle& face) {
    return intersect_segment_quad(out, s, face) != 0;
}

// The boundary stage over any polygon given by normal and corners.
int32_t polygon_edges(vec4* centre, vec4* contact, vec4* t_out, const moving_aabox& box, const vec4& n,
                      const vec4* corner, int count) {
    const vec4& v = box.motion;
    const aabox start{box.centre, box.half};
    quadrangle faces[3];
    int face_count = 0;
    // Only faces that look along the motion can run into something, at most one per axis. A motion
    // of (2, 0, -1) picks face 0 (+x) and face 5 (-z).
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(v[k]) <= kZeroTolerance) continue;
        aabb_face_quad(start, &faces[face_count++], v[k] < 0.0f ? 2 * k + 1 : 2 * k);
    }
    if (face_count == 0) return kNoContact;
    // This must come after the check above: a listed face guarantees a motion component that is
    // not zero, so the division is sound. Points compared below differ along the motion, so the
    // ratio of largest components is the time. For a motion of (4, 2, 0) and a difference of (1,
    // 0.5, 0) it is 1 / 4 = 0.25.
    const float inv_reach = 1.0f / max_abs3(v);
    bool found = false;
    float best = kFloatMax;
    vec4 best_contact{0.0f, 0.0f, 0.0f, 0.0f};

    // Polygon corners running into the leading faces.
    for (int f = 0; f < face_count; ++f) {
        for (int i = 0; i < count; ++i) {
            const vec4& p = corner[i];
            vec4 q;
            // Seen from the box, the polygon moves by -v, so each corner is traced back along the
            // motion against the face at its start position. The contact is the corner p itself,
            // because the polygon stands still in the world.
            if (!segment_meets(&q, make_segment(p, p - v, 0.0f), faces[f])) continue;
            const float tau = max_abs3(q - p) * inv_reach;
            if (tau < best) {
                found = true;
                best = tau;
                best_contact = p;
            }
        }
    }

    // Polygon edges against the leading faces' edges: the crossing of the polygon's plane, the edge's
    // inward plane and the plane the box edge sweeps.
    const float plane_d = corner[0].w;
    const vec4 vhat = normalize_unguarded(v);
    vec4 d_in[4], g_dir[4];
    float h_in[4];
    for (int j = 0; j < count; ++j) {
        // Normal cross edge points into the polygon when the corners run counter-clockwise about
        // the normal. Together with h_in it gives a plane through edge j at right angles to the
        // polygon, and g_dir runs along that edge.
        d_in[j] = normalize_unguarded(cross(n, corner[(j + 1) % count] - corner[j]));
        h_in[j] = dot(d_in[j], corner[j]);
        g_dir[j] = cross(d_in[j], n);
    }
    for (int f = 0; f < face_count; ++f) {
        for (int e = 0; e < 4; ++e) {
            const segment edge = make_segment(faces[f].corner[e], faces[f].corner[(e + 1) % 4], 0.0f);
            const vec4& o = edge.start;
            // Normal of the plane the box edge sweeps. The edge lies in a face that the motion
            // crosses, so an edge with length is not parallel to the motion and the cross product
            // is not zero.
            const vec4 nn = normalize_unguarded(cross(vhat, edge.direction));
            const float k = dot(nn, o);
            const vec4 m = cross(nn, edge.direction);  // across the edge, against the motion
            for (int j = 0; j < count; ++j) {
                const float ng = dot(nn, g_dir[j]);
                // Near zero, the swept plane is parallel to the polygon's edge and there is no
                // single crossing to divide out. The negated form also skips a NaN.
                if (!(std::fabs(ng) > kZeroTolerance)) continue;
                // The point common to three planes: the polygon's (n, plane_d), the one along its
                // edge (d_in, h_in) and the swept one (nn, k). The divisor ng is their triple
                // product.
                const vec4 i_pt = (g_dir[j] * k + cross(nn, d_in[j] * plane_d - n * h_in[j])) * (1.0f / ng);
                // A positive product puts both ends of the polygon's edge on the same side of the
                // crossing, so it lies off the edge.
                if (dot(corner[j] - i_pt, corner[(j + 1) % count] - i_pt) > 0.0f) continue;
                // The crossing must lie in the band the edge sweeps: ahead of it, and at most the motion ahead.
                if (!(dot(i_pt - v - o, m) >= 0.0f) || !(dot(i_pt - o, m) <= 0.0f)) continue;
                // Goes back from the crossing along the motion to the box edge at its start
                // position. That point of the edge must lie between its ends, and its distance to
                // the crossing, measured against the motion, is the time.
                const vec4 j_pt = closest_line_line(ray{i_pt, -vhat}, ray{o, edge.direction});
                if (dot(o - j_pt, edge.end - j_pt) > 0.0f) continue;
                const float tau = max_abs3(j_pt - i_pt) * inv_reach;
                // The earliest hit wins over corners and edges alike; on a tie the one found first
                // stays, so corner hits take precedence.
                if (tau < best) {
                    found = true;
                    best = tau;
                    best_contact = i_pt;
                }
            }
        }
    }
    if (!found) return kNoContact;
    write_hit(centre, contact, t_out, position_at(box, best), best_contact, best);
    return kContact;
}

// Both polygon kinds go through this one body by way of the overloads above. The polygon's
// corner[0].w must hold its plane constant, since every distance here is measured with it.
template <typename Poly>
int32_t polygon_sweep(vec4* centre, vec4* contact, vec4* t_out, const moving_aabox& box, const Poly& poly) {
    const int count = corner_count(poly);
    const vec4& n = poly.normal;
    const vec4& c = box.centre;
    const vec4& h = box.half;
    const float plane_d = poly.corner[0].w;
    if (!may_reach(box, corner_bounds(poly.corner, count))) return kNoContact;

    const float s = dot(n, c) - plane_d;
    const float reach = dot(abs3(n), h);
    const vec4 nh = mul(n, h);
    // Crossing the plane is not enough, as the box may straddle it beside the polygon, so the full
    // overlap test has to agree.
    if (std::fabs(s) <= reach && box_meets(aabox{c, h}, poly)) {
        *centre = c;
        *t_out = splat(0.0f);
        // Each component of nh is at most the half-extent for a unit normal, so both points lie in
        // the box, on opposite sides of its centre. They are then dropped onto the polygon's
        // plane.
        const vec4 p1 = c + nh, p2 = c - nh;
        const float s1 = dot(n, p1) - plane_d, s2 = dot(n, p2) - plane_d;
        const vec4 proj1 = p1 - n * s1, proj2 = p2 - n * s2;
        const segment across = std::fabs(s1) <= std::fabs(s2) ? make_segment(proj1, proj2, 0.0f)
                                                               : make_segment(proj2, proj2, 0.0f);
        // When no part of that segment lies inside the polygon the box still touches it: report the
        // polygon's point nearest to the box centre.
        if (!clip_segment(contact, across, poly)) {
            nearest_point(contact, c, poly);
        }
        return kStartTouching;
    }

    // Turning the normal towards the box's side of the plane lets one formula serve both sides,
    // since polygons are met from the front and the back.
    const float sg = sign_of(s);
    const vec4 m = n * sg;
    const float k = dot(m, box.motion);
    if (k <= kParallelToPlane) {
        // The time at which the box's nearest part reaches the plane. With the plane z = 0, the
        // centre at z = 5, half-extent 1 and motion -8 along z it is (0 + 1 - 5) / -8 = 0.5, with
        // the centre then at z = 1. If the box already straddles the plane while closing in, the
        // numerator is not negative and a time below 0 sends it on to the boundary stage.
        const float t = (sg * plane_d + reach - dot(m, c)) / k;
        if (t >= 0.0f && t <= 1.0f) {
            const vec4 at = position_at(box, t);
            int zero_axis, other_axis;
            const int zeros = near_zero_axes(m, &zero_axis, &other_axis);
            // The box corner deepest against m. On an axis where m is 0, signs gives +1, so q
            // takes the minimum side there.
            const vec4 q = at - mul(signs(m), h);
            vec4 point;
            if (zeros == 0 && point_in_corners(q, poly.corner, count)) {
                write_hit(centre, contact, t_out, at, q, t);
                return kContact;
            }
            if (zeros == 1) {
                vec4 q2 = q;
                // The other end of the leading edge. For m = (0, 0.6, 0.8), unit half-extents and
                // the box at the origin, q is (-1, -1, -1) and q2 is (1, -1, -1). The contact is
                // taken from the part of that edge inside the polygon.
                q2[zero_axis] = at[zero_axis] + sign_of(m[zero_axis]) * h[zero_axis];
                if (clip_segment(&point, make_segment(q, q2, 0.0f), poly)) {
                    write_hit(centre, contact, t_out, at, point, t);
                    return kContact;
                }
            }
            // The normal runs along one axis, so a whole face meets the plane and the contact
            // comes from the area it shares with the polygon.
            if (zeros == 2) {
                quadrangle face;
                aabb_face_quad(aabox{at, h}, &face, 2 * other_axis);
                if (clip_by_face(&point, poly, face)) {
                    write_hit(centre, contact, t_out, at, point, t);
                    return kContact;
                }
            }
        }
    }
    // Reached when the plane is not met within the motion or is met outside the polygon. The box
    // can then still strike the polygon's edges or corners.
    return polygon_edges(centre, contact, t_out, box, n, poly.corner, count);
}

}  // namespace box_sweep
}  // namespace

quadrangle* aabb_face_quad(const aabox& box, quadrangle* out, int face) {
    out->normal = box_sweep::face_normal(face);
    for (int i = 0; i < 4; ++i) {
        out->corner[i] = with_w(box.centre + box_sweep::corner_offset(box.half, box_sweep::kFaceCorners[face][i]), 0.0f);
    }
    // Set after the loop, which clears w on all corners. Users of the quadrangle read its plane
    // constant from here.
    out->corner[0].w = dot(out->normal, out->corner[0]);
    return out;
}

int32_t sweep_aabb_aabb(vec4* centre_a, vec4* centre_b, vec4* t, const moving_aabox& a, const moving_aabox& b) {
    const vec4 gap = abs3(a.centre - b.centre);
    const vec4 reach = a.half + b.half;
    if (gap.x <= reach.x && gap.y <= reach.y && gap.z <= reach.z) {
        *centre_a = a.centre;
        *centre_b = b.centre;
        *t = splat(0.0f);
        return kStartTouching;
    }
    const vec4 min_a = a.centre - a.half, max_a = a.centre + a.half;
    const vec4 min_b = b.centre - b.half, max_b = b.centre + b.half;
    // The motion of b as seen from a, so that a can be treated as standing still.
    const vec4 v = b.motion - a.motion;
    float t_in = -kFloatMax, t_out = kFloatMax;
    for (int k = 0; k < 3; ++k) {
        // Apart on this axis and not closing means the boxes cannot meet, whatever the other axes
        // do.
        if ((max_a[k] < min_b[k] && v[k] >= 0.0f) || (max_b[k] < min_a[k] && v[k] <= 0.0f)) return kNoContact;
        // An axis that already overlaps and has no relative motion keeps 0 and 1. For a spanning
        // -1 to 1, b spanning 4 to 6 and v = -4, enter is (1 - 4) / -4 = 0.75 and leave is (-1 -
        // 6) / -4 = 1.75. With the other axes at rest and overlapping, contact is at 0.75.
        float enter = 0.0f, leave = 1.0f;
        if (max_b[k] < min_a[k] && v[k] > 0.0f) {
            enter = (min_a[k] - max_b[k]) / v[k];
        } else if (max_a[k] < min_b[k] && v[k] < 0.0f) {
            enter = (max_a[k] - min_b[k]) / v[k];
        }
        if (min_b[k] < max_a[k] && v[k] > 0.0f) {
            leave = (max_a[k] - min_b[k]) / v[k];
        } else if (min_a[k] < max_b[k] && v[k] < 0.0f) {
            leave = (min_a[k] - max_b[k]) / v[k];
        }
        if (enter > t_in) t_in = enter;
        if (leave < t_out) t_out = leave;
    }
    // Contact needs a moment when all three axes overlap, so the last entry must not come after
    // the first exit.
    if (t_in < 0.0f || t_out < t_in) return kNoContact;
    *centre_a = with_w(a.centre + a.motion * t_in, a.centre.w);
    *centre_b = with_w(b.centre + b.motion * t_in, b.centre.w);
    *t = splat(t_in);
    return kContact;
}

int32_t sweep_aabb_plane(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const plane& p) {
    const vec4& n = p.normal;
    const vec4& c = box.centre;
    const float plane_d = p.point.w;
    const float s = dot(n, c) - plane_d;
    const float reach = dot(abs3(n), box.half);
    if (std::fabs(s) <= reach) {
        const vec4 nh = mul(n, box.half);
        const vec4 lo = c - nh, hi = c + nh;
        const float slo = dot(n, lo) - plane_d, shi = dot(n, hi) - plane_d;
        // Of the two points either side of the centre, the one closer to the plane is dropped onto
        // it, so the contact lies exactly on the plane.
        const vec4 nearer = std::fabs(slo) <= std::fabs(shi) ? lo - n * slo : hi - n * shi;
        box_sweep::write_hit(centre, contact, t, c, nearer, 0.0f);
        return kStartTouching;
    }
    const float sg = sign_of(s);
    const vec4 m = n * sg;
    const float approach = dot(m, box.motion);
    if (approach > -kParallelToPlane) return kNoContact;
    const float tt = (sg * plane_d + reach - dot(m, c)) / approach;
    if (!(tt >= 0.0f && tt <= 1.0f)) return kNoContact;
    const vec4 at = box_sweep::position_at(box, tt);
    vec4 sigma{0.0f, 0.0f, 0.0f, 0.0f};
    // Unlike signs, a zero component stays 0, which puts the contact in the middle of a leading
    // edge or face and not at a corner. For m = (0, 0, 1) it is the centre of the bottom face.
    for (int k = 0; k < 3; ++k) sigma[k] = m[k] > 0.0f ? 1.0f : (m[k] < 0.0f ? -1.0f : 0.0f);
    box_sweep::write_hit(centre, contact, t, at, at - mul(sigma, box.half), tt);
    return kContact;
}

int32_t sweep_aabb_quad(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const quadrangle& q) {
    return box_sweep::polygon_sweep(centre, contact, t, box, q);
}

int32_t sweep_aabb_triangle(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const triangle& tri) {
    return box_sweep::polygon_sweep(centre, contact, t, box, tri);
}

// Runs the boundary stage alone, without the start overlap or interior tests. sweep_aabb_obb uses
// it for faces whose plane was reached outside the face.
int32_t sweep_aabb_quad_edges(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const quadrangle& q) {
    return box_sweep::polygon_edges(centre, contact, t, box, q.normal, q.corner, 4);
}

int32_t sweep_aabb_triangle_edges(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box,
                                  const triangle& tri) {
    return box_sweep::polygon_edges(centre, contact, t, box, tri.normal, tri.corner, 3);
}

int32_t sweep_aabb_obb(vec4* centre, vec4* contact, vec4* t, const moving_aabox& box, const orbox& obb) {
    using box_sweep::signs;
    const rotation3 rot = rotation_from_quat(obb.rotation);
    const vec4& c = box.centre;
    const vec4& h = box.half;
    const vec4& v = box.motion;
    const vec4& oc = obb.centre;
    const vec4& oh = obb.half;

    // The oriented box's world bounds.
    vec4 bounds_half{0.0f, 0.0f, 0.0f, 0.0f};
    // The reach of a rotated box along world axis i is the sum of its half-extents weighted by the
    // absolute values in row i.
    for (int i = 0; i < 3; ++i) bounds_half[i] = dot(abs3(rot.row[i]), oh);
    const moving_aabox bounds{with_w(oc, std::sqrt(dot(bounds_half, bounds_half))), bounds_half,
                              vec4{0.0f, 0.0f, 0.0f, 0.0f}};
    if (!box_sweep::may_reach(box, bounds)) return kNoContact;

    if (test_aabb_obb(aabox{c, h}, obb) != 0) {
        box_sweep::write_hit(centre, contact, t, c, ClampPointToOrientedBox(c, obb), 0.0f);
        return kStartTouching;
    }

    // The oriented box's faces met by the moving box.
    quadrangle listed[6];
    int listed_count = 0;
    for (int f = 0; f < 6; ++f) {
        const vec4 nf = rotate(rot, box_sweep::face_normal(f));
        const float approach = dot(nf, v);
        if (approach > kParallelToPlane) continue;
        quadrangle face;
        face.normal = nf;
        for (int i = 0; i < 4; ++i) {
            face.corner[i] =
                with_w(oc + rotate(rot, box_sweep::corner_offset(oh, box_sweep::kFaceCorners[f][i])), 0.0f);
        }
        face.corner[0].w = dot(nf, face.corner[0]);
        // The same plane time as in polygon_sweep, but with the outward normal as it stands,
        // because only the outer side of a solid box's face can be met.
        const float tt = (face.corner[0].w + dot(abs3(nf), h) - dot(nf, c)) / approach;
        if (!(tt >= 0.0f && tt <= 1.0f)) continue;
        const vec4 at = box_sweep::position_at(box, tt);
        int zero_axis, other_axis;
        const int zeros = box_sweep::near_zero_axes(nf, &zero_axis, &other_axis);
        const vec4 q = at - mul(signs(nf), h);
        vec4 point;
        if (zeros == 0) {
            // A box that closes in on this plane is wholly in front of it until tt, and the
            // oriented box is wholly behind it. No other feature can be met earlier, so a hit
            // inside the face returns without comparing times.
            if (point_in_polygon(q, face)) {
                box_sweep::write_hit(centre, contact, t, at, q, tt);
                return kContact;
            }
            // The corner reached the face's plane beside it: contact on the face's boundary is left to the
            // edge stage. A box edge or face lying parallel to the face that misses it is not followed further.
            listed[listed_count++] = face;
            continue;
        }
        if (zeros == 1) {
            vec4 q2 = q;
            q2[zero_axis] = at[zero_axis] + sign_of(nf[zero_axis]) * h[zero_axis];
            if (clip_segment_quad(&point, make_segment(q, q2, 0.0f), face) != 0) {
                box_sweep::write_hit(centre, contact, t, at, point, tt);
                return kContact;
            }
        }
        if (zeros == 2) {
            quadrangle box_face;
            aabb_face_quad(aabox{at, h}, &box_face, 2 * other_axis);
            if (overlap_centroid_quad_quad(&point, face, box_face) != 0) {
                box_sweep::write_hit(centre, contact, t, at, point, tt);
                return kContact;
            }
        }
    }

    // The box's faces against the oriented box moving the other way, in the frame where the oriented
    // box is axis-aligned about its own centre.
    const vec4 motion = unrotate(rot, -v);
    for (int f = 0; f < 6; ++f) {
        quadrangle world_face;
        aabb_face_quad(aabox{c, h}, &world_face, f);
        quadrangle face;
        face.normal = unrotate(rot, world_face.normal);
        // Turns the face about the oriented box's centre and keeps it placed around oc, so the
        // oriented box becomes a plain box at oc with half-extents oh. Normal and plane constant
        // have to follow into the same frame.
        for (int i = 0; i < 4; ++i) face.corner[i] = with_w(oc + to_frame(rot, oc, world_face.corner[i]), 0.0f);
        face.corner[0].w = dot(face.normal, face.corner[0]);
        const vec4& vn = face.normal;
        const float approach = dot(vn, motion);
        if (approach > kParallelToPlane) continue;
        const float tt = (face.corner[0].w + dot(abs3(vn), oh) - dot(vn, oc)) / approach;
        if (!(tt >= 0.0f && tt <= 1.0f)) continue;
        const vec4 moved = oc + motion * tt;
        int zero_axis, other_axis;
        const int zeros = box_sweep::near_zero_axes(vn, &zero_axis, &other_axis);
        const vec4 q = moved - mul(signs(vn), oh);
        vec4 point;
        bool found = false;
        if (zeros == 0) {
            found = point_in_polygon(q, face);
            point = q;
        } else if (zeros == 1) {
            vec4 q2 = q;
            q2[zero_axis] = moved[zero_axis] + sign_of(vn[zero_axis]) * oh[zero_axis];
            found = clip_segment_quad(&point, make_segment(q, q2, 0.0f), face) != 0;
        } else if (zeros == 2) {
            quadrangle obb_face;
            aabb_face_quad(aabox{moved, oh}, &obb_face, 2 * other_axis);
            found = overlap_centroid_quad_quad(&point, face, obb_face) != 0;
        }
        if (!found) continue;
        // The point was found on the oriented box after its pretended move. Taking that move off
        // again and rotating about oc gives the contact in the world, where the oriented box never
        // moved. The time is the same in both views, so the moving box's centre comes straight
        // from tt.
        const vec4 on_still = point - motion * tt;
        box_sweep::write_hit(centre, contact, t, box_sweep::position_at(box, tt),
                             with_w(oc + rotate(rot, on_still - oc), 0.0f), tt);
        return kContact;
    }

    // The listed faces' boundaries.
    bool found = false;
    // Boundary hits on different faces can come at different times, so all listed faces are tried
    // and the earliest is kept.
    float best = kFloatMax;
    for (int i = 0; i < listed_count; ++i) {
        vec4 c2, p2, t2;
        if (sweep_aabb_quad_edges(&c2, &p2, &t2, box, listed[i]) == kNoContact) continue;
        if (t2.x < best) {
            found = true;
            best = t2.x;
            box_sweep::write_hit(centre, contact, t, c2, p2, t2.x);
        }
    }
    return found ? kContact : kNoContact;
}

}  // namespace ct
