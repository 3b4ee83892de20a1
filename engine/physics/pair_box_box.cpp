// Box-box contact: a separating-axis test over the 15 candidate axes picks the direction and depth of least
// penetration; contacts come from corners swept back along the push vector into the other box's faces, from
// A's edges against the faces they pass through, and from one face centre when fewer than four exist.
#include <cmath>
#include <initializer_list>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_geometry.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/push_sweep.h"

namespace vqd {

namespace {
namespace pair_box_box_detail {

using ct::dot;

// Serves twice: as the cap on corner crossings in each direction and as the count below which the
// face-centre contact is tried.
constexpr int kCornerContacts = 4;

// Keeps the table's winding, which segment_crosses_quad uses to tell a face's front from its back.
void face_vertices(const vec4 corner[8], int f, vec4 out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = corner[kBoxFaceCorners[f][k]];
}

// The best axis so far: the smallest penetration, the earlier on equal ones.
struct axis_choice {
    vec4 axis{};
    float penetration = kPhysFloatMax;
    // Dividing by the length lets axes that are not unit vectors compete with those that are:
    // radius 3, distance 2 and length 0.5 give a penetration of 2. Face axes are offered before
    // edge axes, so a tie goes to a face.
    void offer(const vec4& l, float dist, float radius, float length) {
        const float pen = (radius - dist) / length;
        if (pen < penetration) penetration = pen, axis = l * (1.0f / length);
    }
};

}  // namespace pair_box_box_detail
}  // namespace

// Returns the movement of A relative to B since their previous centres when it has a clear
// component along the separating direction, and otherwise that direction scaled by the depth. The
// movement is used at its full length, not cut to the depth.
vec4 push_vector(const vec4& n, float depth, const vec4& centre_a, const vec4& previous_a, const vec4& centre_b,
                 const vec4& previous_b) {
    const vec4 m = zero_w(n * (depth * kPushScale));
    const vec4 rel = zero_w((centre_a - previous_a) - (centre_b - previous_b));
    return ct::dot(rel, m) > kPhysTiny ? rel : m;
}

// Clips one edge of A, o + t * p, against the faces of B, then looks for a contact on the face it
// enters and on the one it leaves. Returns how many contacts the buffer accepted.
int edge_against_box(cphys_contact& work, cphys_contact_buffer& out, const vec4& o, const vec4& p,
                     const vec4 box_corner[8], const vec4 box_normal[6], const vec4& m, cphys_shape* a,
                     cphys_shape* b) {
    using ct::dot;
    float t_in = 0.0f, t_out = 1.0f;
    int enter = -1, leave = -1;
    for (int k = 0; k < 6; ++k) {
        const vec4& mk = box_normal[k];
        const float denom = dot(p, mk);
        const float num = dot(box_corner[kBoxFaceCorners[k][0]] - o, mk);
        if (std::fabs(denom) <= kPhysTiny) {
            // Parallel to this face: a start in front of it puts the whole edge outside.
            if (num < 0.0f) return 0;
            continue;
        }
        const float t = num / denom;
        if (denom < 0.0f && t > t_in) t_in = t, enter = k;
        if (denom > 0.0f && t < t_out) t_out = t, leave = k;
        if (t_out < t_in) return 0;
    }
    // Entry and exit through neighbouring faces mean the edge only cuts across a box edge, so the
    // entry face alone is used.
    if (enter >= 0 && leave >= 0 && box_faces_adjacent(enter, leave)) leave = -1;
    const float m2 = dot(m, m);
    int added = 0;
    for (const int f : {enter, leave}) {
        if (f < 0) continue;
        float best = kPhysFloatMax;
        int chosen = -1;
        for (int k = 0; k < 4; ++k) {
            const vec4 q0 = box_corner[kBoxFaceCorners[f][k]];
            const vec4 dq = box_corner[kBoxFaceCorners[f][(k + 1) & 3]] - q0;
            float t = 0.0f, s = 0.0f;
            // The face's sides are shifted by m, that is, by the push that would part the boxes,
            // and a side competes only if the nearest points lie within both segments.
            if (!closest_params_segments_inside(o, p, q0 + m, dq, &t, &s)) continue;
            const float d2 = ct::distance_sq(o + p * t, q0 + m + dq * s);
            if (d2 < best) best = d2, chosen = k;
        }
        // The gap to the shifted side must be shorter than the push itself.
        if (chosen < 0 || !(best < m2)) continue;
        const vec4 q0 = box_corner[kBoxFaceCorners[f][chosen]];
        const vec4 dq = box_corner[kBoxFaceCorners[f][(chosen + 1) & 3]] - q0;
        float t = 0.0f, s = 0.0f;
        // The choice was made with the side shifted, but the contact points are taken on the side
        // where it is now. These parameters are not limited to [0, 1].
        closest_params_lines(o, p, q0, dq, &t, &s);
        const vec4 pa = o + p * t, pb = q0 + dq * s;
        const vec4 w = zero_w(pb - pa);
        // Points this close together give no direction to normalise.
        if (near_zero3(w, kPhysTiny)) continue;
        fill_contact(work, w * (1.0f / length3(w)), pa, a, pb, b);
        if (append_contact(out, work)) ++added;
    }
    return added;
}

// Cheap rejections come first, then the separating axes, any of which can end the test. The
// surviving direction gives the push vector m, and corners, edges and, if needed, one face centre
// are traced along it for contacts.
int collide_box_box(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                    cphys_contact_buffer& out) {
    using namespace pair_box_box_detail;
    const auto& A = *static_cast<const phys::cswbox*>(ga);
    const auto& B = *static_cast<const phys::cswbox*>(gb);
    const vec4 ca = zero_w(A.centre), cb = zero_w(B.centre);
    const vec4 d = cb - ca;
    const float d2 = dot(d, d);
    const float reach = A.centre.w + B.centre.w;
    // Bounding spheres, compared by squares: the fourth component of each centre acts as the
    // radius. The next loop compares the world-aligned extents.
    if (!(d2 < reach * reach)) return 0;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(d[i]) <= A.world_half[i] + B.world_half[i])) return 0;
    // Nearly coincident centres leave no usable d to point the normal from A to B, so the pair
    // ends here.
    if (!(d2 > kPhysTiny)) return 0;

    vec4 u[3], t[3], hu[3], ht[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = zero_w(A.axis[k]), t[k] = zero_w(B.axis[k]);
        hu[k] = u[k] * A.half[k], ht[k] = t[k] * B.half[k];
    }
    axis_choice choice;
    for (int k = 0; k < 3; ++k) {
        // The distance from A's face plane to B's centre, to be compared with B's half width on
        // that axis. Centres 2 apart with a half extent of 1 leave 1; a radius of 1.5 then gives a
        // penetration of 0.5.
        const float dist = std::fabs(dot(d, u[k])) - A.half[k];
        const float radius = projected_radius3(ht[0], ht[1], ht[2], u[k]);
        if (dist > radius) return 0;
        choice.offer(u[k], dist, radius, 1.0f);
    }
    for (int k = 0; k < 3; ++k) {
        const float dist = std::fabs(dot(d, t[k])) - B.half[k];
        const float radius = projected_radius3(hu[0], hu[1], hu[2], t[k]);
        if (dist > radius) return 0;
        choice.offer(t[k], dist, radius, 1.0f);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const vec4 l = ct::cross(u[i], t[j]);
            const float l2 = dot(l, l);
            // Almost parallel edges have no meaningful cross product, and dividing by its length
            // would blow up.
            if (l2 <= kPhysTiny) continue;
            const float dist = std::fabs(dot(d, l));
            // The axis is perpendicular to edge i of A and edge j of B, so these project to
            // nothing and only the other two of each box are added.
            const float radius = projected_radius2(hu[(i + 1) % 3], hu[(i + 2) % 3], l) +
                                 projected_radius2(ht[(j + 1) % 3], ht[(j + 2) % 3], l);
            if (dist > radius) return 0;
            choice.offer(l, dist, radius, std::sqrt(l2));
        }
    vec4 n = choice.axis;
    // The axis tests use absolute values, so the sign of the axis is arbitrary until it is turned
    // to point from A to B.
    if (dot(n, d) < 0.0f) n = -n;
    const float depth = choice.penetration;
    const vec4 m = push_vector(n, depth, ca, A.previous_centre, cb, B.previous_centre);

    vec4 corner_a[8], corner_b[8], normal_a[6], normal_b[6];
    box_corners(A, corner_a);
    box_corners(B, corner_b);
    for (int f = 0; f < 6; ++f) normal_a[f] = box_face_normal(A, f), normal_b[f] = box_face_normal(B, f);

    // The buffer is shared with other pairs; this marks where the contacts of this one begin.
    const uint64_t first = out.count;
    int found = 0;
    // Corners of A swept from N - M to N into B's faces, at most four.
    for (int i = 0, made = 0; i < 8 && made < kCornerContacts; ++i)
        for (int f = 0; f < 6 && made < kCornerContacts; ++f) {
            vec4 v[4];
            face_vertices(corner_b, f, v);
            float s = 0.0f;
            const vec4 start = corner_a[i] - m;
            // Only a crossing from front to back counts, so the corner must now be behind the face
            // and must have been in front of it before the push.
            if (!segment_crosses_quad(start, corner_a[i], v, &s)) continue;
            fill_contact(work, normal_b[f], corner_a[i], a, start + m * s, b);
            // Counts crossings, not stored contacts, so a refused append still uses up one of the
            // four.
            ++made;
            if (append_contact(out, work)) ++found;
        }
    // Corners of B swept from N + M to N into A's faces, stored with the shapes exchanged.
    for (int i = 0, made = 0; i < 8 && made < kCornerContacts; ++i)
        for (int f = 0; f < 6 && made < kCornerContacts; ++f) {
            vec4 v[4];
            face_vertices(corner_a, f, v);
            float s = 0.0f;
            // Seen from A, B moves the opposite way, hence the changed sign.
            const vec4 start = corner_b[i] + m;
            if (!segment_crosses_quad(start, corner_b[i], v, &s)) continue;
            fill_contact(work, normal_a[f], corner_b[i], b, start - m * s, a);
            ++made;
            if (append_contact(out, work)) ++found;
        }
    for (int e = 0; e < 12; ++e) {
        const vec4 o = corner_a[kBoxEdges[e][0]];
        // Only A's edges are traced; B's edges take part as the sides of the faces these pass
        // through.
        found += edge_against_box(work, out, o, corner_a[kBoxEdges[e][1]] - o, corner_b, normal_b, m, a, b);
    }
    if (found < kCornerContacts) {
        bool done = false;
        for (int i = 0; i < 6 && !done; ++i) {
            // Only faces of A turned towards B are tried, and below only faces of B turned towards
            // A.
            if (!(dot(normal_a[i], n) > 0.0f)) continue;
            const vec4 r = ca + normal_a[i] * A.half[i >> 1];
            for (int j = 0; j < 6 && !done; ++j) {
                if (!(dot(normal_b[j], n) < 0.0f)) continue;
                vec4 v[4];
                face_vertices(corner_b, j, v);
                vec4 q{};
                // The start may already be behind the plane, but by less than the scaled depth.
                // The point found is then a projection, which can miss the face, so the outline
                // test follows.
                if (segment_to_plane(r - m, r, v[0], normal_b[j], depth * kPushScale, &q) == 0) continue;
                if (!point_in_quad(q, v)) continue;
                fill_contact(work, normal_b[j], r, a, q, b);
                append_contact(out, work);
                // Ends the search after one contact, whether or not the buffer took it.
                done = true;
            }
        }
    }
    return finish_manifold(work, out, first, a, b);
}

}  // namespace vqd
