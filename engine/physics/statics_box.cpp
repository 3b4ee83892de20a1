// A rigid box (or a compound's box child) against the static polygons: the quads, triangles and planes the
// box may touch are gathered (at most 8 of each), then contacts come from a swept test for fast boxes, box
// corners entering polygons, one polygon vertex entering the box, and polygon edges against box edges.
#include <cmath>
#include <initializer_list>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_geometry.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/statics_common.h"

namespace vqd {

namespace {
namespace statics_box_detail {

// Bounds quads, triangles and planes separately; since bits 0 to 7 then suffice for a list, the
// hit masks of the corner phase fit easily in a uint32_t.
constexpr int kBoxListCapacity = 8;
// Three lists of 8, so the gathering loop stops early only once all three are full.
constexpr int kBoxGatherTotal = 24;

struct listed_polygon {
    cphys_shape* shape = nullptr;
    static_polygon_view view;  // corners 1 for a plane or a quad / triangle taken as its plane
};

// A list that keeps its front polygons (box centre in front) before the others, each part in array order.
struct split_list {
    // Each part can hold the whole capacity because add makes no bounds check: the caller tests
    // size() against kBoxListCapacity first, which limits both parts together to 8.
    listed_polygon front[kBoxListCapacity];
    listed_polygon back[kBoxListCapacity];
    int n_front = 0, n_back = 0;
    int size() const { return n_front + n_back; }
    void add(const listed_polygon& p, bool in_front) {
        if (in_front) front[n_front++] = p;
        else back[n_back++] = p;
    }
    // Front part then back part, in one array.
    int flatten(listed_polygon* out) const {
        // The caller's array needs room for size() entries. An entry's index here is also its bit
        // number in the hit masks, so the order must stay fixed afterwards.
        int n = 0;
        for (int i = 0; i < n_front; ++i) out[n++] = front[i];
        for (int i = 0; i < n_back; ++i) out[n++] = back[i];
        return n;
    }
};

// Narrows a plane hit down to the polygon's real outline, cheapest test first: overlapping bounds,
// then the outline's point nearest the box centre, then the three box axes as separating axes.
// Equality counts as a miss on the last two.
bool box_reaches_polygon(const phys::cswbox& box, const vec4 h[3], const static_polygon_view& p, float R) {
    const vec4 c = zero_w(box.centre);
    const vec4 off = abs3(zero_w(c - p.bounds_centre));
    const vec4 reach = zero_w(p.bounds_half) + zero_w(box.world_half);
    if (!(off.x <= reach.x && off.y <= reach.y && off.z <= reach.z)) return false;
    int feature = 0;
    const vec4 q = p.corners == 4 ? closest_point_on_quad(c, p.v, p.normal, &feature)
                                  : closest_point_on_triangle(c, p.v, p.normal, &feature);
    const vec4 w = c - zero_w(q);
    const float w2 = ct::dot(w, w);
    // The second comparison uses w unnormalised: w2 and the box's projection on w both carry the
    // length of w as a factor, so no square root is needed.
    if (!(w2 < R * R) || !(w2 < projected_radius3(h[0], h[1], h[2], w))) return false;
    for (int k = 0; k < 3; ++k) {
        const vec4 u = zero_w(box.axis[k]);
        float lo = kPhysFloatMax, hi = -kPhysFloatMax;
        for (int i = 0; i < p.corners; ++i) {
            const float d = ct::dot(p.v[i] - c, u);
            lo = d < lo ? d : lo;
            hi = d > hi ? d : hi;
        }
        // lo and hi span the polygon along this axis, measured from the box centre. With lo = 1
        // and hi = 3 the middle is 2 and the half width 1: a box half extent of 1.5 overlaps (2 <
        // 2.5), one of 0.5 is separated (2 is not below 1.5).
        if (!(0.5f * std::fabs(lo + hi) < 0.5f * std::fabs(hi - lo) + box.half[k])) return false;
    }
    return true;
}

void emit(cphys_contact& work, const vec4& normal, const vec4& pa, cphys_shape* a, const vec4& pb, cphys_shape* b,
          cphys_contact_buffer& out) {
    // work is scratch that keeps the last contact's fields after the append, and a full buffer
    // isn't reported here; the caller counts through out.count instead.
    fill_contact(work, normal, pa, a, pb, b);
    append_contact(out, work);
}

}  // namespace statics_box_detail
}  // namespace

// Returns the number of contacts this call appended. The pose comes from g, while flags, mask,
// bounding radius and thickness come from body, so for a compound's child they are those of the
// whole compound.
int collide_box_statics(cphys_contact& work, cphys_shape* body, const void* g, const cphys_shape_array& statics,
                        cphys_contact_buffer& out) {
    using namespace statics_box_detail;
    // Must come before the cast below, which is unchecked.
    if (body->kind_class() != kClassRigid) return 0;
    const auto* rigid = static_cast<const cphys_rigid_dynamic*>(body);
    const auto& box = *static_cast<const phys::cswbox*>(g);
    // The w lane of the centre holds the bounding radius, so it is cleared before the vector takes
    // part in any dot product.
    const vec4 c = zero_w(box.centre);
    const vec4 c0 = zero_w(box.previous_centre);
    const float R = box.centre.w;
    const float Rs = rigid->extents.y;
    const float T = rigid->extents.z;
    const bool fast = (body->flags & kBodyFast) != 0;
    vec4 h[3];
    for (int k = 0; k < 3; ++k) h[k] = zero_w(box.axis[k]) * box.half[k];

    // Gathering.
    split_list quads, tris;
    listed_polygon planes[kBoxListCapacity];
    int n_planes = 0;
    for (uint64_t i = 0; i < statics.count; ++i) {
        if (quads.size() + tris.size() + n_planes >= kBoxGatherTotal) break;
        cphys_shape* s = statics.items[i];
        if (s == nullptr || (s->collide_group & body->collide_mask) == 0) continue;
        listed_polygon p{s, view_static(s)};
        if (!p.view.valid) continue;
        // Signed distance of the box centre from the polygon's plane, positive in front. It feeds
        // the cheap plane rejection, the front/back split and the front-only rule for planes.
        const float hp = ct::dot(p.view.normal, c - p.view.v[0]);
        if (!(std::fabs(hp) < R) || !(std::fabs(hp) < projected_radius3(h[0], h[1], h[2], p.view.normal))) continue;
        split_list* list = p.view.corners == 4 ? &quads : p.view.corners == 3 ? &tris : nullptr;
        if (list != nullptr && list->size() < kBoxListCapacity) {
            if (box_reaches_polygon(box, h, p.view, R)) list->add(p, hp > 0.0f);
            // Also reached when the outline test fails, so a polygon rejected there is dropped and
            // never falls through to the plane list.
            continue;
        }
        if (n_planes < kBoxListCapacity && hp > 0.0f) {
            // Entries in the plane list take part in the fast path and the corner phase only; the
            // vertex and edge phases read just the first two lists.
            p.view.corners = 1;  // an overflowing quad or triangle counts as its plane
            planes[n_planes++] = p;
        }
    }
    listed_polygon lq[kBoxListCapacity], lt[kBoxListCapacity];
    const int n_quads = quads.flatten(lq), n_tris = tris.flatten(lt);
    if (n_quads + n_tris + n_planes == 0) return 0;
    const listed_polygon* lists[3] = {lq, lt, planes};
    const int counts[3] = {n_quads, n_tris, n_planes};

    // Phase 1: a fast box's path against every listed polygon; the longest gap wins.
    if (fast) {
        vec4 kq{}, ke{}, kn{};
        const listed_polygon* kept = static_longest_gap(lists, counts, 3, c, c0, Rs, &kq, &ke, &kn);
        // A zero direction can't be normalised, so that case falls through to the phases below, as
        // does a sweep that keeps nothing.
        if (kept != nullptr && !near_zero3(kn, 0.0f)) {
            const vec4 unit = kn * (1.0f / length3(kn));
            fill_contact(work, unit, ke, body, kq, kept->shape);
            // This early return bypasses the material stamping at the end, so the single contact
            // gets its material here.
            combine_material(work);
            return append_contact(out, work) != nullptr ? 1 : 0;
        }
    }

    // The buffer may already hold contacts of other pairs; weights and materials below touch only
    // the entries from here on.
    const uint64_t first = out.count;
    // Movement of the box centre over the step. Start positions below are the current ones shifted
    // back by u, so rotation during the step is not part of the paths.
    vec4 u = c - c0;
    if (near_zero3(u, kPhysTiny)) u = vec4{0, 0, 0, 0};
    vec4 corners[8];
    box_corners(box, corners);
    uint32_t quad_hit = 0, tri_hit = 0;

    // Phase 2: box corners entering polygons.
    for (int k = 0; k < 8; ++k) {
        const vec4 n1 = corners[k];
        const vec4 n0 = n1 - u;
        float best = T;
        const listed_polygon* cand = nullptr;
        vec4 cand_x{};
        for (int l = 0; l < 3; ++l)
            for (int i = 0; i < counts[l]; ++i) {
                const listed_polygon& p = lists[l][i];
                // a and b are the corner's depths behind the plane at the start and the end of the
                // step, negative in front. A corner counts only if it ends behind (b > 0), and one
                // already behind at the start must have been less deep than best, at first the
                // thickness.
                const float a = ct::dot(p.view.normal, p.view.v[0] - n0);
                const float b = ct::dot(p.view.normal, p.view.v[0] - n1);
                if (!(b > 0.0f) || !(a < best)) continue;
                vec4 x;
                float measure;
                if (a < 0.0f) {
                    // The corner crossed during the step. With a = -0.03 and b = 0.01 the fraction
                    // is 0.75, so x lies three quarters along the path, on the plane.
                    x = n0 + (n1 - n0) * (a / (a - b));
                    measure = -a;
                } else {
                    // The corner was already behind at the start, so there is no crossing; its end
                    // position is projected back onto the plane.
                    x = n1 + p.view.normal * b;
                    measure = a;
                }
                if (l < 2 && !static_inside_outline(p, x)) continue;
                best = measure;
                cand = &p;
                cand_x = x;
                // Marked as soon as the polygon becomes a candidate, even if a later one displaces
                // it, and the vertex phase then skips it.
                if (l == 0) quad_hit |= 1u << i;
                if (l == 1) tri_hit |= 1u << i;
            }
        if (cand != nullptr) {
            emit(work, cand->view.normal, n1, body, cand_x, cand->shape, out);
            work.shape_b = cand->shape;
            if (fast) break;
        }
    }

    // Phase 3: one polygon vertex entering the box, from the polygons no corner reached.
    const bool some_unhit = quad_hit != (1u << n_quads) - 1u || tri_hit != (1u << n_tris) - 1u;
    if (some_unhit) {
        float best = T;
        const listed_polygon* cand = nullptr;
        vec4 cand_n{}, cand_x{}, cand_v{};
        for (int l = 0; l < 2; ++l)
            for (int i = 0; i < counts[l]; ++i) {
                if (((l == 0 ? quad_hit : tri_hit) >> i) & 1u) continue;
                const listed_polygon& p = lists[l][i];
                for (int vi = 0; vi < p.view.corners; ++vi) {
                    const vec4 v1 = p.view.v[vi];
                    // Works in the box's final frame: a box that moved by u sees a fixed vertex
                    // move by -u, so the vertex began at v1 + u. The depth tests then mirror those
                    // of the corner phase, with box faces as the planes.
                    const vec4 v0 = v1 + u;
                    for (int f = 0; f < 6; ++f) {
                        const vec4 m = box_face_normal(box, f);
                        const vec4 w = corners[kBoxFaceCorners[f][0]];
                        const float a = ct::dot(m, w - v0);
                        const float b = ct::dot(m, w - v1);
                        if (!(b > 0.0f) || !(a < best)) continue;
                        vec4 x;
                        float measure;
                        if (a < 0.0f) {
                            x = v0 + (v1 - v0) * (a / (a - b));
                            measure = -a;
                        } else {
                            x = v1 + m * b;
                            measure = a;
                        }
                        const vec4 face[4] = {corners[kBoxFaceCorners[f][0]], corners[kBoxFaceCorners[f][1]],
                                              corners[kBoxFaceCorners[f][2]], corners[kBoxFaceCorners[f][3]]};
                        if (!point_in_quad(x, face)) continue;
                        best = measure;
                        cand = &p;
                        // Negated so that it points from the polygon towards the body, like the
                        // polygon normals used for corners.
                        cand_n = -m;
                        cand_x = x;
                        cand_v = v1;
                    }
                }
            }
        if (cand != nullptr) {
            emit(work, cand_n, cand_x, body, cand_v, cand->shape, out);
            work.shape_b = cand->shape;
        }
    }

    // Phase 4: enabled polygon edges against the box's edges.
    bool edge_done = false;
    for (int l = 0; l < 2 && !edge_done; ++l)
        for (int i = 0; i < counts[l] && !edge_done; ++i) {
            const listed_polygon& p = lists[l][i];
            if (p.view.corners < 3) continue;
            for (int e = 0; e < p.view.corners && !edge_done; ++e) {
                if ((p.shape->flags & (kPolygonEdgeBit0 << e)) == 0) continue;
                const vec4 o = p.view.v[e];
                const vec4 dir = p.view.v[(e + 1) % p.view.corners] - o;
                // Clips the edge against the six faces, keeping the stretch t_in to t_out inside
                // the box. For a box from x = -1 to 1, an edge from x = -3 along (8, 0, 0) enters
                // at 2/8 = 0.25 and leaves at 4/8 = 0.5. An end that lies inside the box leaves
                // its face index at -1.
                float t_in = 0.0f, t_out = 1.0f;
                int enter = -1, leave = -1;
                bool abandoned = false;
                for (int f = 0; f < 6 && !abandoned; ++f) {
                    const vec4 m = box_face_normal(box, f);
                    const float denom = ct::dot(dir, m);
                    const float num = ct::dot(corners[kBoxFaceCorners[f][0]] - o, m);
                    if (std::fabs(denom) <= kPhysTiny) {
                        // Parallel to this face and starting outside it, so no part of the edge
                        // can be inside.
                        if (num < 0.0f) abandoned = true;
                        continue;
                    }
                    const float t = num / denom;
                    if (denom < 0.0f && t > t_in) t_in = t, enter = f;
                    if (denom > 0.0f && t < t_out) t_out = t, leave = f;
                    if (t_out < t_in) abandoned = true;
                }
                if (abandoned) continue;
                // Adjacent faces share a box edge, so the entering face alone is used; an edge
                // running through opposite faces may give a contact at each.
                if (enter >= 0 && leave >= 0 && box_faces_adjacent(enter, leave)) leave = -1;
                for (int face : {enter, leave}) {
                    if (face < 0 || edge_done) continue;
                    float best = kPhysFloatMax;
                    int chosen = -1;
                    for (int j = 0; j < 4; ++j) {
                        // The nearest box edge is chosen from positions before the movement, then
                        // the contact points are worked out again below with the current ones.
                        const vec4 b0 = corners[kBoxFaceCorners[face][j]] - u;
                        const vec4 db = corners[kBoxFaceCorners[face][(j + 1) & 3]] - corners[kBoxFaceCorners[face][j]];
                        float t = 0.0f, s = 0.0f;
                        if (!closest_params_segments_inside(o, dir, b0, db, &t, &s)) continue;
                        const float d2 = ct::distance_sq(o + dir * t, b0 + db * s);
                        if (d2 < best) best = d2, chosen = j;
                    }
                    if (chosen < 0 || !(best < T * T)) continue;
                    const vec4 b1 = corners[kBoxFaceCorners[face][chosen]];
                    const vec4 db = corners[kBoxFaceCorners[face][(chosen + 1) & 3]] - b1;
                    float t = 0.0f, s = 0.0f;
                    closest_params_lines(o, dir, b1, db, &t, &s);
                    const vec4 pp = o + dir * t;
                    const vec4 pb = b1 + db * s;
                    // Runs from the box edge to the polygon edge, which lies inside the box, so it
                    // points into the body as the other phases' normals do. Nearly touching lines
                    // give no usable direction and are skipped.
                    const vec4 w = zero_w(pp - pb);
                    if (near_zero3(w, kPhysTiny)) continue;
                    emit(work, w * (1.0f / length3(w)), pb, body, pp, p.shape, out);
                    work.shape_b = p.shape;
                    if (fast) edge_done = true;
                }
            }
        }

    // Read back from the buffer rather than counted, so contacts refused by a full buffer are left
    // out of the weights and the result.
    const uint64_t end = out.count;
    if (end - first > 1) set_manifold_weights(out, first, end);
    if (end > first) {
        work.shape_a = body;
        stamp_material(work, out, first, end);
    }
    return int(end - first);
}

}  // namespace vqd
