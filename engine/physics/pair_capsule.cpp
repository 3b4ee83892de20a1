// Capsule-capsule (one contact at the closest points of the two segments) and box-capsule (the capsule's end
// points, then the box's edges, at most two contacts).
#include <cmath>

#include "engine/physics/contact_finish.h"
#include "engine/physics/narrow_geometry.h"
#include "engine/physics/pair_routines.h"

namespace vqd {

namespace {
namespace pair_capsule_detail {

using ct::dot;

// Bounding spheres (strict), world boxes, and apart by more than 2^-16.
bool capsule_pair_rejected(const vec4& ca, float ra, const vec4& ha, const vec4& cb, float rb, const vec4& hb) {
    const vec4 d = zero_w(ca - cb);
    const float d2 = dot(d, d);
    if (!(d2 < (ra + rb) * (ra + rb))) return true;
    if (!(std::fabs(d.x) <= ha.x + hb.x && std::fabs(d.y) <= ha.y + hb.y && std::fabs(d.z) <= ha.z + hb.z)) return true;
    return !(d2 > kPhysTiny);
}

// The point of the box nearest to p.
vec4 box_closest(const phys::cswbox& box, const vec4& p) {
    const vec4 c = zero_w(box.centre);
    const vec4 off = zero_w(p - c);
    vec4 q = c;
    for (int k = 0; k < 3; ++k) {
        const vec4 u = zero_w(box.axis[k]);
        q = q + u * ct::clampf(dot(off, u), -box.half[k], box.half[k]);
    }
    return q;
}

}  // namespace pair_capsule_detail
}  // namespace

int collide_capsule_capsule(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                            cphys_contact_buffer& out) {
    using namespace pair_capsule_detail;
    const auto& ka = *static_cast<const phys::cswcapsule*>(ga);
    const auto& kb = *static_cast<const phys::cswcapsule*>(gb);
    const vec4 ca = zero_w(ka.centre), cb = zero_w(kb.centre);
    if (capsule_pair_rejected(ca, ka.centre.w, ka.world_half, cb, kb.centre.w, kb.world_half)) return 0;
    const vec4 pa0 = ca - zero_w(ka.axis) * ka.capsule_dims.z, da = zero_w(ka.axis) * (2.0f * ka.capsule_dims.z);
    const vec4 pb0 = cb - zero_w(kb.axis) * kb.capsule_dims.z, db = zero_w(kb.axis) * (2.0f * kb.capsule_dims.z);
    float s = 0.0f, t = 0.0f;
    closest_params_segments_clamped(pa0, da, pb0, db, &s, &t);
    const vec4 p = pa0 + da * s, q = pb0 + db * t;
    const vec4 w = p - q;
    const float w2 = dot(w, w);
    const float reach = ka.capsule_dims.x + kb.capsule_dims.x;
    // Segments that touch give no usable normal: no contact.
    if (!(w2 < reach * reach) || !(w2 > kPhysTiny)) return 0;
    const vec4 n = w * (1.0f / std::sqrt(w2));
    fill_contact(work, n, p - n * ka.capsule_dims.x, a, q + n * kb.capsule_dims.x, b);
    return finish_single_contact(work, out);
}

int collide_box_capsule(cphys_contact& work, cphys_shape* a, const void* ga, cphys_shape* b, const void* gb,
                        cphys_contact_buffer& out) {
    using namespace pair_capsule_detail;
    const auto& box = *static_cast<const phys::cswbox*>(ga);
    const auto& cap = *static_cast<const phys::cswcapsule*>(gb);
    const vec4 ca = zero_w(box.centre), cb = zero_w(cap.centre);
    if (capsule_pair_rejected(ca, box.centre.w, box.world_half, cb, cap.centre.w, cap.world_half)) return 0;
    const vec4 d = cb - ca;
    const vec4 ax = zero_w(cap.axis);
    const float r = cap.capsule_dims.x, hl = cap.capsule_dims.z;
    const vec4 half_seg = ax * hl;
    vec4 u[3], h[3];
    for (int k = 0; k < 3; ++k) u[k] = zero_w(box.axis[k]), h[k] = u[k] * box.half[k];

    for (int k = 0; k < 3; ++k)
        if (std::fabs(dot(d, u[k])) > box.half[k] + std::fabs(dot(u[k], half_seg)) + r) return 0;
    for (int k = 0; k < 3; ++k) {
        vec4 c = ct::cross(ax, u[k]);
        if (near_zero3(c, kPhysTiny)) continue;
        c = c * (1.0f / length3(c));
        const float box_r = projected_radius2(h[(k + 1) % 3], h[(k + 2) % 3], c);
        if (std::fabs(dot(d, c)) > box_r + r) return 0;
    }

    const uint64_t first = out.count;
    int contacts = 0;
    auto end_contact = [&](const vec4& e) -> bool {  // true when the end was within reach
        const vec4 q = box_closest(box, e);
        const vec4 w = q - e;
        const float w2 = dot(w, w);
        if (!(w2 < r * r)) return false;
        if (w2 > kPhysTiny) {
            const vec4 n = w * (1.0f / std::sqrt(w2));
            fill_contact(work, n, q, a, e + n * r, b);
            if (append_contact(out, work)) ++contacts;
        }
        return true;
    };
    const vec4 e1 = cb - half_seg, e2 = cb + half_seg;
    end_contact(e1);
    if (!end_contact(e2)) {
        vec4 corner[8];
        box_corners(box, corner);
        const vec4 seg = ax * (2.0f * hl);
        for (int i = 0; i < 12 && contacts < 2; ++i) {
            const vec4 o = corner[kBoxEdges[i][0]];
            const vec4 p = corner[kBoxEdges[i][1]] - o;
            float te = 0.0f, ts = 0.0f;
            closest_params_segments_clamped(o, p, e1, seg, &te, &ts);
            const vec4 pa = o + p * te, pb = e1 + seg * ts;
            const vec4 w = pa - pb;
            const float w2 = dot(w, w);
            if (!(w2 < r * r)) continue;
            if (!(w2 > kPhysTiny)) break;  // the segment touches the edge
            const vec4 n = w * (1.0f / std::sqrt(w2));
            fill_contact(work, n, pa, a, pb + n * r, b);
            if (append_contact(out, work)) ++contacts;
        }
    }
    return finish_manifold(work, out, first, a, b);
}

}  // namespace vqd
