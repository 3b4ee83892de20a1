// Convex hull against a box, another hull and a capsule. The box and hull routines follow the push-vector
// scheme of box-box: a cheap separating test picks a push direction and depth, then vertices, corners and
// edges are swept back along the push vector into the other shape, with a face-centre fallback.
#include <cmath>
#include <initializer_list>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_geometry.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/push_sweep.h"

namespace vqd {

namespace {
namespace pair_convex_detail {

using ct::dot;

constexpr int kBoxCornerContacts = 4;
constexpr int kFaceCentreBelow = 3;

// The front-to-back crossing of S-E with hull face f (by its corner count).
bool crosses_hull_face(const phys::cswconvex& hull, uint32_t f, const vec4& s, const vec4& e, float* t) {
    vec4 v[4];
    const int count = hull_face_vertices(hull, f, v);
    if (count == 3) return segment_crosses_triangle(s, e, v, t) != 0;
    if (count == 4) return segment_crosses_quad(s, e, v, t) != 0;
    return false;
}

bool point_in_hull_face(const phys::cswconvex& hull, uint32_t f, const vec4& p) {
    vec4 v[4];
    const int count = hull_face_vertices(hull, f, v);
    if (count == 3) return point_in_triangle(p, v[0], v[1], v[2]) != 0;
    if (count == 4) return point_in_quad(p, v) != 0;
    return false;
}

// Bounding spheres (strict), world boxes (each box about its own centre: a hull's bounds centre, which lies
// off its bounding centre when the hull is not symmetric), centres apart.
bool pair_rejected(const vec4& ca, float ra, const vec4& box_ca, const vec4& ha, const vec4& cb, float rb,
                   const vec4& box_cb, const vec4& hb) {
    const vec4 d = zero_w(cb - ca);
    const float d2 = dot(d, d);
    if (!(d2 < (ra + rb) * (ra + rb))) return true;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(box_cb[i] - box_ca[i]) <= ha[i] + hb[i])) return true;
    return !(d2 > kPhysTiny);
}

vec4 unit(const vec4& v) { return v * (1.0f / length3(v)); }

}  // namespace pair_convex_detail
}  // namespace

int collide_convex_box(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                       cphys_contact_buffer& out) {
    using namespace pair_convex_detail;
    const auto& hull = *static_cast<const phys::cswconvex*>(ga);
    const auto& box = *static_cast<const phys::cswbox*>(gb);
    const vec4 ca = zero_w(hull.centre), cb = zero_w(box.centre);
    if (pair_rejected(ca, hull.centre.w, hull.box_centre, hull.box_half, cb, box.centre.w, cb, box.world_half)) return 0;
    const vec4 o = cb - ca;
    vec4 u[3];
    for (int k = 0; k < 3; ++k) u[k] = zero_w(box.axis[k]);

    // Line of centres (unnormalised), then the box axes with the hull's extent on the side facing the box.
    float box_r = 0.0f;
    for (int k = 0; k < 3; ++k) box_r += std::fabs(dot(u[k] * box.half[k], o));
    const float oo = dot(o, o);
    const float line_radius = hull_extent_along(hull, o) + box_r;
    if (oo > line_radius) return 0;
    const float olen = std::sqrt(oo);
    vec4 best_axis = o * (1.0f / olen);
    float depth = (line_radius - oo) / olen;
    for (int k = 0; k < 3; ++k) {
        const float side = dot(o, u[k]);
        const float dist = std::fabs(side) - box.half[k];
        const float radius = hull_extent_along(hull, side >= 0.0f ? u[k] : -u[k]);
        if (dist > radius) return 0;
        const float pen = radius - dist;
        if (pen < depth) depth = pen, best_axis = u[k];
    }
    vec4 n = best_axis;
    if (dot(n, o) < 0.0f) n = -n;
    const vec4 m = push_vector(n, depth, ca, hull.previous_centre, cb, box.previous_centre);

    vec4 corner[8], normal[6];
    box_corners(box, corner);
    for (int f = 0; f < 6; ++f) normal[f] = box_face_normal(box, f);
    const uint64_t first = out.count;
    int count_v = 0, count_c = 0;
    const uint32_t nv = hull_vertex_count(hull), nf = hull_face_count(hull), ne = hull_edge_count(hull);

    for (uint32_t i = 0; i < nv; ++i) {
        const vec4 v = zero_w(hull.vertices[i]);
        const vec4 start = v - m;
        for (int f = 0; f < 6; ++f) {
            vec4 q[4];
            for (int k = 0; k < 4; ++k) q[k] = corner[kBoxFaceCorners[f][k]];
            float t = 0.0f;
            if (!segment_crosses_quad(start, v, q, &t)) continue;
            fill_contact(work, normal[f], v, a, start + m * t, b);
            append_contact(out, work);
            ++count_v;
            break;
        }
    }
    for (int i = 0; i < 8 && count_c < kBoxCornerContacts; ++i) {
        const vec4 start = corner[i] + m;
        for (uint32_t f = 0; f < nf; ++f) {
            float t = 0.0f;
            if (!crosses_hull_face(hull, f, start, corner[i], &t)) continue;
            fill_contact(work, hull_face_normal(hull.faces[f]), corner[i], b, start - m * t, a);
            append_contact(out, work);
            ++count_c;
            break;
        }
    }
    for (uint32_t i = 0; i < ne; ++i) {
        const phys::convex_edge& e = hull.edges[i];
        if (e.a >= nv || e.b >= nv) continue;
        const vec4 p0 = zero_w(hull.vertices[e.a]);
        edge_against_box(work, out, p0, zero_w(hull.vertices[e.b]) - p0, corner, normal, m, a, b);
    }
    if (count_v < kFaceCentreBelow || (count_c >= 1 && count_c <= 3)) {
        bool done = false;
        for (uint32_t f = 0; f < nf && !done; ++f) {
            if (!(dot(hull_face_normal(hull.faces[f]), n) > 0.0f)) continue;
            vec4 z{};
            if (!hull_face_centre(hull, f, &z)) continue;
            const vec4 start = z - m;
            for (int j = 0; j < 6 && !done; ++j) {
                if (!(dot(normal[j], n) < 0.0f)) continue;
                vec4 q[4];
                for (int k = 0; k < 4; ++k) q[k] = corner[kBoxFaceCorners[j][k]];
                float t = 0.0f;
                if (!segment_crosses_quad(start, z, q, &t)) continue;
                fill_contact(work, normal[j], z, a, start + m * t, b);
                append_contact(out, work);
                done = true;
            }
        }
    }
    return finish_manifold(work, out, first, a, b);
}

int collide_convex_convex(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                          cphys_contact_buffer& out) {
    using namespace pair_convex_detail;
    const auto& A = *static_cast<const phys::cswconvex*>(ga);
    const auto& B = *static_cast<const phys::cswconvex*>(gb);
    const vec4 ca = zero_w(A.centre), cb = zero_w(B.centre);
    if (pair_rejected(ca, A.centre.w, A.box_centre, A.box_half, cb, B.centre.w, B.box_centre, B.box_half)) return 0;
    const vec4 between = cb - ca;
    const float dist = length3(between);
    const vec4 n = between * (1.0f / dist);
    float hi_a = 0.0f, lo_b = 0.0f;
    const uint32_t nva = hull_vertex_count(A), nvb = hull_vertex_count(B);
    for (uint32_t i = 0; i < nva; ++i) hi_a = std::fmax(hi_a, dot(A.vertices[i] - ca, n));
    for (uint32_t i = 0; i < nvb; ++i) lo_b = std::fmin(lo_b, dot(B.vertices[i] - cb, n));
    const float extent = hi_a - lo_b;
    if (!(dist < extent)) return 0;
    const float depth = extent - dist;

    int phase = 0;  // 1: A's vertex in B, 2: A's edge through B, 3: B's vertex in A, 4: A's face centre in B
    if (hull_vertex_inside(A, B)) phase = 1;
    else if (hull_edge_crosses(A, B)) phase = 2;
    else if (hull_vertex_inside(B, A)) phase = 3;
    else if (hull_face_centre_inside(A, B)) phase = 4;
    else return 0;
    const vec4 m = push_vector(n, depth, ca, A.previous_centre, cb, B.previous_centre);

    const uint64_t first = out.count;
    int count_v = 0;
    const uint32_t nfa = hull_face_count(A), nfb = hull_face_count(B), nea = hull_edge_count(A);
    if (phase == 1) {
        for (uint32_t i = 0; i < nva; ++i) {
            const vec4 v = zero_w(A.vertices[i]);
            const vec4 start = v - m;
            for (uint32_t f = 0; f < nfb; ++f) {
                float t = 0.0f;
                if (!crosses_hull_face(B, f, start, v, &t)) continue;
                fill_contact(work, hull_face_normal(B.faces[f]), v, a, start + m * t, b);
                append_contact(out, work);
                ++count_v;
            }
        }
    }
    if (phase <= 3) {
        for (uint32_t i = 0; i < nvb; ++i) {
            const vec4 w = zero_w(B.vertices[i]);
            const vec4 start = w + m;
            for (uint32_t f = 0; f < nfa; ++f) {
                float t = 0.0f;
                if (!crosses_hull_face(A, f, start, w, &t)) continue;
                fill_contact(work, hull_face_normal(A.faces[f]), w, b, start - m * t, a);
                append_contact(out, work);
                ++count_v;
            }
        }
    }
    if (phase <= 2) {
        const float m2 = dot(m, m);
        for (uint32_t i = 0; i < nea; ++i) {
            const phys::convex_edge& e = A.edges[i];
            if (e.a >= nva || e.b >= nva) continue;
            const vec4 o = zero_w(A.vertices[e.a]);
            const vec4 dir = zero_w(A.vertices[e.b]) - o;
            int enter = -1, leave = -1;
            if (!clip_segment_to_hull(B, o, dir, &enter, &leave)) continue;
            for (const int f : {enter, leave}) {
                if (f < 0) continue;
                vec4 v[4];
                const int count = hull_face_vertices(B, uint32_t(f), v);
                const uint32_t mask = B.edges[f].links & 0xFu;
                float best = kPhysFloatMax;
                int chosen = -1;
                for (int k = 0; k < count; ++k) {
                    if (!(mask & (1u << k))) continue;
                    const vec4 q0 = v[k], dq = v[(k + 1) % count] - v[k];
                    float t = 0.0f, s = 0.0f;
                    if (!closest_params_segments_inside(o, dir, q0 + m, dq, &t, &s)) continue;
                    const float d2 = ct::distance_sq(o + dir * t, q0 + m + dq * s);
                    if (d2 < best) best = d2, chosen = k;
                }
                if (chosen < 0 || !(best < m2)) continue;
                const vec4 q0 = v[chosen], dq = v[(chosen + 1) % count] - v[chosen];
                float t = 0.0f, s = 0.0f;
                closest_params_lines(o, dir, q0, dq, &t, &s);
                const vec4 pa = o + dir * t, pb = q0 + dq * s;
                const vec4 w = zero_w(pb - pa);
                if (near_zero3(w, kPhysTiny)) continue;
                fill_contact(work, unit(w), pa, a, pb, b);
                append_contact(out, work);
            }
        }
    }
    if (count_v < kFaceCentreBelow) {
        bool done = false;
        for (uint32_t f = 0; f < nfa && !done; ++f) {
            if (!(dot(hull_face_normal(A.faces[f]), n) > 0.0f)) continue;
            vec4 z{};
            if (!hull_face_centre(A, f, &z)) continue;
            const vec4 start = z - m;
            for (uint32_t g = 0; g < nfb && !done; ++g) {
                const vec4 mg = hull_face_normal(B.faces[g]);
                if (!(dot(mg, n) < 0.0f)) continue;
                float t = 0.0f;
                if (!crosses_hull_face(B, g, start, z, &t)) continue;
                fill_contact(work, mg, z, a, start + m * t, b);
                append_contact(out, work);
                done = true;
            }
        }
    }
    return finish_manifold(work, out, first, a, b);
}

int collide_convex_capsule(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                           cphys_contact_buffer& out) {
    using namespace pair_convex_detail;
    const auto& hull = *static_cast<const phys::cswconvex*>(ga);
    const auto& cap = *static_cast<const phys::cswcapsule*>(gb);
    const vec4 ca = zero_w(hull.centre), cb = zero_w(cap.centre);
    if (pair_rejected(ca, hull.centre.w, hull.box_centre, hull.box_half, cb, cap.centre.w, cb, cap.world_half)) return 0;
    const vec4 d = cb - ca;
    const vec4 ax = zero_w(cap.axis);
    const float r = cap.capsule_dims.x, hl = cap.capsule_dims.z, len = 2.0f * hl;
    const float dlen = length3(d);
    const vec4 e = d * (1.0f / dlen);
    if (hull_extent_along(hull, e) + std::fabs(hl * dot(ax, e)) + r < dlen) return 0;
    const vec4 s = dot(ax, d) >= 0.0f ? ax : -ax;
    if (hull_extent_along(hull, s) + hl + r < std::fabs(dot(s, d))) return 0;
    const vec4 p = ct::cross(ct::cross(ax, d), ax);
    if (!near_zero3(p, kPhysTiny)) {
        const vec4 ph = unit(p);
        if (hull_extent_along(hull, ph) + r < std::fabs(dot(ph, d))) return 0;
    }

    const vec4 e1 = cb - ax * hl, e2 = cb + ax * hl, seg = ax * len;
    const uint64_t first = out.count;
    int made = 0;
    auto add = [&](const vec4& normal, const vec4& pa, const vec4& pb) {
        fill_contact(work, normal, pa, a, pb, b);
        append_contact(out, work);
        ++made;
    };
    const uint32_t nv = hull_vertex_count(hull), nf = hull_face_count(hull), ne = hull_edge_count(hull);
    for (uint32_t i = 0; i < nv && made < 2; ++i) {
        const vec4 v = zero_w(hull.vertices[i]);
        const vec4 k = e1 + ax * ct::clampf(dot(v - e1, ax), 0.0f, len);
        const vec4 w = v - k;
        const float w2 = dot(w, w);
        if (!(w2 < r * r) || !(w2 > kPhysTiny)) continue;
        const vec4 nrm = w * (1.0f / std::sqrt(w2));
        add(nrm, v, k + nrm * r);
    }
    for (uint32_t i = 0; i < ne && made < 2; ++i) {
        const phys::convex_edge& ed = hull.edges[i];
        if (ed.a >= nv || ed.b >= nv) continue;
        const vec4 o = zero_w(hull.vertices[ed.a]);
        const vec4 dir = zero_w(hull.vertices[ed.b]) - o;
        float te = 0.0f, ts = 0.0f;
        closest_params_segments_clamped(o, dir, e1, seg, &te, &ts);
        const vec4 pe = o + dir * te, ps = e1 + seg * ts;
        const vec4 w = pe - ps;
        const float w2 = dot(w, w);
        if (!(w2 < r * r)) continue;
        if (!(w2 > kPhysTiny)) break;  // the edge crosses the axis: no usable normal
        const vec4 nrm = w * (1.0f / std::sqrt(w2));
        add(nrm, pe, ps + nrm * r);
    }
    for (uint32_t f = 0; f < nf && made < 2; ++f) {
        vec4 v[4];
        if (hull_face_vertices(hull, f, v) == 0) continue;
        const vec4 mf = hull_face_normal(hull.faces[f]);
        // A face parallel to the axis tests both ends. Parallel is taken within 2^-16: an axis turned onto a
        // face through a quaternion is off by rounding (a quarter turn leaves about 6e-8), and an exact test would
        // then give a capsule lying on the face one end contact instead of two, so it would tip over its end.
        const float ma = dot(mf, ax);
        if (ma >= -kPhysTiny) {
            const float h = dot(mf, e1 - v[0]);
            if (h < r && h > kPhysTiny) {
                const vec4 foot = e1 - mf * h;
                if (point_in_hull_face(hull, f, foot)) add(-mf, foot, e1 - mf * r);
            }
        }
        if (ma <= kPhysTiny && made < 2) {
            const float h = dot(mf, e2 - v[1]);
            if (h < r && h > kPhysTiny) {
                const vec4 foot = e2 - mf * h;
                if (point_in_hull_face(hull, f, foot)) add(-mf, foot, e2 - mf * r);
            }
        }
    }
    return finish_manifold(work, out, first, a, b);
}

}  // namespace vqd
