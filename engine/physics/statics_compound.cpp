// A compound body against the static polygons: the polygons near the compound are gathered once (at most
// 16, in array order); a fast compound gets one swept contact for its position's path, otherwise every
// child runs the static routine of its kind against the gathered list.
#include <cmath>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_geometry.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/statics_common.h"

namespace vqd {

namespace {
namespace statics_compound_detail {

constexpr uint32_t kCompoundStaticsCapacity = 16;

}  // namespace statics_compound_detail
}  // namespace

// Filters the statics with the compound's own mask, box and radius, so that the children test at
// most 16 shapes instead of the whole array. As in the child routines, the result is the number of
// contacts added.
int collide_complex_statics(cphys_contact& work, cphys_rigid_complex* c, const cphys_shape_array& statics,
                            cphys_contact_buffer& out) {
    using namespace statics_compound_detail;
    const vec4 p = zero_w(c->position);
    const vec4 p0 = zero_w(c->previous_position);
    const float R = c->compound_centre.w;
    const vec4 cw = zero_w(c->box_centre);
    const vec4 hw = zero_w(c->box_half);

    cphys_shape* gathered[kCompoundStaticsCapacity];
    uint32_t n = 0;
    for (uint64_t i = 0; i < statics.count && n < kCompoundStaticsCapacity; ++i) {
        cphys_shape* s = statics.items[i];
        if (s == nullptr || (s->collide_group & c->collide_mask) == 0) continue;
        const static_polygon_view v = view_static(s);
        if (!v.valid) continue;
        const float h0 = ct::dot(v.normal, p0 - v.v[0]);
        const float h = ct::dot(v.normal, p - v.v[0]);
        if (v.corners > 2) {
            const vec4 off = abs3(zero_w(cw - v.bounds_centre));
            const vec4 reach = hw + v.bounds_half;
            if (!(off.x <= reach.x && off.y <= reach.y && off.z <= reach.z)) continue;
            // The position may have started behind the plane by less than R and must now be lower
            // than R above it. With R 2, heights of -1.5 before and 0.5 now pass, while a start at
            // -2.5 is rejected.
            if (!(-R < h0) || !(h < R)) continue;
            int feature = 0;
            const vec4 q = v.corners == 4 ? closest_point_on_quad(p, v.v, v.normal, &feature)
                                          : closest_point_on_triangle(p, v.v, v.normal, &feature);
            // The box and plane tests can pass for a polygon that is still out of reach sideways;
            // its closest point settles that, compared in squares to avoid a root.
            if (!(ct::distance_sq(zero_w(q), p) <= R * R)) continue;
        } else if (!(h0 > kPhysTiny) || !(h < R)) {
            // A plane needs a start in front of it. There is no lower bound on the present height,
            // so a position that has gone far through in one step still keeps the plane.
            continue;
        }
        gathered[n++] = s;
    }
    if (n == 0) return 0;

    if (c->flags & kBodyFast) {
        const float rs = c->extents.y;
        float best = -kPhysFloatMax;
        cphys_shape* kept = nullptr;
        vec4 kept_q{}, kept_e{}, kept_n{};
        for (uint32_t i = 0; i < n; ++i) {
            const static_polygon_view v = view_static(gathered[i]);
            const vec4 e = p - v.normal * rs;
            float t = 0.0f;
            if (!static_path_crossing(v, p0, e, &t)) continue;
            const vec4 q = p0 + (e - p0) * t;
            const vec4 gap = q - e;
            const float g2 = ct::dot(gap, gap);
            // The same choice as static_longest_gap, made over bare shape pointers. Squared gaps
            // of 0.04 and 0.25 keep the second; on a tie the earlier shape stays.
            if (g2 > best) best = g2, kept = gathered[i], kept_q = q, kept_e = e, kept_n = gap + v.normal;
        }
        if (kept != nullptr && !near_zero3(kept_n, 0.0f)) {
            const vec4 unit = kept_n * (1.0f / length3(kept_n));
            work.normal = vec4{unit.x, unit.y, unit.z, 1.0f};
            work.point_a = kept_e;
            work.shape_a = c;
            work.point_b = kept_q;
            work.shape_b = kept;
            // The sweep follows the compound's position and no particular child, so the compound's
            // own material is used.
            work.material_a.address = &c->material;
            work.material_b = nullptr;
            combine_material(work);
            return append_contact(out, work) != nullptr ? 1 : 0;
        }
    }

    // Borrows the local array, so the list is valid only during the child calls below.
    cphys_shape_array list;
    list.items = gathered;
    list.count = n;
    list.capacity = kCompoundStaticsCapacity;
    const uint64_t first = out.count;
    const uint32_t children = c->child_count < kCompoundMaxChildren ? c->child_count : kCompoundMaxChildren;
    for (uint32_t k = 0; k < children; ++k) {
        const cphys_child_shape* child = c->children[k];
        if (child == nullptr) continue;
        // Set again for every child, since each has its own material and work is shared by all the
        // calls.
        work.material_a.address = &child->material;
        work.material_b = nullptr;
        const void* g = child->geometry();
        // The child routines get the compound as body and the child only as geometry, and they
        // gather again from the short list with their own tighter tests.
        switch (child->kind) {
            case kShapeSphere: collide_sphere_statics(work, c, g, list, out); break;
            case kShapeBox: collide_box_statics(work, c, g, list, out); break;
            case kShapeCapsule: collide_capsule_statics(work, c, g, list, out); break;
            default:
                if (child->kind <= kShapeConvex) collide_convex_statics(work, c, g, list, out);
                break;
        }
    }
    const uint64_t end = out.count;
    // Weights the contacts of all children as one manifold, on top of any weighting a child
    // routine did for its own.
    if (end - first > 1) set_manifold_weights(out, first, end);
    return int(end - first);
}

}  // namespace vqd
