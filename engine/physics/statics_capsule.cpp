// A rigid capsule (or a compound's capsule child) against the static polygons: polygons are gathered with a
// separating test each (at most 16 quads and triangles, 3 planes), then contacts come from a swept test for
// fast capsules, the two end points, and enabled polygon edges against the capsule's segment.
#include <cmath>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_geometry.h"
#include "engine/physics/pair_routines.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/statics_common.h"

namespace vqd {

namespace {
namespace statics_capsule_detail {

// Quads and triangles share this limit: the front and back counts together stay at or below 16,
// and each array has 16 slots so that either side can take them all.
constexpr int kCapsulePolygonCapacity = 16;
constexpr int kCapsulePlaneCapacity = 3;
// Compared with the cosine between a polygon normal and an end's outward direction. The small
// positive value lets both ends of a capsule lying flat on a polygon (cosine 0) be tested, even
// when it is tilted very slightly.
constexpr float kCapsuleEndDirectionLimit = 0.01f;

struct capsule_listed {
    cphys_shape* shape = nullptr;
    static_polygon_view view;
};

// Projects the corners, taken relative to c, onto x and compares that interval with the capsule's
// own, which is -s to s. They overlap when the interval's midpoint is nearer than its half width
// plus s. With lo 2, hi 6 and s 1 the test is 4 < 2 + 1, so x separates them. Intervals that
// merely touch count as separated, and x has to be of unit length for s to be a distance.
bool passes_direction(const static_polygon_view& p, const vec4& c, const vec4& x, float s) {
    float lo = kPhysFloatMax, hi = -kPhysFloatMax;
    for (int i = 0; i < p.corners; ++i) {
        const float d = ct::dot(p.v[i] - c, x);
        lo = d < lo ? d : lo;
        hi = d > hi ? d : hi;
    }
    return 0.5f * std::fabs(lo + hi) < 0.5f * std::fabs(hi - lo) + s;
}

// False as soon as one direction separates the capsule from the polygon. The polygon's own normal
// is not tried here, because the gathering loop has already compared the capsule's reach with the
// plane.
bool capsule_separating_tests(const phys::cswcapsule& cap, const static_polygon_view& p) {
    const vec4 c = zero_w(cap.centre);
    const vec4 off = abs3(zero_w(c - p.bounds_centre));
    const vec4 reach = zero_w(p.bounds_half) + zero_w(cap.world_half);
    if (!(off.x <= reach.x && off.y <= reach.y && off.z <= reach.z)) return false;
    const vec4 a = zero_w(cap.axis);
    // Along its own axis the capsule reaches half its segment plus the radius; across the axis, as
    // in the two later tests, it reaches only the radius.
    if (!passes_direction(p, c, a, cap.capsule_dims.z + cap.capsule_dims.x)) return false;
    const vec4 x1 = ct::cross(a, p.normal);
    // The axis is parallel to the normal, so the cross product gives no direction to normalise.
    // The polygon is kept on the strength of the tests already passed.
    if (near_zero3(x1, kPhysTiny)) return true;
    const vec4 x1n = x1 * (1.0f / length3(x1));
    if (!passes_direction(p, c, x1n, cap.capsule_dims.x)) return false;
    // This is the normal with its part along the axis removed, which completes a set of three
    // perpendicular directions around the capsule.
    const vec4 x2 = ct::cross(x1n, a);
    const float l2 = length3(x2);
    if (!(l2 > 0.0f)) return true;
    return passes_direction(p, c, x2 * (1.0f / l2), cap.capsule_dims.x);
}

}  // namespace statics_capsule_detail
}  // namespace

// The geometry comes from g, while the masks, flags and contact identity come from body, so a
// compound can pass itself together with one child's capsule. The result is the number of contacts
// this call added to out; contacts already there are not counted.
int collide_capsule_statics(cphys_contact& work, cphys_shape* body, const void* g, const cphys_shape_array& statics,
                            cphys_contact_buffer& out) {
    using namespace statics_capsule_detail;
    if (body->kind_class() != kClassRigid) return 0;
    const auto* rigid = static_cast<const cphys_rigid_dynamic*>(body);
    const auto& cap = *static_cast<const phys::cswcapsule*>(g);
    const vec4 c = zero_w(cap.centre);
    const vec4 c0 = zero_w(cap.previous_centre);
    const vec4 a = zero_w(cap.axis);
    const float R = cap.centre.w;
    const float r = cap.capsule_dims.x;
    const float half = cap.capsule_dims.z;
    const float Rs = rigid->extents.y;

    capsule_listed front[kCapsulePolygonCapacity], back[kCapsulePolygonCapacity];
    capsule_listed planes[kCapsulePlaneCapacity];
    int n_front = 0, n_back = 0, n_planes = 0;
    for (uint64_t i = 0; i < statics.count; ++i) {
        if (n_front + n_back + n_planes >= kCapsulePolygonCapacity + kCapsulePlaneCapacity) break;
        cphys_shape* s = statics.items[i];
        if (s == nullptr || (s->collide_group & body->collide_mask) == 0) continue;
        capsule_listed p{s, view_static(s)};
        if (!p.view.valid) continue;
        const float h = ct::dot(p.view.normal, c - p.view.v[0]);
        // h is the centre's signed height over the plane. After the coarse check against R, it is
        // compared with the capsule's reach along the normal: with half 2, a cosine of 0.5 and r
        // 0.5 the reach is 1.5, so a height of 1.4 goes on and 1.6 is skipped.
        if (!(std::fabs(h) <= R) || !(std::fabs(h) < std::fabs(half * ct::dot(a, p.view.normal)) + r)) continue;
        // Once 16 polygons are held, a further quad or triangle goes on to the plane branch below
        // and may be kept there without its outline.
        if (p.view.corners > 2 && n_front + n_back < kCapsulePolygonCapacity) {
            if (!capsule_separating_tests(cap, p.view)) continue;
            // The side decides the later phases: front polygons take part in all three, back ones
            // only in the edge phase.
            if (h > 0.0f) front[n_front++] = p;
            else back[n_back++] = p;
            continue;
        }
        if (n_planes < kCapsulePlaneCapacity && h > 0.0f) {
            p.view.corners = 1;  // taken as its plane
            planes[n_planes++] = p;
        }
    }
    if (n_front + n_back + n_planes == 0) return 0;

    // Phase 1: a fast capsule's path against the front polygons and the planes.
    if (body->flags & kBodyFast) {
        const capsule_listed* lists[2] = {front, planes};
        const int counts[2] = {n_front, n_planes};
        vec4 kq{}, ke{}, kn{};
        const capsule_listed* kept = static_longest_gap(lists, counts, 2, c, c0, Rs, &kq, &ke, &kn);
        // kn is the gap plus the normal, so it still has a direction when the gap is zero. Only if
        // the two cancel is there nothing to normalise, and the ordinary phases run instead.
        if (kept != nullptr && !near_zero3(kn, 0.0f)) {
            // This return bypasses the material stamping at the end, so the material has to be
            // combined here.
            fill_contact(work, kn * (1.0f / length3(kn)), ke, body, kq, kept->shape);
            combine_material(work);
            return append_contact(out, work) != nullptr ? 1 : 0;
        }
    }

    const uint64_t first = out.count;
    const vec4 motion_back = c0 - c;
    // Phase 2: each end point against the front polygons and the planes; the deepest wins.
    const vec4 ends[2] = {c - a * half, c + a * half};
    const vec4 dirs[2] = {-a, a};
    for (int k = 0; k < 2; ++k) {
        float best = kPhysTiny;
        const capsule_listed* cand = nullptr;
        vec4 cand_pa{}, cand_x{};
        for (int l = 0; l < 2; ++l) {
            const capsule_listed* list = l == 0 ? front : planes;
            const int count = l == 0 ? n_front : n_planes;
            const float limit = l == 0 ? kCapsuleEndDirectionLimit : kPhysTiny;
            for (int i = 0; i < count; ++i) {
                const capsule_listed& p = list[i];
                const vec4& n = p.view.normal;
                // Skips an end that points away from the surface, leaving the contact to the other
                // end.
                if (!(ct::dot(n, dirs[k]) < limit)) continue;
                const vec4 deep = ends[k] - n * r;
                const float depth = ct::dot(n, p.view.v[0] - deep);
                const float m = ct::dot(n, motion_back);
                if (!(depth > best)) continue;
                // Finds where the end's deepest point met the plane. With depth 0.2 and a step
                // that sank it by m = 0.5, it goes back 0.4 of the step. If the step does not
                // account for the whole depth, the point is lifted straight along the normal.
                const vec4 x = depth < m ? deep + motion_back * (depth / m) : deep + n * depth;
                if (p.view.corners == 4 &&
                    !point_in_quad_outline(*static_cast<const cphys_static_quad*>(p.shape), x))
                    continue;
                if (p.view.corners == 3 &&
                    !point_in_triangle_outline(*static_cast<const cphys_static_triangle*>(p.shape), x))
                    continue;
                // Raised only after the outline test, so a deeper polygon whose outline misses the
                // point cannot displace a shallower one that contains it.
                best = depth;
                cand = &p;
                cand_pa = deep;
                cand_x = x;
            }
        }
        if (cand != nullptr) {
            work.contact_flags |= kContactCountHit;
            fill_contact(work, cand->view.normal, cand_pa, body, cand_x, cand->shape);
            append_contact(out, work);
        }
    }

    // Phase 3: enabled polygon edges against the capsule's segment.
    const vec4 seg0 = ends[0];
    const vec4 seg_d = a * (2.0f * half);
    for (int l = 0; l < 2; ++l) {
        const capsule_listed* list = l == 0 ? front : back;
        const int count = l == 0 ? n_front : n_back;
        for (int i = 0; i < count; ++i) {
            const capsule_listed& p = list[i];
            for (int e = 0; e < p.view.corners; ++e) {
                // Bit e enables the edge from corner e to the next one, wrapping at the last: edge
                // 2 of a triangle runs from corner 2 back to corner 0.
                if ((p.shape->flags & (kPolygonEdgeBit0 << e)) == 0) continue;
                const vec4 o = p.view.v[e];
                const vec4 d = p.view.v[(e + 1) % p.view.corners] - o;
                float t = 0.0f, s = 0.0f;
                closest_params_segments_clamped(seg0, seg_d, o, d, &t, &s);
                const vec4 pc = seg0 + seg_d * t;
                const vec4 pe = o + d * s;
                const vec4 w = zero_w(pc - pe);
                const float w2 = ct::dot(w, w);
                // Beyond the radius the edge does not touch, and at almost no distance w gives no
                // usable normal.
                if (!(w2 < r * r) || !(w2 > kPhysTiny)) continue;
                const vec4 unit = w * (1.0f / std::sqrt(w2));
                work.contact_flags |= kContactCountHit;
                fill_contact(work, unit, pc - unit * r, body, pe, p.shape);
                append_contact(out, work);
            }
        }
    }

    const uint64_t end = out.count;
    // The range starts at first, so contacts that were in the buffer before this call are left out
    // of the weighting.
    if (end - first > 1) set_manifold_weights(out, first, end);
    if (end > first) {
        work.shape_a = body;
        stamp_material(work, out, first, end);
    }
    return int(end - first);
}

}  // namespace vqd
