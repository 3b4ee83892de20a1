// A convex body (or a compound's convex child) against the static polygons: the box routine's plan with the
// hull's vertices, faces and real edges in place of the box's corners, faces and edges. A polygon counts as
// in front when the hull's centre started in front of its plane and the hull now reaches the plane.
#include <cmath>
#include <initializer_list>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_geometry.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/statics_common.h"

namespace vqd {

namespace {
namespace statics_convex_detail {

// Quads and triangles have a list each, and in each the front and back sides together hold at most
// 8. Planes have 8 slots of their own, which gives the total of 24 below.
constexpr int kHullListCapacity = 8;
constexpr int kHullGatherTotal = 24;

struct hull_listed {
    cphys_shape* shape = nullptr;
    static_polygon_view view;
};

// Both arrays have full size because all the polygons may fall on one side, while size() counts
// the two together against the one limit.
struct hull_split_list {
    hull_listed front[kHullListCapacity];
    hull_listed back[kHullListCapacity];
    int n_front = 0, n_back = 0;
    int size() const { return n_front + n_back; }
};

// Callers pass a normal that runs from pa on the hull towards pb on the polygon, and the three
// contact phases keep to that. Whether the append succeeded is not reported; the final count is
// read from out.count.
void hull_emit(cphys_contact& work, const vec4& normal, const vec4& pa, cphys_shape* a, const vec4& pb,
               cphys_shape* b, cphys_contact_buffer& out) {
    fill_contact(work, normal, pa, a, pb, b);
    append_contact(out, work);
    work.shape_b = b;
}

// dir made unit; `fallback` when dir has no length.
vec4 unit_or(const vec4& dir, const vec4& fallback) {
    const vec4 d = zero_w(dir);
    if (near_zero3(d, 0.0f)) return fallback;
    return d * (1.0f / length3(d));
}

}  // namespace statics_convex_detail
}  // namespace

// Takes the hull from g and the flags, masks and extents from body, which may be a compound
// passing one of its children. The swept contact replaces all other phases; otherwise vertices,
// then unreached polygon corners, then edges add their contacts, and the number added is returned.
int collide_convex_statics(cphys_contact& work, cphys_shape* body, const void* g, const cphys_shape_array& statics,
                           cphys_contact_buffer& out) {
    using namespace statics_convex_detail;
    if (body->kind_class() != kClassRigid) return 0;
    const auto* rigid = static_cast<const cphys_rigid_dynamic*>(body);
    const auto& hull = *static_cast<const phys::cswconvex*>(g);
    const vec4 c = zero_w(hull.centre);
    const vec4 c0 = zero_w(hull.previous_centre);
    const float R = hull.centre.w;
    const float Rs = rigid->extents.y;
    // The limit on candidates in the vertex, corner and edge phases; the edge phase compares
    // squares, so it uses T * T.
    const float T = rigid->extents.z;
    const bool fast = (body->flags & kBodyFast) != 0;

    // Gathering.
    hull_split_list quads, tris;
    hull_listed planes[kHullListCapacity];
    int n_planes = 0;
    for (uint64_t i = 0; i < statics.count; ++i) {
        if (quads.size() + tris.size() + n_planes >= kHullGatherTotal) break;
        cphys_shape* s = statics.items[i];
        if (s == nullptr || (s->collide_group & body->collide_mask) == 0) continue;
        hull_listed p{s, view_static(s)};
        if (!p.view.valid) continue;
        // The start is judged by the previous centre, so a hull that went through in one step
        // still counts as in front: with R 2, a height of 3 before and -1 now passes. One that
        // started behind is never in front, however shallow it lies.
        const bool in_front = ct::dot(p.view.normal, c0 - p.view.v[0]) > kPhysTiny &&
                              ct::dot(p.view.normal, c - p.view.v[0]) < R;
        hull_split_list* list = p.view.corners == 4 ? &quads : p.view.corners == 3 ? &tris : nullptr;
        // With its list full, a polygon skips the bounds tests and may still be kept as a plane
        // below. One that fails those tests while there is room is dropped altogether.
        if (list != nullptr && list->size() < kHullListCapacity) {
            const vec4 off = abs3(zero_w(hull.box_centre - p.view.bounds_centre));
            const vec4 reach = zero_w(hull.box_half) + zero_w(p.view.bounds_half);
            if (!(off.x <= reach.x && off.y <= reach.y && off.z <= reach.z)) continue;
            int feature = 0;
            const vec4 q = p.view.corners == 4 ? closest_point_on_quad(c, p.view.v, p.view.normal, &feature)
                                               : closest_point_on_triangle(c, p.view.v, p.view.normal, &feature);
            if (!(ct::distance_sq(c, zero_w(q)) <= R * R)) continue;
            // Back polygons are kept only for their edges; the vertex and corner phases never read
            // them.
            if (in_front) list->front[list->n_front++] = p;
            else list->back[list->n_back++] = p;
            continue;
        }
        if (n_planes < kHullListCapacity && in_front) {
            p.view.corners = 1;  // taken as its plane
            planes[n_planes++] = p;
        }
    }
    if (quads.size() + tris.size() + n_planes == 0) return 0;
    // The phases that read only front polygons: front quads, front triangles, planes.
    const hull_listed* fronts[3] = {quads.front, tris.front, planes};
    const int front_counts[3] = {quads.n_front, tris.n_front, n_planes};

    // Phase 1: a fast body's path against the front polygons and the planes.
    if (fast) {
        vec4 kq{}, ke{}, kn{};
        const hull_listed* kept = static_longest_gap(fronts, front_counts, 3, c, c0, Rs, &kq, &ke, &kn);
        if (kept != nullptr && !near_zero3(kn, 0.0f)) {
            fill_contact(work, kn * (1.0f / length3(kn)), ke, body, kq, kept->shape);
            combine_material(work);
            return append_contact(out, work) != nullptr ? 1 : 0;
        }
    }

    const uint64_t first = out.count;
    // The centre's step stands for the movement of every vertex, so turning during the step is not
    // taken into account. A tiny step is set to exactly zero, which makes the earlier and present
    // places coincide.
    vec4 u = c - c0;
    if (near_zero3(u, kPhysTiny)) u = vec4{0, 0, 0, 0};
    const uint32_t nv = hull_vertex_count(hull);
    const uint32_t nf = hull_face_count(hull);
    // One bit for each front polygon, by its index in its list; at most 8 bits of each are used.
    uint32_t quad_hit = 0, tri_hit = 0;

    // Phase 2: hull vertices entering the front polygons and the planes.
    for (uint32_t k = 0; k < nv; ++k) {
        const vec4 v1 = zero_w(hull.vertices[k]);
        const vec4 v0 = v1 - u;
        float best = T;
        const hull_listed* cand = nullptr;
        vec4 cand_x{}, cand_n{};
        for (int l = 0; l < 3; ++l)
            for (int i = 0; i < front_counts[l]; ++i) {
                const hull_listed& p = fronts[l][i];
                // a and b are the vertex's depths below the plane before and after the step,
                // negative while it is above. A contact needs b positive, that is, a vertex below
                // the plane now.
                const float a = ct::dot(p.view.normal, p.view.v[0] - v0);
                const float b = ct::dot(p.view.normal, p.view.v[0] - v1);
                if (!(b > 0.0f) || !(a < best)) continue;
                vec4 x, n;
                float measure;
                if (a < 0.0f) {
                    // The vertex crossed during the step. With a = -0.3 and b = 0.1 the fraction
                    // is -0.3 / -0.4 = 0.75, so it met the plane three quarters of the way along.
                    // The normal then points back along the path, not along the polygon's normal.
                    x = v0 + (v1 - v0) * (a / (a - b));
                    measure = -a;
                    n = x - v1;
                } else {
                    // Already below the plane before the step, so there is no crossing to find and
                    // the vertex is lifted by its present depth along the normal.
                    x = v1 + p.view.normal * b;
                    measure = a;
                    n = p.view.normal;
                }
                if (l < 2 && !static_inside_outline(p, x)) continue;
                best = measure;
                cand = &p;
                cand_x = x;
                cand_n = unit_or(n, p.view.normal);
                // Marked even if another polygon later wins this vertex: the bit says that a
                // vertex was accepted inside the outline, and the corner phase then leaves the
                // polygon out.
                if (l == 0) quad_hit |= 1u << i;
                if (l == 1) tri_hit |= 1u << i;
            }
        if (cand != nullptr) {
            hull_emit(work, cand_n, v1, body, cand_x, cand->shape, out);
            // For a fast body the first vertex with a contact is enough. Vertices after it set no
            // bits, so the next phase may find more polygons unmarked.
            if (fast) break;
        }
    }

    // Phase 3: one corner of a front polygon no vertex reached, entering a hull face.
    const bool some_unhit =
        quad_hit != (1u << quads.n_front) - 1u || tri_hit != (1u << tris.n_front) - 1u;
    if (some_unhit) {
        float best = T;
        const hull_listed* cand = nullptr;
        vec4 cand_dir{}, cand_x{}, cand_w{};
        for (int l = 0; l < 2; ++l)
            for (int i = 0; i < front_counts[l]; ++i) {
                if (((l == 0 ? quad_hit : tri_hit) >> i) & 1u) continue;
                const hull_listed& p = fronts[l][i];
                for (int wi = 0; wi < p.view.corners; ++wi) {
                    const vec4 w1 = p.view.v[wi];
                    // Seen from the moving hull, the fixed corner travels the opposite way, so its
                    // earlier place is the present one plus the hull's step.
                    const vec4 w0 = w1 + u;
                    for (uint32_t f = 0; f < nf; ++f) {
                        vec4 face[4];
                        const int count = hull_face_vertices(hull, f, face);
                        if (count == 0) continue;
                        const vec4 m = hull_face_normal(hull.faces[f]);
                        // The vertex phase with the roles exchanged: o is the corner's present
                        // depth behind the face plane and t its depth before the step.
                        const float o = ct::dot(m, face[0] - w1);
                        const float t = ct::dot(m, face[0] - w0);
                        if (!(o > 0.0f) || !(t < best)) continue;
                        vec4 x, dir;
                        float measure;
                        if (t >= 0.0f) {
                            x = w1 + m * o;
                            measure = t;
                            dir = m;
                        } else {
                            // With t = -0.2 and o = 0.2 the fraction is -0.2 / -0.4 = 0.5, the
                            // middle of the corner's relative path.
                            x = w0 + (w1 - w0) * (t / (t - o));
                            measure = -t;
                            dir = x - w1;
                        }
                        const bool in_face = count == 3 ? point_in_triangle(x, face[0], face[1], face[2]) != 0
                                                        : point_in_quad(x, face) != 0;
                        if (!in_face) continue;
                        best = measure;
                        cand = &p;
                        cand_dir = unit_or(dir, m);
                        cand_x = x;
                        cand_w = w1;
                    }
                }
            }
        // At most one contact for the whole phase. The direction was built from the polygon's
        // corner towards the face, so it is negated to run from the hull to the polygon like the
        // others.
        if (cand != nullptr) hull_emit(work, -cand_dir, cand_x, body, cand_w, cand->shape, out);
    }

    // Phase 4: enabled polygon edges against the real edges of the faces they pass through.
    const hull_listed* all_lists[4] = {quads.front, quads.back, tris.front, tris.back};
    const int all_counts[4] = {quads.n_front, quads.n_back, tris.n_front, tris.n_back};
    bool edges_done = false;
    for (int l = 0; l < 4 && !edges_done; ++l)
        for (int i = 0; i < all_counts[l] && !edges_done; ++i) {
            const hull_listed& p = all_lists[l][i];
            for (int e = 0; e < p.view.corners && !edges_done; ++e) {
                if ((p.shape->flags & (kPolygonEdgeBit0 << e)) == 0) continue;
                const vec4 o = p.view.v[e];
                const vec4 d = p.view.v[(e + 1) % p.view.corners] - o;
                int enter = -1, leave = -1;
                if (!clip_segment_to_hull(hull, o, d, &enter, &leave)) continue;
                for (int f : {enter, leave}) {
                    if (f < 0) continue;
                    vec4 face[4];
                    const int count = hull_face_vertices(hull, uint32_t(f), face);
                    if (count == 0) continue;
                    // Bit k marks the side from face vertex k to the next as a real edge. A face
                    // index beyond the edge table gets an empty mask, and so no contact.
                    const uint32_t mask = uint32_t(f) < phys::kHullMaxEdges ? hull.edges[f].links & 0xFu : 0u;
                    float best = kPhysFloatMax;
                    int chosen = -1;
                    for (int k = 0; k < count; ++k) {
                        if (((mask >> k) & 1u) == 0) continue;
                        // The nearest side is chosen with the hull edge moved back to where it was
                        // before the step, while the contact itself is measured further down on
                        // the edge's present place.
                        const vec4 h0 = face[k] - u;
                        const vec4 dh = face[(k + 1) % count] - face[k];
                        float t = 0.0f, s = 0.0f;
                        if (!closest_params_segments_inside(o, d, h0, dh, &t, &s)) continue;
                        const float d2 = ct::distance_sq(o + d * t, h0 + dh * s);
                        if (d2 < best) best = d2, chosen = k;
                    }
                    if (chosen < 0 || !(best < T * T)) continue;
                    const vec4 h1 = face[chosen];
                    const vec4 dh = face[(chosen + 1) % count] - h1;
                    float t = 0.0f, s = 0.0f;
                    // Solved again because the parameters found above belong to the earlier place.
                    // This time the edges are treated as whole lines.
                    closest_params_lines(o, d, h1, dh, &t, &s);
                    const vec4 pp = o + d * t;
                    const vec4 ph = h1 + dh * s;
                    const vec4 w = zero_w(pp - ph);
                    // The edges practically meet, so the difference gives no direction for a
                    // normal.
                    if (near_zero3(w, kPhysTiny)) continue;
                    hull_emit(work, w * (1.0f / length3(w)), ph, body, pp, p.shape, out);
                }
                // Tested after both faces have been handled, so this edge can still give two
                // contacts; the search also ends if it gave none.
                if (fast) edges_done = true;  // the first edge that survives the clipping
            }
        }

    const uint64_t end = out.count;
    // Covers only what this call appended. For a compound's child, the compound weights the
    // contacts again together with those of the other children.
    if (end - first > 1) set_manifold_weights(out, first, end);
    if (end > first) {
        work.shape_a = body;
        stamp_material(work, out, first, end);
    }
    return int(end - first);
}

}  // namespace vqd
